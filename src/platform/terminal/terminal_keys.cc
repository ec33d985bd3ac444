/*
 * Turns what wgetch() returns into PC keys. read() fetches one unit, take() repaints on a resize
 * or feeds the decoder, and collect() moves decoded keys to keys_, from which waitForKey() hands
 * them out in order. lastUnit_ times a pending Esc, and a run of early read failures sets
 * inputEnded_, which ends waiting just as a termination signal does.
 */
#include "platform/terminal/terminal_keys.h"

#include <curses.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace platform::terminal {
namespace {

// A blocking read that fails this many times in a row, each well before its
// time, means the input has ended (end of file or a hung-up terminal).
constexpr int kQuickFailuresForEnd = 10;
// Reads shorter than this are too short to tell an early failure apart.
constexpr int kShortestTimedRead = 20;

}  // namespace

TerminalKeys::TerminalKeys(CursesScreen& screen, TerminalPresenter& presenter,
                           std::function<bool()> terminationPending)
    : screen_(screen), presenter_(presenter), terminationPending_(std::move(terminationPending)) {}

int TerminalKeys::read(int timeoutMilliseconds) {
  screen_.makeCurrent();
  wtimeout(stdscr, timeoutMilliseconds);
  return wgetch(stdscr);
}

void TerminalKeys::take(int unit) {
  if (unit == KEY_RESIZE) {
    presenter_.repaintAll();
    return;
  }
  decoder_.feed(unit);
  lastUnit_ = Clock::now();
  collect();
}

void TerminalKeys::collect() {
  while (decoder_.hasKey()) keys_.push_back(decoder_.takeKey());
}

void TerminalKeys::decideIfDelayPassed() {
  if (decoder_.pending() &&
      Clock::now() - lastUnit_ >= std::chrono::milliseconds(screen_.escapeDelay())) {
    decoder_.escapeDelayPassed();
    collect();
  }
}

bool TerminalKeys::keyWaiting() {
  if (ended()) return true;
  if (!keys_.empty()) return true;
  for (int unit = read(0); unit != ERR; unit = read(0)) take(unit);
  // Only after the drain, so that bytes already received join a pending Esc before it can be ruled
  // a lone one.
  decideIfDelayPassed();
  return !keys_.empty();
}

void TerminalKeys::readOnce(int limitMilliseconds) {
  int wait = limitMilliseconds;
  if (decoder_.pending()) {
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastUnit_);
    // With an Esc delay of 100 and 30 ms gone, a limit of 150 becomes 70; past the delay the read
    // only polls.
    wait = std::clamp(screen_.escapeDelay() - static_cast<int>(since.count()), 0, wait);
  }
  const auto start = Clock::now();
  const int unit = read(wait);
  if (unit != ERR) {
    quickFailures_ = 0;
    take(unit);
    return;
  }
  decideIfDelayPassed();
  // Waits cut short for an Esc prove nothing and reset the count. An uncut wait of 150 ms counts
  // when it fails before 75 ms.
  if (wait == limitMilliseconds && wait >= kShortestTimedRead &&
      Clock::now() - start < std::chrono::milliseconds(wait / 2)) {
    inputEnded_ = ++quickFailures_ >= kQuickFailuresForEnd;
  } else {
    quickFailures_ = 0;
  }
}

PcKey TerminalKeys::waitForKey() {
  for (;;) {
    // Tested before the queue, so keys still queued are not delivered after termination.
    if (ended()) throw TerminationRequested();
    if (!keys_.empty()) {
      const PcKey key = keys_.front();
      keys_.pop_front();
      return key;
    }
    readOnce(kPollMilliseconds);
  }
}

bool TerminalKeys::keyArrivesWithin(std::uint32_t milliseconds, platform::Clock& /*clock*/) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    // Polled before the deadline is tested, so even 0 milliseconds takes in what has arrived.
    if (keyWaiting()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    readOnce(static_cast<int>(std::min<std::int64_t>(left, kPollMilliseconds)));
  }
}

}  // namespace platform::terminal
