// The colour set in force: its owner, and the one place that changes it.
#pragma once

#include "platform/screen.h"
#include "ui/color_sets.h"

namespace ui {

// Holds a reference to the screen layer, which must outlive it. Everything
// that draws reads currentColors() through a reference taken once; a change
// of set shows in the next thing drawn.
class CurrentColors {
 public:
  explicit CurrentColors(platform::Screen& screen) : screen_(screen) {}
  CurrentColors(const CurrentColors&) = delete;
  CurrentColors& operator=(const CurrentColors&) = delete;

  // The set in force. The reference stays valid for the run; its contents
  // change when another set is selected. Set 2 until one is selected.
  const ColorSet& currentColors() const { return currentColors_; }
  // The number (1..5) of the set in force: the colour pick list's choice.
  int colorSetChoice() const { return colorSetChoice_; }

  // Makes set n (1..5; others are ignored) current and colour 0 of it the
  // screen's text attribute. Does not redraw.
  void selectColorSet(int n);

  // The colour pick list's choice, set to the number of the set in force
  // now and at every selection (not owned; null for none).
  void setChoiceMirror(std::uint8_t* choice) {
    choiceMirror_ = choice;
    if (choiceMirror_ != nullptr) *choiceMirror_ = static_cast<std::uint8_t>(colorSetChoice_);
  }

 private:
  platform::Screen& screen_;
  ColorSet currentColors_ = colorSets[kSingleColorSet - 1];
  int colorSetChoice_ = kSingleColorSet;
  std::uint8_t* choiceMirror_ = nullptr;
};

}  // namespace ui
