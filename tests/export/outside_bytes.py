#!/usr/bin/env python3
"""No raw control character from outside data reaches what qlb writes:
real FAT images whose host names hold ESC, BEL, CR, LF, tab, DEL, the C1
controls U+0085 and U+009B, a raw 0x9B and bytes that are not UTF-8, run
through the real binary. The JSON and CSV catalogues hold no control
character (a name with one has U+FFFD in its text and its raw bytes in
image_hex) and read back with Python's json and csv modules to the very
names; every message on standard error, usage errors echoing arguments
and the progress bar on a terminal included, shows each control byte as
\\xHH."""
import csv
import io
import json
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile

QLB = os.environb[b"QLB"]
failures = []

# (what it is, the host name's bytes)
HOSTILE = [
    ("a window title", b"title\x1b]0;owned\x07.img"),
    ("a screen clear", b"clear\x1b[2J.img"),
    ("a carriage return", b"cr\rreturn.img"),
    ("a line feed", b"new\nline.img"),
    ("a tab", b"tab\there.img"),
    ("DEL", b"del\x7f.img"),
    ("U+0085 in UTF-8", b"nel\xc2\x85.img"),
    ("U+009B in UTF-8", b"csi\xc2\x9b" b"2J.img"),
    ("a raw 0x9B", b"raw\x9b" b"2J.img"),
    ("bytes that are not UTF-8", b"bad\xff\xfe.img"),
    ("an escape written out", b"back\\x1b.img"),
    ("plain UTF-8", "plain café.img".encode()),
]


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


def run(*args, **kw):
    env = {k: v for k, v in os.environb.items() if not k.startswith(b"QLB_")}
    return subprocess.run(list(args), capture_output=True, env=env, **kw)


def control(c):
    return ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F


def is_text(raw):
    """Whether raw is UTF-8 without a control character: a name the catalogue writes as it is."""
    try:
        return not any(control(c) for c in raw.decode("utf-8"))
    except UnicodeDecodeError:
        return False


def shown(raw):
    """A path as a message shows it: each byte of a control character and
    each byte outside well-formed UTF-8 as \\xHH, a backslash as \\\\."""
    out, i = [], 0
    while i < len(raw):
        for length in (1, 2, 3, 4):
            try:
                c = raw[i:i + length].decode("utf-8")
                break
            except UnicodeDecodeError:
                c = None
        if c is None:
            out.append("\\x%02x" % raw[i])
            i += 1
            continue
        if control(c):
            out.append("".join("\\x%02x" % b for b in raw[i:i + length]))
        elif c == "\\":
            out.append("\\\\")
        else:
            out.append(c)
        i += length
    return "".join(out)


def no_raw_controls(data, what, allowed="\n"):
    """data decodes as UTF-8 and holds no control character but those allowed."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        check(False, f"{what}: not UTF-8 ({error}): {data!r}")
        return ""
    bad = sorted({c for c in text if control(c) and c not in allowed})
    check(not bad, f"{what}: raw control characters {bad!r} in {data!r}")
    return text


def mtools(*args):
    result = run(*args)
    if result.returncode != 0:
        raise SystemExit(f"{args}: {result.stderr.decode(errors='replace')}")


with tempfile.TemporaryDirectory() as tmp:
    os.chdir(tmp)
    # A copy of qlb of its own, its settings and stock files beside it.
    os.mkdir("bin")
    shutil.copy(QLB, "bin/qlb")
    qlb = os.path.abspath("bin/qlb").encode()

    mtools("mformat", "-C", "-f", "1440", "-v", "BOX", "-i", "base.img", "::")
    with open("readme.txt", "wb") as f:
        f.write(b"hello\n")
    mtools("mcopy", "-i", "base.img", "readme.txt", "::/README.TXT")
    names = [name for _, name in HOSTILE]
    for name in names:
        shutil.copy(b"base.img", name)
    missing = [b"missing-" + name for name in names]

    # The catalogue as JSON: no control character but the line feeds
    # between disks, and every name read back from text or hex.
    result = run(qlb, b"catalog", b"--json", *names, *missing)
    check(result.returncode == 1, f"json: exit status {result.returncode}, not 1 (some images are missing)")
    document = json.loads(no_raw_controls(result.stdout, "json"))
    disks = document["disks"]
    check(len(disks) == len(names), f"json: {len(disks)} disks, not {len(names)}")
    for (what, name), disk in zip(HOSTILE, disks):
        if is_text(name):
            check(disk["image"] == name.decode() and "image_hex" not in disk, f"json: {what}: {disk['image']!r}")
        else:
            check("\ufffd" in disk["image"], f"json: {what}: no U+FFFD in {disk['image']!r}")
            check(bytes.fromhex(disk.get("image_hex", "")) == name, f"json: {what}: image_hex is not the name")
        check(disk["volume_label"].rstrip() == "BOX" and [e["path"] for e in disk["entries"]] == ["\\README.TXT"],
              f"json: {what}: the catalogue is not the image's")
    # Standard error names each missing image as a message shows it.
    err = no_raw_controls(result.stderr, "catalog's messages")
    for name in missing:
        line = f"qlb catalog: {shown(name)}: No such file or directory"
        check(line in err.splitlines(), f"catalog's messages lack {line!r}:\n{err}")

    # The same as CSV: the records end in CR LF and hold no control character.
    result = run(qlb, b"catalog", b"--csv", *names)
    check(result.returncode == 0, f"csv: exit status {result.returncode}")
    text = no_raw_controls(result.stdout, "csv", allowed="\r\n")
    check(all("\r" not in line and "\n" not in line for line in text.split("\r\n")),
          "csv: a carriage return or line feed inside a record")
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    check(len(rows) == len(names), f"csv: {len(rows)} rows, not {len(names)}")
    for (what, name), row in zip(HOSTILE, rows):
        raw = bytes.fromhex(row["image_hex"]) if row["image_hex"] else row["image"].encode()
        check(raw == name, f"csv: {what}: {raw!r} read back")
        check(bool(row["image_hex"]) == (not is_text(name)), f"csv: {what}: image_hex {row['image_hex']!r}")

    # qlb label, its standard error a file: a line per image, the bad ones reported.
    result = run(qlb, b"label", b"--port", b"LPT1=out.prn", *names, *missing)
    check(result.returncode == 1, f"label: exit status {result.returncode}")
    err = no_raw_controls(result.stderr, "label's messages")
    for name in names:
        check(f"qlb label: {shown(name)}: 1 label" in err.splitlines(), f"label: no line for {shown(name)}:\n{err}")
    for name in missing:
        check(f"qlb label: {shown(name)}: No such file or directory" in err.splitlines(),
              f"label: {shown(name)} not reported:\n{err}")

    # qlb label, its standard error a terminal: the progress bar's own
    # carriage returns and line clears are the only controls on it.
    leader, follower = pty.openpty()
    process = subprocess.Popen([qlb, b"label", b"--jobs", b"1", b"--port", b"LPT1=tty.prn", *names, *missing],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=follower)
    os.close(follower)
    shown_on_terminal = b""
    while True:
        ready, _, _ = select.select([leader], [], [], 30)
        if not ready:
            break
        try:
            chunk = os.read(leader, 65536)
        except OSError:  # the terminal is gone once the program has ended
            break
        if not chunk:
            break
        shown_on_terminal += chunk
    os.close(leader)
    check(process.wait(timeout=30) == 1, "label on a terminal: exit status")
    check(b"\x1b[K" in shown_on_terminal, "label on a terminal: no progress bar")
    no_raw_controls(shown_on_terminal.replace(b"\r\x1b[K", b"").replace(b"\r\n", b"\n"), "the progress bar")

    # Usage errors echo what they were given, escaped.
    stream = b"s.prn"
    check(run(qlb, b"label", b"--quiet", b"--port", b"LPT1=s.prn", b"base.img").returncode == 0, "no stream made")
    usage_cases = [
        [b"label", b"--bogus\x1b[2J", b"base.img"],
        [b"label", b"--size", b"\x9b" b"2J", b"base.img"],
        [b"label", b"--title", b"\x1b]0;owned\x07", b"base.img"],
        [b"label", b"--port", b"LPT9\x1b[2J=x", b"base.img"],
        [b"label", b"--printer", b"\xc2\x9b" b"31m", b"base.img"],
        [b"catalog", b"--jobs", b"\x1b[31m", b"base.img"],
        [b"render", b"--printer", b"\x07\x07", stream],
        [b"render", b"--printer", b"10", stream, b"second\x1b[2J"],
        [b"--drive", b"Z=\x1b[2J"],
        [b"--bogus\xc2\x85"],
    ]
    for args in usage_cases:
        result = run(qlb, *args)
        check(result.returncode == 2, f"{args!r}: exit status {result.returncode}, not 2")
        err = no_raw_controls(result.stderr, f"the usage error of {args!r}")
        check("\\x" in err.splitlines()[0], f"{args!r}: the argument is not shown escaped: {err.splitlines()[0]!r}")

    # Render's messages: a stream not there, and a stock file beside the
    # program with a hostile name (and a broken line, reported as well).
    with open("bin/qlb.stock", "wb") as f:
        f.write(b"evil\x1b]0;owned\x07 continuous 2.75in 3in\nbroken\x1b[2J\x9b nonsense\n")
    for args, wanted in [
        ([b"render", b"--printer", b"10", b"-o", b"x.pdf", b"gone\x1b[2J.prn"], "gone\\x1b[2J.prn"),
        ([b"render", b"--printer", b"10", b"--stock", b"nosuch", b"-o", b"x.pdf", stream], "evil\\x1b]0;owned\\x07"),
        ([b"render", b"--printer", b"10", b"--stock", b"no\x1b[2Jsuch", b"-o", b"x.pdf", stream], "no\\x1b[2Jsuch"),
    ]:
        result = run(qlb, *args)
        check(result.returncode == 1, f"{args!r}: exit status {result.returncode}, not 1")
        err = no_raw_controls(result.stderr, f"render's messages for {args!r}")
        check(wanted in err, f"{args!r}: {wanted!r} not in {err!r}")

if failures:
    sys.exit(1)
print("no raw control character gets out")
