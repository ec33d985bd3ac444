/*
 * Checks the message box by its effect on the screen, the keyboard and the heap, with scripted
 * keys in place of a user. To look at an open box, a test lets the script run out: the wait for a
 * key then throws KeyScriptExhausted, and the presenter still holds the picture of the box. To see
 * a box close, a test first queues keys with type() and then calls the box, so that order matters.
 * The fixture paints a pattern before each test and keeps a copy in before, with which the
 * restored screen is compared.
 */
#include "messages/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "messages/testing/message_rig.h"
#include "platform/testing/screen_assertions.h"
#include "ui/key_codes.h"

namespace messages {
namespace {

using platform::Cell;
using platform::CellGrid;
using platform::CursorShape;
using platform::testing::attributesAre;
using platform::testing::KeyScriptExhausted;
using platform::testing::rowText;
using platform::testing::sameCells;

// The blue colour set: colour 9 (message boxes) 0x47, colour 0 (main screen) 0x71.
constexpr std::uint8_t kBoxAttr = 0x47;
constexpr std::uint8_t kMainAttr = 0x71;
// Differs from the box colour, the main colour and the text attribute 0x2C, so a cell's attribute
// tells which of them drew it.
constexpr std::uint8_t kPatternAttr = 0x1E;

// Code page 437 frame characters: double lines across, single lines down.
constexpr char kTopLeft = '\xD5';
constexpr char kBottomLeft = '\xD4';
constexpr char kTopRight = '\xB8';
constexpr char kBottomRight = '\xBE';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xB3';

// A help viewer stand-in: records its topics, covers the whole screen while
// it runs, reads one key (the user's Esc) and puts the screen back.
class FakeHelp final : public HelpOpener {
 public:
  FakeHelp(platform::Screen& screen, ui::Keyboard& keyboard) : screen_(screen), keyboard_(keyboard) {}
  bool helpActive() const override { return active; }
  void showHelp(std::string_view topic) override {
    topics.emplace_back(topic);
    platform::SavedWindow whole;
    // Room for the whole screen, 25 x 80 = 2000 cells, is made before saveWindow is called.
    whole.cells.resize(CellGrid::kCellCount);
    screen_.saveWindow(1, 1, 80, 25, false, whole);
    for (int row = 1; row <= 25; ++row) screen_.fastWrite(std::string(80, 'H'), row, 1, 0x0A);
    // Turns the cursor on, so a test can tell that the box hides it again once the help returns.
    screen_.normalCursor();
    // The key comes from the same script that feeds the box, which is why tests queue an Esc after
    // the F1 that opens help.
    keyboard_.getKey();
    screen_.restoreWindow(1, 1, 80, 25, false, whole);
  }

  // Set by the tests alone; showHelp leaves it as it is.
  bool active = false;
  std::vector<std::string> topics;

 private:
  platform::Screen& screen_;
  ui::Keyboard& keyboard_;
};

// Plain testing means messages::testing here, hence the leading :: on GoogleTest's own names. As a
// base class the rig lets tests name box, screen, keyboard, dos, tp and colors directly, and it is
// built before the help member that refers to two of them.
class MessageBoxTest : public ::testing::Test, protected testing::MessageRig {
 protected:
  void SetUp() override { paint(); }
  // Every cell different from its neighbours, so a wrong restore shows.
  void paint() {
    // Also sets the text attribute to 0x2C and shows the normal cursor, the state from which the
    // tests judge what a box restores.
    paintPattern(kPatternAttr);
    before = screen.image().cells;
  }
  // Keys pressed while the box is shown: they arrive after it has thrown
  // away what was typed before.
  void type(const std::vector<std::uint16_t>& keys) {
    const std::uint64_t later = tp.clock.elapsedMs() + 10;
    for (std::uint16_t key : keys)
      tp.keys.add(key >= 256 ? platform::PcKey{static_cast<std::uint8_t>(key - 256), 0}
                             : platform::PcKey{0, static_cast<std::uint8_t>(key)},
                  later);
  }
  // The grid as the user sees it while the box waits for its key. The test
  // script runs out there; the screen is painted afresh behind it.
  CellGrid shownWhileWaiting(std::string_view text) {
    // No key may be left in the script, or the box would close instead of throwing. The result is
    // read after paint(), so this relies on painting alone not reaching the presenter.
    EXPECT_THROW(box.showMessage(text), KeyScriptExhausted);
    paint();
    return tp.presenter.shown().cells;
  }
  // Writes text over line, whose first character stands in screen column lineStart. With a box
  // from column 31 and a header at 37 the replacement starts at index 6. The length stays the same
  // as long as text fits in the rest of the line.
  static std::string overlay(std::string line, int lineStart, int at, std::string_view text) {
    line.replace(static_cast<std::size_t>(at - lineStart), text.size(), text);
    return line;
  }

  FakeHelp help{screen, keyboard};
  CellGrid before;
};

struct BoxCase {
  std::string text;
  int left;
  int right;
  int headerColumn;  // where " Error " starts on row 19
  int textColumn;    // where the text's first character stands on row 21
  int pressColumn;   // where " Press any key " starts on row 23
};

// The box is as wide as its text, but at least 15, plus 4 for frame and margins, and starts at (80
// - width) / 2 + 1. A text of 40 gives width 44 and left 19; "OK" gives width 19 and left 31. The
// header (7 characters) and the key prompt (15) are centred on the screen, so their columns 37 and
// 33 hold for each case.
const std::vector<BoxCase> kBoxCases = {
    {"File not found", 31, 49, 37, 33, 33},
    {"Memory is full, operation cannot proceed", 19, 62, 37, 21, 33},
    {"OK", 31, 49, 37, 39, 33},                 // centred over 15 columns from 33
    {"Disk read error", 31, 49, 37, 33, 33},    // exactly 15
    {"Runtime Error # 4", 30, 50, 37, 32, 33},  // w 17
    {std::string(76, 'm'), 1, 80, 37, 3, 33},   // the widest box
};

TEST_F(MessageBoxTest, BoxGeometry) {
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.text);
    const CellGrid shown = shownWhileWaiting(c.text);
    // Columns between the two frame lines: a box from 31 to 49 has 17.
    const int inner = c.right - c.left - 1;
    const std::string rule(static_cast<std::size_t>(inner), kHorizontal);
    const std::string blanks(static_cast<std::size_t>(inner), ' ');
    const std::vector<std::string> expected = {
        overlay(kTopLeft + rule + kTopRight, c.left, c.headerColumn, " Error "),
        kVertical + blanks + kVertical,
        overlay(kVertical + blanks + kVertical, c.left, c.textColumn, c.text),
        kVertical + blanks + kVertical,
        overlay(kBottomLeft + rule + kBottomRight, c.left, c.pressColumn, " Press any key "),
    };
    for (int r = 19; r <= 23; ++r) {
      EXPECT_EQ(rowText(shown, r, c.left, c.right), expected[static_cast<std::size_t>(r - 19)]) << "row " << r;
      for (int column = 1; column <= 80; ++column) {
        const bool inBox = column >= c.left && column <= c.right;
        if (inBox)
          EXPECT_EQ(shown.at(r, column).attribute, kBoxAttr) << r << "," << column;
        else
          EXPECT_EQ(shown.at(r, column), before.at(r, column)) << r << "," << column;
      }
    }
    // The rows just above and below the box must keep the pattern.
    for (int r : {18, 24}) EXPECT_EQ(rowText(shown, r, 1, 80), rowText(before, r, 1, 80));
    EXPECT_EQ(tp.presenter.shown().cursorShape, CursorShape::Hidden);
    // Put the screen back for the next case.
    type({ui::kEnter});
    box.showMessage(c.text);
    ASSERT_TRUE(sameCells(screen.image().cells, before));
    // A closed box leaves the cursor hidden. Without this the next case would find it hidden
    // already and prove nothing about the box hiding it.
    screen.normalCursor();
  }
}

TEST_F(MessageBoxTest, TooLongATextIsCutToTheWidestBox) {
  const std::string text = std::string(76, 'm') + "TAIL";
  const CellGrid shown = shownWhileWaiting(text);
  // The std::string around the blank is needed: a char plus a literal would be pointer arithmetic,
  // not joining. Frame, blank, 76 characters, blank and frame fill the 80 columns, so nothing of
  // TAIL can show.
  EXPECT_EQ(rowText(shown, 21, 1, 80), kVertical + std::string(" ") + std::string(76, 'm') + " " + kVertical);
  EXPECT_EQ(rowText(shown, 19, 1, 1), std::string(1, kTopLeft));
  EXPECT_EQ(rowText(shown, 19, 80, 80), std::string(1, kTopRight));
}

TEST_F(MessageBoxTest, KeyClosesTheBoxAndPutsEverythingBack) {
  type({ui::kEsc});
  box.showMessage("File not found");
  EXPECT_TRUE(sameCells(screen.image().cells, before));
  EXPECT_EQ(keyboard.lastKey, ui::kEsc);
  EXPECT_TRUE(box.errorShown);
  // The cells saved from under the box came from this heap, so 0 shows that they were given back.
  EXPECT_EQ(tp.heap.used(), 0u);
  EXPECT_EQ(screen.state().textAttr, 0x2C);
  EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
  const platform::ScreenState& s = screen.state();
  // The text window must span the full screen again, whatever the box used for its own drawing.
  EXPECT_EQ(s.windowLeft, 1);
  EXPECT_EQ(s.windowTop, 1);
  EXPECT_EQ(s.windowRight, 80);
  EXPECT_EQ(s.windowBottom, 25);
}

TEST_F(MessageBoxTest, ErrorShownIsFalseUntilABoxCloses) {
  EXPECT_FALSE(box.errorShown);
  EXPECT_EQ(box.lastIoError, 0);
  // The exception leaves showMessage during the wait, before the point where a closing box sets
  // errorShown.
  EXPECT_THROW(box.showMessage("File not found"), KeyScriptExhausted);
  EXPECT_FALSE(box.errorShown);  // still waiting
}

// The box over 19 columns and 5 rows needs 190 bytes of heap.
TEST_F(MessageBoxTest, BottomRowWhenTheAreaCannotBeSaved) {
  // One byte short of the 19 x 5 cells at 2 bytes each, so the request for the area fails and the
  // message goes to row 25.
  tp.heap.setBudget(189);
  const CellGrid shown = shownWhileWaiting("File not found");
  // "File not found - Press any key " (31 characters) centred in 80: columns 25-55.
  const std::string expected =
      std::string(24, ' ') + "File not found - Press any key " + std::string(25, ' ');
  EXPECT_EQ(rowText(shown, 25, 1, 80), expected);
  EXPECT_TRUE(attributesAre(shown, 25, 1, 80, kBoxAttr));
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(rowText(shown, r, 1, 80), rowText(before, r, 1, 80)) << "row " << r;

  type({ui::kEnter});
  box.showMessage("File not found");
  // With no saved cells to put back, row 25 ends as blanks in the main colour and not as the
  // pattern.
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen.image().cells.at(25, column), (Cell{' ', kMainAttr}));
  for (int r = 1; r <= 24; ++r)
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(screen.image().cells.at(r, column), before.at(r, column));
  EXPECT_TRUE(box.errorShown);
  EXPECT_EQ(tp.heap.used(), 0u);
  EXPECT_EQ(screen.state().textAttr, 0x2C);
}

TEST_F(MessageBoxTest, BoxWhenTheHeapHoldsExactlyItsCells) {
  // The other side of the limit: 190 bytes are just enough, so the framed box appears and row 25
  // stays untouched.
  tp.heap.setBudget(190);
  const CellGrid shown = shownWhileWaiting("File not found");
  EXPECT_EQ(rowText(shown, 21, 33, 46), "File not found");
  EXPECT_EQ(rowText(shown, 25, 1, 80), rowText(before, 25, 1, 80));
}

TEST_F(MessageBoxTest, KeysTypedBeforeTheBoxAreDiscarded) {
  // With a help viewer in place, an F1 that survived the discarding would leave a topic behind.
  box.setHelpOpener(&help);
  tp.keys.text("ab");
  tp.keys.extended(59);   // F1, typed before the box: must not open help
  tp.keys.extended(131);  // Alt-=
  // Arrives at 100 ms, after the box has emptied the keyboard, so it is the key that closes the
  // box.
  tp.keys.add(platform::PcKey{27, 1}, 100);  // Esc, typed while the box is shown
  box.showMessage("File not found");
  EXPECT_EQ(keyboard.lastKey, ui::kEsc);
  EXPECT_TRUE(help.topics.empty());
  EXPECT_EQ(tp.keys.remaining(), 0u);
  EXPECT_TRUE(sameCells(screen.image().cells, before));
}

TEST_F(MessageBoxTest, F1OpensHelpOnErrAndTheBoxWaitsOn) {
  box.setHelpOpener(&help);
  // The help takes the Esc, so the script runs out only when the box is waiting again. The picture
  // then taken must be the box and not the help screen.
  type({ui::kF1, ui::kEsc});  // Esc leaves the help
  const CellGrid shown = shownWhileWaiting("File not found");
  EXPECT_EQ(help.topics, std::vector<std::string>{"Err"});
  EXPECT_EQ(rowText(shown, 21, 33, 46), "File not found");
  EXPECT_EQ(tp.presenter.shown().cursorShape, CursorShape::Hidden);

  type({ui::kF1, ui::kEsc, ui::kEnter});
  box.showMessage("File not found");
  EXPECT_EQ(keyboard.lastKey, ui::kEnter);
  // One topic from the first showing and one from this.
  EXPECT_EQ(help.topics.size(), 2u);
  EXPECT_TRUE(sameCells(screen.image().cells, before));
  EXPECT_EQ(tp.presenter.bells(), 0);
}

TEST_F(MessageBoxTest, F1WhileHelpIsActiveOnlyBeeps) {
  box.setHelpOpener(&help);
  help.active = true;
  // Each of the two F1 presses must beep without ending the wait, which gives the two bells below;
  // Enter then closes the box.
  type({ui::kF1, ui::kF1, ui::kEnter});
  box.showMessage("Bad help or instructions file");
  EXPECT_TRUE(help.topics.empty());
  EXPECT_EQ(tp.presenter.bells(), 2);
  EXPECT_EQ(keyboard.lastKey, ui::kEnter);
  EXPECT_TRUE(box.errorShown);
}

TEST_F(MessageBoxTest, F1WithoutHelpKeepsTheBoxWaiting) {
  type({ui::kF1, ui::kF1});
  EXPECT_THROW(box.showMessage("File not found"), KeyScriptExhausted);
  EXPECT_EQ(tp.presenter.bells(), 0);
  // F2 ends the wait where F1 does not, so it is F1 itself that is passed over and not extended
  // keys in general.
  type({ui::kF1, ui::kF2});
  box.showMessage("File not found");
  EXPECT_EQ(keyboard.lastKey, ui::kF2);
}

TEST_F(MessageBoxTest, ColourChangesShowInTheNextBox) {
  // The box refers to this object, so assigning to it changes the colours without building a new
  // box.
  colors = ui::testing::expectedColors(5);  // colour 9 is 0x47 there too; make it differ
  colors.colors[9] = 0x5F;
  const CellGrid shown = shownWhileWaiting("File not found");
  EXPECT_EQ(shown.at(21, 33).attribute, 0x5F);
  EXPECT_EQ(shown.at(19, 31).attribute, 0x5F);
}

TEST_F(MessageBoxTest, MemoryFullAndIoErrorTexts) {
  struct Case {
    const char* name;
    std::function<void()> show;
    int textColumn;
    std::string text;
  };
  // The text columns follow the rule of kBoxCases: code 4 gives 17 characters, a box 21 wide from
  // column 30 and text from 32.
  const std::vector<Case> cases = {
      {"memory full", [&] { box.memoryFull(); }, 21, "Memory is full, operation cannot proceed"},
      {"code 4", [&] { box.showIoError(4); }, 32, "Runtime Error # 4"},
      {"code 159", [&] { box.showIoError(159); }, 31, "Printer out of paper"},  // w 20, left 29
      {"code 2", [&] { box.showIoError(2); }, 33, "File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is shown twice: once without keys to look at the box, then with Enter to let it
    // close.
    EXPECT_THROW(c.show(), KeyScriptExhausted);
    paint();
    const int last = c.textColumn + static_cast<int>(c.text.size()) - 1;
    EXPECT_EQ(rowText(tp.presenter.shown().cells, 21, c.textColumn, last), c.text);
    // A blank just before the text shows that no longer message runs through these columns.
    EXPECT_EQ(rowText(tp.presenter.shown().cells, 21, c.textColumn - 1, c.textColumn - 1), " ");
    type({ui::kEnter});
    c.show();
    EXPECT_TRUE(box.errorShown);
    // Cleared so that the next case must set it by its own box.
    box.errorShown = false;
    ASSERT_TRUE(sameCells(screen.image().cells, before));
  }
}

// Pending results made by real file operations and disk queries.
TEST_F(MessageBoxTest, PendingResultsAreShownOnce) {
  // fail leaves a result pending without reporting it, and check is the call that should then show
  // it.
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::function<bool()> check;
    std::string text;
  };
  const std::string missing = ::testing::TempDir() + "qlb-message-box-no-such-file";
  const std::vector<Case> cases = {
      {"open of a missing file", [&] { dos.openForReading(missing); }, [&] { return box.checkIoResult(); },
       "File not found"},
      {"close of a file not open",
       [&] {
         platform::DosFile never;
         dos.closeFile(never);
       },
       [&] { return box.checkIoResult(); }, "Runtime Error # 103"},
      {"size of drive 9", [&] { dos.diskSize(9); }, [&] { return box.checkDosError(); }, "Runtime Error # 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.errorShown = false;
    c.fail();
    type({ui::kEnter});
    std::string shownText;
    // The box is up once the blank before "Error" stands at (19, 37).
    tp.presenter.onPresent = [&](const platform::ScreenImage& image) {
      // The pattern consists of letters, so a blank there can only come from the box. Only the
      // first such picture is kept, because check returns after the box is gone.
      if (shownText.empty() && image.cells.at(19, 37).character == ' ') shownText = rowText(image.cells, 21, 1, 80);
    };
    EXPECT_TRUE(c.check());
    // The callback refers to shownText, which ends with this round of the loop.
    tp.presenter.onPresent = nullptr;
    EXPECT_NE(shownText.find(c.text), std::string::npos) << shownText;
    EXPECT_TRUE(box.errorShown);
    EXPECT_TRUE(sameCells(screen.image().cells, before));
  }
  // Still the code of the failed close: the last case went through checkDosError, which does not
  // touch lastIoError.
  EXPECT_EQ(box.lastIoError, 103);
  // Taking the result cleared it; the disk query's code stays until the next query.
  box.errorShown = false;
  EXPECT_FALSE(box.checkIoResult());
  EXPECT_EQ(box.lastIoError, 0);
  EXPECT_FALSE(box.errorShown);
}

TEST_F(MessageBoxTest, NoPendingResultShowsNothing) {
  // A value left from before, to show that a result of 0 is stored as well. No keys are queued, so
  // a box opened by mistake would throw.
  box.lastIoError = 7;
  EXPECT_FALSE(box.checkIoResult());
  EXPECT_EQ(box.lastIoError, 0);
  EXPECT_FALSE(box.checkDosError());
  EXPECT_FALSE(box.errorShown);
  EXPECT_TRUE(sameCells(screen.image().cells, before));
}

}  // namespace
}  // namespace messages
