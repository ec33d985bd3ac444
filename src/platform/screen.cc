/*
 * Keeps the screen as a grid of cells in image_ and changes only that grid when drawing; the
 * presenter gets it from present, which the key and delay methods call before they wait or test.
 * Direct writes address cells by a linear offset from the screen's start, while writeText,
 * clearWindow and gotoXY work inside the text window held in state_. The cursor is stored in
 * absolute screen coordinates, so changing the window's bounds also means placing the cursor anew.
 */
#include "platform/screen.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

}  // namespace

Screen::Screen(Presenter& presenter, KeySource& keys, Clock& clock, Heap& heap)
    : presenter_(presenter), keys_(keys), clock_(clock), heap_(heap) {
  state_.monochrome = presenter_.monochrome();
  // Bit 7 is the blink bit; masking it turns 0x9E into 0x1E.
  state_.normalAttr = presenter_.initialAttribute() & 0x7F;
  state_.textAttr = state_.normalAttr;
  for (int i = 0; i < CellGrid::kCellCount; ++i) image_.cells[i] = Cell{' ', state_.normalAttr};
}

void Screen::putCell(int offset, Cell cell) {
  if (offset >= 0 && offset < CellGrid::kCellCount) image_.cells[offset] = cell;
}

// The offset runs on row after row, so five characters from row 3, column 78 fill columns 78 to 80
// and then columns 1 and 2 of row 4.
void Screen::fastWrite(std::string_view text, int row, int column, std::uint8_t attr) {
  int offset = CellGrid::index(row, column);
  for (char c : text) putCell(offset++, Cell{static_cast<std::uint8_t>(c), attr});
}

void Screen::writeChars(std::string_view text, int row, int column) {
  int offset = CellGrid::index(row, column);
  for (char c : text) {
    if (offset >= 0 && offset < CellGrid::kCellCount) image_.cells[offset].character = static_cast<std::uint8_t>(c);
    ++offset;
  }
}

std::string Screen::readChars(int count, int row, int column) const {
  std::string text;
  int offset = CellGrid::index(row, column);
  // The result is shorter than count when the range runs off the screen; an offset before the
  // first cell adds nothing but still uses up one of the count.
  for (int i = 0; i < count && offset < CellGrid::kCellCount; ++i, ++offset)
    if (offset >= 0) text += static_cast<char>(image_.cells[offset].character);
  return text;
}

void Screen::changeAttribute(int count, int row, int column, std::uint8_t attr) {
  int offset = CellGrid::index(row, column);
  for (int i = 0; i < count; ++i, ++offset)
    if (offset >= 0 && offset < CellGrid::kCellCount) image_.cells[offset].attribute = attr;
}

// Copies row by row into consecutive cells, the order restoreWindow relies on. The rectangle is
// not clipped here, so it must lie on the screen.
bool Screen::saveWindow(int x1, int y1, int x2, int y2, bool allocate, SavedWindow& buffer) {
  const int columns = x2 - x1 + 1;
  const int rows = y2 - y1 + 1;
  // Rejects an empty or reversed rectangle before the sizes are cast to unsigned, where a negative
  // one would become huge.
  if (columns <= 0 || rows <= 0) return false;
  const auto cellCount = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  if (allocate) {
    // Two bytes a cell, character and attribute: the full 80 x 25 screen has 2000 cells and is
    // charged 4000 bytes.
    HeapCharge charge = HeapCharge::take(heap_, cellCount * 2);
    if (!charge) return false;
    try {
      buffer.cells.assign(cellCount, Cell{});
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The charge moves into buffer only once the cells exist, so a failed allocation never leaves
    // buffer holding this new charge.
    buffer.charge = std::move(charge);
  } else if (buffer.cells.size() < cellCount) {
    // A reused buffer may be larger than needed, as only its first cellCount cells are
    // overwritten, but never smaller.
    return false;
  }
  std::size_t next = 0;
  for (int row = y1; row <= y2; ++row)
    for (int column = x1; column <= x2; ++column) buffer.cells[next++] = image_.cells.at(row, column);
  return true;
}

// The rectangle must have the shape it was saved with, because the buffer records no width;
// another width would shift the rows against each other. Running out of saved cells ends the
// copying early.
void Screen::restoreWindow(int x1, int y1, int x2, int y2, bool deallocate, SavedWindow& buffer) {
  std::size_t next = 0;
  for (int row = y1; row <= y2; ++row)
    for (int column = x1; column <= x2 && next < buffer.cells.size(); ++column)
      image_.cells.at(row, column) = buffer.cells[next++];
  if (deallocate) {
    buffer.cells.clear();
    // Clearing alone keeps the vector's capacity; this asks for the memory back before the heap
    // charge for it is dropped.
    buffer.cells.shrink_to_fit();
    buffer.charge.reset();
  }
}

void Screen::frameWindow(int left, int top, int right, int bottom, std::uint8_t frameAttr, std::uint8_t headerAttr,
                         std::string_view header) {
  const int width = right - left + 1;
  const int inner = width - 2;
  // A width of 2 still draws, as two corners with an empty rule between them; anything narrower
  // has no room for both corners.
  if (inner < 0) return;
  const std::string rule(static_cast<std::size_t>(inner), static_cast<char>(FrameChars::horizontal));
  auto line = [&](std::uint8_t first, std::uint8_t last) {
    return std::string(1, static_cast<char>(first)) + rule + std::string(1, static_cast<char>(last));
  };
  fastWrite(line(FrameChars::topLeft, FrameChars::topRight), top, left, frameAttr);
  const std::string vertical(1, static_cast<char>(FrameChars::vertical));
  for (int row = top + 1; row <= bottom - 1; ++row) {
    fastWrite(vertical, row, left, frameAttr);
    fastWrite(vertical, row, right, frameAttr);
  }
  fastWrite(line(FrameChars::bottomLeft, FrameChars::bottomRight), bottom, left, frameAttr);
  if (!header.empty()) {
    if (static_cast<int>(header.size()) > inner) header = header.substr(0, static_cast<std::size_t>(inner));
    // Drawn last because it overwrites part of the top rule. For columns 10 to 29 and a
    // 7-character header this starts at 10 + (20 - 7) / 2 = 16; the odd column left over falls to
    // the right.
    fastWrite(header, top, left + (width - static_cast<int>(header.size())) / 2, headerAttr);
  }
}

void Screen::clearWindow() {
  for (int row = state_.windowTop; row <= state_.windowBottom; ++row)
    for (int column = state_.windowLeft; column <= state_.windowRight; ++column)
      image_.cells.at(row, column) = Cell{' ', state_.textAttr};
  image_.cursorRow = state_.windowTop;
  image_.cursorColumn = state_.windowLeft;
}

void Screen::setTextWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > state_.screenColumns || y2 > state_.screenRows) return;
  state_.windowLeft = static_cast<std::uint8_t>(x1);
  state_.windowTop = static_cast<std::uint8_t>(y1);
  state_.windowRight = static_cast<std::uint8_t>(x2);
  state_.windowBottom = static_cast<std::uint8_t>(y2);
  image_.cursorRow = y1;
  image_.cursorColumn = x1;
}

void Screen::gotoXY(int x, int y) {
  // Window coordinates start at 1: with the left edge at 10, x = 3 is screen column 12.
  const int column = state_.windowLeft + x - 1;
  const int row = state_.windowTop + y - 1;
  if (x < 1 || y < 1 || column > state_.windowRight || row > state_.windowBottom) return;
  image_.cursorRow = row;
  image_.cursorColumn = column;
}

void Screen::placeCursor(int row, int column) {
  if (row < 1 || column < 1 || row > state_.screenRows || column > state_.screenColumns) return;
  image_.cursorRow = row;
  image_.cursorColumn = column;
}

// After placeCursor has left the window the result can lie outside its range: cursor column 1 with
// the window's left edge at 10 gives -8.
int Screen::whereX() const { return image_.cursorColumn - state_.windowLeft + 1; }
int Screen::whereY() const { return image_.cursorRow - state_.windowTop + 1; }

void Screen::normalCursor() { image_.cursorShape = CursorShape::Underline; }
void Screen::blockCursor() { image_.cursorShape = CursorShape::Block; }
void Screen::hiddenCursor() { image_.cursorShape = CursorShape::Hidden; }

void Screen::scrollWindowUp() {
  // Going from the top down reads each row before it is overwritten; the other direction would
  // spread the bottom row over the whole window.
  for (int row = state_.windowTop; row < state_.windowBottom; ++row)
    for (int column = state_.windowLeft; column <= state_.windowRight; ++column)
      image_.cells.at(row, column) = image_.cells.at(row + 1, column);
  for (int column = state_.windowLeft; column <= state_.windowRight; ++column)
    image_.cells.at(state_.windowBottom, column) = Cell{' ', state_.textAttr};
}

void Screen::writeText(std::string_view text) {
  // Moves the row only, so a line feed without a carriage return goes straight down. On the bottom
  // row the text moves up and the cursor's row stays.
  auto newLine = [&] {
    if (image_.cursorRow >= state_.windowBottom)
      scrollWindowUp();
    else
      ++image_.cursorRow;
  };
  for (char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case kBell:
        presenter_.bell();
        break;
      case kCarriageReturn:
        image_.cursorColumn = state_.windowLeft;
        break;
      case kLineFeed:
        newLine();
        break;
      case kBackspace:
        // Moves without erasing, and stops at the window's left edge instead of going back a row.
        if (image_.cursorColumn > state_.windowLeft) --image_.cursorColumn;
        break;
      default:
        image_.cells.at(image_.cursorRow, image_.cursorColumn) = Cell{ch, state_.textAttr};
        // The wrap happens as soon as the last column is filled, not at the next character, so
        // writing the window's bottom-right cell scrolls at once.
        if (image_.cursorColumn >= state_.windowRight) {
          image_.cursorColumn = state_.windowLeft;
          newLine();
        } else {
          ++image_.cursorColumn;
        }
    }
  }
}

void Screen::present() { presenter_.present(image_); }

std::uint8_t Screen::readKey() {
  // The second half of an extended key comes before any new key and needs no wait. The flag, not
  // the value, tells that a code is kept, so even a scan code of 0 would be delivered.
  if (scanCodeKept_) {
    scanCodeKept_ = false;
    return keptScanCode_;
  }
  present();
  const PcKey key = keys_.waitForKey();
  if (key.character == 0) {
    scanCodeKept_ = true;
    keptScanCode_ = key.scanCode;
  }
  return key.character;
}

bool Screen::keyPressed() {
  // A kept scan code counts as a waiting key, so a loop that reads while keys are pressed also
  // collects the second half.
  if (scanCodeKept_) return true;
  present();
  return keys_.keyWaiting();
}

void Screen::delay(std::uint32_t milliseconds) {
  // Comes before the test for zero, so delay(0) still brings the display up to date.
  present();
  if (milliseconds > 0) clock_.sleep(milliseconds);
}

bool Screen::keyPressedWithin(std::uint32_t milliseconds) {
  if (scanCodeKept_) return true;
  present();
  return keys_.keyArrivesWithin(milliseconds, clock_);
}

}  // namespace platform
