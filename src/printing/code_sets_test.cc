/*
 * Compares the built-in code sets with tables of bytes written as hex text, from two sides. The
 * first two tests read each CodeBlock directly: walk splits it into 18 codes by its length bytes,
 * and the size test checks where the codes end. The last test goes through PrinterCodes, selecting
 * one model after another and asking for each code by number. Both sides share the same tables,
 * kNumeric for codes 1 to 4 and the two hex tables for codes 5 to 18, which are looked up by row
 * position.
 */
#include "printing/code_sets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "messages/message_box.h"
#include "platform/testing/test_platform.h"
#include "printing/printer_codes.h"
#include "ui/testing/expected_color_sets.h"
#include "ui/testing/expected_printer_models.h"

namespace printing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "1B 63 31" as bytes; "none" is the empty code.
Bytes hex(const std::string& text) {
  Bytes bytes;
  // Must come before the loop, because std::stoi throws on a word like this, which does not start
  // with a hex digit.
  if (text == "none") return bytes;
  std::istringstream in(text);
  // Words split at blanks, so each byte needs its own pair: "1B63" would be read as 0x1B63 and cut
  // to 0x63 by the cast.
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16)));
  return bytes;
}

// The byte codes 5 to 18 of each set, as the printer manuals give them.
struct CodeRow {
  // Names the row for the reader; expectedBytes finds a row by position, so the rows must run from
  // 5 to 18 with no gap.
  int code;
  // One column per set, in order: in the second table column 0 is set 7 and column 6 is set 13.
  std::array<const char*, 7> sets;
};
const std::vector<CodeRow> kSets0To6 = {
    {5, {"1B 63 1B 6C 30", "1B 63 31 1B 6C 30", "18", "none", "1B 40", "1B 40", "1B 40"}},
    {6, {"0D 0A", "0D 0A", "0A", "0D 0A", "0D 0A", "0D 0A", "0D 0A"}},
    {7, {"1B 42", "1B 42", "1B 42 36 24", "1B 1E 07", "1B 30", "1B 30", "1B 33 16"}},
    {8,
     {"1B 54 30 33 0A", "1B 54 30 33 0A", "1B 42 31 24 0A", "1B 1E 02 0A", "1B 33 04 0A", "1B 33 04 0A", "1B 4A 04"}},
    {9,
     {"1B 54 31 32 0A", "1B 54 31 32 0A", "1B 42 34 24 0A", "1B 1E 05 0A", "1B 33 13 0A", "1B 33 13 0A", "1B 4A 14"}},
    {10, {"1B 41", "1B 41", "1B 42 38 24", "1B 1E 09", "1B 32", "1B 32", "1B 32"}},
    {11, {"1B 4E", "1B 4E", "1D", "1B 1F 0D", "12", "12", "12"}},
    {12, {"1B 51", "1B 51 1B 6D 31", "1F", "1B 1F 08", "0F", "0F", "0F 1B 78 00"}},
    {13, {"1B 58", "1B 58", "1B 66 31 24", "none", "1B 2D 01", "none", "1B 2D 01"}},
    {14, {"1B 59", "1B 59", "1B 66 30 24", "none", "1B 2D 00", "none", "1B 2D 00"}},
    {15, {"1B 21", "1B 21", "1B 62", "1B 4F", "1B 47", "1B 47", "1B 45"}},
    {16, {"1B 61 32 1B 21", "1B 6D 32", "1B 62", "1B 4F", "1B 47", "1B 47", "1B 78 01"}},
    {17, {"none", "none", "none", "none", "none", "none", "1B 30"}},
    {18, {"none", "none", "none", "none", "none", "none", "1B 4A 06 1B 30"}},
};
const std::vector<CodeRow> kSets7To13 = {
    {5,
     {"1B 35 00 0D 12 14 1B 46 1B 48 1B 54 1B 2D 00 1B 36", "1B 40", "0F 1B 59 1B 22",
      "1E 11 1B 30 1B 44 1B 49 1B 4B 1B 4D 03 02", "18", "13 0E 1B 0F 1B 15 1B 20 1B 42 00 1B 58", "1B 1A 49 1B 59"}},
    {6, {"0D 0A", "0D 0A", "0D 0A", "0D 0A", "0D 0A", "0D 0A", "0D 0A"}},
    {7, {"1B 30", "1B 30", "1B 42", "1B 38", "1B 38", "1B 38", "1B 4C 30 36"}},
    {8,
     {"1B 33 04 0A", "1C 33 08 0A", "1B 54 30 33 0A", "1B 25 39 03 0A", "1B 25 39 03 0A", "1B 1A", "1B 4C 30 31 0A"}},
    {9,
     {"1B 33 13 0A", "1C 33 1D 0A", "1B 54 31 32 0A", "1B 25 39 0C 0A", "1B 25 39 0C 0A", "1B 40 0C 0A",
      "1B 4C 30 31 0A 0A 1B 4C 30 33 0A"}},
    {10, {"1B 33 24", "1B 32", "1B 41", "1B 36", "1B 36", "1B 36", "1B 4C 30 38"}},
    {11, {"12", "12", "1B 4E", "1E", "1E", "1B 13", "1B 45 31 32 1B 2A 32"}},
    {12, {"0F", "0F 1B 78 00", "1B 51", "1D", "1D", "1B 14", "1B 45 31 32 1B 2A 30 1B 5B"}},
    {13, {"none", "1B 2D 01", "1B 58", "1B 43", "1B 43", "0F", "1B 49"}},
    {14, {"none", "1B 2D 00", "1B 59", "1B 44", "1B 44", "0E", "1B 4A"}},
    {15, {"1B 47", "1B 45", "1B 21", "1B 31", "1B 48", "1B 1F", "1B 4B 31"}},
    {16, {"1B 47", "1B 78 01", "1B 21", "1B 31", "1B 48", "1B 12", "none"}},
    {17, {"none", "none", "none", "none", "none", "none", "none"}},
    {18, {"none", "none", "none", "none", "none", "none", "none"}},
};

// Bytes of code (5..18) of set (0..13).
Bytes expectedBytes(int set, int code) {
  // Example: set 9, code 7 takes the second table, row 7 - 5 = 2 and column 9 % 7 = 2, which gives
  // 1B 42. An index outside the table makes at() throw.
  const std::vector<CodeRow>& rows = set < 7 ? kSets0To6 : kSets7To13;
  return hex(rows.at(static_cast<std::size_t>(code - 5)).sets.at(static_cast<std::size_t>(set % 7)));
}

// The numeric codes 1 to 4 and the bytes the whole block takes.
struct NumericRow {
  // Must equal the row's position, because the model test picks its row with kNumeric.at(set).
  int set;
  std::array<int, 4> numbers;
  // Counts the 18 length bytes, the four numbers and the bytes of codes 5 to 18. For set 5 that is
  // 18 + 4 + 22 = 44.
  std::size_t blockSize;
};
// clang-format off
const std::vector<NumericRow> kNumeric = {
    {0, {0, 4, 170, 0}, 58},
    {1, {0, 4, 170, 0}, 60},
    {2, {0, 4, 170, 0}, 56},
    {3, {0, 4, 171, 3}, 48},
    {4, {0, 4, 171, 0}, 50},
    {5, {0, 4, 171, 0}, 44},
    {6, {0, 4, 171, 0}, 60},
    {7, {0, 4, 171, 0}, 60},
    {8, {0, 4, 171, 0}, 54},
    {9, {0, 4, 170, 0}, 55},
    {10, {0, 4, 171, 0}, 62},
    {11, {0, 4, 171, 0}, 49},
    {12, {0, 4, 170, 0}, 57},
    {13, {0, 4, 167, 0}, 76},
};
// clang-format on

// The codes of a block read by walking its length bytes, independently of
// the program's own walk.
std::vector<Bytes> walk(const CodeBlock& block) {
  std::vector<Bytes> codes;
  // Index of the current length byte. Codes 1 to 4 take two bytes each, so code 5 starts at index
  // 8; in set 5 its length is 2, and code 6 starts at 11.
  std::size_t at = 0;
  for (int code = 1; code <= 18; ++code) {
    const std::size_t length = block.at(at);
    codes.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(at + 1),
                       block.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
    // The extra 1 steps over the length byte itself, so an empty code still moves the walk on by
    // one.
    at += length + 1;
  }
  return codes;
}

TEST(BuiltInCodeSets, EveryByteOfEverySet) {
  for (const NumericRow& row : kNumeric) {
    SCOPED_TRACE("set " + std::to_string(row.set));
    const std::vector<Bytes> codes = walk(builtInCodeSet(row.set));
    for (int code = 1; code <= 4; ++code)
      EXPECT_EQ(codes[static_cast<std::size_t>(code - 1)],
                Bytes{static_cast<std::uint8_t>(row.numbers[static_cast<std::size_t>(code - 1)])})
          << "code " << code;
    for (int code = 5; code <= 18; ++code)
      EXPECT_EQ(codes[static_cast<std::size_t>(code - 1)], expectedBytes(row.set, code)) << "code " << code;
  }
}

TEST(BuiltInCodeSets, BlockSizes) {
  for (const NumericRow& row : kNumeric) {
    EXPECT_EQ(usedBytes(builtInCodeSet(row.set)), row.blockSize) << "set " << row.set;
    // Nothing stands after the last code.
    const CodeBlock& block = builtInCodeSet(row.set);
    for (std::size_t i = row.blockSize; i < block.size(); ++i) ASSERT_EQ(block[i], 0) << "set " << row.set;
  }
}

// Each model reaches its set through the codes in force, by the model table:
// model 2 uses set 0, ..., 10 (the standard) set 7, 18 set 13.
TEST(BuiltInCodeSets, EachModelPutsItsSetInForce) {
  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  ui::Keyboard keyboard{screen};
  platform::DosServices dos{tp.environment, tp.clock, tp.files, tp.drives};
  messages::MessageBox box{screen, keyboard, dos, ui::testing::expectedColors(3)};
  settings::Settings settings;
  PrintEngineState engine;
  PrinterCodes codes{settings, engine, box, tp.heap};

  // One PrinterCodes serves all 17 models, so every selection has to replace the codes of the one
  // before. With 14 sets for 17 models, some sets are compared more than once.
  for (int model = 2; model <= 18; ++model) {
    SCOPED_TRACE("model " + std::to_string(model));
    // Stops the test if a model is refused, since the checks below mean nothing without the
    // selection.
    ASSERT_TRUE(codes.selectPrinter(model));
    const int set = ui::testing::expectedPrinterModel(model).codeSet;
    const NumericRow& numbers = kNumeric.at(static_cast<std::size_t>(set));
    for (int code = 1; code <= 4; ++code)
      EXPECT_EQ(codes.codeValue(printerCode(code)), numbers.numbers[static_cast<std::size_t>(code - 1)])
          << "code " << code;
    for (int code = 5; code <= 18; ++code) {
      const auto bytes = codes.codeBytes(printerCode(code));
      EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expectedBytes(set, code)) << "code " << code;
    }
  }
}

}  // namespace
}  // namespace printing
