/*
 * Checks decoder, head and builder together through emulate(), on streams of command bytes. A
 * table with at least one case for each of the 14 code sets compares the complete list of runs.
 * The other tests send the same bytes to different languages, send built-in codes one by one, feed
 * broken input, and check line wrapping and label heights. Positions are whole units, so they are
 * compared for equality, with no tolerance.
 */
#include "render/printer_emulation.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "printing/code_sets.h"

namespace render {
using printing::builtInCodeSet;
using printing::CodeBlock;
using printing::kBuiltInCodeSetCount;
using printing::kNumericCodeCount;
using printing::kPrinterCodeCount;

// How a failing comparison shows a run.
void PrintTo(const TextRun& run, std::ostream* out) {
  *out << "{x " << run.x << " y " << run.y << " pitch " << run.pitch << " \"" << run.text << "\" u" << run.underline
       << " e" << run.emphasised << " lq" << run.letterQuality << "}";
}

namespace {

using namespace std::string_view_literals;

// Copies by length, not up to a terminator, so zero bytes inside a stream survive. The literals
// need their sv suffix for the same reason: several commands take 0 as a parameter.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// One expected run: where it starts (in fractions of an inch), its cell,
// its text and attributes.
struct Run {
  Units x;
  Units y;
  Units pitch;
  std::string text;
  // Defaulted, so a case writes attributes only as far as the last true one: "false, true" at the
  // end means emphasised alone.
  bool underline = false;
  bool emphasised = false;
  bool letterQuality = false;
};

// The words before the colon of what name the case.
struct StreamCase {
  const char* what;
  int codeSet;
  // The literals are often split after an escape, as in "\x1B" "3", because a hex escape takes in
  // every hex digit that follows it; joined up, the 3 would become part of the number.
  std::string_view stream;
  std::vector<Run> runs;
  // Found by GoogleTest through the argument's type and used to show the parameter, so a case
  // appears under a short name instead of a dump of its bytes.
  friend void PrintTo(const StreamCase& c, std::ostream* os) {
    // With no colon, find() gives npos and substr() keeps the whole text.
    const std::string_view what = c.what;
    *os << what.substr(0, what.find(':'));
  }
};

std::vector<TextRun> expected(const std::vector<Run>& runs) {
  std::vector<TextRun> result;
  // The values go in by position, so their order must follow TextRun's fields; two attributes
  // swapped here would still compile.
  for (const Run& r : runs) result.push_back({r.x, r.y, r.pitch, r.text, r.underline, r.emphasised, r.letterQuality});
  return result;
}

// Each stream is written from the printer's manual: the spacing and pitch
// each code gives, in inches.
const StreamCase kCases[] = {
    {"Epson FX spacing: 8 LPI, compressed on SI, ESC 3 n in 1/216 inch", 4,
     "\x1B@\x1B" "0" "AB\r\n\x0F" "CD\r\n\x1B" "3\x04\n" "E"sv,
     {{0, 0, inches(1, 10), "AB"},
      {0, inches(1, 8), inches(7, 120), "CD"},
      {0, inches(2, 8) + inches(4, 216), inches(7, 120), "E"}}},
    {"Epson FX attributes: emphasised, double-strike, underline, DC2 back to 10 CPI", 4,
     "\x0F\x1BG" "A\x1BH\x1B-\x01" "B\x1B-\x00\x12" "C"sv,
     {{0, 0, inches(7, 120), "A", false, true},
      {inches(7, 120), 0, inches(7, 120), "B", true},
      {inches(14, 120), 0, inches(1, 10), "C"}}},
    {"Epson MX: ESC 3 n in 1/216 inch, the short feed of 19/216", 5, "\x1B" "3\x13\n" "A"sv,
     {{0, inches(19, 216), inches(1, 10), "A"}}},
    {"Epson LQ: ESC 3 n in 1/180 inch, ESC J n feeds n/180 at once, ESC x 1 letter quality", 6,
     "\x1B@\x1B" "3\x16" "A\r\n\x1BJ\x04\x1Bx\x01" "B\x0F\x1Bx\x00" "C"sv,
     {{0, 0, inches(1, 10), "A"},
      {0, inches(26, 180), inches(1, 10), "B", false, false, true},
      {inches(1, 10), inches(26, 180), inches(7, 120), "C"}}},
    {"IBM Proprinter: the reset, ESC 3 n in 1/216 inch, overprinted underscores under their line", 7,
     "\x1B" "5\x00\r\x12\x14\x1B" "F\x1BH\x1BT\x1B-\x00\x1B" "6\x1B" "0\x0F___\r\x0F" "ABC\r\n\x1B" "3\x04\n" "D"sv,
     {{0, 0, inches(7, 120), "___"},
      {0, 0, inches(7, 120), "ABC"},
      {0, inches(1, 8) + inches(4, 216), inches(7, 120), "D"}}},
    {"IBM Proprinter spacing: ESC A n kept until ESC 2", 7, "\x1B" "A\x0C\n" "A\x1B" "2\n" "B"sv,
     {{0, inches(1, 6), inches(1, 10), "A"}, {inches(1, 10), inches(1, 6) + inches(12, 72), inches(1, 10), "B"}}},
    {"NEC P6: FS 3 n in 1/360 inch, ESC x letter quality", 8, "\x1B@\x1C" "3\x08\n\x1Bx\x01" "A"sv,
     {{0, inches(8, 360), inches(1, 10), "A", false, false, true}}},
    {"Apple ImageWriter: ESC B 8 LPI, ESC Q 17 CPI, ESC T nn in 1/144 inch, ESC a 2 and ESC ! for the title", 0,
     "\x1B" "c\x1Bl0\x1B" "B\x1BQ" "AB\r\n\x1BT03\n\x1BX" "C\x1BY\x1BN\x1B" "a2\x1B!" "D"sv,
     {{0, 0, inches(1, 17), "AB"},
      {0, inches(1, 8) + inches(3, 144), inches(1, 17), "C", true},
      {inches(1, 17), inches(1, 8) + inches(3, 144), inches(1, 10), "D", false, true, true}}},
    {"C.Itoh Prowriter: ESC c 1 resets (the 1 is not text), ESC m 2 letter quality, ESC m 1 draft", 1,
     "\x1B" "c1\x1Bl0\x1BQ\x1Bm1" "A\x1BN\x1Bm2" "B\x1BT12\r\n" "C"sv,
     {{0, 0, inches(1, 17), "A"},
      {inches(1, 17), 0, inches(1, 10), "B", false, false, true},
      {0, inches(12, 144), inches(1, 10), "C", false, false, true}}},
    {"NEC 8023: its reset (SI, ESC Y, ESC \"), ESC T nn in 1/144 inch", 9,
     "\x0F\x1BY\x1B\"\x1BQ" "A\x1BT12\r\n" "B"sv,
     {{0, 0, inches(1, 17), "A"}, {0, inches(12, 144), inches(1, 17), "B"}}},
    {"IDS and Dataproducts: ESC B n$ in 1/48 inch, LF returns the carriage, ESC f 1$ underline", 2,
     "\x18\x1B" "B6$\x1F" "AB\n\x1B" "B1$\n\x1B" "f1$C\x1B" "f0$\x1D" "D"sv,
     {{0, 0, inches(1, 17), "AB"},
      {0, inches(7, 48), inches(1, 17), "C", true},
      {inches(1, 17), inches(7, 48), inches(1, 10), "D"}}},
    {"Diablo: ESC RS n spacing (n-1)/48, ESC US n pitch (n-1)/120, all letter quality", 3,
     "\x1B\x1E\x07\x1B\x1F\x08" "AB\r\n\x1B\x1E\x02\n\x1BO" "C\x1B\x1F\x0D" "D"sv,
     {{0, 0, inches(7, 120), "AB", false, false, true},
      {0, inches(7, 48), inches(7, 120), "C", false, true, true},
      {inches(7, 120), inches(7, 48), inches(1, 10), "D", false, true, true}}},
    {"Okidata 92: its reset, GS 17.1 CPI, ESC 8, ESC % 9 n in 1/144 inch, ESC C underline", 10,
     "\x1E\x11\x1B" "0\x1B" "D\x1BI\x1BK\x1BM\x03\x02\x1D" "AB\r\n\x1B" "8\n\x1B%9\x03\n\x1B" "C" "C\x1B" "D\x1E\x1B" "1D"sv,
     {{0, 0, inches(7, 120), "AB"},
      {0, inches(1, 6) + inches(1, 8) + inches(3, 144), inches(7, 120), "C", true},
      {inches(7, 120), inches(1, 6) + inches(1, 8) + inches(3, 144), inches(1, 10), "D", false, false, true}}},
    {"Okidata 182: ESC H emphasised, ESC % 9 n reads seven bits", 11, "\x1BH\x1B%9\x8C\n" "A"sv,
     {{0, inches(12, 144), inches(1, 10), "A", false, true}}},
    {"Tandy DMP: SI underline on, SO off, ESC @ n in 1/144 inch, ESC SUB a fine feed", 12,
     "\x1B" "8\x1B\x14" "AB\r\n\x1B\x1A\x1B@\x0C\n\x0F" "C\x0E\x1B\x13\x1B\x12" "D"sv,
     {{0, 0, inches(1, 17), "AB"},
      {0, inches(1, 8) + inches(3, 144) + inches(12, 144), inches(1, 17), "C", true},
      {inches(1, 17), inches(1, 8) + inches(15, 144), inches(1, 10), "D", false, false, true}}},
    {"Toshiba: ESC L nn in 1/48 inch, ESC E nn pitch in 1/120, ESC [ compressed, ESC * 2 letter quality", 13,
     "\x1B\x1AI\x1BY\x1BL06\x1B" "E12\x1B*0\x1B[" "AB\r\n\x1BL01\n\x1B" "E12\x1B*2" "T"sv,
     {{0, 0, inches(10, 167), "AB"}, {0, inches(7, 48), inches(1, 10), "T", false, false, true}}},
};

// Adds nothing of its own; it only gives TEST_P the parameter type.
class EmulationTableTest : public testing::TestWithParam<StreamCase> {};

TEST_P(EmulationTableTest, RunsLandWhereTheManualSays) {
  const StreamCase& c = GetParam();
  const std::vector<std::uint8_t> stream = bytes(c.stream);
  // The first case traced: ESC 0 sets 1/8 inch, so CD lies at 1/8 and the line feed after it goes
  // to 2/8. ESC 3 with 4 then changes the spacing, and the next feed adds 4/216. E is still
  // compressed, since nothing has cancelled SI.
  const EmulatedStream result = emulate(printerLanguage(c.codeSet), stream);
  // Comparing the lists in full checks order and grouping too: in the Proprinter case the
  // underscores and the ABC printed over them must stay two runs at the same spot.
  EXPECT_EQ(result.runs, expected(c.runs)) << c.what;
  // A code missing from the table could be skipped and still leave the runs as expected; the zero
  // counts rule that out.
  EXPECT_EQ(result.unknownSequences, 0) << c.what;
  EXPECT_EQ(result.truncatedSequences, 0) << c.what;
}

// Makes one test of each entry in kCases; a new case needs only a new entry there.
INSTANTIATE_TEST_SUITE_P(PerCodeSet, EmulationTableTest, testing::ValuesIn(kCases));

TEST(EmulationTest, TheSameBytesMeanWhatEachLanguageSays) {
  // 0x24 is 36: in steps of 1/216 inch the feed is 1/6 inch, in steps of 1/180 it is 1/5.
  const std::vector<std::uint8_t> feed = bytes("\x1B" "3\x24\nA"sv);
  EXPECT_EQ(emulate(printerLanguage(4), feed).runs.at(0).y, inches(36, 216));
  EXPECT_EQ(emulate(printerLanguage(7), feed).runs.at(0).y, inches(36, 216));
  EXPECT_EQ(emulate(printerLanguage(6), feed).runs.at(0).y, inches(36, 180));
  // ESC B alone is 8 LPI on the C.Itoh family; on IDS it takes digits to "$".
  const std::vector<std::uint8_t> eight = bytes("\x1B" "B6$\nA"sv);
  const EmulatedStream citoh = emulate(printerLanguage(0), eight);
  // Two runs, because 6$ prints on the first line and A follows the line feed, at the 1/8 inch
  // that ESC B has just set.
  ASSERT_EQ(citoh.runs.size(), 2u);
  EXPECT_EQ(citoh.runs[0].text, "6$");
  EXPECT_EQ(citoh.runs[1].y, inches(1, 8));
  const EmulatedStream ids = emulate(printerLanguage(2), eight);
  ASSERT_EQ(ids.runs.size(), 1u);
  // The text tells the two readings apart, not the height: 6/48 inch equals the 1/8 inch of the
  // other language.
  EXPECT_EQ(ids.runs[0].text, "A");
  EXPECT_EQ(ids.runs[0].y, inches(6, 48));
}

TEST(EmulationTest, EveryBuiltInSetsCodesAreCommandsNotText) {
  // Every code of every set, sent alone, prints nothing: its bytes are all
  // commands of that set's language.
  for (int set = 0; set < kBuiltInCodeSetCount; ++set) {
    // The block is a row of codes, each a length byte followed by that many bytes. at stands on a
    // length byte at the top of each round.
    const CodeBlock& block = builtInCodeSet(set);
    std::size_t at = 0;
    for (int code = 1; code <= kPrinterCodeCount; ++code) {
      const std::size_t length = block[at];
      // Codes up to kNumericCodeCount are not sent, but at must still step over them, or every
      // later code would be read from the wrong place.
      if (code > kNumericCodeCount) {
        const std::span<const std::uint8_t> bytesOfCode(block.data() + at + 1, length);
        // Each code gets a fresh emulation, so none can lean on state left by the one before. A
        // code of length 0 is an empty stream and passes.
        const EmulatedStream result = emulate(printerLanguage(set), bytesOfCode);
        // The message is built only on failure, when runs is not empty, so runs[0] exists.
        EXPECT_TRUE(result.runs.empty()) << "set " << set << " code " << code << " printed " << result.runs[0].text;
        EXPECT_EQ(result.unknownSequences, 0) << "set " << set << " code " << code;
        EXPECT_EQ(result.truncatedSequences, 0) << "set " << set << " code " << code;
      }
      at += length + 1;
    }
  }
}

TEST(EmulationTest, BadInputIsSkippedNeverPrinted) {
  struct Bad {
    int set;
    std::string_view stream;
    std::string text;  // all text printed, in order
    // The expected unknownSequences, truncatedSequences and skippedDataBytes. Kept apart, they
    // show under which heading bytes were dropped, not just that they did not print.
    int unknown;
    int truncated;
    std::int64_t data;
  };
  // The bit-image count comes low byte first: 03 00 is 3, so xyz is data and B prints. FF FF is
  // 65535, more than the three bytes left, so the sequence counts as cut off and abc is neither
  // printed nor added to the data. Two 24-pin columns make 6 bytes. The IDS parameter takes eight
  // digits, and the rest, 901$, prints as text.
  const Bad cases[] = {
      {4, "A\x1B~B"sv, "AB", 1, 0, 0},                  // an escape Epson does not have: ESC and "~" skipped
      {4, "A\x1B" "3"sv, "A", 0, 1, 0},                 // cut off before its parameter
      {4, "A\x1B"sv, "A", 0, 1, 0},                     // a lone escape at the end
      {4, "\x1BK\x03\x00xyzB"sv, "B", 0, 0, 3},         // bit-image data is not text
      {4, "\x1BK\xFF\xFF" "abc"sv, "", 0, 1, 0},        // a data block longer than the stream
      {6, "\x1B*\x27\x02\x00" "abcdefQ"sv, "Q", 0, 0, 6},  // 24-pin columns are three bytes each
      {10, "\x03" "abc\x03\x02" "D"sv, "D", 0, 0, 3},   // Okidata graphics up to ETX STX
      {0, "\x1BG0003abcD"sv, "D", 0, 0, 3},              // ImageWriter graphics with a digit count
      {0, "\x1BR005-"sv, "-----", 0, 0, 0},              // repeat a character
      {7, "\x1B^\x1B" "A"sv, "\x1B" "A", 0, 0, 0},       // IBM ESC ^ prints the next byte
      {4, "\x80\xC4\xFF\x01\x02"sv, "\x80\xC4\xFF", 0, 0, 0},  // 128-255 print; unused controls do not
      {2, "\x1B" "B12345678901$A"sv, "901$A", 0, 0, 0},   // an IDS parameter ends at its limit
  };
  for (const Bad& c : cases) {
    const EmulatedStream result = emulate(printerLanguage(c.set), bytes(c.stream));
    std::string text;
    // Joins the runs, so a case depends on what was printed and not on where it landed or how it
    // was grouped.
    for (const TextRun& run : result.runs) text += run.text;
    EXPECT_EQ(text, c.text) << "set " << c.set;
    EXPECT_EQ(result.unknownSequences, c.unknown) << "set " << c.set;
    EXPECT_EQ(result.truncatedSequences, c.truncated) << "set " << c.set;
    EXPECT_EQ(result.skippedDataBytes, c.data) << "set " << c.set;
  }
}

TEST(EmulationTest, ACharacterPastTheCarriageStartsANewLine) {
  // At 1/10 inch a cell, 80 characters take 8 inches and the 81st would pass the carriage. The
  // stream holds no CR or LF, so the new line comes from print() alone, one default spacing of 1/6
  // inch down.
  const std::string line(81, 'x');
  const EmulatedStream result = emulate(printerLanguage(4), bytes(line));
  ASSERT_EQ(result.runs.size(), 2u);
  EXPECT_EQ(result.runs[0].text.size(), 80u);
  EXPECT_EQ(result.runs[1].x, 0);
  EXPECT_EQ(result.runs[1].y, inches(1, 6));
}

TEST(EmulationTest, LabelStartsAnswerTheirVerticalPositions) {
  const std::vector<std::uint8_t> stream = bytes("\x1B@\x1B" "0A\r\n\r\n\x1B@\x1B" "0B\r\n"sv);
  const std::vector<std::size_t> starts = findLabelStarts(stream, bytes("\x1B@"sv), bytes("\x1B" "0"sv));
  // The first label is 4 bytes of codes, A and two CR LF pairs, 9 bytes in all, so the second
  // starts at offset 9.
  EXPECT_EQ(starts, (std::vector<std::size_t>{0, 9}));
  const EmulatedStream result = emulate(printerLanguage(4), stream, starts);
  // Two feeds of 1/8 inch lie before the second label. Its reset leaves the height alone, and its
  // one line feed brings endY to 3/8.
  EXPECT_EQ(result.labelTops, (std::vector<Units>{0, inches(2, 8)}));
  EXPECT_EQ(result.endY, inches(3, 8));
  // With no reset code the answer is empty, even though the stream does contain the 8 LPI code.
  EXPECT_TRUE(findLabelStarts(stream, {}, bytes("\x1B" "0"sv)).empty());
}

}  // namespace
}  // namespace render
