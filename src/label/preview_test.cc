#include "label/preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label/testing/label_rig.h"
#include "ui/key_codes.h"

namespace label {
namespace {

using platform::Cell;
using platform::CellGrid;
using settings::LabelFormat;
using settings::LabelSize;
using testing::blanks;

constexpr char kRule = '\xC4';
const ui::KeySet kExitKeys{ui::kF1, ui::kF6, ui::kAltA};


// A label list and its preview over the test platform, with pages a test
// builds the way the composer leaves them.
class PreviewTest : public ::testing::Test, protected testing::LabelRig {
 protected:
  PreviewTest() { clearInColourZero(); }

  // Appends a page of the current size and format whose body holds files
  // file lines ("Fn" in column 1, n its line) and comments comment lines.
  LabelPage* addPage(int files, int comments) {
    EXPECT_TRUE(list.newLabelPage());
    LabelPage* page = list.lastPage();
    for (int i = 0; i < files; ++i) {
      const int line = list.nextFreeLine();
      page->text[static_cast<std::size_t>(line)].replace(0, 3, "F" + std::to_string(line) + " ");
      ++page->fileLines;
    }
    page->commentLines = comments;
    return page;
  }
  // A label of one or more pages whose last holds "Comments:" as its first
  // comment line, with the comment positions a composition leaves.
  void commentsBelowOn(LabelPage* page, int commentLines = 1) {
    const int line = page->headerLines + page->fileLines + 1;
    page->text[static_cast<std::size_t>(line)].replace(0, 9, "Comments:");
    page->commentLines = commentLines;
    list.commentsBelow = true;
    list.commentStart = list.commentCursor = {page, line, 1};
    list.commentEnd = {list.lastPage(), list.lastPage()->lastUsedLine(), list.lastPage()->width};
  }
  void commentsBeside() {
    list.commentsBelow = false;
    LabelPage* first = list.firstPage();
    const int column = first->format == LabelFormat::SingleColumn ? 15 : 30;
    list.commentStart = list.commentCursor = {first, first->headerLines + 1, column};
    list.commentEnd = {list.lastPage(), list.lastPage()->headerLines + list.lastPage()->fileLines,
                       list.lastPage()->width};
  }

  // Runs the key loop over codes followed by F6.
  void run(std::vector<std::uint16_t> codes) {
    codes.push_back(ui::kF6);
    press(codes);
    preview.mainScreenKeys(kExitKeys);
    EXPECT_EQ(keyboard.lastKey, ui::kF6);
  }

  const CellGrid& cells() const { return screen.image().cells; }
  std::string textAt(int row, int column, int count) const {
    std::string text;
    for (int c = column; c < column + count; ++c) text += static_cast<char>(cells().at(row, c).character);
    return text;
  }
  std::string line(const LabelPage* page, int n) const { return page->text[static_cast<std::size_t>(n)]; }

  Preview preview{screen, keyboard, lineEditor, colors, box, list, disk};
};

// The whole screen as it should be: colour 0 blanks everywhere, then given
// rows of the preview, each " " + text + " " from the column left of the
// page in colour 3, and the status row.
struct ExpectedScreen {
  ExpectedScreen(const ui::ColorSet& set, int leftColumn, int lineWidth) : colors(set), left(leftColumn), width(lineWidth) {
    for (int i = 0; i < CellGrid::kCellCount; ++i) grid[i] = Cell{' ', colors[0]};
  }
  void labelRow(int row, const std::string& text) {
    const std::string framed = " " + text + " ";
    ASSERT_EQ(framed.size(), static_cast<std::size_t>(width + 2));
    for (std::size_t i = 0; i < framed.size(); ++i)
      grid.at(row, left + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(framed[i]), colors[3]};
  }
  void ruleRow(int row) { labelRow(row, std::string(static_cast<std::size_t>(width), kRule)); }
  void status(int row, const std::vector<std::pair<int, std::string>>& texts) {
    for (const auto& [column, text] : texts)
      for (std::size_t i = 0; i < text.size(); ++i)
        grid.at(row, column + static_cast<int>(i)) = Cell{static_cast<std::uint8_t>(text[i]), colors[0]};
  }
  // The first differing cell, for a readable failure.
  std::string firstDifference(const CellGrid& actual) const {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        if (!(actual.at(row, column) == grid.at(row, column)))
          return "row " + std::to_string(row) + " column " + std::to_string(column) + ": got '" +
                 std::string(1, static_cast<char>(actual.at(row, column).character)) + "'/" +
                 std::to_string(actual.at(row, column).attribute) + ", want '" +
                 std::string(1, static_cast<char>(grid.at(row, column).character)) + "'/" +
                 std::to_string(grid.at(row, column).attribute);
    return "";
  }

  const ui::ColorSet& colors;
  int left;
  int width;
  CellGrid grid;
};

// Rows of a page on screen, each case written out row by row: the label's
// line on each row, where the rules go and where the status row is.
struct DrawCase {
  const char* name;
  LabelSize size;
  int files;
  int comments;
  int left;   // first screen column of the picture
  int width;  // characters per label line
  std::vector<std::pair<int, int>> lineRows;  // (line, screen row)
  std::vector<int> ruleRows;
  int statusRow;
  friend void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }
};

const std::vector<DrawCase> kDrawCases = {
    {"FiveQuarterTwoRules", LabelSize::FiveQuarterInch, 3, 2, 8, 64,
     {{0, 8}, {1, 9}, {2, 10}, {3, 12}, {4, 13}, {5, 14}, {6, 16}, {7, 17}, {8, 18}, {9, 19}}, {11, 15}, 20},
    {"FiveQuarterOneRuleNoFiles", LabelSize::FiveQuarterInch, 0, 1, 8, 64,
     {{0, 8}, {1, 9}, {2, 10}, {3, 12}, {4, 13}, {5, 14}, {6, 15}, {7, 16}, {8, 17}, {9, 18}}, {11}, 19},
    {"FiveQuarterOneRuleNoComments", LabelSize::FiveQuarterInch, 7, 0, 8, 64,
     {{0, 8}, {1, 9}, {2, 10}, {3, 12}, {4, 13}, {5, 14}, {6, 15}, {7, 16}, {8, 17}, {9, 18}}, {11}, 19},
    // Both kinds of line on a 3.5-inch page: rows 6 to 24, 16 label rows, 2 rules, the status row last.
    {"ThreeHalfTwoRulesRows6To24", LabelSize::ThreeHalfInch, 5, 3, 20, 39,
     {{0, 6},   {1, 7},   {2, 8},   {3, 9},   {4, 11},  {5, 12},  {6, 13},  {7, 14},
      {8, 15},  {9, 17},  {10, 18}, {11, 19}, {12, 20}, {13, 21}, {14, 22}, {15, 23}},
     {10, 16}, 24},
    {"ThreeHalfOneRule", LabelSize::ThreeHalfInch, 0, 1, 20, 39,
     {{0, 6},   {1, 7},   {2, 8},   {3, 9},   {4, 11},  {5, 12},  {6, 13},  {7, 14},
      {8, 15},  {9, 16},  {10, 17}, {11, 18}, {12, 19}, {13, 20}, {14, 21}, {15, 22}},
     {10}, 23},
};

class DrawLabelPageTest : public PreviewTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawLabelPageTest, EveryCellOfTheScreen) {
  const DrawCase& c = GetParam();
  settings.labelSize = c.size;
  disk.labelTitle = "MY TITLE";
  LabelPage* page = addPage(c.files, 0);
  if (c.comments > 0) commentsBelowOn(page, c.comments);
  for (int i = page->lastUsedLine() + 1; i < page->lines; ++i)
    page->text[static_cast<std::size_t>(i)].replace(0, 4, "free");
  list.shownPage = page;
  list.pageToRedraw = page;

  preview.drawLabelPage(page);

  ExpectedScreen want(colors, c.left, c.width);
  for (const auto& [n, row] : c.lineRows) want.labelRow(row, line(page, n));
  for (int row : c.ruleRows) want.ruleRow(row);
  // Below the names the status row offers the next page even on the last page.
  want.status(c.statusRow, {{45, "<PgDn> Next page"}});
  EXPECT_EQ(want.firstDifference(cells()), "");

  const std::string title = c.size == LabelSize::ThreeHalfInch ? blanks(15) + "MY TITLE" + blanks(16)
                                                               : blanks(28) + "MY TITLE" + blanks(28);
  EXPECT_EQ(line(page, 0), title) << "the label texts are refreshed first";
  EXPECT_EQ(page->separatorRows, static_cast<int>(c.ruleRows.size()));
  EXPECT_EQ(preview.previewRect(), (PreviewRect{c.lineRows.front().second, c.left, c.statusRow, c.left + c.width + 1}));
  EXPECT_EQ(list.shownPage, page);
  EXPECT_EQ(list.pageToRedraw, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DrawLabelPageTest, ::testing::ValuesIn(kDrawCases));

struct StatusCase {
  const char* name;
  int pages;
  int shown;  // 1-based
  bool below;
  bool sequence;
  bool previousShown;
  bool nextShown;
};

TEST_F(PreviewTest, StatusRowOffersPagingOnlyWhereItLeads) {
  const StatusCase cases[] = {
      {"one page below the names", 1, 1, true, false, false, true},
      {"one page beside the names", 1, 1, false, false, false, false},
      {"first of two beside", 2, 1, false, false, false, true},
      {"last of two beside", 2, 2, false, false, true, false},
      {"middle of three below", 3, 2, true, false, true, true},
      {"sequence label", 1, 1, true, true, false, false},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    list.chain.clear();
    list.pageCount = 0;
    settings.labelFormat = c.below ? LabelFormat::MultipleColumns : LabelFormat::SingleColumn;
    disk.sequenceMode = c.sequence;
    for (int i = 0; i < c.pages; ++i) addPage(7, 0);
    list.commentsBelow = c.below;
    LabelPage* page = list.firstPage();
    for (int i = 1; i < c.shown; ++i) page = page->next;
    preview.drawLabelPage(page);
    // One rule (file lines only): the status row is row 19, columns 8-73.
    EXPECT_EQ(textAt(19, 8, 66), blanks(12) + (c.previousShown ? "<PgUp> Previous page" : blanks(20)) + blanks(5) +
                                     (c.nextShown ? "<PgDn> Next page" : blanks(16)) + blanks(13));
    for (int column = 8; column <= 73; ++column) ASSERT_EQ(cells().at(19, column).attribute, colors[0]) << column;
  }
}

TEST_F(PreviewTest, AnotherShapeClearsTheOldPictureFirst) {
  // A 3.5-inch page with both rules (rows 6-24, columns 20-60), then a
  // 5.25-inch page with one rule (rows 8-19, columns 8-73): nothing of the
  // first may remain, the old status row on row 24 included.
  settings.labelSize = LabelSize::ThreeHalfInch;
  LabelPage* big = addPage(5, 0);
  commentsBelowOn(big, 3);
  preview.drawLabelPage(big);
  ASSERT_EQ(textAt(24, 45, 16), "<PgDn> Next page");

  settings.labelSize = LabelSize::FiveQuarterInch;
  list.chain.clear();
  list.pageCount = 0;
  LabelPage* small = addPage(0, 0);
  commentsBelowOn(small);
  preview.drawLabelPage(small);

  ExpectedScreen want(colors, 8, 64);
  want.labelRow(8, line(small, 0));
  want.labelRow(9, line(small, 1));
  want.labelRow(10, line(small, 2));
  want.ruleRow(11);
  for (int n = 3; n <= 9; ++n) want.labelRow(n + 9, line(small, n));
  want.status(19, {{45, "<PgDn> Next page"}});
  EXPECT_EQ(want.firstDifference(cells()), "");

  // The same shape with two rules instead of one: the old status row (19) becomes a label row, row 20 the status.
  LabelPage* twoRules = addPage(2, 1);
  preview.drawLabelPage(twoRules);
  EXPECT_EQ(textAt(19, 8, 66), " " + line(twoRules, 9) + " ");
  EXPECT_EQ(textAt(20, 20, 20), "<PgUp> Previous page");

  // No page: the old picture goes and nothing is drawn.
  preview.drawLabelPage(nullptr);
  ExpectedScreen blank(colors, 8, 64);
  EXPECT_EQ(blank.firstDifference(cells()), "");
  EXPECT_EQ(preview.previewRect(), PreviewRect{});
  EXPECT_EQ(list.shownPage, nullptr);
}

// --- Comment editing -------------------------------------------------------

TEST_F(PreviewTest, CommentsLineIsEditableFromColumn11) {
  LabelPage* page = addPage(2, 0);
  commentsBelowOn(page);  // "Comments:" on line 5, screen row 8 + 5 + 2 = 15
  preview.drawLabelPage(page);

  run({ui::kHome, ui::charKey('A'), ui::kLeft, ui::kLeft});
  EXPECT_EQ(line(page, 5), "Comments: A" + blanks(53));
  EXPECT_EQ(textAt(15, 9, 12), "Comments: A ");
  EXPECT_EQ(cells().at(15, 19).attribute, colors[3]);
  EXPECT_EQ(list.commentCursor.column, 11) << "Home and Left stop at column 11";
  EXPECT_EQ(tp.presenter.bells(), 1) << "Left at column 11 beeps";
  EXPECT_EQ(screen.cursorShape(), platform::CursorShape::Hidden);

  // The cursor keeps its place between calls: the next call resumes there.
  run({ui::charKey('B')});
  EXPECT_EQ(line(page, 5), "Comments: BA" + blanks(52));
}

TEST_F(PreviewTest, TypingIntoTheLastColumnMovesOnAndGrowsTheArea) {
  LabelPage* page = addPage(2, 0);
  commentsBelowOn(page);
  preview.drawLabelPage(page);
  list.commentCursor.column = 64;

  run({ui::charKey('Z'), ui::charKey('Q')});
  EXPECT_EQ(line(page, 5), "Comments:" + blanks(54) + "Z");
  EXPECT_EQ(line(page, 6), "Q" + blanks(63)) << "the next line starts at column 1";
  EXPECT_EQ(page->commentLines, 2);
  EXPECT_EQ(list.commentEnd, (TextPosition{page, 6, 64}));
  EXPECT_EQ(list.commentCursor, (TextPosition{page, 6, 2}));
  EXPECT_EQ(textAt(16, 9, 1), "Q") << "line 6 on row 8 + 6 + 2";
}

TEST_F(PreviewTest, DownAtTheEndOfAFullPageAppendsAndShowsAPage) {
  LabelPage* page = addPage(2, 0);
  commentsBelowOn(page, 5);  // lines 5-9: the page is full
  preview.drawLabelPage(page);

  run({ui::kDown, ui::kDown, ui::kDown, ui::kDown, ui::kDown, ui::charKey('A')});
  ASSERT_EQ(list.pageCount, 2);
  LabelPage* added = list.lastPage();
  EXPECT_EQ(list.shownPage, added);
  EXPECT_EQ(added->commentLines, 1);
  EXPECT_EQ(list.commentEnd, (TextPosition{added, 3, 64}));
  // The column (11, from the "Comments:" line) stays as the line changes.
  EXPECT_EQ(list.commentCursor, (TextPosition{added, 3, 12}));
  EXPECT_EQ(line(added, 3), blanks(10) + "A" + blanks(53));
  // The new page: no file lines, one rule, line 3 on row 12; page numbers refreshed.
  EXPECT_EQ(textAt(12, 18, 3), " A ");
  EXPECT_EQ(textAt(10, 57, 16), "    Label 2 of 2");
  EXPECT_EQ(textAt(19, 20, 20), "<PgUp> Previous page");
  EXPECT_EQ(textAt(19, 45, 16), "<PgDn> Next page");
}

TEST_F(PreviewTest, PgDnOnTheLastPageAppendsEvenWithFreeLines) {
  LabelPage* page = addPage(2, 0);
  commentsBelowOn(page);
  preview.drawLabelPage(page);

  run({ui::kPgDn});
  ASSERT_EQ(list.pageCount, 2);
  LabelPage* added = list.lastPage();
  EXPECT_EQ(page->commentLines, 5) << "every free line of the page joined the area";
  EXPECT_EQ(list.shownPage, added);
  EXPECT_EQ(list.commentCursor.page, added);
  EXPECT_EQ(list.commentCursor.line, 3);
  EXPECT_EQ(list.commentEnd, (TextPosition{added, 3, 64}));
}

TEST_F(PreviewTest, PagingBackFromABlankAppendedPageRemovesIt) {
  LabelPage* page = addPage(2, 0);
  commentsBelowOn(page);
  preview.drawLabelPage(page);
  const std::size_t heapBefore = tp.heap.used();

  run({ui::kPgDn, ui::kPgUp});
  EXPECT_EQ(list.pageCount, 1);
  EXPECT_EQ(list.lastPage(), page);
  EXPECT_EQ(page->next, nullptr);
  EXPECT_EQ(tp.heap.used(), heapBefore) << "the page is freed";
  EXPECT_EQ(list.shownPage, page);
  EXPECT_EQ(list.commentEnd, (TextPosition{page, 9, 64}));
  EXPECT_EQ(list.commentCursor.page, page);
  EXPECT_EQ(list.commentCursor.line, 5) << "kept line 3, but not above the Comments: line";
  EXPECT_EQ(textAt(10, 57, 16), blanks(16)) << "one page again: no page number";
  EXPECT_EQ(textAt(20, 20, 20), blanks(20));

  // Up from the first line of a blank appended page also leaves it, and removes it.
  run({ui::kPgDn, ui::kUp});
  EXPECT_EQ(list.pageCount, 1);
  EXPECT_EQ(list.commentCursor, (TextPosition{page, 9, 11})) << "the last used line of the page before";

  // A page with a comment on it stays.
  run({ui::kPgDn, ui::charKey('x'), ui::kPgUp});
  EXPECT_EQ(list.pageCount, 2);
  EXPECT_EQ(list.shownPage, page);
  EXPECT_EQ(textAt(10, 57, 16), "    Label 1 of 2");
}

TEST_F(PreviewTest, MemoryFullWhileGrowingAddsNothingAndEditingGoesOn) {
  LabelPage* page = addPage(2, 0);
  commentsBelowOn(page, 5);
  preview.drawLabelPage(page);
  list.commentCursor.line = 9;
  tp.heap.setBudget(tp.heap.used());  // no room for another page

  run({ui::kDown, ui::kEsc, ui::charKey('k')});
  EXPECT_EQ(list.pageCount, 1);
  EXPECT_EQ(list.commentCursor.page, page);
  EXPECT_EQ(list.commentCursor.line, 9);
  EXPECT_EQ(line(page, 9), "k" + blanks(63)) << "editing went on after the message";
  EXPECT_FALSE(box.errorShown);

  // PgDn: the free lines have joined the area already, but no page is added.
  LabelPage* second = nullptr;
  list.chain.clear();
  list.pageCount = 0;
  tp.heap.setBudget(1u << 20);
  second = addPage(2, 0);
  commentsBelowOn(second);
  preview.drawLabelPage(second);
  tp.heap.setBudget(tp.heap.used());
  run({ui::kPgDn, ui::kEsc});
  EXPECT_EQ(list.pageCount, 1);
  EXPECT_EQ(second->commentLines, 5);
  EXPECT_EQ(list.commentEnd, (TextPosition{second, 9, 64}));
  EXPECT_EQ(list.commentCursor.page, second);
  EXPECT_EQ(list.commentCursor.line, 5);
}

TEST_F(PreviewTest, PagesBeforeTheCommentAreaOnlyPage) {
  addPage(7, 0);
  LabelPage* second = addPage(1, 0);
  commentsBelowOn(second);
  preview.drawLabelPage(list.firstPage());

  run({ui::charKey('x'), ui::kDown, ui::kPgUp});
  EXPECT_EQ(tp.presenter.bells(), 2) << "nothing to edit on the page shown; PgUp on the first page does nothing";
  EXPECT_EQ(list.shownPage, list.firstPage());

  run({ui::kPgDn, ui::charKey('x')});
  EXPECT_EQ(list.shownPage, second);
  EXPECT_EQ(line(second, 4), "Comments: x" + blanks(53));

  // PgUp on the Comments: page leaves the cursor there; editing resumes after PgDn.
  run({ui::kPgUp, ui::charKey('y'), ui::kPgDn, ui::charKey('z')});
  EXPECT_EQ(list.pageCount, 2);
  EXPECT_EQ(line(second, 4), "Comments: xz" + blanks(52));
  EXPECT_EQ(tp.presenter.bells(), 3);
}

TEST_F(PreviewTest, WithNoPageEveryKeyButTheExitKeysBeeps) {
  run({ui::charKey('x'), ui::kPgDn, ui::kPgUp, ui::kDown, ui::kEnter});
  EXPECT_EQ(tp.presenter.bells(), 5);
  ExpectedScreen blank(colors, 8, 64);
  EXPECT_EQ(blank.firstDifference(cells()), "");
  EXPECT_EQ(list.firstPage(), nullptr);
}

// --- Beside the names ------------------------------------------------------

struct LimitCase {
  const char* name;
  LabelFormat format;
  std::string text;  // from column 1
  int limit;
};

TEST_F(PreviewTest, LeftLimitBesideTheNames) {
  const LimitCase cases[] = {
      {"file line, single column", LabelFormat::SingleColumn, "README.TXT  :", 15},
      {"file line indented by extension", LabelFormat::SingleColumn, "    TREE.   :", 15},
      {"file line, dated column", LabelFormat::SingleDatedColumn, "README.TXT   01-05-89 09:05:", 30},
      {"short header stays at the comment column", LabelFormat::SingleColumn, "<DIR> \\DOS", 15},
      // Path in columns 7-22, its blank in 23: the comment from column 24.
      {"long header", LabelFormat::SingleColumn, "<DIR> \\LONGDIRNAME\\SUB", 24},
      {"continuation line", LabelFormat::SingleColumn, "    > ABCDEFGHIJ", 18},
      {"header, dated column", LabelFormat::SingleDatedColumn, "<DIR> \\ALPHA\\BETA\\GAMMA", 30},
      {"long header, dated column", LabelFormat::SingleDatedColumn, "<DIR> \\ALPHA\\BETA\\GAMMA\\DELTA\\EPSILON",
       39},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    list.chain.clear();
    list.pageCount = 0;
    settings.labelFormat = c.format;
    LabelPage* page = addPage(1, 0);
    page->text[3].replace(0, c.text.size(), c.text);
    commentsBeside();
    EXPECT_EQ(leftLimit(list, *page, 3), c.limit);
  }
}

TEST_F(PreviewTest, BesideTheNamesTheCursorKeepsToTheFileLines) {
  settings.labelFormat = LabelFormat::SingleColumn;
  addPage(7, 0);
  LabelPage* second = addPage(2, 0);
  LabelPage* first = list.firstPage();
  first->text[4].replace(0, 22, "<DIR> \\LONGDIRNAME\\SUB");
  commentsBeside();
  preview.drawLabelPage(first);

  // Up on the first file line beeps; Enter on a header line starts after its path.
  run({ui::kUp, ui::charKey('a'), ui::kEnter, ui::charKey('b'), ui::kHome, ui::charKey('c')});
  EXPECT_EQ(tp.presenter.bells(), 1);
  EXPECT_EQ(line(first, 3).substr(14, 2), "a ");
  EXPECT_EQ(line(first, 4).substr(0, 25), "<DIR> \\LONGDIRNAME\\SUB cb");

  // Down from the last file line of a page goes on to the next page; on the
  // last file line of the last page it beeps, and PgDn there beeps too.
  list.commentCursor = {first, 9, 15};
  run({ui::kDown, ui::kDown, ui::kDown, ui::kPgDn, ui::charKey('z')});
  EXPECT_EQ(list.shownPage, second);
  EXPECT_EQ(list.pageCount, 2);
  EXPECT_EQ(list.commentCursor.line, 4);
  EXPECT_EQ(tp.presenter.bells(), 3);
  EXPECT_EQ(line(second, 4).substr(14, 2), "z ");
  EXPECT_EQ(textAt(19, 45, 16), blanks(16)) << "no next page beside the names on the last page";
}

TEST_F(PreviewTest, SequenceLabelNeverGrowsBeyondItsPage) {
  disk.sequenceMode = true;
  LabelPage* page = addPage(0, 0);
  commentsBelowOn(page, 7);
  preview.drawLabelPage(page);
  list.commentCursor.line = 9;

  run({ui::kDown, ui::kPgDn});
  EXPECT_EQ(list.pageCount, 1);
  EXPECT_EQ(tp.presenter.bells(), 2);
  EXPECT_EQ(textAt(19, 45, 16), blanks(16));
}

}  // namespace
}  // namespace label
