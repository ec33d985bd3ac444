#include "platform/testing/screen_assertions.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::testing {
namespace {

// What each assertion says when it fails: the first differing cell by row
// and column, with what was found and what was wanted.
TEST(ScreenAssertionsTest, FailuresNameTheFirstDifferingCell) {
  CellGrid expected;
  CellGrid actual;
  EXPECT_TRUE(sameCells(actual, expected));
  actual.at(3, 7) = Cell{'x', 0x1E};
  actual.at(25, 80) = Cell{0xCD, 0x07};
  const ::testing::AssertionResult grid = sameCells(actual, expected);
  EXPECT_FALSE(grid);
  EXPECT_STREQ(grid.message(), "row 3 column 7: got 'x'/0x1E, want ' '/0x07 (2 cells differ)");

  for (int column = 10; column <= 14; ++column) actual.at(2, column) = Cell{' ', 0x47};
  actual.at(2, 11).character = 'O';
  actual.at(2, 12).character = 'K';
  EXPECT_TRUE(rowShows(actual, 2, 11, "OK", 0x47));
  EXPECT_EQ(rowText(actual, 2, 10, 13), " OK ");
  const ::testing::AssertionResult text = rowShows(actual, 2, 11, "OX", 0x47);
  EXPECT_FALSE(text);
  EXPECT_EQ(std::string(text.message()).substr(0, 44), "row 2 column 12: got 'K'/0x47, want 'X'/0x47");
  EXPECT_FALSE(rowShows(actual, 2, 11, "OK", 0x70));
  EXPECT_FALSE(rowShows(actual, 2, 79, "OK!", 0x07)) << "past column 80";

  EXPECT_TRUE(attributesAre(actual, 2, 10, 14, 0x47));
  const ::testing::AssertionResult attributes = attributesAre(actual, 2, 10, 15, 0x47);
  EXPECT_FALSE(attributes);
  EXPECT_STREQ(attributes.message(), "row 2 column 15: got ' '/0x07, want attribute 0x47");
  EXPECT_STREQ(sameCells(expected, actual).message(),
               "row 2 column 10: got ' '/0x07, want ' '/0x47 (7 cells differ)");
  actual.at(3, 7) = Cell{};
  for (int column = 10; column <= 14; ++column) actual.at(2, column) = Cell{};
  EXPECT_STREQ(sameCells(actual, expected).message(),
               "row 25 column 80: got '\\xCD'/0x07, want ' '/0x07 (1 cells differ)");
}

}  // namespace
}  // namespace platform::testing
