// The print engine: delivers bytes one at a time to the port the settings
// name, waits while the printer is busy or has sent XOFF, lets the user
// interrupt with Esc, and on any failure asks the user through the printer
// error dialog whether to resume, stop or start again at a number. It owns
// the print window shown during every print job and the printer's one-time
// initialisation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "messages/message_box.h"
#include "platform/clock.h"
#include "platform/dos_services.h"
#include "platform/printer_port.h"
#include "platform/screen.h"
#include "printing/print_engine_state.h"
#include "printing/printer_codes.h"
#include "settings/settings.h"
#include "ui/color_sets.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"

namespace printing {

// The print window: a frame over columns 18-63, rows 19-24.
inline constexpr int kPrintWindowLeft = 18;
inline constexpr int kPrintWindowTop = 19;
inline constexpr int kPrintWindowRight = 63;
inline constexpr int kPrintWindowBottom = 24;
inline constexpr std::string_view kInterruptText = "Press Esc to interrupt printing";
inline constexpr std::string_view kWaitingText = "Waiting for printer";
// The waiting text shows once the printer has kept the engine waiting this long.
inline constexpr std::uint32_t kWaitingIndicatorMs = 1000;
// A pass that finds the printer busy (or holding the output after XOFF)
// sleeps this long before it looks again, so a long wait costs no CPU.
inline constexpr std::uint32_t kWaitPollMs = 5;

// The help topics of the print window and of the error dialog.
inline constexpr std::string_view kPrintHelpTopic = "Prin";
inline constexpr std::string_view kPrintErrorHelpTopic = "PErr";

// The first line of the error dialog for each kind (None has none).
std::string_view printErrorText(PrintErrorKind kind);

// How a parallel status byte that is not "ready" reads: off line when the
// printer is not selected, else out of paper, else a printer error.
PrintErrorKind classifyParallelStatus(std::uint8_t status);

// Holds references to everything it uses; all must outlive it. The PortMap
// supplies the port of the settings' port number (1-3 parallel, 4-5 serial);
// an unmapped port answers as a failed printer.
class PrintEngine {
 public:
  PrintEngine(platform::Screen& screen, ui::Keyboard& keyboard, ui::LineEditor& lineEditor,
              const ui::ColorSet& currentColors, messages::MessageBox& messageBox, platform::DosServices& dos,
              platform::Clock& clock, const settings::Settings& settings, const PrinterCodes& codes,
              PrintEngineState& state, platform::PortMap& ports)
      : screen_(screen),
        keyboard_(keyboard),
        lineEditor_(lineEditor),
        colors_(currentColors),
        messageBox_(messageBox),
        dos_(dos),
        clock_(clock),
        settings_(settings),
        codes_(codes),
        state_(state),
        ports_(ports) {}
  PrintEngine(const PrintEngine&) = delete;
  PrintEngine& operator=(const PrintEngine&) = delete;

  // F1 while printing opens help on "Prin", in the error dialog on "PErr",
  // through opener (not owned; null for none, when F1 does nothing).
  void setHelpOpener(messages::HelpOpener* opener) { helpOpener_ = opener; }

  PrintEngineState& state() { return state_; }
  const PrinterCodes& codes() const { return codes_; }

  // The start of a print job: starts the job on the port in force and shows
  // the print window over the screen cells it saves. When the heap cannot
  // take those cells the window is not shown and printing goes on without it.
  void openPrintWindow();
  // The end of the job: waits as finishJob does unless the job has already
  // finished or the user stopped it (then what the port still holds is
  // dropped), removes the window (putting the saved cells back) and ends
  // the job on its port. When the port reports that not all the job's
  // output went through, shows "Printer error" (errorShown set), unless the
  // user stopped the job in the error dialog and so knows already.
  void closePrintWindow();
  // After the job's last byte: waits while the port is still handing the
  // job over (a command still running, a serial line still sending), as
  // sendByte waits for a busy printer: "Waiting for printer" after a
  // second, keys read, Esc opening the error dialog. F10 there waits on;
  // Esc or a number drops what the port holds, with printError set as
  // after a failed byte (resumeNumber says which). Nothing once printError
  // is set or outside a job.
  void finishJob();

  // Initialises the printer once: on a parallel port resets the printer and
  // then waits "Initialize delay" seconds (the whole value, up to 255); on a
  // serial port does nothing. Then printerInitialised is set; while it stays
  // set, calls do nothing.
  void initPrinter();

  // Delivers one byte: polls the keyboard (Esc interrupts, F1 opens help),
  // waits while the printer is busy or has sent XOFF (showing "Waiting for
  // printer" after a second), and on a failure runs the error dialog. Returns
  // when the byte was delivered, or with printError set when the user
  // stopped the job or asked for a new start (resumeNumber then says which).
  // F10 in the dialog resumes with this same byte. Sends nothing while
  // printError is already set.
  void sendByte(std::uint8_t byte);
  // sendByte for each byte in order until printError is set; then, with
  // newLine, the NewLine code in the same way.
  void sendText(std::span<const std::uint8_t> bytes, bool newLine = false);
  void sendText(std::string_view text, bool newLine = false);
  // sendText of the code's bytes, without a new line.
  void sendCode(PrinterCode code);
  // Tells the job's port that a new label begins with the next byte;
  // nothing outside a job or once printError is set.
  void markLabelStart();

 private:
  struct WaitState {
    bool waiting = false;
    bool shown = false;
    bool forTransmitter = false;  // serial: began because the transmitter was full
    std::uint32_t deadline = 0;
  };

  platform::PrinterPort& port();
  bool serialPort() const;
  // One pass of sendByte's loop after the keyboard: true when the byte is
  // delivered; false with wait.waiting when the printer holds it back; false
  // with printError set on a failure.
  bool parallelPass(platform::PrinterPort& port, std::uint8_t byte, WaitState& wait);
  bool serialPass(platform::PrinterPort& port, std::uint8_t byte, WaitState& wait);
  // False with printError set when Esc was pressed.
  bool pollKeyboard();
  void keepWaiting(WaitState& wait);
  void stopWaiting(WaitState& wait);
  void showPrinterError();
  void showWindow();
  void removeWindow();
  std::uint8_t windowAttr() const { return colors_[0]; }

  platform::Screen& screen_;
  ui::Keyboard& keyboard_;
  ui::LineEditor& lineEditor_;
  const ui::ColorSet& colors_;
  messages::MessageBox& messageBox_;
  platform::DosServices& dos_;
  platform::Clock& clock_;
  const settings::Settings& settings_;
  const PrinterCodes& codes_;
  PrintEngineState& state_;
  platform::PortMap& ports_;
  messages::HelpOpener* helpOpener_ = nullptr;

  platform::SavedWindow saved_;
  bool windowShown_ = false;
  int jobPort_ = 0;  // the port number a job started on; 0 outside a job
  bool finished_ = false;     // finishJob has run for this job
  bool userStopped_ = false;  // the error dialog was answered with Esc in this job
  std::unique_ptr<platform::PrinterPort> absent_;  // answers for an unmapped port
};

}  // namespace printing
