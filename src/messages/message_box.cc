/*
 * Shows an error text in a framed box over the current screen and waits for a key. The routines
 * that start from an error code turn it into a text and end in showMessage, which saves the cells
 * under the box, draws it, waits and puts the cells back. If saving fails, the text goes on row 25
 * instead, which is blanked afterwards.
 */
#include "messages/message_box.h"

#include <algorithm>
#include <string>

#include "messages/error_texts.h"
#include "platform/text_routines.h"
#include "ui/key_codes.h"

namespace messages {
namespace {

constexpr std::size_t kMaxMessage = 76;  // the widest text a box over 80 columns holds
constexpr int kTextArea = 15;            // shorter texts are centred in this many columns
constexpr int kTop = 19;
constexpr int kTextRow = 21;
constexpr int kBottom = 23;
constexpr int kFallbackRow = 25;
constexpr int kMessageColor = 9;
constexpr int kMainColor = 0;
constexpr std::string_view kHeader = " Error ";
constexpr std::string_view kPressAnyKey = " Press any key ";
constexpr std::string_view kHelpTopic = "Err";

}  // namespace

void MessageBox::showMessage(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxMessage));
  lastMessage_ = text;
  const int w = std::max(static_cast<int>(text.size()), kTextArea);
  // A text of 29 characters gives left 24 and right 56; the widest, 76, gives 1 and 80, the full
  // row.
  const int left = (78 - w) / 2;
  const int right = left + w + 3;
  const std::uint8_t color = colors_[kMessageColor];

  platform::SavedWindow under;
  const bool saved = screen_.saveWindow(left, kTop, right, kBottom, true, under);
  if (saved) {
    platform::ScreenState& state = screen_.state();
    const std::uint8_t previousAttr = state.textAttr;
    state.textAttr = color;
    keyboard_.clearRect(kTop, left, kBottom, right);
    screen_.hiddenCursor();
    screen_.frameWindow(left, kTop, right, kBottom, color, color, kHeader);
    screen_.fastWrite(platform::centre(text, kTextArea), kTextRow, left + 2, color);
    screen_.fastWrite(kPressAnyKey, kBottom, left + (w - kTextArea) / 2 + 2, color);
    state.textAttr = previousAttr;
  } else {
    std::string line = std::string(text) + " -" + std::string(kPressAnyKey);
    // Dash and prompt add 17 characters, so a text longer than 63 loses part of the prompt here.
    line = platform::centre(line, platform::kScreenColumns).substr(0, platform::kScreenColumns);
    screen_.fastWrite(line, kFallbackRow, 1, color);
    screen_.hiddenCursor();
  }

  // Keys typed before the box appeared must not close it unread.
  keyboard_.discardTypedKeys();
  waitForKey();

  if (saved)
    screen_.restoreWindow(left, kTop, right, kBottom, true, under);
  else
    screen_.fastWrite(std::string(platform::kScreenColumns, ' '), kFallbackRow, 1, colors_[kMainColor]);
  errorShown = true;
}

// F1 does not close the box: without an opener it is ignored, while help is active it beeps, and
// otherwise it opens help and the wait goes on.
void MessageBox::waitForKey() {
  while (keyboard_.getKey() == ui::kF1) {
    if (helpOpener_ == nullptr) continue;
    if (helpOpener_->helpActive())
      keyboard_.beep();
    else
      helpOpener_->showHelp(kHelpTopic);
    screen_.hiddenCursor();  // the viewer may have shown one
  }
}

void MessageBox::memoryFull() { showMessage("Memory is full, operation cannot proceed"); }

void MessageBox::showIoError(std::uint16_t code) { showMessage(errorText(code)); }

bool MessageBox::checkIoResult() {
  // Overwritten on each call, so a success leaves 0 here.
  lastIoError = static_cast<std::uint16_t>(dos_.takeIoResult());
  if (lastIoError == 0) return false;
  showIoError(lastIoError);
  return true;
}

bool MessageBox::checkDosError() {
  const int result = dos_.lastDosResult();
  if (result == 0) return false;
  showIoError(static_cast<std::uint16_t>(result));
  return true;
}

}  // namespace messages
