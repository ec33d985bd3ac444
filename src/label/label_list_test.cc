/*
 * Checks how a label list creates, refreshes and frees its pages. The tests set catalogue, date
 * and settings fields supplied by the fixture, let newLabelPage or nextFreeLine append pages, and
 * compare lines with strings built by row and blanks, in which columns count from 1.
 * refreshLabelTexts then rewrites the title, volume and page number on pages that already exist.
 * Heap use is measured in units of kLabelPageBytes, and the limits on memory and page count are
 * reached by setting the budget or pageCount by hand.
 */
#include "label/label_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label/testing/label_rig.h"

namespace label {
namespace {

using settings::LabelFormat;
using testing::blanks;
using testing::row;
using settings::LabelSize;

// A label list over the test platform with a catalogue a test fills in.
class LabelListTest : public ::testing::Test, protected testing::LabelRig {};

TEST_F(LabelListTest, NewPageCarriesTheHeaderFieldsOverTheTemplates) {
  disk.volumeLabel = "MYDISK  V1";
  nameDate.dateText = "Jan. 5, 1989";
  list.usedText = "1,234,567";
  list.freeText = "1,024";
  list.filesText = "1,234";

  ASSERT_TRUE(list.newLabelPage());
  const LabelPage& p5 = *list.firstPage();
  EXPECT_EQ(p5.lines, 10);
  EXPECT_EQ(p5.width, 64);
  EXPECT_EQ(p5.headerLines, 2);
  EXPECT_EQ(p5.number, 1);
  EXPECT_EQ(p5.format, LabelFormat::MultipleColumns);
  EXPECT_EQ(p5.text[0], blanks(64));
  EXPECT_EQ(p5.text[1], row(64, {{1, "VOLUME LABEL:"}, {15, "MYDISK  V1"}, {29, "DATE:"}, {35, "Jan. 5, 1989"},
                                 {50, "FILES:"}, {57, "1,234"}}));
  EXPECT_EQ(p5.text[2], row(64, {{1, "BYTES USED:"}, {13, "1,234,567"}, {24, "BYTES FREE:"}, {36, "1,024"}}));
  for (int i = 3; i < 10; ++i) EXPECT_EQ(p5.text[static_cast<std::size_t>(i)], blanks(64)) << i;

  // The settings are read when a page is made, so the second page takes the other shape while the
  // first keeps its own. p5 stays valid, as the chain holds its pages by pointer.
  settings.labelSize = LabelSize::ThreeHalfInch;
  settings.labelFormat = LabelFormat::SingleDatedColumn;
  ASSERT_TRUE(list.newLabelPage());
  const LabelPage& p3 = *list.lastPage();
  EXPECT_EQ(p3.lines, 16);
  EXPECT_EQ(p3.width, 39);
  EXPECT_EQ(p3.headerLines, 3);
  EXPECT_EQ(p3.number, 2);
  EXPECT_EQ(p3.format, LabelFormat::SingleDatedColumn);
  EXPECT_EQ(p3.text[1], row(39, {{1, "VOLUME LABEL:"}, {15, "MYDISK  V1"}, {27, "Jan. 5, 1989"}}));
  EXPECT_EQ(p3.text[2], row(39, {{1, "BYTES USED:"}, {13, "1,234,567"}, {24, "FREE:"}, {30, "1,024"}}));
  EXPECT_EQ(p3.text[3], row(39, {{1, "FILES:"}, {8, "1,234"}}));
  EXPECT_EQ(list.pageCount, 2);
  EXPECT_EQ(list.firstPage()->next, list.lastPage());
  EXPECT_EQ(list.lastPage()->previous, list.firstPage());
  EXPECT_EQ(tp.heap.used(), 2 * kLabelPageBytes);
}

// Empty figures and an empty volume leave the blanks of the template standing, while the date
// comes from nameDate and so does not depend on the catalogue.
TEST_F(LabelListTest, EmptyCatalogueLeavesTheFiguresEmptyButShowsTheDate) {
  nameDate.dateText = "1989-01-05";
  ASSERT_TRUE(list.newLabelPage());
  EXPECT_EQ(list.firstPage()->text[1], row(64, {{1, "VOLUME LABEL:"}, {29, "DATE:"}, {35, "1989-01-05"}, {50, "FILES:"}}));
  EXPECT_EQ(list.firstPage()->text[2], row(64, {{1, "BYTES USED:"}, {24, "BYTES FREE:"}}));
}

TEST_F(LabelListTest, SequencePageShowsDateAndTimeOnTheLastHeaderLine) {
  disk.sequenceMode = true;
  disk.volumeLabel = "IGNORED";
  disk.sequence.seqDate = "05.01.1989";
  disk.sequence.seqTime = "9:05";
  ASSERT_TRUE(list.newLabelPage());
  EXPECT_EQ(list.firstPage()->text[1], blanks(64));
  EXPECT_EQ(list.firstPage()->text[2], row(64, {{1, "05.01.1989   9:05"}}));

  // Texts longer than the line are cut to it.
  settings.labelSize = LabelSize::ThreeHalfInch;
  // 23 columns of date and 3 blanks leave 13 of the 39 for the time, so only its first 13
  // characters appear.
  disk.sequence.seqDate = std::string(23, 'D');
  disk.sequence.seqTime = std::string(23, 'T');
  ASSERT_TRUE(list.newLabelPage());
  EXPECT_EQ(list.lastPage()->text[1], blanks(39));
  EXPECT_EQ(list.lastPage()->text[2], blanks(39));
  EXPECT_EQ(list.lastPage()->text[3], std::string(23, 'D') + "   " + std::string(13, 'T'));
}

// The next free line is headerLines + 1 + fileLines + commentLines, here 2 + 1 = 3. Asking does
// not take the line: until the caller raises fileLines or commentLines, the same number comes back
// and no further page is added.
TEST_F(LabelListTest, NextFreeLineAppendsAPageWhenTheLastIsFull) {
  ASSERT_TRUE(list.newLabelPage());
  EXPECT_EQ(list.nextFreeLine(), 3);
  list.lastPage()->fileLines = 6;
  list.lastPage()->commentLines = 1;  // 2 + 1 + 7 = 10: full
  EXPECT_EQ(list.nextFreeLine(), 3);
  EXPECT_EQ(list.pageCount, 2);
  EXPECT_NE(list.lastPage(), list.firstPage());
  EXPECT_EQ(list.nextFreeLine(), 3) << "the new page is still empty";
  EXPECT_EQ(list.pageCount, 2);
}

TEST_F(LabelListTest, NoMemoryForAPageShowsTheMessageAndAppendsNothing) {
  ASSERT_TRUE(list.newLabelPage());
  list.lastPage()->fileLines = 7;
  // The page is full (2 + 1 + 7 = 10) and the budget equals what is in use, so the next line needs
  // a page that cannot be charged.
  tp.heap.setBudget(tp.heap.used());
  keyForNextMessage();
  EXPECT_EQ(list.nextFreeLine(), -1);
  EXPECT_TRUE(box.errorShown);
  EXPECT_EQ(list.pageCount, 1);
  EXPECT_EQ(list.chain.size(), 1u);
  EXPECT_EQ(list.lastPage()->next, nullptr);
  // The box came up on row 25 since it had no memory either, and is gone again.
  EXPECT_EQ(tp.heap.used(), kLabelPageBytes);
}

TEST_F(LabelListTest, RefreshCentresTheTitleRewritesTheVolumeAndNumbersThePages) {
  disk.volumeLabel = "JANUARY1988";
  ASSERT_TRUE(list.newLabelPage());
  disk.labelTitle = "MY TITLE";
  disk.volumeLabel = "NEW";
  list.shownPage = list.firstPage();
  list.refreshLabelTexts();
  const LabelPage& one = *list.firstPage();
  // The title is centred: (64 - 8) / 2 = 28 blanks on each side.
  EXPECT_EQ(one.text[0], blanks(28) + "MY TITLE" + blanks(28));
  // The volume field is columns 15 to 25. A shorter name must be padded to all 11, or the tail of
  // JANUARY1988 would remain.
  EXPECT_EQ(one.text[1].substr(14, 11), "NEW        ");
  EXPECT_EQ(one.text[2].substr(48), blanks(16)) << "a one-page label has no page number";
  EXPECT_EQ(list.pageToRedraw, list.firstPage());

  ASSERT_TRUE(list.newLabelPage());
  list.refreshLabelTexts();
  // The second page brings a number to the first page as well, since a refresh goes over the whole
  // chain.
  EXPECT_EQ(one.text[2].substr(48), "    Label 1 of 2");
  EXPECT_EQ(list.lastPage()->text[2].substr(48), "    Label 2 of 2");
  EXPECT_EQ(list.lastPage()->text[1].substr(14, 11), "NEW        ");
}

TEST_F(LabelListTest, ThreeAndAHalfInchTitleAndPageNumber) {
  settings.labelSize = LabelSize::ThreeHalfInch;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.newLabelPage());
  disk.labelTitle = std::string(23, 'T');
  list.refreshLabelTexts();
  const LabelPage& two = *list.firstPage()->next;
  EXPECT_EQ(two.text[0], blanks(8) + std::string(23, 'T') + blanks(8)) << "starts at column 9";
  EXPECT_EQ(two.text[3], row(39, {{1, "FILES:"}, {24, "    Label 2 of 3"}}));

  disk.labelTitle.clear();
  list.refreshLabelTexts();
  EXPECT_EQ(two.text[0], blanks(39));
}

// The page-number text in the last 16 columns of the last header line:
// "Label n of m" right-aligned up to 999 pages; on a label of more every
// page shows "n of m", both numbers whole.
TEST_F(LabelListTest, PageNumbersOfFourAndFiveDigitsStayWhole) {
  struct Case {
    LabelSize size;
    int number, count;
    std::string expected;  // the 16 columns
  };
  // "Label 999 of 999" fills the 16 columns exactly. "Label 7 of 1000" would still fit, yet the
  // word is dropped there too, because the page count decides for the whole label. The row with
  // 32767 pages stands last: pageCount carries over to the next round, and at that count no page
  // can be added.
  const Case cases[] = {
      {LabelSize::FiveQuarterInch, 999, 999, "Label 999 of 999"},
      {LabelSize::FiveQuarterInch, 7, 1000, "       7 of 1000"},
      {LabelSize::FiveQuarterInch, 1000, 1143, "    1000 of 1143"},
      {LabelSize::ThreeHalfInch, 229, 1143, "     229 of 1143"},
      {LabelSize::ThreeHalfInch, 32767, 32767, "  32767 of 32767"},
  };
  for (const Case& c : cases) {
    settings.labelSize = c.size;
    // Frees the page of the round before, so that firstPage is the one made with this size. Only
    // the chain is passed, so pageCount keeps its old value until it is set below.
    LabelList::freeLabelList(list.chain);
    ASSERT_TRUE(list.newLabelPage());
    list.pageCount = static_cast<std::int16_t>(c.count);
    list.firstPage()->number = static_cast<std::int16_t>(c.number);
    list.refreshLabelTexts();
    const LabelPage& page = *list.firstPage();
    const std::string& line = page.text[static_cast<std::size_t>(page.headerLines)];
    EXPECT_EQ(line.size(), static_cast<std::size_t>(page.width));
    EXPECT_EQ(line.substr(static_cast<std::size_t>(page.width - 16)), c.expected)
        << c.number << " of " << c.count;
    EXPECT_EQ(line.substr(0, 6), c.size == LabelSize::ThreeHalfInch ? "FILES:" : "BYTES ");
  }
}

// The page count is a 16-bit signed number: a label stops at 32767 pages
// with a message, as it does when memory runs out.
TEST_F(LabelListTest, ALabelStopsAt32767PagesWithAMessage) {
  ASSERT_TRUE(list.newLabelPage());
  // Sets the count directly instead of making thousands of pages. The next page takes number 32766
  // + 1 = 32767, which is still allowed; the one after it is refused although memory is not
  // limited here.
  list.pageCount = 32766;
  ASSERT_TRUE(list.newLabelPage());
  EXPECT_EQ(list.lastPage()->number, 32767);
  EXPECT_FALSE(box.errorShown);
  list.lastPage()->fileLines = 7;
  keyForNextMessage();
  EXPECT_EQ(list.nextFreeLine(), -1);
  EXPECT_TRUE(box.errorShown);
  EXPECT_EQ(box.lastMessage(), kTooManyPagesMessage);
  EXPECT_EQ(list.pageCount, 32767);
  EXPECT_EQ(list.chain.size(), 2u);
  EXPECT_EQ(list.lastPage()->next, nullptr);
}

TEST_F(LabelListTest, SequenceRefreshUsesItsTitleAndKeepsTheHeader) {
  disk.sequenceMode = true;
  disk.sequence = {.seqTitle = "BACKUP SET", .seqDate = "Jan. 5, 1989", .seqTime = "9:05", .firstNumber = 7, .lastNumber = 12};
  disk.volumeLabel = "VOL";
  ASSERT_TRUE(list.newLabelPage());
  list.pageCount = 12;
  list.firstPage()->number = 7;
  list.refreshLabelTexts();
  // The title comes from the sequence and is centred in the same way: (64 - 10) / 2 = 27 blanks on
  // each side.
  EXPECT_EQ(list.firstPage()->text[0], blanks(27) + "BACKUP SET" + blanks(27));
  EXPECT_EQ(list.firstPage()->text[1], blanks(64)) << "no volume field on a sequence label";
  EXPECT_EQ(list.firstPage()->text[2], row(64, {{1, "Jan. 5, 1989   9:05"}, {49, "   Label 7 of 12"}}));
}

TEST_F(LabelListTest, PageIsBlankIgnoresTheHeaderAndNeverHoldsForTheFirstPage) {
  ASSERT_TRUE(list.newLabelPage());
  ASSERT_TRUE(list.newLabelPage());
  // The first page is refused although its body is empty, so dropping blank pages still leaves a
  // label with one page.
  EXPECT_FALSE(list.pageIsBlank(*list.firstPage()));
  LabelPage& second = *list.lastPage();
  EXPECT_TRUE(list.pageIsBlank(second));
  second.text[9][63] = '\t';  // codes up to 32 count as blanks
  EXPECT_TRUE(list.pageIsBlank(second));
  second.text[9][63] = 'x';
  EXPECT_FALSE(list.pageIsBlank(second));
}

TEST_F(LabelListTest, WriteIntoLineNeverChangesTheWidth) {
  std::string line = blanks(10);
  // Column 8 of 10 leaves room for three characters, so ABC is kept and DE dropped; a start past
  // the end, column 11, writes nothing.
  writeIntoLine(line, 8, "ABCDE");
  EXPECT_EQ(line, "       ABC");
  writeIntoLine(line, 11, "Z");
  EXPECT_EQ(line, "       ABC");
}

TEST_F(LabelListTest, FreeLabelListReleasesEveryPage) {
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(list.newLabelPage());
  EXPECT_EQ(tp.heap.used(), 4 * kLabelPageBytes);
  LabelList::freeLabelList(list.chain);
  EXPECT_EQ(list.firstPage(), nullptr);
  EXPECT_EQ(tp.heap.used(), 0u);
}

}  // namespace
}  // namespace label
