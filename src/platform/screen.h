// The text screen and keyboard layer: direct writes into the 80 x 25 cell
// grid, saved rectangles, framed windows, the text window, cursor shapes,
// key reading and delays. The presenter shows the grid whenever the program
// waits (reading a key, testing for one, delaying).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_grid.h"
#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/key_source.h"
#include "platform/presenter.h"

namespace platform {

// The cells of a saved rectangle, row after row, and the heap charge for
// them (rows x columns x 2 bytes). Owned by the caller between saveWindow
// and restoreWindow.
struct SavedWindow {
  std::vector<Cell> cells;
  HeapCharge charge;
  bool allocated() const { return static_cast<bool>(charge); }
};

// Frame characters in code page 437: top-left, bottom-left, top-right,
// bottom-right, horizontal, vertical.
struct FrameChars {
  static constexpr std::uint8_t topLeft = 213;
  static constexpr std::uint8_t bottomLeft = 212;
  static constexpr std::uint8_t topRight = 184;
  static constexpr std::uint8_t bottomRight = 190;
  static constexpr std::uint8_t horizontal = 205;
  static constexpr std::uint8_t vertical = 179;
};

struct ScreenState {
  std::uint8_t screenColumns = kScreenColumns;
  std::uint8_t screenRows = kScreenRows;
  bool monochrome = false;
  std::uint8_t textAttr = 0x07;
  std::uint8_t normalAttr = 0x07;
  bool snowCheck = false;   // retrace waiting; kept as a flag, no effect on this display
  bool checkBreak = true;   // whether Ctrl-Break would end the program
  bool snowFreeMachine = false;
  // The text window: left column, top row, right column, bottom row.
  std::uint8_t windowLeft = 1;
  std::uint8_t windowTop = 1;
  std::uint8_t windowRight = kScreenColumns;
  std::uint8_t windowBottom = kScreenRows;
};

class Screen {
 public:
  // Initialises the layer: the whole screen is the text window, textAttr and
  // normalAttr take the presenter's initial attribute (blink cleared), the
  // monochrome flag follows the presenter, Ctrl-Break checking is on.
  Screen(Presenter& presenter, KeySource& keys, Clock& clock, Heap& heap);

  ScreenState& state() { return state_; }
  const ScreenState& state() const { return state_; }
  const ScreenImage& image() const { return image_; }

  // Direct writes (row, column from 1). They do not move the cursor, do not
  // interpret control characters, continue on the next row past the last
  // column and do not clip: cells past the end of the screen are dropped.
  void fastWrite(std::string_view text, int row, int column, std::uint8_t attr);
  void writeChars(std::string_view text, int row, int column);
  std::string readChars(int count, int row, int column) const;
  void changeAttribute(int count, int row, int column, std::uint8_t attr);

  // Copies the rectangle (columns x1..x2, rows y1..y2) into buffer. With
  // allocate, first charges rows x columns x 2 bytes to the heap; when they
  // do not fit, answers false and allocates and saves nothing.
  bool saveWindow(int x1, int y1, int x2, int y2, bool allocate, SavedWindow& buffer);
  // Copies the cells back; with deallocate, frees buffer and its charge.
  void restoreWindow(int x1, int y1, int x2, int y2, bool deallocate, SavedWindow& buffer);

  // Draws a frame in frameAttr, with the header (cut to the inner width)
  // centred on the top row in headerAttr. The interior is not touched.
  void frameWindow(int left, int top, int right, int bottom, std::uint8_t frameAttr,
                   std::uint8_t headerAttr, std::string_view header);

  // Fills the text window with blanks in textAttr; cursor to its top-left cell.
  void clearWindow();
  // Sets the text window and puts the cursor at its top-left cell; ignored
  // unless x1 <= x2, y1 <= y2, x2 <= screenColumns and y2 <= screenRows.
  void setTextWindow(int x1, int y1, int x2, int y2);
  // Moves the cursor, relative to the text window; ignored outside it.
  void gotoXY(int x, int y);
  // Puts the cursor on an absolute cell, whatever the text window; ignored
  // off the screen.
  void placeCursor(int row, int column);
  // Cursor position relative to the text window.
  int whereX() const;
  int whereY() const;

  void normalCursor();
  void blockCursor();
  void hiddenCursor();
  CursorShape cursorShape() const { return image_.cursorShape; }

  // Standard text output through the text window in textAttr: characters at
  // the cursor, CR, LF, backspace, the bell; scrolls the window up past its
  // bottom row.
  void writeText(std::string_view text);

  // Waits for a key and returns its character; for an extended key returns 0
  // and keeps the scan code, which the next call returns without waiting.
  std::uint8_t readKey();
  // True when a scan code is kept or a key waits; never waits.
  bool keyPressed();
  // Waits about milliseconds.
  void delay(std::uint32_t milliseconds);
  // Waits at most milliseconds for a key, ending as soon as one is pressed;
  // answers whether a key waits (as keyPressed).
  bool keyPressedWithin(std::uint32_t milliseconds);

  void restoreNormalAttr() { state_.textAttr = state_.normalAttr; }

  // Shows the grid now (the waits above do this themselves).
  void present();

 private:
  void putCell(int offset, Cell cell);
  void scrollWindowUp();

  Presenter& presenter_;
  KeySource& keys_;
  Clock& clock_;
  Heap& heap_;
  ScreenState state_;
  ScreenImage image_;
  bool scanCodeKept_ = false;
  std::uint8_t keptScanCode_ = 0;
};

}  // namespace platform
