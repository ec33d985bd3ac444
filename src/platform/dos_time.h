// Dates and times packed as DOS keeps them in directory entries: one 32-bit
// value, the date in the high word and the time in the low word.
//
//   date: bits 9-15 years since 1980, bits 5-8 month, bits 0-4 day
//   time: bits 11-15 hours, bits 5-10 minutes, bits 0-4 seconds / 2
#pragma once

#include <cstdint>

namespace platform {

// A packed date and time, split.
struct UnpackedTime {
  int year = 1980;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const UnpackedTime&, const UnpackedTime&) = default;
};

// Splits the layout above (year = 1980 + the 7-bit field, seconds = 2 x the
// 5-bit field); nothing is checked, so a damaged entry may give month 0 or
// second 62.
UnpackedTime unpackTime(std::uint32_t packed);

// The reverse, for stamping directory entries. A year before 1980 packs as
// 1980-01-01 00:00:00 and one after 2107 as 2107-12-31 23:59:58, the ends of
// what the layout can hold; seconds are rounded down to even; the other
// fields are masked to their bits.
std::uint32_t packTime(const UnpackedTime& time);

}  // namespace platform
