// The fixed-width field editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "ui/keyboard.h"
#include "ui/key_set.h"

namespace ui {

// The End rule: one past the last character above the blank (codes 0..32
// at the end do not count), at most the field width; 1 for a blank field.
int endPosition(std::string_view text);

// Edits fields on screen. Holds references to the screen layer and the
// keyboard, which must outlive it; owns the insert/overwrite state, which
// lasts from one field to the next.
class LineEditor {
 public:
  LineEditor(platform::Screen& screen, Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // True at start; switched only by Ins inside editLine.
  bool insertMode = true;

  // Edits text in place at (row, column) in attr until a key of terminators
  // is read; that key is then in keyboard.lastKey, the cursor is hidden, and
  // text and cursorPosition (1-based) hold the result. The length of text is
  // the field width and never changes. With drawFirst the whole text is
  // written before editing; otherwise the caller has drawn it. With
  // leaveAtEnd, typing into the last position acts as Enter afterwards (it
  // leaves when Enter is a terminator, else beeps). A position beyond the
  // text takes the End rule, one below 1 becomes 1. Terminators are tested
  // before the editing keys, so a terminator never edits. Keys without a
  // meaning beep. While editing the cursor is a block in insert mode and an
  // underline in overwrite mode, at the screen cell of the position whatever
  // the text window.
  void editLine(std::string& text, bool drawFirst, bool leaveAtEnd, int& cursorPosition, int row, int column,
                const KeySet& terminators, std::uint8_t attr);

 private:
  platform::Screen& screen_;
  Keyboard& keyboard_;
};

}  // namespace ui
