/*
 * Checks the sample page as finished text, line by line, for both label sizes, and then the
 * thousands separator, the heap charge and the refusal when memory is short. The tests change the
 * fixture's settings, country data or heap budget first and build the page afterwards, since its
 * texts are fixed at that moment. Every test gets a fresh fixture, so such changes do not reach
 * the next one.
 */
#include "label/sample_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label/label_list.h"
#include "label/testing/label_rig.h"

namespace label {
namespace {

using settings::LabelFormat;
using settings::LabelSize;
using testing::row;

class SampleLabelTest : public ::testing::Test, protected testing::LabelServices {
 protected:
  // Copies just the first page.lines entries of text, so whatever lies beyond the page's own lines
  // stays out of the comparison.
  std::vector<std::string> linesOf(const LabelPage& page) const {
    return std::vector<std::string>(page.text.begin(), page.text.begin() + page.lines);
  }
};

// Leaves labelSize alone and so relies on 5.25-inch being the default. The comment lines show the
// alphabet running on: after 64, 128 and 192 characters the remainders by 27 are 10, 20 and 3, so
// the lines start at K, U and D.
TEST_F(SampleLabelTest, FiveQuarterInch) {
  settings.labelFormat = LabelFormat::SingleDatedColumn;  // the sample is always in multiple columns
  const std::unique_ptr<LabelPage> page = makeSampleLabel(tp.heap, box, settings, nameDate);
  ASSERT_NE(page, nullptr);
  const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_EQ(linesOf(*page),
            (std::vector<std::string>{
                row(64, {{27, "Sample Label"}}),
                row(64, {{1, "VOLUME LABEL:"}, {15, "SAMPLE"}, {29, "DATE:"}, {35, "Jan. 1, 1990"}, {50, "FILES:"}, {57, "14"}}),
                row(64, {{1, "BYTES USED:"}, {13, "236,544"}, {24, "BYTES FREE:"}, {36, "125,952"}}),
                "ASSIGN.COM   EGA.CPI      KEYBOARD.SYS PRINTER.SYS  TREE.COM    ",
                "CHKDSK.COM   FDISK.COM    LABEL.COM    RAMDRIVE.SYS XCOPY.EXE   ",
                "DEBUG.COM    FIND.EXE     MORE.COM     RESTORE.COM              ",
                abc + " " + abc + " ABCDEFGHIJ",
                "KLMNOPQRSTUVWXYZ " + abc + " ABCDEFGHIJKLMNOPQRST",
                "UVWXYZ " + abc + " " + abc + " ABC",
                "DEFGHIJKLMNOPQRSTUVWXYZ " + abc + " ABCDEFGHIJKLM",
            }));
  EXPECT_EQ(page->number, 1);
  EXPECT_EQ(page->next, nullptr);
  EXPECT_EQ(page->previous, nullptr);
  EXPECT_EQ(page->format, LabelFormat::MultipleColumns);
  EXPECT_EQ(page->size, LabelSize::FiveQuarterInch);
  EXPECT_EQ(page->width, 64);
  EXPECT_EQ(page->headerLines, 2);
  EXPECT_EQ(page->fileLines, 3);
  // The 10 lines of the page less the title, 2 header lines and 3 file lines.
  EXPECT_EQ(page->commentLines, 4);
  EXPECT_EQ(page->separatorRows, 1);
}

// The narrower page needs a third header line for the file count and shows the date without its
// caption. At width 39 the second comment line starts at M, as 39 leaves 12 after one round of 27.
TEST_F(SampleLabelTest, ThreeHalfInch) {
  settings.labelSize = LabelSize::ThreeHalfInch;
  const std::unique_ptr<LabelPage> page = makeSampleLabel(tp.heap, box, settings, nameDate);
  ASSERT_NE(page, nullptr);
  const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_EQ(linesOf(*page),
            (std::vector<std::string>{
                row(39, {{14, "Sample Label"}}),
                row(39, {{1, "VOLUME LABEL:"}, {15, "SAMPLE"}, {27, "Jan. 1, 1990"}}),
                row(39, {{1, "BYTES USED:"}, {13, "236,544"}, {24, "FREE:"}, {30, "125,952"}}),
                row(39, {{1, "FILES:"}, {8, "14"}}),
                "ASSIGN.COM   FIND.EXE     RAMDRIVE.SYS ",
                "CHKDSK.COM   KEYBOARD.SYS RESTORE.COM  ",
                "DEBUG.COM    LABEL.COM    TREE.COM     ",
                "EGA.CPI      MORE.COM     XCOPY.EXE    ",
                "FDISK.COM    PRINTER.SYS               ",
                abc + " ABCDEFGHIJKL",
                "MNOPQRSTUVWXYZ " + abc.substr(0, 24),
                "YZ " + abc + " ABCDEFGHI",
                "JKLMNOPQRSTUVWXYZ " + abc.substr(0, 21),
                "VWXYZ " + abc + " ABCDEF",
                "GHIJKLMNOPQRSTUVWXYZ " + abc.substr(0, 18),
                "STUVWXYZ " + abc + " ABC",
            }));
  EXPECT_EQ(page->size, LabelSize::ThreeHalfInch);
  EXPECT_EQ(page->format, LabelFormat::MultipleColumns);
  EXPECT_EQ(page->headerLines, 3);
  EXPECT_EQ(page->fileLines, 5);
  EXPECT_EQ(page->commentLines, 7);
}

TEST_F(SampleLabelTest, FiguresUseTheCountrysThousandsSeparator) {
  // Set before the page is made, because the figures go into the lines as formatted text and a
  // later change would not show.
  nameDate.country.thousandsSeparator = '.';
  const std::unique_ptr<LabelPage> page = makeSampleLabel(tp.heap, box, settings, nameDate);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->text[2], row(64, {{1, "BYTES USED:"}, {13, "236.544"}, {24, "BYTES FREE:"}, {36, "125.952"}}));
}

TEST_F(SampleLabelTest, ChargedToTheHeapWhileItLives) {
  std::unique_ptr<LabelPage> page = makeSampleLabel(tp.heap, box, settings, nameDate);
  ASSERT_NE(page, nullptr);
  // The charge is one fixed amount per page; the strings put into its lines add nothing to it.
  EXPECT_EQ(tp.heap.used(), kLabelPageBytes);
  page.reset();
  EXPECT_EQ(tp.heap.used(), 0u);
}

TEST_F(SampleLabelTest, NoMemoryShowsTheMessageAndAnswersNone) {
  // One byte less than a page needs, the largest budget that must still be refused.
  tp.heap.setBudget(kLabelPageBytes - 1);
  // Queued before the call, so that the Esc is there to close the message box that comes up inside
  // it.
  keyForNextMessage();
  EXPECT_EQ(makeSampleLabel(tp.heap, box, settings, nameDate), nullptr);
  EXPECT_TRUE(box.errorShown);
  // A refused page must leave no part of its charge behind.
  EXPECT_EQ(tp.heap.used(), 0u);
}

}  // namespace
}  // namespace label
