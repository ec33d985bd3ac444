/*
 * Draws a framed title over a cleared window, then polls for a key in short slices, so that a key
 * press cuts the wait short.
 */
#include "shell/title_screen.h"

#include "platform/text_routines.h"

namespace shell {
namespace {

constexpr int kPauses = 100;
// 100 pauses of 50 ms make 5000 ms, about 5 seconds.
constexpr int kPauseMs = 50;
constexpr int kNoticeWidth = 54;

}  // namespace

void showTitleScreen(platform::Screen& screen, const ui::ColorSet& colors) {
  screen.state().textAttr = colors[4];
  screen.clearWindow();
  screen.hiddenCursor();

  screen.frameWindow(11, 8, 70, 18, colors[4], colors[4], "");
  // 58 cells from column 12 end at column 69, inside the frame's sides at 11 and 70.
  for (int row = 10; row <= 12; ++row) screen.changeAttribute(58, row, 12, colors[3]);
  screen.fastWrite(platform::centre(kProgramName, 58), 11, 12, colors[3]);
  screen.fastWrite(kVersionText, 14, 35, colors[4]);
  screen.fastWrite(platform::centre(kNoticeLine, kNoticeWidth), 15, 14, colors[4]);

  for (int pause = 0; pause < kPauses; ++pause) {
    if (screen.keyPressedWithin(kPauseMs)) break;
  }

  screen.clearWindow();
  while (screen.keyPressed()) screen.readKey();
}

}  // namespace shell
