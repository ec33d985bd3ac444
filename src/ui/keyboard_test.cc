/*
 * Exercises Keyboard over a real Screen whose keys, clock and output come from a scripted test
 * platform. Keys are queued first and read back afterwards; a wait on a script that has run out
 * throws KeyScriptExhausted instead of blocking. The first fixture serves key reading and the
 * bell. ClearRectTest builds on it with a filled screen and a small text window, so that a stray
 * blank or a lost window setting shows.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/test_platform.h"
#include "ui/key_codes.h"

namespace ui {
namespace {

using platform::Cell;
using platform::PcKey;
using platform::testing::KeyScriptExhausted;

// The main screen's command keys by their PC scan codes: F1-F6 59-64 and
// Alt-A, B, C, D, E, P, T, Z 30, 48, 46, 32, 18, 25, 20, 44.
static_assert(kF1 == 59 && kF6 == 64 && kF10 == 68);
static_assert(kAltA == 30 && kAltB == 48 && kAltC == 46 && kAltD == 32 && kAltE == 18);
static_assert(kAltP == 25 && kAltT == 20 && kAltZ == 44);

class KeyboardTest : public ::testing::Test {
 protected:
  // The order of these members matters: the screen is built from the platform and the keyboard
  // from the screen.
  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  Keyboard keyboard{screen};
};

TEST_F(KeyboardTest, FoldsCharactersAndExtendedKeysIntoOneCode) {
  struct Case {
    PcKey typed;
    std::uint16_t code;
  };
  // Each typed pair is a character and a scan code. A character other than 0 decides the code
  // alone, so {13, 28} gives 256 + 13 = 269; with character 0 the scan code is the code, so {0,
  // 59} gives 59.
  const std::vector<Case> cases = {
      {{'a', 0}, 256 + 'a'},   {{13, 28}, kEnter},   {{27, 1}, kEsc},      {{8, 14}, kBackspace},
      {{25, 21}, kCtrlY},      {{' ', 57}, kSpace},  {{255, 0}, 511},      {{1, 0}, 257},
      {{0, 59}, kF1},          {{0, 68}, kF10},      {{0, 83}, kDel},      {{0, 30}, kAltA},
      {{0, 0}, 0},             {{0, 255}, 255},      {{130, 0}, 256 + 130},
  };
  // All keys are queued before the first read, so a getKey that took too much or too little would
  // put the following cases out of step.
  for (const Case& c : cases) tp.keys.add(c.typed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(keyboard.getKey(), c.code);
    EXPECT_EQ(keyboard.lastKey, c.code);
  }
}

TEST_F(KeyboardTest, AltEqualsIsSwallowed) {
  tp.keys.extended(131);
  tp.keys.extended(131);
  tp.keys.text("x");
  tp.keys.extended(131);
  EXPECT_EQ(keyboard.getKey(), charKey('x'));
  // The last Alt-= is read and dropped; the wait goes on.
  EXPECT_THROW(keyboard.getKey(), KeyScriptExhausted);
  EXPECT_EQ(tp.keys.remaining(), 0u);
  EXPECT_EQ(keyboard.lastKey, charKey('x'));  // Alt-= never shows in lastKey
}

TEST_F(KeyboardTest, GetKeyShowsTheScreenBeforeWaiting) {
  screen.fastWrite("ready", 3, 4, 0x1E);
  tp.keys.code(kEnter);
  keyboard.getKey();
  // Looks at what the presenter was given, not at the screen's own image, so a wait that starts
  // without showing the pending text fails.
  EXPECT_EQ(tp.presenter.shown().cells.at(3, 4), (Cell{'r', 0x1E}));
}

TEST_F(KeyboardTest, DiscardTakesOnlyKeysAlreadyTyped) {
  tp.keys.text("ab");
  tp.keys.extended(59);
  // With getKey in the discarding loop, this Alt-= would be swallowed and the wait would run on
  // into the key typed 500 ms later.
  tp.keys.extended(131);
  tp.keys.add(PcKey{0, 72}, 500);  // typed later
  keyboard.lastKey = kEsc;
  keyboard.discardTypedKeys();
  EXPECT_EQ(tp.keys.remaining(), 1u);
  EXPECT_EQ(keyboard.lastKey, kEsc);
  EXPECT_EQ(tp.clock.elapsedMs(), 0u);  // did not wait
  EXPECT_EQ(keyboard.getKey(), kUp);
}

TEST_F(KeyboardTest, BeepSoundsTheBellAndDrawsNothing) {
  screen.gotoXY(7, 9);
  const platform::ScreenImage before = screen.image();
  keyboard.beep();
  keyboard.beep();
  EXPECT_EQ(tp.presenter.bells(), 2);
  EXPECT_EQ(screen.image(), before);
}

class ClearRectTest : public KeyboardTest {
 protected:
  void SetUp() override {
    // Every cell starts as an x in 0x07, so a cleared cell differs in both character and
    // attribute.
    for (int row = 1; row <= 25; ++row) screen.fastWrite(std::string(80, 'x'), row, 1, 0x07);
    screen.setTextWindow(5, 3, 70, 20);
    screen.state().textAttr = 0x4E;
  }
  // clearRect borrows the text window for its work, so these four edges show whether it was put
  // back.
  void expectWindowIs(int left, int top, int right, int bottom) {
    const platform::ScreenState& s = screen.state();
    EXPECT_EQ(s.windowLeft, left);
    EXPECT_EQ(s.windowTop, top);
    EXPECT_EQ(s.windowRight, right);
    EXPECT_EQ(s.windowBottom, bottom);
  }
};

TEST_F(ClearRectTest, ClearsOnlyTheRectangleInTextAttr) {
  keyboard.clearRect(10, 20, 12, 30);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const bool inside = row >= 10 && row <= 12 && column >= 20 && column <= 30;
      ASSERT_EQ(screen.image().cells.at(row, column), (inside ? Cell{' ', 0x4E} : Cell{'x', 0x07}))
          << row << "," << column;
    }
  expectWindowIs(5, 3, 70, 20);
}

TEST_F(ClearRectTest, RectangleOutsideTheTextWindowAndWholeScreen) {
  // Rows 22 to 25 and columns 72 to 80 lie wholly beyond the window's bottom edge 20 and right
  // edge 70.
  keyboard.clearRect(22, 72, 25, 80);
  EXPECT_EQ(screen.image().cells.at(25, 80), (Cell{' ', 0x4E}));
  EXPECT_EQ(screen.image().cells.at(22, 72), (Cell{' ', 0x4E}));
  EXPECT_EQ(screen.image().cells.at(21, 80), (Cell{'x', 0x07}));
  expectWindowIs(5, 3, 70, 20);
  keyboard.clearRect(1, 1, 25, 80);
  EXPECT_EQ(screen.image().cells.at(1, 1), (Cell{' ', 0x4E}));
  expectWindowIs(5, 3, 70, 20);
}

TEST_F(ClearRectTest, InvalidRectangleClearsNothing) {
  // The text window would refuse these; clearing must not fall back to
  // blanking the previous window.
  const platform::ScreenImage before = screen.image();
  keyboard.clearRect(10, 30, 12, 20);  // columns reversed
  keyboard.clearRect(12, 20, 10, 30);  // rows reversed
  keyboard.clearRect(24, 1, 26, 80);   // below the screen
  keyboard.clearRect(1, 70, 2, 81);    // right of the screen
  // Row 0 fails because rows count from 1; the other three bounds are valid here.
  keyboard.clearRect(0, 1, 2, 10);
  EXPECT_EQ(screen.image().cells, before.cells);
  expectWindowIs(5, 3, 70, 20);
}

}  // namespace
}  // namespace ui
