// A printer for the print engine's tests: status bytes scripted per call or
// over spans of virtual time, characters the printer sends (XOFF, XON) at
// moments of virtual time, and every byte it takes captured with its moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer_port.h"
#include "platform/testing/virtual_clock.h"

namespace platform::testing {

class SimulatedPrinter final : public PrinterPort {
 public:
  // clock must outlive the printer.
  explicit SimulatedPrinter(VirtualClock& clock) : clock_(clock) {}

  // Parallel side. status() answers, in this order of strength: the next
  // of the scripted answers; the busy status while a busy span lasts; the
  // steady status (0x90 at first).
  void setStatus(std::uint8_t status) { status_ = status; }
  void scriptStatus(std::initializer_list<std::uint8_t> answers) { statusScript_.insert(statusScript_.end(), answers); }
  // From now, for milliseconds of virtual time, status() answers busyStatus.
  void busyFor(std::uint64_t milliseconds, std::uint8_t busyStatus = printer_status::kBusy) {
    busyUntil_ = clock_.elapsedMs() + milliseconds;
    busyStatus_ = busyStatus;
  }
  // print() answers the next scripted answer, else the steady one (0x90 at
  // first). The byte is captured when the answer says it was taken
  // (selected, no paper-out, no I/O error).
  void setPrintStatus(std::uint8_t status) { printStatus_ = status; }
  void scriptPrintStatus(std::initializer_list<std::uint8_t> answers) {
    printScript_.insert(printScript_.end(), answers);
  }

  // Serial side. lineStatus() answers the next scripted answer, else the
  // steady line status (0x60 at first, transmitter empty), with data ready
  // while a sent character has come and is not yet received.
  void setLineStatus(std::uint8_t status) { lineStatus_ = status; }
  void scriptLineStatus(std::initializer_list<std::uint8_t> answers) {
    lineScript_.insert(lineScript_.end(), answers);
  }
  // The printer sends character after milliseconds of virtual time from
  // now (0: at once); receive() answers errorBits with it (break, framing,
  // parity). Characters come in the order of their moments.
  void sendAfter(std::uint64_t milliseconds, std::uint8_t character, std::uint8_t errorBits = 0);
  // send() answers the next scripted answer, else the steady line status;
  // the byte is captured unless the answer has the time-out bit.
  void scriptSendStatus(std::initializer_list<std::uint8_t> answers) { sendScript_.insert(sendScript_.end(), answers); }

  // Called after each captured byte with its number (1 for the first of
  // the printer's life) and the byte: a test makes the printer react (send
  // XOFF after the tenth byte, run out of paper after the twentieth).
  void onByte(std::function<void(std::size_t count, std::uint8_t byte)> reaction) { onByte_ = std::move(reaction); }

  // What endJob answers (true at first; false when pending output was
  // dropped and nothing was printed since).
  void setJobResult(bool result) { jobResult_ = result; }
  // At the end of the next job the printer is still taking its output for
  // milliseconds of virtual time, counted from the first handingOver().
  void handOverFor(std::uint64_t milliseconds) { handOverMs_ = milliseconds; }
  int handOverCalls() const { return handOverCalls_; }
  int drops() const { return drops_; }

  // Every byte taken, in order, on both sides, with the virtual moment
  // (elapsedMs) of each.
  const std::vector<std::uint8_t>& output() const { return output_; }
  std::string outputText() const { return {output_.begin(), output_.end()}; }
  const std::vector<std::uint64_t>& outputTimes() const { return outputTimes_; }
  void clearOutput() {
    output_.clear();
    outputTimes_.clear();
  }

  int jobsStarted() const { return jobsStarted_; }
  int jobsEnded() const { return jobsEnded_; }
  bool inJob() const { return jobsStarted_ > jobsEnded_; }
  int initialisations() const { return initialisations_; }
  int statusCalls() const { return statusCalls_; }
  int printCalls() const { return printCalls_; }
  int lineStatusCalls() const { return lineStatusCalls_; }
  int sendCalls() const { return sendCalls_; }
  // The moments (elapsedMs) of each initialise().
  const std::vector<std::uint64_t>& initialiseTimes() const { return initialiseTimes_; }

  void startJob() override { ++jobsStarted_; }
  bool endJob() override {
    ++jobsEnded_;
    handOverStart_.reset();
    const bool dropped = dropped_;
    dropped_ = false;
    return jobResult_ && !dropped;
  }
  bool handingOver() override {
    ++handOverCalls_;
    if (!handOverStart_) handOverStart_ = clock_.elapsedMs();
    return clock_.elapsedMs() < *handOverStart_ + handOverMs_;
  }
  void dropPending() override {
    ++drops_;
    dropped_ = true;
    handOverMs_ = 0;
  }
  std::uint8_t status() override;
  std::uint8_t initialise() override;
  std::uint8_t print(std::uint8_t byte) override;
  std::uint8_t lineStatus() override;
  std::uint8_t receive(std::uint8_t& character) override;
  std::uint8_t send(std::uint8_t byte) override;

 private:
  struct Sent {
    std::uint64_t at;
    std::uint8_t character;
    std::uint8_t errors;
  };

  static std::uint8_t next(std::deque<std::uint8_t>& script, std::uint8_t steady);
  bool characterWaiting() const { return !received_.empty() && received_.front().at <= clock_.elapsedMs(); }
  void capture(std::uint8_t byte);

  VirtualClock& clock_;
  std::uint8_t status_ = printer_status::kReady;
  std::uint8_t printStatus_ = printer_status::kReady;
  std::uint8_t busyStatus_ = printer_status::kBusy;
  std::uint64_t busyUntil_ = 0;
  std::uint8_t lineStatus_ = line_status::kTransmitterEmpty;
  std::deque<std::uint8_t> statusScript_, printScript_, lineScript_, sendScript_;
  std::deque<Sent> received_;
  std::function<void(std::size_t, std::uint8_t)> onByte_;
  bool jobResult_ = true;
  std::uint64_t handOverMs_ = 0;
  std::optional<std::uint64_t> handOverStart_;
  bool dropped_ = false;
  int handOverCalls_ = 0, drops_ = 0;
  std::vector<std::uint8_t> output_;
  std::vector<std::uint64_t> outputTimes_;
  std::vector<std::uint64_t> initialiseTimes_;
  int jobsStarted_ = 0, jobsEnded_ = 0, initialisations_ = 0;
  int statusCalls_ = 0, printCalls_ = 0, lineStatusCalls_ = 0, sendCalls_ = 0;
};

}  // namespace platform::testing
