// Key reading into lastKey, the bell, and clearing a rectangle.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace ui {

// The program's one key reader. Holds a reference to the screen layer,
// which must outlive it.
class Keyboard {
 public:
  explicit Keyboard(platform::Screen& screen) : screen_(screen) {}
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The code of the key read last by anyone: 256 + character for an ordinary
  // character, the scan code for an extended key. 0 before the first key.
  // Callers read it after a dialog returns to see which key ended it; the
  // line editor sets it to Enter when typing leaves a field at its end.
  std::uint16_t lastKey = 0;

  // Waits for a key, stores its code in lastKey and answers it. Alt-= is
  // swallowed and the wait goes on. Lets platform::TerminationRequested
  // (and a test script's exhaustion) pass through.
  std::uint16_t getKey();

  // Throws away every key already typed without waiting; lastKey is kept.
  void discardTypedKeys();

  // Sounds the bell through the screen's text output (character 7).
  void beep();

  // Fills rows row1..row2, columns column1..column2 with blanks in the
  // screen's textAttr. The text window is the same afterwards (its cursor at
  // the window's top-left cell); an invalid rectangle clears nothing.
  void clearRect(int row1, int column1, int row2, int column2);

 private:
  platform::Screen& screen_;
};

}  // namespace ui
