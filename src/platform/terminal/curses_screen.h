// One ncurses screen over a pair of streams, in the input modes the program
// needs. The presenter draws on it and the key source reads from it.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

struct screen;  // ncurses' SCREEN

namespace platform::terminal {

// Thrown when the terminal cannot be used: input or output is not a
// terminal, or its type has no terminal description or no cursor
// addressing. what() is one line for
// the user.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The streams a screen runs over. The caller keeps them open for the
// screen's lifetime and closes them afterwards.
struct TerminalStreams {
  std::FILE* input = nullptr;   // none: standard input
  std::FILE* output = nullptr;  // none: standard output
  std::string type;             // empty: $TERM
  // A size to assume instead of asking the terminal (for output that is
  // not a terminal, as in a benchmark); 0 asks the terminal.
  int rows = 0;
  int columns = 0;
};

class CursesScreen {
 public:
  // Opens the screen with newterm and sets raw, noecho, nonl, keypad and
  // meta, and an Esc delay of 25 ms unless the user set ESCDELAY. Nothing
  // is drawn yet. Throws TerminalUnavailable, having sent nothing, when the
  // type is unknown or has no cursor addressing (cup), as "dumb".
  explicit CursesScreen(const TerminalStreams& streams);
  // Ends curses mode if end() has not, and frees the screen.
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // Makes this the screen the curses calls of the presenter and key source
  // act on. Every member of those does this first.
  void makeCurrent();

  // Ends curses mode (endwin): the terminal modes ncurses found come back,
  // the alternate screen and keypad mode are left. Once; later calls do
  // nothing.
  void end();
  bool ended() const { return ended_; }

  // The Esc delay in milliseconds: how long a lone Esc waits for more.
  int escapeDelay() const { return escapeDelay_; }

  int inputDescriptor() const { return inputFd_; }
  int outputDescriptor() const { return outputFd_; }

 private:
  struct screen* screen_ = nullptr;
  int inputFd_ = -1;
  int outputFd_ = -1;
  int escapeDelay_ = 25;
  bool ended_ = false;
};

}  // namespace platform::terminal
