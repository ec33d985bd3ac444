// The storage form of one printer's 18 control codes, shared by the built-in
// code sets and the user's custom codes (which the defaults file stores).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/heap.h"

namespace printing {

// The 18 codes every printer supplies, numbered as the code editor lists
// them. Codes 1 to 4 are numbers of one byte each; 5 to 18 are byte strings
// of 0 or more bytes sent to the printer as they are.
enum class PrinterCode : std::uint8_t {
  Indent525 = 1,  // blanks before every line of a 5 1/4-inch label
  Indent35,       // the same for 3 1/2-inch labels
  CompressedCpi,  // compressed pitch in tenths of characters per inch
  InitDelay,      // seconds to wait after initialising a parallel port
  Reset,
  NewLine,
  EightLpi,
  TinyLineFeed,
  ShortLineFeed,
  SixLpi,
  TenCpi,
  CompressedOn,
  UnderlineOn,
  UnderlineOff,
  EnhancedOn,
  LetterQuality,
  EndLabel525,
  EndLabel35,
};

inline constexpr int kPrinterCodeCount = 18;
// Codes 1..kNumericCodeCount hold exactly one byte.
inline constexpr int kNumericCodeCount = 4;

constexpr PrinterCode printerCode(int number) { return static_cast<PrinterCode>(number); }
constexpr int codeNumber(PrinterCode code) { return static_cast<int>(code); }

// The labels the code editor shows, code 1 first, in code page 437 (172 is
// the quarter, 171 the half, the inch mark is the plain double quote). The
// editor pads them with blanks to kCodeLabelWidth.
inline constexpr int kCodeLabelWidth = 17;
inline constexpr std::array<std::string_view, kPrinterCodeCount> printerCodeLabels = {
    "Indent (5\xAC\")",
    "Indent (3\xAB\")",
    "Compressed # CPI",
    "Initialize delay",
    "Reset",
    "New line",
    "Eight LPI",
    "Tiny line feed",
    "Short line feed",
    "Six LPI",
    "Ten CPI",
    "Compressed on",
    "Underlines on",
    "Underlines off",
    "Enhanced on",
    "Letter quality",
    "End of 5\xAC\" label",
    "End of 3\xAB\" label",
};

// The 18 codes as consecutive length-prefixed byte strings (a length byte
// 0..255, then that many bytes), code 1 first, nothing between them; at most
// 256 bytes in all, length bytes included. Bytes after the last code are
// never read.
inline constexpr std::size_t kCodeBlockSize = 256;
using CodeBlock = std::array<std::uint8_t, kCodeBlockSize>;

// The bytes the 18 codes of block take, length bytes included. A block
// whose lengths run past its end answers more than kCodeBlockSize.
std::size_t usedBytes(const CodeBlock& block);

// A zero-filled block on the heap, charged to a heap budget. Empty when the
// budget refuses the 256 bytes or the memory cannot be had; the block and
// its charge go together when it is destroyed. Move-only.
struct HeapCodeBlock {
  std::unique_ptr<CodeBlock> block;
  platform::HeapCharge charge;
  explicit operator bool() const { return block != nullptr; }
};
HeapCodeBlock allocateCodeBlock(platform::Heap& heap);

}  // namespace printing
