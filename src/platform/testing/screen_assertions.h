// Assertions on the 80 x 25 cell grid: a row's text, a run's attribute, the
// message box's text, and
// whole grids compared cell by cell, each failure naming the first cell
// that differs by row and column with the character and attribute found
// and wanted. Use them as EXPECT_TRUE(sameCells(shown, expected)).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cell_grid.h"

namespace platform::testing {

// The characters of row from column first to last, both included.
std::string rowText(const CellGrid& grid, int row, int first, int last);

// The text of the message box on screen: the framed box over rows 19-23
// (" Error " in its top frame, " Press any key " in its bottom one, the text
// on row 21 between the side frames, blanks around it trimmed), or the
// row-25 form the box takes when the heap cannot hold the cells under it
// (the text before " - Press any key "). Empty when neither is shown.
std::string messageBoxText(const CellGrid& grid);

// Success when every cell of actual equals that of expected; otherwise the
// first difference in reading order and how many cells differ in all.
::testing::AssertionResult sameCells(const CellGrid& actual, const CellGrid& expected);

// Success when text stands on row from column on, each of its cells in
// attribute; otherwise the first cell whose character or attribute is not.
::testing::AssertionResult rowShows(const CellGrid& grid, int row, int column, std::string_view text,
                                    std::uint8_t attribute);

// Success when the cells of row from column first to last all have attribute;
// otherwise the first that has not.
::testing::AssertionResult attributesAre(const CellGrid& grid, int row, int first, int last, std::uint8_t attribute);

}  // namespace platform::testing
