#include "printing/print_engine.h"

#include <memory>
#include <string>

#include "platform/text_routines.h"
#include "ui/key_codes.h"
#include "ui/key_set.h"

namespace printing {
namespace {

namespace ps = platform::printer_status;
namespace ls = platform::line_status;

// The inside of the print window.
constexpr int kInsideLeft = kPrintWindowLeft + 1;
constexpr int kInsideRight = kPrintWindowRight - 1;
constexpr int kInsideWidth = kInsideRight - kInsideLeft + 1;
constexpr int kInterruptRow = 21;
constexpr int kWaitingRow = 22;
constexpr int kWaitingColumn = 31;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint32_t kMsPerDay = 86'400'000;

// The error dialog.
constexpr int kDialogColumn = 20;
constexpr int kFieldRow = 23;
constexpr int kFieldColumn = 57;
constexpr int kFieldWidth = 3;

// Status bits the engine looks at: before printing, not busy, out of paper,
// selected and I/O error; after printing, out of paper, selected and I/O
// error (acknowledge and time-out do not decide delivery).
constexpr std::uint8_t kReadyMask = ps::kNotBusy | ps::kOutOfPaper | ps::kSelected | ps::kIoError;
constexpr std::uint8_t kTakenMask = ps::kOutOfPaper | ps::kSelected | ps::kIoError;
// Line status bits that make a received character an error: time-out,
// break, framing and parity.
constexpr std::uint8_t kLineErrorMask = ls::kTimeOut | ls::kBreak | ls::kFramingError | ls::kParityError;
constexpr std::uint8_t kXoff = 0x13;
constexpr std::uint8_t kXon = 0x11;

const ui::KeySet dialogKeys{ui::kEnter, ui::kEsc, ui::kF1, ui::kF10};

// Stands for a port number nothing is mapped to: a printer that fails.
class AbsentPort final : public platform::PrinterPort {
 public:
  void startJob() override {}
  bool endJob() override { return true; }
  std::uint8_t status() override { return ps::kFailed; }
  std::uint8_t initialise() override { return ps::kFailed; }
  std::uint8_t print(std::uint8_t) override { return ps::kFailed; }
  std::uint8_t lineStatus() override { return ls::kTransmitterEmpty; }
  std::uint8_t receive(std::uint8_t& character) override {
    character = 0;
    return ls::kTimeOut;
  }
  std::uint8_t send(std::uint8_t) override { return ls::kTimeOut; }
};

}  // namespace

std::string_view printErrorText(PrintErrorKind kind) {
  switch (kind) {
    case PrintErrorKind::OutOfPaper: return "Printer out of paper";
    case PrintErrorKind::OffLine: return "Printer off line";
    case PrintErrorKind::Failed: return "Printer error";
    case PrintErrorKind::TimedOut: return "Printer timeout";
    case PrintErrorKind::Escape: return "Escape pressed";
    case PrintErrorKind::None: break;
  }
  return "";
}

PrintErrorKind classifyParallelStatus(std::uint8_t status) {
  if ((status & ps::kSelected) == 0) return PrintErrorKind::OffLine;
  if ((status & ps::kOutOfPaper) != 0) return PrintErrorKind::OutOfPaper;
  return PrintErrorKind::Failed;
}

platform::PrinterPort& PrintEngine::port() {
  const int number = jobPort_ != 0 ? jobPort_ : static_cast<int>(settings_.port);
  if (platform::PrinterPort* mapped = ports_.port(number)) return *mapped;
  if (absent_ == nullptr) absent_ = std::make_unique<AbsentPort>();
  return *absent_;
}

bool PrintEngine::serialPort() const {
  return platform::PortMap::isSerial(jobPort_ != 0 ? jobPort_ : static_cast<int>(settings_.port));
}

// The window ---------------------------------------------------------------

void PrintEngine::showWindow() {
  if (windowShown_) return;
  if (!screen_.saveWindow(kPrintWindowLeft, kPrintWindowTop, kPrintWindowRight, kPrintWindowBottom, true, saved_))
    return;
  windowShown_ = true;
  const std::uint8_t attr = windowAttr();
  screen_.frameWindow(kPrintWindowLeft, kPrintWindowTop, kPrintWindowRight, kPrintWindowBottom, attr, attr, "");
  const std::string blank(kInsideWidth, ' ');
  for (int row = kPrintWindowTop + 1; row < kPrintWindowBottom; ++row) screen_.fastWrite(blank, row, kInsideLeft, attr);
  const int column = kInsideLeft + (kInsideWidth - static_cast<int>(kInterruptText.size())) / 2;
  screen_.fastWrite(kInterruptText, kInterruptRow, column, attr);
}

void PrintEngine::removeWindow() {
  if (!windowShown_) return;
  screen_.restoreWindow(kPrintWindowLeft, kPrintWindowTop, kPrintWindowRight, kPrintWindowBottom, true, saved_);
  windowShown_ = false;
}

void PrintEngine::openPrintWindow() {
  jobPort_ = static_cast<int>(settings_.port);
  finished_ = false;
  userStopped_ = false;
  port().startJob();
  showWindow();
}

void PrintEngine::markLabelStart() {
  if (jobPort_ != 0 && !state_.failed()) port().labelStart();
}

void PrintEngine::closePrintWindow() {
  if (jobPort_ != 0) {
    if (userStopped_)
      port().dropPending();
    else if (!finished_ && !state_.failed())
      finishJob();
    // Here a number cannot start the job again: it stops it, as Esc does.
    if (state_.failed() && !finished_) userStopped_ = true;
  }
  removeWindow();
  if (jobPort_ == 0) return;
  const bool allSent = port().endJob();
  jobPort_ = 0;
  // A spooler command that failed after taking the bytes is known only now;
  // the user must not take the job for printed. A job the user stopped is
  // known to be cut short: the dialog said so already.
  if (!allSent && !userStopped_) messageBox_.showMessage(printErrorText(PrintErrorKind::Failed));
}

void PrintEngine::finishJob() {
  if (jobPort_ == 0 || state_.failed()) return;
  finished_ = true;
  WaitState wait;
  for (;;) {
    if (pollKeyboard()) {
      if (!port().handingOver()) break;
      keepWaiting(wait);
      clock_.sleep(kWaitPollMs);
      continue;
    }
    showPrinterError();
    if (state_.failed()) {
      port().dropPending();
      // A number starts the job again, which finishes again.
      finished_ = false;
      return;
    }
    wait = WaitState{};
  }
  stopWaiting(wait);
}

// Initialisation -----------------------------------------------------------

// The delay is the whole "Initialize delay" in seconds, kept in 32 bits, so
// values above 65 wait as long as they say instead of wrapping.
void PrintEngine::initPrinter() {
  if (state_.printerInitialised) return;
  if (!serialPort()) {
    port().initialise();
    const std::uint32_t seconds = codes_.codeValue(PrinterCode::InitDelay);
    if (seconds > 0) screen_.delay(seconds * 1000);
  }
  state_.printerInitialised = true;
}

// Sending --------------------------------------------------------------------

bool PrintEngine::pollKeyboard() {
  while (screen_.keyPressed()) {
    const std::uint16_t key = keyboard_.getKey();
    if (key == ui::kEsc) {
      state_.printError = PrintErrorKind::Escape;
      return false;
    }
    if (key == ui::kF1 && helpOpener_ != nullptr) helpOpener_->showHelp(kPrintHelpTopic);
  }
  return true;
}

void PrintEngine::keepWaiting(WaitState& wait) {
  if (!wait.waiting) {
    wait.deadline = dos_.timeOfDayMs() + kWaitingIndicatorMs;
    if (wait.deadline >= kMsPerDay) wait.deadline = kWaitingIndicatorMs;
    wait.waiting = true;
    wait.shown = false;
    return;
  }
  if (!wait.shown && dos_.timeOfDayMs() >= wait.deadline) {
    wait.shown = true;
    if (windowShown_)
      screen_.fastWrite(kWaitingText, kWaitingRow, kWaitingColumn, static_cast<std::uint8_t>(windowAttr() | kBlinkBit));
  }
}

void PrintEngine::stopWaiting(WaitState& wait) {
  if (wait.waiting && wait.shown && windowShown_)
    screen_.fastWrite(std::string(kInsideWidth, ' '), kWaitingRow, kInsideLeft, windowAttr());
  wait = WaitState{};
}

bool PrintEngine::parallelPass(platform::PrinterPort& printer, std::uint8_t byte, WaitState& wait) {
  const std::uint8_t status = printer.status();
  if ((status & kReadyMask) == (ps::kNotBusy | ps::kSelected)) {
    stopWaiting(wait);
    const std::uint8_t after = printer.print(byte);
    if ((after & kTakenMask) == ps::kSelected) return true;
    // A byte the printer did not take in time says so with the time-out
    // bit; it is reported as such rather than as a plain printer error.
    PrintErrorKind kind = classifyParallelStatus(after);
    if (kind == PrintErrorKind::Failed && (after & ps::kTimeOut) != 0) kind = PrintErrorKind::TimedOut;
    state_.printError = kind;
    return false;
  }
  if ((status & ps::kNotBusy) == 0) {
    keepWaiting(wait);
    return false;
  }
  stopWaiting(wait);
  state_.printError = classifyParallelStatus(status);
  return false;
}

// Waiting that began because the transmitter was full ends when it empties
// (or on XON); waiting after XOFF ends only on XON.
bool PrintEngine::serialPass(platform::PrinterPort& line, std::uint8_t byte, WaitState& wait) {
  std::uint8_t status = line.lineStatus();
  if ((status & ls::kDataReady) != 0) {
    std::uint8_t character = 0;
    status = line.receive(character);
    if ((status & kLineErrorMask) != 0) {
      state_.printError = PrintErrorKind::Failed;
      return false;
    }
    const std::uint8_t low = character & 0x7F;
    if (low == kXoff) {
      keepWaiting(wait);
      wait.forTransmitter = false;
    } else if (low == kXon) {
      stopWaiting(wait);
    }
  }
  if ((status & ls::kHoldingRegisterEmpty) == 0) {
    if (!wait.waiting) {
      keepWaiting(wait);
      wait.forTransmitter = true;
    }
  } else if (wait.waiting && wait.forTransmitter) {
    stopWaiting(wait);
  }
  if (wait.waiting) {
    keepWaiting(wait);  // the indicator shows once a second has gone by
    return false;
  }
  if ((line.send(byte) & ls::kTimeOut) != 0) {
    state_.printError = PrintErrorKind::Failed;
    return false;
  }
  return true;
}

// Each pass polls the keyboard first, so Esc and F1 work while the printer
// holds the byte back; a pass that finds it held back sleeps briefly, so a
// long wait does not keep a core busy.
void PrintEngine::sendByte(std::uint8_t byte) {
  if (state_.failed()) return;
  WaitState wait;
  for (;;) {
    if (pollKeyboard()) {
      platform::PrinterPort& printer = port();
      if (serialPort() ? serialPass(printer, byte, wait) : parallelPass(printer, byte, wait)) return;
      if (!state_.failed()) {
        clock_.sleep(kWaitPollMs);
        continue;
      }
    }
    showPrinterError();
    if (state_.failed()) return;
    wait = WaitState{};
  }
}

void PrintEngine::sendText(std::span<const std::uint8_t> bytes, bool newLine) {
  for (std::uint8_t byte : bytes) {
    if (state_.failed()) break;
    sendByte(byte);
  }
  if (newLine) sendCode(PrinterCode::NewLine);
}

void PrintEngine::sendText(std::string_view text, bool newLine) {
  sendText(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), newLine);
}

void PrintEngine::sendCode(PrinterCode code) { sendText(codes_.codeBytes(code)); }

// The error dialog -------------------------------------------------------------

void PrintEngine::showPrinterError() {
  // Without the window (no memory for the cells under it) the dialog is
  // still needed: try to have the window now.
  showWindow();
  const std::uint8_t attr = windowAttr();
  const std::string blank(kInsideWidth, ' ');
  for (int row = kPrintWindowTop + 1; row < kPrintWindowBottom; ++row) screen_.fastWrite(blank, row, kInsideLeft, attr);
  screen_.fastWrite(printErrorText(state_.printError), 20, kDialogColumn, attr);
  screen_.fastWrite("Press <Esc> to cancel.", 21, kDialogColumn, attr);
  screen_.fastWrite("Press <F10> to resume.", 22, kDialogColumn, attr);
  screen_.fastWrite("Or enter starting label/page number:", 23, kDialogColumn, attr);
  keyboard_.discardTypedKeys();

  std::string field(kFieldWidth, ' ');
  int cursor = 1;
  for (;;) {
    lineEditor_.editLine(field, true, false, cursor, kFieldRow, kFieldColumn, dialogKeys, attr);
    const std::uint16_t key = keyboard_.lastKey;
    if (key == ui::kF1) {
      if (helpOpener_ != nullptr) helpOpener_->showHelp(kPrintErrorHelpTopic);
      continue;
    }
    if (key == ui::kEsc) {
      state_.resumeNumber = 0;
      userStopped_ = true;
      break;
    }
    if (key == ui::kF10) {
      state_.printError = PrintErrorKind::None;
      break;
    }
    int number = 0;
    if (platform::textToInteger(platform::trim(field), number) && number >= 1 && number <= state_.highestNumber) {
      state_.resumeNumber = static_cast<std::uint16_t>(number);
      break;
    }
    keyboard_.beep();
  }
  removeWindow();
  showWindow();
}

}  // namespace printing
