/*
 * Holds the option parser to its conventions, and the usage and help texts to their exact layout,
 * mostly through one small constant table. The parsing tests run argument lists through
 * parseOptions and compare either the outcome and error or a flattened copy of the result, which
 * read() makes so that a whole parse compares in one step. The later tests compare the texts made
 * from a table letter by letter, then the statuses and streams of answerWithoutRunning and
 * usageError. The tests share no mutable state, so their order does not matter.
 */
#include "platform/command_line_options.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

using Outcome = ParsedOptions::Outcome;

// The order of the rows and of the names within a row shows in the expected texts below. The usage
// takes the first name, so "-o,--output" appears as "-o" but "--jobs,-j" as "--jobs", while
// look-ups go by the long name wherever it stands. The trailing true marks --filter repeatable.
constexpr std::array<OptionSpec, 5> kOptions = {{
    {"--size", "auto|5.25|3.5", "label size"},
    {"--filter", "PATTERN", "collapse files matching PATTERN", true},
    {"-o,--output", "FILE", "write to FILE\nor to standard output"},
    {"--jobs,-j", "N", "read with N threads"},
    {"-q,--quiet", "", "no progress"},
}};
// The summary and the epilogue bring their own line feed, since commandHelp only puts a blank line
// before them. A parse result points into the options listed here, so a table's options must
// outlive the results read from it.
constexpr OptionTable kTable{"qlb test", "IMAGE...", "Tests the parser.\n", kOptions, "Exit status: 0.\n"};

// The options given, as "--name=value" (a flag as "--name"), and the operands.
struct Read {
  std::vector<std::string> given;
  std::vector<std::string> operands;
  // Compares both lists element by element, so order and repeats count; EXPECT_EQ relies on it.
  bool operator==(const Read&) const = default;
};

// Whether "=" is added depends on the value name declared in the table, not on the value received.
// An empty value for --output thus reads "--output=", while the flag --quiet reads "--quiet".
Read read(const ParsedOptions& parsed) {
  Read r;
  for (const ParsedOptions::Given& g : parsed.given)
    r.given.push_back(std::string(longName(*g.option)) + (g.option->value.empty() ? "" : "=" + g.value));
  r.operands = parsed.operands;
  return r;
}

// The test library finds this by the type's namespace and prints a failed comparison with it, for
// example "[--size=3.5] | [a.img]". The brackets keep an empty operand visible as "[]".
std::ostream& operator<<(std::ostream& out, const Read& r) {
  for (const std::string& g : r.given) out << "[" << g << "]";
  out << " |";
  for (const std::string& o : r.operands) out << " [" << o << "]";
  return out;
}

TEST(CommandLineOptionsTest, ValuesAreReadInEveryWrittenForm) {
  struct Case {
    std::vector<std::string> arguments;
    Read expected;
  };
  // The row "a", "--", "--output=" covers the empty-value mark: parseOptions adds it to any long
  // argument ending in "=", even after "--", and must strip it from the operand again. In "-5"
  // after "--", the operand check accepts the dash because "--" is already among the parser's
  // leftovers. Every row needs at least one argument, since the failure messages print the first.
  const Case cases[] = {
      {{"--size", "3.5", "a.img"}, {{"--size=3.5"}, {"a.img"}}},
      {{"--size=3.5", "a.img"}, {{"--size=3.5"}, {"a.img"}}},
      {{"-o", "out.csv"}, {{"--output=out.csv"}, {}}},
      {{"-oout.csv"}, {{"--output=out.csv"}, {}}},
      {{"--output=out.csv"}, {{"--output=out.csv"}, {}}},
      {{"-j4", "-q"}, {{"--jobs=4", "--quiet"}, {}}},
      {{"-qo", "f"}, {{"--quiet", "--output=f"}, {}}},
      // A value is taken whatever it begins with.
      {{"--filter", "-x", "--output", "--size"}, {{"--filter=-x", "--output=--size"}, {}}},
      {{"--filter", "-1.5"}, {{"--filter=-1.5"}, {}}},
      // An empty value, written either way, and a value with an equals sign.
      {{"--output=", "a.img"}, {{"--output="}, {"a.img"}}},
      {{"--output", "", "a.img"}, {{"--output="}, {"a.img"}}},
      {{"--filter=A=B"}, {{"--filter=A=B"}, {}}},
      // Repeats are kept in order, among the operands.
      {{"a", "--filter", "X", "b", "--filter=Y", "c"}, {{"--filter=X", "--filter=Y"}, {"a", "b", "c"}}},
      // "--" ends the options; a lone "-" is an operand.
      {{"--", "--size", "-q", "--", "-"}, {{}, {"--size", "-q", "--", "-"}}},
      {{"-", "--quiet"}, {{"--quiet"}, {"-"}}},
      {{"a", "--", "--output="}, {{}, {"a", "--output="}}},
      {{"--", "-5", "-1.img"}, {{}, {"-5", "-1.img"}}},
      {{""}, {{}, {""}}},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = parseOptions(kTable, c.arguments);
    // Stops the test at a row that does not parse, as its options and operands would mean nothing.
    ASSERT_EQ(parsed.outcome, Outcome::Run) << c.arguments[0] << ": " << parsed.error;
    EXPECT_EQ(read(parsed), c.expected) << c.arguments[0];
  }
}

// The same option is given once as "-o" and once as "--output", and both count under the long
// name. last() searches from the back and so finds "b", not "a"; all() keeps the order given.
TEST(CommandLineOptionsTest, LookUpByLongName) {
  const ParsedOptions parsed = parseOptions(kTable, {"-o", "a", "--filter", "X", "--output=b", "--filter", "Y"});
  EXPECT_TRUE(parsed.has("--output"));
  EXPECT_FALSE(parsed.has("--size"));
  EXPECT_EQ(parsed.last("--output"), "b");
  EXPECT_EQ(parsed.last("--size"), std::nullopt);
  // The extra parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(parsed.all("--filter"), (std::vector<std::string>{"X", "Y"}));
}

TEST(CommandLineOptionsTest, MistakesAreNamedInOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // With several unknown options the first is the one named. Names must match exactly: neither
  // another case ("--Size") nor a shortened form ("--siz") is accepted. "--quiet=" fails because
  // its value is empty once the mark is removed, and a plain flag's value is "true".
  const Case cases[] = {
      {{"--colour"}, "unknown option '--colour'"},
      {{"a.img", "-x"}, "unknown option '-x'"},
      {{"--colour=red", "--bogus"}, "unknown option '--colour=red'"},
      {{"--Size", "3.5"}, "unknown option '--Size'"},
      {{"--siz", "3.5"}, "unknown option '--siz'"},
      {{"--size"}, "missing value after '--size'"},
      {{"a.img", "-o"}, "missing value after '-o'"},
      {{"-5"}, "unknown option '-5'"},
      {{"a.img", "-1.img", "--", "-2.img"}, "unknown option '-1.img'"},
      {{"--quiet=yes"}, "'--quiet' takes no value"},
      {{"--quiet="}, "'--quiet' takes no value"},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = parseOptions(kTable, c.arguments);
    EXPECT_EQ(parsed.outcome, Outcome::Error) << c.error;
    EXPECT_EQ(parsed.error, c.error);
    // The error is printed after the command's name as a single line, so it must not hold a line
    // feed.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

TEST(CommandLineOptionsTest, HelpAndVersionAnswerWhenReached) {
  struct Case {
    std::vector<std::string> arguments;
    Outcome outcome;
  };
  // The callback of -h or -V throws out of the parse, so "--bogus" after -V is never read. An
  // unknown option met earlier is already among the leftovers and wins. After "--" or as the value
  // of --output, "--help" is plain text and the command runs.
  const Case cases[] = {
      {{"-h"}, Outcome::Help},
      {{"--help"}, Outcome::Help},
      {{"-V"}, Outcome::Version},
      {{"--version"}, Outcome::Version},
      {{"a.img", "--size", "3.5", "-V", "--bogus"}, Outcome::Version},
      {{"--help", "--version"}, Outcome::Help},
      {{"-V", "-h"}, Outcome::Version},
      {{"--bogus", "--help"}, Outcome::Error},
      {{"-5", "--help"}, Outcome::Error},
      {{"--", "--help"}, Outcome::Run},
      {{"--output", "--help"}, Outcome::Run},
  };
  // The argument count in the message tells apart rows that begin alike, such as "--help" alone
  // and "--help" with "--version".
  for (const Case& c : cases)
    EXPECT_EQ(parseOptions(kTable, c.arguments).outcome, c.outcome) << c.arguments[0] << " " << c.arguments.size();
}

TEST(CommandLineOptionsTest, UsageAndHelpFollowTheTable) {
  // The first line reaches column 70 with "[-o FILE]"; a space and "[--jobs N]" would make 81,
  // over the limit of 79, so the item moves down whole, indented to the head's width.
  EXPECT_EQ(commandUsage(kTable),
            "usage: qlb test [--size auto|5.25|3.5] [--filter PATTERN]... [-o FILE]\n"
            "                [--jobs N] [-q] IMAGE...\n");
  // The help column is 24: two spaces, the 20 characters of "--size auto|5.25|3.5" and two more,
  // which just fits the limit for a label that sets the column.
  EXPECT_EQ(commandHelp(kTable),
            commandUsage(kTable) +
                "\n"
                "Tests the parser.\n"
                "\n"
                "Options:\n"
                "  --size auto|5.25|3.5  label size\n"
                "  --filter PATTERN      collapse files matching PATTERN\n"
                "  -o, --output FILE     write to FILE\n"
                "                        or to standard output\n"
                "  --jobs, -j N          read with N threads\n"
                "  -q, --quiet           no progress\n"
                "  -h, --help            show this help and exit\n"
                "  -V, --version         show the version and exit\n"
                "\n"
                "Exit status: 0.\n");
}

// A required option stands in the usage without brackets and must be
// given; a long help is wrapped at the words to 79 columns in its column.
TEST(CommandLineOptionsTest, RequiredOptionsAndLongHelp) {
  // Static storage is required here: the constexpr table below holds a span to this array, and the
  // address of an automatic variable is not a constant expression.
  static constexpr std::array<OptionSpec, 2> options = {{
      {"--printer", "N", "the printer model", false, true},
      {"--stock", "NAME",
       "the label stock to render on, one of the sheets and strips of the built-in list or of qlb.stock beside "
       "the settings\nfile"},
  }};
  constexpr OptionTable table{"qlb x", "STREAM", "", options, ""};
  EXPECT_EQ(commandUsage(table), "usage: qlb x --printer N [--stock NAME] STREAM\n");
  EXPECT_EQ(parseOptions(table, {"s"}).error, "no --printer given");
  EXPECT_EQ(parseOptions(table, {"s", "--printer=3"}).outcome, Outcome::Run);
  // Help answers although --printer is missing, because the required options are checked after the
  // parser has finished, and -h leaves it by a throw.
  EXPECT_EQ(parseOptions(table, {"s", "-h"}).outcome, Outcome::Help);
  // The common option "-V, --version" is the longest label at 13 characters and sets the column to
  // 17.
  EXPECT_EQ(optionsHelp(table),
            "Options:\n"
            "  --printer N    the printer model\n"
            "  --stock NAME   the label stock to render on, one of the sheets and strips of\n"
            "                 the built-in list or of qlb.stock beside the settings\n"
            "                 file\n"
            "  -h, --help     show this help and exit\n"
            "  -V, --version  show the version and exit\n");
}

TEST(CommandLineOptionsTest, ACommandAnswersHelpVersionAndErrorsWithoutRunning) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<int> status;
    std::string out;
    std::string err;
  };
  // The expected version text is written out, so it must change together with the project's
  // version or the list of subcommands. An empty status means the command is to run, which is
  // different from status 0.
  const Case cases[] = {
      {{"-h"}, 0, commandHelp(kTable), ""},
      {{"-V"}, 0, "qlb 0.1.0\nsubcommands: label catalog render\n", ""},
      {{"--bogus"}, 2, "", "qlb test: unknown option '--bogus'\n" + commandUsage(kTable)},
      {{"a.img"}, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(answerWithoutRunning(kTable, parseOptions(kTable, c.arguments), out, err), c.status) << c.arguments[0];
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
  // A mistake the command finds by itself is reported in the same form and with the same status as
  // one from the parser.
  std::ostringstream err;
  EXPECT_EQ(usageError(kTable, "no image given", err), 2);
  EXPECT_EQ(err.str(), "qlb test: no image given\n" + commandUsage(kTable));
}

}  // namespace
}  // namespace platform
