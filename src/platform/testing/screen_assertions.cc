/*
 * Reads text out of a cell grid and compares cells with what a test wants. Rows and columns count
 * from 1 and are walked in reading order, so the cell named in a failure is the first one that
 * differs. The comparisons build their messages from the helpers at and describe, while
 * messageBoxText works on strings made by rowText.
 */
#include "platform/testing/screen_assertions.h"

#include <cstdio>

namespace platform::testing {
namespace {

// A cell as "'c'/0x1E"; characters outside printable ASCII (the frames'
// box-drawing characters) by their code, as "\xCD".
std::string describe(const Cell& cell) {
  // The longer form, such as '\xCD'/0x07, takes 11 characters and the closing NUL, so it fits.
  char text[24];
  if (cell.character >= 0x20 && cell.character < 0x7F)
    std::snprintf(text, sizeof text, "'%c'/0x%02X", cell.character, cell.attribute);
  else
    std::snprintf(text, sizeof text, "'\\x%02X'/0x%02X", cell.character, cell.attribute);
  return text;
}

std::string at(int row, int column) { return "row " + std::to_string(row) + " column " + std::to_string(column); }

}  // namespace

std::string rowText(const CellGrid& grid, int row, int first, int last) {
  std::string text;
  // The cast keeps the code's bit pattern, so a cell of 0xB3 equals the char '\xB3' even where
  // char is signed. If first is greater than last, the text is empty.
  for (int column = first; column <= last; ++column) text += static_cast<char>(grid.at(row, column).character);
  return text;
}

namespace {

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Text that is empty or all blanks has no first character; substr from npos would throw.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string messageBoxText(const CellGrid& grid) {
  constexpr char kVertical = '\xB3';
  // Both titles must be present. " Error " on row 19 alone falls through to the row-25 form.
  if (rowText(grid, 19, 1, 80).find(" Error ") != std::string::npos &&
      rowText(grid, 23, 1, 80).find(" Press any key ") != std::string::npos) {
    const std::string row = rowText(grid, 21, 1, 80);
    const std::size_t left = row.find(kVertical);
    // Searching from both ends keeps a bar inside the text. With a single bar left equals right,
    // and the box is not accepted.
    const std::size_t right = row.rfind(kVertical);
    if (left != std::string::npos && right > left) return trimmed(row.substr(left + 1, right - left - 1));
  }
  const std::string bottom = rowText(grid, 25, 1, 80);
  const std::size_t at = bottom.find(" - Press any key ");
  if (at != std::string::npos) return trimmed(bottom.substr(0, at));
  return "";
}

::testing::AssertionResult sameCells(const CellGrid& actual, const CellGrid& expected) {
  int differing = 0;
  std::string first;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& got = actual.at(row, column);
      const Cell& want = expected.at(row, column);
      if (got == want) continue;
      // Only the first difference is described; the count goes on over the rest of the grid.
      if (differing++ == 0) first = at(row, column) + ": got " + describe(got) + ", want " + describe(want);
    }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << first << " (" << differing << " cells differ)";
}

::testing::AssertionResult rowShows(const CellGrid& grid, int row, int column, std::string_view text,
                                    std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    // Tested before the grid is read, so no cell beyond the last column is asked for. A mismatch
    // further left is reported first.
    if (c > kScreenColumns) return ::testing::AssertionFailure() << "the text runs past column 80 on row " << row;
    const Cell want{static_cast<std::uint8_t>(text[i]), attribute};
    const Cell& got = grid.at(row, c);
    if (!(got == want))
      return ::testing::AssertionFailure() << at(row, c) << ": got " << describe(got) << ", want " << describe(want)
                                           << "; the row reads \"" << rowText(grid, row, 1, kScreenColumns) << "\"";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult attributesAre(const CellGrid& grid, int row, int first, int last, std::uint8_t attribute) {
  for (int column = first; column <= last; ++column) {
    const Cell& got = grid.at(row, column);
    // The character plays no part in the verdict and appears only in the message.
    if (got.attribute != attribute) {
      char want[8];
      std::snprintf(want, sizeof want, "0x%02X", attribute);
      return ::testing::AssertionFailure() << at(row, column) << ": got " << describe(got) << ", want attribute "
                                           << want;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace platform::testing
