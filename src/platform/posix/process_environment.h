// The surroundings of a Linux process: its environment variables and its own
// path in DOS form, the current directory, and the locale's country format.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace platform::posix {

// The DOS environment block for variables ("NAME=value" each) and the
// program's own host path: every variable followed by a zero byte (a lone
// zero byte when there are none), one more zero byte, the count word 1, and
// the own path ended by a zero byte. PATH's value has each ":" replaced by
// ";"; PATH's value and the own path have each "/" replaced by "\".
std::string dosEnvironmentBlock(const std::vector<std::string>& variables, std::string_view ownHostPath);

// A DOS 3 country record from a locale's date format (nl_langinfo(D_FMT)),
// time format (T_FMT) and thousands separator (LC_NUMERIC):
//   offset 0, the date format word: 0 when the month comes first, 1 the day,
//     2 the year (%D, %F, %T, %R and %r are expanded first; no fields: 0);
//   offset 11, the date separator: the first character between the first two
//     date fields, "-" when there is none or it is not printable ASCII;
//   offset 13, the time separator, likewise from the time format, or ":";
//   offset 7, the thousands separator in code page 437: ASCII as it is,
//     U+00A0 and U+202F (and a lone byte 0xA0) as 255, an empty one ",",
//     anything else a blank;
//   offset 9, the decimal separator ".". Every other byte is 0.
CountryRecord countryRecordFromLocale(std::string_view dateFormat, std::string_view timeFormat,
                                      std::string_view thousandsSeparator);

// The value of one of the process's environment variables; none when unset.
std::optional<std::string> environmentVariable(std::string_view name);

// Whether something (a file, a directory, a device) stands at a host path.
bool pathExists(const std::string& path);

class ProcessEnvironment final : public Environment {
 public:
  // From environ and /proc/self/exe (an empty own path when that cannot be read).
  std::string environmentBlock() override;

  // getcwd; "." when it cannot be had.
  std::string currentDirectory() override;

  // None when both LC_TIME and LC_NUMERIC are a C locale (C, POSIX, C.UTF-8),
  // so the program's built-in format stays; otherwise countryRecordFromLocale
  // over the current locale.
  std::optional<CountryRecord> countryRecord() override;
};

}  // namespace platform::posix
