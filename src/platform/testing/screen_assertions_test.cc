/*
 * Checks the screen assertions against grids painted by hand. The first test compares exact
 * failure messages, changing one pair of grids step by step, so each expected count depends on the
 * cells set before it. The second draws both forms of the message box and reads their text back.
 */
#include "platform/testing/screen_assertions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace platform::testing {
namespace {

// What each assertion says when it fails: the first differing cell by row
// and column, with what was found and what was wanted.
TEST(ScreenAssertionsTest, FailuresNameTheFirstDifferingCell) {
  CellGrid expected;
  CellGrid actual;
  EXPECT_TRUE(sameCells(actual, expected));
  // Two cells now differ. Row 3 comes first in reading order, so it is named and the one at row 25
  // is only counted.
  actual.at(3, 7) = Cell{'x', 0x1E};
  actual.at(25, 80) = Cell{0xCD, 0x07};
  const ::testing::AssertionResult grid = sameCells(actual, expected);
  EXPECT_FALSE(grid);
  EXPECT_STREQ(grid.message(), "row 3 column 7: got 'x'/0x1E, want ' '/0x07 (2 cells differ)");

  for (int column = 10; column <= 14; ++column) actual.at(2, column) = Cell{' ', 0x47};
  // Only the characters change here, so both cells keep attribute 0x47 from the loop above.
  actual.at(2, 11).character = 'O';
  actual.at(2, 12).character = 'K';
  EXPECT_TRUE(rowShows(actual, 2, 11, "OK", 0x47));
  EXPECT_EQ(rowText(actual, 2, 10, 13), " OK ");
  const ::testing::AssertionResult text = rowShows(actual, 2, 11, "OX", 0x47);
  EXPECT_FALSE(text);
  // The message goes on with the whole row's text, so just its first 44 characters, up to the
  // wanted cell, are compared.
  EXPECT_EQ(std::string(text.message()).substr(0, 44), "row 2 column 12: got 'K'/0x47, want 'X'/0x47");
  EXPECT_FALSE(rowShows(actual, 2, 11, "OK", 0x70));
  EXPECT_FALSE(rowShows(actual, 2, 79, "OK!", 0x07)) << "past column 80";

  EXPECT_TRUE(attributesAre(actual, 2, 10, 14, 0x47));
  // Column 15 lies one past the painted run and still has the default attribute.
  const ::testing::AssertionResult attributes = attributesAre(actual, 2, 10, 15, 0x47);
  EXPECT_FALSE(attributes);
  EXPECT_STREQ(attributes.message(), "row 2 column 15: got ' '/0x07, want attribute 0x47");
  // With the arguments swapped, got and want change places. The five cells of row 2 and the two
  // set earlier make 7.
  EXPECT_STREQ(sameCells(expected, actual).message(),
               "row 2 column 10: got ' '/0x07, want ' '/0x47 (7 cells differ)");
  // Putting these cells back to the default leaves the one at row 25 as the sole difference.
  actual.at(3, 7) = Cell{};
  for (int column = 10; column <= 14; ++column) actual.at(2, column) = Cell{};
  EXPECT_STREQ(sameCells(actual, expected).message(),
               "row 25 column 80: got '\\xCD'/0x07, want ' '/0x07 (1 cells differ)");
}

// Both forms of the box, written cell by cell as the message box draws
// them: the frame over columns 19-62 of rows 19-23, and the one-row form.
TEST(ScreenAssertionsTest, MessageBoxTextReadsTheFramedBoxAndTheBottomRowForm) {
  // Writes characters only; attributes stay as they were, since messageBoxText does not look at
  // them.
  const auto write = [](CellGrid& grid, int row, int column, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      grid.at(row, column + static_cast<int>(i)).character = static_cast<std::uint8_t>(text[i]);
  };
  CellGrid framed;
  EXPECT_EQ(messageBoxText(framed), "");
  // 1 + 18 + 7 + 17 + 1 characters make 44, which fills columns 19 to 62.
  write(framed, 19, 19, "\xDA" + std::string(18, '\xC4') + " Error " + std::string(17, '\xC4') + "\xBF");
  for (int row = 20; row <= 22; ++row) write(framed, row, 19, "\xB3" + std::string(42, ' ') + "\xB3");
  // The 40 characters fill columns 21 to 60, leaving a blank beside each side frame for the
  // trimming to remove.
  write(framed, 21, 21, "Memory is full, operation cannot proceed");
  write(framed, 23, 19, "\xC0" + std::string(14, '\xC4') + " Press any key " + std::string(13, '\xC4') + "\xD9");
  EXPECT_EQ(messageBoxText(framed), "Memory is full, operation cannot proceed");

  CellGrid bottom;
  write(bottom, 25, 25, "File not found - Press any key ");
  EXPECT_EQ(messageBoxText(bottom), "File not found");
  // Row 23 has no title, so the text must still come from row 25.
  write(bottom, 19, 30, " Error ");
  EXPECT_EQ(messageBoxText(bottom), "File not found") << "a frame without its bottom is no box";
}

}  // namespace
}  // namespace platform::testing
