/*
 * Turns the program's arguments into a CommandLine: what to do, where each drive and printer port
 * leads, and the render settings for this run. A subcommand name in first place ends the parsing
 * at once; otherwise the options are applied first and the plain paths after them. Drives and
 * ports still open are filled from the environment and then from defaults. The first error found
 * is the one reported, and it turns the result into an Error action. The usage, help and version
 * texts are built from the option table and the list of subcommands, so they follow changes made
 * there.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <charconv>

#include "platform/text_routines.h"

namespace platform {
namespace {

// Adds a slash only where one is missing: "/" and "LPT1.PRN" give "/LPT1.PRN". An empty directory
// gives the bare name, and leaving early also keeps back() off an empty string.
std::string inDirectory(std::string_view directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string path(directory);
  if (path.back() != '/') path += '/';
  return path + std::string(name);
}

// Counts from 0 for A, like the arrays here, while mapped() takes drive numbers from 1.
char driveLetter(int index) { return static_cast<char>('A' + index); }

// Collects the mappings of one source (the command line, or the environment)
// and the first error met.
class Mappings {
 public:
  // An empty string means not given, here and in ports. That is why empty paths and targets are
  // refused instead of stored.
  std::array<std::string, DriveMap::kMaxDrives> drives;
  std::array<std::string, kPortNames.size()> ports;
  std::string error;

  // Keeps the first error; later ones are dropped, and an empty text changes nothing. It returns
  // void, so callers can record an error and leave in one return statement.
  void fail(std::string text) {
    if (error.empty()) error = std::move(text);
  }

  // index must be 0 to 4 and is not checked here. origin says in the message where an empty path
  // came from.
  void mapDrive(int index, std::string_view path, std::string_view origin) {
    if (path.empty()) return fail("empty path for drive " + std::string(1, driveLetter(index)) + ": in " + std::string(origin));
    // Options and plain paths share this array, so "--drive A=x y" fails: y, as the first path, is
    // meant for A: too.
    if (!drives[index].empty()) return fail("drive " + std::string(1, driveLetter(index)) + ": given twice");
    drives[index] = path;
  }

  void mapPort(std::size_t index, std::string_view target, std::string_view origin) {
    if (target.empty()) return fail("empty target for " + std::string(kPortNames[index]) + " in " + std::string(origin));
    // A leading | marks a command to pipe jobs to, so a bare | names no command.
    if (target == "|") return fail("empty command for " + std::string(kPortNames[index]) + " in " + std::string(origin));
    if (!ports[index].empty()) return fail(std::string(kPortNames[index]) + " given twice");
    ports[index] = target;
  }

  // "X=PATH" of --drive.
  void driveOption(std::string_view value) {
    const std::string origin = "'--drive " + std::string(value) + "'";
    // The first = divides the value, so a path may contain more of them: "C=/a=b" maps C: to
    // "/a=b".
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos) return fail("missing '=' in " + origin);
    // Small letters are accepted too. The length is tested before letter[0] is read, since "=PATH"
    // leaves the letter empty.
    const std::string letter = upperCase(value.substr(0, equals));
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'E') {
      return fail("bad drive letter in " + origin + " (A to E)");
    }
    mapDrive(letter[0] - 'A', value.substr(equals + 1), origin);
  }

  // "NAME=TARGET" of --port.
  void portOption(std::string_view value) {
    const std::string origin = "'--port " + std::string(value) + "'";
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos) return fail("missing '=' in " + origin);
    const std::string name = upperCase(value.substr(0, equals));
    const auto found = std::find(kPortNames.begin(), kPortNames.end(), name);
    if (found == kPortNames.end()) return fail("bad port name in " + origin + " (LPT1 LPT2 LPT3 COM1 COM2)");
    // The place in kPortNames is also the index into ports, so the two must keep the same order.
    mapPort(static_cast<std::size_t>(found - kPortNames.begin()), value.substr(equals + 1), origin);
  }
};

}  // namespace

int CommandLine::logicalDriveCount() const {
  // A: and B: count even when unmapped. Above them the highest mapped drive decides, gaps
  // included: with E: mapped and D: not, the count is 5.
  int highest = 2;
  for (int drive = 1; drive <= DriveMap::kMaxDrives; ++drive) {
    if (mapped(drive)) highest = std::max(highest, drive);
  }
  return highest;
}

namespace {

// parseCommandLine handles --drive and --port by name and sends the others to renderOption, whose
// last branch takes any unknown name for --offset-y. A new option therefore needs a branch of its
// own.
constexpr std::array<OptionSpec, 6> kInteractiveOptions = {{
    {"--drive", "X=PATH", "map drive X (A to E) to PATH", true},
    {"--port", "NAME=TARGET",
     "send printer port NAME (LPT1 LPT2 LPT3 COM1 COM2) to TARGET: a file (each job appended), a character "
     "device, |COMMAND (each job piped to COMMAND), or a file ending in .pdf or .png (each job rendered as the "
     "printer model would print it, on label stock)",
     true},
    {"--stock", "NAME", "the label stock those ports render on"},
    {"--start", "N", "the first free label of the sheet (1: its first)"},
    {"--offset-x", "MM", "move the print right by MM millimetres (-50 to 50)"},
    {"--offset-y", "MM", "move the print down by MM millimetres (-50 to 50)"},
}};

// The closing text describes the order of precedence and the defaults that parseCommandLine
// applies; a change there must be made here too.
constexpr OptionTable kInteractiveTable{
    "qlb", "[PATH ...]",
    "Makes stick-on labels for diskettes.\n"
    "\n"
    "Each PATH maps, in order, to drive A:, B:, C:, D:, E:. A PATH is a FAT\n"
    "diskette image, a block device (a floppy drive) or a directory.\n",
    kInteractiveOptions,
    "The environment variables QLB_DRIVE_A ... QLB_DRIVE_E and QLB_LPT1,\n"
    "QLB_LPT2, QLB_LPT3, QLB_COM1, QLB_COM2 give the same mappings; the options\n"
    "win over them. Unmapped, C: is the current directory, A: and B: are\n"
    "/dev/fd0 and /dev/fd1 where those exist, D: and E: are empty drives, and\n"
    "each port writes to a file of its name in the current directory\n"
    "(LPT1.PRN and so on).\n"
    "\n"
    "--stock, --start and the offsets hold for this run; qlb.render beside qlb\n"
    "keeps them for every run.\n"};

// --stock, --start, --offset-x or --offset-y with its value.
void renderOption(std::string_view name, const std::string& value, CommandLine::RenderOverrides& render,
                  Mappings& given) {
  const std::string origin = "'" + std::string(name) + " " + value + "'";
  if (name == "--stock") {
    // A refused value is still stored, here and below, but the recorded error makes the whole
    // command line an Error.
    if (value.empty()) given.fail("empty stock name in " + origin);
    render.stock = value;
  } else if (name == "--start") {
    int start = 0;
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), start);
    // from_chars stops at the first character it cannot use, so the end is compared as well: "3x"
    // yields 3 but is refused. An empty value fails through status.
    if (status != std::errc() || end != value.data() + value.size() || start < 1 || start > 2500) {
      given.fail("bad label number in " + origin + " (1 for the first label of a sheet)");
    }
    render.start = start;
  } else {
    double mm = 0;
    // Reads a decimal point whatever the locale: "1.5" is accepted, while "1,5" stops at the comma
    // and is refused.
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), mm);
    if (status != std::errc() || end != value.data() + value.size() || mm < -50 || mm > 50) {
      given.fail("bad offset in " + origin + " (millimetres from -50 to 50)");
    }
    (name == "--offset-x" ? render.offsetXmm : render.offsetYmm) = mm;
  }
}

}  // namespace

const OptionTable& interactiveOptions() { return kInteractiveTable; }

CommandLine parseCommandLine(const std::vector<std::string>& arguments, const EnvironmentLookup& environment,
                             const PathExists& exists, std::string_view currentDirectory) {
  CommandLine result;
  if (!arguments.empty()) {
    // Only an exact name in first place counts. The arguments after it are handed on unread, for
    // the subcommand to parse.
    for (const Subcommand& subcommand : kSubcommands) {
      if (arguments[0] != subcommand.name) continue;
      result.action = CommandLine::Action::Subcommand;
      result.subcommand = arguments[0];
      result.subcommandArguments.assign(arguments.begin() + 1, arguments.end());
      return result;
    }
  }
  const ParsedOptions parsed = parseOptions(kInteractiveTable, arguments);
  switch (parsed.outcome) {
    case ParsedOptions::Outcome::Help:
      result.action = CommandLine::Action::Help;
      return result;
    case ParsedOptions::Outcome::Version:
      result.action = CommandLine::Action::Version;
      return result;
    case ParsedOptions::Outcome::Error:
      result.action = CommandLine::Action::Error;
      result.error = parsed.error;
      return result;
    case ParsedOptions::Outcome::Run:
      break;
  }

  Mappings given;
  for (const ParsedOptions::Given& option : parsed.given) {
    // Stops at the first bad option, so nothing after it is applied.
    if (!given.error.empty()) break;
    const std::string_view name = longName(*option.option);
    if (name == "--drive") {
      given.driveOption(option.value);
    } else if (name == "--port") {
      given.portOption(option.value);
    } else {
      renderOption(name, option.value, result.render, given);
    }
  }
  const std::vector<std::string>& paths = parsed.operands;

  // Must come before the loop: a sixth path would be written past the end of the drives array.
  if (given.error.empty() && paths.size() > static_cast<std::size_t>(DriveMap::kMaxDrives)) {
    given.fail("more than five drive paths");
  }
  for (std::size_t k = 0; k < paths.size() && given.error.empty(); ++k) {
    given.mapDrive(static_cast<int>(k), paths[k], "the drive paths");
  }

  // Beneath the command line: the environment (only where the command line
  // says nothing, so an option overrides a bad variable), then the defaults.
  Mappings fromEnvironment;
  // A separate Mappings keeps a variable from being taken for a second mapping of the same drive.
  // The lookup itself may be empty, and a variable set to nothing counts as unset.
  for (int index = 0; index < DriveMap::kMaxDrives; ++index) {
    if (!given.drives[index].empty()) continue;
    const std::string name = std::string("QLB_DRIVE_") + driveLetter(index);
    const auto value = environment ? environment(name) : std::nullopt;
    if (value && !value->empty()) fromEnvironment.mapDrive(index, *value, name);
  }
  for (std::size_t index = 0; index < kPortNames.size(); ++index) {
    if (!given.ports[index].empty()) continue;
    const std::string name = "QLB_" + std::string(kPortNames[index]);
    const auto value = environment ? environment(name) : std::nullopt;
    // A bare | is the one value that can fail here, and only when the command line leaves that
    // port open.
    if (value && !value->empty()) fromEnvironment.mapPort(index, *value, name);
  }
  // An error from the command line comes first; when neither source has one, this passes an empty
  // text and the error stays empty.
  given.fail(fromEnvironment.error);
  if (!given.error.empty()) {
    result.action = CommandLine::Action::Error;
    result.error = given.error;
    return result;
  }

  // D: and E: get no default and stay empty, which means unmapped. A: and B: get one only if
  // exists is set and finds the device.
  std::array<std::string, DriveMap::kMaxDrives> defaults;
  defaults[2] = currentDirectory.empty() ? "." : std::string(currentDirectory);
  if (exists && exists("/dev/fd0")) defaults[0] = "/dev/fd0";
  if (exists && exists("/dev/fd1")) defaults[1] = "/dev/fd1";
  for (int index = 0; index < DriveMap::kMaxDrives; ++index) {
    // The first non-empty source wins: command line, environment, default.
    const std::string* chosen = &given.drives[index];
    if (chosen->empty()) chosen = &fromEnvironment.drives[index];
    if (chosen->empty()) chosen = &defaults[index];
    result.drives[index] = *chosen;
  }
  for (std::size_t index = 0; index < kPortNames.size(); ++index) {
    if (!given.ports[index].empty()) {
      result.ports[index] = given.ports[index];
    } else if (!fromEnvironment.ports[index].empty()) {
      result.ports[index] = fromEnvironment.ports[index];
    } else {
      // A port, unlike a drive, never ends up empty: LPT1 falls back to LPT1.PRN in the current
      // directory.
      result.ports[index] = inDirectory(currentDirectory, std::string(kPortNames[index]) + ".PRN");
    }
  }
  return result;
}

std::string usageText() {
  std::string text = commandUsage(kInteractiveTable);
  for (const Subcommand& subcommand : kSubcommands)
    text += "       qlb " + std::string(subcommand.name) + " [OPTIONS] " + std::string(subcommand.operands) + "\n";
  return text + "       qlb --help | --version\n";
}

namespace {

std::string subcommandHelp() {
  std::string text = "\nSubcommands (a first argument of that name; a file so named is ./NAME):\n";
  for (const Subcommand& subcommand : kSubcommands) {
    std::string line = "  " + std::string(subcommand.name);
    // Pads the line so that the summaries start in one column. resize also cuts a longer line, so
    // a name needs to stay under 20 characters to keep a blank after it.
    line.resize(22, ' ');
    text += line + std::string(subcommand.summary) + "\n";
  }
  return text + "Each takes --help for its own options.\n";
}

}  // namespace

std::string helpText() {
  return usageText() + "\n" + std::string(kInteractiveTable.summary) + "\n" + optionsHelp(kInteractiveTable) + "\n" +
         std::string(kInteractiveTable.epilogue) + subcommandHelp();
}

std::string versionText() {
  std::string text = "qlb " + std::string(kProgramVersion) + "\nsubcommands:";
  for (const Subcommand& subcommand : kSubcommands) text += " " + std::string(subcommand.name);
  return text + "\n";
}

}  // namespace platform
