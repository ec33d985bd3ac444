// The options of "qlb label": their table, and what a parse of them gives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/batch_printer.h"
#include "platform/command_line_options.h"
#include "settings/settings.h"

namespace commands {

// What the options ask of a label job. Texts (the filters and the title)
// are code page 437.
struct LabelOptions {
  std::optional<std::uint8_t> size;  // 0 auto, 1 5.25-inch, 2 3.5-inch
  std::optional<settings::LabelFormat> format;
  std::optional<settings::SortMethod> sort;
  std::vector<std::string> filters;  // each as validFilterText normalises it
  std::optional<std::string> title;
  std::string commentsDirectory;  // empty: IMAGE.cmt beside each image
  PrintChoices print;
  std::vector<std::string> portMappings;  // "--port", "NAME=TARGET" for the command line's rules
  unsigned jobs = 0;                      // 0: one per core
  bool quiet = false;
  std::vector<std::string> images;
};

const platform::OptionTable& labelOptionTable();

// Reads the options parse gave (an outcome of Run). False, with problem
// set to one line naming the option (in UTF-8), when one is wrong.
bool readLabelOptions(const platform::ParsedOptions& parsed, LabelOptions& options, std::string& problem);

}  // namespace commands
