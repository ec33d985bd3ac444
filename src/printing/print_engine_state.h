// The print job state the engine and the print jobs share, and the record of
// whether the printer has been initialised.
#pragma once

#include <cstdint>

namespace printing {

// Why the engine stopped sending; the error dialog's first line says which.
enum class PrintErrorKind : std::uint16_t {
  None = 0,
  OutOfPaper = 1,  // "Printer out of paper"
  OffLine = 2,     // "Printer off line"
  Failed = 3,      // "Printer error"
  TimedOut = 4,    // "Printer timeout"
  Escape = 5,      // "Escape pressed"
};

struct PrintEngineState {
  // The printer has been initialised since start-up or since the last choice
  // of model or port. False at start-up.
  bool printerInitialised = false;

  // The current failure; None while all is well. Once set, no further byte
  // is sent until the job resets it.
  PrintErrorKind printError = PrintErrorKind::None;
  // The error dialog's answer: 0 stops the job, n >= 1 starts it again at
  // label or page n.
  std::uint16_t resumeNumber = 0;
  // The largest number the dialog accepts; each job sets it.
  std::uint16_t highestNumber = 1;

  // The next print job initialises the printer again. Called when a model or
  // a port is chosen and when the program ends.
  void forgetPrinterInit() { printerInitialised = false; }

  bool failed() const { return printError != PrintErrorKind::None; }
};

}  // namespace printing
