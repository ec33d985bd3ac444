/*
 * Runs the sequence form on a test platform with a scripted keyboard, and checks separately, by
 * table, which texts pass as label numbers. A test queues its keys with type() or run(),
 * makeSequence() reads them until the form closes, and the presenter hook keeps a picture of each
 * presented screen in shots and each new message text in messages. Assertions then look at those
 * pictures, at the catalogue and at the recorded composer calls. A script has to contain the key
 * that closes the form, and a message box in the way needs a later key to answer it.
 */
#include "catalog/sequence_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messages/pick_list_messages.h"
#include "platform/testing/screen_assertions.h"
#include "platform/testing/test_platform.h"
#include "ui/key_codes.h"

namespace catalog {
namespace {

using platform::Cell;
using platform::CellGrid;
using platform::testing::attributesAre;
using platform::testing::rowText;
using platform::testing::sameCells;
using namespace ui;  // key codes

// type() takes this marker out of the script, so it is never queued as a key. It lies above 256
// and would pass for an extended key if it were not tested for first.
constexpr std::uint16_t kPause = 0xFFFF;  // the keys after it come a second later

// Ten distinct attributes, so every colour of the form can be told apart.
constexpr ColorSet kColors{{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0x29}};

// n must not be negative: the cast would turn it into a huge size and the string constructor would
// throw.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// Pads to the 23 cells of a form field, so "42" gets 21 blanks. A text longer than 23 would hand
// blanks() a negative count.
std::string padded(std::string_view text) { return std::string(text) + blanks(23 - static_cast<int>(text.size())); }

// ---------------------------------------------------------------- number texts

struct NumberCase {
  std::string text;
  int number;  // 0: refused
  // GoogleTest finds this by argument-dependent lookup, so a failing case prints as "256" -> 0 and
  // not as raw bytes.
  friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << "\" -> " << c.number; }
};

class SequenceNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(SequenceNumberTest, IsAWholeNumberFrom1To255WithNoInnerBlank) {
  // Starts at -1, which is no expected result, so an answer of true that leaves number unwritten
  // fails the test.
  int number = -1;
  const bool valid = sequenceNumber(GetParam().text, number);
  EXPECT_EQ(valid, GetParam().number != 0);
  // After a refusal the content of number is not checked, so callers should not read a promise
  // into it.
  if (valid) {
    EXPECT_EQ(number, GetParam().number);
  }
}

// The limits are tried from both sides: 1 and 255 pass, 0 and 256 do not. Blanks around the digits
// and leading zeros are accepted, as in "007" for 7, while a field of 23 blanks counts as no
// number.
INSTANTIATE_TEST_SUITE_P(Numbers, SequenceNumberTest,
                         ::testing::Values(NumberCase{"1", 1}, NumberCase{"255", 255}, NumberCase{"   7   ", 7},
                                           NumberCase{padded("42"), 42}, NumberCase{"007", 7},
                                           NumberCase{"256", 0}, NumberCase{"0", 0}, NumberCase{"1 2", 0},
                                           NumberCase{"abc", 0}, NumberCase{"", 0}, NumberCase{blanks(23), 0},
                                           NumberCase{"-5", 0}, NumberCase{"12a", 0},
                                           NumberCase{"99999", 0}));

// ---------------------------------------------------------------- the form

class RecordingHelp final : public messages::HelpOpener {
 public:
  bool helpActive() const override { return false; }
  // Copies the topic, since a string_view need not outlive the call, and returns at once, so the
  // form goes on with the next queued key.
  void showHelp(std::string_view topic) override { topics.emplace_back(topic); }
  std::vector<std::string> topics;
};

// What the composer saw of the catalogue when it was asked for the label.
class RecordingRebuilder final : public LabelRebuilder {
 public:
  // Keeps a reference, so the catalogue has to be constructed earlier and live longer; the fixture
  // declares it just before the rebuilder.
  explicit RecordingRebuilder(const DiskCatalog& catalog) : catalog_(catalog) {}
  void discardLabel() override { calls.emplace_back("discard"); }
  // These checks run inside the call because the order matters: the catalogue must already be in
  // sequence mode, without drive and files, when the composer is asked. Looking after
  // makeSequence() returned could not tell whether the reset came first.
  void composeLabel() override {
    calls.emplace_back("compose");
    EXPECT_TRUE(catalog_.sequenceMode);
    EXPECT_EQ(catalog_.catalogDrive, 0);
    EXPECT_TRUE(catalog_.root.children.empty());
  }
  std::vector<std::string> calls;

 private:
  const DiskCatalog& catalog_;
};

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Without this return a text of blanks would pass npos to substr, which throws.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class SequenceFormTest : public ::testing::Test {
 protected:
  SequenceFormTest() {
    // With date format 1 and the dot set below, this clock gives the "05.01.1989" and "9:05" that
    // the tests expect in the date and time fields.
    tp.clock.set(platform::DateTime{1989, 1, 5, 4, 9, 5, 30, 0});
    nameDateText.country.dateFormat = 1;
    nameDateText.country.dateSeparator = '.';
    lists.setServices(&listMessages);
    registerAllPickLists(lists);
    form.setHelpOpener(&help);
    // A message box may stay up over several pictures. Its text is recorded just when the picture
    // before showed no box, so one box gives one entry in messages.
    tp.presenter.onPresent = [this](const platform::ScreenImage& image) {
      shots.push_back(image);
      const std::string text = messageShown(image.cells);
      if (!text.empty() && !boxUp_) messages.push_back(text);
      boxUp_ = !text.empty();
    };
    // Fills the screen with letters that differ from cell to cell, for example 'i' at row 1,
    // column 1, as (7 + 1) % 26 is 8. A window that closes without putting back what it covered
    // then shows up. The pattern has no blanks or capitals, so messageShown() cannot mistake it
    // for a box.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        screen.fastWrite(std::string(1, static_cast<char>('a' + (row * 7 + column) % 26)), row, column, 0x1C);
    // Taken after the fill, as this is the picture a closed form has to leave behind.
    before = screen.image().cells;
  }

  // Recognises the box by " Error " on row 19 and takes the text between the outermost vertical
  // bars of row 21. The form covers rows 7 to 17, so its own bars do not get in the way.
  static std::string messageShown(const CellGrid& grid) {
    if (rowText(grid, 19, 1, 80).find(" Error ") == std::string::npos) return "";
    const std::string row = rowText(grid, 21, 1, 80);
    const std::size_t left = row.find('\xB3');
    const std::size_t right = row.rfind('\xB3');
    if (left == std::string::npos || right <= left) return "";
    return trimmed(row.substr(left + 1, right - left - 1));
  }
  void type(const std::vector<std::uint16_t>& keys) {
    // Times count from the clock's present value, so a second script in the same test follows on
    // from the first. Keys between two pauses share one time.
    std::uint64_t at = tp.clock.elapsedMs();
    for (std::uint16_t code : keys) {
      if (code == kPause) {
        at += 1000;
        continue;
      }
      // Codes from 256 up are extended keys and go into the first byte less 256, the others into
      // the second: 300 becomes {44, 0} and 65 becomes {0, 65}.
      tp.keys.add(code >= 256 ? platform::PcKey{static_cast<std::uint8_t>(code - 256), 0}
                              : platform::PcKey{0, static_cast<std::uint8_t>(code)},
                  at);
    }
  }
  static void text(std::string_view t, std::vector<std::uint16_t>& keys) {
    for (char c : t) keys.push_back(charKey(c));
  }
  // The check at the end proves that the form read the whole script; a form that closed too early
  // would leave keys behind.
  void run(const std::vector<std::uint16_t>& keys) {
    type(keys);
    form.makeSequence();
    EXPECT_EQ(tp.keys.remaining(), 0u);
  }
  // k counts from 1 to 5. The last column is included, so 22 is added for 23 cells.
  std::string fieldOnScreen(const CellGrid& grid, int k) const {
    return rowText(grid, sequenceFieldRow(k), kSequenceFieldColumn, kSequenceFieldColumn + 22);
  }

  // Members are constructed in this order and destroyed in reverse, and the later ones take
  // references to the earlier ones. Moving one above something it borrows would hand out a
  // reference to an object not yet constructed.
  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  Keyboard keyboard{screen};
  LineEditor lineEditor{screen, keyboard};
  platform::DosServices dos{tp.environment, tp.clock, tp.files, tp.drives};
  ColorSet colors = kColors;
  messages::MessageBox box{screen, keyboard, dos, colors};
  PickLists lists{screen, keyboard, colors};
  messages::PickListMessages listMessages{box};
  NameDateText nameDateText{dos};
  DiskCatalog catalog;
  RecordingRebuilder rebuilder{catalog};
  RecordingHelp help;
  SequenceForm form{screen, keyboard, lineEditor, colors, box, lists, nameDateText, catalog, rebuilder};
  std::vector<platform::ScreenImage> shots;
  std::vector<std::string> messages;
  CellGrid before;

 private:
  // Tells whether the last picture showed a message box; the presenter hook alone reads and sets
  // it.
  bool boxUp_ = false;
};

TEST_F(SequenceFormTest, TheFormIsDrawnCellByCell) {
  run({kEsc});
  ASSERT_FALSE(shots.empty());
  // The first picture is the form as it opens, before Esc closes it.
  const platform::ScreenImage& shown = shots.front();

  // The window: 61 columns by 11 rows from row 7, column 10, all in colour 4
  // (not a menu), the two arrows in colour 5, the fields in colour 6 with
  // the first in colour 7.
  const std::string h59(59, '\xCD'), h42(42, '\xCD'), h16(16, '\xCD');
  // Each line is 61 characters: a bar, 42 cells, a bar, 16 cells and a bar in the divided part.
  // There a caption takes 17 cells, and the 25 blanks after it are one blank, the 23 cells of the
  // field and one more blank.
  const std::vector<std::string> lines = {
      "\xD5" + h59 + "\xB8",
      "\xB3" + blanks(23) + "Make sequence" + blanks(23) + "\xB3",
      "\xC6" + h42 + "\xD1" + h16 + "\xB5",
      "\xB3           Title:" + blanks(25) + "\xB3" + blanks(16) + "\xB3",
      "\xB3 Starting number:" + blanks(25) + "\xB3" + blanks(16) + "\xB3",
      "\xB3   Ending number:" + blanks(25) + "\xB3 <Esc> - Cancel \xB3",
      "\xB3            Date:" + blanks(25) + "\xB3 <F10> - Accept \xB3",
      "\xB3            Time:" + blanks(25) + "\xB3" + blanks(16) + "\xB3",
      "\xC6" + h42 + "\xCF" + h16 + "\xB5",
      "\xB3" + blanks(16) + "Use \x18 and \x19 to move cursor" + blanks(17) + "\xB3",
      "\xD4" + h59 + "\xBE",
  };
  // Starting from the old screen makes the comparison cover the cells around the window too, which
  // must not change.
  CellGrid expected = before;
  for (int i = 0; i < 11; ++i) {
    // Stops before the inner loop could index past the end of a line of the wrong length.
    ASSERT_EQ(lines[static_cast<std::size_t>(i)].size(), 61u) << "line " << i + 1;
    for (int j = 0; j < 61; ++j)
      expected.at(7 + i, 10 + j) =
          Cell{static_cast<std::uint8_t>(lines[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]), kColors[4]};
  }
  // The arrows are the 22nd and 28th characters of the tenth line, which starts at column 10,
  // hence columns 31 and 37.
  expected.at(16, 31).attribute = kColors[5];
  expected.at(16, 37).attribute = kColors[5];
  const std::vector<std::string> fields = {blanks(23), padded("1"), padded("1"), padded("05.01.1989"), padded("9:05")};
  for (int k = 1; k <= 5; ++k)
    for (int j = 0; j < 23; ++j)
      expected.at(9 + k, 29 + j) = Cell{static_cast<std::uint8_t>(fields[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j)]),
                                        k == 1 ? kColors[7] : kColors[6]};
  EXPECT_TRUE(sameCells(shown.cells, expected));
  EXPECT_EQ(shown.cursorRow, 10);
  EXPECT_EQ(shown.cursorColumn, 29);
  EXPECT_TRUE(sameCells(screen.image().cells, before)) << "Esc closes the window";
}

TEST_F(SequenceFormTest, AcceptingTheInitialValuesGivesOneLabelNumberedOne) {
  // Leaves the catalogue as if a disk had been read, so that the reset by the form has something
  // to clear.
  catalog.catalogDrive = 2;
  catalog.volumeLabel = "OLD DISK";
  catalog.labelTitle = "OLD DISK";
  catalog.root.children.push_back(std::make_unique<FileEntry>());
  run({kF10});
  // The old label is discarded first, as the catalogue was not in sequence mode before this run.
  EXPECT_EQ(rebuilder.calls, (std::vector<std::string>{"discard", "compose"}));
  EXPECT_TRUE(catalog.sequenceMode);
  EXPECT_EQ(catalog.sequence.seqTitle, "");
  EXPECT_EQ(catalog.sequence.seqDate, "05.01.1989");
  EXPECT_EQ(catalog.sequence.seqTime, "9:05");
  EXPECT_EQ(catalog.sequence.firstNumber, 1);
  EXPECT_EQ(catalog.sequence.lastNumber, 1);
  EXPECT_EQ(catalog.catalogDrive, 0);
  EXPECT_EQ(catalog.volumeLabel, "");
  EXPECT_EQ(catalog.labelTitle, "");
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(sameCells(screen.image().cells, before)) << "the window is closed";
}

TEST_F(SequenceFormTest, TheFieldsGoIntoTheSequenceTrimmed) {
  std::vector<std::uint16_t> keys;
  text("  tax records  ", keys);
  keys.push_back(kEnter);
  // The number fields open with "1" in them, so the old text is cleared before the new number is
  // typed.
  keys.push_back(kCtrlY);
  text(" 3 ", keys);
  keys.push_back(kDown);
  keys.push_back(kCtrlY);
  text("12", keys);
  keys.push_back(kEnter);
  keys.push_back(kCtrlY);  // the date field emptied
  keys.push_back(kDown);
  // Down keeps the cursor's column, so Home makes sure the text goes in front of "9:05". Date and
  // time are free text: an empty date and "at 9:05" are both accepted.
  keys.push_back(kHome);
  text("at ", keys);  // inserted before the time
  keys.push_back(kF10);
  run(keys);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(catalog.sequence.seqTitle, "tax records");
  EXPECT_EQ(catalog.sequence.seqDate, "");
  EXPECT_EQ(catalog.sequence.seqTime, "at 9:05");
  EXPECT_EQ(catalog.sequence.firstNumber, 3);
  EXPECT_EQ(catalog.sequence.lastNumber, 12);
}

// The order check must refuse a start above the end but not an equal one.
TEST_F(SequenceFormTest, StartingAndEndingOnTheSameNumberGivesOneLabel) {
  run({kDown, kCtrlY, charKey('5'), kDown, kCtrlY, charKey('5'), kF10});
  EXPECT_EQ(catalog.sequence.firstNumber, 5);
  EXPECT_EQ(catalog.sequence.lastNumber, 5);
  EXPECT_TRUE(catalog.sequenceMode);
}

TEST_F(SequenceFormTest, AStartAboveTheEndIsRefusedOnF10AndTheFormStaysOpen) {
  // 10 and 3 tell a comparison of numbers from one of texts, since "10" sorts before "3". Leaving
  // the starting number with Down while the end is still 1 gives no message; the order is checked
  // at F10.
  std::vector<std::uint16_t> keys = {kDown, kCtrlY, charKey('1'), charKey('0'), kDown, kCtrlY, charKey('3'), kF10};
  keys.insert(keys.end(), {kPause, kEnter, kPause});  // the message answered
  std::size_t afterMessage = 0;
  keys.push_back(kEsc);
  type(keys);
  form.makeSequence();
  EXPECT_EQ(messages, std::vector<std::string>{std::string(kNumberOrderMessage)});
  // Ends one past the last picture with the box on it, which is the first picture after the
  // answer.
  for (std::size_t i = 0; i < shots.size(); ++i)
    if (!messageShown(shots[i].cells).empty()) afterMessage = i + 1;
  // Guards the index below: with no picture after the message it would run past the end.
  ASSERT_LT(afterMessage, shots.size());
  EXPECT_EQ(rowText(shots[afterMessage].cells, 8, 11, 69), blanks(23) + "Make sequence" + blanks(23))
      << "the form is still open after the message";
  EXPECT_EQ(form.currentField(), 3);
  EXPECT_FALSE(catalog.sequenceMode);
  EXPECT_TRUE(rebuilder.calls.empty());
  // The form clears the flag after its own message, so an input error does not look like a failed
  // command later.
  EXPECT_FALSE(box.errorShown);
}

// Each refused text in each number field, left with each key that checks it.
struct RefusedCase {
  std::string text;
  int field;
  std::uint16_t key;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) {
    // Any key other than the first three prints as F10, so a new key in refusedCases() needs its
    // name here.
    const char* key = c.key == kEnter ? "Enter" : c.key == kDown ? "Down" : c.key == kUp ? "Up" : "F10";
    *os << '"' << c.text << "\" in field " << c.field << ", " << key;
  }
};

// The fixture is already a GoogleTest Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class RefusedNumberTest : public SequenceFormTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedNumberTest, ShowsTheMessageAndTheCursorStaysInTheField) {
  const RefusedCase& c = GetParam();
  std::vector<std::uint16_t> keys;
  // Field 3 is reached through field 2, whose initial "1" is valid and lets the cursor pass
  // without a message.
  for (int k = 1; k < c.field; ++k) keys.push_back(kDown);
  keys.push_back(kCtrlY);
  text(c.text, keys);
  keys.push_back(c.key);
  // Enter answers the box a second later, and after another second Esc closes the form, which is
  // open again.
  keys.insert(keys.end(), {kPause, kEnter, kPause, kEsc});
  run(keys);
  EXPECT_EQ(messages, std::vector<std::string>{std::string(kNumberInvalidMessage)});
  EXPECT_EQ(form.currentField(), c.field);
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().cursorRow, sequenceFieldRow(c.field)) << "the cursor is back in the field";
  EXPECT_TRUE(attributesAre(shots.back().cells, sequenceFieldRow(c.field), 29, 51, kColors[7]));
  EXPECT_FALSE(catalog.sequenceMode);
  EXPECT_FALSE(box.errorShown);
}

std::vector<RefusedCase> refusedCases() {
  std::vector<RefusedCase> cases;
  // Five texts, two fields and four keys give 40 cases. The empty text types nothing, so it tries
  // the field as Ctrl-Y left it.
  for (const std::string t : {"256", "0", "1 2", "abc", ""})
    for (int field : {2, 3})
      for (std::uint16_t key : {kEnter, kDown, kUp, kF10}) cases.push_back({t, field, key});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedNumberTest, ::testing::ValuesIn(refusedCases()));

TEST_F(SequenceFormTest, MovingBetweenFieldsRepaintsThemAndWraps) {
  run({kUp, kEsc});  // from the title up to the time
  ASSERT_GE(shots.size(), 2u);
  // This refers into shots, so it must not be used after the clear() below.
  const CellGrid& moved = shots.back().cells;
  EXPECT_TRUE(attributesAre(moved, 10, 29, 51, kColors[6]));
  EXPECT_TRUE(attributesAre(moved, 14, 29, 51, kColors[7]));
  EXPECT_EQ(shots.back().cursorRow, 14);

  shots.clear();
  // Five steps through five fields, 1 to 5 and back to 1. The number fields hold their valid
  // initial texts, so no message stops the way.
  run({kDown, kDown, kDown, kDown, kDown, kEsc});  // round to the title again
  EXPECT_EQ(shots.back().cursorRow, 10);
  EXPECT_TRUE(attributesAre(shots.back().cells, 10, 29, 51, kColors[7]));
  for (int row = 11; row <= 14; ++row) EXPECT_TRUE(attributesAre(shots.back().cells, row, 29, 51, kColors[6]));
}

TEST_F(SequenceFormTest, EnterPutsTheCursorAtTheStartArrowsKeepItsPlace) {
  run({charKey('a'), charKey('b'), kDown, kUp, kEnter, kEsc});
  std::vector<std::pair<int, int>> places;
  // Repeated pictures with the cursor in the same place count once. The empty() test comes first
  // because back() on an empty vector is undefined.
  for (const platform::ScreenImage& s : shots)
    if (places.empty() || places.back() != std::pair{s.cursorRow, s.cursorColumn})
      places.emplace_back(s.cursorRow, s.cursorColumn);
  // Two letters move the cursor from column 29 to 31, Down and Up keep 31, and Enter goes to
  // column 29 of the next field.
  const std::vector<std::pair<int, int>> wanted = {{10, 29}, {10, 30}, {10, 31}, {11, 31}, {10, 31}, {11, 29}};
  EXPECT_EQ(places, wanted);
}

TEST_F(SequenceFormTest, TypingIntoTheLastPositionMovesOnAsEnterDoes) {
  std::vector<std::uint16_t> keys{kCtrlY};
  // The field is 23 wide, so the last T fills it and the cursor moves on without an Enter in the
  // script.
  text(std::string(23, 'T'), keys);
  keys.push_back(kEsc);
  run(keys);
  EXPECT_EQ(shots.back().cursorRow, 11);
  EXPECT_EQ(shots.back().cursorColumn, 29);
}

TEST_F(SequenceFormTest, EscPutsTheFieldsBackButTheDateAndTimeAreRefreshedAtEachOpening) {
  std::vector<std::uint16_t> keys;
  text("first", keys);
  keys.insert(keys.end(), {kDown, kCtrlY, charKey('4'), kDown, kCtrlY, charKey('9'), kF10});
  run(keys);
  ASSERT_TRUE(catalog.sequenceMode);
  // A copy, not a reference, or the comparison below would hold the catalogue against itself.
  const SequenceSpec accepted = catalog.sequence;

  keys.clear();
  keys.push_back(kCtrlY);
  text("second", keys);
  keys.insert(keys.end(), {kDown, kCtrlY, charKey('7'), kEsc});
  run(keys);
  EXPECT_EQ(catalog.sequence.seqTitle, accepted.seqTitle);
  EXPECT_EQ(catalog.sequence.firstNumber, 4);
  EXPECT_EQ(catalog.sequence.lastNumber, 9);
  // This array counts from 0, so field 1 of the form is element 0. It holds the padded texts the
  // next opening starts from.
  EXPECT_EQ(lists.sequenceFields[0], padded("first"));
  EXPECT_EQ(lists.sequenceFields[1], padded("4"));

  // An hour and ten minutes later the form opens on the earlier texts and the time now.
  tp.clock.set(platform::DateTime{1989, 1, 6, 5, 10, 15, 0, 0});
  // Drops the pictures of the first two openings, so that front() is the form as it opens this
  // time.
  shots.clear();
  run({kEsc});
  EXPECT_EQ(fieldOnScreen(shots.front().cells, 1), padded("first"));
  EXPECT_EQ(fieldOnScreen(shots.front().cells, 2), padded("4"));
  EXPECT_EQ(fieldOnScreen(shots.front().cells, 3), padded("9"));
  EXPECT_EQ(fieldOnScreen(shots.front().cells, 4), padded("06.01.1989"));
  EXPECT_EQ(fieldOnScreen(shots.front().cells, 5), padded("10:15"));
}

TEST_F(SequenceFormTest, ASecondSequenceKeepsThePagesForTheComposer) {
  run({kF10});
  rebuilder.calls.clear();
  run({kDown, kDown, kCtrlY, charKey('3'), kF10});
  // The first run put the catalogue in sequence mode, so the second composes again without a
  // discard.
  EXPECT_EQ(rebuilder.calls, std::vector<std::string>{"compose"});
  EXPECT_EQ(catalog.sequence.lastNumber, 3);
}

TEST_F(SequenceFormTest, F1ShowsTheFormsHelpAndEditingGoesOn) {
  // "xy" shows that the text and the cursor survive the help: y lands behind x.
  run({charKey('x'), kF1, charKey('y'), kF10});
  EXPECT_EQ(help.topics, std::vector<std::string>{"PSeq"});
  EXPECT_EQ(catalog.sequence.seqTitle, "xy");
}

TEST_F(SequenceFormTest, WithoutMemoryForTheWindowNothingChanges) {
  // With a budget of 0 neither the window nor the message box gets memory, so the message has to
  // appear without them.
  tp.heap.setBudget(0);
  // The script has no F10 or Esc: after the message is answered the command ends by itself.
  run({kPause, kEnter});  // answers the message
  bool shown = false;
  for (const platform::ScreenImage& s : shots)
    shown = shown || rowText(s.cells, 25, 1, 80).find("Memory is full, operation cannot proceed") != std::string::npos;
  EXPECT_TRUE(shown) << "on row 25, as there is no memory for the box either";
  EXPECT_FALSE(catalog.sequenceMode);
  EXPECT_TRUE(rebuilder.calls.empty());
  EXPECT_EQ(lists.sequenceFields[0], blanks(23));
}

}  // namespace
}  // namespace catalog
