/*
 * Checks how arguments, environment variables and defaults combine into one CommandLine, with the
 * outside world replaced by plain data. Surroundings supplies the variables, the set of existing
 * paths and a fixed current directory to parseCommandLine, so no result depends on the machine the
 * tests run on. Tables of cases cover the drives and the errors; separate tests cover the ports,
 * the rendering settings, help and version, and the handing over to subcommands. Each parse
 * returns a value of its own, so cases do not affect one another.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

using Action = CommandLine::Action;
using Drives = std::array<std::string, 5>;

// The members are filled by position in many cases below, variables first and existing paths
// second, so their order matters.
struct Surroundings {
  std::map<std::string, std::string> variables;
  std::set<std::string> existing;

  // The two callbacks read this object during the call, and the result holds its own strings, so
  // calling this on a temporary is fine. "/home/u" is the current directory, which is why it turns
  // up as drive C: and in front of the default .PRN files.
  CommandLine parse(const std::vector<std::string>& arguments) const {
    return parseCommandLine(
        arguments,
        [this](std::string_view name) -> std::optional<std::string> {
          // The map is keyed by std::string with the default ordering, which cannot look up a
          // string_view directly.
          const auto found = variables.find(std::string(name));
          // A missing variable gives no value, while one set to "" gives an empty string. The
          // parser treats both as unset, and the case "an empty variable is unset" needs the
          // difference to reach it.
          if (found == variables.end()) return std::nullopt;
          return found->second;
        },
        [this](const std::string& path) { return existing.count(path) > 0; }, "/home/u");
  }
};

// One row of the drive table. The text in what labels a failure, drives lists the expected paths
// from A: to E:, and count is the expected logicalDriveCount().
struct DriveCase {
  std::string what;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> variables;
  std::set<std::string> existing;
  Drives drives;
  int count;
};

TEST(CommandLineTest, MapsDrivesFromPathsOptionsEnvironmentAndDefaults) {
  // An argument is split at its first "=" after the option's name: "b=/x=y" maps B: to "/x=y", and
  // in "--drive=d=/srv/d" the first sign ends the name and the second follows the letter. Paths
  // are numbered apart from --drive, so two paths beside "C=/c" fill A: and B:. C: defaults to the
  // current directory, so the count is 3 even with nothing given.
  const std::vector<DriveCase> cases = {
      {"nothing given", {}, {}, {}, {"", "", "/home/u", "", ""}, 3},
      {"floppy devices present", {}, {}, {"/dev/fd0", "/dev/fd1"}, {"/dev/fd0", "/dev/fd1", "/home/u", "", ""}, 3},
      {"only the first floppy", {}, {}, {"/dev/fd0"}, {"/dev/fd0", "", "/home/u", "", ""}, 3},
      {"paths in order", {"a.img", "b.img"}, {}, {}, {"a.img", "b.img", "/home/u", "", ""}, 3},
      {"five paths", {"1", "2", "3", "4", "5"}, {}, {}, {"1", "2", "3", "4", "5"}, 5},
      {"a path over the default floppy", {"x.img"}, {}, {"/dev/fd0"}, {"x.img", "", "/home/u", "", ""}, 3},
      {"--drive", {"--drive", "E=/srv/e"}, {}, {}, {"", "", "/home/u", "", "/srv/e"}, 5},
      {"--drive= and a small letter", {"--drive=d=/srv/d"}, {}, {}, {"", "", "/home/u", "/srv/d", ""}, 4},
      {"an equals sign in the path", {"--drive", "b=/x=y"}, {}, {}, {"", "/x=y", "/home/u", "", ""}, 3},
      {"options and paths together", {"--drive", "C=/c", "a.img", "b.img"}, {}, {}, {"a.img", "b.img", "/c", "", ""}, 3},
      {"the environment", {}, {{"QLB_DRIVE_D", "/env/d"}}, {}, {"", "", "/home/u", "/env/d", ""}, 4},
      {"an option wins over the environment",
       {"--drive", "D=/opt/d"}, {{"QLB_DRIVE_D", "/env/d"}}, {}, {"", "", "/home/u", "/opt/d", ""}, 4},
      {"a path wins over the environment", {"a.img"}, {{"QLB_DRIVE_A", "/env/a"}}, {}, {"a.img", "", "/home/u", "", ""}, 3},
      {"an empty variable is unset", {}, {{"QLB_DRIVE_E", ""}}, {}, {"", "", "/home/u", "", ""}, 3},
      {"the environment over the default", {}, {{"QLB_DRIVE_C", "/env/c"}}, {"/dev/fd0"},
       {"/dev/fd0", "", "/env/c", "", ""}, 3},
      {"after --, a dash is a path", {"--", "--drive"}, {}, {}, {"--drive", "", "/home/u", "", ""}, 3},
      {"a lone dash is a path", {"-"}, {}, {}, {"-", "", "/home/u", "", ""}, 3},
  };
  for (const auto& c : cases) {
    const CommandLine line = Surroundings{c.variables, c.existing}.parse(c.arguments);
    // Ends the test at the first row that fails to parse and shows the parser's own error, since
    // the drives of a failed parse say nothing.
    ASSERT_EQ(line.action, Action::Run) << c.what << ": " << line.error;
    EXPECT_EQ(line.drives, c.drives) << c.what;
    EXPECT_EQ(line.logicalDriveCount(), c.count) << c.what;
  }
}

// Fills a CommandLine by hand, because a parse would map C: by default and hide the lower bound of
// 2. The array counts from 0 and mapped() from 1, so drives[3] is drive 4, D:.
TEST(CommandLineTest, TheCountIsTheHighestMappedDriveAtLeastTwo) {
  CommandLine line;
  EXPECT_EQ(line.logicalDriveCount(), 2);
  line.drives[0] = "a";
  EXPECT_EQ(line.logicalDriveCount(), 2);
  line.drives[3] = "d";
  EXPECT_EQ(line.logicalDriveCount(), 4) << "C: unmapped below it still counts";
  EXPECT_FALSE(line.mapped(3));
  EXPECT_TRUE(line.mapped(4));
}

TEST(CommandLineTest, PortsGoToTheirTargetsOrToFilesOfTheirNames) {
  Surroundings s;
  // LPT2 is set both here and by an option below, and the option must win; COM1 comes from its
  // variable alone. LPT3 and COM2 are given nowhere and fall back to files in the current
  // directory.
  s.variables = {{"QLB_COM1", "/dev/ttyUSB0"}, {"QLB_LPT2", "/env/lpt2"}};
  // The port name is accepted in small letters. The command after "|" stays one string, spaces
  // included, because the arguments arrive already separated.
  const CommandLine line = s.parse({"--port", "lpt1=|lp -d raw", "--port=LPT2=/dev/usb/lp0"});
  ASSERT_EQ(line.action, Action::Run) << line.error;
  // The order is that of kPortNames, not the order in which the ports were given.
  const std::array<std::string, 5> ports = {"|lp -d raw", "/dev/usb/lp0", "/home/u/LPT3.PRN", "/dev/ttyUSB0",
                                            "/home/u/COM2.PRN"};
  EXPECT_EQ(line.ports, ports);
}

// One row of the error table. The variables are there because a bad value can also come from the
// environment.
struct ErrorCase {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> variables;
  std::string error;
};

TEST(CommandLineTest, BadOptionsGiveAnError) {
  // The messages quote the option with its value, or name the variable when the value came from
  // there, as in "in QLB_LPT3". Giving a drive twice is refused across spellings and sources: "A"
  // clashes with "a", and a first path clashes with --drive A. A number with text after it, such
  // as "2x", is refused whole rather than read as 2.
  const std::vector<ErrorCase> cases = {
      {{"--colour"}, {}, "unknown option '--colour'"},
      {{"-x"}, {}, "unknown option '-x'"},
      {{"-5"}, {}, "unknown option '-5'"},
      {{"--drive"}, {}, "missing value after '--drive'"},
      {{"--port"}, {}, "missing value after '--port'"},
      {{"--drive", "F=/x"}, {}, "bad drive letter in '--drive F=/x' (A to E)"},
      {{"--drive", "AB=/x"}, {}, "bad drive letter in '--drive AB=/x' (A to E)"},
      {{"--drive", "A"}, {}, "missing '=' in '--drive A'"},
      {{"--drive", "A="}, {}, "empty path for drive A: in '--drive A='"},
      {{"--drive", "A=/x", "--drive", "a=/y"}, {}, "drive A: given twice"},
      {{"first.img", "--drive", "A=/y"}, {}, "drive A: given twice"},
      {{"1", "2", "3", "4", "5", "6"}, {}, "more than five drive paths"},
      {{""}, {}, "empty path for drive A: in the drive paths"},
      {{"--port", "LPT4=/x"}, {}, "bad port name in '--port LPT4=/x' (LPT1 LPT2 LPT3 COM1 COM2)"},
      {{"--port", "COM1="}, {}, "empty target for COM1 in '--port COM1='"},
      {{"--port", "COM1=|"}, {}, "empty command for COM1 in '--port COM1=|'"},
      {{"--port", "LPT1=a", "--port", "lpt1=b"}, {}, "LPT1 given twice"},
      {{}, {{"QLB_LPT3", "|"}}, "empty command for LPT3 in QLB_LPT3"},
      {{"--start", "0"}, {}, "bad label number in '--start 0' (1 for the first label of a sheet)"},
      {{"--start", "2x"}, {}, "bad label number in '--start 2x' (1 for the first label of a sheet)"},
      {{"--offset-x", "51"}, {}, "bad offset in '--offset-x 51' (millimetres from -50 to 50)"},
      {{"--offset-y", "up"}, {}, "bad offset in '--offset-y up' (millimetres from -50 to 50)"},
      {{"--stock"}, {}, "missing value after '--stock'"},
  };
  for (const auto& c : cases) {
    const CommandLine line = Surroundings{c.variables, {}}.parse(c.arguments);
    // These checks do not stop the loop, so one run reports every row that differs.
    EXPECT_EQ(line.action, Action::Error) << c.error;
    EXPECT_EQ(line.error, c.error);
  }
  // The same variable value is an error in the table above when no option is given for LPT3. Here
  // the option takes the port over, so the variable's value must not fail the parse.
  const Surroundings badVariable{{{"QLB_LPT3", "|"}}, {}};
  EXPECT_EQ(badVariable.parse({"--port", "LPT3=/x"}).action, Action::Run) << "an option replaces a bad variable";
}

TEST(CommandLineTest, RenderSettingsForOneRunAreKept) {
  // "-1.5" follows its option as a separate argument and is still taken as the value, not as an
  // unknown option.
  const CommandLine line = Surroundings{{}, {}}.parse(
      {"--port", "LPT1=labels.pdf", "--stock", "a4-70x67.7", "--start", "5", "--offset-x", "-1.5", "--offset-y", "2"});
  ASSERT_EQ(line.action, Action::Run) << line.error;
  EXPECT_EQ(line.ports[0], "labels.pdf");
  EXPECT_EQ(line.render.stock, "a4-70x67.7");
  EXPECT_EQ(line.render.start, 5);
  // Exact comparison is sound here: -1.5 and 2 have exact binary forms.
  EXPECT_EQ(line.render.offsetXmm, -1.5);
  EXPECT_EQ(line.render.offsetYmm, 2.0);
  // An offset is optional because 0 is a valid offset and must differ from none. For start, 0 can
  // stand for "not given", since "--start 0" is refused as an error.
  const CommandLine plain = Surroundings{{}, {}}.parse({});
  EXPECT_EQ(plain.render.stock, "");
  EXPECT_EQ(plain.render.start, 0);
  EXPECT_FALSE(plain.render.offsetXmm);
}

TEST(CommandLineTest, HelpAndVersionAnswerWhenReached) {
  Surroundings s;
  EXPECT_EQ(s.parse({"--help"}).action, Action::Help);
  EXPECT_EQ(s.parse({"-h"}).action, Action::Help);
  // The answer comes at --version, so the unknown option after it is not reported; two lines down
  // the order is reversed and the error wins.
  EXPECT_EQ(s.parse({"a.img", "--version", "--bogus"}).action, Action::Version);
  EXPECT_EQ(s.parse({"-V"}).action, Action::Version);
  EXPECT_EQ(s.parse({"--bogus", "--help"}).action, Action::Error);
  // Written out in full, so a new project version or another subcommand has to be entered here
  // too.
  EXPECT_EQ(versionText(), "qlb 0.1.0\nsubcommands: label catalog render\n");
  EXPECT_TRUE(helpText().starts_with(usageText()));
  EXPECT_NE(helpText().find("QLB_DRIVE_A"), std::string::npos);
  // The first line ends at column 69; a space and "[--start N]" would bring it to 81, past the
  // width of 79. The second line is indented to stand under the first option.
  EXPECT_TRUE(usageText().starts_with("usage: qlb [--drive X=PATH]... [--port NAME=TARGET]... [--stock NAME]\n"
                                      "           [--start N] [--offset-x MM] [--offset-y MM] [PATH ...]\n"))
      << usageText();
  // Looks for each line anywhere in the text, so the order of the subcommands is not fixed by this
  // test.
  for (const char* line : {"qlb label [OPTIONS] IMAGE...", "qlb catalog [OPTIONS] IMAGE...",
                           "qlb render [OPTIONS] STREAM"})
    EXPECT_NE(usageText().find(line), std::string::npos) << line;
}

// The same option written "--name value" and "--name=value" maps the same.
TEST(CommandLineTest, EveryOptionTakesItsValueEitherWay) {
  Surroundings s;
  // Each option of the interactive table appears once in both lists, so a new option belongs in
  // both. The negative offset shows that a leading dash is accepted in either form.
  const CommandLine spaced = s.parse({"--drive", "B=/b", "--port", "COM1=/dev/ttyS0", "--stock", "avery-5196",
                                      "--start", "3", "--offset-x", "-2", "--offset-y", "1.5"});
  const CommandLine joined = s.parse({"--drive=B=/b", "--port=COM1=/dev/ttyS0", "--stock=avery-5196", "--start=3",
                                      "--offset-x=-2", "--offset-y=1.5"});
  ASSERT_EQ(spaced.action, Action::Run) << spaced.error;
  ASSERT_EQ(joined.action, Action::Run) << joined.error;
  EXPECT_EQ(spaced.drives, joined.drives);
  EXPECT_EQ(spaced.ports, joined.ports);
  EXPECT_EQ(spaced.render.stock, joined.render.stock);
  EXPECT_EQ(spaced.render.start, joined.render.start);
  EXPECT_EQ(spaced.render.offsetXmm, joined.render.offsetXmm);
  EXPECT_EQ(joined.render.offsetYmm, 1.5);
  // An empty name has to be refused, because an empty render.stock means that none was given. The
  // message quotes the option and value with a space between them even though "=" was written,
  // hence the space before the closing quote.
  EXPECT_EQ(s.parse({"--stock="}).error, "empty stock name in '--stock '");
}

// A first argument naming a subcommand hands the rest to it untouched; the
// same name anywhere else, or as ./NAME, is a drive path as before.
TEST(CommandLineTest, FirstArgumentNamingASubcommandRunsIt) {
  Surroundings s;
  // "--bogus" raises no error here: the arguments after the name are passed on unparsed, for the
  // subcommand's own table to judge.
  const CommandLine label = s.parse({"label", "--size", "3.5", "--bogus", "a.img"});
  EXPECT_EQ(label.action, Action::Subcommand);
  EXPECT_EQ(label.subcommand, "label");
  EXPECT_EQ(label.subcommandArguments, (std::vector<std::string>{"--size", "3.5", "--bogus", "a.img"}));
  EXPECT_EQ(s.parse({"catalog"}).subcommand, "catalog");
  EXPECT_TRUE(s.parse({"catalog"}).subcommandArguments.empty());
  EXPECT_EQ(s.parse({"render", "x"}).action, Action::Subcommand);

  struct Case {
    std::vector<std::string> arguments;
    std::string driveA;
  };
  // In each row the first argument is not exactly a subcommand's name. With "--" in front, "label"
  // is only the second argument and so becomes the path of A:, and "Label" shows that the
  // comparison respects case.
  for (const Case& c : std::vector<Case>{{{"./label"}, "./label"},
                                         {{"a.img", "catalog"}, "a.img"},
                                         {{"--", "label"}, "label"},
                                         {{"--drive", "A=render"}, "render"},
                                         {{"Label"}, "Label"}}) {
    const CommandLine line = s.parse(c.arguments);
    EXPECT_EQ(line.action, Action::Run) << c.arguments[0];
    EXPECT_EQ(line.drives[0], c.driveA) << c.arguments[0];
  }
}

}  // namespace
}  // namespace platform
