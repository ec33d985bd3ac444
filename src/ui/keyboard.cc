#include "ui/keyboard.h"

#include "ui/key_codes.h"

namespace ui {

std::uint16_t Keyboard::getKey() {
  std::uint16_t key = 0;
  do {
    const std::uint8_t character = screen_.readKey();
    key = character == 0 ? screen_.readKey() : static_cast<std::uint16_t>(256 + character);
  } while (key == kAltEquals);
  lastKey = key;
  return key;
}

void Keyboard::discardTypedKeys() {
  // readKey rather than getKey: a waiting Alt-= must not make getKey block
  // for the next key and throw that one away too.
  while (screen_.keyPressed()) screen_.readKey();
}

void Keyboard::beep() { screen_.writeText("\a"); }

void Keyboard::clearRect(int row1, int column1, int row2, int column2) {
  const platform::ScreenState& state = screen_.state();
  const int left = state.windowLeft;
  const int top = state.windowTop;
  const int right = state.windowRight;
  const int bottom = state.windowBottom;
  // setTextWindow ignores a rectangle it cannot take; clearing then would
  // blank the whole previous window instead.
  if (column1 < 1 || row1 < 1 || column1 > column2 || row1 > row2 || column2 > state.screenColumns ||
      row2 > state.screenRows)
    return;
  screen_.setTextWindow(column1, row1, column2, row2);
  screen_.clearWindow();
  screen_.setTextWindow(left, top, right, bottom);
}

}  // namespace ui
