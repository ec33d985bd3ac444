/*
 * Keeps one block of control codes in force together with a table of offsets into it. A block is a
 * chain of entries, a length byte and then that many bytes; putInForce walks it once, and
 * codeBytes reads through the table. The active pointer may refer to the heap block that
 * customCodes_ owns, so the methods that free or replace that block also repoint it.
 */
#include "printing/printer_codes.h"

#include <algorithm>

#include "printing/code_sets.h"

namespace printing {
namespace {

const CodeBlock& standardCodes() { return builtInCodeSet(modelCodeSet(kStandardModel)); }

}  // namespace

PrinterCodes::PrinterCodes(settings::Settings& settings, PrintEngineState& engine, messages::MessageBox& box,
                           platform::Heap& heap)
    : settings_(settings), engine_(engine), box_(box), heap_(heap) {
  // activeCodes_ starts null and the readers dereference it, so a block must be in force before
  // the constructor ends.
  putInForce(standardCodes());
  engine_.printerInitialised = false;
}

void PrinterCodes::putInForce(const CodeBlock& block) {
  activeCodes_ = &block;
  std::size_t position = 0;
  for (std::size_t& offset : codeOffsets_) {
    // Blocks come into force only once checked, so the walk stays inside;
    // the clamp keeps a reader inside even if one did not.
    offset = std::min(position, kCodeBlockSize - 1);
    // Steps over the length byte and its contents: four one-byte codes start at 0, 2, 4 and 6, so
    // code 5 starts at 8.
    position = offset + std::size_t{block[offset]} + 1;
  }
}

std::span<const std::uint8_t> PrinterCodes::codeBytes(PrinterCode code) const {
  const int number = codeNumber(code);
  if (number < 1 || number > kPrinterCodeCount) return {};
  const std::size_t offset = codeOffsets_[static_cast<std::size_t>(number - 1)];
  // Limited to the bytes after the length byte: at offset 255 of 256 that leaves none.
  const std::size_t length = std::min<std::size_t>((*activeCodes_)[offset], kCodeBlockSize - offset - 1);
  return std::span<const std::uint8_t>(*activeCodes_).subspan(offset + 1, length);
}

std::uint8_t PrinterCodes::codeValue(PrinterCode code) const {
  const std::span<const std::uint8_t> bytes = codeBytes(code);
  return bytes.empty() ? 0 : bytes.front();
}

void PrinterCodes::activateCodeSet() {
  const int model = settings_.printer;
  if (model == kConfiguredModel) {
    if (customCodes_) putInForce(*customCodes_.block);
    return;
  }
  const int set = modelCodeSet(model);
  if (set != kCustomCodeSet) putInForce(builtInCodeSet(set));
}

bool PrinterCodes::selectPrinter(int k) {
  if (k < 1 || k > kModelCount) return false;
  if (k == kConfiguredModel) {
    if (editor_ == nullptr || !editor_->editPrinterCodes()) return false;
  } else if (settings_.printer == kConfiguredModel) {
    // The custom codes are discarded, not kept for a later return to model 1.
    releaseCustomCodes();
  }
  engine_.forgetPrinterInit();
  // Set only after the release above, which does nothing unless the printer number is still model
  // 1.
  settings_.printer = static_cast<std::uint8_t>(k);
  activateCodeSet();
  return true;
}

void PrinterCodes::selectPort(int p) {
  if (p < 1 || p > kPortCount) return;
  engine_.forgetPrinterInit();
  settings_.port = static_cast<settings::PrinterPort>(p);
}

bool PrinterCodes::loadCustomCodes(std::uint8_t printer, std::span<const std::uint8_t, kCodeBlockSize> area) {
  if (printer != kConfiguredModel) return true;

  std::size_t used = 0;
  for (int code = 1; code <= kPrinterCodeCount; ++code) {
    if (used >= kCodeBlockSize) return false;  // no room left even for this code's length byte
    const std::size_t length = area[used];
    if (code <= kNumericCodeCount && length != 1) return false;
    // After code 18 the sum may be exactly 256; an earlier code ending there fails the room check
    // on the next pass.
    used += length + 1;
    if (used > kCodeBlockSize) return false;
  }

  HeapCodeBlock block = allocateCodeBlock(heap_);
  if (!block) {
    box_.memoryFull();
    // The reader goes on and reports the file as invalid; the box must not
    // make it abandon that.
    box_.errorShown = false;
    return false;
  }
  std::copy_n(area.begin(), used, block.block->begin());

  // Noted before the move, because the assignment gives up the old block and activeCodes_ must
  // then follow to the new one.
  const bool wasInForce = customCodes_ && activeCodes_ == customCodes_.block.get();
  customCodes_ = std::move(block);
  if (wasInForce) putInForce(*customCodes_.block);
  return true;
}

void PrinterCodes::storeCustomCodes(std::span<std::uint8_t, kCodeBlockSize> area) const {
  if (settings_.printer != kConfiguredModel || !customCodes_) return;
  std::copy(customCodes_.block->begin(), customCodes_.block->end(), area.begin());
}

void PrinterCodes::releaseCustomCodes() {
  if (settings_.printer != kConfiguredModel || !customCodes_) return;
  if (activeCodes_ == customCodes_.block.get()) putInForce(standardCodes());
  customCodes_ = HeapCodeBlock{};
}

void PrinterCodes::adoptCustomCodes(HeapCodeBlock block) {
  if (!block) return;
  // Runs under the old printer number: from model 1 it frees the old block and falls back to the
  // standard codes until putInForce below; from another model it does nothing.
  releaseCustomCodes();
  settings_.printer = static_cast<std::uint8_t>(kConfiguredModel);
  customCodes_ = std::move(block);
  putInForce(*customCodes_.block);
}

}  // namespace printing
