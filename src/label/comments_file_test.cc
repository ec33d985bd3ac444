#include "label/comments_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "label/testing/label_rig.h"
#include "platform/disk/host_directory_drive.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/temp_directory.h"
#include "ui/key_codes.h"

namespace label {
namespace {

using platform::testing::FaultyFileSystem;
using platform::testing::FileCall;
using platform::testing::fileBytes;
using platform::testing::namesIn;
using platform::testing::writeFileBytes;
using settings::LabelFormat;
using settings::LabelSize;

constexpr std::size_t kRecord = 734;

// A record written byte by byte from the record table, with the line slots
// of lines given (the rest blank).
std::string handRecord(int size, int number, int format, int fileLines, int commentLines,
                       const std::vector<std::pair<int, std::string>>& lines) {
  std::string r(kRecord, '\0');
  const int lineCount = size == 1 ? 10 : 16;
  const int width = size == 1 ? 64 : 39;
  r[0] = 1;
  r[9] = static_cast<char>(number & 0xFF);
  r[10] = static_cast<char>(number >> 8);
  r[11] = static_cast<char>(lineCount);
  r[12] = static_cast<char>(width);
  r[13] = static_cast<char>(format);
  r[14] = static_cast<char>(size);
  r[15] = static_cast<char>(size == 1 ? 2 : 3);
  r[16] = static_cast<char>(fileLines);
  r[17] = static_cast<char>(commentLines);
  r[18] = 1;
  for (int i = 0; i < lineCount; ++i) {
    const std::size_t at = 83 + static_cast<std::size_t>(i * (width + 1));
    r[at] = static_cast<char>(width);
    r.replace(at + 1, static_cast<std::size_t>(width), static_cast<std::size_t>(width), ' ');
  }
  for (const auto& [line, text] : lines)
    r.replace(83 + static_cast<std::size_t>(line * (width + 1)) + 1, text.size(), text);
  return r;
}

// What must stay as it was when a restore fails.
struct LabelSnapshot {
  std::vector<std::vector<std::string>> texts;
  std::vector<int> fileLines, commentLines;
  int pageCount = 0;
  TextPosition start, end, cursor;
  const LabelPage* shown = nullptr;
  friend bool operator==(const LabelSnapshot&, const LabelSnapshot&) = default;
};

class CommentsFileTest : public ::testing::Test, protected testing::LabelRig {
 protected:
  CommentsFileTest() {
    tp.drives.map(4, std::make_unique<platform::disk::HostDirectoryDrive>(dir.path()));
    clearInColourZero();
    tp.presenter.onPresent = [this](const platform::ScreenImage& image) { watch(image); };
    box.setHelpOpener(nullptr);
    comments.setHelpOpener(&help);
    composer.composeLabel();  // the empty catalogue's label: one page, "Comments:" below
  }

  struct Help final : messages::HelpOpener {
    bool helpActive() const override { return false; }
    void showHelp(std::string_view topic) override { topics.emplace_back(topic); }
    std::vector<std::string> topics;
  };

  void type(std::string_view text) {
    for (char c : text) press({ui::charKey(c)});
  }
  void typeName(std::string_view name) {
    type(name);
    press({ui::kEnter});
  }

  std::string rowText(const platform::ScreenImage& image, int row, int column, int count) const {
    std::string text;
    for (int c = column; c < column + count; ++c) text += static_cast<char>(image.cells.at(row, c).character);
    return text;
  }
  // Collects the text of every message box and every question shown.
  void watch(const platform::ScreenImage& image) {
    std::string message;
    for (int left = 1; left < 60; ++left) {
      if (rowText(image, 19, left, 7) == " Error ") {
        message = platform::trim(rowText(image, 21, 2, 78));
        // The box's frame sides stand in the row; keep what is between them.
        const std::size_t bar = message.find('\xB3');
        if (bar != std::string::npos) message = platform::trim(message.substr(bar + 1));
        const std::size_t end = message.find('\xB3');
        if (end != std::string::npos) message = platform::trim(message.substr(0, end));
        break;
      }
    }
    // Without memory for a box the message stands on row 25.
    const std::string bottom = rowText(image, 25, 1, 80);
    const std::size_t press = bottom.find(" - Press any key ");
    if (message.empty() && press != std::string::npos) message = platform::trim(bottom.substr(0, press));
    if (!message.empty() && (messages.empty() || messages.back() != message)) messages.push_back(message);
    if (message.empty() && !messages.empty() && messages.back() != "") messages.push_back("");
    if (rowText(image, 23, 9, static_cast<int>(kOverwriteQuestion.size())) == kOverwriteQuestion) asked = true;
  }
  // The messages shown, in order.
  std::vector<std::string> shown() const {
    std::vector<std::string> texts;
    for (const std::string& m : messages)
      if (!m.empty()) texts.push_back(m);
    return texts;
  }

  LabelSnapshot snapshot() const {
    LabelSnapshot s;
    for (const LabelPage* page = list.firstPage(); page != nullptr; page = page->next) {
      s.texts.emplace_back(page->text.begin(), page->text.begin() + page->lines);
      s.fileLines.push_back(page->fileLines);
      s.commentLines.push_back(page->commentLines);
    }
    s.pageCount = list.pageCount;
    s.start = list.commentStart;
    s.end = list.commentEnd;
    s.cursor = list.commentCursor;
    s.shown = list.shownPage;
    return s;
  }

  // Writes a comment onto line (of the first page) from column 1.
  void comment(int line, std::string_view text) {
    writeIntoLine(list.firstPage()->text[static_cast<std::size_t>(line)], 1, text);
  }

  platform::testing::TempDirectory dir;
  CommentCarrier carrier{list, disk};
  Help help;
  CommentsFile comments{screen, keyboard, lineEditor, colors, box, dos, reader, list, tp.heap, carrier};
  std::vector<std::string> messages;
  bool asked = false;
};

// --- The dialog ------------------------------------------------------------------

TEST_F(CommentsFileTest, DialogAtTheBottomInColourZeroAndEscCancels) {
  const platform::ScreenImage before = screen.image();
  bool seen = false;
  tp.presenter.onPresent = [&](const platform::ScreenImage& image) {
    if (seen) return;
    seen = true;
    const std::uint8_t c0 = colors[0];
    // Frame over columns 8-73, rows 21-24, header centred on the top row.
    EXPECT_EQ(image.cells.at(21, 8).character, 213);
    EXPECT_EQ(image.cells.at(21, 73).character, 184);
    EXPECT_EQ(image.cells.at(24, 8).character, 212);
    EXPECT_EQ(image.cells.at(24, 73).character, 190);
    EXPECT_EQ(image.cells.at(22, 8).character, 179);
    EXPECT_EQ(image.cells.at(23, 73).character, 179);
    const std::string top = rowText(image, 21, 9, 64);
    EXPECT_NE(top.find(" Enter File Name "), std::string::npos) << top;
    for (int row = 21; row <= 24; ++row)
      for (int column = 8; column <= 73; ++column) EXPECT_EQ(image.cells.at(row, column).attribute, c0) << row << "," << column;
    // The empty field and the question line are blank; the cursor stands at the field's start.
    EXPECT_EQ(rowText(image, 22, 9, 64), std::string(64, ' '));
    EXPECT_EQ(rowText(image, 23, 9, 64), std::string(64, ' '));
    EXPECT_EQ(image.cursorRow, 22);
    EXPECT_EQ(image.cursorColumn, 9);
  };
  press({ui::kEsc});
  platform::DosFile file = comments.enterFileName(kSaveCommentsHelp, true);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(file.isOpen());
  EXPECT_TRUE(box.errorShown) << "Esc is a cancel";
  EXPECT_EQ(screen.image().cells, before.cells) << "the screen under the dialog is back";
  EXPECT_EQ(tp.heap.used(), 734u) << "only the page is charged: the window's buffer is freed";
}

TEST_F(CommentsFileTest, F1ShowsTheCommandsHelpAndKeepsTheText) {
  writeFileBytes(dir.file("NOTES.CMT"), handRecord(1, 1, 1, 0, 2, {{3, "Comments:"}, {4, "from the file"}}));
  type("D:\\NOTES");
  press({ui::kF1, ui::kEnd});  // editing goes on from the field's first position
  typeName(".CMT");
  comments.restoreComments();
  EXPECT_EQ(help.topics, std::vector<std::string>{"RstC"});
  EXPECT_FALSE(box.errorShown) << "the name typed before F1 and after it made one name";
  EXPECT_EQ(list.firstPage()->text[4].substr(0, 13), "from the file");

  help.topics.clear();
  press({ui::kF1, ui::kEsc});
  comments.saveComments();
  EXPECT_EQ(help.topics, std::vector<std::string>{"SavC"});
}

// --- Saving ------------------------------------------------------------------------

TEST_F(CommentsFileTest, SavesOneRecordPerPageAsTheTableLaysItOut) {
  comment(4, "first comment");
  typeName("D:\\ONE.CMT");
  comments.saveComments();
  EXPECT_FALSE(box.errorShown);
  const std::string one = fileBytes(dir.file("ONE.CMT"));
  ASSERT_EQ(one.size(), 734u);
  EXPECT_EQ(one[0], 1);
  EXPECT_EQ(one[9], 1);
  EXPECT_EQ(one[10], 0);
  EXPECT_EQ(one[11], 10);
  EXPECT_EQ(one[12], 64);
  EXPECT_EQ(one[13], 1);
  EXPECT_EQ(one[14], 1);
  EXPECT_EQ(one[15], 2);
  EXPECT_EQ(one[16], 0);
  EXPECT_EQ(one[17], 1);
  // Line 3, the "Comments:" line, and line 4 with the comment: length byte, then the text.
  EXPECT_EQ(one[83 + 3 * 65], 64);
  EXPECT_EQ(one.substr(83 + 3 * 65 + 1, 64), "Comments:" + std::string(55, ' '));
  EXPECT_EQ(one.substr(83 + 4 * 65 + 1, 13), "first comment");
  EXPECT_EQ(list.firstPage()->marker, 1);

  ASSERT_TRUE(list.newLabelPage());
  ASSERT_TRUE(list.newLabelPage());
  typeName("D:\\THREE.CMT");
  comments.saveComments();
  const std::string three = fileBytes(dir.file("THREE.CMT"));
  ASSERT_EQ(three.size(), 2202u);
  EXPECT_EQ(three[734 + 9], 2);
  EXPECT_EQ(three[2 * 734 + 9], 3);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"ONE.CMT", "THREE.CMT"})) << "no temporary file left";
}

TEST_F(CommentsFileTest, OverwriteQuestionNoEmptiesTheFieldYesReplaces) {
  const std::string old = handRecord(2, 1, 1, 0, 1, {});
  writeFileBytes(dir.file("notes.cmt"), old);
  // "n" gives an empty field (the next text typed is the whole name), Esc there does the same.
  typeName("D:\\NOTES.CMT");
  press({ui::charKey('n')});
  typeName("D:\\NOTES.CMT");
  press({ui::kEsc});
  typeName("D:\\NOTES.CMT");
  press({ui::charKey('x'), ui::charKey('y')});  // "x" beeps
  comments.saveComments();
  EXPECT_TRUE(asked);
  EXPECT_EQ(tp.presenter.bells(), 1);
  EXPECT_FALSE(box.errorShown);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"notes.cmt"})
      << "the upper-case name opened the lower-case file, and no other file was made";
  const std::string now = fileBytes(dir.file("notes.cmt"));
  ASSERT_EQ(now.size(), 734u);
  EXPECT_EQ(now[14], 1) << "the 5.25-inch label replaced the 3.5-inch file";
}

TEST_F(CommentsFileTest, ANewNameIsCreatedAsTyped) {
  typeName("D:\\New.Cmt");
  comments.saveComments();
  EXPECT_FALSE(asked);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"New.Cmt"});
}

// Each fault strikes while an existing file is being replaced; the old file
// must stay byte for byte, no temporary file may stay behind, and the
// message is the code's text.
struct SaveFault {
  const char* what;
  FileCall call;
  int code;
  std::string message;
  bool dialogStays;  // an open that fails leaves the dialog up for another name
  int count = 1;     // calls to fail from now
};

TEST_F(CommentsFileTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::vector<SaveFault> faults = {
      {"create of the new file", FileCall::Create, 150, "Disk is write-protected", true},
      {"first record", FileCall::Write, 160, "Device write fault", false},
      {"flush", FileCall::Flush, 101, "Disk write error", false},
      // The question's existence test opens and closes the old file first.
      {"close", FileCall::Close, 101, "Disk write error", false, 2},
      {"rename over the old file", FileCall::Rename, 5, "File access denied", false},
  };
  const std::string old = handRecord(2, 1, 1, 0, 1, {{4, "old words"}});
  ASSERT_TRUE(list.newLabelPage());  // two pages to write
  for (const SaveFault& fault : faults) {
    SCOPED_TRACE(fault.what);
    writeFileBytes(dir.file("NOTES.CMT"), old);
    messages.clear();
    faultyFiles.clearFaults();
    faultyFiles.failNext(fault.call, fault.code, fault.count);
    typeName("D:\\NOTES.CMT");
    press({ui::charKey('y'), ui::kSpace});  // yes, then a key for the message box
    if (fault.dialogStays) press({ui::kEsc});
    comments.saveComments();
    EXPECT_EQ(shown(), std::vector<std::string>{fault.message});
    EXPECT_EQ(fileBytes(dir.file("NOTES.CMT")), old);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"NOTES.CMT"});
  }
}

TEST_F(CommentsFileTest, AFullDiskEndsInDiskWriteErrorAndKeepsTheOldFile) {
  const std::string old = handRecord(1, 1, 1, 0, 1, {});
  writeFileBytes(dir.file("NOTES.CMT"), old);
  ASSERT_TRUE(list.newLabelPage());
  faultyFiles.setDiskSpace(734 + 100);  // the second record only in part
  typeName("D:\\NOTES.CMT");
  press({ui::charKey('Y'), ui::kSpace});
  comments.saveComments();
  EXPECT_EQ(shown(), std::vector<std::string>{"Disk write error"});
  EXPECT_EQ(fileBytes(dir.file("NOTES.CMT")), old);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"NOTES.CMT"});
}

// An empty name names no file: the save fails to open it, as a restore
// would, and the dialog waits for a name; nothing is made in the current
// directory, where a name without a drive would land.
TEST_F(CommentsFileTest, AnEmptyNameIsAFileNotFoundAndTheDialogStays) {
  platform::testing::TempWorkingDirectory cwd;
  typeName("");
  press({ui::kSpace, ui::kEsc});  // the message box's key, then Esc in the field
  comments.saveComments();
  EXPECT_EQ(shown(), std::vector<std::string>{"File not found"});
  EXPECT_EQ(tp.keys.remaining(), 0u) << "the dialog took the Esc after the message";
  EXPECT_TRUE(box.errorShown);
  EXPECT_TRUE(namesIn(cwd.directory().path()).empty());
}

TEST_F(CommentsFileTest, AReadOnlyOrDirectoryTargetIsRefusedAsCreateRefusesIt) {
  const std::string old = handRecord(1, 1, 1, 0, 1, {});
  writeFileBytes(dir.file("KEEP.CMT"), old);
  ASSERT_EQ(::chmod(dir.file("KEEP.CMT").c_str(), 0444), 0);
  std::filesystem::create_directory(dir.file("SUB"));
  typeName("D:\\KEEP.CMT");
  // The question comes only when the file opens for writing, as it does for root.
  if (::geteuid() == 0) press({ui::charKey('y')});
  press({ui::kSpace, ui::kCtrlY});  // the name stays in the field: clear it
  typeName("D:\\SUB");
  press({ui::kSpace, ui::kEsc});
  comments.saveComments();
  EXPECT_EQ(shown(), (std::vector<std::string>{"File access denied", "File access denied"}));
  EXPECT_EQ(fileBytes(dir.file("KEEP.CMT")), old);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"KEEP.CMT", "SUB"}));
}

// --- Restoring -------------------------------------------------------------------

TEST_F(CommentsFileTest, RestoresAHandWrittenFileLineForLine) {
  // A full first page of comments and one more line on the second.
  const std::string file =
      handRecord(1, 1, 1, 0, 7, {{3, "Comments:"}, {4, "one"}, {5, "two"}, {7, "  four"}, {8, "five"}, {9, "six"}}) +
      handRecord(1, 2, 1, 0, 1, {{3, "seven"}});
  writeFileBytes(dir.file("comments.txt"), file);
  comment(4, "typed before");
  typeName("D:\\COMMENTS.TXT");
  comments.restoreComments();
  EXPECT_FALSE(box.errorShown);
  // The whole block is replaced, each old line on one line of the same width.
  ASSERT_EQ(list.pageCount, 2);
  const LabelPage* first = list.firstPage();
  const LabelPage* second = list.lastPage();
  const std::vector<std::string> expected = {"Comments:", "one", "two", "", "  four", "five", "six"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string line = expected[i];
    line.resize(64, ' ');
    EXPECT_EQ(first->text[3 + i], line) << i;
  }
  EXPECT_EQ(second->text[3], "seven" + std::string(59, ' '));
  EXPECT_EQ(list.commentStart, (TextPosition{list.firstPage(), 3, 1}));
  EXPECT_EQ(list.commentCursor, list.commentStart);
  EXPECT_EQ(list.commentEnd.page, second);
  EXPECT_EQ(list.commentEnd.line, 3);
  EXPECT_EQ(list.pageToRedraw, first);
  EXPECT_EQ(second->text[2].substr(48), "    Label 2 of 2") << "the label texts are refreshed";
  EXPECT_EQ(tp.heap.used(), 2 * 734u) << "the chain read is freed";
}

TEST_F(CommentsFileTest, AThreeAndAHalfInchFileIsReflowedOntoAFiveAndAQuarterInchLabel) {
  writeFileBytes(dir.file("SMALL.CMT"), handRecord(2, 1, 1, 2, 3, {{6, "Comments:"}, {7, "alpha beta"}, {8, "gamma"}}));
  typeName("D:\\SMALL.CMT");
  comments.restoreComments();
  EXPECT_FALSE(box.errorShown);
  const std::string& line = list.firstPage()->text[3];
  EXPECT_EQ(line.size(), 64u);
  EXPECT_EQ(line.substr(0, 9), "Comments:");
  EXPECT_NE(line.find("alpha beta gamma"), std::string::npos) << line;
}

TEST_F(CommentsFileTest, BesideTheNamesTheCommentsAreMatched) {
  // A single-column label with one file line: comments beside the names.
  LabelPage* page = list.firstPage();
  page->format = LabelFormat::SingleColumn;
  page->fileLines = 1;
  page->text[3] = "A.TXT" + std::string(59, ' ');
  list.commentsBelow = false;
  list.commentStart = list.commentCursor = {page, 3, 15};
  list.commentEnd = {page, 3, 64};
  writeFileBytes(dir.file("SIDE.CMT"), handRecord(1, 1, 2, 2, 0, {{3, "B.TXT         other"}, {4, "A.TXT         beside"}}));
  typeName("D:\\SIDE.CMT");
  comments.restoreComments();
  EXPECT_FALSE(box.errorShown);
  EXPECT_EQ(page->text[3], "A.TXT         beside" + std::string(44, ' '));
}

// Each file is refused whole: the message, no carrying over, the label as it
// was and every page read given back.
struct RestoreCase {
  const char* what;
  std::string name;  // typed
  std::function<void(const platform::testing::TempDirectory&)> make;
  std::vector<std::string> messages;
  bool dialogStays;
};

TEST_F(CommentsFileTest, FilesRefusedWholeLeaveTheLabelUnchanged) {
  const std::string good1 = handRecord(1, 1, 1, 0, 2, {{3, "Comments:"}, {4, "words"}});
  const std::string good2 = handRecord(1, 2, 1, 0, 1, {{3, "more"}});
  const auto with = [](std::string name, std::string bytes) {
    return [name, bytes](const platform::testing::TempDirectory& d) { writeFileBytes(d.file(name), bytes); };
  };
  const std::vector<RestoreCase> cases = {
      {"length not a multiple of 734", "D:\\A.CMT", with("A.CMT", good1 + good2 + std::string(300, 'x')),
       {"Disk read error"}, false},
      {"last record cut short", "D:\\A.CMT", with("A.CMT", good1 + good2.substr(0, 733)), {"Disk read error"}, false},
      {"second record numbered 3", "D:\\A.CMT", with("A.CMT", good1 + handRecord(1, 3, 1, 0, 1, {})),
       {"Invalid data in file"}, false},
      {"second record of another size", "D:\\A.CMT", with("A.CMT", good1 + handRecord(2, 2, 1, 0, 1, {})),
       {"Invalid data in file"}, false},
      {"marker 0", "D:\\A.CMT", with("A.CMT", std::string(1, '\0') + good1.substr(1)), {"Invalid data in file"}, false},
      {"comments beside the names in the file", "D:\\A.CMT", with("A.CMT", handRecord(1, 1, 2, 3, 0, {})),
       {"File format incompatible with current format"}, false},
      {"an empty file", "D:\\A.CMT", with("A.CMT", ""), {}, false},
      {"no such file", "D:\\NONE.CMT", [](const auto&) {}, {"File not found"}, true},
      {"no such directory", "D:\\NOWHERE\\A.CMT", [](const auto&) {}, {"Path not found"}, true},
      {"a directory", "D:\\SUB", [](const auto& d) { std::filesystem::create_directory(d.file("SUB")); },
       {"File access denied"}, true},
      {"a device of zeros", "/dev/zero", [](const auto&) {}, {"Invalid data in file"}, false},
      // A device tells its end only by a read that brings nothing: an empty
      // file, restoring nothing and saying nothing.
      {"a device that is always empty", "/dev/null", [](const auto&) {}, {}, false},
  };
  comment(4, "kept comment");
  const LabelSnapshot before = snapshot();
  const std::size_t heapBefore = tp.heap.used();
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir.file("A.CMT"));
    c.make(dir);
    messages.clear();
    typeName(c.name);
    if (!c.messages.empty()) press({ui::kSpace});
    if (c.dialogStays) press({ui::kEsc});
    comments.restoreComments();
    EXPECT_EQ(shown(), c.messages);
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(tp.heap.used(), heapBefore);
    EXPECT_TRUE(tp.keys.remaining() == 0) << "every key was used";
  }
}

TEST_F(CommentsFileTest, AFailedReadOrEndTestIsReportedAndNothingCarried) {
  writeFileBytes(dir.file("A.CMT"), handRecord(1, 1, 1, 0, 1, {}) + handRecord(1, 2, 1, 0, 1, {}));
  for (FileCall call : {FileCall::Read, FileCall::AtEnd}) {
    messages.clear();
    faultyFiles.clearFaults();
    faultyFiles.failNext(call, 154);
    typeName("D:\\A.CMT");
    press({ui::kSpace});
    comments.restoreComments();
    EXPECT_EQ(shown(), std::vector<std::string>{"CRC error in data"});
  }
}

// --- Memory ----------------------------------------------------------------------

TEST_F(CommentsFileTest, EveryMemoryFullPathLeavesTheLabelAndHeapConsistent) {
  writeFileBytes(dir.file("A.CMT"), handRecord(1, 1, 1, 0, 2, {{3, "Comments:"}, {4, "restored"}}) +
                                   handRecord(1, 2, 1, 0, 1, {{3, "second"}}));
  comment(4, "kept comment");
  const LabelSnapshot before = snapshot();
  const std::size_t used = tp.heap.used();
  const std::size_t window = 66 * 4 * 2;
  // No room for the window; room for the window but no page; for one page only.
  for (std::size_t extra : {std::size_t{0}, window, window + 734}) {
    SCOPED_TRACE(extra);
    messages.clear();
    tp.heap.setBudget(used + extra);
    if (extra > 0) typeName("D:\\A.CMT");
    press({ui::kSpace});
    comments.restoreComments();
    tp.heap.setBudget(std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(shown(), std::vector<std::string>{"Memory is full, operation cannot proceed"});
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(tp.heap.used(), used);
    EXPECT_TRUE(tp.keys.remaining() == 0);
  }
  // Saving needs only the window.
  messages.clear();
  tp.heap.setBudget(used);
  press({ui::kSpace});
  comments.saveComments();
  tp.heap.setBudget(std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(shown(), std::vector<std::string>{"Memory is full, operation cannot proceed"});
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"A.CMT"});

  // Afterwards the label composes again, and saves and restores in full.
  box.errorShown = false;
  composer.composeLabel();
  ASSERT_NE(list.firstPage(), nullptr);
  typeName("D:\\A.CMT");
  comments.restoreComments();
  EXPECT_FALSE(box.errorShown);
  EXPECT_EQ(list.firstPage()->text[4].substr(0, 8), "restored");
  typeName("D:\\B.CMT");
  comments.saveComments();
  EXPECT_EQ(fileBytes(dir.file("B.CMT")).size(), 734u * static_cast<std::size_t>(list.pageCount));
  EXPECT_EQ(tp.heap.used(), 734u * static_cast<std::size_t>(list.pageCount)) << "only the label's pages are charged";
}

}  // namespace
}  // namespace label
