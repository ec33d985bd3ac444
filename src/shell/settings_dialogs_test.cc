/*
 * Runs the settings dialogs against a scripted keyboard, an in-memory screen and a heap with an
 * adjustable budget, and checks what they store, draw and recompose. A test queues its keys first
 * and then calls a dialog, which runs until it closes or, when the script runs dry, throws
 * KeyScriptExhausted with its window still up. The fixture copies each presented screen into
 * shots, so a box that has already closed can still be examined. Most expectations come in pairs:
 * the setting and its pick list must agree, and the screen must return to the picture taken before
 * the dialog opened.
 */
#include "shell/settings_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "catalog/name_date_text.h"
#include "messages/pick_list_messages.h"
#include "messages/testing/message_rig.h"
#include "platform/testing/param_names.h"
#include "platform/testing/screen_assertions.h"
#include "shell/pick_list_settings.h"
#include "ui/key_codes.h"
#include "ui/testing/expected_color_sets.h"

namespace shell {
namespace {

using platform::Cell;
using platform::CellGrid;
using platform::testing::rowShows;
using platform::testing::rowText;
using platform::testing::sameCells;
using namespace ui;  // key codes

// Code page 437 frame characters.
constexpr char kTopLeft = '\xD5', kTopRight = '\xB8', kBottomLeft = '\xD4', kBottomRight = '\xBE';
constexpr char kHorizontal = '\xCD', kVertical = '\xB3';
constexpr char kTeeLeft = '\xC6', kTeeRight = '\xB5', kTeeDown = '\xD1', kTeeUp = '\xCF';

// Colour set 3, "Blue color set", which the dialogs are drawn in.
constexpr const ui::ColorSet& kBlue = ui::testing::expectedColors(3);
// As the drawing tests use them: entry 0 is the warning box, 4 the window frame and its inside, 5
// the arrow glyphs in the hint line, 6 an ordinary row and 7 the highlighted row.
constexpr std::uint8_t kColour0 = kBlue[0], kColour4 = kBlue[4], kColour5 = kBlue[5], kColour6 = kBlue[6],
                       kColour7 = kBlue[7];

// A pause long enough that a message box, which throws away keys already
// typed, waits for the keys after it.
constexpr std::uint16_t kPause = 0xFFFF;

// Stands in for the help window. It opens nothing and reads no keys, so an F1 in a script costs
// one key, and the topic recorded tells which box was reading the keyboard at that moment.
class RecordingHelp final : public messages::HelpOpener {
 public:
  bool helpActive() const override { return false; }
  // The view is copied into a string of its own because the tests compare topics after the dialog
  // has returned.
  void showHelp(std::string_view topic) override { topics.emplace_back(topic); }
  std::vector<std::string> topics;
};

// Counts label rebuilds. Only composeLabel is counted, so a test that expects 0 composes says
// nothing about discardLabel.
class CountingComposer final : public catalog::LabelRebuilder {
 public:
  void discardLabel() override {}
  void composeLabel() override { ++composes; }
  int composes = 0;
};

// The code editor's part: answers as told and counts its runs.
class FakeCodeEditor final : public printing::CustomCodesEditor {
 public:
  bool editPrinterCodes() override {
    ++runs;
    return accept;
  }
  // The default is a cancelled edit; a test sets this to true before the dialog runs to have the
  // codes accepted.
  bool accept = false;
  int runs = 0;
};

// The base ScreenRig is built before the members here, so they may take its screen, keyboard and
// heap. The rig is a protected base, which lets the parameterised fixtures derived from this class
// use it too.
class SettingsDialogsTest : public ::testing::Test, protected messages::testing::ScreenRig {
 protected:
  SettingsDialogsTest() {
    lists.setServices(&listMessages);
    listMessages.setHelpOpener(&help);
    // The colour set in force is mirrored into list 16's choice, so the mirror is connected before
    // set 3 is selected below.
    colors.setChoiceMirror(&lists.list(16).choice);
    registerPickLists(lists, settings);
    colors.selectColorSet(3);
    codes.setCodeEditor(&editor);
    dialogs.setHelpOpener(&help);
    // The probe reads the flag at the moment the dialog asks, so a test can set commentsPresent
    // after the fixture has been built.
    dialogs.setCommentsProbe([this] { return commentsPresent; });
    dialogs.setMainScreen([this] { ++mainScreenDraws; });
    // Each present copies the whole grid. shots.back() is then the last picture before a dialog
    // ran out of keys, and shots.front() the first one presented.
    tp.presenter.onPresent = [this](const platform::ScreenImage& image) { shots.push_back(image.cells); };
    // The background gives neighbouring cells different letters: row 1, column 1 gets 'a' + 8 =
    // 'i' and column 2 gets 'j'. A window put back one cell out of place, or with a cell missing,
    // therefore fails the comparison with before.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        screen.fastWrite(std::string(1, static_cast<char>('a' + (row * 7 + column) % 26)), row, column, 0x1C);
    // Taken after the colour set and the background are in place, because tests compare the
    // finished screen with it cell by cell.
    before = screen.image().cells;
  }
  // Keys typed one after another; each kPause lets a second pass first.
  void type(const std::vector<std::uint16_t>& keys) {
    // Keys without a pause share one time, so they count as typed ahead. An empty list queues
    // nothing, and the dialog then throws at its first wait for a key, after it has drawn itself.
    std::uint64_t at = 0;
    for (std::uint16_t code : keys) {
      // This must be tested before the range check below, since 0xFFFF is also at least 256 and
      // would be queued as a character.
      if (code == kPause) {
        // The clock has moved on when a test calls type again, while at starts from 0 in every
        // call. Taking the larger of the two keeps the pause ahead of the present time; with the
        // clock at 5000 the next key comes at 6000.
        at = std::max<std::uint64_t>(at, tp.clock.elapsedMs()) + 1000;
        continue;
      }
      // Codes from 256 up are characters and travel with scan code 0; lower ones are scan codes
      // with character 0. Code 321, for example, becomes character 65, 'A'.
      tp.keys.add(code >= 256 ? platform::PcKey{static_cast<std::uint8_t>(code - 256), 0}
                              : platform::PcKey{0, static_cast<std::uint8_t>(code)},
                  at);
    }
  }
  void typeText(std::string_view text, std::vector<std::uint16_t>& keys) {
    for (char c : text) keys.push_back(charKey(c));
  }
  // Keys that pick item n of a one-of-N list from wherever it opened.
  static std::vector<std::uint16_t> pick(int n) {
    // Home first makes the result independent of the item the list opens on. pick(3) gives Home,
    // Down, Down, Enter, and pick(1) just Home, Enter.
    std::vector<std::uint16_t> keys{kHome};
    for (int i = 1; i < n; ++i) keys.push_back(kDown);
    keys.push_back(kEnter);
    return keys;
  }
  // Whether any screen shown had the warning box's question on row 23.
  bool warningShown() const {
    // Columns 11 to 69 are the 59 cells between the box's side lines, exactly the length of the
    // question, so the comparison is for the whole text. All shots are searched because the box is
    // gone once it has been answered.
    for (const CellGrid& g : shots)
      if (rowText(g, 23, 11, 69) == kCommentsLossQuestion) return true;
    return false;
  }
  // Looks for the text anywhere in rows 19 to 25 instead of at a fixed place, since the message's
  // position can vary, for example when there is no memory for its box.
  bool messageShown(std::string_view text) const {
    for (const CellGrid& g : shots)
      for (int row = 19; row <= 25; ++row)
        if (rowText(g, row, 1, 80).find(text) != std::string::npos) return true;
    return false;
  }
  // Writes only the count, names and extensions; the other fields of each entry keep what they
  // had.
  void setFilters(const std::vector<std::pair<std::string, std::string>>& filters) {
    catalog.dosFilters.filterCount = static_cast<std::uint8_t>(filters.size());
    for (std::size_t i = 0; i < filters.size(); ++i) {
      catalog.dosFilters.filters[i].name = filters[i].first;
      catalog.dosFilters.filters[i].ext = filters[i].second;
    }
  }
  std::vector<std::string> filterTexts() const {
    std::vector<std::string> texts;
    // Reads no further than filterCount, so entries beyond the count do not appear in the result.
    for (int i = 0; i < catalog.dosFilters.filterCount; ++i) {
      const catalog::FileEntry& f = catalog.dosFilters.filters[static_cast<std::size_t>(i)];
      texts.push_back(catalog::joinFileName(f.name, f.ext));
    }
    return texts;
  }

  // Members are built in the order declared. colors must come before box and lists, which call
  // currentColors() on it, and dialogs comes after the objects it is given.
  CurrentColors colors{screen};
  messages::MessageBox box{screen, keyboard, dos, colors.currentColors()};
  PickLists lists{screen, keyboard, colors.currentColors()};
  messages::PickListMessages listMessages{box};
  RecordingHelp help;
  catalog::DiskCatalog catalog;
  settings::Settings settings;
  catalog::NameDateText nameDateText{dos};
  label::LabelList labels{tp.heap, box, catalog, settings, nameDateText};
  CountingComposer composer;
  printing::PrintEngineState engine;
  printing::PrinterCodes codes{settings, engine, box, tp.heap};
  FakeCodeEditor editor;
  SettingsDialogs dialogs{screen,   keyboard, lineEditor, colors, box,      lists,
                          settings, catalog,  labels,     composer, codes};
  bool commentsPresent = false;
  int mainScreenDraws = 0;
  std::vector<CellGrid> shots;
  CellGrid before;
};

// ---------------------------------------------------------------- filter texts

struct FilterTextCase {
  std::string text;
  // A stored text is 12 characters long, padded with blanks: room for an 8-character name, the dot
  // and a 3-character extension.
  std::optional<std::string> stored;  // none: refused
  friend void PrintTo(const FilterTextCase& c, std::ostream* os) {
    using platform::testing::quotedText;
    *os << quotedText(c.text) << (c.stored ? " -> " + quotedText(*c.stored) : " refused");
  }
};

class FilterTextTest : public ::testing::TestWithParam<FilterTextCase> {};

TEST_P(FilterTextTest, IsAcceptedNormalisedOrRefused) {
  std::string normalised = "untouched";
  // The normalised text is looked at only for an accepted filter; what a refused one leaves in it
  // is not part of the test.
  const bool valid = validFilterText(GetParam().text, normalised);
  ASSERT_EQ(valid, GetParam().stored.has_value());
  if (valid) {
    EXPECT_EQ(normalised, *GetParam().stored);
  }
}

// Accepted texts lose their outer blanks, turn to upper case and are padded to 12; an empty or
// blank field is accepted as 12 blanks. Refused are a star before the end of a part, an extension
// without a name, a name over 8 or an extension over 3 characters, a blank inside, a second dot,
// and certain characters. The literal with \x01 is split in two because a hex escape takes in
// every hex digit after it, and the B would become part of the number.
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterTextTest,
    ::testing::Values(FilterTextCase{"*.BAK", "*.BAK       "}, FilterTextCase{"*.bak", "*.BAK       "},
                      FilterTextCase{"  *.bak  ", "*.BAK       "}, FilterTextCase{"A?C.T?T", "A?C.T?T     "},
                      FilterTextCase{"ABCDEFGH.TXT", "ABCDEFGH.TXT"}, FilterTextCase{"A*.*", "A*.*        "},
                      FilterTextCase{"README", "README      "}, FilterTextCase{"?", "?           "},
                      FilterTextCase{"DATA.", "DATA.       "},
                      FilterTextCase{"            ", "            "}, FilterTextCase{"", "            "},
                      FilterTextCase{"B*K", std::nullopt}, FilterTextCase{"**", std::nullopt},
                      FilterTextCase{"*A", std::nullopt}, FilterTextCase{"A.B*C", std::nullopt},
                      FilterTextCase{".TXT", std::nullopt}, FilterTextCase{"ABCDEFGHI", std::nullopt},
                      FilterTextCase{"ABC.DEFG", std::nullopt}, FilterTextCase{"A B", std::nullopt},
                      FilterTextCase{"A.B.C", std::nullopt}, FilterTextCase{"A+B", std::nullopt},
                      FilterTextCase{"A\"B", std::nullopt}, FilterTextCase{"A|B", std::nullopt},
                      FilterTextCase{"A[1]", std::nullopt}, FilterTextCase{"A\\B", std::nullopt},
                      FilterTextCase{"A\x01" "B", std::nullopt}, FilterTextCase{"A\xFF", std::nullopt}));

// A part is the name or the extension alone, so a dot is refused here although a whole filter may
// contain one. An empty part passes; the rule that an extension needs a name belongs to
// validFilterText, as the ".TXT" case above shows.
TEST(FilterPartTest, AStarOnlyAsTheLastCharacterAndAQuestionMarkAnywhere) {
  EXPECT_TRUE(checkFilterPart(""));
  EXPECT_TRUE(checkFilterPart("*"));
  EXPECT_TRUE(checkFilterPart("??*"));
  EXPECT_TRUE(checkFilterPart("\x80\xE1"));  // accented letters are name characters
  EXPECT_FALSE(checkFilterPart("*?"));
  EXPECT_FALSE(checkFilterPart("A."));
  EXPECT_FALSE(checkFilterPart("A:"));
}

// ---------------------------------------------------------------- filter table

TEST_F(SettingsDialogsTest, TheFilterTableShowsEveryRowWithTheCurrentOneHighlighted) {
  setFilters({{"*", "BAK"}, {"A?C", "T?T"}});
  type({});
  // filterDialog works in a list window that is already open. settingsDialog is not used for this,
  // so the test opens list 6 itself.
  ASSERT_TRUE(lists.openDialogList(6, "Set DOS filename filters"));
  EXPECT_THROW(dialogs.filterDialog(), platform::testing::KeyScriptExhausted);
  const CellGrid& g = shots.back();
  const std::vector<std::string> texts = {"*.BAK       ", "A?C.T?T     "};
  for (int row = 1; row <= 11; ++row) {
    // The number takes four cells, " 1. " or "10. ", in columns 27 to 30. The text follows in 31
    // to 42 and seven blanks in 43 to 49, which together fill the 23 cells of the left column.
    const std::string number = (row < 10 ? " " : "") + std::to_string(row) + ". ";
    const std::string text = row <= 2 ? texts[static_cast<std::size_t>(row - 1)] : std::string(12, ' ');
    SCOPED_TRACE(row);
    EXPECT_TRUE(rowShows(g, 6 + row, 27, number, kColour6));
    EXPECT_TRUE(rowShows(g, 6 + row, 31, text, row == 1 ? kColour7 : kColour6));
    EXPECT_TRUE(rowShows(g, 6 + row, 43, std::string(7, ' '), kColour4)) << "the rest of the left column";
  }
  EXPECT_EQ(g.at(7, 31).character, '*');
  EXPECT_EQ(tp.presenter.shown().cursorShape, platform::CursorShape::Block) << "editing in insert mode";
}

TEST_F(SettingsDialogsTest, ALowerCaseFilterIsShownInUpperCaseOnceTheRowIsLeft) {
  std::vector<std::uint16_t> keys;
  typeText("*.bak", keys);
  keys.push_back(kDown);
  type(keys);
  ASSERT_TRUE(lists.openDialogList(6, "Set DOS filename filters"));
  // The script ends after Down, so the table is still open when the exception comes and the screen
  // shows the row just left.
  EXPECT_THROW(dialogs.filterDialog(), platform::testing::KeyScriptExhausted);
  EXPECT_TRUE(rowShows(screen.image().cells, 7, 31, "*.BAK       ", kColour6));
  EXPECT_TRUE(rowShows(screen.image().cells, 8, 31, std::string(12, ' '), kColour7)) << "row 2 is current";
  // The list's choice follows the cursor, which is how the table knows its current row.
  EXPECT_EQ(lists.list(6).choice, 2);
  EXPECT_EQ(catalog.dosFilters.filterCount, 0) << "nothing is taken before F10";
}

TEST_F(SettingsDialogsTest, F10TakesTheFilledRowsInOrderAndComposes) {
  std::vector<std::uint16_t> keys{kDown};
  typeText("*.tmp", keys);
  // Three more Downs go from row 2 to row 5, leaving rows 3 and 4 empty, so the result shows that
  // gaps are closed up when the rows are taken.
  keys.insert(keys.end(), {kDown, kDown, kDown});
  typeText(" a?c.t?t", keys);
  keys.push_back(kF10);
  type(keys);
  dialogs.settingsDialog(1);
  EXPECT_EQ(filterTexts(), (std::vector<std::string>{"*.TMP", "A?C.T?T"})) << "row 2 first, row 1 empty";
  const catalog::FileEntry& first = catalog.dosFilters.filters[0];
  EXPECT_EQ(first.name, "*");
  EXPECT_EQ(first.ext, "TMP");
  // The entries are of the same type as the catalog's files, so the fields a filter has no use for
  // are checked to be zero or false.
  EXPECT_EQ(first.order, 0);
  EXPECT_FALSE(first.isDirectory);
  EXPECT_EQ(first.timestamp, 0u);
  EXPECT_EQ(composer.composes, 1);
  EXPECT_TRUE(sameCells(screen.image().cells, before)) << "the window is gone";
  EXPECT_EQ(lists.list(6).choice, 5) << "the dialog remembers its row";
}

TEST_F(SettingsDialogsTest, EscAfterEditingSeveralRowsLeavesTheFiltersAsTheyWere) {
  setFilters({{"*", "BAK"}, {"OLD", ""}});
  // Row 1 is emptied, row 2 altered and row 3 newly filled, one edit of each kind, so that Esc has
  // to drop all three.
  std::vector<std::uint16_t> keys{kCtrlY};  // the field emptied
  keys.push_back(kDown);
  typeText("X", keys);
  keys.insert(keys.end(), {kDown});
  typeText("NEW.*", keys);
  keys.push_back(kEsc);
  type(keys);
  dialogs.settingsDialog(1);
  EXPECT_EQ(filterTexts(), (std::vector<std::string>{"*.BAK", "OLD"}));
  EXPECT_EQ(composer.composes, 0);
  EXPECT_TRUE(sameCells(screen.image().cells, before));
}

TEST_F(SettingsDialogsTest, AnInvalidRowSaysSoAndStaysCurrentWithItsText) {
  std::vector<std::uint16_t> keys;
  typeText("b*k", keys);
  keys.push_back(kDown);
  // The message box throws away keys typed before it opened, so without the pause the Enter would
  // be lost and the script would run out.
  keys.push_back(kPause);
  keys.push_back(kEnter);  // answers the message
  // The refused Down leaves the cursor behind "b*k". Two Backspaces take off the k and the star,
  // and F10 then accepts the remaining "b", stored as "B".
  keys.push_back(kBackspace);
  keys.push_back(kBackspace);
  keys.push_back(kF10);
  type(keys);
  dialogs.settingsDialog(1);
  EXPECT_TRUE(messageShown(kInvalidFilterMessage));
  EXPECT_FALSE(box.errorShown) << "the dialog goes on after the message";
  EXPECT_EQ(filterTexts(), (std::vector<std::string>{"B"})) << "edited on from where the cursor was";
  EXPECT_EQ(composer.composes, 1);
}

TEST_F(SettingsDialogsTest, F10AsksBeforeFiltersThatMayLoseCommentsInASingleColumn) {
  settings.labelFormat = settings::LabelFormat::SingleColumn;
  commentsPresent = true;
  std::vector<std::uint16_t> keys;
  typeText("*.BAK", keys);
  // N returns to the table with its text kept. F1 proves this, because the topic recorded is the
  // table's "Fltr" and not the warning's "ComW"; the second F10 then asks again. No pause is
  // needed, since the warning box reads keys already typed.
  keys.insert(keys.end(), {kF10, charKey('n'), kF1, kF10, charKey('y')});
  type(keys);
  dialogs.settingsDialog(1);
  EXPECT_EQ(filterTexts(), (std::vector<std::string>{"*.BAK"})) << "taken after the second F10's Y";
  EXPECT_EQ(composer.composes, 1);
  EXPECT_EQ(help.topics, (std::vector<std::string>{"Fltr"}));
}

TEST_F(SettingsDialogsTest, FiltersInMultipleColumnsNeverAsk) {
  // labelFormat is left as Settings starts it, and the test relies on that being multiple columns.
  // Had the warning come up, the script would have no key for it and the test would end in an
  // exception.
  commentsPresent = true;
  std::vector<std::uint16_t> keys;
  typeText("*.BAK", keys);
  keys.push_back(kF10);
  type(keys);
  dialogs.settingsDialog(1);
  EXPECT_FALSE(warningShown());
  EXPECT_EQ(composer.composes, 1);
}

// -------------------------------------------------- accept and refuse matrix

struct ChangeCase {
  std::string name;
  int item;                     // Settings-menu item
  settings::LabelFormat format;
  settings::LabelSize size;
  bool sequence;
  bool comments;
  // Items count from 1, and for formats and sizes the item number is also the value of the
  // enumerator.
  int chosen;                   // item picked in the list
  // A wrong decision to ask shows up either way: an unexpected warning runs out of keys, and a
  // missing one leaves the answer unread.
  std::optional<char> answer;   // the key for the warning; none: it must not be asked
  // False also for picking the item already in force: nothing is refused, but nothing is composed
  // either.
  bool accepted;
  friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class ChangeMatrixTest : public SettingsDialogsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeMatrixTest, AsksOnlyWhenCommentsMayBeLostAndPutsARefusedChoiceBack) {
  const ChangeCase& c = GetParam();
  settings.labelFormat = c.format;
  settings.labelSize = c.size;
  lists.list(13).choice = static_cast<std::uint8_t>(c.format);
  // For a 3.5-inch case this is deliberately out of step with labelSize, which is 2. The dialog
  // must set the choice to 2 on opening, or a refusal would put back the wrong item.
  lists.list(10).choice = 1;  // the size list is brought into line with labelSize when it opens
  catalog.sequenceMode = c.sequence;
  commentsPresent = c.comments;
  std::vector<std::uint16_t> keys = pick(c.chosen);
  if (c.answer) keys.push_back(charKey(*c.answer));
  type(keys);
  const int list = settingsDialogEntries[static_cast<std::size_t>(c.item - 1)].pickList;
  // Worked out before the dialog runs. For list 10 the choice is stale at this point, so the value
  // to be restored comes from the size; with the 3.5-inch size it is 2 and not the 1 set above.
  const std::uint8_t old = list == 10 ? static_cast<std::uint8_t>(c.size) : lists.list(list).choice;

  dialogs.settingsDialog(c.item);

  EXPECT_EQ(warningShown(), c.answer.has_value());
  EXPECT_EQ(tp.keys.remaining(), 0u);
  EXPECT_EQ(lists.list(list).choice, c.accepted ? c.chosen : old);
  EXPECT_EQ(composer.composes, c.accepted ? 1 : 0);
  switch (list) {
    // Item 1 shows the file names and item 2 hides them. A refused change must leave the setting
    // at true, the value it starts with.
    case 7: EXPECT_EQ(settings.showFileNames, c.accepted ? c.chosen == 1 : true); break;
    case 10: EXPECT_EQ(static_cast<int>(settings.labelSize), c.accepted ? c.chosen : static_cast<int>(c.size)); break;
    case 13: EXPECT_EQ(static_cast<int>(settings.labelFormat), c.accepted ? c.chosen : static_cast<int>(c.format)); break;
    default: break;
  }
  EXPECT_TRUE(sameCells(screen.image().cells, before));
}

using F = settings::LabelFormat;
using S = settings::LabelSize;
constexpr F kMulti = F::MultipleColumns, kSingle = F::SingleColumn, kDated = F::SingleDatedColumn;
constexpr S k525 = S::FiveQuarterInch, k35 = S::ThreeHalfInch;

// With comments present, hiding names asks in both single-column formats, and a format change asks
// unless it goes from dated to single. Going from 5.25 to 3.5 inch asks in a single column but not
// in multiple columns; going back asks in sequence mode, even in multiple columns. Without
// comments no case asks. Answers are tried in both cases of the letter, and '\x1B', Esc, refuses
// like N.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeMatrixTest,
    ::testing::Values(
        // File names (item 2, list 7): multiple columns never ask.
        ChangeCase{"NamesOffMultipleWithComments", 2, kMulti, k525, false, true, 2, std::nullopt, true},
        ChangeCase{"NamesOffSingleNoComments", 2, kSingle, k525, false, false, 2, std::nullopt, true},
        ChangeCase{"NamesOffSingleCommentsN", 2, kSingle, k525, false, true, 2, 'N', false},
        ChangeCase{"NamesOffDatedCommentsY", 2, kDated, k525, false, true, 2, 'y', true},
        ChangeCase{"NamesUnchanged", 2, kSingle, k525, false, true, 1, std::nullopt, false},
        // Format (item 3, list 13): dated to single never asks.
        ChangeCase{"DatedToSingleWithComments", 3, kDated, k525, false, true, 2, std::nullopt, true},
        ChangeCase{"SingleToDatedCommentsN", 3, kSingle, k525, false, true, 3, 'n', false},
        ChangeCase{"SingleToDatedCommentsY", 3, kSingle, k525, false, true, 3, 'Y', true},
        ChangeCase{"MultiToSingleNoComments", 3, kMulti, k525, false, false, 2, std::nullopt, true},
        ChangeCase{"MultiToSingleCommentsEsc", 3, kMulti, k525, false, true, 2, '\x1B', false},
        ChangeCase{"DatedToMultiCommentsY", 3, kDated, k525, false, true, 1, 'Y', true},
        ChangeCase{"FormatUnchanged", 3, kSingle, k525, false, true, 2, std::nullopt, false},
        // Disk size (item 5, list 10).
        ChangeCase{"From35To525SingleWithComments", 5, kSingle, k35, false, true, 1, std::nullopt, true},
        ChangeCase{"From525To35MultipleWithComments", 5, kMulti, k525, false, true, 2, std::nullopt, true},
        ChangeCase{"From525To35SingleCommentsN", 5, kSingle, k525, false, true, 2, 'N', false},
        ChangeCase{"From525To35SingleCommentsY", 5, kSingle, k525, false, true, 2, 'y', true},
        ChangeCase{"From525To35SingleNoComments", 5, kSingle, k525, false, false, 2, std::nullopt, true},
        ChangeCase{"From35To525InSequenceCommentsN", 5, kMulti, k35, true, true, 1, 'n', false},
        ChangeCase{"From35To525InSequenceNoComments", 5, kMulti, k35, true, false, 1, std::nullopt, true},
        ChangeCase{"SizeUnchanged", 5, kSingle, k35, false, true, 2, std::nullopt, false}));

TEST_F(SettingsDialogsTest, TheDiskSizeListOpensOnTheSizeInForceAndAChangeIsRememberedForTheDrive) {
  settings.labelSize = S::ThreeHalfInch;  // a read changed it, not the list
  lists.list(10).choice = 1;
  catalog.catalogDrive = 2;
  // Enter alone takes the item the list opens on. If the list had opened on its stale choice 1,
  // this would count as a change to 5.25 inch and compose the label.
  type({kEnter});
  dialogs.settingsDialog(5);
  EXPECT_EQ(lists.list(10).choice, 2) << "Enter accepted the size in force";
  EXPECT_EQ(composer.composes, 0);

  type(pick(1));
  dialogs.settingsDialog(5);
  EXPECT_EQ(settings.labelSize, S::FiveQuarterInch);
  // Drives count from 1 and the array from 0, so drive 2 is the second element; it receives 1, the
  // number of the size just chosen. The other drives stay at 0.
  EXPECT_EQ(catalog.driveDiskSizes, (std::array<std::uint8_t, 5>{0, 1, 0, 0, 0}));
  EXPECT_EQ(composer.composes, 1);
}

TEST_F(SettingsDialogsTest, ASortChangeComposesAndEscChangesNothing) {
  // Esc comes first so that the compose counted at the end can only belong to the second call.
  type({kEsc});
  dialogs.settingsDialog(4);
  EXPECT_EQ(composer.composes, 0);
  type(pick(3));
  dialogs.settingsDialog(4);
  EXPECT_EQ(settings.sortMethod, settings::SortMethod::ByDate);
  EXPECT_EQ(composer.composes, 1);
  EXPECT_FALSE(warningShown()) << "a sort keeps every file's line";
}

TEST_F(SettingsDialogsTest, AColourSetIsSelectedAndTheMainScreenRedrawnWithoutComposing) {
  type(pick(5));
  dialogs.settingsDialog(6);
  EXPECT_EQ(colors.colorSetChoice(), 5);
  // The same object is asked for its colours again after the dialog, so this checks the set in
  // force and not just the recorded choice.
  EXPECT_EQ(colors.currentColors(), ui::testing::expectedColors(5));
  EXPECT_EQ(screen.state().textAttr, ui::testing::expectedColors(5)[0]);
  EXPECT_EQ(mainScreenDraws, 1);
  EXPECT_EQ(composer.composes, 0);
}

TEST_F(SettingsDialogsTest, TheScreenSpeedSetsSnowCheckWithoutComposing) {
  // No Enter follows, so a list that waited for one would run out of keys. The small s and the
  // capital F also show that the case of the letter does not matter.
  type({charKey('s')});  // first-character selection picks "Slow" at once
  dialogs.settingsDialog(7);
  EXPECT_TRUE(screen.state().snowCheck);
  type({charKey('F')});
  dialogs.settingsDialog(7);
  EXPECT_FALSE(screen.state().snowCheck);
  EXPECT_EQ(composer.composes, 0);
  EXPECT_EQ(mainScreenDraws, 0);
}

// ---------------------------------------------------------------- drawing

TEST_F(SettingsDialogsTest, TheFormatDialogIsDrawnCellByCell) {
  settings.labelFormat = kSingle;
  lists.list(13).choice = 2;
  type({});
  EXPECT_THROW(dialogs.settingsDialog(3), platform::testing::KeyScriptExhausted);

  // Starts from the untouched background, so cells outside the window are compared as well. Later
  // puts overwrite earlier ones: frame and blanks first, then the arrows and items in their own
  // colours.
  CellGrid expected = before;
  // The cast to an unsigned byte is needed because char may be signed, and the frame characters
  // lie above 127.
  const auto put = [&](int row, int column, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
      expected.at(row, column + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), attr};
  };
  // Window lines 1..17 on rows 4..20, columns 26..67: frame characters in
  // colour 4, the inside in colour 4 too.
  const std::string rule23(23, kHorizontal), rule16(16, kHorizontal), blank23(23, ' '), blank16(16, ' ');
  const std::string title = std::string(10, ' ') + "Select label format" + std::string(11, ' ');
  const std::vector<std::string> lines = {
      kTopLeft + std::string(40, kHorizontal) + kTopRight,
      kVertical + title + kVertical,
      kTeeLeft + rule23 + kTeeDown + rule16 + kTeeRight,
      kVertical + blank23 + kVertical + blank16 + kVertical,
      kVertical + blank23 + kVertical + blank16 + kVertical,
      kVertical + blank23 + kVertical + blank16 + kVertical,
      kTeeLeft + rule23 + kTeeRight + blank16 + kVertical,  // the separator under the third item
      kVertical + blank23 + kVertical + " <Esc> - Cancel " + kVertical,
      kVertical + blank23 + kVertical + " <F10> - Accept " + kVertical,
      kVertical + blank23 + kVertical + blank16 + kVertical,
      kVertical + blank23 + kVertical + blank16 + kVertical,
      kVertical + blank23 + kVertical + blank16 + kVertical,
      kVertical + blank23 + kVertical + blank16 + kVertical,
      kVertical + blank23 + kVertical + blank16 + kVertical,
      kTeeLeft + rule23 + kTeeUp + rule16 + kTeeRight,
      kVertical + std::string("       Use \x18 and \x19 to move cursor       ") + kVertical,
      kBottomLeft + std::string(40, kHorizontal) + kBottomRight,
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Guards the expected picture itself: a line of the wrong length would shift or leave out
    // cells and look like a fault in the dialog.
    ASSERT_EQ(lines[i].size(), 42u) << i;
    put(4 + static_cast<int>(i), 26, lines[i], kColour4);
  }
  // Column 38 is the frame at 26, then 7 blanks and "Use " in 27 to 37. The second arrow stands 6
  // cells further on, after " and ".
  put(19, 38, "\x18", kColour5);
  put(19, 44, "\x19", kColour5);
  put(7, 27, " Multiple columns      ", kColour6);
  // Items fill the whole 23-cell column, so the highlight on item 2, the current choice, reaches
  // from frame to frame.
  put(8, 27, " Single column         ", kColour7);
  put(9, 27, " Single dated column   ", kColour6);
  EXPECT_TRUE(sameCells(shots.back(), expected));
}

TEST_F(SettingsDialogsTest, TheWarningBoxIsDrawnCellByCellAndThenPutBack) {
  type({charKey('N')});
  EXPECT_FALSE(dialogs.confirmCommentsLoss());
  ASSERT_FALSE(shots.empty());

  CellGrid expected = before;
  const auto put = [&](int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      expected.at(row, column + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), kColour0};
  };
  // The box is 61 cells wide, columns 10 to 70, with 59 inside. " Warning " has 9, which leaves 25
  // on each side, so it starts at 11 + 25 = 36.
  put(22, 10, kTopLeft + std::string(59, kHorizontal) + kTopRight);
  put(22, 36, " Warning ");
  put(23, 10, std::string(1, kVertical));
  put(23, 11, " Comments may be lost or truncated.  OK to proceed (Y/N) ? ");
  put(23, 70, std::string(1, kVertical));
  put(24, 10, kBottomLeft + std::string(59, kHorizontal) + kBottomRight);
  // Comparing the first shot means that nothing may be presented before the box is complete.
  EXPECT_TRUE(sameCells(shots.front(), expected));
  EXPECT_TRUE(sameCells(screen.image().cells, before));
  EXPECT_EQ(tp.heap.used(), 0u) << "the saved cells are freed";
}

TEST_F(SettingsDialogsTest, TheTitleFieldIsDrawnWithTheTitleInForce) {
  catalog.labelTitle = "BACKUP";
  type({});
  ASSERT_TRUE(lists.openDialogList(9, kTitleTitle));
  EXPECT_THROW(dialogs.titleDialog(), platform::testing::KeyScriptExhausted);
  // The field is 23 cells wide, so 6 letters are followed by 17 blanks, and the whole field
  // carries the highlight colour.
  EXPECT_TRUE(rowShows(shots.back(), 7, 27, "BACKUP" + std::string(17, ' '), kColour7));
  EXPECT_TRUE(rowShows(shots.back(), 5, 27, "              Enter title               ", kColour4));
}

// ---------------------------------------------------------------- the warning's keys

struct AnswerCase {
  std::vector<std::uint16_t> keys;
  bool answer;
  // Beeps expected, one for each key the warning does not accept.
  int bells;
  std::vector<std::string> help;
  // The keys typed, by name.
  friend void PrintTo(const AnswerCase& c, std::ostream* os) {
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      const std::uint16_t key = c.keys[i];
      *os << (i > 0 ? " " : "");
      // Named keys are tested before the character range, so one that falls in that range is still
      // printed by name. The F1 case below reads "F1 n".
      if (key == kEnter) *os << "Enter";
      else if (key == kEsc) *os << "Esc";
      else if (key == kSpace) *os << "Space";
      else if (key == kF1) *os << "F1";
      else if (key == kF10) *os << "F10";
      else if (key > 256) *os << static_cast<char>(key - 256);
      else *os << "scan code " << key;
    }
  }
};

class WarningKeysTest : public SettingsDialogsTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(WarningKeysTest, YesNoEscHelpAndBeeps) {
  type(GetParam().keys);
  EXPECT_EQ(dialogs.confirmCommentsLoss(), GetParam().answer);
  EXPECT_EQ(tp.keys.remaining(), 0u);
  EXPECT_EQ(tp.presenter.bells(), GetParam().bells);
  EXPECT_EQ(help.topics, GetParam().help);
  EXPECT_TRUE(sameCells(screen.image().cells, before));
}

// Enter is among the keys that only beep, so the warning has no default answer. F1 neither beeps
// nor answers: the box waits on and takes the n after it.
INSTANTIATE_TEST_SUITE_P(
    Keys, WarningKeysTest,
    ::testing::Values(AnswerCase{{kUpperY}, true, 0, {}}, AnswerCase{{kLowerY}, true, 0, {}},
                      AnswerCase{{kUpperN}, false, 0, {}}, AnswerCase{{kLowerN}, false, 0, {}},
                      AnswerCase{{kEsc}, false, 0, {}},
                      AnswerCase{{kEnter, kSpace, charKey('x'), kF10, kUpperY}, true, 4, {}},
                      AnswerCase{{kF1, kLowerN}, false, 0, {"ComW"}}));

// ---------------------------------------------------------------- printer and port

TEST_F(SettingsDialogsTest, ChoosingAModelPutsItsCodesInForceAndForgetsThePrinter) {
  // Set beforehand so that the test can see it cleared: a newly chosen model must be initialised
  // again before it prints.
  engine.printerInitialised = true;
  type({kDown, kEnter});  // opens on model 10
  dialogs.printerDialog();
  EXPECT_EQ(settings.printer, 11);
  EXPECT_EQ(lists.list(12).choice, 11);
  EXPECT_FALSE(engine.printerInitialised);
  EXPECT_EQ(editor.runs, 0);
  EXPECT_TRUE(sameCells(screen.image().cells, before));
}

TEST_F(SettingsDialogsTest, ACancelledCodeEditorPutsThePrinterListBackOnTheModelInForce) {
  engine.printerInitialised = true;
  // Home goes to item 1, the entry that runs the code editor, and the editor cancels by default.
  // The list has already moved to 1 by then, so it has to be put back on 10.
  type({kHome, kEnter});
  dialogs.printerDialog();
  EXPECT_EQ(editor.runs, 1);
  EXPECT_EQ(settings.printer, 10);
  EXPECT_EQ(lists.list(12).choice, 10);
  EXPECT_TRUE(engine.printerInitialised) << "nothing changed";

  editor.accept = true;
  // F10 accepts the current item just as Enter does.
  type({kHome, kF10});
  dialogs.printerDialog();
  EXPECT_EQ(settings.printer, 1);
  EXPECT_EQ(lists.list(12).choice, 1);
}

TEST_F(SettingsDialogsTest, ChoosingAPortForgetsThePrinterAndEscKeepsIt) {
  engine.printerInitialised = true;
  type({kEsc});
  dialogs.portDialog();
  EXPECT_TRUE(engine.printerInitialised);
  // End goes to the last item, the fifth, and Up to the fourth, which is Com1.
  type({kEnd, kUp, kEnter});
  dialogs.portDialog();
  EXPECT_EQ(settings.port, settings::PrinterPort::Com1);
  EXPECT_EQ(lists.list(11).choice, 4);
  EXPECT_FALSE(engine.printerInitialised);
}

// ---------------------------------------------------------------- title

TEST_F(SettingsDialogsTest, ATitleOfTwentyThreeCharactersFillsTheFieldAndTrailingBlanksAreDropped) {
  std::vector<std::uint16_t> keys;
  // The letters A to W are 23, exactly the width of the field, so a field one cell too short would
  // lose the W.
  typeText("ABCDEFGHIJKLMNOPQRSTUVW", keys);
  keys.push_back(kF10);
  type(keys);
  // The list window is opened once and stays open for all three titleDialog calls; the test closes
  // it at the end.
  ASSERT_TRUE(lists.openDialogList(9, kTitleTitle));
  dialogs.titleDialog();
  EXPECT_EQ(catalog.labelTitle, "ABCDEFGHIJKLMNOPQRSTUVW");

  // The field opens with the title in force, so the full title is cleared to make an empty field
  // for the next text.
  catalog.labelTitle.clear();
  keys = {kF1};
  typeText("AB  ", keys);
  keys.push_back(kEnter);
  type(keys);
  dialogs.titleDialog();
  EXPECT_EQ(catalog.labelTitle, "AB") << "the blanks typed at the end are dropped";
  EXPECT_EQ(help.topics, (std::vector<std::string>{"Titl"}));

  type({charKey('Z'), kEsc});
  dialogs.titleDialog();
  EXPECT_EQ(catalog.labelTitle, "AB") << "Esc keeps the title";
  lists.closePickList(lists.list(9));
}

// ---------------------------------------------------------------- memory

TEST_F(SettingsDialogsTest, NoMemoryForADialogWindowShowsTheMessageAndRunsNothing) {
  // Items 1 to 7 are those of the Settings menu; 8 and 9 are this test's own numbers for the
  // printer and port dialogs.
  for (int item = 1; item <= 9; ++item) {
    SCOPED_TRACE(item);
    // Without this the message found could be one from an earlier round.
    shots.clear();
    // A dialog window saves 17 rows of 42 cells at 2 bytes each, 1428 bytes, so 100 are far too
    // few. The budget is counted from what is in use now, which holds even if an earlier round
    // left something allocated.
    tp.heap.setBudget(tp.heap.used() + 100);  // less than a dialog window's cells, enough for the message box's row
    // The pause is measured from the present clock in each round, so the Enter arrives after the
    // message box has emptied the keyboard.
    type({kPause, kEnter});
    if (item <= 7)
      dialogs.settingsDialog(item);
    else if (item == 8)
      dialogs.printerDialog();
    else
      dialogs.portDialog();
    EXPECT_TRUE(messageShown("Memory is full, operation cannot proceed"));
    EXPECT_TRUE(box.errorShown);
    // Cleared by the test so that the next round has to set it again.
    box.errorShown = false;
    EXPECT_EQ(tp.keys.remaining(), 0u);
    EXPECT_EQ(composer.composes, 0);
  }
}

TEST_F(SettingsDialogsTest, NoMemoryForTheWarningRefusesTheChange) {
  settings.labelFormat = kSingle;
  lists.list(13).choice = 2;
  commentsPresent = true;
  // After the window's 1428 bytes only 100 are left, while the warning must save 3 rows of 61
  // cells, 366 bytes. The dialog therefore opens and the change fails only when it comes to
  // asking.
  tp.heap.setBudget(tp.heap.used() + 17 * 42 * 2 + 100);  // the dialog window, not the warning's 3 rows
  std::vector<std::uint16_t> keys = pick(3);
  keys.insert(keys.end(), {kPause, kEnter});
  type(keys);
  dialogs.settingsDialog(3);
  EXPECT_TRUE(messageShown("Memory is full, operation cannot proceed"));
  EXPECT_FALSE(warningShown());
  // A question that cannot be asked counts as answered with No: the setting stays as it was and
  // the list goes back from item 3 to 2.
  EXPECT_EQ(settings.labelFormat, kSingle);
  EXPECT_EQ(lists.list(13).choice, 2);
  EXPECT_EQ(composer.composes, 0);
  EXPECT_EQ(tp.keys.remaining(), 0u);
  // Without memory for its box either, the message stood on row 25, which it leaves blank.
  CellGrid expected = before;
  for (int column = 1; column <= 80; ++column) expected.at(25, column) = Cell{' ', kColour0};
  EXPECT_TRUE(sameCells(screen.image().cells, expected));
}

TEST_F(SettingsDialogsTest, NoMemoryForTheWarningKeepsTheFilterTableOpen) {
  settings.labelFormat = kSingle;
  commentsPresent = true;
  tp.heap.setBudget(tp.heap.used() + 17 * 42 * 2 + 100);
  std::vector<std::uint16_t> keys;
  typeText("*.BAK", keys);
  // Enter answers the memory message, and the Esc after it is read by the table, which is still
  // open. Had the table closed with the message, Esc would remain unread and the check on the
  // remaining keys would fail.
  keys.insert(keys.end(), {kF10, kPause, kEnter, kEsc});
  type(keys);
  dialogs.settingsDialog(1);
  EXPECT_TRUE(messageShown("Memory is full, operation cannot proceed"));
  EXPECT_EQ(catalog.dosFilters.filterCount, 0);
  EXPECT_EQ(composer.composes, 0);
  EXPECT_EQ(tp.keys.remaining(), 0u);
}

}  // namespace
}  // namespace shell
