// A printer on a serial line (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*, or any
// terminal device).
#pragma once

#include <linux/serial.h>
#include <termios.h>

#include <cstdint>
#include <string>

#include "platform/ports/descriptor.h"
#include "platform/ports/serial_line_guard.h"
#include "platform/printer_port.h"

namespace platform::ports {

class SerialPort final : public PrinterPort {
 public:
  // Which side of the engine drives the line: on COM1, COM2 the engine
  // looks for XON and XOFF itself; on LPT1-LPT3 it does not, and the
  // system's own XON/XOFF holds the output instead.
  enum class Use { Serial, Parallel };

  SerialPort(std::string path, Use use) : path_(std::move(path)), use_(use) {}
  // Puts the line back and closes it if a job is still open.
  ~SerialPort() override;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the line (read and write, non-blocking, not as the controlling
  // terminal), saves its modes and, for the job, switches off canonical
  // input, echo, signal characters, input and output processing and the
  // system's XON/XOFF (on a line used as a parallel port, XON/XOFF output
  // control is switched on instead). Speed, character size, parity, stop
  // bits and hardware flow control stay as the system has them. The saved
  // modes are put back on every way out (serial_line_guard.h).
  void startJob() override;
  // True while the line's output queue still holds bytes of the job (for
  // as long as the printer takes them, or holds them with XOFF), false once
  // it is empty or the line has hung up.
  bool handingOver() override;
  // Throws the queued output away.
  void dropPending() override;
  // Puts the saved modes back and closes the line. false when output was
  // still queued and had to be dropped (so that closing cannot hang on it).
  bool endJob() override;

  // Serial side. Data ready from poll(POLLIN); while the line takes output
  // (POLLOUT: the reader of a pseudo-terminal reads) the holding register
  // is empty when the driver's output queue holds fewer than 16 bytes
  // (TIOCOUTQ, where the driver tells), as on a UART with a 16-byte FIFO,
  // and the shift register too when the queue is empty;
  // break, framing, parity and overrun when the line's error counters
  // (TIOCGICOUNT, where the driver keeps them) have grown since the last
  // character was received; the time-out bit, with both transmitter bits so
  // that the send fails instead of waiting, when the line has hung up or
  // cannot be opened.
  std::uint8_t lineStatus() override;
  // One character, and the line status with the errors that came with it
  // (they are then cleared); the time-out bit when none is there.
  std::uint8_t receive(std::uint8_t& character) override;
  // Queues the byte: the line status without the time-out bit; the
  // time-out bit when the line did not take it within a second or failed.
  std::uint8_t send(std::uint8_t byte) override;

  // Parallel side, for a line mapped to an LPT port: ready (0x90) while
  // the line takes output, busy (0x10) while its queue is full (the
  // printer sent XOFF), failed (0x98) when it cannot be opened or has hung
  // up. Initialise does nothing.
  std::uint8_t status() override;
  std::uint8_t initialise() override { return status(); }
  std::uint8_t print(std::uint8_t byte) override;

 private:
  bool ensureOpen();
  std::uint8_t errorBits();

  std::string path_;
  Use use_;
  Descriptor line_;
  LineGuard guard_;
  bool countersKnown_ = false;
  serial_icounter_struct counters_{};
  std::uint8_t pendingErrors_ = 0;
  bool dropped_ = false;  // queued output was thrown away and nothing sent since
};

}  // namespace platform::ports
