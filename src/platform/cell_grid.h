// The 80 x 25 grid of text cells that the screen layer draws into and the presenter shows.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// One text cell: a code page 437 character and a CGA attribute
// (bits 0-3 foreground, bits 4-6 background, bit 7 blink).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape { Hidden, Underline, Block };

// Cells row after row, so a run past column 80 continues on the next row.
// Rows and columns count from 1.
class CellGrid {
 public:
  static constexpr int kCellCount = kScreenRows * kScreenColumns;

  Cell& at(int row, int column) { return cells_[index(row, column)]; }
  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  // Linear access: cell 0 is (1, 1).
  Cell& operator[](int offset) { return cells_[offset]; }
  const Cell& operator[](int offset) const { return cells_[offset]; }

  static constexpr int index(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }

  friend bool operator==(const CellGrid&, const CellGrid&) = default;

 private:
  std::array<Cell, kCellCount> cells_{};
};

// What the presenter shows: the cells and where and how the cursor stands.
struct ScreenImage {
  CellGrid cells;
  CursorShape cursorShape = CursorShape::Underline;
  int cursorRow = 1;
  int cursorColumn = 1;
  friend bool operator==(const ScreenImage&, const ScreenImage&) = default;
};

}  // namespace platform
