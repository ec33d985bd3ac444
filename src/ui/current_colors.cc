/*
 * Switches the set in force by copying it into one member, so references handed out earlier see
 * the change.
 */
#include "ui/current_colors.h"

namespace ui {

void CurrentColors::selectColorSet(int n) {
  if (n < 1 || n > kColorSetCount) return;
  colorSetChoice_ = n;
  currentColors_ = colorSets[static_cast<std::size_t>(n - 1)];
  screen_.state().textAttr = currentColors_[0];
  if (choiceMirror_ != nullptr) *choiceMirror_ = static_cast<std::uint8_t>(n);
}

}  // namespace ui
