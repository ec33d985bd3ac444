/*
 * Checks reading and writing of stock and settings, then placement on sheets and on continuous
 * stock. The placement tests feed printer bytes through emulate and compare positions in exact
 * Units, so they depend on the emulation and on the built-in stock's measures as well as on
 * placeOnStock. Messages are mostly compared in full, so a change of wording there must be made
 * here too.
 */
#include "render/label_stock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace render {
namespace {

using namespace std::string_view_literals;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(LabelStockTest, TheBuiltInStockHasTheSheetsAndTractorLabels) {
  const std::vector<LabelStock> stock = builtInStock();
  // Asked for in capitals to show that the lookup ignores case.
  const auto avery = findStock(stock, "AVERY-5196");
  // An assertion rather than an expectation, because the lines below dereference the result.
  ASSERT_TRUE(avery);
  EXPECT_FALSE(avery->continuous);
  EXPECT_EQ(avery->paperWidth, inches(17, 2));
  EXPECT_EQ(avery->paperHeight, inches(11, 1));
  EXPECT_EQ(avery->labelWidth, inches(11, 4));
  EXPECT_EQ(avery->labelHeight, inches(11, 4));
  EXPECT_EQ(avery->columns, 3);
  EXPECT_EQ(avery->rows, 3);
  const auto a4 = findStock(stock, "a4-70x67.7");
  ASSERT_TRUE(a4);
  // Checks both counts in one number: 3 columns and 4 rows give 34.
  EXPECT_EQ(a4->columns * 10 + a4->rows, 34);
  // 67.7 mm is no round number of inches and was rounded to Units, so a small difference is
  // allowed.
  EXPECT_NEAR(static_cast<double>(a4->labelHeight) / static_cast<double>(kUnitsPerInch), 67.7 / 25.4, 1e-6);
  ASSERT_TRUE(findStock(stock, "diskette-525-sheet"));
  const auto tractor = findStock(stock, "tractor-35");
  ASSERT_TRUE(tractor);
  EXPECT_TRUE(tractor->continuous);
  EXPECT_EQ(tractor->down, inches(3, 1));
}

TEST(LabelStockTest, AUsersEntryReplacesTheBuiltInOneAndABadLineIsNamed) {
  std::vector<LabelStock> stock = builtInStock();
  std::string error;
  readStock("# mine\navery-5196 continuous 3in 3in\nbroken sheet 1in\nmine sheet 8.5in 11in 9in 1in 1 1 0in 0in 1in 1in\n",
            "qlb.stock", stock, error);
  EXPECT_EQ(error, "qlb.stock:3: expected NAME continuous WIDTH PITCH, or NAME sheet and ten values");
  // The user's entry replaces the whole stock, its kind included: a sheet became continuous.
  EXPECT_TRUE(findStock(stock, "avery-5196")->continuous);
  EXPECT_FALSE(findStock(stock, "broken"));
  EXPECT_FALSE(findStock(stock, "mine"));  // labels wider than the paper
}

TEST(LabelStockTest, RenderSettingsReadTheirKeysAndNameABadOne) {
  std::string error;
  // Covers "=" with and without blanks around it, a negative value and a comment after a value.
  RenderSettings s = readRenderSettings("stock = a4-70x67.7\nstart=5\noffset-x = -1.5\noffset-y = 2 # down\n", error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(s.stock, "a4-70x67.7");
  EXPECT_EQ(s.start, 5);
  EXPECT_DOUBLE_EQ(s.offsetXmm, -1.5);
  EXPECT_DOUBLE_EQ(s.offsetYmm, 2);
  // Both lines are bad and the first one is reported. The error is still empty from the call
  // before, as it has to be for a new message to be stored.
  s = readRenderSettings("start = 0\ncolour = red\n", error);
  EXPECT_EQ(error, "line 1: start is a cell number from 1");
  // The default, not the 5 read above: each call starts from fresh settings.
  EXPECT_EQ(s.start, 1);
  // The reader never clears an error itself, so the old message would otherwise fail the next
  // check.
  error.clear();
  const RenderSettings back = readRenderSettings(renderSettingsText({"tractor-35", 3, 0.5, -2}), error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(back.stock, "tractor-35");
  EXPECT_EQ(back.start, 3);
  EXPECT_DOUBLE_EQ(back.offsetXmm, 0.5);
  EXPECT_DOUBLE_EQ(back.offsetYmm, -2);
}

TEST(LabelStockTest, WrittenRenderSettingsKeepEveryDigitOfTheOffsets) {
  // Offsets measured to the micrometre and beyond: a six-digit form would
  // read back as other numbers.
  for (const RenderSettings& s : {RenderSettings{"avery-5196", 1, -1.555551, 0.1234567},
                                  RenderSettings{"avery-5196", 2, 49.99999999, -0.000001}}) {
    std::string error;
    const RenderSettings back = readRenderSettings(renderSettingsText(s), error);
    EXPECT_EQ(error, "");
    // Exact equality on purpose; EXPECT_DOUBLE_EQ would let the last digits differ slightly.
    EXPECT_EQ(back.offsetXmm, s.offsetXmm);
    EXPECT_EQ(back.offsetYmm, s.offsetYmm);
  }
}

// Two Epson labels at 8 LPI, each with two leading new lines, one line of
// text and an indent of 4 blanks.
class SheetTest : public testing::Test {
 protected:
  // The literals are split before "0" because a hex escape takes in all hex digits that follow,
  // and "\x1B0" would be read as one character.
  SheetTest()
      : stream_(bytes("\x1B@\x1B" "0\r\n\r\n    A\r\nB\r\n\x1B@\x1B" "0\r\n\r\n    C\r\n"sv)),
        starts_(findLabelStarts(stream_, bytes("\x1B@"sv), bytes("\x1B" "0"sv))),
        emulated_(emulate(printerLanguage(4), stream_, starts_)),
        avery_(*findStock(builtInStock(), "avery-5196")) {}

  // Members are initialised in the order declared here: starts_ is found in stream_, and emulated_
  // is made from both, so the order must stay.
  std::vector<std::uint8_t> stream_;
  std::vector<std::size_t> starts_;
  EmulatedStream emulated_;
  LabelStock avery_;
};

TEST_F(SheetTest, EachLabelStartsAtTheTopLeftOfItsCellWithoutItsLeadingFeeds) {
  std::string error;
  RenderSettings settings;
  settings.start = 3;  // the third cell: the last of the first row
  // 25.4 mm is one inch to the right, and the next line is half an inch up; dx and dy below are
  // the same in Units.
  settings.offsetXmm = 25.4;
  settings.offsetYmm = -25.4 / 2;
  const auto pages = placeOnStock(emulated_, avery_, settings, error);
  ASSERT_TRUE(pages) << error;
  ASSERT_EQ(pages->size(), 1u);
  const std::vector<PlacedRun>& runs = pages->at(0).runs;
  ASSERT_EQ(runs.size(), 3u);
  const Units dx = inches(1, 1);
  const Units dy = -inches(1, 2);
  // Label 1 in cell 3 (row 1, column 3); its "A" keeps its 4-blank indent.
  EXPECT_EQ(runs[0].run->text, "    A");
  // 1/8 + 2 x 2 3/4 + 1 = 6 5/8 inches. The indent does not show in x because its blanks are part
  // of the run's text.
  EXPECT_EQ(runs[0].x, inches(1, 8) + 2 * inches(11, 4) + dx);
  // The cell's top of 1/2 inch less the offset gives 0, although two line feeds came before the
  // text.
  EXPECT_EQ(runs[0].y, inches(1, 2) + dy);
  EXPECT_EQ(runs[1].run->text, "B");
  EXPECT_EQ(runs[1].y, inches(1, 2) + inches(1, 8) + dy);
  // Label 2 in cell 4 (row 2, column 1).
  EXPECT_EQ(runs[2].run->text, "    C");
  EXPECT_EQ(runs[2].x, inches(1, 8) + dx);
  // One row down is 3 1/2 inches, the step between rows rather than the label's height of 2 3/4.
  EXPECT_EQ(runs[2].y, inches(1, 2) + inches(7, 2) + dy);
}

TEST_F(SheetTest, LabelsThatFillASheetGoOnToTheNext) {
  std::string error;
  RenderSettings settings;
  // The last cell of the sheet, so the second label moves to the first cell of a second page.
  settings.start = 9;
  const auto pages = placeOnStock(emulated_, avery_, settings, error);
  ASSERT_TRUE(pages) << error;
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_EQ(pages->at(1).runs.at(0).run->text, "    C");
  EXPECT_EQ(pages->at(1).runs.at(0).x, inches(1, 8));
  EXPECT_EQ(pages->at(1).runs.at(0).y, inches(1, 2));
  settings.start = 10;
  EXPECT_FALSE(placeOnStock(emulated_, avery_, settings, error));
  EXPECT_EQ(error, "Start 10 is not a label of avery-5196 (1 to 9)");
}

TEST(SheetFitTest, ALabelTooLargeForItsCellIsRefusedWithTheSizes) {
  // 64 compressed characters (3.73 inch) on a 2.75-inch label.
  const std::vector<std::uint8_t> stream = bytes("\x1B@\x0F" + std::string(64, 'x') + "\r\n");
  const EmulatedStream emulated = emulate(printerLanguage(4), stream, std::vector<std::size_t>{0});
  std::string error;
  EXPECT_FALSE(placeOnStock(emulated, *findStock(builtInStock(), "avery-5196"), RenderSettings{}, error));
  // The height is a single line's depth, 1/8 inch, printed with two decimals as 0.12.
  EXPECT_EQ(error, "Label 1 (3.73 x 0.12 in) does not fit the 2.75 x 2.75 in labels of avery-5196");
  // 23 lines at 8 LPI are taller than 2.75 inch.
  std::string tall = "\x1B@\x1B" "0";
  for (int i = 0; i < 23; ++i) tall += "x\r\n";
  const EmulatedStream high = emulate(printerLanguage(4), bytes(tall), std::vector<std::size_t>{0});
  // No clear() is needed here: placeOnStock overwrites the error, unlike the readers, which keep
  // the first.
  EXPECT_FALSE(placeOnStock(high, *findStock(builtInStock(), "avery-5196"), RenderSettings{}, error));
  // 22 steps of 1/8 inch from the first line to the last, plus the depth of the last, make 2.875
  // inches; the final line feed adds nothing.
  EXPECT_EQ(error, "Label 1 (0.10 x 2.88 in) does not fit the 2.75 x 2.75 in labels of avery-5196");
}

TEST(ContinuousTest, TheStripIsCutAtThePitchAndAJobTooLongIsRefused) {
  const LabelStock tractor = *findStock(builtInStock(), "tractor-35");
  std::string text = "\x1B@\x1B" "0";
  for (int i = 0; i < 30; ++i) text += "x\r\n";  // 30/8 inch: two 3-inch pages
  // No label starts are given; continuous stock is cut by the pitch alone and does not use label
  // tops.
  const EmulatedStream emulated = emulate(printerLanguage(4), bytes(text));
  std::string error;
  const auto pages = placeOnStock(emulated, tractor, RenderSettings{}, error);
  ASSERT_TRUE(pages) << error;
  ASSERT_EQ(pages->size(), 2u);
  EXPECT_EQ(pages->at(0).runs.size(), 24u);
  EXPECT_EQ(pages->at(1).runs.at(0).y, 0);  // line 25 at 24/8 = 3 inch tops page 2
  // 255/216 inch a line feed, 40000 of them: far more pages than are rendered.
  const std::string feeds = "\x1B" "3\xFF" + std::string(40000, '\n') + "x";
  // About 47,222 inches, or some 15,700 pages of 3 inches, against a limit of 5000.
  const EmulatedStream longJob = emulate(printerLanguage(4), bytes(feeds));
  EXPECT_FALSE(placeOnStock(longJob, tractor, RenderSettings{}, error));
  // Finding the text at position 0 means the message starts with it; the page count after it is
  // left open.
  EXPECT_EQ(error.rfind("The job would fill ", 0), 0u) << error;
}

}  // namespace
}  // namespace render
