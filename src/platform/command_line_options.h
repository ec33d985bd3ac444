// The options of qlb and of each of its subcommands: declared once, in one
// table per command, read by one parser with the same conventions for all,
// and the usage and help texts made from the same table.
//
// The conventions, for every command:
//   -h, --help      the help on standard output, status 0
//   -V, --version   the version on standard output, status 0
//   --opt value, --opt=value, -o value, -ovalue   the same
//   --opt=          the empty value, as --opt ''
//   --              ends the options: what follows is an operand
//   -               an operand (the command says what it stands for)
// -h and -V answer when they are reached: what follows them is not looked
// at, and an unknown option before them is the error it would be anyway.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One option. names: its names, comma-separated, short ones with one dash
// ("-o,--output"); the usage shows the first, the help all of them.
// value: what its value is called ("FILE", "auto|5.25|3.5"); empty for a
// flag, which takes no value. help: its text in the help, wrapped at the
// words in its column; a line feed starts another line.
struct OptionSpec {
  std::string_view names;
  std::string_view value;
  std::string_view help;
  // Whether it may be given more than once, each time counting
  // ("[--filter PATTERN]..."); otherwise the command says what a repeat does.
  bool repeatable = false;
  // Whether the command cannot run without it: the usage shows it without
  // brackets, and a parse without it is the error "no --NAME given".
  bool required = false;
};

// The options of one command, and the texts around them in its help.
struct OptionTable {
  std::string_view command;   // "qlb label"; "qlb" for the interactive program
  std::string_view operands;  // what follows the options in the usage: "IMAGE...", "[PATH ...]"
  std::string_view summary;   // the paragraph after the usage: what the command does
  std::span<const OptionSpec> options;  // without -h and -V, which every command takes
  std::string_view epilogue;  // after the options (variables, exit status); may be empty
};

// -h/--help and -V/--version, which every command takes besides its table's.
std::span<const OptionSpec> commonOptions();

// An option's long name ("--output" of "-o,--output"), or its first when it
// has no long one.
std::string_view longName(const OptionSpec& option);

struct ParsedOptions {
  enum class Outcome { Run, Help, Version, Error };
  Outcome outcome = Outcome::Run;
  // With Error: what was wrong, one line naming the argument, without the
  // command's name ("unknown option '--colour'", "missing value after
  // '--drive'", "'--quiet' takes no value").
  std::string error;

  // One option given: the table's option (never a common one) and its
  // value (empty for a flag).
  struct Given {
    const OptionSpec* option;
    std::string value;
  };
  // The options in the order given, and the operands in order.
  std::vector<Given> given;
  std::vector<std::string> operands;

  // Whether the option of that long name was given, the value it was given
  // last, every value it was given in order.
  bool has(std::string_view name) const;
  std::optional<std::string> last(std::string_view name) const;
  std::vector<std::string> all(std::string_view name) const;
};

// Reads arguments (those after the command's name) by table. Each value is
// taken as given, whatever it begins with ("--title -x", "--offset-x -1.5").
ParsedOptions parseOptions(const OptionTable& table, const std::vector<std::string>& arguments);

// "usage: " and the command with every option of the table and the
// operands, wrapped at 79 columns, each line ending in a line feed.
std::string commandUsage(const OptionTable& table);
// "Options:" and a line per option of the table and the common ones, the
// help in one column.
std::string optionsHelp(const OptionTable& table);
// The usage, the summary, the options and the epilogue, blank lines between.
std::string commandHelp(const OptionTable& table);

// What a command does with a parse that does not run it: the help or
// versionText on out, answering 0 (whether out took them is the caller's
// to check); an error as usageError writes it, answering 2. None when the
// command is to run.
std::optional<int> answerWithoutRunning(const OptionTable& table, const ParsedOptions& parsed, std::ostream& out,
                                        std::ostream& err);
// A usage error the command finds in what it was given: "COMMAND: PROBLEM"
// and the usage on err, the problem's control characters and stray bytes
// shown as printableText shows them. Answers 2, the status of a usage error.
int usageError(const OptionTable& table, std::string_view problem, std::ostream& err);

inline constexpr int kUsageErrorStatus = 2;

}  // namespace platform
