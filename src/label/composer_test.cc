/*
 * Runs Composer on a small catalogue built in memory, then compares the finished pages, comment
 * positions and counters of the LabelList with text written out by hand. One fixture holds the
 * list and the composer and puts both on the same counting heap, so a test can shrink the budget
 * and see what a refused page or reference array leaves behind. Tests set up the catalogue and
 * settings first and then call composeLabel; several call it again on the same list, which
 * replaces the old chain. The last test repeats a composition with one more spare byte each round
 * until the whole label fits, once per label format.
 */
#include "label/composer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "label/testing/label_rig.h"

namespace label {
namespace {

using catalog::FileEntry;
using testing::row;
using settings::LabelFormat;
using settings::LabelSize;
using settings::SortMethod;

// Packs a timestamp in the DOS layout, date in the upper 16 bits and time in the lower, with the
// seconds left at 0. For 1989-01-05 09:05 the date is 9 << 9 | 1 << 5 | 5 = 4645 and the time 9 <<
// 11 | 5 << 5 = 18592. The year has seven bits, so 1980 to 2107 fit.
std::uint32_t stamp(int year, int month, int day, int hour, int minute) {
  const auto date = static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  const auto time = static_cast<std::uint32_t>((hour << 11) | (minute << 5));
  return date << 16 | time;
}

// Forwards to the test budget and counts the page-sized requests it refused.
class PageRefusalCounter final : public platform::Heap {
 public:
  explicit PageRefusalCounter(platform::Heap& heap) : heap_(heap) {}
  // The answer of the wrapped heap is passed on unchanged, so counting doesn't alter how a
  // composition runs.
  bool allocate(std::size_t bytes) override {
    const bool ok = heap_.allocate(bytes);
    // Pages are told from reference arrays by size alone. A refused array goes uncounted unless it
    // happens to be exactly as big as a page.
    if (!ok && bytes == kLabelPageBytes) ++refusedPages;
    return ok;
  }
  void release(std::size_t bytes) override { heap_.release(bytes); }
  int refusedPages = 0;

 private:
  // Not owned; the wrapped heap has to outlive this one, and the amount in use is read from it,
  // not from the counter.
  platform::Heap& heap_;
};

// The services (disk, settings, box, nameDate, tp) sit in a base class, so they exist before the
// fixture's own members, which take references to them while being constructed.
class ComposerTest : public ::testing::Test, protected testing::LabelServices {
 protected:
  // With 0 bytes used the header figures stay empty until a test sets a space figure, so most
  // tests needn't deal with them.
  void SetUp() override { disk.bytesUsed = 0; }

  // Starting at 101 keeps the number at three digits up to i = 899, so the names sort in numeric
  // order: name(7) is F107 and name(40) is F140.
  static std::string name(int i) { return "F" + std::to_string(100 + i); }

  // The body lines (after the header) of page: those given, all others blank.
  static void expectBody(const LabelPage& page, const std::map<int, std::string>& lines) {
    for (int i = page.headerLines + 1; i < page.lines; ++i) {
      const auto it = lines.find(i);
      // A line the map leaves out must be blank over the full page width, which catches stray text
      // as well as missing text.
      const std::string expected = it == lines.end() ? std::string(static_cast<std::size_t>(page.width), ' ') : it->second;
      EXPECT_EQ(page.text[static_cast<std::size_t>(i)], expected) << "line " << i;
    }
  }
  std::string comments() const { return row(width(), {{1, "Comments:"}}); }
  // Follows the current setting, so labelSize has to be set before expected rows are built with
  // comments().
  int width() const { return settings.labelSize == LabelSize::ThreeHalfInch ? 39 : 64; }
  std::vector<LabelPage*> pages() const { return testing::pagesOf(list); }
  // No pages, and nothing points into the chain any more.
  void expectNoLabel() const {
    // Checks the three comment positions as well as the chain, because a position left pointing
    // into a freed page would dangle.
    EXPECT_TRUE(list.chain.empty());
    EXPECT_EQ(list.pageCount, 0);
    EXPECT_EQ(list.shownPage, nullptr);
    EXPECT_EQ(list.pageToRedraw, nullptr);
    EXPECT_EQ(list.commentStart.page, nullptr);
    EXPECT_EQ(list.commentCursor.page, nullptr);
    EXPECT_EQ(list.commentEnd.page, nullptr);
  }

  // The label's pages and the composition's arrays go through the counter.
  PageRefusalCounter heap{tp.heap};
  // Declaration order matters here: the list takes the counter, and the composer takes both, so
  // each must be constructed before the next.
  LabelList list{heap, box, disk, settings, nameDate};
  Composer composer{list, disk, settings, nameDate, heap};
};

TEST_F(ComposerTest, HeaderFiguresTitleAndDate) {
  disk.volumeLabel = "MYDISK  V1";
  disk.labelTitle = "BACKUP";
  disk.bytesUsed = 1457664;
  disk.bytesFree = 0;
  disk.fileCount = 1234;
  settings.showFileNames = false;
  composer.composeLabel();
  const LabelPage& page = *list.firstPage();
  // The title is centred: (64 - 6) / 2 = 29 blanks put the six characters of BACKUP at column 30.
  EXPECT_EQ(page.text[0], row(64, {{30, "BACKUP"}}));
  EXPECT_EQ(page.text[1], row(64, {{1, "VOLUME LABEL:"}, {15, "MYDISK  V1"}, {29, "DATE:"}, {35, "Jan. 1, 1990"},
                                    {50, "FILES:"}, {57, "1,234"}}));
  // A full disk still shows "0" for the free bytes, since one non-zero space figure is enough for
  // the catalogue to count as filled. A label of one page carries no page number at the right of
  // this line.
  EXPECT_EQ(page.text[2], row(64, {{1, "BYTES USED:"}, {13, "1,457,664"}, {24, "BYTES FREE:"}, {36, "0"}}));
  expectBody(page, {{3, comments()}});
  EXPECT_EQ(list.pageToRedraw, list.firstPage());
  EXPECT_EQ(list.shownPage, nullptr);
}

// Bytes used and free are cut to their 10 characters and the file count to
// 6, keeping the first characters, so no figure runs into the next field.
TEST_F(ComposerTest, HeaderFiguresAreCutToTheirFields) {
  // The cut is made on the text with its separators: 1,310,752,768 has 13 characters and keeps
  // "1,310,752,", even though that ends in a comma. On the narrow label the free bytes run from
  // column 30 to 39, which is exactly the right edge.
  struct Case {
    LabelSize size;
    std::int32_t used, free;
    std::uint16_t files;
    std::string line2;  // the bytes line
    std::string files6;  // what the file-count field shows
  };
  const Case cases[] = {
      // A 2 GB FAT16 image.
      {LabelSize::FiveQuarterInch, 1310752768, 736886784, 65535,
       row(64, {{1, "BYTES USED:"}, {13, "1,310,752,"}, {24, "BYTES FREE:"}, {36, "736,886,78"}}), "65,535"},
      {LabelSize::ThreeHalfInch, 1310752768, 736886784, 65535,
       row(39, {{1, "BYTES USED:"}, {13, "1,310,752,"}, {24, "FREE:"}, {30, "736,886,78"}}), "65,535"},
      {LabelSize::FiveQuarterInch, 1, 2147483646, 1,
       row(64, {{1, "BYTES USED:"}, {13, "1"}, {24, "BYTES FREE:"}, {36, "2,147,483,"}}), "1"},
      {LabelSize::ThreeHalfInch, 999999999, 0, 0,
       row(39, {{1, "BYTES USED:"}, {13, "999,999,99"}, {24, "FREE:"}, {30, "0"}}), "0"},
  };
  settings.showFileNames = false;
  for (const Case& c : cases) {
    settings.labelSize = c.size;
    disk.bytesUsed = c.used;
    disk.bytesFree = c.free;
    disk.fileCount = c.files;
    composer.composeLabel();
    const LabelPage& page = *list.firstPage();
    EXPECT_EQ(page.text[2], c.line2) << c.used << " " << c.free;
    const LinePosition files = c.size == LabelSize::ThreeHalfInch ? LinePosition{3, 8} : LinePosition{1, 57};
    // Columns count from 1 and string positions from 0, hence the - 1. Comparing up to the end of
    // the line also proves that nothing follows the figure.
    EXPECT_EQ(page.text[static_cast<std::size_t>(files.line)].substr(static_cast<std::size_t>(files.column - 1)),
              row(page.width - files.column + 1, {{1, c.files6}}));
  }
}

// A label of many pages: the cut figures leave the page-number text its 16
// columns. 8000 files in a single column take 7 lines on each of 1143
// pages; 1600 in multiple columns take 46 pages (7 rows of 5 names each).
TEST_F(ComposerTest, CutFiguresAndPageNumbersOfALongLabel) {
  // The page number is right-aligned in columns 49 to 64. "Label 46 of 46" has 14 characters and
  // starts at 51. "Label 1000 of 1143" would need 18, so the word is dropped, and it is dropped on
  // page 1 of that label too, leaving "1 of 1143" from column 56.
  struct Case {
    LabelFormat format;
    int files;
    std::int32_t used, free;
    std::size_t pages;
    std::size_t page;  // from 1
    std::string line2;
  };
  const Case cases[] = {
      {LabelFormat::SingleColumn, 8000, 1310752768, 736886784, 1143, 1000,
       row(64, {{1, "BYTES USED:"}, {13, "1,310,752,"}, {24, "BYTES FREE:"}, {36, "736,886,78"}, {53, "1000 of 1143"}})},
      {LabelFormat::SingleColumn, 8000, 1310752768, 736886784, 1143, 1,
       row(64, {{1, "BYTES USED:"}, {13, "1,310,752,"}, {24, "BYTES FREE:"}, {36, "736,886,78"}, {56, "1 of 1143"}})},
      {LabelFormat::MultipleColumns, 1600, 0, 2147483647, 46, 46,
       row(64, {{1, "BYTES USED:"}, {13, "0"}, {24, "BYTES FREE:"}, {36, "2,147,483,"}, {51, "Label 46 of 46"}})},
  };
  for (const Case& c : cases) {
    // The cases share one root, so the files of the previous case have to go first.
    disk.root.children.clear();
    addFiles(disk.root, c.files);
    // The header takes its count from this field and not from the tree, so it is set separately.
    disk.fileCount = static_cast<std::uint16_t>(c.files);
    disk.bytesUsed = c.used;
    disk.bytesFree = c.free;
    settings.labelFormat = c.format;
    composer.composeLabel();
    const std::vector<LabelPage*> all = pages();
    // Has to stop the test on a mismatch, because the page is picked by index below.
    ASSERT_EQ(all.size(), c.pages);
    EXPECT_EQ(list.pageCount, static_cast<std::int16_t>(c.pages));
    EXPECT_EQ(all[c.page - 1]->text[2], c.line2) << "page " << c.page;
  }
}

TEST_F(ComposerTest, EmptyCatalogueHasNoFigures) {
  disk.fileCount = 3;  // without space figures the catalogue counts as empty
  composer.composeLabel();
  EXPECT_EQ(list.firstPage()->text[2], row(64, {{1, "BYTES USED:"}, {24, "BYTES FREE:"}}));
  // Only the figures vanish: the captions and the date stay, and the 3 set above is not shown.
  EXPECT_EQ(list.firstPage()->text[1], row(64, {{1, "VOLUME LABEL:"}, {29, "DATE:"}, {35, "Jan. 1, 1990"}, {50, "FILES:"}}));
}

// Two rows of five would hold seven files, but a root without subdirectories is spread over three
// rows. Names run down each column first: F101 to F103, F104 to F106, then F107.
TEST_F(ComposerTest, RootOfSevenFilesTakesThreeRowsWithoutASubdirectory) {
  addFiles(disk.root, 7);
  composer.composeLabel();
  const LabelPage& page = *list.firstPage();
  expectBody(page, {{3, row(64, {{1, name(1)}, {14, name(4)}, {27, name(7)}})},
                    {4, row(64, {{1, name(2)}, {14, name(5)}})},
                    {5, row(64, {{1, name(3)}, {14, name(6)}})},
                    {6, comments()}});
  EXPECT_EQ(page.fileLines, 3);
  EXPECT_EQ(page.commentLines, 1);
  EXPECT_TRUE(list.commentsBelow);
  EXPECT_EQ(list.commentStart, (TextPosition{list.firstPage(), 6, 1}));
  EXPECT_EQ(list.commentCursor, list.commentStart);
  // The comment area is the single "Comments:" line, from its first column to its last, with the
  // cursor at the start.
  EXPECT_EQ(list.commentEnd, (TextPosition{list.firstPage(), 6, 64}));
  // Five cells 13 apart start at columns 1, 14, 27, 40 and 53. The last has only 12 columns left
  // of the 64, just enough for a full name of eight, a dot and three.
  EXPECT_EQ(composer.columnsPerLine(), 5);
  EXPECT_EQ(composer.columnStride(), 13);
}

TEST_F(ComposerTest, ThreeColumnsOnAThreeAndAHalfInchLabel) {
  settings.labelSize = LabelSize::ThreeHalfInch;
  addFiles(disk.root, 7);
  composer.composeLabel();
  EXPECT_EQ(composer.columnsPerLine(), 3);
  EXPECT_EQ(composer.columnStride(), 13);
  expectBody(*list.firstPage(), {{4, row(39, {{1, name(1)}, {14, name(4)}, {27, name(7)}})},
                                 {5, row(39, {{1, name(2)}, {14, name(5)}})},
                                 {6, row(39, {{1, name(3)}, {14, name(6)}})},
                                 {7, comments()}});
  settings.labelFormat = LabelFormat::SingleColumn;
  composer.composeLabel();
  EXPECT_EQ(composer.columnsPerLine(), 1);
  EXPECT_EQ(composer.columnStride(), 13);
}

// With a subdirectory present the rows are as few as five columns allow: 7 / 5 rounded up is 2.
// SUB is added between the third and fourth file to show that directories don't take a cell among
// the names but follow below with their own header line.
TEST_F(ComposerTest, RootOfSevenFilesTakesTwoRowsWithASubdirectory) {
  addFiles(disk.root, 3);
  addDir(disk.root, "SUB");
  for (int i = 4; i <= 7; ++i) addFile(disk.root, name(i));
  composer.composeLabel();
  expectBody(*list.firstPage(), {{3, row(64, {{1, name(1)}, {14, name(3)}, {27, name(5)}, {40, name(7)}})},
                                 {4, row(64, {{1, name(2)}, {14, name(4)}, {27, name(6)}})},
                                 {5, row(64, {{1, "<DIR>"}, {7, "\\SUB"}})},
                                 {6, comments()}});
}

// The three-row rule doesn't pad: one or two files take just that many rows.
TEST_F(ComposerTest, RootOfOneOrTwoFilesTakesOneOrTwoRows) {
  addFile(disk.root, "ONLY", "TXT");
  composer.composeLabel();
  expectBody(*list.firstPage(), {{3, row(64, {{1, "ONLY.TXT"}})}, {4, comments()}});

  addFile(disk.root, "ANOTHER");
  composer.composeLabel();
  // ANOTHER was added last but comes first, so the order is that of the sort and not of the
  // catalogue.
  expectBody(*list.firstPage(), {{3, row(64, {{1, "ANOTHER"}})}, {4, row(64, {{1, "ONLY.TXT"}})}, {5, comments()}});
}

// Each directory here holds only the next one, apart from the deepest, so the headers follow each
// other with no names between them. A header line takes 31 characters of the path from column 7;
// the rest goes on a second line marked ">".
TEST_F(ComposerTest, ALongPathContinuesAfterAMarkOnThreeAndAHalfInch) {
  settings.labelSize = LabelSize::ThreeHalfInch;
  FileEntry& one = addDir(disk.root, "DIRECTO", "Y01");
  FileEntry& two = addDir(one, "DIRECTOR", "Y02");
  FileEntry& three = addDir(two, "DIRECTOR", "Y03");
  FileEntry& four = addDir(three, "A");
  addFile(four, "X", "TXT");
  const std::string p1 = "\\DIRECTO.Y01";
  const std::string p2 = p1 + "\\DIRECTOR.Y02";
  const std::string p3 = p2 + "\\DIRECTOR.Y03";
  const std::string p4 = p3 + "\\A";
  // These lengths decide where the path breaks: 38 characters split into 31 and 7, 40 into 31 and
  // 9. Another name length would make the expected rows below wrong.
  ASSERT_EQ(p3.size(), 38u);
  ASSERT_EQ(p4.size(), 40u);
  composer.composeLabel();
  expectBody(*list.firstPage(), {{4, row(39, {{1, "<DIR>"}, {7, p1}})},
                                 {5, row(39, {{1, "<DIR>"}, {7, p2}})},
                                 {6, row(39, {{1, "<DIR>"}, {7, p3.substr(0, 31)}})},
                                 {7, row(39, {{5, ">"}, {7, p3.substr(31)}})},
                                 {8, row(39, {{1, "<DIR>"}, {7, p4.substr(0, 31)}})},
                                 {9, row(39, {{5, ">"}, {7, "TOR.Y03\\A"}})},
                                 {10, row(39, {{1, "X.TXT"}})},
                                 {11, comments()}});
  EXPECT_EQ(p4.substr(31), "TOR.Y03\\A");
}

// Each dot stands in the ninth column of its cell, so X, with one letter, starts at column 8 and
// ASSIGN at 3. A name without an extension still gets its dot and sorts before BAT and COM.
TEST_F(ComposerTest, SortByExtensionLinesUpTheDots) {
  settings.sortMethod = SortMethod::ByExtension;
  addFile(disk.root, "ASSIGN", "COM");
  addFile(disk.root, "TREE");
  addFile(disk.root, "X", "BAT");
  composer.composeLabel();
  expectBody(*list.firstPage(), {{3, row(64, {{5, "TREE."}})},
                                 {4, row(64, {{8, "X.BAT"}})},
                                 {5, row(64, {{3, "ASSIGN.COM"}})},
                                 {6, comments()}});

  // The same rule in the second and third column's cell, and beside the colon of a single column.
  addDir(disk.root, "SUB");
  // The new subdirectory lifts the three-row rule, so the three files now share one row. The dots
  // land at 14 + 8 = 22 and 27 + 8 = 35 in the second and third cells.
  composer.composeLabel();
  expectBody(*list.firstPage(), {{3, row(64, {{5, "TREE."}, {21, "X.BAT"}, {29, "ASSIGN.COM"}})},
                                 {4, row(64, {{1, "<DIR>"}, {7, "\\SUB"}})},
                                 {5, comments()}});
  // In a single column the colon stays at column 13, right behind a three-letter extension.
  settings.labelFormat = LabelFormat::SingleColumn;
  composer.composeLabel();
  expectBody(*list.firstPage(), {{3, row(64, {{5, "TREE."}, {13, ":"}})},
                                 {4, row(64, {{8, "X.BAT"}, {13, ":"}})},
                                 {5, row(64, {{3, "ASSIGN.COM:"}})},
                                 {6, row(64, {{1, "<DIR>"}, {7, "\\SUB"}})}});
}

struct DatedCase {
  // 0 puts the month first and 2 the year; 7 stands for any other value and must give the same
  // text as 1.
  std::uint16_t dateFormat;
  std::string text;
};

TEST_F(ComposerTest, DatedColumnInTheCountrysOrder) {
  settings.labelFormat = LabelFormat::SingleDatedColumn;
  addFile(disk.root, "README", "", stamp(1989, 1, 5, 9, 5));
  // OLD.BAK matches this filter, so it isn't listed by name; the line "*.BAK" stands in for it,
  // with blanks where the date would be.
  disk.dosFilters.filterCount = 1;
  disk.dosFilters.filters[0].name = "*";
  disk.dosFilters.filters[0].ext = "BAK";
  addFile(disk.root, "OLD", "BAK", stamp(1989, 1, 5, 9, 5));
  const std::vector<DatedCase> cases = {{0, "01-05-89 09:05:"}, {1, "05-01-89 09:05:"}, {2, "89-01-05 09:05:"},
                                        {7, "05-01-89 09:05:"}};
  for (const DatedCase& c : cases) {
    // The composer reads the country format afresh at each composition, so changing it between
    // rounds is enough.
    nameDate.country.dateFormat = c.dateFormat;
    composer.composeLabel();
    expectBody(*list.firstPage(), {{3, row(64, {{1, "*.BAK"}, {14, std::string(14, ' ') + ":"}})},
                                   {4, row(64, {{1, "README"}, {14, c.text}})}});
  }
  EXPECT_FALSE(list.commentsBelow);
  // The dated text fills columns 14 to 28 and one blank follows, so comments start at column 30.
  // The area covers the two file lines and there is no "Comments:" line.
  EXPECT_EQ(list.commentStart, (TextPosition{list.firstPage(), 3, 30}));
  EXPECT_EQ(list.commentEnd, (TextPosition{list.firstPage(), 4, 64}));

  nameDate.country = {.dateFormat = 1, .dateSeparator = '.', .timeSeparator = '.', .thousandsSeparator = ' '};
  // A late date tests the upper end: 2079 is 99 years after 1980, which sets the top bit of the
  // timestamp, and it must still print as 79. It also shows both separators being taken from the
  // country.
  EXPECT_EQ(datedEntryText(stamp(2079, 12, 31, 23, 59), nameDate.country), "31.12.79 23.59:");
}

struct NoNamesCase {
  LabelFormat format;
  bool showNames;
};

// Without file lines there is nothing to write beside, so even the single-column formats fall back
// to a "Comments:" line below the header.
TEST_F(ComposerTest, NamesOffOrNoFilesGiveOnlyTitleHeaderAndComments) {
  for (const NoNamesCase c : {NoNamesCase{LabelFormat::MultipleColumns, false}, {LabelFormat::SingleColumn, false},
                              {LabelFormat::SingleDatedColumn, false}, {LabelFormat::MultipleColumns, true},
                              {LabelFormat::SingleColumn, true}, {LabelFormat::SingleDatedColumn, true}}) {
    settings.labelFormat = c.format;
    settings.showFileNames = c.showNames;
    disk.clearCatalog();
    disk.fileCount = 0;
    // With names off there must be files to hide; with names on the tree stays empty, so the two
    // causes are tested apart.
    if (!c.showNames) addFiles(disk.root, 3);
    composer.composeLabel();
    // The tens digit of the trace is the format and the last digit tells whether names were on.
    SCOPED_TRACE(static_cast<int>(c.format) * 10 + c.showNames);
    ASSERT_EQ(list.chain.size(), 1u);
    expectBody(*list.firstPage(), {{3, comments()}});
    EXPECT_TRUE(list.commentsBelow);
    EXPECT_EQ(list.commentStart, (TextPosition{list.firstPage(), 3, 1}));
    EXPECT_EQ(list.commentEnd, (TextPosition{list.firstPage(), 3, 64}));
  }
}

TEST_F(ComposerTest, FilesThatFillAPageExactlyPutCommentsOnTheNext) {
  addFiles(disk.root, 35);  // 7 rows of 5
  composer.composeLabel();
  ASSERT_EQ(list.chain.size(), 2u);
  const LabelPage& first = *list.firstPage();
  for (int r = 0; r < 7; ++r) {
    std::vector<std::pair<int, std::string>> parts;
    // Names run down the seven rows before moving right, so column c, row r holds file c * 7 + r +
    // 1: column 2, row 3 is file 18, at text column 27.
    for (int c = 0; c < 5; ++c) parts.push_back({13 * c + 1, name(c * 7 + r + 1)});
    EXPECT_EQ(first.text[static_cast<std::size_t>(3 + r)], row(64, parts)) << r;
  }
  EXPECT_EQ(first.fileLines, 7);
  // The text is padded on the left to its 16 columns: four blanks and the 12 characters of "Label
  // 1 of 2".
  EXPECT_EQ(first.text[2].substr(48), "    Label 1 of 2");
  const LabelPage& second = *list.lastPage();
  expectBody(second, {{3, comments()}});
  EXPECT_EQ(second.text[2].substr(48), "    Label 2 of 2");
  EXPECT_EQ(list.commentStart, (TextPosition{list.lastPage(), 3, 1}));

  // Five more wrap onto the next page across one row, outside the root rule.
  addFiles(disk.root, 5);
  // The five files just appended sit at indexes 35 to 39. Renaming them F136 to F140 gives them
  // unique names that sort after the first 35, so they are the ones that spill over.
  for (int i = 36; i <= 40; ++i) disk.root.children[static_cast<std::size_t>(i - 1)]->name = name(i);
  composer.composeLabel();
  ASSERT_EQ(list.chain.size(), 2u);
  expectBody(*list.lastPage(), {{3, row(64, {{1, name(36)}, {14, name(37)}, {27, name(38)}, {40, name(39)}, {53, name(40)}})},
                                {4, comments()}});
}

// The narrow label has 12 body lines, 4 to 15, so 30 single-column files need three pages, and the
// second begins with file 13.
TEST_F(ComposerTest, PagesNumberedAndLinkedBesideTheNames) {
  settings.labelSize = LabelSize::ThreeHalfInch;
  settings.labelFormat = LabelFormat::SingleColumn;
  addFiles(disk.root, 30);  // 12 body lines a page: 12, 12, 6
  composer.composeLabel();
  const std::vector<LabelPage*> all = pages();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(list.pageCount, 3);
  EXPECT_EQ(all[1]->previous, all[0]);
  EXPECT_EQ(all[2]->previous, all[1]);
  EXPECT_EQ(all[1]->text[3], row(39, {{1, "FILES:"}, {24, "    Label 2 of 3"}}));
  EXPECT_EQ(all[1]->text[4], row(39, {{1, name(13)}, {13, ":"}}));
  EXPECT_EQ(all[2]->fileLines, 6);
  EXPECT_EQ(all[2]->commentLines, 0);
  EXPECT_FALSE(list.commentsBelow);
  // Comments begin at column 15, one blank after the colon in column 13. The area runs through all
  // three pages and ends on the last file line, 4 + 6 - 1 = 9, of the third.
  EXPECT_EQ(list.commentStart, (TextPosition{all[0], 4, 15}));
  EXPECT_EQ(list.commentEnd, (TextPosition{all[2], 9, 39}));
  EXPECT_EQ(tp.heap.used(), 3 * kLabelPageBytes) << "the reference arrays are released";
}

// In sequence mode the title, date and time come from the sequence, and neither the volume label
// nor the files are shown.
TEST_F(ComposerTest, SequenceLabel) {
  addFiles(disk.root, 4);  // never listed in sequence mode
  disk.sequenceMode = true;
  disk.sequence = {.seqTitle = "TAX RECORDS", .seqDate = "05.01.1989", .seqTime = "9:05", .firstNumber = 3, .lastNumber = 7};
  disk.volumeLabel = "UNSEEN";
  composer.composeLabel();
  ASSERT_EQ(list.chain.size(), 1u);
  const LabelPage& page = *list.firstPage();
  EXPECT_EQ(page.number, 3);
  // Here pageCount is the last number of the sequence, not the length of the chain, which holds a
  // single page numbered 3.
  EXPECT_EQ(list.pageCount, 7);
  EXPECT_EQ(page.text[0], row(64, {{27, "TAX RECORDS"}}));
  EXPECT_EQ(page.text[1], row(64, {}));
  EXPECT_EQ(page.text[2], row(64, {{1, "05.01.1989   9:05"}, {49, "    Label 3 of 7"}}));
  expectBody(page, {{3, comments()}});
  EXPECT_TRUE(list.commentsBelow);
  EXPECT_EQ(list.commentStart, (TextPosition{list.firstPage(), 3, 1}));
}

TEST_F(ComposerTest, ACallersErrorShownDoesNotCutTheCompositionShort) {
  addFiles(disk.root, 2);
  box.errorShown = true;  // as after "Disk read error"
  composer.composeLabel();
  expectBody(*list.firstPage(), {{3, row(64, {{1, name(1)}})}, {4, row(64, {{1, name(2)}})}, {5, comments()}});
  // Composing must neither stop at this flag nor clear it.
  EXPECT_TRUE(box.errorShown) << "the caller's flag stays";
}

TEST_F(ComposerTest, DirectoryWithoutItsArrayShowsOnlyItsHeader) {
  FileEntry& sub = addDir(disk.root, "SUB");
  addFiles(sub, 3);
  addDir(sub, "DEEPER");
  // One page, the root's single slot, but not the four of SUB.
  tp.heap.setBudget(kLabelPageBytes + kEntryReferenceBytes + 4 * kEntryReferenceBytes - 1);
  composer.composeLabel();
  EXPECT_FALSE(box.errorShown);
  // DEEPER is missing as well, because subdirectories are reached through the same array as the
  // files.
  expectBody(*list.firstPage(), {{3, row(64, {{1, "<DIR>"}, {7, "\\SUB"}})}, {4, comments()}});
}

// The root's array and one page, but no second page: the listing stops with
// the first page full.
TEST_F(ComposerTest, OutOfPagesKeepsThePartialLabelAndItsCommentArea) {
  // Every format fills the seven body lines of the first page with 40 files, so each one has to
  // ask for a second page.
  addFiles(disk.root, 40);
  struct Case {
    LabelFormat format;
    bool beside;
  };
  for (const Case c : {Case{LabelFormat::MultipleColumns, false}, Case{LabelFormat::SingleColumn, true},
                       Case{LabelFormat::SingleDatedColumn, true}}) {
    SCOPED_TRACE(static_cast<int>(c.format));
    settings.labelFormat = c.format;
    // Empties the chain first, so that the budget set next is spent on the new label alone and no
    // old comments are carried over.
    composer.discardLabel();
    tp.heap.setBudget(kLabelPageBytes + 40 * kEntryReferenceBytes);
    box.errorShown = false;
    keyForNextMessage(2);
    composer.composeLabel();
    tp.heap.setBudget(std::numeric_limits<std::size_t>::max());
    EXPECT_TRUE(box.errorShown);
    ASSERT_EQ(list.chain.size(), 1u);
    EXPECT_EQ(list.firstPage()->fileLines, 7);
    EXPECT_EQ(list.firstPage()->text[3].substr(0, 4), name(1).substr(0, 4));
    // The page number stays blank, since the label that was kept has only one page.
    EXPECT_EQ(list.firstPage()->text[2].substr(48), std::string(16, ' '));
    EXPECT_EQ(list.pageToRedraw, list.firstPage());
    if (c.beside) {
      EXPECT_FALSE(list.commentsBelow);
      // The area still covers the lines that were written, 3 to 9, so comments can be placed
      // beside the names of a partial label.
      EXPECT_EQ(list.commentStart, (TextPosition{list.firstPage(), 3, c.format == LabelFormat::SingleColumn ? 15 : 30}));
      EXPECT_EQ(list.commentEnd, (TextPosition{list.firstPage(), 9, 64}));
      EXPECT_EQ(list.commentCursor, list.commentStart);
    } else {
      EXPECT_EQ(list.commentStart.page, nullptr) << "no room was left for the \"Comments:\" line";
      EXPECT_EQ(list.commentEnd.page, nullptr);
      EXPECT_EQ(list.commentCursor.page, nullptr);
    }
  }
}

TEST_F(ComposerTest, NoFirstPageLeavesAnEmptyListAndNoCommentArea) {
  addFiles(disk.root, 3);
  composer.composeLabel();
  // Points at a real page, so that the null checked afterwards shows that the composition reset
  // it.
  list.shownPage = list.firstPage();
  // Leaves no spare byte beyond the old chain. The first new page is refused although the old
  // pages end up freed, which shows that it is requested while they are still charged.
  tp.heap.setBudget(tp.heap.used());
  keyForNextMessage(2);
  composer.composeLabel();
  EXPECT_TRUE(box.errorShown);
  expectNoLabel();
  EXPECT_EQ(tp.heap.used(), 0u) << "the old chain is freed";
}

TEST_F(ComposerTest, DiscardLabelLeavesNothing) {
  addFiles(disk.root, 40);
  composer.composeLabel();
  list.shownPage = list.lastPage();
  composer.discardLabel();
  expectNoLabel();
  EXPECT_EQ(tp.heap.used(), 0u);
}

// Memory runs out at each allocation of a composition in turn: every
// outcome is a consistent label, and nothing stays charged.
struct FormatCase {
  LabelFormat format;
  const char* name;
  // Makes test output show the name of the format instead of the raw bytes of the struct.
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class ComposerMemoryTest : public ComposerTest, public ::testing::WithParamInterface<FormatCase> {};

// The tree has nested directories, so arrays and pages are requested at different depths. In a
// single column it takes 12 + 1 + 20 + 1 + 9 = 43 lines, or seven pages of seven.
TEST_P(ComposerMemoryTest, EveryAllocationFailingInTurn) {
  settings.labelFormat = GetParam().format;
  FileEntry& work = addDir(disk.root, "WORK");
  addFiles(disk.root, 12);
  addFiles(work, 20);
  FileEntry& old = addDir(work, "OLD");
  addFiles(old, 9);
  disk.bytesUsed = 1000;

  // The full composition, and what it needs on top of the old chain it replaces.
  composer.composeLabel();
  std::vector<std::string> full;
  for (const LabelPage* p : pages())
    for (int i = 0; i < p->lines; ++i) full.push_back(p->text[static_cast<std::size_t>(i)]);
  const std::size_t fullPages = list.chain.size();
  // With a single page, no page could be refused in the middle of a composition and the partial
  // results would go untested.
  ASSERT_GE(fullPages, 2u);

  bool completed = false;
  // Going up one byte at a time finds the exact point where each request starts to succeed,
  // whatever its size. The bound allows one page more than the label needs, as room for the
  // reference arrays.
  for (std::size_t extra = 0; extra <= (fullPages + 1) * kLabelPageBytes && !completed; ++extra) {
    SCOPED_TRACE("extra bytes " + std::to_string(extra));
    tp.heap.setBudget(std::numeric_limits<std::size_t>::max());
    // Old comment positions name pages of the chain about to be replaced.
    list.commentCursor = {list.lastPage(), 3, 1};
    list.shownPage = list.lastPage();
    // The spare bytes are added to what the previous round left charged, which may be a partial
    // chain or none at all.
    tp.heap.setBudget(tp.heap.used() + extra);
    box.errorShown = false;
    heap.refusedPages = 0;
    keyForNextMessage(2);
    composer.composeLabel();
    tp.heap.setBudget(std::numeric_limits<std::size_t>::max());

    const std::vector<LabelPage*> all = pages();
    const std::set<const LabelPage*> inChain(all.begin(), all.end());
    EXPECT_EQ(tp.heap.used(), all.size() * kLabelPageBytes) << "only the new pages stay charged";
    // Holds for a partial label too: pageCount is the number of pages really in the chain, 0 when
    // the first was refused.
    EXPECT_EQ(list.pageCount, static_cast<std::int16_t>(all.size()));
    EXPECT_EQ(list.lastPage(), all.empty() ? nullptr : all.back());
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i]->previous, i == 0 ? nullptr : all[i - 1]);
      EXPECT_LE(all[i]->headerLines + 1 + all[i]->fileLines + all[i]->commentLines, all[i]->lines);
    }
    EXPECT_EQ(list.shownPage, nullptr);
    EXPECT_EQ(list.pageToRedraw, list.firstPage());
    // A position either names no page or one of the new chain. Looking the pointer up in the set
    // does this without touching a page that may have been freed.
    for (const TextPosition* pos : {&list.commentStart, &list.commentEnd, &list.commentCursor})
      EXPECT_TRUE(pos->page == nullptr || inChain.count(pos->page) == 1);
    // The three positions are set or cleared together, so the start decides for the other two.
    const bool anyPosition = list.commentStart.page != nullptr;
    EXPECT_EQ(list.commentEnd.page != nullptr, anyPosition);
    EXPECT_EQ(list.commentCursor.page != nullptr, anyPosition);
    if (anyPosition) {
      EXPECT_EQ(list.commentCursor, list.commentStart);
      // The inner comparison gives a bool: the area starts on a "Comments:" line exactly when
      // commentsBelow is set.
      EXPECT_EQ(list.commentStart.page->text[static_cast<std::size_t>(list.commentStart.line)].substr(0, 9) == "Comments:",
                list.commentsBelow);
    }
    if (all.empty()) {
      EXPECT_FALSE(anyPosition);
    }

    std::vector<std::string> got;
    for (const LabelPage* p : all)
      for (int i = 0; i < p->lines; ++i) got.push_back(p->text[static_cast<std::size_t>(i)]);
    // Compares the lines of all pages, so a label lacking only the contents of one directory
    // doesn't count as complete, though it gave no message.
    completed = got == full;
    // A missing page is reported; a missing reference array is not.
    EXPECT_EQ(box.errorShown, heap.refusedPages > 0);
    EXPECT_LE(heap.refusedPages, 1) << "composition stops at the first page it cannot have";
    if (completed) {
      EXPECT_FALSE(box.errorShown) << "the full label needed no message";
    }
  }
  // Tells a sweep that reached the full label from one that merely ran into its bound.
  EXPECT_TRUE(completed);
  composer.discardLabel();
  EXPECT_EQ(tp.heap.used(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ComposerMemoryTest,
                         ::testing::Values(FormatCase{LabelFormat::MultipleColumns, "MultipleColumns"},
                                           FormatCase{LabelFormat::SingleColumn, "SingleColumn"},
                                           FormatCase{LabelFormat::SingleDatedColumn, "SingleDatedColumn"}));

}  // namespace
}  // namespace label
