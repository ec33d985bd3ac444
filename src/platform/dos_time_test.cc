/*
 * Runs tables of packed values and split times through unpackTime and packTime, first in both
 * directions, then packing alone for inputs the layout cannot hold exactly.
 */
#include "platform/dos_time.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

struct PackedCase {
  std::uint32_t packed;
  UnpackedTime time;
};

TEST(DosTimeTest, UnpackSplitsTheDirectoryLayoutAndPackJoinsIt) {
  // In the first row the date word 0x1225 splits into 9 (1989), 1 and 5.
  const std::vector<PackedCase> cases = {
      {0x12256DBD, {1989, 1, 5, 13, 45, 58}},
      {0x00000000, {1980, 0, 0, 0, 0, 0}},
      {0xFF9FBF7D, {2107, 12, 31, 23, 59, 58}},
      {0x00210000, {1980, 1, 1, 0, 0, 0}},
      {0x0000001F, {1980, 0, 0, 0, 0, 62}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unpackTime(c.packed), c.time) << std::hex << c.packed;
    // Seconds field 31 doubles to 62, no clock time, so that row only tests unpacking.
    if (c.time.second < 60) {
      EXPECT_EQ(packTime(c.time), c.packed) << std::hex << c.packed;
    }
  }
}

TEST(DosTimeTest, PackRoundsSecondsDownAndClampsToTheDosRange) {
  // These rows cannot round-trip: 7 seconds is stored as 3 and would unpack as 6.
  const std::vector<PackedCase> cases = {
      // 2001-02-03 13:13:07: date 21 << 9 | 2 << 5 | 3, time 13 << 11 | 13 << 5 | 3.
      {0x2A4369A3, {2001, 2, 3, 13, 13, 7}},
      {0x00210000, {1979, 12, 31, 23, 59, 59}},  // before 1980: 1980-01-01 00:00:00
      {0x00210000, {1900, 6, 15, 12, 0, 0}},
      {0xFF9FBF7D, {2108, 1, 1, 0, 0, 0}},      // after 2107: 2107-12-31 23:59:58
      {0xFF9FBF7D, {2235, 1, 1, 0, 0, 0}},      // would wrap to 1980 if only masked
  };
  for (const auto& c : cases) {
    // Rows share packed values, so the message names the input date.
    EXPECT_EQ(packTime(c.time), c.packed) << c.time.year << "-" << c.time.month << "-" << c.time.day;
  }
}

}  // namespace
}  // namespace platform
