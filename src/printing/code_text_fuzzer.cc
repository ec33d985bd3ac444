// libFuzzer target for the printer codes the user types in "Customize
// printer codes": the decimal and $hex values of the 18 fields, as
// parseCodeText reads them.
//
// Input: the texts of fields 1 to 18, each ended by a byte below 32 (the
// form's fields hold only typed characters, 32 and up, and 61 of them: the
// rest of a longer text is left out); fields the input does not reach are
// empty. Each field is read as the contract in
// code_editor.h words it, by a reference reader here, and the two must
// agree on the answer and the values: once only checking (the block left
// untouched), once storing all 18 in turn as F10 does. When all are stored,
// the block must be one the program keeps: its codes are those values,
// adopted as the custom codes and written to the defaults file's code area
// they read back the same, and each field shown again (codeText) reads back
// as the same values.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target code_text_fuzzer
//   mkdir -p build-fuzz/code_text_corpus
//   build-fuzz/src/printing/code_text_fuzzer -max_total_time=600 \
//       build-fuzz/code_text_corpus src/printing/code_text_fuzz_seeds
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/testing/message_rig.h"
#include "printing/code_editor.h"
#include "printing/printer_codes.h"

namespace {

using printing::CodeBlock;
using printing::CodeTextResult;
using printing::kCodeBlockSize;
using printing::kPrinterCodeCount;

// One number as the contract reads it: an optional sign and decimal
// digits, or "$" and hexadecimal digits, 0..255.
std::optional<int> referenceValue(std::string_view token) {
  int base = 10;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  } else if (!token.empty() && token[0] == '$') {
    base = 16;
    token.remove_prefix(1);
  }
  if (token.empty()) return std::nullopt;
  long value = 0;
  for (const char c : token) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = std::min(value * base + digit, 1000L);  // anything past 255 is as bad
  }
  if (negative) value = -value;
  if (value < 0 || value > 255) return std::nullopt;
  return static_cast<int>(value);
}

struct Reading {
  CodeTextResult result = CodeTextResult::Accepted;
  std::vector<std::uint8_t> values;
};

// Reads text of code (1..18); storing from position (from 1) when it is
// above 0, where a value past position 256 is too much data.
Reading referenceReading(int code, std::string_view text, int position) {
  Reading reading;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::optional<int> value = referenceValue(text.substr(at, end - at));
    at = end;
    if (!value) return {CodeTextResult::InvalidNumber, reading.values};
    reading.values.push_back(static_cast<std::uint8_t>(*value));
    if (position > 0 && position + static_cast<int>(reading.values.size()) > static_cast<int>(kCodeBlockSize))
      return {CodeTextResult::TooMuchData, reading.values};
  }
  if (code <= printing::kNumericCodeCount && reading.values.size() != 1) {
    reading.result = CodeTextResult::RequiresOneValue;
  } else if (position > static_cast<int>(kCodeBlockSize)) {
    reading.result = CodeTextResult::TooMuchData;
  }
  return reading;
}

bool sameBytes(std::span<const std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The printer codes over the message rig, as the program holds them.
struct Codes {
  messages::testing::MessageRig rig;
  settings::Settings settings;
  printing::PrintEngineState engine;
  printing::PrinterCodes codes{settings, engine, rig.box, rig.tp.heap};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::string, kPrinterCodeCount> fields;
  std::size_t field = 0;
  for (std::size_t i = 0; i < size && field < fields.size(); ++i) {
    if (data[i] < 32) {
      ++field;
    } else if (fields[field].size() < static_cast<std::size_t>(printing::kCodeFieldWidth)) {
      fields[field] += static_cast<char>(data[i]);
    }
  }

  // Checking only: the answer and nothing written.
  CodeBlock untouched;
  untouched.fill(0xA5);
  for (int code = 1; code <= kPrinterCodeCount; ++code) {
    const std::string& text = fields[static_cast<std::size_t>(code - 1)];
    CodeBlock block = untouched;
    int position = 0;
    const CodeTextResult result = printing::parseCodeText(code, text, position, block);
    if (result != referenceReading(code, text, 0).result || position != 0 || block != untouched) std::abort();
    if ((result == CodeTextResult::Accepted) != printing::codeTextMessage(result).empty()) std::abort();
  }

  // Storing all 18 in turn, as F10 does; the first that fails ends it.
  CodeBlock block{};
  int position = 1;
  std::array<std::vector<std::uint8_t>, kPrinterCodeCount> values;
  for (int code = 1; code <= kPrinterCodeCount; ++code) {
    const std::string& text = fields[static_cast<std::size_t>(code - 1)];
    const Reading expected = referenceReading(code, text, position);
    const int lengthAt = position;
    const CodeTextResult result = printing::parseCodeText(code, text, position, block);
    if (result != expected.result) std::abort();
    // The values read so far stand after the length byte, as far as the
    // block reaches, even when the field fails.
    const std::size_t room = static_cast<std::size_t>(std::max(0, static_cast<int>(kCodeBlockSize) - lengthAt));
    const std::size_t written = std::min(expected.values.size(), room);
    if (written > 0 &&
        !std::equal(expected.values.begin(), expected.values.begin() + static_cast<std::ptrdiff_t>(written),
                    block.begin() + lengthAt))
      std::abort();
    if (result != CodeTextResult::Accepted) return 0;
    if (block[static_cast<std::size_t>(lengthAt - 1)] != expected.values.size() ||
        position != lengthAt + static_cast<int>(expected.values.size()) + 1)
      std::abort();
    values[static_cast<std::size_t>(code - 1)] = expected.values;
  }
  if (printing::usedBytes(block) != static_cast<std::size_t>(position - 1) ||
      position - 1 > static_cast<int>(kCodeBlockSize))
    std::abort();

  // Adopted as the custom codes, as the form does on F10.
  Codes editor;
  printing::HeapCodeBlock adopted = printing::allocateCodeBlock(editor.rig.tp.heap);
  if (!adopted) std::abort();
  *adopted.block = block;
  editor.codes.adoptCustomCodes(std::move(adopted));
  if (editor.settings.printer != printing::kConfiguredModel) std::abort();
  for (int code = 1; code <= kPrinterCodeCount; ++code) {
    const auto& expected = values[static_cast<std::size_t>(code - 1)];
    if (!sameBytes(editor.codes.codeBytes(printing::printerCode(code)), expected)) std::abort();
    // Shown again in its field and read back: the same values (a value
    // never shows longer than it was typed, so all of them fit).
    const std::string shown = printing::codeText(expected);
    if (shown.size() != static_cast<std::size_t>(printing::kCodeFieldWidth)) std::abort();
    const Reading back = referenceReading(code, shown, 0);
    if (back.result != CodeTextResult::Accepted || back.values != expected) std::abort();
  }

  // Through the defaults file's code area into a program starting afresh.
  std::array<std::uint8_t, kCodeBlockSize> area{};
  editor.codes.storeCustomCodes(area);
  Codes reader;
  reader.settings.printer = printing::kConfiguredModel;
  if (!reader.codes.loadCustomCodes(printing::kConfiguredModel, area)) std::abort();
  reader.codes.activateCodeSet();
  for (int code = 1; code <= kPrinterCodeCount; ++code)
    if (!sameBytes(reader.codes.codeBytes(printing::printerCode(code)), values[static_cast<std::size_t>(code - 1)]))
      std::abort();
  return 0;
}
