#include "shell/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/screen_assertions.h"
#include "printing/code_sets.h"
#include "platform/testing/temp_directory.h"
#include "platform/disk/drive_factory.h"
#include "platform/pc_keys.h"
#include "platform/testing/test_platform.h"
#include "shell/menu_bar.h"
#include "shell/title_screen.h"
#include "ui/testing/expected_color_sets.h"
#include "ui/testing/expected_printer_models.h"

namespace shell {
namespace {

using ui::ColorSet;
using ui::testing::expectedColors;

using platform::Cell;
using platform::CellGrid;
using platform::CursorShape;
using platform::ScreenImage;
using platform::testing::KeyScriptExhausted;
using platform::testing::rowText;
using platform::testing::sameCells;
using platform::testing::TempDirectory;
using platform::testing::TempWorkingDirectory;
using platform::testing::TestPlatform;

constexpr std::uint16_t kF6 = 64;

// The title screen as its layout describes it, in colour set `set`: the
// whole screen in colour 4, a frame from (col 11, row 8) to (col 70, row 18),
// a band in colour 3 over columns 12-69 of rows 10-12, the name centred in
// the band's 58 columns on row 11, the version at row 14 column 35 and the
// notice centred in the 54 columns from row 15 column 14.
CellGrid expectedTitleScreen(const ColorSet& colors) {
  CellGrid g;
  for (int i = 0; i < CellGrid::kCellCount; ++i) g[i] = Cell{' ', colors[4]};
  auto put = [&](int row, int column, std::string_view text, std::uint8_t attr) {
    for (char ch : text) g.at(row, column++) = Cell{static_cast<std::uint8_t>(ch), attr};
  };
  put(8, 11, "\xD5" + std::string(58, '\xCD') + "\xB8", colors[4]);
  for (int row = 9; row <= 17; ++row) {
    put(row, 11, "\xB3", colors[4]);
    put(row, 70, "\xB3", colors[4]);
  }
  put(18, 11, "\xD4" + std::string(58, '\xCD') + "\xBE", colors[4]);
  for (int row = 10; row <= 12; ++row)
    for (int column = 12; column <= 69; ++column) g.at(row, column).attribute = colors[3];
  put(11, 12 + (58 - 9) / 2, "Quillabel", colors[3]);
  put(14, 35, "Version A.00", colors[4]);
  put(15, 14 + (54 - static_cast<int>(kNoticeLine.size())) / 2, kNoticeLine, colors[4]);
  return g;
}

// The main screen: cleared in colour 0, row 1 in colour 1 with the six
// items, and below it the empty label composed at start-up: a 5.25-inch
// page (line 0 on row 8, text from column 9, each row framed by a blank on
// either side in colour 3) with no title, the header templates with only
// the date (1 January 1990, the test clock's day, in the built-in country
// format), the rule on row 11, "Comments:" on line 3 (row 12), blank lines
// down to row 18 and the status row 19 offering the next page at column 45.
CellGrid expectedMainScreen(const ColorSet& colors) {
  CellGrid g;
  for (int i = 0; i < CellGrid::kCellCount; ++i) g[i] = Cell{' ', colors[0]};
  for (int column = 1; column <= 80; ++column) g.at(1, column).attribute = colors[1];
  const std::pair<const char*, int> items[] = {{"F1-Help", 2},     {"F2-Read", 11},  {"F3-Print", 20},
                                               {"F4-Settings", 30}, {"F5-Other", 43}, {"F6-Quit", 53}};
  for (auto [text, column] : items)
    for (const char* p = text; *p != '\0'; ++p) g.at(1, column++).character = static_cast<std::uint8_t>(*p);

  for (int row = 8; row <= 18; ++row)
    for (int column = 8; column <= 73; ++column) g.at(row, column).attribute = colors[3];
  auto put = [&](int row, int textColumn, std::string_view text) {
    for (char ch : text) g.at(row, 8 + textColumn++).character = static_cast<std::uint8_t>(ch);
  };
  put(9, 1, "VOLUME LABEL:");
  put(9, 29, "DATE:");
  put(9, 35, "Jan. 1, 1990");
  put(9, 50, "FILES:");
  put(10, 1, "BYTES USED:");
  put(10, 24, "BYTES FREE:");
  put(11, 1, std::string(64, '\xC4'));
  put(12, 1, "Comments:");
  put(19, 37, "<PgDn> Next page");
  return g;
}

struct ColorCase {
  bool monochromeDisplay;
  int expectedSet;
};

void PrintTo(const ColorCase& c, std::ostream* os) {
  *os << (c.monochromeDisplay ? "monochrome" : "colour") << " display, set " << c.expectedSet;
}

class StartUpTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(StartUpTest, TitleScreenThenMainScreenCellByCellInTheDisplaysColourSet) {
  TestPlatform test(GetParam().monochromeDisplay);
  const ColorSet& colors = expectedColors(GetParam().expectedSet);
  std::optional<ScreenImage> title;
  test.presenter.onPresent = [&](const ScreenImage& image) {
    if (!title && image.cells.at(11, 36).character == 'Q') title = image;
  };
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);  // waiting on the main screen

  EXPECT_EQ(program.colorSetChoice(), GetParam().expectedSet);
  ASSERT_TRUE(title.has_value()) << "the title screen was never shown";
  EXPECT_TRUE(sameCells(title->cells, expectedTitleScreen(colors)));
  EXPECT_EQ(title->cursorShape, CursorShape::Hidden);

  const ScreenImage& main = test.presenter.shown();
  EXPECT_TRUE(sameCells(main.cells, expectedMainScreen(colors)));
  // Waiting for a key, the main screen edits the "Comments:" line: the
  // block cursor (insert mode) stands on its first editable column, 11.
  EXPECT_EQ(main.cursorShape, CursorShape::Block);
  EXPECT_EQ(main.cursorRow, 12);
  EXPECT_EQ(main.cursorColumn, 19);
  EXPECT_EQ(program.barHighlight(), 0);
  EXPECT_EQ(program.screenState().textAttr, colors[0]);
  EXPECT_FALSE(program.screenState().checkBreak);
}

INSTANTIATE_TEST_SUITE_P(Displays, StartUpTest, ::testing::Values(ColorCase{true, 1}, ColorCase{false, 2}));

TEST(TitleScreenTest, WithoutAKeyStaysFor100PausesOf50Ms) {
  TestPlatform test;
  platform::Screen screen(test.presenter, test.keys, test.clock, test.heap);
  showTitleScreen(screen, expectedColors(2));
  EXPECT_EQ(test.clock.sleepCount(), 100);
  EXPECT_EQ(test.clock.elapsedMs(), 5000u);
  EXPECT_EQ(rowText(screen.image().cells, 11, 12, 69), std::string(58, ' ')) << "cleared at the end";
  EXPECT_EQ(screen.image().cells.at(11, 12).attribute, expectedColors(2)[4]) << "cleared in colour 4";
}

TEST(TitleScreenTest, AKeyEndsTheWaitTheMomentItIsPressedAndIsDiscarded) {
  TestPlatform test;
  test.keys.add(platform::PcKey{'x', 0}, 1210);
  test.keys.add(platform::PcKey{0, 59}, 1210);  // an extended key arriving with it
  platform::Screen screen(test.presenter, test.keys, test.clock, test.heap);
  showTitleScreen(screen, expectedColors(2));
  EXPECT_EQ(test.clock.elapsedMs(), 1210u) << "no waiting out the rest of the pause";
  EXPECT_EQ(test.clock.sleepCount(), 25) << "24 whole pauses, then 10 ms of the 25th";
  EXPECT_EQ(test.keys.remaining(), 0u) << "every waiting key is read and dropped";
  EXPECT_FALSE(screen.keyPressed()) << "no scan code is left behind";
}

TEST(ProgramTest, TheKeyThatEndsTheTitleNeverReachesTheMainScreen) {
  TestPlatform test;
  test.keys.add(platform::PcKey{'x', 0}, 1210);
  test.keys.add(platform::PcKey{0, kF6}, 3000);
  test.keys.add(platform::PcKey{'y', 0}, 3000);
  Program program(test.platform);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(test.presenter.bells(), 0) << "'x' would have beeped on the main screen";
  EXPECT_TRUE(program.quitRequested());
  EXPECT_FALSE(program.terminationRequested());
}

TEST(ProgramTest, KeysWithoutAMeaningBeepOnTheMainScreen) {
  TestPlatform test;
  test.keys.add(platform::PcKey{27, 0}, 6000);  // Esc
  test.keys.add(platform::PcKey{0, 72}, 6000);  // Up on the "Comments:" line, the first of the area
  test.keys.add(platform::PcKey{0, 68}, 6000);  // F10
  test.keys.add(platform::PcKey{0, 60}, 6000);  // F2: a command key, opens the Read menu
  test.keys.add(platform::PcKey{0, kF6}, 6000);  // from the Read menu to the Quit menu
  test.keys.add(platform::PcKey{'y', 0}, 6000);
  Program program(test.platform);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(test.presenter.bells(), 3);
}

TEST(ProgramTest, TypingOnTheMainScreenGoesOntoTheCommentsLine) {
  TestPlatform test;
  for (char c : std::string("Hi")) test.keys.add(platform::PcKey{static_cast<std::uint8_t>(c), 0}, 6000);
  test.keys.add(platform::PcKey{0, 60}, 6000);  // F2 leaves the key loop; coming back resumes at the same spot
  test.keys.add(platform::PcKey{27, 0}, 6000);  // Esc closes the Read menu
  test.keys.add(platform::PcKey{'!', 0}, 6000);
  std::optional<ScreenImage> typed;
  test.presenter.onPresent = [&](const ScreenImage& image) {
    if (image.cells.at(12, 21).character == '!') typed = image;
  };
  test.keys.add(platform::PcKey{0, kF6}, 6000);
  test.keys.add(platform::PcKey{'y', 0}, 6000);
  Program program(test.platform);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(test.presenter.bells(), 0);
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(rowText(typed->cells, 12, 8, 23), " Comments: Hi!  ");
  EXPECT_EQ(typed->cells.at(12, 21).attribute, expectedColors(2)[3]);
  EXPECT_EQ(program.labels().firstPage()->text[3].substr(0, 14), "Comments: Hi! ");
  EXPECT_EQ(program.labels().commentCursor.column, 14);
}

TEST(ProgramTest, AReadWhoseLabelCannotHaveAPageLeavesNoPictureOfTheOldOne) {
  const platform::testing::TempDirectory dir;
  dir.write("A.TXT", "a");
  TestPlatform test;
  test.drives.map(1, platform::disk::openDrive(dir.path(), test.clock));
  std::vector<ScreenImage> shown;
  bool budgetSet = false;
  test.presenter.onPresent = [&](const ScreenImage& image) {
    shown.push_back(image);
    // Once the empty label is up: room for the file entry, not for a page
    // once the old one is freed.
    if (!budgetSet && image.cells.at(12, 9).character == 'C') {
      test.heap.setBudget(test.heap.used() - 1);
      budgetSet = true;
    }
  };
  test.keys.add(platform::PcKey{0, 30}, 6000);   // Alt-A
  test.keys.add(platform::PcKey{27, 0}, 7000);   // closes "Memory is full"
  test.keys.add(platform::PcKey{'x', 0}, 8000);  // nothing to edit: beeps
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);  // waiting on the main screen after the 'x'

  EXPECT_EQ(program.labels().firstPage(), nullptr);
  EXPECT_EQ(test.presenter.bells(), 1);
  ASSERT_GE(shown.size(), 1u);
  const CellGrid& waiting = shown.back().cells;
  for (int row = 2; row <= 24; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(waiting.at(row, column), (Cell{' ', expectedColors(2)[0]})) << "row " << row << " column " << column;
}

TEST(ProgramTest, ShutDownRestoresTheAttributeAndCursorFoundAtStartAndClearsTheScreen) {
  TestPlatform test;
  test.presenter = platform::testing::GridPresenter(false, 0x9E);  // blink bit set under the cursor
  test.keys.add(platform::PcKey{0, kF6}, 6000);
  test.keys.add(platform::PcKey{'y', 0}, 6000);
  Program program(test.platform);
  EXPECT_EQ(program.run(), 0);
  const ScreenImage& last = test.presenter.shown();
  EXPECT_EQ(last.cursorShape, CursorShape::Underline);
  for (int i = 0; i < CellGrid::kCellCount; ++i) ASSERT_EQ(last.cells[i], (Cell{' ', 0x1E})) << "cell " << i;
  EXPECT_EQ(program.screenState().textAttr, 0x1E);
}

TEST(ProgramTest, ATerminationRequestWhileWaitingEndsThroughShutDown) {
  struct TerminatingKeys final : platform::KeySource {
    bool keyWaiting() override { return false; }
    platform::PcKey waitForKey() override { throw platform::TerminationRequested(); }
  } keys;
  TestPlatform test;
  platform::Platform p{test.presenter, keys, test.clock, test.environment, test.heap, test.files, test.drives,
                       test.ports};
  Program program(p);
  EXPECT_EQ(program.run(), 0);
  EXPECT_TRUE(program.terminationRequested()) << "shutdown must not wait for a key";
  EXPECT_EQ(test.presenter.shown().cells.at(1, 2), (Cell{' ', 0x07})) << "the screen is cleared";
  EXPECT_EQ(test.presenter.shown().cursorShape, CursorShape::Underline);
}

// The search for the program's own file tries the working directory first,
// so these tests run in an empty one of their own. The file found beside the
// executable is one not even root may open for writing (a link to this
// running test binary), so it is found only if the search opens read-only;
// afterwards files open read/write again.
TEST(ProgramTest, StartUpFindsTheProgramsOwnFileBesideTheExecutable) {
  TempWorkingDirectory cwd;
  TempDirectory installed;
  std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), installed.file("qlb"));
  ASSERT_FALSE(std::ofstream(installed.file("qlb"), std::ios::app)) << "a running program cannot be written";

  TestPlatform test;
  test.environment = platform::testing::FixedEnvironment({"PATH=\\nowhere"}, installed.dosPath() + "\\qlb");
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);
  EXPECT_EQ(program.programPath(), installed.dosPath() + "\\qlb");
  EXPECT_EQ(program.fileOpenMode(), platform::FileAccess::ReadWrite);
}

TEST(ProgramTest, StartUpRunsWithAnEmptyProgramPathWhenTheFileIsNowhere) {
  TempWorkingDirectory cwd;
  TestPlatform test;
  test.environment = platform::testing::FixedEnvironment({"PATH=\\nowhere"}, "\\nowhere\\qlb");
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);
  EXPECT_EQ(program.programPath(), "");
}

TEST(ProgramTest, StartUpTakesTheCountryFormatFromTheCountryRecord) {
  TestPlatform test;
  platform::CountryRecord record{};
  record[0] = 1;     // day first
  record[7] = '.';   // thousands
  record[11] = '/';  // date
  record[13] = 'h';  // time
  test.environment.setCountryRecord(record);
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);
  EXPECT_EQ(program.country(), (catalog::CountryFormat{1, '/', 'h', '.'}));
}

TEST(ProgramTest, AltZStepsThroughTheColourSetsFrom5To1WithTheWholeMainScreenRedrawn) {
  TestPlatform test;
  for (int i = 0; i < 4; ++i) test.keys.add(platform::PcKey{0, 44}, 6000);  // Alt-Z: sets 3, 4, 5, 1
  std::vector<std::pair<int, CellGrid>> seen;  // the set in force and the screen, at each key wait
  Program* running = nullptr;
  test.presenter.onPresent = [&](const ScreenImage& image) {
    if (running != nullptr) seen.emplace_back(running->colorSetChoice(), image.cells);
  };
  Program program(test.platform);
  running = &program;
  EXPECT_THROW(program.run(), KeyScriptExhausted);
  EXPECT_EQ(program.colorSetChoice(), 1);
  EXPECT_EQ(program.pickLists().list(16).choice, 1) << "the colour list's choice is the set in force";
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(sameCells(seen.back().second, expectedMainScreen(expectedColors(1))));
  std::vector<int> sets;
  for (const auto& [set, cells] : seen)
    if (sets.empty() || sets.back() != set) sets.push_back(set);
  EXPECT_EQ(sets, (std::vector<int>{2, 3, 4, 5, 1}));
}

TEST(ProgramTest, StartUpRegistersTheListsWithTheirChoicesInTheSettings) {
  TestPlatform test(true);
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);
  EXPECT_EQ(program.settings(), settings::Settings{});
  EXPECT_EQ(program.settings().printer, 10);
  EXPECT_EQ(program.pickLists().list(16).choice, 1) << "monochrome display: set 1";
  for (int k = 1; k <= ui::kPickListCount; ++k) {
    EXPECT_EQ(program.pickLists().list(k).frameTemplate.size(), program.pickLists().list(k).height) << "list " << k;
    EXPECT_EQ(program.pickLists().list(k).choice, k == 12 ? 10 : 1) << "list " << k;
  }
}

TEST(ProgramTest, TheQuitMenuOpensOnNoAndEscLeavesTheProgramRunning) {
  TestPlatform test;
  test.keys.add(platform::PcKey{0, kF6}, 6000);
  test.keys.add(platform::PcKey{27, 0}, 6000);   // Esc: back to the main screen
  test.keys.add(platform::PcKey{0, kF6}, 6000);
  test.keys.add(platform::PcKey{13, 0}, 6000);   // Enter on "No"
  test.keys.add(platform::PcKey{0, kF6}, 6000);
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);  // waiting in the third Quit menu
  EXPECT_FALSE(program.quitRequested());
  EXPECT_EQ(program.barHighlight(), 6);
  const CellGrid& cells = test.presenter.shown().cells;
  EXPECT_EQ(rowText(cells, 3, 53, 65), "\xB3 No        \xB3");
  EXPECT_EQ(cells.at(3, 55).attribute, expectedColors(2)[7]) << "\"No\" highlighted";
}

TEST(ProgramTest, AfterAReadFromTheReadMenuTheMenuIsGoneAndTheNewLabelsFirstPageShows) {
  const platform::testing::TempDirectory dir;
  dir.write("ONE.TXT", "one");
  TestPlatform test;
  test.drives.map(3, platform::disk::openDrive(dir.path(), test.clock));
  test.keys.add(platform::PcKey{0, 60}, 6000);   // F2
  test.keys.add(platform::PcKey{'3', 0}, 6000);  // drive C, at once
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);  // back on the main screen

  EXPECT_EQ(program.pickLists().list(1).choice, 3);
  ASSERT_NE(program.labels().firstPage(), nullptr);
  EXPECT_EQ(program.labels().shownPage, program.labels().firstPage());
  const CellGrid& cells = test.presenter.shown().cells;
  EXPECT_EQ(rowText(cells, 1, 1, 60), rowText(expectedMainScreen(expectedColors(2)), 1, 1, 60)) << "the plain bar";
  std::string labelArea;
  for (int row = 2; row <= 25; ++row) labelArea += rowText(cells, row, 1, 80) + "\n";
  EXPECT_EQ(labelArea.find("Read from Drive"), std::string::npos) << "the menu is gone";
  EXPECT_NE(labelArea.find("ONE"), std::string::npos) << "the file of drive C is on the label shown";
  EXPECT_EQ(rowText(cells, 3, 11, 11), " ") << "row 3 column 11 is outside the label, blank again";
}

TEST(MenuBarTest, HighlightsOneItemAndClearingLeavesOnlyF1Help) {
  TestPlatform test;
  platform::Screen screen(test.presenter, test.keys, test.clock, test.heap);
  const ColorSet& colors = expectedColors(3);
  MenuBar bar(screen, colors);
  screen.state().textAttr = colors[0];
  bar.drawMenuBar(4);
  EXPECT_EQ(bar.barHighlight(), 4);
  const CellGrid& cells = screen.image().cells;
  for (int column = 30; column < 41; ++column) EXPECT_EQ(cells.at(1, column).attribute, colors[2]);
  EXPECT_EQ(cells.at(1, 29).attribute, colors[1]);
  EXPECT_EQ(cells.at(1, 41).attribute, colors[1]);
  EXPECT_EQ(cells.at(1, 80).attribute, colors[1]);
  EXPECT_EQ(rowText(cells, 1, 30, 40), "F4-Settings");

  bar.clearMenuBar();
  EXPECT_EQ(bar.barHighlight(), 0);
  EXPECT_EQ(rowText(cells, 1, 1, 80), " F1-Help" + std::string(72, ' '));
  EXPECT_EQ(cells.at(1, 11).attribute, colors[0]);
  EXPECT_EQ(cells.at(1, 80).attribute, colors[0]);
  EXPECT_EQ(cells.at(1, 2).attribute, colors[1]);
}

// Keys as the terminal delivers them: an ordinary character or an extended key.
platform::PcKey charPc(char c) { return platform::PcKey{static_cast<std::uint8_t>(c), 0}; }
platform::PcKey scanPc(std::uint8_t scan) { return platform::PcKey{0, scan}; }
constexpr std::uint8_t kScanF3 = 61, kScanF4 = 62, kScanF5 = 63, kScanHome = 71, kScanDown = 80;

// A program file in a directory of its own, found through the system's
// record of the executable, so qlb.def lands beside it.
struct InstalledProgram {
  InstalledProgram() {
    std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), dir.file("qlb"));
  }
  void use(TestPlatform& test) const {
    test.environment = platform::testing::FixedEnvironment({"PATH=\\nowhere"}, dir.dosPath() + "\\qlb");
  }
  std::vector<std::uint8_t> defaults() const {
    std::ifstream in(dir.file("qlb.def"), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  TempWorkingDirectory cwd;
  TempDirectory dir;
};

// Picks item n of the dialog open now: Home, n - 1 times Down, Enter.
void pickItem(TestPlatform& test, int n) {
  test.keys.add(scanPc(kScanHome), 6000);
  for (int i = 1; i < n; ++i) test.keys.add(scanPc(kScanDown), 6000);
  test.keys.add(charPc('\r'), 6000);
}

// A failure nothing in the program expects (here the keyboard itself)
// ends the run through the shutdown: the settings file is written, the
// screen is given back cleared with the cursor shown, and the failure goes
// on to main() to be told.
TEST(ProgramTest, AnUnexpectedFailureEndsThroughShutDownAndGoesOn) {
  struct BrokenKeys final : platform::KeySource {
    bool keyWaiting() override { return false; }
    platform::PcKey waitForKey() override { throw std::runtime_error("the keyboard is gone"); }
  } keys;
  InstalledProgram installed;
  TestPlatform test;
  installed.use(test);
  platform::Platform p{test.presenter, keys, test.clock, test.environment, test.heap, test.files, test.drives,
                       test.ports};
  Program program(p);
  try {
    program.runToShutDown();
    ADD_FAILURE() << "the failure did not reach the caller";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the keyboard is gone");
  }
  EXPECT_EQ(installed.defaults().size(), 512u) << "the settings were not saved";
  EXPECT_EQ(test.presenter.shown().cells.at(1, 2), (Cell{' ', 0x07})) << "the screen is not cleared";
  EXPECT_EQ(test.presenter.shown().cursorShape, CursorShape::Underline);
}

TEST(ProgramTest, ChoicesMadeInTheMenusAreSavedAtQuitAndBackAtTheNextStart) {
  InstalledProgram installed;
  {
    TestPlatform test;
    installed.use(test);
    const std::vector<std::pair<std::uint8_t, char>> dialogs = {
        {kScanF4, '3'}, {kScanF4, '4'}, {kScanF4, '6'}, {kScanF3, '5'}, {kScanF3, '6'}, {kScanF4, '2'}};
    const std::vector<int> items = {3, 3, 4, 12, 4, 2};  // dated column, by date, turquoise, model 12, COM1, no names
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
      test.keys.add(scanPc(dialogs[i].first), 6000);
      test.keys.add(charPc(dialogs[i].second), 6000);
      pickItem(test, items[i]);
    }
    test.keys.add(scanPc(kF6), 6000);
    test.keys.add(charPc('Y'), 6000);
    Program program(test.platform);
    EXPECT_EQ(program.run(), 0);
    EXPECT_EQ(program.settings().labelFormat, settings::LabelFormat::SingleDatedColumn);
    EXPECT_FALSE(program.settings().showFileNames);
  }
  // Offset k holds list k's choice; 5 (Quit) was left on Yes and 7 (file
  // names) on No; everything after offset 17 is zero for a built-in printer.
  std::vector<std::uint8_t> expected(512, 0);
  const std::vector<std::uint8_t> head = {1, 1, 6, 2, 1, 2, 1, 2, 1, 1, 1, 4, 12, 3, 3, 1, 4, 1};
  std::copy(head.begin(), head.end(), expected.begin());
  EXPECT_EQ(installed.defaults(), expected);

  TestPlatform test;
  installed.use(test);
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);
  EXPECT_EQ(program.settings().labelFormat, settings::LabelFormat::SingleDatedColumn);
  EXPECT_EQ(program.settings().sortMethod, settings::SortMethod::ByDate);
  EXPECT_EQ(program.settings().printer, 12);
  EXPECT_EQ(program.settings().port, settings::PrinterPort::Com1);
  EXPECT_TRUE(program.settings().showFileNames) << "file names are shown at every start";
  EXPECT_EQ(program.colorSetChoice(), 4);
  EXPECT_EQ(program.pickLists().list(5).choice, 1) << "the Quit menu opens on No";
  EXPECT_EQ(program.pickLists().list(2).choice, 6) << "the Print menu reopens on its last item";
  EXPECT_EQ(program.printerCodes().activeCodes(),
            printing::builtInCodeSet(ui::testing::expectedPrinterModel(12).codeSet))
      << "the chosen printer's codes are in force";
  EXPECT_TRUE(sameCells(test.presenter.shown().cells, expectedMainScreen(expectedColors(4))));
}

// Started from a directory that holds a file named qlb and a qlb.def (a
// settings file that would choose printer 12 and the dated column), the
// program takes neither: its own file is the running one, and its
// settings are read and written beside that.
TEST(ProgramTest, ADecoyProgramInTheWorkingDirectoryLendsItsSettingsToNoOne) {
  InstalledProgram installed;
  const platform::testing::TempDirectory& cwd = installed.cwd.directory();
  std::filesystem::copy_file(installed.dir.file("qlb"), cwd.file("qlb"));
  std::string decoy(512, '\0');
  const std::string head = {1, 1, 6, 2, 1, 2, 1, 2, 1, 1, 1, 4, 12, 3, 3, 1, 4, 1};
  decoy.replace(0, head.size(), head);
  cwd.write("qlb.def", decoy);

  TestPlatform test;
  installed.use(test);
  test.keys.add(scanPc(kF6), 6000);
  test.keys.add(charPc('Y'), 6000);
  Program program(test.platform);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.programPath(), installed.dir.dosPath() + "\\qlb");
  EXPECT_NE(program.settings().printer, 12);
  EXPECT_NE(program.settings().labelFormat, settings::LabelFormat::SingleDatedColumn);
  EXPECT_EQ(installed.defaults().size(), 512u) << "saved beside the running program";
  std::ifstream kept(cwd.file("qlb.def"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), decoy);
}

TEST(ProgramTest, TheTitleEnteredThroughTheOtherMenuStandsOnTheLabel) {
  TestPlatform test;
  test.keys.add(scanPc(kScanF5), 6000);
  test.keys.add(charPc('1'), 6000);
  for (char c : std::string("MY DISK")) test.keys.add(charPc(c), 6000);
  test.keys.add(charPc('\r'), 6000);
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);
  EXPECT_EQ(program.catalog().labelTitle, "MY DISK");
  ASSERT_NE(program.labels().firstPage(), nullptr);
  EXPECT_NE(program.labels().firstPage()->text[0].find("MY DISK"), std::string::npos);
  EXPECT_EQ(rowText(test.presenter.shown().cells, 1, 1, 80).substr(1, 7), "F1-Help");
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

TEST(ProgramTest, AltTAndThePrintMenusJobsPrintOnTheChosenPort) {
  TestPlatform test;
  // Keys typed while a job prints are thrown away, so each comes later.
  test.keys.add(platform::PcKey{0, platform::scan::altLetter('T')}, 6000);
  test.keys.add(platform::PcKey{0, platform::scan::kF3}, 7000);
  test.keys.add(platform::PcKey{'2', 0}, 7100);  // Print labels
  test.keys.add(platform::PcKey{0, platform::scan::kF3}, 8000);
  test.keys.add(platform::PcKey{'3', 0}, 8100);  // Print current label
  test.keys.add(platform::PcKey{0, platform::scan::altLetter('P')}, 9000);
  Program program(test.platform);
  EXPECT_THROW(program.run(), KeyScriptExhausted);
  platform::testing::SimulatedPrinter& lpt1 = test.printer(1);
  EXPECT_EQ(lpt1.jobsStarted(), 4);
  EXPECT_EQ(lpt1.jobsEnded(), 4);
  EXPECT_EQ(lpt1.initialisations(), 1) << "once after start-up";
  EXPECT_NE(lpt1.outputText().find("Sample Label"), std::string::npos);
  EXPECT_NE(lpt1.outputText().find("Comments:"), std::string::npos) << "the empty label";
  EXPECT_EQ(test.printer(4).output().size(), 0u);
}

}  // namespace
}  // namespace shell
