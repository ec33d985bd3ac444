// "Customize printer codes": the full-screen form in which the user edits
// all 18 codes of the user-configured printer as decimal byte values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "messages/message_box.h"
#include "platform/heap.h"
#include "platform/screen.h"
#include "printing/code_block.h"
#include "printing/printer_codes.h"
#include "ui/color_sets.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"

namespace printing {

// Each code's field on the form.
inline constexpr int kCodeFieldWidth = 61;

// The values as decimal numbers without leading zeros, separated by single
// blanks, padded with blanks to 61 characters. Values go in while the text
// with the next one (and its blank) still fits in 61 characters; the first
// that would not, and all after it, are left out.
std::string codeText(std::span<const std::uint8_t> values);

enum class CodeTextResult { Accepted, InvalidNumber, RequiresOneValue, TooMuchData };

// The message a failed reading shows: "Invalid number", "Requires exactly
// one value" or "Too much data"; empty for Accepted.
std::string_view codeTextMessage(CodeTextResult result);

// Reads text as the values of code (1..18): blank-separated numbers, each
// an optional sign and decimal digits, or "$" and hexadecimal digits, with
// a value 0..255 (else InvalidNumber); codes 1 to 4 take exactly one value
// (else RequiresOneValue). A storePosition of 0 only checks. Otherwise it
// is the position (from 1) in block of this code's length byte: the values
// go after it and storePosition moves past them, unless they would reach
// past position 256 (TooMuchData, the block partly written). The first
// fault found, reading left to right, is the answer.
CodeTextResult parseCodeText(int code, std::string_view text, int& storePosition, CodeBlock& block);

// The form. Holds references to the screen layer, the keyboard, the field
// editor, the colour set in force (read when the form opens and draws),
// the message box, the heap and the printer codes, all of which must
// outlive it.
class CodeEditor final : public CustomCodesEditor {
 public:
  CodeEditor(platform::Screen& screen, ui::Keyboard& keyboard, ui::LineEditor& lineEditor,
             const ui::ColorSet& currentColors, messages::MessageBox& box, platform::Heap& heap, PrinterCodes& codes)
      : screen_(screen),
        keyboard_(keyboard),
        lineEditor_(lineEditor),
        colors_(currentColors),
        box_(box),
        heap_(heap),
        codes_(codes) {}
  CodeEditor(const CodeEditor&) = delete;
  CodeEditor& operator=(const CodeEditor&) = delete;

  // F1 opens help on "PCon" through opener (not owned; null for none, when
  // F1 only goes back to the field).
  void setHelpOpener(messages::HelpOpener* opener) { helpOpener_ = opener; }

  // Runs the form over rows 2-24, starting from the codes in force, each
  // field checked as the user leaves it (its message shown, the field kept
  // current, when it fails). F10 stores every field into a new block: when
  // one does not fit or fails, it becomes current and editing goes on;
  // when all fit, the block becomes the custom codes of model 1 and is in
  // force (PrinterCodes::adoptCustomCodes) and the answer is true. Esc
  // answers false and changes nothing. The screen under the form is put
  // back either way. When the heap cannot take the new block or the screen
  // under the form, shows "Memory is full, operation cannot proceed"
  // (errorShown set) and answers false without opening.
  bool editPrinterCodes() override;

 private:
  void drawForm();
  // parseCodeText of field, with its message when it fails; on success the
  // field takes the colour of fields not being edited.
  bool checkField(int field, std::string_view text, int& storePosition, CodeBlock& block);

  platform::Screen& screen_;
  ui::Keyboard& keyboard_;
  ui::LineEditor& lineEditor_;
  const ui::ColorSet& colors_;
  messages::MessageBox& box_;
  platform::Heap& heap_;
  PrinterCodes& codes_;
  messages::HelpOpener* helpOpener_ = nullptr;
};

}  // namespace printing
