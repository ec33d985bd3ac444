// The printer ports LPT1 to LPT3 and COM1, COM2: what the print engine asks
// of a printer, one byte at a time, in the status bytes of the PC's printer
// and serial services.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace platform {

// The parallel printer status byte.
namespace printer_status {
inline constexpr std::uint8_t kNotBusy = 0x80;
inline constexpr std::uint8_t kAcknowledge = 0x40;
inline constexpr std::uint8_t kOutOfPaper = 0x20;
inline constexpr std::uint8_t kSelected = 0x10;
inline constexpr std::uint8_t kIoError = 0x08;
inline constexpr std::uint8_t kTimeOut = 0x01;

// What the ports answer: ready (not busy, selected); busy (selected); a
// printer without paper (not busy, selected, out of paper: "Printer out of
// paper"); a failure of the device, the file or the command (not busy,
// selected, I/O error: "Printer error"); a byte the device did not take in
// time (the error status with the time-out bit).
inline constexpr std::uint8_t kReady = kNotBusy | kSelected;
inline constexpr std::uint8_t kBusy = kSelected;
inline constexpr std::uint8_t kPaperOut = kNotBusy | kOutOfPaper | kSelected;
inline constexpr std::uint8_t kFailed = kNotBusy | kSelected | kIoError;
inline constexpr std::uint8_t kNotTaken = kSelected | kIoError | kTimeOut;
}  // namespace printer_status

// The serial line status byte.
namespace line_status {
inline constexpr std::uint8_t kTimeOut = 0x80;
inline constexpr std::uint8_t kShiftRegisterEmpty = 0x40;
inline constexpr std::uint8_t kHoldingRegisterEmpty = 0x20;
inline constexpr std::uint8_t kBreak = 0x10;
inline constexpr std::uint8_t kFramingError = 0x08;
inline constexpr std::uint8_t kParityError = 0x04;
inline constexpr std::uint8_t kOverrun = 0x02;
inline constexpr std::uint8_t kDataReady = 0x01;

// A transmitter with nothing left to send.
inline constexpr std::uint8_t kTransmitterEmpty = kShiftRegisterEmpty | kHoldingRegisterEmpty;
}  // namespace line_status

// One printer port. Every port answers both sides: the engine uses the
// parallel operations on LPT1-LPT3 and the serial ones on COM1, COM2, while
// the target behind a port may be of either kind (a file, a device, a
// serial line, a command); each implementation says how it answers the side
// that is not its own.
//
// A job is what lies between startJob and endJob: the port opens its file,
// device or command at the start and gives it back at the end. An operation
// called outside a job opens what it needs and keeps it until the next
// endJob or the port's end. Nothing is reported except through the status
// bytes: a target that cannot be opened answers the failed status.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;

  // The start of a job: opens the target (a failure shows in the next status).
  virtual void startJob() = 0;
  // The end of a job: hands over what is pending and closes the target;
  // true when everything the job sent went through (the file was closed
  // cleanly, the command read it all and exited with 0, the serial line
  // sent it all). Without a job, true.
  virtual bool endJob() = 0;
  // After the job's last byte, before endJob: true while the port is still
  // handing over what the job sent (a command still running, a serial line
  // still sending its queue). The engine asks again and again while it
  // shows that it waits and reads the keyboard; false when nothing is left
  // to wait for.
  virtual bool handingOver() { return false; }
  // The user gave up on what is still being handed over: the port drops it
  // (ends the command, throws the line's queue away). endJob then answers
  // false; the next byte starts afresh.
  virtual void dropPending() {}
  // The job is about to send the first byte of a new label. Only a port
  // that lays labels out (the renderer of .pdf and .png targets) needs to
  // know where each begins, as the bytes alone cannot always tell; the
  // others ignore it.
  virtual void labelStart() {}

  // Parallel side: the printer status byte (see printer_status).
  virtual std::uint8_t status() = 0;
  // Resets the printer; answers the status afterwards.
  virtual std::uint8_t initialise() = 0;
  // Prints one byte and answers the status: the byte was taken when the
  // answer has selected set and out-of-paper and I/O error clear.
  virtual std::uint8_t print(std::uint8_t byte) = 0;

  // Serial side: the line status byte (see line_status).
  virtual std::uint8_t lineStatus() = 0;
  // Takes one received character; answers the line status with it. Nothing
  // received answers the time-out bit, character 0.
  virtual std::uint8_t receive(std::uint8_t& character) = 0;
  // Sends one byte; the time-out bit in the answer means it was not sent.
  virtual std::uint8_t send(std::uint8_t byte) = 0;
};

// The five ports, numbered as the settings number them: 1-3 LPT1-LPT3
// (parallel), 4 and 5 COM1 and COM2 (serial).
class PortMap {
 public:
  static constexpr int kPorts = 5;
  static constexpr int kFirstSerial = 4;

  static bool isSerial(int number) { return number >= kFirstSerial; }

  // Maps port number 1..5; the map owns the port.
  void map(int number, std::unique_ptr<PrinterPort> port) { ports_.at(number - 1) = std::move(port); }
  // The port, or null when it is unmapped or out of range.
  PrinterPort* port(int number) const {
    if (number < 1 || number > kPorts) return nullptr;
    return ports_[number - 1].get();
  }

 private:
  std::array<std::unique_ptr<PrinterPort>, kPorts> ports_;
};

}  // namespace platform
