#include "printing/code_sets.h"

#include <array>
#include <string_view>

namespace printing {
namespace {

using namespace std::string_view_literals;

// One set as the printer manuals give it: the four numbers (indent for
// 5 1/4-inch and 3 1/2-inch labels, compressed pitch x 10, initialise delay
// in seconds), then the byte strings of codes 5 to 18.
struct CodeSetSource {
  std::array<std::uint8_t, kNumericCodeCount> numbers;
  std::array<std::string_view, kPrinterCodeCount - kNumericCodeCount> strings;
};

constexpr CodeBlock toBlock(const CodeSetSource& source) {
  CodeBlock block{};
  std::size_t at = 0;
  for (std::uint8_t number : source.numbers) {
    block[at++] = 1;
    block[at++] = number;
  }
  for (std::string_view bytes : source.strings) {
    block[at++] = static_cast<std::uint8_t>(bytes.size());
    for (char c : bytes) block[at++] = static_cast<std::uint8_t>(c);
  }
  return block;
}

// Codes, in order: Reset, NewLine, EightLpi, TinyLineFeed, ShortLineFeed,
// SixLpi, TenCpi, CompressedOn, UnderlineOn, UnderlineOff, EnhancedOn,
// LetterQuality, EndLabel525, EndLabel35. An empty string sends nothing.
constexpr std::array<CodeSetSource, kBuiltInCodeSetCount> kSources = {{
    // 0: model 2
    {{0, 4, 170, 0},
     {"\x1B\x63\x1B\x6C\x30"sv, "\x0D\x0A"sv, "\x1B\x42"sv, "\x1B\x54\x30\x33\x0A"sv, "\x1B\x54\x31\x32\x0A"sv,
      "\x1B\x41"sv, "\x1B\x4E"sv, "\x1B\x51"sv, "\x1B\x58"sv, "\x1B\x59"sv, "\x1B\x21"sv, "\x1B\x61\x32\x1B\x21"sv,
      ""sv, ""sv}},
    // 1: model 3
    {{0, 4, 170, 0},
     {"\x1B\x63\x31\x1B\x6C\x30"sv, "\x0D\x0A"sv, "\x1B\x42"sv, "\x1B\x54\x30\x33\x0A"sv, "\x1B\x54\x31\x32\x0A"sv,
      "\x1B\x41"sv, "\x1B\x4E"sv, "\x1B\x51\x1B\x6D\x31"sv, "\x1B\x58"sv, "\x1B\x59"sv, "\x1B\x21"sv, "\x1B\x6D\x32"sv,
      ""sv, ""sv}},
    // 2: models 4 and 11
    {{0, 4, 170, 0},
     {"\x18"sv, "\x0A"sv, "\x1B\x42\x36\x24"sv, "\x1B\x42\x31\x24\x0A"sv, "\x1B\x42\x34\x24\x0A"sv,
      "\x1B\x42\x38\x24"sv, "\x1D"sv, "\x1F"sv, "\x1B\x66\x31\x24"sv, "\x1B\x66\x30\x24"sv, "\x1B\x62"sv, "\x1B\x62"sv,
      ""sv, ""sv}},
    // 3: model 5, the daisy wheel
    {{0, 4, 171, 3},
     {""sv, "\x0D\x0A"sv, "\x1B\x1E\x07"sv, "\x1B\x1E\x02\x0A"sv, "\x1B\x1E\x05\x0A"sv, "\x1B\x1E\x09"sv,
      "\x1B\x1F\x0D"sv, "\x1B\x1F\x08"sv, ""sv, ""sv, "\x1B\x4F"sv, "\x1B\x4F"sv, ""sv, ""sv}},
    // 4: models 6 and 16
    {{0, 4, 171, 0},
     {"\x1B\x40"sv, "\x0D\x0A"sv, "\x1B\x30"sv, "\x1B\x33\x04\x0A"sv, "\x1B\x33\x13\x0A"sv, "\x1B\x32"sv, "\x12"sv,
      "\x0F"sv, "\x1B\x2D\x01"sv, "\x1B\x2D\x00"sv, "\x1B\x47"sv, "\x1B\x47"sv, ""sv, ""sv}},
    // 5: model 7
    {{0, 4, 171, 0},
     {"\x1B\x40"sv, "\x0D\x0A"sv, "\x1B\x30"sv, "\x1B\x33\x04\x0A"sv, "\x1B\x33\x13\x0A"sv, "\x1B\x32"sv, "\x12"sv,
      "\x0F"sv, ""sv, ""sv, "\x1B\x47"sv, "\x1B\x47"sv, ""sv, ""sv}},
    // 6: model 8, the only set that ends its labels with codes
    {{0, 4, 171, 0},
     {"\x1B\x40"sv, "\x0D\x0A"sv, "\x1B\x33\x16"sv, "\x1B\x4A\x04"sv, "\x1B\x4A\x14"sv, "\x1B\x32"sv, "\x12"sv,
      "\x0F\x1B\x78\x00"sv, "\x1B\x2D\x01"sv, "\x1B\x2D\x00"sv, "\x1B\x45"sv, "\x1B\x78\x01"sv, "\x1B\x30"sv,
      "\x1B\x4A\x06\x1B\x30"sv}},
    // 7: models 9 and 10 (10 is the standard default)
    {{0, 4, 171, 0},
     {"\x1B\x35\x00\x0D\x12\x14\x1B\x46\x1B\x48\x1B\x54\x1B\x2D\x00\x1B\x36"sv, "\x0D\x0A"sv, "\x1B\x30"sv,
      "\x1B\x33\x04\x0A"sv, "\x1B\x33\x13\x0A"sv, "\x1B\x33\x24"sv, "\x12"sv, "\x0F"sv, ""sv, ""sv, "\x1B\x47"sv,
      "\x1B\x47"sv, ""sv, ""sv}},
    // 8: model 12
    {{0, 4, 171, 0},
     {"\x1B\x40"sv, "\x0D\x0A"sv, "\x1B\x30"sv, "\x1C\x33\x08\x0A"sv, "\x1C\x33\x1D\x0A"sv, "\x1B\x32"sv, "\x12"sv,
      "\x0F\x1B\x78\x00"sv, "\x1B\x2D\x01"sv, "\x1B\x2D\x00"sv, "\x1B\x45"sv, "\x1B\x78\x01"sv, ""sv, ""sv}},
    // 9: model 13
    {{0, 4, 170, 0},
     {"\x0F\x1B\x59\x1B\x22"sv, "\x0D\x0A"sv, "\x1B\x42"sv, "\x1B\x54\x30\x33\x0A"sv, "\x1B\x54\x31\x32\x0A"sv,
      "\x1B\x41"sv, "\x1B\x4E"sv, "\x1B\x51"sv, "\x1B\x58"sv, "\x1B\x59"sv, "\x1B\x21"sv, "\x1B\x21"sv, ""sv, ""sv}},
    // 10: model 14
    {{0, 4, 171, 0},
     {"\x1E\x11\x1B\x30\x1B\x44\x1B\x49\x1B\x4B\x1B\x4D\x03\x02"sv, "\x0D\x0A"sv, "\x1B\x38"sv,
      "\x1B\x25\x39\x03\x0A"sv, "\x1B\x25\x39\x0C\x0A"sv, "\x1B\x36"sv, "\x1E"sv, "\x1D"sv, "\x1B\x43"sv, "\x1B\x44"sv,
      "\x1B\x31"sv, "\x1B\x31"sv, ""sv, ""sv}},
    // 11: model 15
    {{0, 4, 171, 0},
     {"\x18"sv, "\x0D\x0A"sv, "\x1B\x38"sv, "\x1B\x25\x39\x03\x0A"sv, "\x1B\x25\x39\x0C\x0A"sv, "\x1B\x36"sv, "\x1E"sv,
      "\x1D"sv, "\x1B\x43"sv, "\x1B\x44"sv, "\x1B\x48"sv, "\x1B\x48"sv, ""sv, ""sv}},
    // 12: model 17
    {{0, 4, 170, 0},
     {"\x13\x0E\x1B\x0F\x1B\x15\x1B\x20\x1B\x42\x00\x1B\x58"sv, "\x0D\x0A"sv, "\x1B\x38"sv, "\x1B\x1A"sv,
      "\x1B\x40\x0C\x0A"sv, "\x1B\x36"sv, "\x1B\x13"sv, "\x1B\x14"sv, "\x0F"sv, "\x0E"sv, "\x1B\x1F"sv, "\x1B\x12"sv,
      ""sv, ""sv}},
    // 13: model 18, the largest block (76 bytes)
    {{0, 4, 167, 0},
     {"\x1B\x1A\x49\x1B\x59"sv, "\x0D\x0A"sv, "\x1B\x4C\x30\x36"sv, "\x1B\x4C\x30\x31\x0A"sv,
      "\x1B\x4C\x30\x31\x0A\x0A\x1B\x4C\x30\x33\x0A"sv, "\x1B\x4C\x30\x38"sv, "\x1B\x45\x31\x32\x1B\x2A\x32"sv,
      "\x1B\x45\x31\x32\x1B\x2A\x30\x1B\x5B"sv, "\x1B\x49"sv, "\x1B\x4A"sv, "\x1B\x4B\x31"sv, ""sv, ""sv, ""sv}},
}};

constexpr std::array<CodeBlock, kBuiltInCodeSetCount> makeBlocks() {
  std::array<CodeBlock, kBuiltInCodeSetCount> blocks{};
  for (std::size_t n = 0; n < blocks.size(); ++n) blocks[n] = toBlock(kSources[n]);
  return blocks;
}

constexpr std::array<CodeBlock, kBuiltInCodeSetCount> kBlocks = makeBlocks();

}  // namespace

const CodeBlock& builtInCodeSet(int n) { return kBlocks.at(static_cast<std::size_t>(n)); }

}  // namespace printing
