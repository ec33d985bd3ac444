/*
 * Runs the help viewer on real files in a temporary directory with scripted keys, and compares the
 * result with screens built cell by cell. Small writers lay the files out byte by byte, sound or
 * damaged. A script that does not close the viewer runs out inside it; the exception ends the run
 * and the last screen presented is examined. A script that does close it lets a test check what
 * was put back. The fixture repaints its pattern after a cut-off run, so the next one starts from
 * a known screen.
 */
#include "messages/help_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "messages/testing/message_rig.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/screen_assertions.h"
#include "platform/testing/temp_directory.h"
#include "ui/key_codes.h"

namespace messages {
namespace {

using platform::CellGrid;
using platform::CursorShape;
using platform::testing::KeyScriptExhausted;
using platform::testing::rowShows;
using platform::testing::rowText;
using platform::testing::sameCells;

// The blue colour set: colour 8 (help viewer) 0x0A, colour 9 (message boxes) 0x47.
constexpr std::uint8_t kHelpAttr = 0x0A;
constexpr std::uint8_t kBoxAttr = 0x47;
constexpr std::uint8_t kPatternAttr = 0x1E;
constexpr std::string_view kBadFile = "Bad help or instructions file";

std::string le16(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
// Low byte first, as in le16: 31000 (0x7918) becomes 0x18, 0x79, 0, 0.
std::string le32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

// A file as the format lays it out: bytes 0-7 zero, the entry count, bytes
// 10-11 zero, the offsets, then whatever follows.
std::string image(std::uint16_t count, const std::vector<std::uint32_t>& offsets, const std::string& rest) {
  // Nothing here checks the count, the offsets and the text against one another, which is what
  // lets badCases build files that contradict themselves.
  std::string bytes(8, '\0');
  bytes += le16(count);
  bytes += std::string(2, '\0');
  for (std::uint32_t offset : offsets) bytes += le32(offset);
  return bytes + rest;
}

// The entries one after another behind their table of entries + 1 offsets.
std::string fileOf(const std::vector<std::string>& entries) {
  std::vector<std::uint32_t> offsets;
  // Offsets count from the start of the file, so entry 0 begins behind the 12-byte head and the
  // table. Two entries need three offsets, 12 bytes, which puts entry 0 at 24.
  auto position = static_cast<std::uint32_t>(12 + 4 * (entries.size() + 1));
  std::string texts;
  for (const std::string& entry : entries) {
    offsets.push_back(position);
    position += static_cast<std::uint32_t>(entry.size());
    texts += entry;
  }
  // The extra offset closes the last entry and equals the file's size. The four instruction pages
  // of 20 bytes each give 32, 52, 72, 92 and 112.
  offsets.push_back(position);
  return image(static_cast<std::uint16_t>(entries.size()), offsets, texts);
}

std::string tallEntry() {
  std::string text;
  for (int n = 1; n <= 30; ++n) text += "Line " + std::to_string(n) + "\n";
  return text;
}

// Entry 0 of the help file. A line holds a key, its first entry and, for more than one, how many:
// "PErr 2 2" means entries 2 and 3, "Span 1 3" entries 1 to 3. The line for Bad has no number.
// PErr stands before Err, so a lookup matching part of a key would stop at the wrong line.
const std::string kIndex = "RCom 1\nPErr 2 2\nErr 4\nBad x\nLong 5\nTall 6\nSpan 1 3\n";
const std::vector<std::string> kHelpEntries = {
    kIndex,
    "Main screen help\nsecond line\n",
    "Printer error\r\npage one\n",
    "Printer error page two\n",
    "Message help\n",
    std::string(100, 'L') + "\nNext\n",
    tallEntry(),
};
const std::vector<std::string> kInstructionPages = {
    "Instructions page 0\n", "Instructions page 1\n", "Instructions page 2\n", "Instructions page 3\n"};

// The rig is a base class, so the screen, keyboard and box exist before the viewer member that
// refers to them, and outlive it.
class HelpViewerTest : public ::testing::Test, protected testing::MessageRig {
 protected:
  void SetUp() override {
    box.setHelpOpener(&viewer);
    viewer.setProgramPath(dir.file("qlb"));
    // The viewer opens these files during showHelp, not when the path is set, so a test may
    // replace them before any call.
    dir.write("qlb.hlp", fileOf(kHelpEntries));
    dir.write("qlb.ins", fileOf(kInstructionPages));
    paint();
  }
  // Every cell different from its neighbours, so a wrong restore shows.
  void paint() {
    paintPattern(kPatternAttr);
    screen.placeCursor(5, 7);
    before = screen.image().cells;
  }
  // Keys pressed one after another, each after the program has started to
  // wait for it (so a message box's discarding of typed keys keeps them).
  void press(const std::vector<std::uint16_t>& keys) {
    // Counting from the present clock lets a test call press again later; the first key falls due
    // 10 ms from now, the second 20.
    std::uint64_t at = tp.clock.elapsedMs();
    for (std::uint16_t key : keys) {
      // Codes from 256 up are keys without a character: 337 goes in as {81, 0}, while 50 goes in
      // as {0, 50}.
      at += 10;
      tp.keys.add(key >= 256 ? platform::PcKey{static_cast<std::uint8_t>(key - 256), 0}
                             : platform::PcKey{0, static_cast<std::uint8_t>(key)},
                  at);
    }
  }
  // The screen as the user sees it when the keys have run out.
  platform::ScreenImage shownAfter(std::string_view topic, const std::vector<std::uint16_t>& keys) {
    press(keys);
    // Without a key that ends the viewer, it asks for one more than the script has. The flag
    // checked next must be cleared even when an exception carries control out, or a later call
    // would only beep.
    EXPECT_THROW(viewer.showHelp(topic), KeyScriptExhausted);
    EXPECT_FALSE(viewer.helpActive());
    const platform::ScreenImage shown = tp.presenter.shown();
    paint();
    return shown;
  }
  // A screen in colour 8 with lines from row 1 and the texts of row 25.
  static CellGrid page(const std::vector<std::string>& lines, const std::vector<std::pair<int, std::string>>& bottom) {
    CellGrid grid;
    // Blanks get the help colour too, and the loops below change characters only, so one colour is
    // expected over the whole screen.
    for (int offset = 0; offset < CellGrid::kCellCount; ++offset) grid[offset] = {' ', kHelpAttr};
    int row = 1;
    for (const std::string& line : lines) {
      for (std::size_t i = 0; i < line.size(); ++i)
        grid.at(row, 1 + static_cast<int>(i)).character = static_cast<std::uint8_t>(line[i]);
      ++row;
    }
    for (const auto& [column, text] : bottom)
      for (std::size_t i = 0; i < text.size(); ++i)
        grid.at(25, column + static_cast<int>(i)).character = static_cast<std::uint8_t>(text[i]);
    return grid;
  }

  platform::testing::TempDirectory dir;
  HelpViewer viewer{screen, keyboard, lineEditor, dos, box, colors};
  CellGrid before;
};

// The texts of row 25 with their first columns. This one and the page number share column 3,
// because help shows one and the instructions the other. The rest do not overlap: PgUp covers 24
// to 43, PgDn 48 to 63, Esc 68 to 77.
const std::pair<int, std::string> kF1Text{3, "<F1> Instructions"};
const std::pair<int, std::string> kPageNumber{3, "Page number:"};
const std::pair<int, std::string> kPgUpText{24, "<PgUp> Previous page"};
const std::pair<int, std::string> kPgDnText{48, "<PgDn> Next page"};
const std::pair<int, std::string> kEscText{68, "<Esc> Exit"};

TEST_F(HelpViewerTest, FirstPageOfAKeyDrawnCellByCell) {
  const platform::ScreenImage shown = shownAfter("PErr", {});
  // The carriage return before the first line feed is dropped.
  EXPECT_TRUE(sameCells(shown.cells, page({"Printer error", "page one"}, {kF1Text, kPgDnText, kEscText})));
  EXPECT_EQ(shown.cursorShape, CursorShape::Hidden);
}

// PErr owns entries 2 and 3 only, though the file goes on to entry 6. Paging must stop at the
// key's own range, with a beep and the page unchanged.
TEST_F(HelpViewerTest, PagingThroughAKeysEntries) {
  const CellGrid first = page({"Printer error", "page one"}, {kF1Text, kPgDnText, kEscText});
  const CellGrid second = page({"Printer error page two"}, {kF1Text, kPgUpText, kEscText});
  struct Case {
    std::vector<std::uint16_t> keys;
    const CellGrid* want;
    int bells;
  };
  const std::vector<Case> cases = {
      {{ui::kPgDn}, &second, 0},
      {{ui::kPgDn, ui::kPgDn}, &second, 1},  // past the key's last entry
      {{ui::kPgDn, ui::kPgUp}, &first, 0},
      {{ui::kPgUp}, &first, 1},  // before its first
      {{ui::kEnter, ui::kHome, ui::charKey('2')}, &first, 3},  // no page numbers in help
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    const int bells = tp.presenter.bells();
    EXPECT_TRUE(sameCells(shownAfter("PErr", c.keys).cells, *c.want));
    EXPECT_EQ(tp.presenter.bells() - bells, c.bells);
  }
}

TEST_F(HelpViewerTest, AKeyOfOneEntryOffersNoOtherPage) {
  const CellGrid want = page({"Main screen help", "second line"}, {kF1Text, kEscText});
  EXPECT_TRUE(sameCells(shownAfter("RCom", {}).cells, want));
  EXPECT_TRUE(sameCells(shownAfter("RCom", {ui::kPgUp, ui::kPgDn}).cells, want));
  EXPECT_EQ(tp.presenter.bells(), 2);
}

TEST_F(HelpViewerTest, TopicsWithoutAUsableLineOpenTheInstructionsAtPage0) {
  const CellGrid want = page({"Instructions page 0"}, {kPageNumber, kPgDnText, kEscText});
  // "Nope" is in no line, "rcom" differs in case, "RCo" is only the start of a key, the line for
  // "Bad" has no number and the last topic is empty. Lookup wants the exact key and a usable
  // number.
  for (std::string_view topic : {"Nope", "rcom", "RCo", "Bad", ""}) {
    SCOPED_TRACE(topic);
    const platform::ScreenImage shown = shownAfter(topic, {});
    EXPECT_TRUE(sameCells(shown.cells, want));
    // The page-number field: three blanks, the cursor on the first.
    EXPECT_EQ(shown.cursorRow, 25);
    EXPECT_EQ(shown.cursorColumn, 16);
    EXPECT_NE(shown.cursorShape, CursorShape::Hidden);
  }
}

TEST_F(HelpViewerTest, F1InHelpGoesToTheInstructions) {
  const CellGrid want = page({"Instructions page 0"}, {kPageNumber, kPgDnText, kEscText});
  // F1 is pressed on the second help page, so the position in help must not carry over into the
  // instructions.
  EXPECT_TRUE(sameCells(shownAfter("PErr", {ui::kPgDn, ui::kF1}).cells, want));
}

TEST_F(HelpViewerTest, InstructionsPagingAndJumps) {
  const auto at = [](int n, bool previous, bool next) {
    std::vector<std::pair<int, std::string>> bottom = {kPageNumber, kEscText};
    if (previous) bottom.push_back(kPgUpText);
    if (next) bottom.push_back(kPgDnText);
    return page({"Instructions page " + std::to_string(n)}, bottom);
  };
  const std::uint16_t nine = ui::charKey('9');
  struct Case {
    std::string name;
    std::vector<std::uint16_t> keys;
    int page;
    int bells;
  };
  // 999 fills the three-character field, lies past page 3 and shows page 3. A blank before the
  // number is accepted, while an empty field, a letter or a minus sign gives one beep and keeps
  // the page.
  const std::vector<Case> cases = {
      {"PgDn", {ui::kPgDn}, 1, 0},
      {"PgDn to the last", {ui::kPgDn, ui::kPgDn, ui::kPgDn}, 3, 0},
      {"PgDn past the last", {ui::kPgDn, ui::kPgDn, ui::kPgDn, ui::kPgDn}, 3, 1},
      {"PgUp on page 0", {ui::kPgUp}, 0, 1},
      {"999 Enter shows the last", {nine, nine, nine, ui::kEnter}, 3, 0},
      {"2 Enter", {ui::charKey('2'), ui::kEnter}, 2, 0},
      {"blank, 1, blank Enter", {ui::kSpace, ui::charKey('1'), ui::kEnter}, 1, 0},
      {"0 Enter", {ui::kPgDn, ui::kPgDn, ui::charKey('0'), ui::kEnter}, 0, 0},
      {"Home", {ui::kPgDn, ui::kPgDn, ui::kHome}, 0, 0},
      {"not a number", {ui::kPgDn, ui::charKey('x'), ui::kEnter}, 1, 1},
      {"empty field", {ui::kEnter}, 0, 1},
      {"negative", {ui::charKey('-'), ui::charKey('1'), ui::kEnter}, 0, 1},
      {"F1 beeps", {ui::kF1}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int bells = tp.presenter.bells();
    const platform::ScreenImage shown = shownAfter("Nope", c.keys);
    // After a beep only the page's own line is compared, as row 25 may still show what was typed.
    if (c.bells == 0) {
      EXPECT_TRUE(sameCells(shown.cells, at(c.page, c.page > 0, c.page < 3)));
    } else {
      EXPECT_TRUE(rowShows(shown.cells, 1, 1, "Instructions page " + std::to_string(c.page), kHelpAttr));
    }
    EXPECT_EQ(tp.presenter.bells() - bells, c.bells);
  }
}

TEST_F(HelpViewerTest, APageShowsTheFirst24LinesAndTheFirst80CharactersOfEach) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 24; ++n) lines.push_back("Line " + std::to_string(n));
  EXPECT_TRUE(sameCells(shownAfter("Tall", {}).cells, page(lines, {kF1Text, kEscText})));
  EXPECT_TRUE(sameCells(shownAfter("Long", {}).cells, page({std::string(80, 'L'), "Next"}, {kF1Text, kEscText})));
}

TEST_F(HelpViewerTest, LeavingPutsEverythingBack) {
  for (bool errorBefore : {false, true}) {
    SCOPED_TRACE(errorBefore);
    box.errorShown = errorBefore;
    // The last key the viewer reads is Esc, so finding F1 here afterwards shows that the value was
    // put back.
    keyboard.lastKey = ui::kF1;
    press({ui::kPgDn, ui::kF1, ui::kPgDn, ui::kEsc});
    viewer.showHelp("PErr");
    EXPECT_TRUE(sameCells(screen.image().cells, before));
    EXPECT_EQ(screen.state().textAttr, 0x2C);
    EXPECT_EQ(screen.cursorShape(), CursorShape::Underline);
    EXPECT_EQ(screen.image().cursorRow, 5);
    EXPECT_EQ(screen.image().cursorColumn, 7);
    EXPECT_EQ(box.errorShown, errorBefore);
    EXPECT_EQ(keyboard.lastKey, ui::kF1);
    EXPECT_FALSE(viewer.helpActive());
    EXPECT_EQ(tp.keys.remaining(), 0u);
  }
}

// The viewer keeps its own screen buffer: it runs with no heap at all.
TEST_F(HelpViewerTest, WorksWithTheHeapExhausted) {
  // The viewer member, with its buffer, was built before the budget drops to 0; a buffer first
  // taken inside showHelp would fail here.
  tp.heap.setBudget(0);
  EXPECT_TRUE(sameCells(shownAfter("PErr", {}).cells, page({"Printer error", "page one"}, {kF1Text, kPgDnText, kEscText})));
  press({ui::kEsc});
  viewer.showHelp("PErr");
  EXPECT_TRUE(sameCells(screen.image().cells, before));
}

struct BadCase {
  std::string name;
  std::string help;
  std::optional<std::string> instructions;  // none: the good instructions
  std::string topic;
  std::vector<std::uint16_t> keys;  // before the damage is met
};

// With an index of 7 bytes and an entry of 17, sound offsets for two entries are 24, 31 and 48.
// Several cases bend one or two of these and leave the rest sound, so that a single check has to
// catch them.
std::vector<BadCase> badCases() {
  const std::string index = "RCom 1\n";
  const std::string entry = "Main screen help\n";
  // Two entries: the table ends at 24, the index is 24..31, entry 1 32..48.
  return {
      {"empty file", "", std::nullopt, "RCom", {}},
      {"too short for the count", std::string(9, '\0'), std::nullopt, "RCom", {}},
      {"no entries, no index", image(0, {16}, ""), std::nullopt, "RCom", {}},
      {"the index starts past the end", image(2, {900, 907, 924}, index + entry), std::nullopt, "RCom", {}},
      {"the index ends past the end", image(2, {24, 31000, 31017}, index + entry), std::nullopt, "RCom", {}},
      {"decreasing offsets", image(2, {24, 31, 30}, index + entry), std::nullopt, "RCom", {}},
      {"an entry past the end", image(2, {24, 31, 4000}, index + entry), std::nullopt, "RCom", {}},
      // Entry 2's offsets are the table's last and the index's first four bytes.
      {"an index naming entries the file lacks", fileOf({"RCom 1 2\n", entry}), std::nullopt, "RCom", {ui::kPgDn}},
      {"an index naming entry 32767 in hex", fileOf({"RCom $7FFF\n", entry}), std::nullopt, "RCom", {}},
      {"a damaged second page", image(3, {28, 37, 54, 9000}, "RCom 1 2\n" + entry), std::nullopt, "RCom",
       {ui::kPgDn}},
      {"damaged instructions for a missing key", fileOf({index, entry}), image(3, {28, 40, 52}, "page 0\n"),
       "Nope", {}},
      {"damaged instructions after F1", fileOf({index, entry}), image(1, {16, 5000}, "x\n"), "RCom", {ui::kF1}},
      {"instructions with no pages", fileOf({index, entry}), image(0, {16}, ""), "Nope", {}},
      {"instructions whose count the table cannot hold", fileOf({index, entry}), image(200, {24, 31, 48}, index + entry),
       "Nope", {}},
      {"instructions whose page 0 starts inside the table", fileOf({index, entry}), image(2, {12, 31, 48}, index + entry),
       "Nope", {}},
  };
}

// The help file's entry count is read but not used: its index and offsets
// alone say where the pages are, whatever the count holds.
TEST_F(HelpViewerTest, TheHelpFileCountIsNotUsed) {
  const std::string sound = fileOf(kHelpEntries);
  for (int count : {0, 1, 2, 200}) {
    SCOPED_TRACE(count);
    std::string help = sound;
    // Bytes 8 and 9 hold the count. The file really has 7 entries, so 0, 1 and 2 are too few and
    // 200 too many.
    help.replace(8, 2, le16(static_cast<std::uint16_t>(count)));
    dir.write("qlb.hlp", help);
    EXPECT_TRUE(sameCells(shownAfter("RCom", {}).cells,
                          page({"Main screen help", "second line"}, {kF1Text, kEscText})));
    EXPECT_TRUE(sameCells(shownAfter("PErr", {ui::kPgDn}).cells,
                          page({"Printer error page two"}, {kF1Text, kPgUpText, kEscText})));
    EXPECT_TRUE(sameCells(shownAfter("Span", {ui::kPgDn}).cells,
                          page({"Printer error", "page one"}, {kF1Text, kPgUpText, kPgDnText, kEscText})));
    EXPECT_FALSE(box.errorShown);
  }
}

TEST_F(HelpViewerTest, DamagedFilesShowTheMessageAndLeave) {
  for (const BadCase& c : badCases()) {
    SCOPED_TRACE(c.name);
    dir.write("qlb.hlp", c.help);
    dir.write("qlb.ins", c.instructions.value_or(fileOf(kInstructionPages)));
    // The box stands over the viewer's screen in colour 9.
    const platform::ScreenImage shown = shownAfter(c.topic, c.keys);
    // 29 characters start the box at column (78 - 29) / 2 = 24 and the text two further on, at 26.
    // The box ends at row 23, so row 24 shows the viewer's blank screen behind it.
    EXPECT_TRUE(rowShows(shown.cells, 21, 26, kBadFile, kBoxAttr));
    EXPECT_TRUE(rowShows(shown.cells, 24, 1, std::string(10, ' '), kHelpAttr));
    // A key closes it and the viewer leaves: the screen as it was, the caller's work not abandoned.
    std::vector<std::uint16_t> keys = c.keys;
    // This Enter is for the box alone; no Esc follows, so the viewer has to end by itself.
    keys.push_back(ui::kEnter);
    press(keys);
    viewer.showHelp(c.topic);
    EXPECT_TRUE(sameCells(screen.image().cells, before));
    EXPECT_FALSE(box.errorShown);
    EXPECT_EQ(tp.keys.remaining(), 0u);
  }
}

TEST_F(HelpViewerTest, FilesThatCannotBeHadShowTheirMessage) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string topic;
    std::string message;
  };
  // The cases share one directory and only the program path is reset after each, so their order
  // counts: the third still needs the sound help file, which the last replaces with a directory.
  const std::vector<Case> cases = {
      {"no program path", [&] { viewer.setProgramPath(""); }, "RCom", "Can't find help file directory"},
      {"no help file", [&] { viewer.setProgramPath(dir.file("other")); }, "RCom", "File not found"},
      {"no instructions", [&] { dir.write("qlb.ins", ""); std::remove(dir.file("qlb.ins").c_str()); }, "Nope",
       "File not found"},
      {"a directory for the help file", [&] {
         std::remove(dir.file("qlb.hlp").c_str());
         dir.write("qlb.hlp/x");
       }, "RCom", "File access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const platform::ScreenImage shown = shownAfter(c.topic, {});
    // The box's own reckoning: a text under 15 characters still gets 15 columns, so the 14 of
    // "File not found" start at column 33.
    const int w = std::max(static_cast<int>(c.message.size()), 15);
    EXPECT_TRUE(rowShows(shown.cells, 21, (78 - w) / 2 + 2, c.message, kBoxAttr));
    press({ui::kEsc});
    viewer.showHelp(c.topic);
    EXPECT_TRUE(sameCells(screen.image().cells, before));
    EXPECT_FALSE(box.errorShown);
    viewer.setProgramPath(dir.file("qlb"));
  }
}

// A file operation that fails while the viewer runs shows its text; the
// viewer then leaves as after any failure.
TEST_F(HelpViewerTest, FailedFileOperationsShowTheirText) {
  using platform::testing::FileCall;
  struct Case {
    std::string name;
    FileCall call;
    int code;
    bool onceShown;  // fail once the first page is on screen, not from the start
    std::vector<std::uint16_t> keys;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"the help file's first read", FileCall::Read, 100, false, {}, "Disk read error"},
      {"the help file's first seek", FileCall::Seek, 156, false, {}, "Disk seek error"},
      {"opening the instructions after F1", FileCall::Open, 5, true, {ui::kF1}, "File access denied"},
      {"reading the instructions after F1", FileCall::Read, 154, true, {ui::kF1}, "CRC error in data"},
      {"closing the help file on Esc", FileCall::Close, 101, true, {ui::kEsc}, "Disk write error"},
      {"closing the help file before the instructions", FileCall::Close, 162, true, {ui::kF1}, "Hardware failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each fault runs twice: cut off at the box to read its text, then with an Enter that closes
    // it.
    for (bool closeTheBox : {false, true}) {
      faultyFiles.clearFaults();
      bool armed = false;
      // Setting the fault at the first presentation while help is active lets the opening page
      // load normally and hits the call made for F1 or Esc. The flag limits this to one fault a
      // run. It is a local captured by reference, so the hook must be replaced or removed once the
      // run is over.
      tp.presenter.onPresent = [&](const platform::ScreenImage&) {
        if (c.onceShown && !armed && viewer.helpActive()) {
          armed = true;
          faultyFiles.failNext(c.call, c.code);
        }
      };
      if (!c.onceShown) faultyFiles.failNext(c.call, c.code);
      if (!closeTheBox) {
        const platform::ScreenImage shown = shownAfter("RCom", c.keys);
        const int w = std::max(static_cast<int>(c.message.size()), 15);
        EXPECT_TRUE(rowShows(shown.cells, 21, (78 - w) / 2 + 2, c.message, kBoxAttr));
      } else {
        std::vector<std::uint16_t> keys = c.keys;
        keys.push_back(ui::kEnter);
        press(keys);
        viewer.showHelp("RCom");
        EXPECT_TRUE(sameCells(screen.image().cells, before));
        EXPECT_FALSE(box.errorShown);
        EXPECT_EQ(tp.keys.remaining(), 0u);
      }
    }
  }
  tp.presenter.onPresent = nullptr;
}

// F1 in a message box the viewer raised only beeps: the viewer does not
// start again over itself, and the box still waits for its key.
TEST_F(HelpViewerTest, F1InsideHelpOnlyBeeps) {
  // Entry 1 would end at 4000, past the end of the file, so the viewer raises its box before any
  // page is drawn.
  dir.write("qlb.hlp", image(2, {24, 31, 4000}, "RCom 1\nMain screen help\n"));
  const platform::ScreenImage shown = shownAfter("RCom", {ui::kF1, ui::kF1});
  EXPECT_EQ(tp.presenter.bells(), 2);
  EXPECT_TRUE(rowShows(shown.cells, 21, 26, kBadFile, kBoxAttr));
  EXPECT_TRUE(rowShows(shown.cells, 1, 1, std::string(20, ' '), kHelpAttr));

  press({ui::kF1, ui::kEsc});
  viewer.showHelp("RCom");
  EXPECT_TRUE(sameCells(screen.image().cells, before));
  // The count runs on from the first run: two beeps there and one here, as Esc closes the box.
  EXPECT_EQ(tp.presenter.bells(), 3);
}

// A call while the viewer runs (here from inside its wait for a key) only
// beeps: the page, the file and the flag stay as they were.
TEST_F(HelpViewerTest, ACallWhileRunningOnlyBeeps) {
  bool called = false;
  tp.presenter.onPresent = [&](const platform::ScreenImage&) {
    if (viewer.helpActive() && !called) {
      // Set before the call, so that a presentation made during it cannot call again.
      called = true;
      viewer.showHelp("Err");
      EXPECT_TRUE(viewer.helpActive());
    }
  };
  const CellGrid want = page({"Printer error page two"}, {kF1Text, kPgUpText, kEscText});
  // The nested call asked for Err, yet PErr still pages to its second entry, so neither the range
  // nor the open file was touched.
  EXPECT_TRUE(sameCells(shownAfter("PErr", {ui::kPgDn}).cells, want));
  EXPECT_TRUE(called);
  EXPECT_EQ(tp.presenter.bells(), 1);
  tp.presenter.onPresent = nullptr;
}

// F1 in a message box shown outside help opens help on "Err"; after Esc the
// box is still there, waiting for its key.
TEST_F(HelpViewerTest, F1InAMessageBoxOpensTheErrTopic) {
  // The keys run out inside the viewer here, so the exception passes through viewer and box alike,
  // and the last screen is the help page.
  press({ui::kF1});
  EXPECT_THROW(box.showMessage("File not found"), KeyScriptExhausted);
  EXPECT_TRUE(sameCells(tp.presenter.shown().cells, page({"Message help"}, {kF1Text, kEscText})));
  paint();

  press({ui::kF1, ui::kEsc});
  EXPECT_THROW(box.showMessage("File not found"), KeyScriptExhausted);
  EXPECT_TRUE(rowShows(tp.presenter.shown().cells, 21, 33, "File not found", kBoxAttr));
  EXPECT_EQ(rowText(tp.presenter.shown().cells, 1, 1, 80), rowText(before, 1, 1, 80));
  paint();

  press({ui::kF1, ui::kEsc, ui::kEnter});
  box.showMessage("File not found");
  EXPECT_TRUE(sameCells(screen.image().cells, before));
  EXPECT_EQ(keyboard.lastKey, ui::kEnter);
  EXPECT_TRUE(box.errorShown);
}

}  // namespace
}  // namespace messages
