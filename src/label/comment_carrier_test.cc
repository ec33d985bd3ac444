/*
 * Checks that comments typed on a disk label survive when the label is composed again, both as a
 * block below the names and beside each name. Most tests follow one path: fill the catalogue,
 * compose, type text straight into the page lines, change a setting, compose again and compare
 * whole lines and comment positions. Some tests move the old chain out of the list instead and
 * hand it to the carrier directly, which lets the catalogue change in between. Catalogue,
 * settings, label list and metered heap are shared through the fixture, so settings must change
 * before the compose that should see them, and pages must be fetched again after it.
 */
#include "label/comment_carrier.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "label/testing/label_rig.h"

namespace label {
namespace {

using catalog::FileEntry;
using settings::LabelFormat;
using settings::LabelSize;
using settings::SortMethod;
using testing::row;

// Packs a date in the DOS layout: years since 1980 from bit 9, month from bit 5, day in the low
// bits. The shift by 16 puts it in the upper half and leaves the time at 00:00. Later dates give
// larger numbers; 1 June 1989 gives 9 * 512 + 6 * 32 + 1 = 4801 before the shift.
std::uint32_t stamp(int year, int month, int day) {
  return static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day) << 16;
}

// Joins the test framework to the label rig, whose catalogue, settings, composer, list and heap
// the tests use directly. The helpers that depend on the label size read the current setting, not
// the page, so after a size change they already answer for the label about to be composed.
class CommentCarrierTest : public ::testing::Test, protected testing::LabelRig {
 protected:
  void SetUp() override {
    disk.bytesUsed = 1000;
    disk.bytesFree = 1000;
  }

  // Lowers the count by exactly one, however many children were erased, so the name must stand
  // exactly once in the directory or fileCount no longer agrees with the tree.
  void removeFile(FileEntry& dir, const std::string& name) {
    std::erase_if(dir.children, [&](const std::unique_ptr<FileEntry>& e) { return e->name == name; });
    --disk.fileCount;
  }

  // Characters in a line of the current label size. Since columns count from 1, this is also the
  // column of a commentEnd, which names the end of its line.
  int width() const { return settings.labelSize == LabelSize::ThreeHalfInch ? 39 : 64; }
  std::string blank() const { return std::string(static_cast<std::size_t>(width()), ' '); }
  std::string text(std::string_view t) const { return row(width(), {{1, std::string(t)}}); }
  // Answers a reference to the whole string, so a test can replace a line by one of another length
  // as well as type into it.
  static std::string& lineOf(LabelPage* page, int line) { return page->text[static_cast<std::size_t>(line)]; }
  // Types text into a line from column on, as the comment editor leaves it.
  static void type(LabelPage* page, int line, int column, std::string_view t) { writeIntoLine(lineOf(page, line), column, t); }
  // The lines of page from `from` to its last line.
  static std::vector<std::string> linesFrom(const LabelPage* page, int from) {
    // Goes on to the end of the page, not just to the end of the comment area, so a comparison
    // also proves that the lines after the block are blank.
    std::vector<std::string> lines;
    for (int i = from; i < page->lines; ++i) lines.push_back(page->text[static_cast<std::size_t>(i)]);
    return lines;
  }
  // The old label's comment block on a label of 4 root files in multiple
  // columns: "Comments:" stands on line 6 (5.25 inch) or 7 (3.5 inch).
  void composeFourFiles() {
    // Adds to whatever the root already holds; a test that composes this label repeatedly has to
    // clear the catalogue and its file count first.
    addFiles(disk.root, 4);
    composer.composeLabel();
  }
  int commentsLine() const { return settings.labelSize == LabelSize::ThreeHalfInch ? 7 : 6; }

  // Holds references to the rig's list and catalogue. Both live in a base class and so exist
  // before this member is built, and the one carrier serves any number of compositions.
  CommentCarrier carrier{list, disk};
};

// ---- Below the names -------------------------------------------------------

TEST_F(CommentCarrierTest, SameWidthKeepsEveryLineInItsPlace) {
  composeFourFiles();
  LabelPage* page = list.firstPage();
  type(page, 6, 11, "first few words");
  page->commentLines = 3;  // the editor grew the area by two lines
  type(page, 8, 1, "one more line of words");

  settings.sortMethod = SortMethod::ByExtension;  // names move within their cells, not between rows
  composer.composeLabel();
  page = list.firstPage();
  ASSERT_EQ(list.chain.size(), 1u);
  EXPECT_EQ(linesFrom(page, 6), (std::vector<std::string>{text("Comments: first few words"), blank(),
                                                          text("one more line of words"), blank()}));
  EXPECT_EQ(page->commentLines, 3);
  EXPECT_EQ(list.commentStart, (TextPosition{page, 6, 1}));
  EXPECT_EQ(list.commentCursor, list.commentStart);
  EXPECT_EQ(list.commentEnd, (TextPosition{page, 8, 64}));
  EXPECT_TRUE(commentsPresent(list));
}

// One block with its expected layout. The texts are unpadded and get filled to the label width
// when used. newBlock has to reach the last line of the page: nine lines on a 3.5-inch label, four
// on a 5.25-inch one.
struct ReflowCase {
  const char* what;
  LabelSize from;
  std::vector<std::string> oldBlock;  // from the "Comments:" line on
  std::vector<std::string> newBlock;  // from the "Comments:" line to the page's end
  int newCommentLines;
};

// Old blocks typed on a label of one size, carried to the other size; the
// expected lines are laid out by hand from the word rules.
TEST_F(CommentCarrierTest, ReflowIntoTheOtherWidth) {
  // One word as wide as the whole 5.25-inch line. With no blank to break at, it is cut at column
  // 39, leaving 64 - 39 = 25 characters for the next line.
  const std::string digits64 = "0123456789012345678901234567890123456789012345678901234567890123";
  const std::vector<ReflowCase> cases = {
      {"words break between words, the blanks at the break dropped, others kept",
       LabelSize::FiveQuarterInch,
       {"Comments: ALPHA BRAVO CHARLIE DELTA  ECHO FOXTROT GOLF  HOTEL KI"},
       {"Comments: ALPHA BRAVO CHARLIE DELTA", "ECHO FOXTROT GOLF  HOTEL KI", "", "", "", "", "", "", ""},
       2},
      {"a line without blanks is split at the width",
       LabelSize::FiveQuarterInch,
       {"Comments:", digits64},
       {"Comments:", digits64.substr(0, 39), digits64.substr(39), "", "", "", "", "", ""},
       3},
      {"an indented line starts a new line and keeps its indentation; others continue the paragraph",
       LabelSize::FiveQuarterInch,
       {"Comments:", "  indented words", "continues here", "   deeper"},
       {"Comments:", "  indented words continues here", "   deeper", "", "", "", "", "", ""},
       3},
      {"two blank lines between paragraphs stay, trailing blank lines go",
       LabelSize::ThreeHalfInch,
       {"Comments: one", "", "", "two", "", "", ""},
       {"Comments: one", "", "", "two"},
       4},
  };
  for (const ReflowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every round needs exactly four files and no label from the round before, whose comments
    // would otherwise be carried into this one. The size is set before composing so that the old
    // block is laid out in the width the case names.
    disk.clearCatalog();
    disk.fileCount = 0;
    settings.labelSize = c.from;
    composer.discardLabel();
    composeFourFiles();
    LabelPage* old = list.firstPage();
    for (std::size_t i = 0; i < c.oldBlock.size(); ++i) {
      // Guards the table itself: a block line wider than the old label could not have been typed
      // there, and the case would then test something else.
      ASSERT_LE(c.oldBlock[i].size(), static_cast<std::size_t>(width()));
      lineOf(old, commentsLine() + static_cast<int>(i)) = text(c.oldBlock[i]);
    }
    old->commentLines = static_cast<int>(c.oldBlock.size());

    // From here on width() and commentsLine() answer for the new size, so the expected lines below
    // are padded to the new width and looked for at the new position.
    settings.labelSize = c.from == LabelSize::FiveQuarterInch ? LabelSize::ThreeHalfInch : LabelSize::FiveQuarterInch;
    composer.composeLabel();
    ASSERT_EQ(list.chain.size(), 1u) << "no page is appended for blank lines";
    LabelPage* page = list.firstPage();
    std::vector<std::string> expected;
    for (const std::string& t : c.newBlock) expected.push_back(text(t));
    EXPECT_EQ(linesFrom(page, commentsLine()), expected);
    EXPECT_EQ(page->commentLines, c.newCommentLines);
    EXPECT_EQ(list.commentStart, (TextPosition{page, commentsLine(), 1}));
    EXPECT_EQ(list.commentEnd, (TextPosition{page, commentsLine() + c.newCommentLines - 1, width()}));
    EXPECT_FALSE(box.errorShown);
  }
}

// The files fill the first page exactly, so "Comments:" stands alone on the
// second; the block there runs on to a third page.
TEST_F(CommentCarrierTest, ABlockOnPagesOfItsOwnIsRebuiltAfterTheFiles) {
  addFiles(disk.root, 35);
  composer.composeLabel();
  ASSERT_EQ(list.chain.size(), 2u);
  LabelPage* second = list.lastPage();
  for (int i = 4; i <= 9; ++i) type(second, i, 1, "line " + std::to_string(i));
  second->commentLines = 7;
  ASSERT_TRUE(list.newLabelPage());
  LabelPage* third = list.lastPage();
  third->commentLines = 1;
  type(third, 3, 1, "last words");

  settings.sortMethod = SortMethod::Unsorted;
  composer.composeLabel();
  const std::vector<LabelPage*> all = pages();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(list.pageCount, 3);
  EXPECT_EQ(all[1]->fileLines, 0);
  // The first page has no line left, so the block must start again on a page without files, and
  // all seven lines must fit there before a third page is taken.
  EXPECT_EQ(linesFrom(all[1], 3), (std::vector<std::string>{text("Comments:"), text("line 4"), text("line 5"),
                                                             text("line 6"), text("line 7"), text("line 8"),
                                                             text("line 9")}));
  EXPECT_EQ(all[2]->commentLines, 1);
  EXPECT_EQ(all[2]->text[3], text("last words"));
  EXPECT_EQ(all[2]->text[2].substr(48), "    Label 3 of 3");
  EXPECT_EQ(list.commentStart, (TextPosition{all[1], 3, 1}));
  EXPECT_EQ(list.commentEnd, (TextPosition{all[2], 3, 64}));
  // Just the three new pages are still allocated: the old chain and whatever the composition
  // borrowed while sorting have been given back.
  EXPECT_EQ(tp.heap.used(), 3 * kLabelPageBytes);
}

TEST_F(CommentCarrierTest, ASequenceLabelStopsSilentlyAtTheEndOfItsPage) {
  disk.sequenceMode = true;
  disk.sequence = {.seqTitle = "TAX", .seqDate = "05.01.1989", .seqTime = "9:05", .firstNumber = 1, .lastNumber = 9};
  settings.labelSize = LabelSize::ThreeHalfInch;
  composer.composeLabel();
  LabelPage* old = list.firstPage();
  ASSERT_EQ(old->text[4], text("Comments:"));
  // The leading blank makes each line an indented one, which starts a line of its own. Without it
  // the reflow into the wider label would join the words into one paragraph and the page would not
  // run out.
  for (int i = 5; i <= 15; ++i) type(old, i, 1, " L" + std::to_string(i));
  old->commentLines = 12;

  settings.labelSize = LabelSize::FiveQuarterInch;
  composer.composeLabel();
  ASSERT_EQ(list.chain.size(), 1u);
  EXPECT_FALSE(box.errorShown);
  EXPECT_EQ(list.pageCount, 9);
  EXPECT_EQ(linesFrom(list.firstPage(), 3),
            (std::vector<std::string>{text("Comments:"), text(" L5"), text(" L6"), text(" L7"), text(" L8"), text(" L9"),
                                      text(" L10")}));
  EXPECT_EQ(list.commentEnd, (TextPosition{list.firstPage(), 9, 64}));
}

TEST_F(CommentCarrierTest, AnOldBlockWithoutTextLeavesABareCommentsLine) {
  composeFourFiles();
  // The old pages now belong to this local chain. The list gets a fresh empty chain before
  // discardLabel, so that discarding the label cannot reach pages the test still wants to read.
  PageChain old = std::move(list.chain);
  lineOf(old.firstPage(), 6) = blank();  // as a chain whose composition had no room for it
  list.chain = PageChain{};
  composer.discardLabel();
  composer.composeLabel();
  // Text typed on the new label shows that the block is replaced, not merged: it has to be gone
  // although the old chain has nothing to put in its place.
  lineOf(list.firstPage(), 6) = text("Comments: typed");
  EXPECT_EQ(carrier.reflowComments(old), (TextPosition{list.firstPage(), 6, 1}));
  EXPECT_EQ(linesFrom(list.firstPage(), 6), (std::vector<std::string>{text("Comments:"), blank(), blank(), blank()}));
  EXPECT_EQ(list.commentEnd, (TextPosition{list.firstPage(), 6, 64}));
}

// A chain from elsewhere (a comments file) carried into a label whose
// "Comments:" line stands alone on its last page, which is shown.
TEST_F(CommentCarrierTest, AnyOldChainAndTheFreedShownPage) {
  composeFourFiles();
  type(list.firstPage(), 6, 11, "kept");
  PageChain old = std::move(list.chain);
  list.chain = PageChain{};
  composer.discardLabel();
  // Together with the four files already there this makes 35, the number that fills a first page
  // exactly and pushes "Comments:" onto a second page.
  addFiles(disk.root, 31);
  composer.composeLabel();
  ASSERT_EQ(list.chain.size(), 2u);
  // Both pointers name the page without file lines, which the reflow frees before writing. They
  // must end up on its replacement, not on the freed page.
  list.shownPage = list.pageToRedraw = list.lastPage();

  const std::optional<TextPosition> start = carrier.reflowComments(old);
  ASSERT_EQ(list.chain.size(), 2u);
  EXPECT_EQ(start, (TextPosition{list.lastPage(), 3, 1}));
  EXPECT_EQ(list.lastPage()->text[3], text("Comments: kept"));
  EXPECT_EQ(list.shownPage, list.lastPage()) << "the freed page's place is taken by the new one";
  EXPECT_EQ(list.pageToRedraw, list.lastPage());
  EXPECT_EQ(list.commentCursor, *start);
  EXPECT_EQ(list.pageCount, 2);
  EXPECT_EQ(old.firstPage()->text[6], text("Comments: kept")) << "the old chain is only read";
}

// The page freed in the first step cannot be had again: the label keeps
// its files, has no comment area, and shows no freed page.
TEST_F(CommentCarrierTest, NoLineForTheBlockLeavesNoCommentArea) {
  composeFourFiles();
  PageChain old = std::move(list.chain);
  list.chain = PageChain{};
  composer.discardLabel();
  addFiles(disk.root, 31);
  composer.composeLabel();
  list.shownPage = list.pageToRedraw = list.lastPage();
  // The reflow first frees the last page and then asks for it again. That request would bring the
  // heap back to its present use, one byte above this budget, so it is refused although nothing
  // else has grown.
  tp.heap.setBudget(tp.heap.used() - 1);
  keyForNextMessage(2);

  EXPECT_EQ(carrier.reflowComments(old), std::nullopt);
  EXPECT_TRUE(box.errorShown);
  ASSERT_EQ(list.chain.size(), 1u);
  EXPECT_EQ(list.pageCount, 1);
  EXPECT_EQ(list.lastPage()->commentLines, 0);
  EXPECT_EQ(list.commentStart.page, nullptr);
  EXPECT_EQ(list.commentCursor.page, nullptr);
  EXPECT_EQ(list.commentEnd.page, nullptr);
  // With no comment page to move to, the display falls back to the first page, the only one left
  // in the chain.
  EXPECT_EQ(list.shownPage, list.firstPage());
  EXPECT_EQ(list.pageToRedraw, list.firstPage());
}

TEST_F(CommentCarrierTest, APageRefusedMidwayKeepsWhatWasWritten) {
  composeFourFiles();
  LabelPage* first = list.firstPage();
  for (int i = 7; i <= 9; ++i) type(first, i, 1, "line " + std::to_string(i));
  first->commentLines = 4;
  ASSERT_TRUE(list.newLabelPage());
  list.lastPage()->commentLines = 1;
  type(list.lastPage(), 3, 1, "lost for want of a page");

  settings.sortMethod = SortMethod::ByDate;
  // Room for the new first page and the root's reference array only.
  tp.heap.setBudget(tp.heap.used() + kLabelPageBytes + 4 * kEntryReferenceBytes);
  keyForNextMessage(2);
  composer.composeLabel();
  // Lifts the limit once the composition under test is done, so that the checks and the teardown
  // do not run under it.
  tp.heap.setBudget(std::numeric_limits<std::size_t>::max());
  EXPECT_TRUE(box.errorShown);
  ASSERT_EQ(list.chain.size(), 1u);
  EXPECT_EQ(list.pageCount, 1);
  first = list.firstPage();
  EXPECT_EQ(linesFrom(first, 6),
            (std::vector<std::string>{text("Comments:"), text("line 7"), text("line 8"), text("line 9")}));
  EXPECT_EQ(list.commentStart, (TextPosition{first, 6, 1}));
  EXPECT_EQ(list.commentEnd, (TextPosition{first, 9, 64}));
  // One page in use means the old chain was released even though carrying its comments stopped
  // halfway.
  EXPECT_EQ(tp.heap.used(), kLabelPageBytes) << "the old chain is freed";
}

// Memory runs out at each allocation in turn while a block of two pages is
// carried: every outcome is a consistent label.
TEST_F(CommentCarrierTest, EveryAllocationFailingInTurn) {
  // The label is composed once with enough memory as the pattern, then again and again with one
  // more byte each round until the result equals that pattern. Raising the budget by single bytes
  // passes through every point at which some allocation just fails.
  FileEntry& sub = addDir(disk.root, "SUB");
  addFiles(disk.root, 12);
  addFiles(sub, 16);
  composer.composeLabel();
  const auto typeBlock = [&] {
    LabelPage* last = list.lastPage();
    for (int i = last->lastUsedLine() + 1; i < last->lines; ++i) type(last, i, 1, "note " + std::to_string(i));
    last->commentLines = last->lines - 1 - last->headerLines - last->fileLines;
    ASSERT_TRUE(list.newLabelPage());
    list.lastPage()->commentLines = 2;
    type(list.lastPage(), 4, 1, "end");
  };
  typeBlock();
  settings.sortMethod = SortMethod::Unsorted;
  composer.composeLabel();
  std::vector<std::string> full;
  for (const LabelPage* p : pages())
    for (int i = 0; i < p->lines; ++i) full.push_back(p->text[static_cast<std::size_t>(i)]);
  const std::size_t fullPages = list.chain.size();
  ASSERT_GE(fullPages, 3u);

  bool completed = false;
  // The upper bound is one page more than the finished label needs, so the loop ends even if no
  // round succeeds; the check after it then reports that.
  for (std::size_t extra = 0; extra <= (fullPages + 1) * kLabelPageBytes && !completed; ++extra) {
    SCOPED_TRACE("extra bytes " + std::to_string(extra));
    // The starting label is rebuilt without a limit each round, since the previous round may have
    // left a label cut short. Only the second composition runs on the tight budget.
    tp.heap.setBudget(std::numeric_limits<std::size_t>::max());
    composer.discardLabel();
    settings.sortMethod = SortMethod::ByName;
    composer.composeLabel();
    typeBlock();
    settings.sortMethod = SortMethod::Unsorted;
    tp.heap.setBudget(tp.heap.used() + extra);
    // The flag stays set from an earlier failing round and would spoil the comparison with
    // completed at the end of this one.
    box.errorShown = false;
    keyForNextMessage(2);
    composer.composeLabel();
    tp.heap.setBudget(std::numeric_limits<std::size_t>::max());

    const std::vector<LabelPage*> all = pages();
    const std::set<const LabelPage*> inChain(all.begin(), all.end());
    // Whatever failed, the heap holds exactly the pages of the new chain: no old page, half-built
    // page or sorting array is left behind.
    EXPECT_EQ(tp.heap.used(), all.size() * kLabelPageBytes);
    EXPECT_EQ(list.pageCount, static_cast<std::int16_t>(all.size()));
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i]->previous, i == 0 ? nullptr : all[i - 1]);
      // The lines after the header start at index headerLines + 1, hence the extra 1. A page whose
      // counts go beyond its lines would send later readers past the end of its text.
      EXPECT_LE(all[i]->headerLines + 1 + all[i]->fileLines + all[i]->commentLines, all[i]->lines);
    }
    // Each position names either no page or a page of the present chain. The lookup compares
    // addresses only, so a position left on a freed page is found without reading that page.
    for (const TextPosition* pos : {&list.commentStart, &list.commentEnd, &list.commentCursor})
      EXPECT_TRUE(pos->page == nullptr || inChain.count(pos->page) == 1);
    // A null page is a valid outcome here: memory ran out before the "Comments:" line could be
    // placed. Otherwise the block must begin with that line and end on the last used line of the
    // chain, however little of it was carried.
    if (list.commentStart.page != nullptr) {
      EXPECT_EQ(list.commentStart.page->text[static_cast<std::size_t>(list.commentStart.line)].substr(0, 9), "Comments:");
      EXPECT_EQ(list.commentEnd, (TextPosition{list.lastPage(), list.lastPage()->lastUsedLine(), 64}));
      EXPECT_EQ(list.commentCursor, list.commentStart);
    }
    std::vector<std::string> got;
    for (const LabelPage* p : all)
      for (int i = 0; i < p->lines; ++i) got.push_back(p->text[static_cast<std::size_t>(i)]);
    // Only full equality with the pattern counts as done. The next check ties this to the message:
    // a label that differs in any line must have been reported, and a complete one must not.
    completed = got == full;
    EXPECT_EQ(box.errorShown, !completed);
  }
  EXPECT_TRUE(completed);
}

// ---- Beside the names ------------------------------------------------------

struct SortCase {
  SortMethod sort;
  std::vector<std::string> lines;  // lines 3, 4, 5 after the change, from column 1
};

// Three files typed on in name order (ALPHA, TREE, ZED) change places under each sort. By date the
// years 1988, 1989 and 1990 give ZED, ALPHA, TREE; by extension TREE comes first because it has
// none. A comment left at its old line number would stand beside the wrong file.
TEST_F(CommentCarrierTest, CommentsFollowTheirFilesToNewLines) {
  settings.labelFormat = LabelFormat::SingleColumn;
  addFile(disk.root, "TREE", "", stamp(1990, 3, 1));
  addFile(disk.root, "ZED", "BAT", stamp(1988, 1, 1));
  addFile(disk.root, "ALPHA", "TXT", stamp(1989, 6, 1));
  const std::vector<SortCase> cases = {
      {SortMethod::ByDate, {"ZED.BAT     : zed note", "ALPHA.TXT   : alpha note", "TREE        : tree note"}},
      // Indented names and the added dot still match the plain ones.
      {SortMethod::ByExtension, {"    TREE.   : tree note", "     ZED.BAT: zed note", "   ALPHA.TXT: alpha note"}},
  };
  for (const SortCase& c : cases) {
    // Discarding first keeps the comments of the previous round from being carried into this one,
    // so every case starts from the same name order.
    settings.sortMethod = SortMethod::ByName;
    composer.discardLabel();
    composer.composeLabel();
    LabelPage* page = list.firstPage();
    ASSERT_EQ(page->text[3].substr(0, 13), "ALPHA.TXT   :");
    type(page, 3, 15, "alpha note");
    type(page, 4, 15, "tree note");
    type(page, 5, 15, "zed note");

    settings.sortMethod = c.sort;
    composer.composeLabel();
    page = list.firstPage();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(page->text[static_cast<std::size_t>(3 + i)], text(c.lines[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(commentsPresent(list));
  }
}

// Comments restored from a chain of an earlier read: a file deleted since
// loses its comment, which never moves to a file of the same name in
// another directory; a directory header's comment follows its header.
TEST_F(CommentCarrierTest, FilesAreMatchedOnlyWithinTheirDirectory) {
  settings.labelFormat = LabelFormat::SingleColumn;
  addFile(disk.root, "README");
  addFile(disk.root, "SETUP", "EXE");
  FileEntry& sub = addDir(disk.root, "SUB");
  addFile(sub, "README");
  composer.composeLabel();
  LabelPage* page = list.firstPage();
  ASSERT_EQ(page->text[5], row(64, {{1, "<DIR>"}, {7, "\\SUB"}}));
  type(page, 3, 15, "root readme");
  type(page, 4, 15, "setup");
  type(page, 5, 15, "the sub directory");
  PageChain old = std::move(list.chain);
  list.chain = PageChain{};

  removeFile(disk.root, "README");
  addFile(disk.root, "NEW", "TXT");
  composer.discardLabel();
  composer.composeLabel();
  page = list.firstPage();
  type(page, 3, 15, "typed since");
  carrier.matchComments(old);
  EXPECT_EQ(page->text[3], row(64, {{1, "NEW.TXT"}, {13, ":"}, {15, "typed since"}})) << "unmatched lines keep their text";
  EXPECT_EQ(page->text[4], row(64, {{1, "SETUP.EXE"}, {13, ":"}, {15, "setup"}}));
  EXPECT_EQ(page->text[5], row(64, {{1, "<DIR>"}, {7, "\\SUB"}, {15, "the sub directory"}}));
  EXPECT_EQ(page->text[6], row(64, {{1, "README"}, {13, ":"}}));
}

// Fifty characters from column 15 end exactly in column 64. The dated layout holds comments from
// column 30, which leaves 64 - 30 + 1 = 35 characters. The cut is permanent: going back to column
// 15 restores the place but not the lost 15 characters.
TEST_F(CommentCarrierTest, SingleToDatedColumnMovesTheCommentAndCutsIt) {
  settings.labelFormat = LabelFormat::SingleColumn;
  addFile(disk.root, "README", "", stamp(1989, 1, 5));
  composer.composeLabel();
  const std::string comment = "A comment of fifty characters, typed from col. 15.";
  ASSERT_EQ(comment.size(), 50u);
  type(list.firstPage(), 3, 15, comment);

  settings.labelFormat = LabelFormat::SingleDatedColumn;
  nameDate.country.dateFormat = 0;
  composer.composeLabel();
  EXPECT_EQ(list.firstPage()->text[3], row(64, {{1, "README"}, {14, "01-05-89 00:00:"}, {30, comment.substr(0, 35)}}));

  // And back: the comment lands at column 15 and the rest of the line is blank.
  settings.labelFormat = LabelFormat::SingleColumn;
  composer.composeLabel();
  EXPECT_EQ(list.firstPage()->text[3], row(64, {{1, "README"}, {13, ":"}, {15, comment.substr(0, 35)}}));
}

// A path of 40 characters takes two header lines on a 3.5-inch label; its
// comment is typed on the continuation line, right of the path.
TEST_F(CommentCarrierTest, ALongHeaderKeepsTheCommentOfItsLastLine) {
  // The path is split 31 + 9: the header line holds 31 characters and the continuation line
  // "TOR.Y03\A" in columns 7 to 15.
  settings.labelSize = LabelSize::ThreeHalfInch;
  settings.labelFormat = LabelFormat::SingleColumn;
  FileEntry& one = addDir(disk.root, "DIRECTO", "Y01");
  FileEntry& two = addDir(one, "DIRECTOR", "Y02");
  FileEntry& three = addDir(two, "DIRECTOR", "Y03");
  FileEntry& four = addDir(three, "A");
  addFile(four, "X", "TXT");
  composer.composeLabel();
  LabelPage* page = list.firstPage();
  ASSERT_EQ(page->text[9], row(39, {{5, ">"}, {7, "TOR.Y03\\A"}}));
  // The path's final A stands in column 15, which is the comment column of this layout, so a plain
  // copy from column 15 would take the A along. Only "deep one" may arrive at column 30.
  type(page, 9, 17, "deep one");
  type(page, 10, 15, "x file");
  EXPECT_TRUE(commentsPresent(list));

  settings.labelFormat = LabelFormat::SingleDatedColumn;
  composer.composeLabel();
  page = list.firstPage();
  EXPECT_EQ(page->text[8], row(39, {{1, "<DIR>"}, {7, "\\DIRECTO.Y01\\DIRECTOR.Y02\\DIREC"}}));
  EXPECT_EQ(page->text[9], row(39, {{5, ">"}, {7, "TOR.Y03\\A"}, {30, "deep one"}}));
  // From column 30 to 39 there are ten characters: the six of "x file" and four blanks.
  EXPECT_EQ(page->text[10].substr(29), "x file    ");
}

TEST_F(CommentCarrierTest, AFilterChangeKeepsTheCommentsOfTheLinesThatStay) {
  settings.labelFormat = LabelFormat::SingleColumn;
  addFile(disk.root, "A", "BAK");
  addFile(disk.root, "B", "BAK");
  addFile(disk.root, "KEEP", "TXT");
  composer.composeLabel();
  LabelPage* page = list.firstPage();
  ASSERT_EQ(page->text[5].substr(0, 8), "KEEP.TXT");
  type(page, 3, 15, "backup a");
  type(page, 5, 15, "keep this");

  disk.dosFilters.filterCount = 1;
  disk.dosFilters.filters[0].name = "*";
  disk.dosFilters.filters[0].ext = "BAK";
  composer.composeLabel();
  page = list.firstPage();
  EXPECT_EQ(page->text[3], row(64, {{1, "*.BAK"}, {13, ":"}}));
  EXPECT_EQ(page->text[4], row(64, {{1, "KEEP.TXT"}, {13, ":"}, {15, "keep this"}}));
}

// A block below the names has no file to belong to, and a comment beside a name has no place in a
// block, so changing between the two kinds loses the text in both directions.
TEST_F(CommentCarrierTest, CommentsAreCarriedOnlyBetweenLabelsOfTheSameKind) {
  composeFourFiles();
  type(list.firstPage(), 6, 11, "below");
  settings.labelFormat = LabelFormat::SingleColumn;
  composer.composeLabel();
  EXPECT_FALSE(list.commentsBelow);
  EXPECT_FALSE(commentsPresent(list));

  type(list.firstPage(), 3, 15, "beside");
  settings.labelFormat = LabelFormat::MultipleColumns;
  composer.composeLabel();
  EXPECT_TRUE(list.commentsBelow);
  EXPECT_FALSE(commentsPresent(list));
}

// A chain read from a file may hold lines of any length: they are read as
// far as they go, and the new lines keep their width.
TEST_F(CommentCarrierTest, ShortAndLongOldLinesAreReadAsFarAsTheyGo) {
  composeFourFiles();
  PageChain below = std::move(list.chain);
  // Three old lines of 11, 0 and 80 characters. The widths of the two labels are equal, so each
  // old line still gives one new line: the short ones are blank-filled, and the last is cut to 64
  // instead of running on with its other 16 characters.
  lineOf(below.firstPage(), 6) = "Comments: x";
  lineOf(below.firstPage(), 7) = "";
  lineOf(below.firstPage(), 8) = std::string(80, 'Y');
  below.firstPage()->commentLines = 3;
  list.chain = PageChain{};
  composer.discardLabel();
  composer.composeLabel();
  carrier.reflowComments(below);
  EXPECT_EQ(linesFrom(list.firstPage(), 6),
            (std::vector<std::string>{text("Comments: x"), blank(), std::string(64, 'Y'), blank()}));

  settings.labelFormat = LabelFormat::SingleColumn;
  composer.discardLabel();
  composer.composeLabel();
  PageChain beside = std::move(list.chain);
  // The first line reaches past comment column 15 and yields "note". "F102" ends before that
  // column, and "<DIR>" ends before the path would start at column 7, so neither has anything to
  // give and neither may be read beyond its end.
  lineOf(beside.firstPage(), 3) = "F101        : note";
  lineOf(beside.firstPage(), 4) = "F102";
  lineOf(beside.firstPage(), 5) = "<DIR>";
  list.chain = PageChain{};
  composer.discardLabel();
  composer.composeLabel();
  carrier.matchComments(beside);
  EXPECT_EQ(list.firstPage()->text[3], row(64, {{1, "F101"}, {13, ":"}, {15, "note"}}));
  EXPECT_EQ(list.firstPage()->text[4], row(64, {{1, "F102"}, {13, ":"}}));
  // Old lines of odd length must not change the width of the new ones, so every line of the label
  // is measured, not only those that were matched.
  for (const LabelPage* p : pages())
    for (int i = 0; i < p->lines; ++i) EXPECT_EQ(p->text[static_cast<std::size_t>(i)].size(), 64u);
}

// ---- commentsPresent ---------------------------------------------------------

struct PresentCase {
  // One text typed at one place on a fresh label. Line and column are ignored when typed is empty,
  // which is why those rows hold zeros.
  const char* what;
  LabelFormat format;
  SortMethod sort;
  int line;
  int column;
  std::string typed;  // empty: nothing typed
  bool present;
};

// The fresh labels matter as much as the typed ones: the bare "Comments:" line, a header's path
// and the date column are all text, yet none may count as a comment.
TEST_F(CommentCarrierTest, CommentsPresent) {
  addFile(disk.root, "TREE");
  FileEntry& sub = addDir(disk.root, "SUB");
  addFile(sub, "X", "TXT");
  // Lines: 3 TREE, 4 <DIR> \SUB, 5 X.TXT, and below the names 6 "Comments:".
  const std::vector<PresentCase> cases = {
      {"fresh label below the names", LabelFormat::MultipleColumns, SortMethod::ByName, 0, 0, "", false},
      {"after Comments:", LabelFormat::MultipleColumns, SortMethod::ByName, 6, 11, "x", true},
      {"a later comment line", LabelFormat::MultipleColumns, SortMethod::ByName, 8, 1, "x", true},
      {"fresh label beside the names", LabelFormat::SingleColumn, SortMethod::ByName, 0, 0, "", false},
      {"beside a file", LabelFormat::SingleColumn, SortMethod::ByName, 5, 15, "x", true},
      {"beside a file, dated column", LabelFormat::SingleDatedColumn, SortMethod::ByName, 5, 30, "x", true},
      {"beside an indented name", LabelFormat::SingleColumn, SortMethod::ByExtension, 3, 15, "x", true},
      {"beside a directory header", LabelFormat::SingleDatedColumn, SortMethod::ByName, 4, 30, "x", true},
      {"fresh dated label with a header", LabelFormat::SingleDatedColumn, SortMethod::ByName, 0, 0, "", false},
  };
  for (const PresentCase& c : cases) {
    SCOPED_TRACE(c.what);
    settings.labelFormat = c.format;
    settings.sortMethod = c.sort;
    composer.discardLabel();
    composer.composeLabel();
    LabelPage* page = list.firstPage();
    if (!c.typed.empty()) {
      if (c.line >= page->lastUsedLine() + 1) page->commentLines += c.line - page->lastUsedLine();
      type(page, c.line, c.column, c.typed);
    }
    EXPECT_EQ(commentsPresent(list), c.present);
  }
  composer.discardLabel();
  EXPECT_FALSE(commentsPresent(list));
}

TEST(FileLineNameTest, NamesCompareWithoutIndentOrTrailingDot) {
  EXPECT_EQ(fileLineName("    TREE.   :"), "TREE");
  EXPECT_EQ(fileLineName("  ASSIGN.COM: note"), "ASSIGN.COM");
  EXPECT_EQ(fileLineName("README       05-01-89"), "README");
  EXPECT_EQ(fileLineName("    > TOR.Y03\\A"), "> TOR.Y0");
}

}  // namespace
}  // namespace label
