/*
 * Edits a fixed-width field as a string whose length stays the same: an insertion drops the last
 * character and a deletion appends a blank. editLine loops over placing the cursor, reading one
 * key and testing it against the terminators, then types the key or acts on it. An edit redraws
 * the field from the position on, just one cell when overwriting, or all of it for Ctrl-Y. Text
 * and position are the caller's own objects, changed in place, so they are current even when an
 * exception from getKey ends the loop.
 */
#include "ui/line_editor.h"

#include "ui/key_codes.h"

namespace ui {
namespace {

constexpr std::uint16_t kFirstTyped = 256 + 32;  // Space
constexpr std::uint16_t kLastTyped = 256 + 127;

}  // namespace

int endPosition(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  // "ab   " stops at 2 of 5 and gives 3; "abcde" has no cell after its last character and gives 5,
  // not 6.
  if (end == 0) return 1;
  return static_cast<int>(end < text.size() ? end + 1 : text.size());
}

void LineEditor::editLine(std::string& text, bool drawFirst, bool leaveAtEnd, int& cursorPosition, int row,
                          int column, const KeySet& terminators, std::uint8_t attr) {
  const int width = static_cast<int>(text.size());
  int& position = cursorPosition;
  // Writes the text from the position to the end of the field.
  auto redrawFrom = [&](int from) {
    screen_.fastWrite(std::string_view(text).substr(static_cast<std::size_t>(from - 1)), row, column + from - 1,
                      attr);
  };
  auto deleteAtPosition = [&] {
    // Holds only for an empty field, with position 1 and width 0, where push_back would otherwise
    // make the field grow.
    if (position > width) return;
    text.erase(static_cast<std::size_t>(position - 1), 1);
    text.push_back(' ');
    redrawFrom(position);
  };

  if (drawFirst) screen_.fastWrite(text, row, column, attr);
  if (position < 1) position = 1;
  if (position > width) position = endPosition(text);

  for (;;) {
    if (insertMode)
      screen_.blockCursor();
    else
      screen_.normalCursor();
    screen_.placeCursor(row, column + position - 1);

    const std::uint16_t key = keyboard_.getKey();
    if (terminators.contains(key)) break;

    if (key >= kFirstTyped && key <= kLastTyped) {
      if (width == 0) {
        keyboard_.beep();
        continue;
      }
      const char typed = static_cast<char>(key - 256);
      if (insertMode) {
        // Dropping the last character first keeps the length: X at position 2 turns "abc  " into
        // "abc " and then "aXbc ".
        text.pop_back();
        text.insert(static_cast<std::size_t>(position - 1), 1, typed);
        redrawFrom(position);
      } else {
        text[static_cast<std::size_t>(position - 1)] = typed;
        screen_.fastWrite(std::string_view(&typed, 1), row, column + position - 1, attr);
      }
      if (position < width) {
        ++position;
      } else if (leaveAtEnd) {
        // Handled as if Enter had been pressed: Enter has no editing meaning,
        // so it leaves when it is a terminator and beeps otherwise.
        keyboard_.lastKey = kEnter;
        if (terminators.contains(kEnter)) break;
        keyboard_.beep();
      }
      continue;
    }

    switch (key) {
      case kBackspace:
        // Silent at position 1, unlike Left, which beeps there.
        if (position > 1) {
          --position;
          deleteAtPosition();
        }
        break;
      case kLeft:
        if (position <= 1)
          keyboard_.beep();
        else
          --position;
        break;
      case kRight:
        if (position >= width)
          keyboard_.beep();
        else
          ++position;
        break;
      case kHome:
        position = 1;
        break;
      case kEnd:
        position = endPosition(text);
        break;
      case kIns:
        insertMode = !insertMode;
        break;
      case kDel:
        deleteAtPosition();
        break;
      case kCtrlY:
        text.assign(text.size(), ' ');
        position = 1;
        screen_.fastWrite(text, row, column, attr);
        break;
      default:
        keyboard_.beep();
    }
  }
  screen_.hiddenCursor();
}

}  // namespace ui
