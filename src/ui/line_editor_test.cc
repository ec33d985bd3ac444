/*
 * Runs LineEditor against scripted keys and compares the text, the position, the last key, the
 * bells and the screen cells. Most editing rules sit in one table, where each row gets its own
 * platform, screen, keyboard and editor, so no state leaks between rows. The separate tests cover
 * what a single table row can't show: the insert mode carried between fields, partial redrawing,
 * and the cursor during a wait. For that last one the key script is left without a terminator, so
 * that its exception ends editLine while the cursor is still on show.
 */
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/test_platform.h"
#include "ui/key_codes.h"

namespace ui {
namespace {

using platform::Cell;
using platform::CursorShape;
using platform::testing::KeyScriptExhausted;

// Clear of the screen's edges, so that the cells at columns 9 and 10 + width exist and can be
// checked for stray writes.
constexpr int kRow = 5;
constexpr int kColumn = 10;
constexpr std::uint8_t kFieldAttr = 0x1E;
constexpr std::uint8_t kBackground = 0x07;  // what the test platform's screen starts with

const KeySet kEnterEsc{kEnter, kEsc};

// An editor over a fresh test platform.
struct Rig {
  // Only queues the keys; they are consumed when editLine asks for them. Call it before editLine,
  // which throws as soon as it waits on a script that has run out.
  void type(const std::vector<std::uint16_t>& keys) {
    for (std::uint16_t key : keys) tp.keys.code(key);
  }
  // count cells of a screen row from column first.
  std::vector<Cell> cells(int row, int first, int count) const {
    std::vector<Cell> out;
    for (int column = first; column < first + count; ++column) out.push_back(screen.image().cells.at(row, column));
    return out;
  }

  // Built from top to bottom, each from members above it. EditingRules also unpacks the four by
  // position with a structured binding, so a new or moved member needs a change there too.
  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  Keyboard keyboard{screen};
  LineEditor editor{screen, keyboard};
};

// The cells a drawn text should leave behind, one for each character, in a form that compares
// directly with Rig::cells. The cast keeps characters above 127 from turning negative on the way
// to the cell's byte.
std::vector<Cell> run(std::string_view text, std::uint8_t attr) {
  std::vector<Cell> out;
  for (char c : text) out.push_back(Cell{static_cast<std::uint8_t>(c), attr});
  return out;
}

// Inheriting from Rig lets the tests use tp, screen, keyboard and editor by their bare names, with
// a fresh set for each test.
class LineEditorTest : public ::testing::Test, protected Rig {};

// One scripted run of editLine: the field and mode before it, the keys typed, and the state
// expected after it. The position is 1-based and may start out of range to test how it is
// corrected.
struct EditCase {
  const char* name;
  std::string text;
  int position;
  bool insert;
  bool leaveAtEnd;
  // Chosen for each row, so that a key such as Left or Del can be an editing key in one row and
  // end the editing in another.
  KeySet terminators;
  std::vector<std::uint16_t> keys;
  std::string expectText;
  int expectPosition;
  // The key that ended the editing. In the leave-at-end rows with only X typed it is Enter, which
  // the editor stores itself.
  std::uint16_t expectLastKey;
  int expectBells;
};

const std::uint16_t kX = charKey('X');
const std::uint16_t kY = charKey('Y');

// The last key of a row has to end the editing, or the script runs out and the row throws. As a
// traced example, "leave at end only acts at the last position" starts at 3 of 5: X moves to 4, Y
// moves to 5 without leaving, and Esc ends at 5. The row of keys without a meaning has nine of
// them before Esc, hence nine bells; 256 + 31 and 256 + 128 lie just outside the typed range of
// 256 + 32 to 256 + 127.
const std::vector<EditCase> kEditCases = {
    // Typing.
    {"insert shifts the rest right", "abc  ", 2, true, false, kEnterEsc, {kX, kEnter}, "aXbc ", 3, kEnter, 0},
    {"insert into a full field drops its last character", "abcde", 1, true, false, kEnterEsc, {kX, kEnter},
     "Xabcd", 2, kEnter, 0},
    {"overwrite replaces", "abcde", 2, false, false, kEnterEsc, {kX, kY, kEnter}, "aXYde", 4, kEnter, 0},
    {"space is typed", "abcde", 2, true, false, kEnterEsc, {kSpace, kEnter}, "a bcd", 3, kEnter, 0},
    {"character 127 is typed", "abc", 1, false, false, kEnterEsc, {256 + 127, kEnter}, "\x7f" "bc", 2, kEnter, 0},
    {"last position without leave at end stays, overwrite", "abcd ", 5, false, false, kEnterEsc,
     {kX, kY, kEnter}, "abcdY", 5, kEnter, 0},
    {"last position without leave at end stays, insert", "abcd ", 5, true, false, kEnterEsc, {kX, kY, kEnter},
     "abcdY", 5, kEnter, 0},
    {"leave at end with Enter a terminator leaves as Enter", "abcd ", 5, false, true, kEnterEsc, {kX}, "abcdX", 5,
     kEnter, 0},
    {"leave at end in insert mode", "abcde", 5, true, true, kEnterEsc, {kX}, "abcdX", 5, kEnter, 0},
    {"leave at end without Enter among the terminators beeps", "abcd ", 5, false, true, KeySet{kEsc}, {kX, kEsc},
     "abcdX", 5, kEsc, 1},
    {"leave at end only acts at the last position", "ab   ", 3, false, true, kEnterEsc, {kX, kY, kEsc}, "abXY ", 5,
     kEsc, 0},
    // Backspace, Del, Ctrl-Y.
    {"backspace deletes to the left", "abcde", 3, true, false, kEnterEsc, {kBackspace, kEnter}, "acde ", 2, kEnter,
     0},
    {"backspace at position 1 is silent", "abc  ", 1, true, false, kEnterEsc, {kBackspace, kEnter}, "abc  ", 1,
     kEnter, 0},
    {"del closes the gap and appends a blank", "abcde", 2, true, false, kEnterEsc, {kDel, kEnter}, "acde ", 2,
     kEnter, 0},
    {"del at the last position", "abcde", 5, true, false, kEnterEsc, {kDel, kEnter}, "abcd ", 5, kEnter, 0},
    {"ctrl-y blanks the field", "abcde", 4, true, false, kEnterEsc, {kCtrlY, kEnter}, "     ", 1, kEnter, 0},
    // Movement.
    {"left at position 1 beeps", "abc  ", 1, true, false, kEnterEsc, {kLeft, kEnter}, "abc  ", 1, kEnter, 1},
    {"left moves one left", "abc  ", 3, true, false, kEnterEsc, {kLeft, kEnter}, "abc  ", 2, kEnter, 0},
    {"right at the last position beeps", "abc  ", 5, true, false, kEnterEsc, {kRight, kEnter}, "abc  ", 5, kEnter,
     1},
    {"right moves one right", "abc  ", 2, true, false, kEnterEsc, {kRight, kRight, kEnter}, "abc  ", 4, kEnter, 0},
    {"home", "abc  ", 4, true, false, kEnterEsc, {kHome, kEnter}, "abc  ", 1, kEnter, 0},
    // The End rule.
    {"end after two letters of five", "ab   ", 1, true, false, kEnterEsc, {kEnd, kEnter}, "ab   ", 3, kEnter, 0},
    {"end on a full field stays on the last position", "abcde", 1, true, false, kEnterEsc, {kEnd, kEnter}, "abcde",
     5, kEnter, 0},
    {"end on a blank field", "     ", 4, true, false, kEnterEsc, {kEnd, kEnter}, "     ", 1, kEnter, 0},
    {"end skips trailing control characters", std::string("ab\x10\0 ", 5), 1, true, false, kEnterEsc,
     {kEnd, kEnter}, std::string("ab\x10\0 ", 5), 3, kEnter, 0},
    {"end counts inner blanks", "a b  ", 1, true, false, kEnterEsc, {kEnd, kEnter}, "a b  ", 4, kEnter, 0},
    {"position beyond the text takes the end rule", "ab   ", 9, true, false, kEnterEsc, {kEnter}, "ab   ", 3,
     kEnter, 0},
    {"position below 1 becomes 1", "ab   ", 0, false, false, kEnterEsc, {kX, kEnter}, "Xb   ", 2, kEnter, 0},
    // Ins.
    {"ins switches to overwrite", "abcde", 1, true, false, kEnterEsc, {kIns, kX, kEnter}, "Xbcde", 2, kEnter, 0},
    {"ins switches to insert", "abcde", 1, false, false, kEnterEsc, {kIns, kX, kEnter}, "Xabcd", 2, kEnter, 0},
    // Keys without a meaning.
    {"other keys beep and change nothing", "abc  ", 2, true, false, kEnterEsc,
     {kF5, kUp, kPgDn, kAltA, 256 + 9, 256 + 128, 256 + 130, 256 + 255, 256 + 31, kEsc}, "abc  ", 2, kEsc, 9},
    {"alt-= never reaches the editor", "abc  ", 2, true, false, KeySet{kEnter, kAltEquals},
     {kAltEquals, kAltEquals, kEnter}, "abc  ", 2, kEnter, 0},
    // Terminators are tested first.
    {"a terminator that is also Left ends editing", "abc  ", 3, true, false, KeySet{kLeft, kEnter}, {kLeft},
     "abc  ", 3, kLeft, 0},
    {"a printable terminator is not typed", "abc  ", 2, true, false, KeySet{kY}, {kY}, "abc  ", 2, kY, 0},
    {"ctrl-y as terminator keeps the text", "abc  ", 2, true, false, KeySet{kCtrlY}, {kCtrlY}, "abc  ", 2, kCtrlY,
     0},
    {"backspace as terminator keeps the text", "abc  ", 3, true, false, KeySet{kBackspace}, {kBackspace}, "abc  ",
     3, kBackspace, 0},
    {"del as terminator keeps the text", "abc  ", 1, true, false, KeySet{kDel}, {kDel}, "abc  ", 1, kDel, 0},
    {"ins as terminator keeps the mode", "abc  ", 1, true, false, KeySet{kIns}, {kIns, }, "abc  ", 1, kIns, 0},
    // A field of one character.
    {"one-character field", "a", 1, true, true, kEnterEsc, {kX}, "X", 1, kEnter, 0},
};

TEST(LineEditorRulesTest, EditingRules) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // Bound by reference, so that setting insertMode below changes the editor of this rig.
    auto& [tp, screen, keyboard, editor] = rig;
    editor.insertMode = c.insert;
    rig.type(c.keys);

    std::string text = c.text;
    int position = c.position;
    editor.editLine(text, true, c.leaveAtEnd, position, kRow, kColumn, c.terminators, kFieldAttr);

    EXPECT_EQ(text, c.expectText);
    EXPECT_EQ(position, c.expectPosition);
    EXPECT_EQ(keyboard.lastKey, c.expectLastKey);
    EXPECT_EQ(tp.presenter.bells(), c.expectBells);
    // No key may be left over: editing has to end at the last scripted key, not at an earlier one.
    EXPECT_EQ(tp.keys.remaining(), 0u);
    // The field shows the text in its attribute; its neighbours are untouched.
    const int width = static_cast<int>(c.text.size());
    // Compares the whole field, so a partial redraw that missed a shifted character fails even
    // when the text is right.
    EXPECT_EQ(rig.cells(kRow, kColumn, width), run(c.expectText, kFieldAttr));
    EXPECT_EQ(screen.image().cells.at(kRow, kColumn - 1), (Cell{' ', kBackground}));
    EXPECT_EQ(screen.image().cells.at(kRow, kColumn + width), (Cell{' ', kBackground}));
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
  }
}

TEST_F(LineEditorTest, InsertModeIsOnAtStart) {
  LineEditor fresh{screen, keyboard};
  EXPECT_TRUE(fresh.insertMode);
}

TEST_F(LineEditorTest, InsLastsIntoTheNextField) {
  std::string first = "one  ";
  int position = 1;
  // Ins turns the insert mode off and Enter ends the field, which itself stays unchanged.
  type({kIns, kEnter});
  editor.editLine(first, true, false, position, 3, 1, kEnterEsc, kFieldAttr);
  EXPECT_FALSE(editor.insertMode);

  std::string second = "abcde";
  position = 1;
  type({kX, kEnter});
  editor.editLine(second, true, false, position, 4, 1, kEnterEsc, kFieldAttr);
  EXPECT_EQ(second, "Xbcde");  // overwritten, not inserted
  EXPECT_FALSE(editor.insertMode);
}

// Without drawFirst the caller has drawn the field; the editor writes only
// what an edit changes: from the position to the end, or the whole field for
// Ctrl-Y, or the one cell overwritten.
TEST_F(LineEditorTest, RedrawsOnlyWhatAnEditChanges) {
  struct Case {
    const char* name;
    bool insert;
    std::vector<std::uint16_t> keys;
    // An empty range, 0 to -1, stands for no cell written at all.
    int firstRedrawn;  // field position of the first cell written
    int lastRedrawn;
    std::string expectText;
  };
  // Each case starts at position 2 of "abcde". In the backspace case Right first moves to 3;
  // Backspace then steps back to 2 and deletes the b there, so cells 2 to 5 are written, just as
  // for Del.
  const std::vector<Case> cases = {
      {"insert", true, {kX}, 2, 5, "aXbcd"},
      {"overwrite", false, {kX}, 2, 2, "aXcde"},
      {"del", true, {kDel}, 2, 5, "acde "},
      {"backspace", true, {kRight, kBackspace}, 2, 5, "acde "},
      {"ctrl-y", true, {kCtrlY}, 1, 5, "     "},
      {"movement draws nothing", true, {kRight, kEnd, kHome, kLeft}, 0, -1, "abcde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dots stand in for what the caller would have drawn. The text "abcde" is never put on the
    // screen, so a cell that still holds a dot was not written by the editor.
    screen.fastWrite(std::string(80, '.'), kRow, 1, kBackground);
    editor.insertMode = c.insert;
    std::string text = "abcde";
    int position = 2;
    type(c.keys);
    tp.keys.code(kEnter);
    editor.editLine(text, false, false, position, kRow, kColumn, kEnterEsc, kFieldAttr);
    EXPECT_EQ(text, c.expectText);
    for (int p = 1; p <= 5; ++p) {
      const bool redrawn = p >= c.firstRedrawn && p <= c.lastRedrawn;
      // A written cell must hold the edited text in the field's attribute; the others must keep
      // both the dot and the background attribute.
      const Cell expected = redrawn ? Cell{static_cast<std::uint8_t>(c.expectText[p - 1]), kFieldAttr}
                                    : Cell{'.', kBackground};
      EXPECT_EQ(screen.image().cells.at(kRow, kColumn + p - 1), expected) << "position " << p;
    }
    EXPECT_EQ(screen.image().cells.at(kRow, kColumn + 5), (Cell{'.', kBackground}));
  }
}

// The cursor as the user sees it while the editor waits for a key.
TEST_F(LineEditorTest, CursorIsABlockInInsertModeAndAnUnderlineInOverwrite) {
  std::string text = "abcde";
  int position = 3;
  // No terminator follows, so the editor handles Right and then waits on a script that has run
  // out. The exception leaves editLine before its final hiddenCursor call, and what was last shown
  // is the cursor of that wait.
  type({kRight});
  EXPECT_THROW(editor.editLine(text, true, false, position, kRow, kColumn, kEnterEsc, kFieldAttr),
               KeyScriptExhausted);
  EXPECT_EQ(tp.presenter.shown().cursorShape, CursorShape::Block);
  EXPECT_EQ(tp.presenter.shown().cursorRow, kRow);
  // Right moves from position 3 to 4, and position 4 stands at column 10 + 4 - 1 = 13.
  EXPECT_EQ(tp.presenter.shown().cursorColumn, kColumn + 3);

  // The second call goes on from position 4, because position was updated in place before the
  // exception. Ins switches to overwrite, and Home brings the cursor back to the field's first
  // column.
  type({kIns, kHome});
  EXPECT_THROW(editor.editLine(text, false, false, position, kRow, kColumn, kEnterEsc, kFieldAttr),
               KeyScriptExhausted);
  EXPECT_EQ(tp.presenter.shown().cursorShape, CursorShape::Underline);
  EXPECT_EQ(tp.presenter.shown().cursorColumn, kColumn);
}

TEST_F(LineEditorTest, CursorStandsOnTheFieldWhateverTheTextWindow) {
  screen.setTextWindow(30, 10, 60, 20);  // the field lies outside it
  std::string text = "abcde";
  int position = 4;
  EXPECT_THROW(editor.editLine(text, true, false, position, kRow, kColumn, kEnterEsc, kFieldAttr),
               KeyScriptExhausted);
  EXPECT_EQ(tp.presenter.shown().cursorRow, kRow);
  // Position 4 gives column 13, counted from the screen's edge. Counted from the window's left
  // edge at 30, it would land far to the right of the field.
  EXPECT_EQ(tp.presenter.shown().cursorColumn, kColumn + 3);
  const platform::ScreenState& s = screen.state();
  EXPECT_EQ(s.windowLeft, 30);
  EXPECT_EQ(s.windowTop, 10);
  EXPECT_EQ(s.windowRight, 60);
  EXPECT_EQ(s.windowBottom, 20);
}

TEST_F(LineEditorTest, EmptyFieldOnlyEndsOnATerminator) {
  std::string text;
  // Beyond a field of width 0, so the End rule applies and gives 1, the position expected at the
  // end.
  int position = 3;
  type({kX, kDel, kBackspace, kEnd, kRight, kCtrlY, kEnter});
  // With leaveAtEnd on, the typed X still doesn't act as Enter: an empty field beeps and goes on
  // to the next key before that rule is reached. Del, Backspace, End and Ctrl-Y find nothing to
  // change and stay silent.
  editor.editLine(text, true, true, position, kRow, kColumn, kEnterEsc, kFieldAttr);
  EXPECT_EQ(text, "");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(keyboard.lastKey, kEnter);
  EXPECT_EQ(tp.presenter.bells(), 2);  // the typed X and Right
}

TEST(EndPositionTest, EndRule) {
  struct Case {
    std::string text;
    int position;
  };
  // In " b   " the leading blank counts, since the scan runs only from the right: it stops at 2
  // and gives 3. The row with null characters passes its length of 3, because a plain literal
  // would be cut at the first null. In the last row \x21 is code 33, the lowest that counts, so
  // the text is full and gives 3.
  for (const Case& c : std::vector<Case>{{"ab   ", 3}, {"abcde", 5}, {"     ", 1}, {"", 1}, {"abcd ", 5},
                                         {" b   ", 3}, {std::string("a\0\0", 3), 2}, {"a\x20\x21", 3}}) {
    EXPECT_EQ(endPosition(c.text), c.position) << c.text;
  }
}

}  // namespace
}  // namespace ui
