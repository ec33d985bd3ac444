// The program's terminal: what main() creates first and destroys last.
#pragma once

#include <memory>

#include "platform/key_source.h"
#include "platform/presenter.h"
#include "platform/terminal/curses_screen.h"

namespace platform::terminal {

// Owns the terminal session (locale, signal handlers, saved modes, the
// curses screen), the presenter and the key source over standard input and
// output. Construct it after the command line has been parsed and before
// anything is drawn; its destructor gives the terminal back exactly as it
// was found (so do the handlers on a signal, an uncaught exception and
// exit()). After a termination signal (SIGTERM, SIGHUP, SIGINT and the
// others terminal_session.h lists) the key source throws
// platform::TerminationRequested out of the next key wait.
//
// Throws TerminalUnavailable (what() is a line for the user) when standard
// input or output is not a terminal, or $TERM is unknown or cannot move the
// cursor; nothing is changed or sent then.
class Terminal {
 public:
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Presenter& presenter();
  KeySource& keys();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform::terminal
