// The user's choices that shape the label and the screen, and the colour set in force.
#pragma once

#include <cstdint>

#include "platform/screen.h"
#include "shell/color_sets.h"

namespace shell {

class Settings {
 public:
  // Built-in defaults; the colour set is chosen at start-up from the display.
  explicit Settings(platform::Screen& screen) : screen_(screen) {}

  std::uint8_t sortMethod = 1;     // 1 by name, 2 by extension, 3 by date, 4 unsorted
  std::uint8_t labelSize = 1;      // 1 = 5.25-inch label, 2 = 3.5-inch label
  std::uint8_t labelFormat = 1;    // 1 multiple columns, 2 single column, 3 single dated column
  std::uint8_t showFileNames = 1;  // 1 yes, 2 no
  std::uint8_t port = 1;           // 1 LPT1, 2 LPT2, 3 LPT3, 4 COM1, 5 COM2
  std::uint8_t printer = 10;       // 1 the user-configured printer, 2..18 built-in models

  // The colour set in force. The reference stays valid for the run; its
  // contents change when another set is selected.
  const ColorSet& currentColors() const { return currentColors_; }
  // The number (1..5) of the set in force: the colour pick list's choice.
  int colorSetChoice() const { return colorSetChoice_; }

  // Makes set n (1..5; others are ignored) current and colour 0 of it the
  // screen's text attribute. Does not redraw.
  void selectColorSet(int n);

 private:
  platform::Screen& screen_;
  ColorSet currentColors_ = colorSets[1];
  int colorSetChoice_ = 2;
};

}  // namespace shell
