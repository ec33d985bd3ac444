// The printer models and ports, and the control codes in force: which block
// the print jobs read, how it changes when the user picks a model, and the
// user-configured codes that the defaults file keeps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "messages/message_box.h"
#include "platform/heap.h"
#include "printing/code_block.h"
#include "printing/print_engine_state.h"
#include "settings/settings.h"

namespace printing {

// The models, numbered as the settings and the defaults file store them (the
// printer pick list shows their names in this order). Model 1 is the
// user-configured printer, whose codes are the custom block; every other
// model has one of the built-in code sets.
inline constexpr int kModelCount = settings::kPrinterCount;
inline constexpr int kConfiguredModel = settings::kConfiguredPrinter;
inline constexpr int kStandardModel = settings::kDefaultPrinter;
inline constexpr int kCustomCodeSet = -1;
inline constexpr std::array<int, kModelCount> printerModelCodeSets = {
    kCustomCodeSet, 0, 1, 2, 3, 4, 5, 6, 7, 7, 2, 8, 9, 10, 11, 4, 12, 13};

// The built-in code set of model (2..18); kCustomCodeSet for model 1 and
// for a number outside 1..18.
constexpr int modelCodeSet(int model) {
  if (model < 1 || model > kModelCount) return kCustomCodeSet;
  return printerModelCodeSets[static_cast<std::size_t>(model - 1)];
}

// The five ports, numbered as settings::PrinterPort, and the device number
// each is reached by through the system's printer or serial service.
enum class PortKind : std::uint8_t { Parallel, Serial };
struct PortDevice {
  PortKind kind;
  int deviceNumber;
  friend constexpr bool operator==(const PortDevice&, const PortDevice&) = default;
};
inline constexpr int kPortCount = 5;
inline constexpr std::array<PortDevice, kPortCount> printerPorts = {{
    {PortKind::Parallel, 0},  // LPT1
    {PortKind::Parallel, 1},  // LPT2
    {PortKind::Parallel, 2},  // LPT3
    {PortKind::Serial, 0},    // COM1
    {PortKind::Serial, 1},    // COM2
}};
constexpr PortDevice portDevice(settings::PrinterPort port) {
  return printerPorts[static_cast<std::size_t>(static_cast<int>(port) - 1)];
}

// What choosing model 1 runs: the code editor, which the printing module's
// owner hands over once both exist.
class CustomCodesEditor {
 public:
  virtual ~CustomCodesEditor() = default;
  // Lets the user edit the codes in force. True when the user accepted; the
  // editor has then handed its new block to adoptCustomCodes. False when
  // the user cancelled or the editor could not open; nothing has changed.
  virtual bool editPrinterCodes() = 0;
};

// Owns the codes in force and the custom block. Holds references to the
// settings (printer and port numbers), the print engine's state, the
// message box and the heap, which must outlive it. At construction the
// codes of the standard model are in force and the printer is not
// initialised.
class PrinterCodes {
 public:
  PrinterCodes(settings::Settings& settings, PrintEngineState& engine, messages::MessageBox& box, platform::Heap& heap);
  PrinterCodes(const PrinterCodes&) = delete;
  PrinterCodes& operator=(const PrinterCodes&) = delete;

  // The editor that choosing model 1 runs (not owned; null for none, when
  // choosing model 1 changes nothing).
  void setCodeEditor(CustomCodesEditor* editor) { editor_ = editor; }

  // The bytes of code in the block in force, found through codeOffsets.
  std::span<const std::uint8_t> codeBytes(PrinterCode code) const;
  // The one byte of a numeric code (1..4) as a number 0..255.
  std::uint8_t codeValue(PrinterCode code) const;

  // The block in force: a built-in set or the custom block.
  const CodeBlock& activeCodes() const { return *activeCodes_; }
  // The custom block; null while there is none.
  const CodeBlock* customCodes() const { return customCodes_.block.get(); }
  // Index (from 0) of each code's length byte in the block in force.
  const std::array<std::size_t, kPrinterCodeCount>& codeOffsets() const { return codeOffsets_; }

  // Puts the codes of the selected model in force: its built-in set, or for
  // model 1 the custom block. Called once at start-up after the settings are
  // loaded. Model 1 without a custom block, or a number outside 1..18,
  // leaves the codes in force as they are.
  void activateCodeSet();

  // What choosing item k (1..18) of the printer pick list does. For k = 1
  // the code editor runs on the codes in force; when it is cancelled (or
  // there is none) nothing changes and the answer is false, so the caller
  // puts the list's remembered item back to the current model. Otherwise a
  // custom block of model 1 is released when another model is chosen, the
  // printer's initialised state is forgotten, the printer number becomes k
  // and its codes come into force, even when k is the model already in
  // force; the answer is true. A k outside 1..18 changes nothing (false).
  bool selectPrinter(int k);

  // What choosing item p (1..5) of the port pick list does: the printer's
  // initialised state is forgotten and the port becomes p. Others are ignored.
  void selectPort(int p);

  // Called by the defaults-file reader with the file's printer number and
  // its 256-byte code area. For a printer other than 1, succeeds and does
  // nothing. For printer 1 the area must hold 18 codes, codes 1 to 4 of
  // exactly one byte, all within 256 bytes; then a new custom block takes
  // the bytes they use (the rest is zero) and the answer is true. A
  // malformed area answers false and changes nothing. When the heap cannot
  // take the block, shows "Memory is full, operation cannot proceed",
  // clears errorShown and answers false.
  bool loadCustomCodes(std::uint8_t printer, std::span<const std::uint8_t, kCodeBlockSize> area);

  // Called by the defaults-file writer with its code area, already zero:
  // for model 1 the whole custom block is copied into it; otherwise it
  // stays zero.
  void storeCustomCodes(std::span<std::uint8_t, kCodeBlockSize> area) const;

  // For model 1, frees the custom block. When it was in force, the codes of
  // the standard model come into force, so no code is ever read from a
  // freed block.
  void releaseCustomCodes();

  // The editor's acceptance: a custom block of model 1 is released, the
  // printer number becomes 1 and block becomes the custom block and the
  // codes in force. An empty block changes nothing.
  void adoptCustomCodes(HeapCodeBlock block);

 private:
  void putInForce(const CodeBlock& block);

  settings::Settings& settings_;
  PrintEngineState& engine_;
  messages::MessageBox& box_;
  platform::Heap& heap_;
  CustomCodesEditor* editor_ = nullptr;
  HeapCodeBlock customCodes_;
  const CodeBlock* activeCodes_ = nullptr;
  std::array<std::size_t, kPrinterCodeCount> codeOffsets_{};
};

}  // namespace printing
