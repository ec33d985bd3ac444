#include "printing/code_editor.h"

#include "platform/text_routines.h"
#include "ui/key_codes.h"
#include "ui/key_set.h"

namespace printing {
namespace {

constexpr int kLeft = 1;
constexpr int kTop = 2;
constexpr int kRight = 80;
constexpr int kBottom = 24;
constexpr int kInnerWidth = 78;
constexpr int kTitleRow = 3;
constexpr int kSeparatorRow = 4;
constexpr int kFooterRow = 23;
constexpr int kLabelColumn = 2;
constexpr int kFieldColumn = 19;

constexpr int kFormColor = 4;
constexpr int kFieldColor = 6;
constexpr int kEditColor = 7;

constexpr std::string_view kTitle = "Customize printer codes";
constexpr std::string_view kFooter = "<Esc> - Cancel      <F10> - Accept";
constexpr std::string_view kHelpTopic = "PCon";
constexpr char kSeparatorLeft = '\xC6';  // the double rule joining the single frame side
constexpr char kSeparatorRight = '\xB5';
constexpr char kDoubleRule = '\xCD';

constexpr int fieldRow(int field) { return field + 4; }

const ui::KeySet kFieldExits{ui::kEnter, ui::kEsc, ui::kF1, ui::kF10, ui::kUp, ui::kDown};

}  // namespace

std::string codeText(std::span<const std::uint8_t> values) {
  std::string text;
  for (std::uint8_t value : values) {
    const std::string number = std::to_string(value);
    const std::size_t needed = text.empty() ? number.size() : text.size() + 1 + number.size();
    if (needed > static_cast<std::size_t>(kCodeFieldWidth)) break;
    if (!text.empty()) text += ' ';
    text += number;
  }
  return platform::padRight(text, kCodeFieldWidth);
}

std::string_view codeTextMessage(CodeTextResult result) {
  switch (result) {
    case CodeTextResult::Accepted:
      return {};
    case CodeTextResult::InvalidNumber:
      return "Invalid number";
    case CodeTextResult::RequiresOneValue:
      return "Requires exactly one value";
    case CodeTextResult::TooMuchData:
      return "Too much data";
  }
  return {};
}

CodeTextResult parseCodeText(int code, std::string_view text, int& storePosition, CodeBlock& block) {
  constexpr int kLastPosition = static_cast<int>(kCodeBlockSize);
  const bool storing = storePosition > 0;
  std::string rest = platform::trim(text);
  int count = 0;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    const std::string part = rest.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : platform::trim(std::string_view(rest).substr(blank));
    int value = 0;
    if (!platform::textToInteger(part, value) || value < 0 || value > 255) return CodeTextResult::InvalidNumber;
    ++count;
    if (storing) {
      // The length byte stands at storePosition, value number count after it.
      if (storePosition + count > kLastPosition) return CodeTextResult::TooMuchData;
      block[static_cast<std::size_t>(storePosition + count - 1)] = static_cast<std::uint8_t>(value);
    }
  }
  if (code >= 1 && code <= kNumericCodeCount && count != 1) return CodeTextResult::RequiresOneValue;
  if (storing) {
    if (storePosition > kLastPosition) return CodeTextResult::TooMuchData;
    block[static_cast<std::size_t>(storePosition - 1)] = static_cast<std::uint8_t>(count);
    storePosition += count + 1;
  }
  return CodeTextResult::Accepted;
}

void CodeEditor::drawForm() {
  const std::uint8_t formAttr = colors_[kFormColor];
  screen_.frameWindow(kLeft, kTop, kRight, kBottom, formAttr, formAttr, "");
  screen_.fastWrite(platform::centre(kTitle, kInnerWidth), kTitleRow, kLabelColumn, formAttr);
  screen_.fastWrite(kSeparatorLeft + std::string(kInnerWidth, kDoubleRule) + kSeparatorRight, kSeparatorRow, kLeft,
                    formAttr);
  for (int field = 1; field <= kPrinterCodeCount; ++field) {
    screen_.fastWrite(platform::padRight(printerCodeLabels[static_cast<std::size_t>(field - 1)], kCodeLabelWidth),
                      fieldRow(field), kLabelColumn, formAttr);
    screen_.fastWrite(codeText(codes_.codeBytes(printerCode(field))), fieldRow(field), kFieldColumn,
                      colors_[kFieldColor]);
  }
  screen_.fastWrite(platform::centre(kFooter, kInnerWidth), kFooterRow, kLabelColumn, formAttr);
}

bool CodeEditor::checkField(int field, std::string_view text, int& storePosition, CodeBlock& block) {
  const CodeTextResult result = parseCodeText(field, text, storePosition, block);
  if (result != CodeTextResult::Accepted) {
    box_.showMessage(codeTextMessage(result));
    return false;
  }
  screen_.changeAttribute(kCodeFieldWidth, fieldRow(field), kFieldColumn, colors_[kFieldColor]);
  return true;
}

bool CodeEditor::editPrinterCodes() {
  box_.errorShown = false;
  HeapCodeBlock fresh = allocateCodeBlock(heap_);
  if (!fresh) {
    box_.memoryFull();
    return false;
  }
  platform::SavedWindow under;
  if (!screen_.saveWindow(kLeft, kTop, kRight, kBottom, true, under)) {
    box_.memoryFull();
    return false;  // the new block goes with fresh
  }
  drawForm();

  int field = 1;
  int cursor = 1;
  int storePosition = 0;
  bool accepted = false;
  const auto next = [](int f) { return f % kPrinterCodeCount + 1; };
  const auto previous = [](int f) { return f == 1 ? kPrinterCodeCount : f - 1; };

  for (bool editing = true; editing;) {
    std::string text = screen_.readChars(kCodeFieldWidth, fieldRow(field), kFieldColumn);
    lineEditor_.editLine(text, true, true, cursor, fieldRow(field), kFieldColumn, kFieldExits, colors_[kEditColor]);
    switch (keyboard_.lastKey) {
      case ui::kEnter:
        if (checkField(field, text, storePosition, *fresh.block)) {
          cursor = 1;
          field = next(field);
        }
        break;
      case ui::kDown:
        if (checkField(field, text, storePosition, *fresh.block)) field = next(field);
        break;
      case ui::kUp:
        if (checkField(field, text, storePosition, *fresh.block)) field = previous(field);
        break;
      case ui::kEsc:
        editing = false;
        break;
      case ui::kF10: {
        if (!checkField(field, text, storePosition, *fresh.block)) break;
        storePosition = 1;
        bool allStored = true;
        for (int f = 1; f <= kPrinterCodeCount && allStored; ++f) {
          const std::string stored = screen_.readChars(kCodeFieldWidth, fieldRow(f), kFieldColumn);
          if (!checkField(f, stored, storePosition, *fresh.block)) {
            field = f;
            allStored = false;
          }
        }
        storePosition = 0;
        if (allStored) {
          codes_.adoptCustomCodes(std::move(fresh));
          accepted = true;
          editing = false;
        }
        break;
      }
      case ui::kF1:
        if (helpOpener_ != nullptr) helpOpener_->showHelp(kHelpTopic);
        break;
      default:
        break;
    }
  }

  screen_.restoreWindow(kLeft, kTop, kRight, kBottom, true, under);
  return accepted;
}

}  // namespace printing
