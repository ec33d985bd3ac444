// The menu bar on row 1 of the main screen.
#pragma once

#include <array>
#include <string_view>

#include "platform/screen.h"
#include "ui/color_sets.h"

namespace shell {

struct MenuBarItem {
  std::string_view text;
  int column;
};

// Items 1..6; items 2..6 are the pull-down menus, each hanging from its column.
inline constexpr std::array<MenuBarItem, 6> menuBarItems = {{
    {"F1-Help", 2},
    {"F2-Read", 11},
    {"F3-Print", 20},
    {"F4-Settings", 30},
    {"F5-Other", 43},
    {"F6-Quit", 53},
}};

class MenuBar {
 public:
  MenuBar(platform::Screen& screen, const ui::ColorSet& colors) : screen_(screen), colors_(colors) {}

  // Draws row 1 in colour 1 with item highlight (1..6) in colour 2; 0 highlights none.
  void drawMenuBar(int highlight);
  // Blanks row 1 from column 11 to 80 in the text attribute, leaving "F1-Help".
  void clearMenuBar();
  // The item drawn highlighted; 0 none.
  int barHighlight() const { return barHighlight_; }

 private:
  platform::Screen& screen_;
  const ui::ColorSet& colors_;
  int barHighlight_ = 0;
};

}  // namespace shell
