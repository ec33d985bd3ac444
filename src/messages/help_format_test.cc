#include "messages/help_format.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace messages::help {
namespace {

struct IndexCase {
  std::string key;
  std::string line;
  IndexLine want;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

const std::vector<IndexCase> kIndexCases = {
    {"PErr", "PErr 41 2", IndexLine::Pages, 41, 42},
    {"PErr", "PErr 41", IndexLine::Pages, 41, 41},
    {"PErr", "PErr   41  ", IndexLine::Pages, 41, 41},   // the rest is trimmed
    {"PErr", "PErr 41   3", IndexLine::Pages, 41, 43},   // blanks before the count are skipped
    {"PErr", "PErr $29", IndexLine::Pages, 41, 41},      // numbers read as textToInteger reads them
    {"PErr", "PErr 0", IndexLine::Pages, 0, 0},
    {"PErr", "PErr 32767 1", IndexLine::Pages, 32767, 32767},
    {"Err", "Err 3", IndexLine::Pages, 3, 3},
    // Not this key's line: the key must be the line's start, exactly, and a blank must follow.
    {"PErr", "perr 41", IndexLine::OtherKey},
    {"PErr", "PERR 41", IndexLine::OtherKey},
    {"PErr", "PErrX 41", IndexLine::OtherKey},
    {"PErr", "PErr", IndexLine::OtherKey},
    {"PErr", "PErr\t41", IndexLine::OtherKey},
    {"PErr", " PErr 41", IndexLine::OtherKey},
    {"Err", "PErr 41", IndexLine::OtherKey},
    {"Err", "ErrX 3", IndexLine::OtherKey},
    {"PErr", "", IndexLine::OtherKey},
    {"", " 41", IndexLine::OtherKey},  // an empty key names no line
    // This key's line, but not numbers the lookup can use.
    {"PErr", "PErr ", IndexLine::Unusable},
    {"PErr", "PErr x", IndexLine::Unusable},
    {"PErr", "PErr 41x", IndexLine::Unusable},
    {"PErr", "PErr 41 x", IndexLine::Unusable},
    {"PErr", "PErr 41 2 3", IndexLine::Unusable},
    {"PErr", "PErr 41 0", IndexLine::Unusable},
    {"PErr", "PErr 41 -2", IndexLine::Unusable},
    {"PErr", "PErr -1", IndexLine::Unusable},
    {"PErr", "PErr 99999", IndexLine::Unusable},
    {"PErr", "PErr 41\t2", IndexLine::Unusable},
};

TEST(HelpFormatTest, IndexLines) {
  for (const IndexCase& c : kIndexCases) {
    SCOPED_TRACE("key \"" + c.key + "\", line \"" + c.line + "\"");
    std::uint32_t first = 7777;
    std::uint32_t last = 7777;
    EXPECT_EQ(readIndexLine(c.line, c.key, first, last), c.want);
    if (c.want == IndexLine::Pages) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(last, c.last);
    }
  }
}

// Two entries of 16 and 20 bytes: the count 2 at offset 8, the offsets 24,
// 40 and 60 at 12, 16 and 20; entry 0 is bytes 24-39, entry 1 bytes 40-59.
TEST(HelpFormatTest, EncodesTheTwoEntryExample) {
  const std::string first(16, 'a');
  const std::string second(20, 'b');
  const std::vector<std::uint8_t> bytes = encodeHelpFile({first, second});
  std::vector<std::uint8_t> want = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 24, 0, 0, 0, 40, 0, 0, 0, 60, 0, 0, 0};
  want.insert(want.end(), first.begin(), first.end());
  want.insert(want.end(), second.begin(), second.end());
  EXPECT_EQ(bytes, want);
}

TEST(HelpFormatTest, NumbersAreLittleEndian) {
  const std::array<std::uint8_t, 2> two = {0x34, 0x12};
  const std::array<std::uint8_t, 4> four = {0x78, 0x56, 0x34, 0xF2};
  EXPECT_EQ(decodeU16(two), 0x1234);
  EXPECT_EQ(decodeU32(four), 0xF2345678u);
  EXPECT_EQ(entryOffsetPosition(0), 12u);
  EXPECT_EQ(entryOffsetPosition(41), 12u + 164u);
  EXPECT_EQ(offsetTableEnd(2), 24u);
}

}  // namespace
}  // namespace messages::help
