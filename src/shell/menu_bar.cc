/*
 * Paints row 1 in layers, the full-width background first and the item texts over it, and records
 * which item stands highlighted.
 */
#include "shell/menu_bar.h"

#include <string>

namespace shell {

void MenuBar::drawMenuBar(int highlight) {
  screen_.changeAttribute(platform::kScreenColumns, 1, 1, colors_[1]);
  for (int item = 1; item <= static_cast<int>(menuBarItems.size()); ++item) {
    const MenuBarItem& entry = menuBarItems[static_cast<std::size_t>(item - 1)];
    screen_.fastWrite(entry.text, 1, entry.column, item == highlight ? colors_[2] : colors_[1]);
  }
  barHighlight_ = highlight;
}

void MenuBar::clearMenuBar() {
  constexpr int kFirstCleared = 11;
  // 80 - 11 + 1 = 70 blanks, ending exactly at column 80.
  screen_.fastWrite(std::string(platform::kScreenColumns - kFirstCleared + 1, ' '), 1, kFirstCleared,
                    screen_.state().textAttr);
  barHighlight_ = 0;
}

}  // namespace shell
