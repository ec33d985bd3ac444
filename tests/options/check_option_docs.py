#!/usr/bin/env python3
"""Fails when the manual page or the bash completion no longer follows the
options tables of qlb and its subcommands.

Usage: check_option_docs.py DUMP MANPAGE COMPLETION
DUMP is the output of dump_option_tables. The manual page must list every
option of a command, by every name, in that command's section (the
interactive program's in OPTIONS with the options every command takes, each
subcommand's in its SUBCOMMANDS subsection, headed "qlb NAME [OPTIONS]
OPERANDS") and no option the table lacks; its SYNOPSIS must give each
command's operands. The completion must offer exactly each command's option
names, the subcommands, and for an option whose value is a choice of words
("auto|5.25|3.5") those words.
"""
import re
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")
CHOICES = re.compile(r"^[a-z0-9.]+(\|[a-z0-9.]+)+$")


def read_dump(path):
    subcommands, commands, options, common = {}, {}, {}, []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            fields = line.split("\t")
            if fields[0] == "subcommand":
                subcommands[fields[1]] = fields[2]
            elif fields[0] == "command":
                commands[fields[1]] = fields[2]
                options.setdefault(fields[1], [])
            elif fields[0] == "option":
                options[fields[1]].append((fields[2].split(","), fields[3]))
            elif fields[0] == "common":
                common.extend(fields[1].split(","))
    return subcommands, commands, options, common


def roff_args(text):
    return [quoted if quoted is not None and bare == "" else bare
            for quoted, bare in re.findall(r'"([^"]*)"|(\S+)', text)]


def unescape(text):
    text = re.sub(r"\\f[BIRP]", "", text)
    return text.replace("\\-", "-").replace("\\ ", " ").replace("\\e", "\\")


def roff_line_text(line):
    """The text a line of roff shows: a font macro's arguments, joined with
    blanks (.B, .I) or run together (.BR, .IR, ...)."""
    match = re.match(r"^\.(B|I|BR|RB|IR|RI|BI|IB)\s+(.*)$", line)
    if match:
        joiner = " " if match.group(1) in ("B", "I") else ""
        return unescape(joiner.join(roff_args(match.group(2))))
    if line.startswith("."):
        return ""
    return unescape(line)


def man_sections(path):
    """{section: [lines]} for each .SH, and {subsection heading: [lines]} for each .SS."""
    sections, subsections = {}, {}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith(".SH "):
                current = sections.setdefault(roff_line_text(".B " + line[4:]), [])
            elif line.startswith(".SS "):
                current = subsections.setdefault(roff_line_text(".B " + line[4:]), [])
            elif current is not None:
                current.append(line)
    return sections, subsections


def tag_options(lines):
    """The option names in the tags of a section's .TP paragraphs."""
    found = set()
    for previous, line in zip(lines, lines[1:]):
        if previous.strip() == ".TP":
            found.update(OPTION.findall(roff_line_text(line)))
    return found


def synopsis_lines(lines):
    text, current = [], []
    for line in lines + [".br"]:
        if line.strip() == ".br":
            if current:
                text.append(" ".join(current))
            current = []
        elif roff_line_text(line):
            current.append(roff_line_text(line))
    return text


def completion_branches(path):
    """The words the completion offers: the subcommands, and per branch of
    'case $sub' ('*' the interactive program) the option words and the value
    words of each 'case $prev' pattern."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    subcommands = None
    branches = {}
    branch = None
    for i, line in enumerate(lines):
        if "COMP_CWORD == 1" in line:
            for following in lines[i:i + 3]:
                m = re.search(r'compgen -W "([^"]*)"', following)
                if m:
                    subcommands = set(m.group(1).split())
                    break
        m = re.match(r"^    ([\w*]+)\)$", line)
        if m:
            branch = branches.setdefault(m.group(1), {"options": set(), "values": {}})
            continue
        if branch is None:
            continue
        m = re.search(r'\[\[ \$cur == -\* \]\].*compgen -W "([^"]*)"', line)
        if m:
            branch["options"] = set(m.group(1).split())
            continue
        m = re.match(r"^\s+([-\w|]+)\) (.*)$", line)
        if m:
            words = re.search(r'compgen -W "([^"]*)"', m.group(2))
            for pattern in m.group(1).split("|"):
                branch["values"][pattern] = set(words.group(1).split()) if words else None
    return subcommands, branches


def main():
    dump, manpage, completion = sys.argv[1:4]
    subcommands, commands, options, common = read_dump(dump)
    problems = []

    for name, operands in subcommands.items():
        if commands.get(name) != operands:
            problems.append(f"the subcommand list gives 'qlb {name} {operands}', its table '{commands.get(name)}'")

    sections, subsections = man_sections(manpage)
    synopsis = synopsis_lines(sections.get("SYNOPSIS", []))
    for command, operands in commands.items():
        names = {n for names, _ in options[command] for n in names}
        if command == "qlb":
            where, lines = "OPTIONS", sections.get("OPTIONS", [])
            names |= set(common)
            wanted = [s for s in synopsis if s.startswith("qlb [")]
            if not wanted or not wanted[0].endswith(" " + operands):
                problems.append(f"{manpage}: SYNOPSIS lacks 'qlb ... {operands}'")
            else:
                for option in options[command]:
                    if option[0][0] not in wanted[0]:
                        problems.append(f"{manpage}: SYNOPSIS of qlb lacks {option[0][0]}")
        else:
            where = f"qlb {command} [OPTIONS] {operands}"
            lines = subsections.get(where)
            if lines is None:
                problems.append(f"{manpage}: no subsection '{where}' (it has: {', '.join(subsections)})")
                lines = []
            if where not in synopsis:
                problems.append(f"{manpage}: SYNOPSIS lacks '{where}' (it has: {'; '.join(synopsis)})")
        documented = tag_options(lines)
        for name in sorted(names - documented):
            problems.append(f"{manpage}: {name} of {'qlb' if command == 'qlb' else 'qlb ' + command} "
                            f"is not described in '{where}'")
        for name in sorted(documented - names - set(common)):
            problems.append(f"{manpage}: '{where}' describes {name}, which qlb"
                            f"{'' if command == 'qlb' else ' ' + command} does not take")

    offered, branches = completion_branches(completion)
    if offered != set(subcommands):
        problems.append(f"{completion}: offers the subcommands {sorted(offered or [])}, "
                        f"not {sorted(subcommands)}")
    for command in commands:
        branch = branches.get("*" if command == "qlb" else command)
        label = "qlb" if command == "qlb" else "qlb " + command
        if branch is None:
            problems.append(f"{completion}: no branch for {label}")
            continue
        names = {n for names, _ in options[command] for n in names} | set(common)
        for name in sorted(names - branch["options"]):
            problems.append(f"{completion}: {label} does not offer {name}")
        for name in sorted(branch["options"] - names):
            problems.append(f"{completion}: {label} offers {name}, which it does not take")
        for option_names, value in options[command]:
            if not CHOICES.match(value):
                continue
            words = set(value.split("|"))
            given = [branch["values"].get(n) for n in option_names if n in branch["values"]]
            if not given or given[0] != words:
                problems.append(f"{completion}: {label} {option_names[-1]} does not offer "
                                f"{' '.join(sorted(words))}")

    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} way(s) the manual page or the completion left the options tables", file=sys.stderr)
        return 1
    print("the manual page and the completion follow the options tables")
    return 0


if __name__ == "__main__":
    sys.exit(main())
