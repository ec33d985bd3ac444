#include "platform/terminal/terminal_keys.h"

#include <curses.h>

#include <algorithm>
#include <utility>

namespace platform::terminal {
namespace {

// A blocking read that fails this many times in a row, each well before its
// time, means the input has ended (end of file or a hung-up terminal).
constexpr int kQuickFailuresForEnd = 10;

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
  decideIfDelayPassed();
  return !keys_.empty();
}

PcKey TerminalKeys::waitForKey() {
  for (;;) {
    if (ended()) throw TerminationRequested();
    if (!keys_.empty()) {
      const PcKey key = keys_.front();
      keys_.pop_front();
      return key;
    }
    int wait = kPollMilliseconds;
    if (decoder_.pending()) {
      const auto since =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastUnit_);
      wait = std::max(0, screen_.escapeDelay() - static_cast<int>(since.count()));
    }
    const auto start = Clock::now();
    const int unit = read(wait);
    if (unit != ERR) {
      quickFailures_ = 0;
      take(unit);
      continue;
    }
    decideIfDelayPassed();
    if (wait == kPollMilliseconds && Clock::now() - start < std::chrono::milliseconds(wait / 2)) {
      inputEnded_ = ++quickFailures_ >= kQuickFailuresForEnd;
    } else {
      quickFailures_ = 0;
    }
  }
}

}  // namespace platform::terminal
