// The process's surroundings: its environment block and its country information.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The operating system's country record, laid out as DOS 3 returns it:
// offset 0 date format word (0 month first, 1 day first, 2 year first),
// 2 currency symbol (5 bytes), 7 thousands separator, 9 decimal separator,
// 11 date separator, 13 time separator (each a character and a zero byte).
using CountryRecord = std::array<std::uint8_t, 34>;

class Environment {
 public:
  virtual ~Environment() = default;

  // The environment block in DOS form: "NAME=value" strings each ended by a
  // zero byte, one more zero byte, a 2-byte count (1) and the program's own
  // full file name ended by a zero byte. Paths in it use "\" between
  // directories and ";" between the pieces of PATH.
  virtual std::string environmentBlock() = 0;

  // The current directory as a host path.
  virtual std::string currentDirectory() = 0;

  // The country record, or none when the country information is unavailable.
  virtual std::optional<CountryRecord> countryRecord() = 0;
};

}  // namespace platform
