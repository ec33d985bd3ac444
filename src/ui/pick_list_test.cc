/*
 * Drives the pick lists through a test platform, with scripted keys, a readable 25 by 80 screen
 * image, counted bells and a heap with a budget, and compares the result with separately typed
 * tables. Fixture tests start from a patterned screen and typically open a list, run it on queued
 * keys, close it and expect the pattern back cell for cell. Keys must be queued before the run
 * that reads them, and choices and colours set before the opening that draws them. The last two
 * tests skip the drawing and check the registered templates and items themselves.
 */
#include "ui/pick_list.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/test_platform.h"
#include "platform/text_routines.h"
#include "ui/key_codes.h"
#include "ui/testing/expected_pick_lists.h"

namespace ui {
namespace {

using platform::Cell;
using platform::CellGrid;
using platform::testing::KeyScriptExhausted;
using testing::expectedColors;
using testing::expectedDialogTemplate;
using testing::expectedItems;
using testing::expectedMenu;
using testing::ExpectedMenu;

// This attribute is in none of the five expected colour sets and is no expected frame colour, so a
// pattern cell left inside a window shows by its colour even where the letter happens to match.
constexpr std::uint8_t kPatternAttr = 0x1C;

// Stands in for the program's memory message and help screen and only records the calls. Topics
// are copied into strings, so they can be compared after the list has closed.
class RecordingServices final : public PickListServices {
 public:
  void memoryFull() override { ++memoryMessages; }
  void showHelp(std::string_view topic) override { topics.emplace_back(topic); }
  int memoryMessages = 0;
  std::vector<std::string> topics;
};

// Each test gets a fresh fixture, so bells, messages, remembered choices and scroll positions
// start anew. Registration runs before painting, and nothing is open when the reference image is
// taken.
class PickListTest : public ::testing::Test {
 protected:
  PickListTest() {
    lists.setServices(&services);
    registerAllPickLists(lists);
    paint();
  }
  // Every cell different from its neighbours, so a wrong restore shows.
  void paint() {
    // Going right moves the letter on by 1 and going down by 7, modulo 26: (1,1) gives 8, an i,
    // (1,2) a j and (2,1) a p. Rows and columns count from 1.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        screen.fastWrite(std::string(1, static_cast<char>('a' + (row * 7 + column) % 26)), row, column,
                         kPatternAttr);
    // Taken once the whole pattern stands; a test that paints anything else behind a window must
    // take its own copy, as the nesting test does.
    before = screen.image().cells;
  }
  // Codes are added behind those already waiting, so several calls before one run make a single
  // script.
  void keys(const std::vector<std::uint16_t>& codes) {
    for (std::uint16_t code : codes) tp.keys.code(code);
  }
  // Reads characters only, in code page 437; colours need a separate check with attr.
  std::string text(int row, int column, int count) const {
    std::string t;
    for (int c = column; c < column + count; ++c) t += static_cast<char>(screen.image().cells.at(row, c).character);
    return t;
  }
  std::uint8_t attr(int row, int column) const { return screen.image().cells.at(row, column).attribute; }
  // Opens list k, runs it on the scripted keys and closes it; answers the result.
  std::int16_t pick(int k, const std::vector<std::uint16_t>& codes, const KeySet& exitKeys = menuExitKeys) {
    // The keys go in first because the run reads them at once. This path uses openPickList even
    // for dialog lists, so no title is set. The opening is checked with EXPECT because ASSERT can
    // only be used in functions returning void.
    keys(codes);
    EXPECT_TRUE(lists.openPickList(lists.list(k)));
    const std::int16_t result = lists.runPickList(lists.list(k), exitKeys);
    lists.closePickList(lists.list(k));
    return result;
  }

  // Declaration order matters: the screen is built on the platform's parts, the keyboard on the
  // screen, and the lists on all of these and the colours, so each must stand above its users.
  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  Keyboard keyboard{screen};
  // Tests assign another set to this object after the lists were built and expect the next window
  // to use it, so the lists have to work from this object and not from a copy made at
  // construction.
  ColorSet colors = expectedColors(3);
  PickLists lists{screen, keyboard, colors};
  RecordingServices services;
  CellGrid before;
};

// The cells a menu window covers, as the drawing rules say: the first and
// last template lines whole and the edge characters of the others in the
// frame colour, the inner characters in colour 4, then the item rows in
// colour 6 with the highlighted one in colour 7.
CellGrid expectedMenuWindow(CellGrid grid, const ExpectedMenu& m, const ColorSet& c, std::uint8_t frame,
                            int highlight) {
  // The grid came in by value, so the caller's reference image stays as it was, and cells outside
  // the window keep the pattern in the expected result.
  for (int i = 0; i < m.height(); ++i) {
    const std::string& line = m.lines[static_cast<std::size_t>(i)];
    for (int j = 0; j < m.width(); ++j) {
      const bool edge = i == 0 || i == m.height() - 1 || j == 0 || j == m.width() - 1;
      grid.at(m.row + i, m.column + j) = Cell{static_cast<std::uint8_t>(line[static_cast<std::size_t>(j)]),
                                              edge ? frame : c[4]};
    }
  }
  for (int item = 1; item <= m.itemCount(); ++item)
    for (int j = 0; j < m.itemWidth; ++j)
      grid.at(m.row + item, m.column + 1 + j).attribute = item == highlight ? c[7] : c[6];
  return grid;
}

// GoogleTest finds PrintTo through the argument's type and uses it to show the case readably in
// failure messages.
struct MenuCase {
  int list;
  int set;
  // Worked out by hand, so the test does not repeat the program's sum. In set 3 colour 0 is 0x71
  // and colour 2 is 0x5E, giving 0x75; in set 2, 0x0A and 0x20 give 0x02; in set 5, 0x0D and 0x5F
  // give 0x05.
  std::uint8_t frame;  // background of colour 0, foreground the background of colour 2
  friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << "menu " << c.list << " set " << c.set; }
};

class MenuDrawingTest : public PickListTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuDrawingTest, EveryCellAsTheTemplateAndColourRulesSay) {
  const MenuCase& mc = GetParam();
  colors = expectedColors(mc.set);
  PickList& l = lists.list(mc.list);
  // Item 2 exists in every menu and is not the starting choice, so a highlight fixed on the first
  // item would fail. It must be set before opening, which draws the highlight.
  l.choice = 2;
  ASSERT_TRUE(lists.openPickList(l));

  // The whole screen is compared, not just the window, so a cell drawn outside the frame fails
  // too. ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
  const CellGrid expected = expectedMenuWindow(before, expectedMenu(mc.list), colors, mc.frame, 2);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(screen.image().cells.at(row, column), expected.at(row, column))
          << "row " << row << " column " << column;

  lists.closePickList(l);
  EXPECT_EQ(screen.image().cells, before) << "the screen under the menu comes back exactly";
  EXPECT_EQ(tp.heap.used(), 0u) << "the saved cells are given back";
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuDrawingTest,
                         ::testing::Values(MenuCase{1, 3, 0x75}, MenuCase{2, 3, 0x75}, MenuCase{3, 3, 0x75},
                                           MenuCase{4, 3, 0x75}, MenuCase{5, 3, 0x75}, MenuCase{1, 2, 0x02},
                                           MenuCase{5, 2, 0x02}, MenuCase{3, 5, 0x05}));

// Checks three rows against literals typed here, independent of the expected menu table. The
// window is 33 wide (1 + 5 + 1 + 25 + 1 in its first line) and covers rows 2 to 8.
TEST_F(PickListTest, TheReadMenuHangsFromItsBarItem) {
  ASSERT_TRUE(lists.openPickList(lists.list(1)));
  EXPECT_EQ(text(2, 11, 33), "\xB3     \xC0" + std::string(25, '\xC4') + "\xBF");
  // A hex escape takes in every hex digit that follows it, so the blank after the frame character
  // also ends the escape; a digit or a letter a to f must not follow directly.
  EXPECT_EQ(text(3, 11, 33), "\xB3 1. Read from Drive A  <Alt-A> \xB3");
  EXPECT_EQ(text(8, 11, 33), "\xC0" + std::string(31, '\xC4') + "\xD9");
}

struct DialogCase {
  int list;
  int set;
  std::string title;
  friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << "list " << c.list << " set " << c.set; }
};

class DialogDrawingTest : public PickListTest, public ::testing::WithParamInterface<DialogCase> {};

// Checks the shared dialog window after a title and separator have been put in. The choice is left
// as registered, which is item 1 for the lists used here.
TEST_P(DialogDrawingTest, TitleOnLineTwoSeparatorUnderTheLastItemItemsInColoursSixAndSeven) {
  const DialogCase& dc = GetParam();
  colors = expectedColors(dc.set);
  PickList& l = lists.list(dc.list);
  ASSERT_TRUE(lists.openDialogList(dc.list, dc.title));
  const std::vector<std::string> items = expectedItems(dc.list);
  const int count = static_cast<int>(items.size());

  // Offsets from top count from 0: the title is at 1, the first item at 3, the arrow line at 15
  // and the bottom frame at 16, which is screen row 20.
  const int top = 4, left = 26;
  // With an odd remainder the extra blank goes to the right: "Select port" has 11 characters, so
  // 14 blanks precede it and 15 follow.
  const int pad = (40 - static_cast<int>(dc.title.size())) / 2;
  EXPECT_EQ(text(top + 1, left, 42), "\xB3" + std::string(static_cast<std::size_t>(pad), ' ') + dc.title +
                                         std::string(static_cast<std::size_t>(40 - pad) - dc.title.size(), ' ') +
                                         "\xB3");
  // The left column: items on lines 3.., the separator under the last, blank below.
  for (int i = 0; i < 11; ++i) {
    // The 25 characters are the left frame, the 23 of an item and the dividing line. The port list
    // with 5 items fills rows 7 to 11, has its separator on row 12 and blanks on rows 13 to 17.
    const std::string left25 = text(top + 3 + i, left, 25);
    if (i < count) {
      EXPECT_EQ(left25, "\xB3" + items[static_cast<std::size_t>(i)] + "\xB3") << "line " << 3 + i;
      for (int j = 1; j <= 23; ++j)
        EXPECT_EQ(attr(top + 3 + i, left + j), i + 1 == l.choice ? colors[7] : colors[6]) << "line " << 3 + i;
    } else if (i == count) {
      EXPECT_EQ(left25, "\xC6" + std::string(23, '\xCD') + "\xB5") << "line " << 3 + i;
    } else {
      EXPECT_EQ(left25, "\xB3" + std::string(23, ' ') + "\xB3") << "line " << 3 + i;
    }
  }
  // The right column must survive the changes to the left one. With 5 items the separator falls on
  // the same row as the F10 text, so replacing the whole line instead of its left part would fail
  // here.
  EXPECT_EQ(text(top + 7, left + 25, 17), " <Esc> - Cancel \xB3");
  EXPECT_EQ(text(top + 8, left + 25, 17), " <F10> - Accept \xB3");
  EXPECT_EQ(text(top + 15, left, 42), "\xB3       Use \x18 and \x19 to move cursor       \xB3");
  // Frame in colour 4, the arrows in colour 5, the rest of the arrow line in colour 4.
  EXPECT_EQ(attr(top, left), colors[4]);
  EXPECT_EQ(attr(top + 16, left + 41), colors[4]);
  // In the arrow line the up arrow is at offset 12 and the down arrow at 18. The neighbours at 11
  // and 13 are checked as well, so a spot that is too long or shifted shows.
  EXPECT_EQ(attr(top + 15, left + 12), colors[5]);
  EXPECT_EQ(attr(top + 15, left + 18), colors[5]);
  EXPECT_EQ(attr(top + 15, left + 13), colors[4]);
  EXPECT_EQ(attr(top + 15, left + 11), colors[4]);

  lists.closePickList(l);
  EXPECT_EQ(screen.image().cells, before);
}

// The item counts 5, 3, 5 and 2 put the separator on different rows, and the titles have both odd
// and even lengths, so both ways of centring occur.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogDrawingTest,
                         ::testing::Values(DialogCase{11, 3, "Select port"}, DialogCase{13, 2, "Select format"},
                                           DialogCase{16, 3, "Select colors"}, DialogCase{7, 2, "Display file names"}));

// The dialogs share one template that openDialogList rewrites and closing leaves as it is, so it
// can be read after the close. The printer list needs all 11 item rows, which leaves no line for a
// separator.
TEST_F(PickListTest, ADialogWithElevenItemsHasNoSeparatorAndTheNextDialogRewritesTheTemplate) {
  lists.list(12).choice = 1;
  ASSERT_TRUE(lists.openDialogList(12, "Select printer"));
  lists.closePickList(lists.list(12));
  for (int line = 3; line <= 13; ++line)
    EXPECT_EQ(lists.dialogTemplate()[static_cast<std::size_t>(line)].substr(0, 25),
              "\xB3" + std::string(23, ' ') + "\xB3");
  ASSERT_TRUE(lists.openDialogList(10, "Select disk size"));
  lists.closePickList(lists.list(10));
  EXPECT_EQ(lists.dialogTemplate()[5].substr(0, 25), "\xC6" + std::string(23, '\xCD') + "\xB5");
  EXPECT_EQ(lists.dialogTemplate()[6].substr(0, 25), "\xB3" + std::string(23, ' ') + "\xB3");
  EXPECT_EQ(lists.dialogTemplate()[1], "\xB3" + platform::centre("Select disk size", 40) + "\xB3");
}

// The printer list: 18 items in 11 rows, so 9 items show between the two indicator rows.
const std::string kUpIndicator = "     ...more \x18...      ";  // from position (23 - 12) div 2 + 1
// Again 5 blanks, 12 characters of text and 6 blanks, so the indicator fills the full item width
// of 23.
const std::string kDownIndicator = "     ...more \x19...      ";

// The highlight and the first shown item are item numbers from 1, as expected after the keys. In
// the cases below the up indicator goes with a first shown item above 1 and the down indicator
// with one below 10, because 10 to 18 is the last page.
struct ScrollCase {
  std::string name;
  int choice;
  std::vector<std::uint16_t> keys;  // pressed after opening; the list then left with Esc
  int highlight;
  int firstShown;
  bool upIndicator;
  bool downIndicator;
  int bells;
  friend void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }
};

class ScrollingTest : public PickListTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollingTest, VisibleItemsIndicatorsAndHighlight) {
  const ScrollCase& sc = GetParam();
  PickList& l = lists.list(12);
  l.choice = static_cast<std::uint8_t>(sc.choice);
  keys(sc.keys);
  // The closing Esc ends the run with result 0 and adds no bell, so highlight, scroll position and
  // bell count still show what the case's own keys did.
  keys({kEsc});
  ASSERT_TRUE(lists.openDialogList(12, "Select printer"));
  EXPECT_EQ(lists.runPickList(l, pickListExitKeys), 0);

  EXPECT_EQ(l.highlight, sc.highlight);
  EXPECT_EQ(l.firstShown, sc.firstShown);
  EXPECT_EQ(tp.presenter.bells(), sc.bells);
  // Rows 7..17 are the item rows; 7 and 17 the indicator rows.
  EXPECT_EQ(text(7, 27, 23), sc.upIndicator ? kUpIndicator : std::string(23, ' '));
  // Nine items fit between the indicator rows: starting at 10 the last is 18, starting at 2 it is
  // 10.
  const int lastShown = std::min(sc.firstShown + 8, 18);
  for (int item = sc.firstShown; item <= lastShown; ++item) {
    // The first shown item is on row 8, below the upper indicator row; item 10 with 2 shown first
    // is on row 16.
    const int row = 8 + item - sc.firstShown;
    EXPECT_EQ(text(row, 27, 23), testing::itemText(testing::expectedPrinterModel(item).name)) << "item " << item;
    // Columns 27 and 49 are the two ends of the 23-character item, so a highlight that is too
    // short or shifted fails.
    EXPECT_EQ(attr(row, 27), item == sc.highlight ? colors[7] : colors[6]) << "item " << item;
    EXPECT_EQ(attr(row, 49), item == sc.highlight ? colors[7] : colors[6]) << "item " << item;
  }
  EXPECT_EQ(text(17, 27, 23), sc.downIndicator ? kDownIndicator : std::string(23, ' '));
  EXPECT_EQ(attr(7, 27), colors[6]);
  EXPECT_EQ(attr(17, 27), colors[6]);
  EXPECT_EQ(l.choice, sc.choice) << "Esc keeps the remembered choice";
  lists.closePickList(l);
  EXPECT_EQ(screen.image().cells, before);
}

// A page is 9 items, 1 to 9 or 10 to 18, and an opening picks the page holding the choice. Page
// keys move by 9 (3 to 12, 15 to 6), stop at the end item when less is left (12 to 18, 5 to 1) and
// beep only when already there. Arrow keys wrap at the ends, and otherwise scroll by a single row
// when they leave the shown range.
INSTANTIATE_TEST_SUITE_P(
    PrinterList, ScrollingTest,
    ::testing::Values(ScrollCase{"OpenedOnTen", 10, {}, 10, 10, true, false, 0},
                      ScrollCase{"OpenedOnOne", 1, {}, 1, 1, false, true, 0},
                      ScrollCase{"DownOnTheLastWrapsToTheFirstPage", 18, {kDown}, 1, 1, false, true, 0},
                      ScrollCase{"UpOnTheFirstWrapsToTheLastPage", 1, {kUp}, 18, 10, true, false, 0},
                      ScrollCase{"PgDnOnTheLastBeeps", 18, {kPgDn}, 18, 10, true, false, 1},
                      ScrollCase{"PgUpOnTheFirstBeeps", 1, {kPgUp}, 1, 1, false, true, 1},
                      ScrollCase{"DownPastTheLastShownScrollsOneRow", 9, {kDown}, 10, 2, true, true, 0},
                      ScrollCase{"PgDnFromTheFirstPage", 3, {kPgDn}, 12, 10, true, false, 0},
                      ScrollCase{"PgDnOnTheLastPageGoesToTheLastItem", 12, {kPgDn}, 18, 10, true, false, 0},
                      ScrollCase{"PgUpOnTheFirstPageGoesToTheFirstItem", 5, {kPgUp}, 1, 1, false, true, 0},
                      ScrollCase{"PgUpFromTheLastPage", 15, {kPgUp}, 6, 1, false, true, 0},
                      ScrollCase{"HomeAndEnd", 5, {kEnd, kHome}, 1, 1, false, true, 0},
                      ScrollCase{"LettersBeepInThePrinterList", 10, {charKey('I'), charKey('e')}, 10, 10, true,
                                 false, 2},
                      ScrollCase{"SpaceBeeps", 10, {kSpace, kLeft}, 10, 10, true, false, 2}));

// The scroll position belongs to the list and not to the open window. It is kept as long as the
// remembered choice lies in the range it shows.
TEST_F(PickListTest, FirstShownPersistsBetweenOpenings) {
  PickList& l = lists.list(12);
  l.choice = 9;
  keys({kDown, kF10});  // scrolls one row: items 2..10 shown
  ASSERT_TRUE(lists.openDialogList(12, "Select printer"));
  // F10 accepts item 10 and makes it the remembered choice, which is still inside the kept range 2
  // to 10.
  EXPECT_EQ(lists.runPickList(l, pickListExitKeys), 10);
  EXPECT_EQ(l.firstShown, 2);
  lists.closePickList(l);
  // Opened afresh on 10 the list would show the last page; it reopens where it was.
  keys({kEsc});
  ASSERT_TRUE(lists.openDialogList(12, "Select printer"));
  EXPECT_EQ(lists.runPickList(l, pickListExitKeys), 0);
  EXPECT_EQ(l.firstShown, 2);
  EXPECT_EQ(text(8, 27, 23), testing::itemText(testing::expectedPrinterModel(2).name));
  // Row 16 is 8 + 10 - 2, the last item row in use, so the highlight is on item 10 without any
  // scrolling.
  EXPECT_EQ(attr(16, 27), colors[7]);
  lists.closePickList(l);
  // A choice outside the kept range makes it choose again.
  l.choice = 1;
  keys({kEsc});
  ASSERT_TRUE(lists.openDialogList(12, "Select printer"));
  lists.runPickList(l, pickListExitKeys);
  EXPECT_EQ(l.firstShown, 1);
  lists.closePickList(l);
}

// A result of 0 means the list was left without a choice; choiceAfter is then the choice from
// before. The last key is what lets a caller tell which exit key ended the run.
struct SelectCase {
  std::string name;
  int list;
  std::vector<std::uint16_t> keys;
  int result;
  int choiceAfter;
  int bells;
  std::uint16_t lastKey;
  friend void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }
};

class SelectionTest : public PickListTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectionTest, KeysInAMenu) {
  const SelectCase& sc = GetParam();
  EXPECT_EQ(pick(sc.list, sc.keys), sc.result);
  EXPECT_EQ(lists.list(sc.list).choice, sc.choiceAfter);
  EXPECT_EQ(tp.presenter.bells(), sc.bells);
  EXPECT_EQ(keyboard.lastKey, sc.lastKey);
  // An empty script shows that the run took every key and returned on the last one, so the digit
  // and letter cases choose without an Enter.
  EXPECT_EQ(tp.keys.remaining(), 0u);
  EXPECT_EQ(screen.image().cells, before);
}

// Most cases start from choice 1. A digit or letter chooses its item wherever the highlight is: in
// the Quit menu Down moves to item 2, yet N still returns 1. Keys with no meaning in the list beep
// and the loop goes on, so those cases need an Esc to end.
INSTANTIATE_TEST_SUITE_P(
    Menus, SelectionTest,
    ::testing::Values(SelectCase{"ThreeInTheReadMenuPicksDriveCAtOnce", 1, {charKey('3')}, 3, 3, 0, charKey('3')},
                      SelectCase{"NineBeepsInTheReadMenu", 1, {charKey('9'), kEsc}, 0, 1, 1, kEsc},
                      SelectCase{"YInTheQuitMenu", 5, {charKey('y')}, 2, 2, 0, charKey('y')},
                      SelectCase{"NInTheQuitMenu", 5, {kDown, charKey('N')}, 1, 1, 0, charKey('N')},
                      SelectCase{"EnterAcceptsTheHighlight", 3, {kDown, kDown, kEnter}, 3, 3, 0, kEnter},
                      SelectCase{"UpFromTheFirstWraps", 2, {kUp, kEnter}, 6, 6, 0, kEnter},
                      SelectCase{"EscReturnsZeroAndKeepsTheChoice", 4, {kDown, kEsc}, 0, 1, 0, kEsc},
                      SelectCase{"F2InThePrintMenuHandsTheKeyBack", 2, {kF2}, 0, 1, 0, kF2},
                      SelectCase{"AltBIsAnExitKey", 3, {kAltB}, 0, 1, 0, kAltB},
                      SelectCase{"F10IsNotAMenusAcceptKey", 1, {kF10, kEsc}, 0, 1, 1, kEsc}));

// Item texts start with a blank, so the character that counts is the one after it, and case makes
// no difference: n finds " No", item 2 of list 7, and f finds " Fast". Only the x, which matches
// nothing, beeps.
TEST_F(PickListTest, FirstCharacterSelectionInDialogsReadsTheItemTexts) {
  EXPECT_EQ(pick(7, {charKey('n')}, pickListExitKeys), 2);
  EXPECT_EQ(pick(17, {charKey('S')}, pickListExitKeys), 2);
  EXPECT_EQ(pick(17, {charKey('f')}, pickListExitKeys), 1);
  EXPECT_EQ(pick(17, {charKey('x'), kEsc}, pickListExitKeys), 0);
  EXPECT_EQ(tp.presenter.bells(), 1);
}

// The second run opens on item 3, moves to 4 and is left with Esc; the highlight had moved but the
// remembered choice stays 3, and the third opening must show that.
TEST_F(PickListTest, EscKeepsTheChoiceAndTheNextOpeningHighlightsIt) {
  EXPECT_EQ(pick(2, {kDown, kDown, kEnter}), 3);
  EXPECT_EQ(pick(2, {kDown, kEsc}), 0);
  EXPECT_EQ(lists.list(2).choice, 3);
  keys({kEsc});
  ASSERT_TRUE(lists.openPickList(lists.list(2)));
  EXPECT_EQ(attr(5, 21), colors[7]) << "item 3 on row 5 highlighted";
  EXPECT_EQ(attr(3, 21), colors[6]);
  // Uses up the Esc queued above before the window is closed; the result does not matter here.
  lists.runPickList(lists.list(2), menuExitKeys);
  lists.closePickList(lists.list(2));
}

// The topic handed to the help service is the list's own key. Enter after F1 still returns 2, so
// showing help must not reset the highlight moved by Down.
TEST_F(PickListTest, F1ShowsTheListsHelpAndTheLoopGoesOnOnTheSameItem) {
  EXPECT_EQ(pick(3, {kDown, kF1, kEnter}), 2);
  EXPECT_EQ(services.topics, std::vector<std::string>{"SetM"});
  // The lists must accept having no services at all. The second run opens on the remembered item
  // 2, so Enter alone returns 2 again, and F1 must not beep.
  lists.setServices(nullptr);
  EXPECT_EQ(pick(3, {kF1, kEnter}), 2) << "without help F1 does nothing";
  EXPECT_EQ(tp.presenter.bells(), 0);
}

// List 4 has 5 items, so a remembered 9 points past the end and the opening falls back to item 1.
TEST_F(PickListTest, AChoiceOutOfRangeOpensOnTheFirstItem) {
  lists.list(4).choice = 9;
  EXPECT_EQ(pick(4, {kEnter}), 1);
}

TEST_F(PickListTest, NoMemoryForTheWindowDrawsNothingAndShowsTheMessage) {
  for (int k : {1, 2, 3, 4, 5, 12, 15}) {
    // Saving a window takes two bytes a cell, character and attribute. The budget is one byte less
    // than that: 461 for the Read menu with its 7 rows of 33, which needs 462.
    tp.heap.setBudget(static_cast<std::size_t>(lists.list(k).height * lists.list(k).width * 2 - 1));
    EXPECT_FALSE(k == 12 ? lists.openDialogList(k, "Select printer") : lists.openPickList(lists.list(k)));
    EXPECT_EQ(screen.image().cells, before) << "list " << k;
    EXPECT_EQ(tp.heap.used(), 0u);
    lists.closePickList(lists.list(k));  // a stray close changes nothing
    EXPECT_EQ(screen.image().cells, before);
  }
  // One message for each of the seven lists tried, so the stray closes added none.
  EXPECT_EQ(services.memoryMessages, 7);
  tp.heap.setBudget(33 * 7 * 2);
  EXPECT_TRUE(lists.openPickList(lists.list(1))) << "exactly enough";
  lists.closePickList(lists.list(1));
}

// Lists 6 and up take a title through openDialogList, except 15, which has its own template with
// the title already in it.
TEST_F(PickListTest, EveryWindowRestoresTheScreenAndWindowsNest) {
  for (int k = 1; k <= kPickListCount; ++k) {
    ASSERT_TRUE(k >= 6 && k != 15 ? lists.openDialogList(k, "Title") : lists.openPickList(lists.list(k)));
    lists.closePickList(lists.list(k));
    EXPECT_EQ(screen.image().cells, before) << "list " << k;
  }
  ASSERT_TRUE(lists.openPickList(lists.list(3)));
  // The menu covers rows 2 to 10 and columns 30 to 55, the dialog rows 4 to 20 and columns 26 to
  // 67, so they overlap. Each window saves what it covers, the menu's cells included, so the one
  // opened last must be closed first.
  const CellGrid withMenu = screen.image().cells;
  ASSERT_TRUE(lists.openDialogList(14, "Select sort method"));
  lists.closePickList(lists.list(14));
  EXPECT_EQ(screen.image().cells, withMenu);
  lists.closePickList(lists.list(3));
  EXPECT_EQ(screen.image().cells, before);
}

// The entry fields are 23 wide from column 29, the first one highlighted on opening. Column 28 is
// the blank before a field and keeps the window's inner colour, so a field drawn one column too
// far left fails.
TEST_F(PickListTest, TheSequenceFormShowsItsFieldsAndArrows) {
  ASSERT_TRUE(lists.openPickList(lists.list(15)));
  EXPECT_EQ(text(8, 10, 61), "\xB3                       Make sequence                       \xB3");
  EXPECT_EQ(text(10, 10, 61), "\xB3           Title:" + std::string(25, ' ') + "\xB3                \xB3");
  EXPECT_EQ(text(11, 29, 23), "1" + std::string(22, ' '));
  EXPECT_EQ(attr(10, 29), colors[7]);
  EXPECT_EQ(attr(11, 29), colors[6]);
  EXPECT_EQ(attr(11, 28), colors[4]);
  EXPECT_EQ(attr(16, 31), colors[5]);
  EXPECT_EQ(attr(16, 37), colors[5]);
  lists.closePickList(lists.list(15));
}

// Needs no fixture because nothing is drawn. In code page 437 a character is one byte, so a line's
// size is its width in cells.
TEST(PickListDataTest, TemplatesFitTheirWindowsAndItemsAre23Characters) {
  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  Keyboard keyboard{screen};
  PickLists lists{screen, keyboard, expectedColors(2)};
  const auto choices = registerAllPickLists(lists);
  for (int k = 1; k <= kPickListCount; ++k) {
    const PickList& l = lists.list(k);
    // Registration returns the starting choices in list order, entry k - 1 for list k: the printer
    // list starts on 10, the others on 1.
    EXPECT_EQ(choices[static_cast<std::size_t>(k - 1)], k == 12 ? 10 : 1) << "list " << k;
    ASSERT_EQ(l.frameTemplate.size(), l.height) << "list " << k;
    for (const std::string& line : l.frameTemplate) EXPECT_EQ(line.size(), l.width) << "list " << k;
    // Lists without item texts have their items in the template or drawn elsewhere, so an empty
    // vector is allowed; otherwise there must be one text for each item counted.
    EXPECT_TRUE(l.items.empty() || static_cast<int>(l.items.size()) == l.count) << "list " << k;
    for (const std::string& item : l.items) EXPECT_EQ(item.size(), 23u) << "list " << k;
  }
}

// Every line of the registered templates and every item text, line for
// line against the menus, the dialog template and the item texts as typed.
TEST(PickListDataTest, TemplatesAndItemsAreTheTablesTexts) {
  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  Keyboard keyboard{screen};
  PickLists lists{screen, keyboard, expectedColors(2)};
  registerAllPickLists(lists);
  // Copies into a vector because std::span has no equality operator; GoogleTest can then compare
  // the lines and print both sides.
  auto asLines = [](std::span<const std::string> texts) {
    return std::vector<std::string>(texts.begin(), texts.end());
  };
  for (int k = 1; k <= 5; ++k) {
    const PickList& l = lists.list(k);
    const ExpectedMenu& m = expectedMenu(k);
    EXPECT_EQ(asLines(l.frameTemplate), m.lines) << "menu " << k;
    // Widening to int makes both pairs the same type and lets a failure print numbers, where 8-bit
    // fields would print as characters.
    EXPECT_EQ(std::pair(int{l.row}, int{l.column}), std::pair(m.row, m.column)) << "menu " << k;
    EXPECT_EQ(l.count, m.itemCount()) << "menu " << k;
    EXPECT_EQ(l.itemWidth, m.itemWidth) << "menu " << k;
  }
  // This has to run before any dialog is opened, since opening one writes its title and separator
  // into the template. Lists 6, 8 and 9 are expected to have no item texts.
  for (int k : {6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17}) {
    EXPECT_EQ(asLines(lists.list(k).frameTemplate), expectedDialogTemplate()) << "list " << k;
    EXPECT_EQ(asLines(lists.list(k).items), expectedItems(k)) << "list " << k;
  }
  // The five fields in order are title, first and last number, date and time: both numbers start
  // as 1 and the rest blank, each padded to 23 characters.
  const std::string blank(23, ' '), one = "1" + std::string(22, ' ');
  EXPECT_EQ(asLines(lists.list(15).items), (std::vector<std::string>{blank, one, one, blank, blank}))
      << "the sequence form's fields at start";
}

}  // namespace
}  // namespace ui
