/*
 * Turns the parsed arguments of the label subcommand into a LabelOptions, and holds the table that
 * names the options and supplies their help. readLabelOptions goes through the given options in
 * order, converting and checking their values, and stops at the first bad one with a one-line
 * problem; options may then be partly filled. A format or sort not given stays unset, which lets
 * printLabelJob keep the loaded setting. The images are checked last, once the options have
 * passed.
 */
#include "commands/label_options.h"

#include <algorithm>
#include <array>

#include "catalog/disk_catalog.h"
#include "commands/catalog_command.h"
#include "commands/option_text.h"
#include "platform/command_line.h"
#include "platform/text_routines.h"
#include "shell/settings_dialogs.h"

namespace commands {
namespace {

// The long names are compared again in readLabelOptions, whose chain has no final else: an option
// added to this table alone would be passed over there without an error. The array's count has to
// grow with the rows.
constexpr std::array<platform::OptionSpec, 10> kLabelOptions = {{
    {"--size", "auto|5.25|3.5", "label size (auto: from each diskette)"},
    {"--format", "multi|single|dated", "names in columns, one column, with dates"},
    {"--sort", "name|ext|date|none", "order within each directory"},
    {"--filter", "PATTERN", "collapse files matching a DOS wildcard (up to 11)", true},
    {"--title", "TEXT", "the title of every label (up to 23 characters)"},
    {"--comments", "DIR", "comments from DIR/IMAGE.cmt (default: IMAGE.cmt)"},
    {"--printer", "N|NAME", "printer model by number (1-18) or name"},
    {"--port", "NAME[=TARGET]", "print on port NAME, sent to TARGET when given"},
    {"--jobs,-j", "N", "read with up to N threads (default: one per core; fewer under tight limits)"},
    {"--quiet,-q", "", "no progress and no summary"},
}};

constexpr platform::OptionTable kLabelTable{
    "qlb label", "IMAGE...",
    "Reads each IMAGE (a FAT image, a floppy device or a directory), composes\n"
    "its label with the settings file's choices and these options, and prints\n"
    "the labels of all images in one job, in the order given. Texts are UTF-8\n"
    "and must be in code page 437, the printer's character set.\n",
    kLabelOptions,
    "Exit status: 0 all labelled, 1 some failed or a printer error, 2 usage,\n"
    "130 interrupted.\n"};

// One choice of a word among several, by the option's value.
template <typename Value, std::size_t N>
bool choose(const std::string& word, const std::array<std::pair<std::string_view, Value>, N>& words,
            std::optional<Value>& chosen) {
  // The match is exact, case included, so "Name" is refused where "name" is taken; chosen keeps
  // its value when nothing matches.
  for (const auto& [text, value] : words)
    if (word == text) {
      chosen = value;
      return true;
    }
  return false;
}

// The text of an option as code page 437, or false with problem set.
bool optionText(std::string_view option, const std::string& value, std::string& cp437, std::string& problem) {
  if (cp437FromUtf8(value, cp437, problem)) return true;
  // At this point problem holds the converter's reason, which is wrapped here with the option and
  // its value.
  problem = std::string(option) + " '" + printablePath(value) + "': " + problem;
  return false;
}

}  // namespace

const platform::OptionTable& labelOptionTable() { return kLabelTable; }

bool readLabelOptions(const platform::ParsedOptions& parsed, LabelOptions& options, std::string& problem) {
  using settings::LabelFormat;
  using settings::SortMethod;
  const auto fail = [&problem](std::string text) {
    problem = std::move(text);
    return false;
  };
  for (const platform::ParsedOptions::Given& given : parsed.given) {
    const std::string_view name = platform::longName(*given.option);
    const std::string& v = given.value;
    const std::string quoted = std::string(name) + " '" + printablePath(v) + "'";
    if (name == "--size") {
      // Zero for auto is also what composeImage uses when no size was given, so the two act alike.
      static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 3> kSizes = {
          {{"auto", 0}, {"5.25", 1}, {"3.5", 2}}};
      if (!choose(v, kSizes, options.size)) return fail("bad " + quoted + " (auto, 5.25 or 3.5)");
    } else if (name == "--format") {
      static constexpr std::array<std::pair<std::string_view, LabelFormat>, 3> kFormats = {
          {{"multi", LabelFormat::MultipleColumns},
           {"single", LabelFormat::SingleColumn},
           {"dated", LabelFormat::SingleDatedColumn}}};
      if (!choose(v, kFormats, options.format)) return fail("bad " + quoted + " (multi, single or dated)");
    } else if (name == "--sort") {
      static constexpr std::array<std::pair<std::string_view, SortMethod>, 4> kSorts = {
          {{"name", SortMethod::ByName},
           {"ext", SortMethod::ByExtension},
           {"date", SortMethod::ByDate},
           {"none", SortMethod::Unsorted}}};
      if (!choose(v, kSorts, options.sort)) return fail("bad " + quoted + " (name, ext, date or none)");
    } else if (name == "--filter") {
      std::string pattern;
      std::string normalised;
      if (!optionText(name, v, pattern, problem)) return false;
      if (platform::trim(pattern).empty() || !shell::validFilterText(pattern, normalised))
        return fail("bad " + quoted + " (a DOS wildcard such as *.BAK)");
      // Tested before the push, so the list stops at kMaxFilters and one more pattern is an error.
      if (options.filters.size() >= catalog::DosFilters::kMaxFilters) return fail("more than 11 --filter patterns");
      options.filters.push_back(normalised);
    } else if (name == "--title") {
      std::string title;
      if (!optionText(name, v, title, problem)) return false;
      // The title is already code page 437, one byte per character, so size() counts characters:
      // an é takes two bytes in UTF-8 but counts once here.
      if (title.size() > catalog::kLabelTitleLength)
        return fail(quoted + " is longer than 23 characters (" + std::to_string(title.size()) + ")");
      options.title = title;
    } else if (name == "--comments") {
      // An empty directory would act as if the option were absent, since commentsFileFor takes it
      // to mean beside the image.
      if (v.empty()) return fail("empty --comments directory");
      options.commentsDirectory = v;
    } else if (name == "--printer") {
      std::string printer;
      if (!optionText(name, v, printer, problem)) return false;
      options.print.printer = printerByName(printer);
      if (!options.print.printer) return fail(quoted + " names no printer model, or more than one");
    } else if (name == "--port") {
      // Just the part before the equals sign is upper-cased here, so the target keeps its case.
      // Without the sign, find gives npos and substr takes the whole value.
      const std::string portName = platform::upperCase(v.substr(0, v.find('=')));
      const auto found = std::find(platform::kPortNames.begin(), platform::kPortNames.end(), portName);
      if (found == platform::kPortNames.end()) return fail("bad " + quoted + " (LPT1 LPT2 LPT3 COM1 COM2)");
      if (options.print.port) return fail("--port given twice");
      // Port numbers start at 1: a name found at index 1 becomes port 2.
      options.print.port = static_cast<settings::PrinterPort>(found - platform::kPortNames.begin() + 1);
      // The value is passed on whole for openLabelPorts to parse; with no target given the list
      // stays empty and the port's target comes from the other mapping rules.
      if (v.find('=') != std::string::npos) options.portMappings = {"--port", v};
    } else if (name == "--jobs") {
      options.jobs = parseJobs(v);
      if (options.jobs == 0) return fail("bad " + quoted + " (1 to 1024)");
    } else if (name == "--quiet") {
      options.quiet = true;
    }
  }
  if (!imagesReadable(parsed.operands, problem)) return false;
  options.images = parsed.operands;
  // A 0 from parseJobs was refused above, so 0 here means that --jobs was not given.
  if (options.jobs == 0) options.jobs = defaultJobs();
  return true;
}

}  // namespace commands
