// The command line of qlb: which host paths stand for drives A: to E: and
// where the printer ports go.
//
//   qlb [--drive X=PATH]... [--port NAME=TARGET]... [PATH ...]
//       [--stock NAME] [--start N] [--offset-x MM] [--offset-y MM]
//   qlb label|catalog|render ARGUMENTS...
//   qlb --help | --version
//
// The options are read by interactiveOptions() through the parser every
// subcommand uses (command_line_options.h). Pure: the environment, the
// existence of the floppy devices and the current directory come in as
// arguments.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line_options.h"
#include "platform/drives.h"
#include "platform/version.h"  // kProgramVersion, generated from the CMake project version

namespace platform {

inline constexpr std::array<std::string_view, 5> kPortNames = {"LPT1", "LPT2", "LPT3", "COM1", "COM2"};

// The subcommands, which draw no screen: a first argument that is one of
// these names runs it (a file of that name is reached as ./NAME). Each
// reads its options from a table of its own, whose operands these are.
struct Subcommand {
  std::string_view name;
  std::string_view operands;  // what follows "[OPTIONS]" in the usage
  std::string_view summary;   // one line of the help
};
inline constexpr std::array<Subcommand, 3> kSubcommands = {{
    {"label", "IMAGE...", "print the labels of many images in one job"},
    {"catalog", "IMAGE...", "export the catalogue of many images"},
    {"render", "STREAM", "draw a captured printer stream on label stock, as printed"},
}};

// The interactive program's options: the drive and port mappings and the
// rendering settings of one run.
const OptionTable& interactiveOptions();

struct CommandLine {
  enum class Action { Run, Help, Version, Error, Subcommand };

  Action action = Action::Run;
  // With Action::Error: what was wrong, one line without the program name.
  std::string error;
  // With Action::Subcommand: its name and the arguments after it, untouched.
  std::string subcommand;
  std::vector<std::string> subcommandArguments;
  // The host path of each drive A: (index 0) to E:; empty when unmapped.
  std::array<std::string, DriveMap::kMaxDrives> drives;
  // The target of each port in kPortNames order: a path, or "|" and a command.
  std::array<std::string, kPortNames.size()> ports;

  // The rendering settings given for this run, for the ports whose targets
  // end in .pdf or .png: the stock's name (empty: not given), the first
  // free label of the sheet (0: not given), the calibration offsets in
  // millimetres.
  struct RenderOverrides {
    std::string stock;
    int start = 0;
    std::optional<double> offsetXmm;
    std::optional<double> offsetYmm;
  };
  RenderOverrides render;

  bool mapped(int drive) const { return drive >= 1 && drive <= DriveMap::kMaxDrives && !drives[drive - 1].empty(); }
  // The highest mapped drive's number, at least 2.
  int logicalDriveCount() const;
};

// The value of an environment variable, or none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;
using PathExists = std::function<bool(const std::string& path)>;

// Parses arguments (without the program name). A first argument that names
// a subcommand answers Action::Subcommand with the rest unparsed. Otherwise,
// in order of strength: the options and positional PATHs (the k-th PATH maps drive k); the variables
// QLB_DRIVE_A..QLB_DRIVE_E and QLB_LPT1..QLB_LPT3, QLB_COM1, QLB_COM2 (an
// empty one counts as unset); then the defaults: C: the current directory,
// A: and B: /dev/fd0 and /dev/fd1 where exists says they are there, D: and
// E: unmapped, and each port a file of its name with ".PRN" in the current
// directory. -h/--help and -V/--version answer at once when reached.
// Errors: an unknown option, a missing value, a bad drive letter or port
// name, an empty path or target, a drive or port given twice, a bad
// rendering setting, more than five PATHs.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, const EnvironmentLookup& environment,
                             const PathExists& exists, std::string_view currentDirectory);

// The usage lines, each ending in a line feed: the interactive program's,
// made from interactiveOptions(), and the subcommands'.
std::string usageText();
// The usage followed by what the options and variables do, and the
// subcommands.
std::string helpText();
// "qlb ", kProgramVersion and a line feed ("qlb 0.1.0"), then a line naming
// the subcommands ("subcommands: label catalog render").
std::string versionText();

}  // namespace platform
