// The keyboard as PC keys, read from a curses screen.
#pragma once

#include <chrono>
#include <deque>
#include <functional>

#include "platform/key_source.h"
#include "platform/terminal/curses_screen.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_presenter.h"

namespace platform::terminal {

// Reads the terminal byte by byte (wgetch, so UTF-8 reaches the decoder as
// bytes) and decodes PC keys with KeyDecoder, using the screen's Esc delay
// to tell a lone Esc from Alt and from a sequence. A resize of the terminal
// makes the presenter repaint everything; it is no key.
//
// Termination: once terminationPending answers true (a termination signal
// has arrived), keyWaiting() answers true, so a loop that polls for a key
// goes on to take it, and waitForKey() throws platform::TerminationRequested.
// The same happens when the terminal's input has ended (the terminal is
// gone), instead of a wait that returns at once for ever.
class TerminalKeys final : public KeySource {
 public:
  // screen and presenter outlive the key source. terminationPending is
  // asked before every wait (normally terminationSignalled).
  TerminalKeys(CursesScreen& screen, TerminalPresenter& presenter,
               std::function<bool()> terminationPending);

  // Takes in whatever the terminal has sent, without waiting for more keys
  // (ncurses itself holds an Esc byte up to the Esc delay while it looks
  // for a sequence; a lone Esc is decided once the delay has passed again).
  bool keyWaiting() override;
  // Waits for a key, in waits of at most kPollMilliseconds so that the
  // termination flag is seen even when a read is restarted.
  PcKey waitForKey() override;
  // Waits at most milliseconds for a key and wakes as soon as one is
  // decoded (or termination is pending); the clock is not used.
  bool keyArrivesWithin(std::uint32_t milliseconds, platform::Clock& clock) override;

  static constexpr int kPollMilliseconds = 150;

 private:
  using Clock = std::chrono::steady_clock;

  bool ended() const { return terminationPending_() || inputEnded_; }
  int read(int timeoutMilliseconds);
  // One read of at most limitMilliseconds (less while an Esc waits for its
  // delay): takes the unit it gets, or decides a lone Esc, or counts a read
  // that failed at once.
  void readOnce(int limitMilliseconds);
  void take(int unit);
  void decideIfDelayPassed();
  void collect();

  CursesScreen& screen_;
  TerminalPresenter& presenter_;
  std::function<bool()> terminationPending_;
  KeyDecoder decoder_;
  std::deque<PcKey> keys_;
  Clock::time_point lastUnit_{};
  int quickFailures_ = 0;  // reads in a row that failed at once: the input has ended
  bool inputEnded_ = false;
};

}  // namespace platform::terminal
