#include "printing/label_printer.h"

#include <string>

#include "label/sample_label.h"
#include "platform/text_routines.h"

namespace printing {

void LabelPrinter::startLabelLine() {
  engine_.sendCode(PrinterCode::CompressedOn);
  const PrinterCode indent =
      settings_.labelSize == settings::LabelSize::ThreeHalfInch ? PrinterCode::Indent35 : PrinterCode::Indent525;
  engine_.sendText(std::string(engine_.codes().codeValue(indent), ' '));
}

void LabelPrinter::printLabel(const label::LabelPage& page) {
  const PrinterCodes& codes = engine_.codes();
  const label::LabelLayout& layout = label::layoutFor(page.size);
  const int width = page.width;
  const int header = page.headerLines;

  // The printer starts afresh at eight lines per inch, fed down to the
  // label's first line.
  engine_.markLabelStart();
  engine_.sendCode(PrinterCode::Reset);
  engine_.sendCode(PrinterCode::EightLpi);
  for (int i = 0; i < layout.feedBefore; ++i) engine_.sendCode(PrinterCode::NewLine);
  startLabelLine();

  // The title, centred, in ten-pitch letter quality. The centring blanks go
  // out in compressed pitch, before the pitch changes for the title.
  std::string title = platform::trim(page.text[0]);
  if (title.size() > static_cast<std::size_t>(kMaxPrintedTitle)) title.resize(kMaxPrintedTitle);
  const int pad = width - static_cast<int>(title.size()) * codes.codeValue(PrinterCode::CompressedCpi) / 100;
  if (pad > 0) engine_.sendText(std::string(static_cast<std::size_t>(pad / 2), ' '));
  engine_.sendCode(PrinterCode::TenCpi);
  engine_.sendCode(PrinterCode::LetterQuality);
  engine_.sendText(title, true);

  // The other lines, each enhanced. The last header line is underlined, and
  // the last file line when comments follow; a printer without underline
  // codes gets a row of underscores and a bare carriage return, and the line
  // overprints them.
  const bool underlineCodes = !codes.codeBytes(PrinterCode::UnderlineOn).empty();
  for (int i = 1; i < page.lines; ++i) {
    engine_.sendCode(PrinterCode::EnhancedOn);
    startLabelLine();
    const std::string& line = page.text[static_cast<std::size_t>(i)];
    const bool underlined =
        i == header || (page.fileLines > 0 && page.commentLines > 0 && i == header + page.fileLines);
    if (!underlined) {
      engine_.sendText(line, true);
      continue;
    }
    if (underlineCodes) {
      engine_.sendCode(PrinterCode::UnderlineOn);
    } else {
      engine_.sendText(std::string(static_cast<std::size_t>(width), '_') + '\r');
      startLabelLine();
    }
    engine_.sendText(line, true);
    engine_.sendCode(PrinterCode::UnderlineOff);
    engine_.sendCode(PrinterCode::TinyLineFeed);
    engine_.sendCode(PrinterCode::EightLpi);
  }

  // A page with a single rule makes up for the second tiny line feed.
  engine_.sendCode(PrinterCode::ShortLineFeed);
  if (page.fileLines == 0 || page.commentLines == 0) engine_.sendCode(PrinterCode::TinyLineFeed);
  engine_.sendCode(PrinterCode::EightLpi);

  // Fed on to the next label, then the code that ends a label of this size.
  for (int i = 0; i < layout.feedAfter - 1; ++i) engine_.sendCode(PrinterCode::NewLine);
  engine_.sendCode(page.size == settings::LabelSize::ThreeHalfInch ? PrinterCode::EndLabel35
                                                                   : PrinterCode::EndLabel525);
}

bool LabelPrinter::printSequence(label::LabelPage& page) {
  PrintEngineState& state = engine_.state();
  page.number = static_cast<std::int16_t>(state.resumeNumber > 0 ? state.resumeNumber
                                                                 : catalog_.sequence.firstNumber);
  labels_.refreshLabelTexts();
  for (;;) {
    printLabel(page);
    if (state.failed()) return false;
    if (page.number >= labels_.pageCount) break;
    ++page.number;
    labels_.refreshLabelTexts();
  }
  page.number = catalog_.sequence.firstNumber;
  labels_.refreshLabelTexts();
  return true;
}

bool LabelPrinter::printPages() {
  PrintEngineState& state = engine_.state();
  for (label::LabelPage* page = labels_.firstPage(); page != nullptr; page = page->next) {
    if (page->number < static_cast<int>(state.resumeNumber)) continue;
    printLabel(*page);
    if (state.failed()) return false;
  }
  return true;
}

void LabelPrinter::printAllLabels() {
  PrintEngineState& state = engine_.state();
  engine_.openPrintWindow();
  state.printError = PrintErrorKind::None;
  state.highestNumber = static_cast<std::uint16_t>(labels_.pageCount > 0 ? labels_.pageCount : 0);
  engine_.initPrinter();
  state.resumeNumber = 0;
  for (;;) {
    label::LabelPage* first = labels_.firstPage();
    bool completed = true;
    if (catalog_.sequenceMode && first != nullptr)
      completed = printSequence(*first);
    else
      completed = printPages();
    // The port may still be handing the job over; the user can stop that
    // or start again at a number as after a failed byte.
    if (completed) engine_.finishJob();
    if (completed && !state.failed()) break;
    // The dialog was answered with Esc (resumeNumber 0) or a number.
    state.printError = PrintErrorKind::None;
    if (state.resumeNumber == 0) break;
  }
  engine_.closePrintWindow();
}

void LabelPrinter::printSingleLabel(const label::LabelPage& page) {
  PrintEngineState& state = engine_.state();
  do {
    state.printError = PrintErrorKind::None;
    state.highestNumber = 1;
    engine_.initPrinter();
    printLabel(page);
    engine_.finishJob();
  } while (state.failed() && state.resumeNumber != 0);
}

void LabelPrinter::printTestLabel() {
  engine_.openPrintWindow();
  std::unique_ptr<label::LabelPage> sample = label::makeSampleLabel(heap_, messageBox_, settings_, nameDateText_);
  if (sample != nullptr) printSingleLabel(*sample);
  sample.reset();
  engine_.closePrintWindow();
}

void LabelPrinter::printCurrentLabel() {
  engine_.openPrintWindow();
  if (labels_.shownPage != nullptr) printSingleLabel(*labels_.shownPage);
  engine_.closePrintWindow();
}

}  // namespace printing
