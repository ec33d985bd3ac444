/*
 * Runs a real Dispatcher, with real menus, menu bar, message box and disk reader, over a simulated
 * screen, key queue and clock, and checks what the user would see. A test hands one command key to
 * the fixture's dispatch, which queues the keys that follow and calls dispatchCommand. Every
 * screen presented on the way is collected, and helpers search those screens for menus and
 * messages. The painted background is saved beforehand, so a test can prove that each window put
 * back what it covered. Print jobs, dialogs and help stay unset unless a test sets them, which
 * exercises the dispatcher's null checks.
 */
#include "shell/dispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "messages/pick_list_messages.h"
#include "platform/disk/drive_factory.h"
#include "platform/disk/fat_test_images.h"
#include "platform/testing/test_platform.h"
#include "shell/pick_list_settings.h"
#include "ui/key_codes.h"
#include "ui/testing/expected_color_sets.h"
#include "ui/testing/expected_pick_lists.h"

namespace shell {
namespace {

using platform::CellGrid;
using namespace ui;  // key codes

// The vertical line of the PC character set, which forms the sides of a window.
constexpr char kVertical = '\xB3';

class RecordingHelp final : public messages::HelpOpener {
 public:
  bool helpActive() const override { return false; }
  void showHelp(std::string_view topic) override { topics.emplace_back(topic); }
  std::vector<std::string> topics;
};

// The fixture paints its background once, so tests that dispatch several commands compare each
// result with that same first screen.
class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    lists.setServices(&listMessages);
    // Selecting a colour set must also move list 16's remembered choice, because Alt-Z works out
    // the next set from that list and not from the colours.
    colors.setChoiceMirror(&lists.list(16).choice);
    reader.setReadMenuChoice(&lists.list(1).choice);
    registerPickLists(lists, settings);
    colors.selectColorSet(3);
    // The main screen callback only counts and draws nothing, so the painted background stays
    // valid even after a change of colour set. The page callback keeps a copy of the screen at the
    // moment of each call, which shows whether a menu was already gone.
    dispatcher.setMainScreen([this] { ++mainScreenDraws; },
                             [this] { screensAtPageRedraw.push_back(screen.image().cells); });
    // A test that puts its own function here stops filling shots, so menusSeen and anyShotHas then
    // have nothing new to search.
    tp.presenter.onPresent = [this](const platform::ScreenImage& image) { shots.push_back(image.cells); };
    paint();
  }
  // A main screen whose every cell differs from its neighbours, so a wrong
  // restore shows; the bar as the main loop leaves it for the dispatcher.
  void paint() {
    // The letter moves by 1 per column and by 7 per row: row 2, column 1 gives 15, 'p'; its right
    // neighbour is 'q' and the cell below it 'w'. Row 1 is left to the menu bar.
    for (int row = 2; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        screen.fastWrite(std::string(1, static_cast<char>('a' + (row * 7 + column) % 26)), row, column, 0x1C);
    bar.drawMenuBar(0);
    bar.clearMenuBar();
    before = screen.image().cells;
  }
  // A directory standing for drive n with the given files.
  void mapDirectory(int n, const std::vector<std::string>& files) {
    // The fixture owns the directories until the test ends, since the mapped drive goes on reading
    // from them. The reference dir is good only until the next emplace_back.
    auto& dir = directories.emplace_back(std::make_unique<platform::disk::testing::TempDirectory>());
    for (const std::string& name : files) platform::disk::testing::writeHostFile(dir->file(name), "x");
    tp.drives.map(n, platform::disk::openDrive(dir->path(), tp.clock));
  }
  // The main loop handing key to the dispatcher, then the keys typed after it.
  // A message box throws away the keys typed before it shows, so the keys
  // that answer messages (answers) arrive a second later.
  void dispatch(std::uint16_t key, const std::vector<std::uint16_t>& typed,
                const std::vector<std::uint16_t>& answers = {}) {
    for (std::uint16_t code : typed) tp.keys.code(code);
    // A code of 256 or more carries a character: 269 becomes {13, 0}, a carriage return. A smaller
    // code is a key without a character and goes into the second field, with 0 in the first.
    for (std::uint16_t code : answers)
      tp.keys.add(code >= 256 ? platform::PcKey{static_cast<std::uint8_t>(code - 256), 0}
                              : platform::PcKey{0, static_cast<std::uint8_t>(code)},
                  tp.clock.elapsedMs() + 1000);
    // The first key is not queued: the dispatcher finds it in lastKey, as it would after the main
    // loop had read it.
    keyboard.lastKey = key;
    dispatcher.dispatchCommand();
  }
  std::string text(const CellGrid& g, int row, int column, int count) const {
    std::string t;
    for (int c = column; c < column + count; ++c) t += static_cast<char>(g.at(row, c).character);
    return t;
  }
  // Whether grid shows menu k's window with its bar item highlighted (in
  // another colour than the bar's first cell).
  bool menuShown(const CellGrid& g, int k) const {
    // Menu k belongs to bar item k + 1, because item 1 is Help, and the item array counts from 0:
    // the Print menu, k = 2, is item 3 at index 2. Two lines of the window are enough to tell the
    // menus apart.
    const ui::testing::ExpectedMenu& m = ui::testing::expectedMenu(k);
    const int item = k + 1;
    const MenuBarItem& barItem = menuBarItems[static_cast<std::size_t>(item - 1)];
    return g.at(1, barItem.column).attribute != g.at(1, 1).attribute &&
           text(g, 1, barItem.column, static_cast<int>(barItem.text.size())) == barItem.text &&
           text(g, m.row, m.column, m.width()) == m.lines[0] && text(g, m.row + 1, m.column, m.width()) == m.lines[1];
  }
  // The menus seen, in order, one entry per run of shots showing the same menu.
  std::vector<int> menusSeen() const {
    // Only a change of menu adds an entry: shots showing menus 1, 1, none, 1, 2 give {1, 2}. A
    // menu closed and opened again with no other in between therefore counts once.
    std::vector<int> seen;
    for (const CellGrid& g : shots)
      for (int k = 1; k <= 5; ++k)
        if (menuShown(g, k) && (seen.empty() || seen.back() != k)) seen.push_back(k);
    return seen;
  }
  // Rows 2..lastRow as they were before the command.
  bool labelAreaRestored(int lastRow = 25) const {
    // Row 1 is left out because commands change the bar. Pass 24 when a message has used row 25.
    for (int row = 2; row <= lastRow; ++row)
      for (int column = 1; column <= 80; ++column)
        if (!(screen.image().cells.at(row, column) == before.at(row, column))) return false;
    return true;
  }
  bool anyShotHas(std::string_view words) const {
    // The words must stand within a single row. Shots pile up over several dispatches, so clear
    // them first when only the next command matters.
    for (const CellGrid& g : shots)
      for (int row = 1; row <= 25; ++row)
        if (text(g, row, 1, 80).find(words) != std::string::npos) return true;
    return false;
  }

  // Members are built in the order declared, and each initialiser names only members above it.
  // Keep that order: the dispatcher comes after everything it holds a reference to.
  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  Keyboard keyboard{screen};
  platform::DosServices dos{tp.environment, tp.clock, tp.files, tp.drives};
  CurrentColors colors{screen};
  messages::MessageBox box{screen, keyboard, dos, colors.currentColors()};
  MenuBar bar{screen, colors.currentColors()};
  PickLists lists{screen, keyboard, colors.currentColors()};
  messages::PickListMessages listMessages{box};
  catalog::DiskCatalog catalog;
  settings::Settings settings;
  catalog::DiskReader reader{dos, tp.heap, box, catalog, settings};
  // The dispatcher only ever sets this flag, so a test that goes on after a "Yes" must reset it.
  bool quit = false;
  Dispatcher dispatcher{keyboard, box, lists, bar, colors, reader, catalog, quit};

  std::vector<std::unique_ptr<platform::disk::testing::TempDirectory>> directories;
  int mainScreenDraws = 0;
  std::vector<CellGrid> screensAtPageRedraw;
  std::vector<CellGrid> shots;
  CellGrid before;
};

TEST_F(DispatcherTest, F3InsideTheReadMenuOpensThePrintMenuWithF3PrintHighlighted) {
  // F3 leaves the Read menu without a choice, so redispatch is set and a second pass opens the
  // Print menu, where Esc ends the loop. Two passes give two page redraws. The bar stays
  // highlighted because only a chosen item clears it.
  dispatch(kF2, {kF3, kEsc});
  EXPECT_EQ(menusSeen(), (std::vector<int>{1, 2}));
  EXPECT_EQ(bar.barHighlight(), 3) << "the Print menu was the last open";
  EXPECT_TRUE(labelAreaRestored());
  EXPECT_EQ(screensAtPageRedraw.size(), 2u) << "after each command";
  EXPECT_EQ(tp.keys.remaining(), 0u);
}

struct WalkCase {
  std::string name;
  std::uint16_t first;
  std::vector<std::uint16_t> keys;
  std::vector<int> menus;
  // Makes a failing case show up in the test output under its name.
  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
};

class MenuWalkTest : public DispatcherTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MenuWalkTest, LeftAndRightWalkTheMenusWithWrapAround) {
  dispatch(GetParam().first, GetParam().keys);
  EXPECT_EQ(menusSeen(), GetParam().menus);
  EXPECT_TRUE(labelAreaRestored());
  EXPECT_FALSE(quit);
  EXPECT_EQ(tp.keys.remaining(), 0u);
  // A bell would mean that a menu had refused one of the keys.
  EXPECT_EQ(tp.presenter.bells(), 0);
}

// In the first case Right in the Quit menu, bar item 6, turns lastKey into F2, so menu 5 is
// followed by menu 1. The last case queues no Esc: Alt-T closes the menu and its command opens no
// window, so nothing waits for another key.
INSTANTIATE_TEST_SUITE_P(
    Walks, MenuWalkTest,
    ::testing::Values(WalkCase{"RightInQuitOpensRead", kF6, {kRight, kEsc}, {5, 1}},
                      WalkCase{"LeftInReadOpensQuit", kF2, {kLeft, kEsc}, {1, 5}},
                      WalkCase{"RightAllTheWayRound", kF2, {kRight, kRight, kRight, kRight, kRight, kEsc}, {1, 2, 3, 4, 5, 1}},
                      WalkCase{"LeftAllTheWayRound", kF4, {kLeft, kLeft, kLeft, kLeft, kLeft, kEsc}, {3, 2, 1, 5, 4, 3}},
                      WalkCase{"FKeysFromMenuToMenu", kF5, {kF4, kF6, kF3, kF2, kEsc}, {4, 3, 5, 2, 1}},
                      WalkCase{"AltTAndAltPLeaveTheMenuAndDoNothing", kF3, {kAltT}, {2}}));

TEST_F(DispatcherTest, EscReturnsToTheMainScreenWithoutRunningAnything) {
  for (std::uint16_t f : {kF2, kF3, kF4, kF5, kF6}) {
    // Down moves off the first item before Esc, so a menu that ran or remembered the highlighted
    // item would be caught.
    dispatch(f, {kDown, kEsc});
    EXPECT_FALSE(dispatcher.redispatch);
    EXPECT_TRUE(labelAreaRestored()) << "F key " << f;
    EXPECT_EQ(catalog.catalogDrive, 0);
    EXPECT_FALSE(quit);
  }
  EXPECT_EQ(lists.list(2).choice, 1) << "Esc keeps the remembered item";
  EXPECT_EQ(mainScreenDraws, 0);
}

TEST_F(DispatcherTest, TypingADigitInTheReadMenuReadsThatDriveWhileTheMenuIsUpThenTheMenuGoes) {
  mapDirectory(3, {"ONE.TXT", "TWO.TXT"});
  // The digit chooses the item at once, without Enter. Item numbers are drive numbers, so 3 reads
  // drive C.
  dispatch(kF2, {charKey('3')});
  EXPECT_EQ(lists.list(1).choice, 3);
  EXPECT_EQ(catalog.fileCount, 2);
  // Must stop the test on failure, as the loop below indexes the first entry.
  ASSERT_EQ(screensAtPageRedraw.size(), 1u);
  bool windowGone = true;
  for (int row = 2; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      if (!(screensAtPageRedraw[0].at(row, column) == before.at(row, column))) windowGone = false;
  EXPECT_TRUE(windowGone) << "the page is drawn once the menu has been closed";
  EXPECT_FALSE(box.errorShown);

  // The menu reopens on the drive read last.
  shots.clear();
  dispatch(kF2, {kEsc});
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().at(5, 12).attribute, colors.currentColors()[7]) << "item 3 highlighted";
}

TEST_F(DispatcherTest, AMessageDuringTheReadShowsOverTheMenu) {
  // Drive D is beyond the two logical drives: "Invalid drive" while the menu is up.
  std::vector<CellGrid> atMessage;
  // Keeps only the screens on which the message text stands on row 21, the box's text line, so the
  // last one shows what lay around the box.
  tp.presenter.onPresent = [&](const platform::ScreenImage& image) {
    if (text(image.cells, 21, 1, 80).find("Invalid drive") != std::string::npos) atMessage.push_back(image.cells);
  };
  dispatch(kF2, {charKey('4')}, {kEnter});
  ASSERT_FALSE(atMessage.empty());
  EXPECT_TRUE(menuShown(atMessage.back(), 1));
  EXPECT_FALSE(box.errorShown) << "cleared after the command";
  EXPECT_TRUE(labelAreaRestored());
}

TEST_F(DispatcherTest, DigitsOutsideTheReadMenuBeep) {
  // The Read menu has five items, so 9 is refused with one bell and the menu stays open; it still
  // needs the Esc.
  dispatch(kF2, {charKey('9'), kEsc});
  EXPECT_EQ(tp.presenter.bells(), 1);
  EXPECT_EQ(catalog.catalogDrive, 0);
}

TEST_F(DispatcherTest, AltBInsideTheSettingsMenuReadsDriveB) {
  mapDirectory(2, {"A.TXT", "B.TXT", "C.TXT"});
  // Alt-B closes the menu with no item chosen and is then run as a command of its own. The reader
  // moves the Read menu's choice to 2 through the pointer given to it in the fixture.
  dispatch(kF4, {kAltB});
  EXPECT_EQ(menusSeen(), std::vector<int>{3});
  EXPECT_EQ(catalog.fileCount, 3);
  EXPECT_EQ(lists.list(1).choice, 2) << "the Read menu now opens on B";
  EXPECT_TRUE(labelAreaRestored());
}

TEST_F(DispatcherTest, AltZStepsThroughTheColourSetsAndRedrawsTheMainScreen) {
  // From the last set, 5, the step wraps to 1; the other two pairs are plain steps, including the
  // one that reaches the last set.
  const std::vector<std::pair<int, int>> steps = {{5, 1}, {1, 2}, {4, 5}};
  for (auto [from, to] : steps) {
    colors.selectColorSet(from);
    mainScreenDraws = 0;
    dispatch(kAltZ, {});
    EXPECT_EQ(colors.colorSetChoice(), to);
    EXPECT_EQ(lists.list(16).choice, to);
    EXPECT_EQ(colors.currentColors(), ui::testing::expectedColors(to));
    EXPECT_EQ(mainScreenDraws, 1);
  }
}

TEST_F(DispatcherTest, RenameVolumeBeforeAnyReadShowsNoDiskHasBeenSelected) {
  std::vector<CellGrid> atMessage;
  tp.presenter.onPresent = [&](const platform::ScreenImage& image) {
    if (text(image.cells, 21, 1, 80).find("No disk has been selected") != std::string::npos)
      atMessage.push_back(image.cells);
  };
  // The drive is checked before the rename object, so the message appears although no rename
  // object is set here.
  dispatch(kF5, {charKey('2')}, {kEnter});
  ASSERT_FALSE(atMessage.empty());
  EXPECT_EQ(text(atMessage.back(), 1, 1, 80), " F1-Help" + std::string(72, ' ')) << "the bar is cleared";
  EXPECT_FALSE(box.errorShown);
  EXPECT_EQ(tp.keys.remaining(), 0u);
  EXPECT_TRUE(labelAreaRestored());
}

TEST_F(DispatcherTest, ItemsOfLaterCommandsClearTheBarAndDoNothingElse) {
  // Item 2 of the Other menu is missing because it shows a message when no disk is selected.
  // Everything else listed meets a null pointer in the dispatcher once its menu has closed.
  const std::vector<std::pair<std::uint16_t, int>> items = {
      {kF3, 1}, {kF3, 2}, {kF3, 3}, {kF3, 4}, {kF3, 5}, {kF3, 6}, {kF4, 1}, {kF4, 2}, {kF4, 3}, {kF4, 4},
      {kF4, 5}, {kF4, 6}, {kF4, 7}, {kF5, 1}, {kF5, 3}, {kF5, 4}, {kF5, 5}};
  for (auto [key, item] : items) {
    dispatch(key, {charKey(static_cast<char>('0' + item))});
    EXPECT_EQ(text(screen.image().cells, 1, 1, 80), " F1-Help" + std::string(72, ' '));
    EXPECT_EQ(bar.barHighlight(), 0);
    EXPECT_TRUE(labelAreaRestored()) << "key " << key << " item " << item;
    EXPECT_FALSE(dispatcher.redispatch);
  }
  EXPECT_EQ(tp.presenter.bells(), 0);
  // The menu remembers the last item chosen from it, even though that item did nothing.
  EXPECT_EQ(lists.list(3).choice, 7);
  EXPECT_EQ(settings, settings::Settings{});
}

TEST_F(DispatcherTest, TheQuitMenu) {
  dispatch(kF6, {charKey('n')});
  EXPECT_FALSE(quit);
  dispatch(kF6, {kEsc});
  EXPECT_FALSE(quit);
  // Down reaches "Yes", item 2, because the menu opens on item 1: neither the 'n' nor the Esc
  // before it moved the remembered choice further.
  dispatch(kF6, {kDown, kEnter});
  EXPECT_TRUE(quit);
  EXPECT_TRUE(labelAreaRestored());
  quit = false;
  dispatch(kF6, {charKey('Y')});
  EXPECT_TRUE(quit);
}

TEST_F(DispatcherTest, WithoutMemoryForAMenuNothingIsDrawnTheMessageShowsAndTheNextKeyWorks) {
  // With no budget openMenu fails and the command returns before menuLeft, so redispatch stays
  // false and the same key is not run again. F6 is left out because a Quit menu that fails to open
  // ends the program.
  tp.heap.setBudget(0);
  for (std::uint16_t f : {kF2, kF3, kF4, kF5}) {
    shots.clear();
    dispatch(f, {}, {kEnter});  // the key that ends the message
    EXPECT_TRUE(anyShotHas("Memory is full, operation cannot proceed")) << "F key " << f;
    for (const CellGrid& g : shots)
      for (int k = 1; k <= 5; ++k) EXPECT_FALSE(menuShown(g, k));
    // Without memory for its box the message stood on row 25, which is then blanked.
    EXPECT_TRUE(labelAreaRestored(24));
    EXPECT_EQ(text(screen.image().cells, 25, 1, 80), std::string(80, ' '));
    EXPECT_FALSE(box.errorShown);
    EXPECT_FALSE(quit);
  }
  tp.heap.setBudget(100000);
  dispatch(kF3, {kEsc});
  EXPECT_EQ(menusSeen().back(), 2) << "the next F key opens its menu";
  EXPECT_TRUE(labelAreaRestored(24));
}

TEST_F(DispatcherTest, AQuitMenuThatCannotBeOpenedEndsTheProgram) {
  tp.heap.setBudget(0);
  // Enter answers the memory message, not the menu, which never appears.
  dispatch(kF6, {}, {kEnter});
  EXPECT_TRUE(quit);
}

TEST_F(DispatcherTest, F1OnTheMainScreenAndInsideAMenuOpensTheirHelp) {
  dispatch(kF1, {});  // no help viewer: nothing
  EXPECT_TRUE(labelAreaRestored());
  RecordingHelp help;
  // Help has two routes: the dispatcher opens it for the main screen, and the pick list messages
  // open it for a menu, so both need the recorder. F1 leaves the menu open, hence the Esc after
  // it.
  dispatcher.setHelpOpener(&help);
  listMessages.setHelpOpener(&help);
  dispatch(kF1, {});
  dispatch(kF4, {kF1, kEsc});
  dispatch(kF6, {kF1, kEsc});
  EXPECT_EQ(help.topics, (std::vector<std::string>{"RCom", "SetM", "Quit"}));
}

TEST_F(DispatcherTest, ABurstOfKeysIsTakenOneByOneAndEveryWindowIsGoneAfterwards) {
  mapDirectory(1, {"X.TXT"});
  // Right twice goes from menu 1 to 3, Down only moves within it, and Left goes back to 2. F5 and
  // F6 open 4 and 5, Right wraps to 1, F4 opens 3, and Alt-Z closes it and steps the colours from
  // 3 to 4.
  dispatch(kF2, {kRight, kRight, kDown, kLeft, kF5, kF6, kRight, kF4, kAltZ});
  EXPECT_EQ(menusSeen(), (std::vector<int>{1, 2, 3, 2, 4, 5, 1, 3}));
  EXPECT_EQ(mainScreenDraws, 1);
  EXPECT_EQ(colors.colorSetChoice(), 4);
  EXPECT_EQ(tp.keys.remaining(), 0u);
  dispatch(kF2, {kDown, kUp, charKey('1')});
  EXPECT_EQ(catalog.fileCount, 1);
  EXPECT_EQ(tp.keys.remaining(), 0u);
  EXPECT_TRUE(labelAreaRestored());
}

// Stands in for the label code the sequence form needs, and draws nothing, so the background
// comparison still holds.
class CountingComposer final : public catalog::LabelRebuilder {
 public:
  void discardLabel() override {}
  void composeLabel() override { ++composes; }
  int composes = 0;
};

TEST_F(DispatcherTest, RenameVolumeAndMakeSequenceRunInTheirWindowsFromTheOtherMenu) {
  mapDirectory(3, {"X.TXT"});
  // A drive must have been read first, or the rename item would only show the no-disk message.
  reader.readDrive(3);
  LineEditor editor{screen, keyboard};
  catalog::VolumeRename rename{dos, keyboard, editor, colors.currentColors(), box, catalog, reader};
  catalog::NameDateText nameDateText{dos};
  CountingComposer composer;
  catalog::SequenceForm form{screen,       keyboard, editor,  colors.currentColors(), box, lists,
                             nameDateText, catalog,  composer};
  dispatcher.setVolumeRename(&rename);
  dispatcher.setSequenceForm(&form);

  // The rename dialog: pick list 8's window titled on its second line, the
  // (empty) label field on row 7 in colour 7; Esc closes it.
  shots.clear();
  dispatch(kF5, {charKey('2'), kEsc});
  bool dialogSeen = false;
  // The title line is 42 cells wide: two sides, 13 and 14 blanks, and 13 letters of title. The
  // blank field is 11 cells, the length of a DOS volume label. All of it must appear in one and
  // the same shot.
  for (const CellGrid& g : shots)
    dialogSeen = dialogSeen || (text(g, 5, 26, 42) == kVertical + std::string(13, ' ') + "Rename volume" +
                                                          std::string(14, ' ') + kVertical &&
                                text(g, 7, 27, 11) == std::string(11, ' ') && g.at(7, 27).attribute == 0x57);
  EXPECT_TRUE(dialogSeen);
  EXPECT_TRUE(labelAreaRestored());
  EXPECT_EQ(catalog.catalogDrive, 3);

  // The sequence form, accepted at once: the disk is no longer selected.
  shots.clear();
  dispatch(kF5, {charKey('5'), kF10});
  EXPECT_TRUE(anyShotHas("Make sequence"));
  EXPECT_EQ(composer.composes, 1);
  EXPECT_TRUE(catalog.sequenceMode);
  EXPECT_EQ(catalog.catalogDrive, 0);
  EXPECT_TRUE(labelAreaRestored());
  // Accepting the sequence set catalogDrive back to 0, so the rename item that opened its dialog
  // above now gives the message instead.
  dispatch(kF5, {charKey('2')}, {kEnter});
  EXPECT_TRUE(anyShotHas("No disk has been selected"));
  EXPECT_EQ(tp.keys.remaining(), 0u);
}

}  // namespace
}  // namespace shell
