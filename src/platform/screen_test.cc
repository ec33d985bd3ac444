/*
 * Checks Screen against the presenter, key source, clock and heap of a TestPlatform, which record
 * what was shown, rung, slept and charged. The tests draw or type through Screen's public methods
 * and read the outcome back from its image, its state or those test objects. Time is the test
 * clock's, so key arrivals and delays can be checked to the millisecond.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/test_platform.h"

namespace platform {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  testing::TestPlatform test;
  // Declared after test because it is built from references to test's members, which must exist
  // first and outlive it.
  Screen screen{test.presenter, test.keys, test.clock, test.heap};

  const Cell& cell(int row, int column) const { return screen.image().cells.at(row, column); }
};

TEST_F(ScreenTest, StartsWithTheWholeScreenAsWindowAndThePresentersAttribute) {
  testing::TestPlatform blinking;
  // The presenter is replaced before the Screen is built, as the attribute is read only in the
  // constructor.
  blinking.presenter = testing::GridPresenter(false, 0x9E);
  Screen s{blinking.presenter, blinking.keys, blinking.clock, blinking.heap};
  EXPECT_EQ(s.state().normalAttr, 0x1E) << "the blink bit is cleared";
  EXPECT_EQ(s.state().textAttr, 0x1E);
  EXPECT_TRUE(s.state().checkBreak);
  EXPECT_EQ(s.state().windowLeft, 1);
  EXPECT_EQ(s.state().windowBottom, 25);
}

TEST_F(ScreenTest, FastWriteContinuesOnTheNextRowPastColumn80) {
  screen.fastWrite("ABCDE", 3, 78, 0x1F);
  // Columns 78, 79 and 80 take "ABC"; the other two characters go to the start of row 4.
  EXPECT_EQ(screen.readChars(3, 3, 78), "ABC");
  EXPECT_EQ(screen.readChars(2, 4, 1), "DE");
  EXPECT_EQ(cell(4, 2).attribute, 0x1F);
  EXPECT_EQ(cell(4, 3), (Cell{' ', 0x07})) << "nothing past the text";
}

TEST_F(ScreenTest, FastWriteTakesControlCharactersLiterallyAndEmptyTextWritesNothing) {
  // The same BEL byte rings when it goes through writeText; a direct write stores it as character
  // 7, so the bell count stays 0.
  screen.fastWrite(std::string("\a\r\n", 3), 1, 1, 0x70);
  EXPECT_EQ(cell(1, 1).character, 7);
  EXPECT_EQ(cell(1, 3).character, 10);
  EXPECT_EQ(test.presenter.bells(), 0);
  screen.fastWrite("", 2, 1, 0x70);
  EXPECT_EQ(cell(2, 1).attribute, 0x07);
}

TEST_F(ScreenTest, FastWritePastTheLastCellDropsTheRest) {
  // Only columns 79 and 80 are left on the last row, so Z has no cell.
  screen.fastWrite("XYZ", 25, 79, 0x0A);
  EXPECT_EQ(screen.readChars(2, 25, 79), "XY");
}

TEST_F(ScreenTest, WriteCharsKeepsAttributesAndChangeAttributeKeepsCharacters) {
  screen.fastWrite("hello", 5, 10, 0x1E);
  screen.writeChars("HE", 5, 10);
  EXPECT_EQ(screen.readChars(5, 5, 10), "HEllo");
  EXPECT_EQ(cell(5, 10).attribute, 0x1E);
  // 83 cells are the 80 of row 5 and the first three of row 6, so column 4 of row 6 is the first
  // one untouched.
  screen.changeAttribute(83, 5, 1, 0x4F);  // past the row's end into the next
  EXPECT_EQ(cell(5, 10).character, 'H');
  EXPECT_EQ(cell(5, 80).attribute, 0x4F);
  EXPECT_EQ(cell(6, 3).attribute, 0x4F);
  EXPECT_EQ(cell(6, 4).attribute, 0x07);
}

TEST_F(ScreenTest, SaveAndRestoreWindowChargeRowsTimesColumnsTimesTwoBytes) {
  screen.fastWrite("abcdef", 2, 3, 0x31);
  SavedWindow saved;
  // Columns 3 to 5 and rows 2 to 3 hold "abc" and three blanks: 3 x 2 cells at 2 bytes each, 12 in
  // all.
  ASSERT_TRUE(screen.saveWindow(3, 2, 5, 3, true, saved));
  EXPECT_EQ(test.heap.used(), 3u * 2u * 2u);
  // Overwrites more than was saved, so the Xs in columns 1, 2 and 6 show that restoring touches
  // only the rectangle.
  screen.fastWrite("XXXXXX", 2, 1, 0x07);
  screen.fastWrite("YYY", 3, 3, 0x07);
  screen.restoreWindow(3, 2, 5, 3, true, saved);
  EXPECT_EQ(screen.readChars(6, 2, 1), "XXabcX");
  EXPECT_EQ(cell(2, 3).attribute, 0x31);
  EXPECT_EQ(screen.readChars(3, 3, 3), "   ");
  EXPECT_EQ(test.heap.used(), 0u) << "restoring with deallocation frees the buffer";
  EXPECT_FALSE(saved.allocated());
}

TEST_F(ScreenTest, SaveWindowOfTheWholeScreenRefusesWhenLessThan4000BytesAreFree) {
  // One byte short of 80 x 25 x 2 = 4000, so the refusal and the success below mark the exact
  // limit.
  test.heap.setBudget(3999);
  SavedWindow saved;
  EXPECT_FALSE(screen.saveWindow(1, 1, 80, 25, true, saved));
  EXPECT_EQ(test.heap.used(), 0u);
  EXPECT_TRUE(saved.cells.empty()) << "nothing allocated";
  test.heap.setBudget(4000);
  EXPECT_TRUE(screen.saveWindow(1, 1, 80, 25, true, saved));
  EXPECT_EQ(test.heap.used(), 4000u);
}

TEST_F(ScreenTest, FrameWindowDrawsTheFrameAndCentresAHeaderOverTheTopLine) {
  // The text covers columns 10 to 29 of row 3, the full width of the frame; its two ends give way
  // to the vertical lines and the rest must survive.
  screen.fastWrite(std::string(20, 'i'), 3, 10, 0x07);
  screen.frameWindow(10, 2, 29, 5, 0x1F, 0x4E, " Error ");
  EXPECT_EQ(cell(2, 10), (Cell{213, 0x1F}));
  EXPECT_EQ(cell(2, 29), (Cell{184, 0x1F}));
  EXPECT_EQ(cell(5, 10), (Cell{212, 0x1F}));
  EXPECT_EQ(cell(5, 29), (Cell{190, 0x1F}));
  EXPECT_EQ(cell(5, 11), (Cell{205, 0x1F}));
  EXPECT_EQ(cell(3, 10), (Cell{179, 0x1F}));
  EXPECT_EQ(cell(4, 29), (Cell{179, 0x1F}));
  EXPECT_EQ(cell(3, 11), (Cell{'i', 0x07})) << "the interior is not cleared";
  // The width is 20 and the header 7, so it begins at 10 + 13 / 2 = 16 and ends at 22, with the
  // rule showing again at 15 and 23.
  EXPECT_EQ(screen.readChars(7, 2, 16), " Error ");
  EXPECT_EQ(cell(2, 16).attribute, 0x4E);
  EXPECT_EQ(cell(2, 22).attribute, 0x4E);
  EXPECT_EQ(cell(2, 15), (Cell{205, 0x1F}));
  EXPECT_EQ(cell(2, 23), (Cell{205, 0x1F}));
}

TEST_F(ScreenTest, FrameHeaderLongerThanTheInnerWidthIsCutAndAnEmptyOneLeavesTheLine) {
  screen.frameWindow(1, 1, 6, 3, 0x07, 0x70, "LONGHEADER");
  // Columns 1 to 6 leave an inner width of 4, which "LONG" fills completely; 0xD5 and 0xB8 are the
  // corners 213 and 184.
  EXPECT_EQ(screen.readChars(6, 1, 1), "\xD5LONG\xB8");
  screen.frameWindow(1, 10, 6, 12, 0x07, 0x70, "");
  EXPECT_EQ(screen.readChars(6, 10, 1), "\xD5\xCD\xCD\xCD\xCD\xB8");
}

TEST_F(ScreenTest, TextWindowClearsInTextAttrAndRefusesBadRectangles) {
  // Each of these three calls breaks one condition and is refused whole, so the window keeps its
  // full-screen bounds.
  screen.setTextWindow(10, 5, 9, 20);  // left beyond right
  EXPECT_EQ(screen.state().windowLeft, 1);
  screen.setTextWindow(10, 5, 81, 20);
  EXPECT_EQ(screen.state().windowRight, 80);
  screen.setTextWindow(10, 5, 20, 26);
  EXPECT_EQ(screen.state().windowBottom, 25);

  screen.fastWrite(std::string(80, '#'), 5, 1, 0x07);
  screen.setTextWindow(10, 5, 12, 6);
  screen.state().textAttr = 0x5E;
  screen.clearWindow();
  // Columns 10 to 12 are cleared between nine marks on the left and the untouched ones on the
  // right.
  EXPECT_EQ(screen.readChars(14, 5, 1), "#########   ##");
  EXPECT_EQ(cell(6, 12), (Cell{' ', 0x5E}));
  EXPECT_EQ(cell(7, 10), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.image().cursorRow, 5);
  EXPECT_EQ(screen.image().cursorColumn, 10);
}

TEST_F(ScreenTest, GotoXYIsRelativeToTheWindowAndIgnoredOutsideIt) {
  screen.setTextWindow(10, 5, 20, 8);
  screen.gotoXY(3, 2);
  EXPECT_EQ(screen.image().cursorColumn, 12);
  EXPECT_EQ(screen.image().cursorRow, 6);
  // The window is 11 columns by 4 rows, so x = 12 and y = 5 are each one too far, and 0 lies
  // before the first column. The cursor stays where the valid call put it.
  screen.gotoXY(12, 1);
  screen.gotoXY(1, 5);
  screen.gotoXY(0, 1);
  EXPECT_EQ(screen.image().cursorColumn, 12);
  EXPECT_EQ(screen.image().cursorRow, 6);
}

TEST_F(ScreenTest, PlaceCursorIsAbsoluteWhateverTheWindow) {
  screen.setTextWindow(10, 5, 20, 8);
  // Far outside the window but on the screen's last cell, so it is accepted; the two calls further
  // down miss the screen by one row and one column.
  screen.placeCursor(25, 80);
  EXPECT_EQ(screen.image().cursorRow, 25);
  EXPECT_EQ(screen.image().cursorColumn, 80);
  screen.placeCursor(26, 1);
  screen.placeCursor(1, 81);
  EXPECT_EQ(screen.image().cursorRow, 25);
  EXPECT_EQ(screen.state().windowLeft, 10) << "the window stays";
}

TEST_F(ScreenTest, TextOutputWrapsScrollsAndSoundsTheBell) {
  screen.setTextWindow(1, 1, 3, 2);
  screen.state().textAttr = 0x1E;
  // Filling column 3 with c wraps at once, so d lands in row 2 and the cursor waits at column 2.
  // The bell takes no cell.
  screen.writeText("abcd\a");
  EXPECT_EQ(test.presenter.bells(), 1);
  EXPECT_EQ(screen.readChars(3, 1, 1), "abc");
  EXPECT_EQ(screen.readChars(1, 2, 1), "d");
  // The carriage return goes to column 1 and the line feed scrolls, moving d up to row 1; x and y
  // then fill the new blank row, leaving the cursor at column 3.
  screen.writeText("\r\nxy");  // past the bottom row: the window scrolls up
  EXPECT_EQ(screen.readChars(3, 1, 1), "d  ");
  EXPECT_EQ(screen.readChars(3, 2, 1), "xy ");
  EXPECT_EQ(cell(2, 3), (Cell{' ', 0x1E}));
  // From column 3 the first two backspaces reach column 1 and the third does nothing, so z
  // replaces x while y stays.
  screen.writeText("\b\b\bz");  // backspace stops at the window's left edge
  EXPECT_EQ(screen.readChars(3, 2, 1), "zy ");
}

TEST_F(ScreenTest, CursorShapes) {
  screen.blockCursor();
  EXPECT_EQ(screen.cursorShape(), CursorShape::Block);
  screen.hiddenCursor();
  EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
  screen.normalCursor();
  EXPECT_EQ(screen.cursorShape(), CursorShape::Underline);
}

TEST_F(ScreenTest, ReadKeyDeliversAnExtendedKeyInTwoSteps) {
  test.keys.extended(59);  // F1
  test.keys.type('a');
  EXPECT_EQ(screen.readKey(), 0);
  EXPECT_TRUE(screen.keyPressed()) << "the scan code is kept";
  // The extended key has left the queue as one entry although only its 0 has been delivered; the
  // remaining entry is a.
  EXPECT_EQ(test.keys.remaining(), 1u);
  EXPECT_EQ(screen.readKey(), 59);
  EXPECT_EQ(screen.readKey(), 'a');
  EXPECT_FALSE(screen.keyPressed());
}

TEST_F(ScreenTest, KeyPressedNeverWaitsOrConsumes) {
  // The key arrives at 500 ms on the test clock, so the delays of 499 and 1 check both sides of
  // that moment.
  test.keys.add(PcKey{'k', 0}, 500);
  EXPECT_FALSE(screen.keyPressed());
  EXPECT_EQ(test.clock.elapsedMs(), 0u);
  screen.delay(499);
  EXPECT_FALSE(screen.keyPressed());
  screen.delay(1);
  EXPECT_TRUE(screen.keyPressed());
  // Asked twice on purpose: the first test must not have taken the key, which readKey still finds
  // afterwards.
  EXPECT_TRUE(screen.keyPressed());
  EXPECT_EQ(screen.readKey(), 'k');
}

TEST_F(ScreenTest, WaitingPresentsTheGrid) {
  screen.fastWrite("seen", 1, 1, 0x07);
  EXPECT_EQ(test.presenter.presentCount(), 0) << "drawing alone paints nothing";
  // A zero delay is enough to present the grid.
  screen.delay(0);
  EXPECT_EQ(test.presenter.shown().cells.at(1, 1).character, 's');
  screen.fastWrite("SEEN", 1, 1, 0x07);
  // The answer is false, yet asking has already shown the new text.
  EXPECT_FALSE(screen.keyPressed());
  EXPECT_EQ(test.presenter.shown().cells.at(1, 1).character, 'S');
  screen.hiddenCursor();
  // Queued before readKey so that its wait has a key to return; the cursor shape travels to the
  // presenter inside the same image as the cells.
  test.keys.type('x');
  screen.readKey();
  EXPECT_EQ(test.presenter.shown().cursorShape, CursorShape::Hidden);
}

TEST_F(ScreenTest, DelayOfZeroDoesNotSleep) {
  screen.delay(0);
  EXPECT_EQ(test.clock.sleepCount(), 0);
  screen.delay(50);
  EXPECT_EQ(test.clock.elapsedMs(), 50u);
}

}  // namespace
}  // namespace platform
