#include "printing/manual_printer.h"


namespace printing {

std::string ManualPrinter::manualFileName() const {
  if (programPath_.empty()) return {};
  // Beside the program, or in the share directory of an installed one.
  return dos_.companionFileName(programPath_, kManualExtension);
}

void ManualPrinter::printManual() {
  // The manual file is opened; printing starts from page 1.
  if (programPath_.empty()) {
    messageBox_.showMessage(kNoManualMessage);
    return;
  }
  const std::string name = manualFileName();
  diskReader_.fixSingleFloppyDrive(name);
  PrintEngineState& state = engine_.state();
  state.resumeNumber = 1;
  platform::DosFile file = dos_.openForReading(name);
  if (messageBox_.checkIoResult()) return;

  // The manual in ten pitch at six lines per inch, 80 characters a line;
  // when the user asks for a new start after a printer error, it goes out
  // again from the top, sending only from the page asked for.
  engine_.openPrintWindow();
  bool readFailed = false;
  do {
    dos_.seekFile(file, 0);
    if (messageBox_.checkIoResult()) break;
    state.printError = PrintErrorKind::None;
    state.highestNumber = kHighestManualPage;
    int page = 1;
    int line = 1;
    engine_.initPrinter();
    engine_.sendCode(PrinterCode::Reset);
    engine_.sendCode(PrinterCode::TenCpi);
    engine_.sendCode(PrinterCode::SixLpi);
    while (!state.failed()) {
      if (dos_.endOfFile(file)) break;
      std::string text;
      dos_.readLine(file, text);
      if (messageBox_.checkIoResult()) {
        readFailed = true;
        break;
      }
      if (text.size() > kManualLineWidth) text.resize(kManualLineWidth);
      if (page >= static_cast<int>(state.resumeNumber)) engine_.sendText(text, true);
      if (++line > kManualPageLines) {
        line = 1;
        ++page;
      }
    }
    if (!readFailed) engine_.finishJob();
  } while (!readFailed && state.failed() && state.resumeNumber > 0);

  // An error of the close is shown too.
  dos_.closeFile(file);
  messageBox_.checkIoResult();
  engine_.closePrintWindow();
}

}  // namespace printing
