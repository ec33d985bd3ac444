/*
 * Plays a printer whose answers come from per-call scripts first and steady values after, timed by
 * the virtual clock. Bytes accepted by print and send both pass through capture, which records
 * them and lets the test react. Characters travelling the other way wait in received_, sorted by
 * moment, until receive takes them.
 */
#include "platform/testing/simulated_printer.h"

#include <algorithm>

namespace platform::testing {

std::uint8_t SimulatedPrinter::next(std::deque<std::uint8_t>& script, std::uint8_t steady) {
  if (script.empty()) return steady;
  const std::uint8_t answer = script.front();
  script.pop_front();
  return answer;
}

void SimulatedPrinter::sendAfter(std::uint64_t milliseconds, std::uint8_t character, std::uint8_t errorBits) {
  const Sent sent{clock_.elapsedMs() + milliseconds, character, errorBits};
  // upper_bound places a character behind others of the same moment, so these keep the order they
  // were sent in.
  const auto later = std::upper_bound(received_.begin(), received_.end(), sent.at,
                                      [](std::uint64_t at, const Sent& other) { return at < other.at; });
  received_.insert(later, sent);
}

void SimulatedPrinter::capture(std::uint8_t byte) {
  dropped_ = false;  // a new start after the drop
  output_.push_back(byte);
  outputTimes_.push_back(clock_.elapsedMs());
  // Called after the byte is stored, so the count includes it.
  if (onByte_) onByte_(output_.size(), byte);
}

std::uint8_t SimulatedPrinter::status() {
  ++statusCalls_;
  if (!statusScript_.empty()) return next(statusScript_, status_);
  if (clock_.elapsedMs() < busyUntil_) return busyStatus_;
  return status_;
}

std::uint8_t SimulatedPrinter::initialise() {
  ++initialisations_;
  initialiseTimes_.push_back(clock_.elapsedMs());
  // Counts as a status call too and uses up a scripted status answer if there is one.
  return status();
}

std::uint8_t SimulatedPrinter::print(std::uint8_t byte) {
  ++printCalls_;
  const std::uint8_t answer = next(printScript_, printStatus_);
  using namespace printer_status;
  // 0xD0 passes, while 0x18 fails on its error bit.
  if ((answer & (kOutOfPaper | kSelected | kIoError)) == kSelected) capture(byte);
  return answer;
}

std::uint8_t SimulatedPrinter::lineStatus() {
  ++lineStatusCalls_;
  std::uint8_t answer = next(lineScript_, lineStatus_);
  // The bit is added to scripted answers as well.
  if (characterWaiting()) answer |= line_status::kDataReady;
  return answer;
}

std::uint8_t SimulatedPrinter::receive(std::uint8_t& character) {
  character = 0;
  // Uses the steady line status, so scripted line answers are left for lineStatus.
  if (!characterWaiting()) return static_cast<std::uint8_t>(lineStatus_ | line_status::kTimeOut);
  const Sent sent = received_.front();
  received_.pop_front();
  character = sent.character;
  std::uint8_t answer = static_cast<std::uint8_t>(lineStatus_ | sent.errors);
  // Tells of a further character, as the one being returned has already left the queue.
  if (characterWaiting()) answer |= line_status::kDataReady;
  return answer;
}

std::uint8_t SimulatedPrinter::send(std::uint8_t byte) {
  ++sendCalls_;
  const std::uint8_t answer = next(sendScript_, lineStatus_);
  if ((answer & line_status::kTimeOut) == 0) capture(byte);
  return answer;
}

}  // namespace platform::testing
