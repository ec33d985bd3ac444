/*
 * Checks the layout of the defaults file against offsets typed as plain numbers, so a layout
 * constant changed by mistake makes a test fail. The decoding tests start from one valid file; the
 * refusals come from changing its length, one byte or the item counts. Encoding is compared with a
 * whole expected file, or with zeros where the codes must not appear.
 */
#include "settings/defaults_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace settings::defaults_format {
namespace {

// The item counts of lists 1..17.
constexpr ListBytes kCounts = {5, 6, 7, 5, 2, 11, 2, 1, 1, 2, 5, 18, 3, 4, 5, 5, 2};

// A valid file typed from the layout: mark 1 at 0, list k's choice at k
// (here every list at its last item but the Quit menu, the filter row and
// the file-name list, which the loader resets anyway), 18..32 zero, drive
// sizes at 33..37, zero after.
std::vector<std::uint8_t> validFile() {
  std::vector<std::uint8_t> file(512, 0);
  file[0] = 1;
  // The leading 0 is a filler that makes k both the list number and the file offset. Lists 5, 6
  // and 7 hold 2, 11 and 2 rather than 1, so a missing reset would show after decoding.
  const std::uint8_t choices[18] = {0, 5, 6, 7, 5, 2, 11, 2, 1, 1, 2, 5, 18, 3, 4, 5, 5, 2};
  for (int k = 1; k <= 17; ++k) file[k] = choices[k];
  file[33] = 2;  // A: 3 1/2 inch
  file[34] = 1;  // B: 5 1/4 inch
  file[35] = 0;  // C: not known yet
  file[36] = 2;
  file[37] = 1;
  return file;
}

TEST(DefaultsFormatTest, ValidationBoundsFollowTheItemCounts) {
  const Bounds bounds = validationBounds(kCounts);
  EXPECT_EQ(bounds.lower[0], 1);
  EXPECT_EQ(bounds.upper[0], 1);
  // The offset equals the list number, while the counts are indexed from 0: list 12 has its bounds
  // at offset 12 and its count, 18, at index 11.
  for (int k = 1; k <= 17; ++k) {
    EXPECT_EQ(bounds.lower[k], 1) << "list " << k;
    EXPECT_EQ(bounds.upper[k], kCounts[k - 1]) << "list " << k;
  }
  for (int offset = 18; offset <= 32; ++offset) {
    EXPECT_EQ(bounds.lower[offset], 0);
    EXPECT_EQ(bounds.upper[offset], 0);
  }
  for (int offset = 33; offset <= 37; ++offset) {
    EXPECT_EQ(bounds.lower[offset], 0);
    EXPECT_EQ(bounds.upper[offset], 2);
  }
}

TEST(DefaultsFormatTest, AValidFileDecodesWithListsFiveSixSevenAtOne) {
  std::vector<std::uint8_t> file = validFile();
  // Each byte of the code area gets the low byte of its own offset, so a copy that starts one
  // place off is caught. Offset 293 holds 293 - 256 = 37.
  for (int i = 38; i < 294; ++i) file[i] = static_cast<std::uint8_t>(i);
  const auto contents = decode(file, validationBounds(kCounts));
  ASSERT_TRUE(contents.has_value());
  const ListBytes expected = {5, 6, 7, 5, 1, 1, 1, 1, 1, 2, 5, 18, 3, 4, 5, 5, 2};
  EXPECT_EQ(contents->choices, expected);
  EXPECT_EQ(contents->driveDiskSizes, (DriveSizes{2, 1, 0, 2, 1}));
  // The printer choice in this file is 18, yet the area comes through: decoding copies it whatever
  // the printer is.
  EXPECT_EQ(contents->codeArea[0], 38);
  EXPECT_EQ(contents->codeArea[255], static_cast<std::uint8_t>(293));
}

// One change to the valid file and whether the result must still decode. GoogleTest finds PrintTo
// through the argument's type and uses it to show the parameter; characters other than letters and
// digits become underscores, so "511 bytes" prints as "511_bytes".
struct Damage {
  const char* what;
  std::size_t size;   // the file's length
  int offset;         // -1: no byte changed
  std::uint8_t value;
  bool accepted;
  friend void PrintTo(const Damage& d, std::ostream* os) {
    for (const char* c = d.what; *c != '\0'; ++c) *os << (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
  }
};

class DefaultsFormatDamageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DefaultsFormatDamageTest, IsRefusedWholeOrAccepted) {
  const Damage& damage = GetParam();
  std::vector<std::uint8_t> file = validFile();
  // The resize comes before the byte is changed, so a row's offset must lie below its size; rows
  // with another length use -1. Cutting to 511 drops only an ignored zero of the tail, which
  // leaves the length as the sole reason to refuse.
  file.resize(damage.size, 0);
  if (damage.offset >= 0) file[static_cast<std::size_t>(damage.offset)] = damage.value;
  EXPECT_EQ(decode(file, validationBounds(kCounts)).has_value(), damage.accepted) << damage.what;
}

// The reserved block is tried at both ends and in between. Offsets 38, 294 and 511 lie past the 38
// checked bytes, so a changed value there must not refuse the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultsFormatDamageTest,
    ::testing::Values(Damage{"as typed", 512, -1, 0, true}, Damage{"511 bytes", 511, -1, 0, false},
                      Damage{"513 bytes", 513, -1, 0, false}, Damage{"empty", 0, -1, 0, false},
                      Damage{"format mark 2", 512, 0, 2, false}, Damage{"format mark 0", 512, 0, 0, false},
                      Damage{"list 1 at 0", 512, 1, 0, false}, Damage{"list 1 past its 5 items", 512, 1, 6, false},
                      Damage{"Quit menu at 0, reset only after the check", 512, 5, 0, false},
                      Damage{"Quit menu past its 2 items", 512, 5, 3, false},
                      Damage{"filter row past its 11", 512, 6, 12, false},
                      Damage{"file names past its 2", 512, 7, 3, false},
                      Damage{"title field past its one item", 512, 9, 2, false},
                      Damage{"printer 19", 512, 12, 19, false}, Damage{"printer 18", 512, 12, 18, true},
                      Damage{"colour set 6", 512, 16, 6, false}, Damage{"speed 3", 512, 17, 3, false},
                      Damage{"reserved 18", 512, 18, 1, false}, Damage{"reserved 25", 512, 25, 0x80, false},
                      Damage{"reserved 32", 512, 32, 1, false}, Damage{"drive A 3", 512, 33, 3, false},
                      Damage{"drive E 255", 512, 37, 255, false},
                      Damage{"code area while printer 18", 512, 38, 0xFF, true},
                      Damage{"tail 294", 512, 294, 1, true}, Damage{"tail 511", 512, 511, 0xFF, true}));

TEST(DefaultsFormatTest, AListWithoutItemsAdmitsNoFile) {
  ListBytes counts = kCounts;
  // The file holds 1 for list 9, which meets the lower bound 1 but exceeds the upper bound 0. That
  // single empty list is enough to refuse an otherwise valid file.
  counts[8] = 0;  // list 9
  std::vector<std::uint8_t> file = validFile();
  EXPECT_FALSE(decode(file, validationBounds(counts)).has_value());
}

TEST(DefaultsFormatTest, EncodeLaysOutTheTable) {
  const ListBytes choices = {2, 3, 4, 5, 2, 9, 2, 1, 1, 2, 4, 1, 3, 2, 5, 4, 2};
  CodeArea codes{};
  // Falling values, 255 down to 0, make a shifted or reversed copy visible. The choices above have
  // 1 at index 11, the printer, so the codes must be written.
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<std::uint8_t>(255 - i);
  const FileImage image = encode(choices, DriveSizes{0, 1, 2, 1, 0}, codes);

  std::vector<std::uint8_t> expected(512, 0);
  expected[0] = 1;
  const std::uint8_t typed[17] = {2, 3, 4, 5, 2, 9, 2, 1, 1, 2, 4, 1, 3, 2, 5, 4, 2};
  for (int k = 1; k <= 17; ++k) expected[k] = typed[k - 1];
  // Drives A and E have size 0, so offsets 33 and 37 keep the zeros of the fill.
  expected[34] = 1;
  expected[35] = 2;
  expected[36] = 1;
  for (int i = 0; i < 256; ++i) expected[38 + i] = static_cast<std::uint8_t>(255 - i);
  EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.end()), expected);
}

TEST(DefaultsFormatTest, EncodeLeavesTheCodeAreaZeroForABuiltInPrinter) {
  ListBytes choices{};
  choices.fill(1);
  choices[11] = 10;
  CodeArea codes{};
  // Every code byte is nonzero, so even one copied into the image would fail the loop below, which
  // runs on through the tail to offset 511.
  codes.fill(0x1B);
  const FileImage image = encode(choices, DriveSizes{}, codes);
  for (int i = 38; i < 512; ++i) ASSERT_EQ(image[static_cast<std::size_t>(i)], 0) << "offset " << i;
  EXPECT_EQ(image[12], 10);
}

}  // namespace
}  // namespace settings::defaults_format
