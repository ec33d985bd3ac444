/*
 * Runs the label printer against a scripted printer that records the bytes it receives, and
 * compares them with streams put together from the code constants below. The stream tests call
 * printLabel on a page built by hand. The job tests set up everything beforehand, because the job
 * call returns only when it is over: a callback raises a printer status at a chosen byte count,
 * and typeAt queues the keys that answer the error dialog. Afterwards they read which label
 * numbers went out, how many bytes, and what state the job left behind.
 */
#include "printing/label_printer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "catalog/disk_catalog.h"
#include "catalog/name_date_text.h"
#include "label/composer.h"
#include "label/label_list.h"
#include "printing/print_engine_fixture.h"
#include "ui/key_codes.h"

namespace printing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds an expected stream piece by piece.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
Bytes text(std::string_view t) { return Bytes(t.begin(), t.end()); }
Bytes repeat(char c, std::size_t n) { return Bytes(n, static_cast<std::uint8_t>(c)); }
std::string line(std::string_view t, std::size_t width) {
  std::string out(t);
  out.resize(width, ' ');
  return out;
}

// Code set 7 ("IBM Graphics", "IBM Proprinter").
const Bytes kReset7 = {0x1B, 0x35, 0x00, 0x0D, 0x12, 0x14, 0x1B, 0x46, 0x1B, 0x48, 0x1B, 0x54, 0x1B, 0x2D, 0x00, 0x1B, 0x36};
const Bytes kEightLpi7 = {0x1B, 0x30};
const Bytes kTiny7 = {0x1B, 0x33, 0x04, 0x0A};
const Bytes kShort7 = {0x1B, 0x33, 0x13, 0x0A};
const Bytes kTenCpi7 = {0x12};
const Bytes kCompressed7 = {0x0F};
const Bytes kEnhanced7 = {0x1B, 0x47};
// Same bytes as kEnhanced7, so on this printer only the position in the stream tells the two
// apart; set 6 has different codes for them.
const Bytes kQuality7 = {0x1B, 0x47};
// Code set 6 ("Epson LQ").
const Bytes kReset6 = {0x1B, 0x40};
const Bytes kEightLpi6 = {0x1B, 0x33, 0x16};
const Bytes kTiny6 = {0x1B, 0x4A, 0x04};
const Bytes kShort6 = {0x1B, 0x4A, 0x14};
const Bytes kTenCpi6 = {0x12};
const Bytes kCompressed6 = {0x0F, 0x1B, 0x78, 0x00};
const Bytes kUnderOn6 = {0x1B, 0x2D, 0x01};
const Bytes kUnderOff6 = {0x1B, 0x2D, 0x00};
const Bytes kEnhanced6 = {0x1B, 0x45};
const Bytes kQuality6 = {0x1B, 0x78, 0x01};
const Bytes kEnd35Epson = {0x1B, 0x4A, 0x06, 0x1B, 0x30};
// Also the last two bytes of kEnd35Epson, so a match at the end of a stream needs the bytes before
// it to show which code was sent.
const Bytes kEnd525Epson = {0x1B, 0x30};
// Both sets.
const Bytes kNewLine = {0x0D, 0x0A};

// Model numbers for selectPrinter, not code sets: model 10 uses set 7 and model 8 uses set 6.
constexpr int kIbmProprinter = 10;
constexpr int kEpsonLq = 8;

struct LabelFixture : testing::EngineFixture {
  LabelFixture() {
    labels.pageToRedraw = nullptr;
  }
  // A page of the given size with lines as given (each padded to the width).
  label::LabelPage page(settings::LabelSize size, int fileLines, int commentLines, std::vector<std::string> lines) {
    const label::LabelLayout& layout = label::layoutFor(size);
    label::LabelPage p;
    p.size = size;
    p.lines = layout.lines;
    p.width = layout.width;
    p.headerLines = layout.headerLines;
    p.fileLines = fileLines;
    p.commentLines = commentLines;
    for (int i = 0; i < p.lines; ++i)
      p.text[static_cast<std::size_t>(i)] =
          line(i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)] : "", static_cast<std::size_t>(p.width));
    return p;
  }
  Bytes output(int port = 1) { return printer(port).output(); }

  // Declaration order matters: members are constructed top down, and composer and jobs are built
  // from the ones above them.
  catalog::NameDateText nameDateText{dos};
  catalog::DiskCatalog catalog;
  label::LabelList labels{tp.heap, box, catalog, settings, nameDateText};
  label::Composer composer{labels, catalog, settings, nameDateText, tp.heap};
  LabelPrinter jobs{engine, settings, labels, catalog, tp.heap, box, nameDateText};
};

// -- The byte stream of one label -----------------------------------------------

// 5.25 inches on a printer without underline codes: both rules are rows of
// 64 underscores and a bare carriage return, the line printed over them.
TEST(LabelStream, FiveQuarterInchWithCommentsOnIbmProprinter) {
  LabelFixture f;
  ASSERT_TRUE(f.codes.selectPrinter(kIbmProprinter));
  const std::vector<std::string> lines = {
      "                          MY DISKETTE", "VOLUME LABEL: WORK", "BYTES USED: 1,024",
      "\\", "A.COM   B.COM", "C.COM", "Comments:", "first", "second", "third"};
  const label::LabelPage page = f.page(settings::LabelSize::FiveQuarterInch, 3, 4, lines);
  f.engine.sendText("");  // nothing
  f.jobs.printLabel(page);
  const auto l = [&](int i) { return text(page.text[static_cast<std::size_t>(i)]); };
  // After the bare carriage return the line starts again with CompressedOn and its indent, which
  // is 0 blanks at this size.
  const Bytes rule = cat({repeat('_', 64), {0x0D}, kCompressed7});
  const Bytes expected = cat({
      kReset7, kEightLpi7,                                                       // reset, no feeds before
      kCompressed7, repeat(' ', 23), kTenCpi7, kQuality7, text("MY DISKETTE"), kNewLine,  // title: 11 x 171 / 100 = 18, (64 - 18) / 2
      kEnhanced7, kCompressed7, l(1), kNewLine,                                  // header line 1
      kEnhanced7, kCompressed7, rule, l(2), kNewLine, kTiny7, kEightLpi7,        // the rule under the header
      kEnhanced7, kCompressed7, l(3), kNewLine,                                  // file lines
      kEnhanced7, kCompressed7, l(4), kNewLine,
      kEnhanced7, kCompressed7, rule, l(5), kNewLine, kTiny7, kEightLpi7,        // the rule under the file lines
      kEnhanced7, kCompressed7, l(6), kNewLine,                                  // comment lines
      kEnhanced7, kCompressed7, l(7), kNewLine,
      kEnhanced7, kCompressed7, l(8), kNewLine,
      kEnhanced7, kCompressed7, l(9), kNewLine,
      kShort7, kEightLpi7,                                                       // two rules, no extra feed
      kNewLine,                                                                  // feedAfter 2 - 1
  });                                                                            // EndLabel525 is empty
  EXPECT_EQ(f.output(), expected);
}

// 3.5 inches, file lines only, on a printer with underline codes: one rule
// by codes, the extra tiny feed, five feeds before and two after, the
// 3.5-inch indent of four blanks after every CompressedOn, EndLabel35.
TEST(LabelStream, ThreeHalfInchFileLinesOnlyOnEpsonLq) {
  LabelFixture f;
  ASSERT_TRUE(f.codes.selectPrinter(kEpsonLq));
  // The indent follows this setting, while the feeds and the end code follow page.size, so both
  // have to name the 3.5-inch label.
  f.settings.labelSize = settings::LabelSize::ThreeHalfInch;
  std::vector<std::string> lines = {"AN EXACTLY 23-CHAR TITL", "VOLUME LABEL: X", "BYTES USED: 1", "FILES: 12"};
  for (int i = 4; i < 16; ++i) lines.push_back("FILE" + std::to_string(i) + ".TXT");
  const label::LabelPage page = f.page(settings::LabelSize::ThreeHalfInch, 12, 0, lines);
  f.jobs.printLabel(page);
  const Bytes start = cat({kCompressed6, repeat(' ', 4)});
  Bytes body;
  for (int i = 4; i < 16; ++i) body = cat({body, kEnhanced6, start, text(page.text[static_cast<std::size_t>(i)]), kNewLine});
  const Bytes expected = cat({
      kReset6, kEightLpi6, kNewLine, kNewLine, kNewLine, kNewLine, kNewLine,
      start, kTenCpi6, kQuality6, text("AN EXACTLY 23-CHAR TITL"), kNewLine,  // 23 x 171 / 100 = 39: no blanks
      kEnhanced6, start, text(page.text[1]), kNewLine,
      kEnhanced6, start, text(page.text[2]), kNewLine,
      kEnhanced6, start, kUnderOn6, text(page.text[3]), kNewLine, kUnderOff6, kTiny6, kEightLpi6,
      body,
      kShort6, kTiny6, kEightLpi6,
      kNewLine, kNewLine,
      kEnd35Epson,
  });
  EXPECT_EQ(f.output(), expected);
}

// The second rule by codes, and the 5.25-inch end of label.
TEST(LabelStream, FiveQuarterInchWithCommentsOnEpsonLqHasTwoCodedRulesAndNoUnderscores) {
  LabelFixture f;
  ASSERT_TRUE(f.codes.selectPrinter(kEpsonLq));
  const label::LabelPage page = f.page(settings::LabelSize::FiveQuarterInch, 3, 4, {"T"});
  f.jobs.printLabel(page);
  const Bytes out = f.output();
  const auto count = [&](const Bytes& what) {
    int n = 0;
    for (auto it = std::search(out.begin(), out.end(), what.begin(), what.end()); it != out.end();
         it = std::search(it + 1, out.end(), what.begin(), what.end()))
      ++n;
    return n;
  };
  EXPECT_EQ(count(kUnderOn6), 2);
  // Both belong to the two rules. kShort6 differs from kTiny6 in its last byte, so it is not
  // counted.
  EXPECT_EQ(count(kTiny6), 2);
  EXPECT_EQ(std::count(out.begin(), out.end(), '_'), 0);
  EXPECT_TRUE(std::equal(kEnd525Epson.rbegin(), kEnd525Epson.rend(), out.rbegin()));
  // The line ending before the end code also rules out EndLabel35, which would put 1B 4A 06 there.
  const Bytes tail = cat({kShort6, kEightLpi6, kNewLine, kEnd525Epson});
  EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), out.rbegin())) << "no extra tiny feed";
}

// Centring: pad = W - (L x P) div 100, half of it in blanks when above 0.
TEST(LabelStream, TitleCentringBlanks) {
  struct Case {
    settings::LabelSize size;
    int model;  // P = 171 for set 7, 170 for set 0 ("Apple Imagewriter")
    std::string title;
    std::size_t blanks;
  };
  // Sizes are worked out with integers, multiplying first: 23 x 171 = 3933, div 100 gives 39. An
  // empty title takes no width, so half of 64 remains.
  const std::vector<Case> cases = {
      {settings::LabelSize::FiveQuarterInch, kIbmProprinter, "MY DISKETTE", 23},
      {settings::LabelSize::ThreeHalfInch, kIbmProprinter, std::string(23, 'T'), 0},
      {settings::LabelSize::ThreeHalfInch, 2, std::string(23, 'T'), 0},
      {settings::LabelSize::FiveQuarterInch, 2, "  AB  ", 30},  // trimmed: 2 x 170 / 100 = 3, (64 - 3) div 2
      {settings::LabelSize::FiveQuarterInch, kIbmProprinter, std::string(30, 'L'), 12},  // cut to 23: 39, 25 / 2
      {settings::LabelSize::FiveQuarterInch, kIbmProprinter, "", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // labelSize is left alone, even for the 3.5-inch pages, so the indent is 0 blanks and only
    // centring blanks are counted.
    LabelFixture f;
    ASSERT_TRUE(f.codes.selectPrinter(c.model));
    const label::LabelPage page = f.page(c.size, 1, 1, {c.title});
    f.jobs.printLabel(page);
    const Bytes out = f.output();
    const Bytes compressed(f.codes.codeBytes(PrinterCode::CompressedOn).begin(), f.codes.codeBytes(PrinterCode::CompressedOn).end());
    // The first CompressedOn belongs to the title line: the reset, the eight-lines code and the
    // line feeds sent before it do not contain these bytes in set 7 or set 0.
    auto at = std::search(out.begin(), out.end(), compressed.begin(), compressed.end()) + static_cast<std::ptrdiff_t>(compressed.size());
    std::size_t blanks = 0;
    while (at != out.end() && *at == ' ') ++blanks, ++at;
    EXPECT_EQ(blanks, c.blanks);
    EXPECT_EQ(*at, f.codes.codeBytes(PrinterCode::TenCpi)[0]) << "TenCpi follows the blanks";
  }
}

// -- The jobs ---------------------------------------------------------------------

// The label numbers whose page-number text ("Label n of m") went out, in order.
std::vector<int> printedNumbers(const Bytes& out, int of) {
  std::vector<int> numbers;
  const std::string all(out.begin(), out.end());
  const std::string tail = " of " + std::to_string(of);
  for (std::size_t at = all.find("Label "); at != std::string::npos; at = all.find("Label ", at + 1)) {
    const std::size_t end = all.find(tail, at);
    // At most nine characters from "Label " to the tail leaves room for three digits. In "Label 3
    // of 4" the distance is 7 and the number is the one character at offset 6. A label cut off
    // before its tail finds a later label's tail, too far away, and is skipped.
    if (end != std::string::npos && end - at <= 9) numbers.push_back(std::stoi(all.substr(at + 6, end - at - 6)));
  }
  return numbers;
}

struct FourLabels : LabelFixture {
  FourLabels() {
    for (int k = 1; k <= 4; ++k) {
      EXPECT_TRUE(labels.newLabelPage());
      labels.lastPage()->number = static_cast<std::int16_t>(k);
    }
    labels.pageCount = 4;
    labels.shownPage = labels.firstPage();
    // Comes after the numbers and the count, since the page texts show both, as in "Label 3 of 4".
    labels.refreshLabelTexts();
  }
  std::size_t oneLabel() {
    // Measured in a separate fixture so that these bytes stay out of the stream under test.
    LabelFixture alone;
    alone.jobs.printLabel(*labels.firstPage());
    return alone.output().size();
  }
};

TEST(PrintAllLabels, AFailureInLabelTwoAndTheAnswer) {
  struct Case {
    char answer;
    std::vector<int> printed;
  };
  const std::vector<Case> cases = {{'3', {1, 3, 4}}, {'1', {1, 1, 2, 3, 4}}, {'4', {1, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FourLabels f;
    const std::size_t intoLabelTwo = f.oneLabel() + 5;  // before its title line
    // The status takes effect before the next byte, so the byte just counted is still part of the
    // output.
    f.printer(1).onByte([&](std::size_t count, std::uint8_t) {
      if (count == intoLabelTwo) f.printer(1).scriptStatus({0xB0});
    });
    f.typeAt(10, ui::charKey(c.answer));
    f.typeAt(20, ui::kEnter);
    f.jobs.printAllLabels();
    EXPECT_EQ(printedNumbers(f.output(), 4), c.printed);
    // The label before the failure and the five bytes of the broken one, then whole labels only.
    // For answer 3 that is intoLabelTwo plus two labels.
    EXPECT_EQ(f.output().size(), intoLabelTwo + (c.printed.size() - 1) * f.oneLabel());
    EXPECT_EQ(f.state.highestNumber, 4);
    EXPECT_EQ(f.printer(1).jobsStarted(), 1);
    EXPECT_EQ(f.printer(1).jobsEnded(), 1);
  }
}

// The port still hands the job over after the last label; Esc there and
// a number start the job again at that label, as after a failed byte.
TEST(PrintAllLabels, ANumberInTheWaitAtTheEndStartsAgainThere) {
  FourLabels f;
  f.printer(1).handOverFor(600'000);
  f.typeAt(5000, ui::kEsc);
  f.typeAt(5010, ui::charKey('3'));
  f.typeAt(5020, ui::kEnter);
  f.jobs.printAllLabels();
  EXPECT_EQ(printedNumbers(f.output(), 4), (std::vector<int>{1, 2, 3, 4, 3, 4}));
  EXPECT_EQ(f.printer(1).drops(), 1);
  EXPECT_EQ(f.printer(1).jobsEnded(), 1);
  // Shows that Esc ended the wait, not the scripted hand-over time.
  EXPECT_LT(f.tp.clock.elapsedMs(), 600'000u);
}

TEST(PrintAllLabels, EscStopsTheJob) {
  FourLabels f;
  f.printer(1).onByte([&](std::size_t count, std::uint8_t) {
    if (count == 3) f.printer(1).scriptStatus({0x80});
  });
  f.typeAt(10, ui::kEsc);
  f.jobs.printAllLabels();
  EXPECT_EQ(f.output().size(), 3u);
  // The job clears the error before it leaves, so a stop by the user does not remain as a failure.
  EXPECT_FALSE(f.state.failed());
}

TEST(PrintAllLabels, NoLabelOpensAndClosesTheWindowAndStillInitialises) {
  LabelFixture f;
  // With an empty chain the page loop ends at once and counts as completed, so the job finishes
  // without a dialog.
  f.jobs.printAllLabels();
  EXPECT_TRUE(f.output().empty());
  EXPECT_EQ(f.printer(1).initialisations(), 1);
  EXPECT_EQ(f.printer(1).jobsEnded(), 1);
}

// A catalogue in sequence mode with one composed page. The numbers must be set before
// composeLabel, which builds the page from them.
struct Sequence : LabelFixture {
  Sequence(int first, int last) {
    catalog.sequenceMode = true;
    catalog.sequence.seqTitle = "RUN";
    catalog.sequence.firstNumber = static_cast<std::uint8_t>(first);
    catalog.sequence.lastNumber = static_cast<std::uint8_t>(last);
    composer.composeLabel();
  }
};

TEST(PrintAllLabels, SequenceFromFiveToTenInterruptedAtSevenWithTheAnswerTwo) {
  Sequence f(5, 10);
  // The count is the last number, 10, not the six labels from 5 to 10; one page stands for them
  // all and is renumbered as the job goes.
  ASSERT_EQ(f.labels.pageCount, 10);
  ASSERT_EQ(f.labels.firstPage()->next, nullptr);
  std::size_t labelBytes = 0;
  {
    Sequence alone(5, 10);
    alone.jobs.printLabel(*alone.labels.firstPage());
    labelBytes = alone.output().size();
  }
  f.printer(1).onByte([&](std::size_t count, std::uint8_t) {
    if (count == 2 * labelBytes + 5) f.printer(1).scriptStatus({0xB0});  // in label 7
  });
  f.typeAt(10, ui::charKey('2'));
  f.typeAt(20, ui::kEnter);
  f.jobs.printAllLabels();
  // The answer 2 lies below the starting number and is still taken: a restart begins at the number
  // given and runs up to 10. The broken label 7 is missing from the first run because it stopped
  // before its number text.
  EXPECT_EQ(printedNumbers(f.output(), 10), (std::vector<int>{5, 6, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(f.labels.firstPage()->number, 5) << "back on the starting number";
  EXPECT_EQ(f.state.highestNumber, 10);
}

TEST(PrintAllLabels, SequenceStoppedWithEscStaysOnTheNumberBeingPrinted) {
  Sequence f(5, 10);
  f.printer(1).onByte([&](std::size_t count, std::uint8_t) {
    if (count == 2000) f.printer(1).scriptStatus({0x80});
  });
  f.typeAt(10, ui::kEsc);
  f.jobs.printAllLabels();
  const std::vector<int> printed = printedNumbers(f.output(), 10);
  ASSERT_FALSE(printed.empty());
  // The failure comes at byte 2000 whatever a label's length, so only the range is checked. A
  // stopped sequence returns before the page is put back on its first number.
  EXPECT_GT(f.labels.firstPage()->number, 5);
  EXPECT_LE(f.labels.firstPage()->number, 10);
}

TEST(PrintTestLabel, TheSampleAcceptsOnlyOneAndOnePrintsItAgain) {
  LabelFixture f;
  ASSERT_TRUE(f.codes.selectPrinter(kEpsonLq));
  f.printer(1).onByte([&](std::size_t count, std::uint8_t) {
    if (count == 40) f.printer(1).scriptStatus({0xB0});
  });
  // Only one label can be named here, because highestNumber is 1, so 2 is refused. It stays in the
  // field until Backspace removes it.
  f.typeAt(10, ui::charKey('2'));
  f.typeAt(20, ui::kEnter);  // refused: beeps
  f.typeAt(30, ui::kBackspace);
  f.typeAt(40, ui::charKey('1'));
  f.typeAt(50, ui::kEnter);
  f.jobs.printTestLabel();
  EXPECT_EQ(f.tp.presenter.bells(), 1);
  const Bytes bytes = f.output();
  const std::string out(bytes.begin(), bytes.end());
  ASSERT_GT(out.size(), 40u);
  EXPECT_EQ(out.substr(40, 2), "\x1B\x40") << "from its first byte again";
  EXPECT_NE(out.find("Sample Label"), std::string::npos);
  EXPECT_NE(out.find("ASSIGN.COM"), std::string::npos);
  EXPECT_EQ(f.tp.heap.used(), 0u) << "the sample page is released";
}

TEST(PrintTestLabel, NoMemoryForTheSamplePrintsNothing) {
  LabelFixture f;
  f.tp.heap.setBudget(0);
  f.typeAt(10, ui::kEnter);  // the memory message
  f.jobs.printTestLabel();
  EXPECT_TRUE(f.output().empty());
  EXPECT_TRUE(f.box.errorShown);
}

TEST(PrintCurrentLabel, ThePageShownOrNothing) {
  FourLabels f;
  f.labels.shownPage = f.labels.firstPage()->next->next;
  f.jobs.printCurrentLabel();
  EXPECT_EQ(printedNumbers(f.output(), 4), std::vector<int>{3});
  // A fresh fixture, since the first one's output already holds label 3; shownPage starts on the
  // first page and has to be cleared.
  FourLabels none;
  none.labels.shownPage = nullptr;
  none.jobs.printCurrentLabel();
  EXPECT_TRUE(none.output().empty());
}

}  // namespace
}  // namespace printing
