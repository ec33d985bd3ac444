// The process's hold on its terminal: locale, signal handlers, the saved
// terminal modes, and the curses screen, given back on every way out.
#pragma once

#include <memory>

#include "platform/terminal/curses_screen.h"

namespace platform::terminal {

// True once SIGTERM, SIGHUP or SIGINT has arrived while a session was open.
// Safe to call from anywhere; the key source asks it before every wait.
bool terminationSignalled();

// At most one session exists at a time; it owns the process-wide state that
// signal handlers need (the one mutable global of the program, in
// terminal_session.cc).
//
// Opening, in this order:
// 1. setlocale(LC_ALL, ""); when the locale's character set is not UTF-8,
//    LC_CTYPE alone becomes C.UTF-8 so the terminal can draw the glyphs,
//    while dates, numbers and the rest keep the user's locale.
// 2. The terminal modes (termios) of the input are saved.
// 3. Handlers: SIGTERM, SIGHUP and SIGINT (each unless it was ignored at
//    start, as under nohup) set the termination flag (without
//    SA_RESTART, so a blocked read returns). SIGSEGV, SIGBUS, SIGFPE,
//    SIGILL, SIGABRT (and SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ, which
//    also end a process with a core dump) write the precomputed restore
//    strings (sgr0, cnorm, the cursor-style reset, rmkx, rmcup), put the
//    saved modes back and re-raise the signal with the handler that was
//    there before (the default action, normally). An uncaught exception
//    (std::set_terminate) and exit() without the destructor (atexit) do the
//    same restore. Installed before the curses screen opens, so ncurses does
//    not put its own in their place.
// 4. The curses screen opens over the streams.
//
// Failure: throws TerminalUnavailable when input or output is not a
// terminal or the terminal type is unknown; handlers and modes are then as
// they were. Throws std::logic_error when a session is already open.
class TerminalSession {
 public:
  explicit TerminalSession(const TerminalStreams& streams = {});
  // Gives the terminal back: ends curses mode, resets the cursor style,
  // restores the saved modes exactly and puts the previous signal handlers
  // back.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  CursesScreen& screen() { return *screen_; }

 private:
  std::unique_ptr<CursesScreen> screen_;
};

}  // namespace platform::terminal
