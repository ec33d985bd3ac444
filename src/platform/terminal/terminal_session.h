// The process's hold on its terminal: locale, signal handlers, the saved
// terminal modes, and the curses screen, given back on every way out.
#pragma once

#include <memory>

#include "platform/terminal/curses_screen.h"

namespace platform::terminal {

// True once a termination signal (see below) has arrived while a session
// was open. Safe to call from anywhere; the key source asks it before every
// wait.
bool terminationSignalled();

// The termination signal that arrived while the last session was open (the
// first, if several did); 0 when none did. Kept after the session has
// closed, until the next one opens: main() asks it once the terminal is
// back, to end the process by it.
int terminationSignal();

// Ends the process by signal: the default action back, the signal unblocked
// and raised, so that the parent sees the process killed by it (status
// 128 + signal in a shell). Call it once the terminal has been given back.
// Returns only when the default action of signal does not end a process.
void endBySignal(int signal);

// The presenter calls it when it has sent the terminal a cursor style (Ss):
// only then does the session send the style reset (Se) when it gives the
// terminal back, so that a user's own cursor style survives a run that
// never showed the cursor.
void noteCursorStyleSent();

// At most one session exists at a time; it owns the process-wide state that
// signal handlers need (the one mutable global of the program, in
// terminal_session.cc).
//
// Opening, in this order:
// 1. setlocale(LC_ALL, ""); when the locale's character set is not UTF-8,
//    LC_CTYPE alone becomes C.UTF-8 so the terminal can draw the glyphs,
//    while dates, numbers and the rest keep the user's locale.
// 2. The terminal modes (termios) of the input are saved.
// 3. Handlers, for every signal whose default action ends a process
//    (SIGKILL and SIGSTOP aside):
//    - SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
//      SIGPROF, SIGPWR, SIGIO, SIGSTKFLT and the real-time signals (each
//      unless it was ignored at start, as under nohup) set the termination
//      flag (without SA_RESTART, so a blocked read returns); the program
//      then shuts down normally.
//    - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT (and SIGQUIT, SIGTRAP,
//      SIGSYS, SIGXCPU, SIGXFSZ, which also end a process with a core dump)
//      write the precomputed restore strings (sgr0, cnorm, rmkx, rmm where
//      the terminal has meta mode, rmcup, and the cursor-style reset if a
//      style was sent), put the saved modes back and re-raise the signal
//      with the handler that was there before (the default action,
//      normally).
//    - SIGPIPE is ignored: a write to a pipe nobody reads fails with EPIPE,
//      a write error, instead of ending the program.
//    An uncaught exception (std::set_terminate) and exit() without the
//    destructor (atexit) do the same restore as a crash. Installed before
//    the curses screen opens, so ncurses does not put its own in their
//    place.
// 4. The curses screen opens over the streams.
//
// Failure: throws TerminalUnavailable when input or output is not a
// terminal, or the terminal type is unknown or cannot move the cursor (as
// "dumb"); handlers and modes are then as they were and nothing has been
// written to the terminal. Throws std::logic_error when a session is already open.
class TerminalSession {
 public:
  explicit TerminalSession(const TerminalStreams& streams = {});
  // Gives the terminal back: ends curses mode, turns meta mode off, resets
  // the cursor style if one was sent, restores the saved modes exactly and
  // puts the previous signal handlers back.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  CursesScreen& screen() { return *screen_; }

 private:
  std::unique_ptr<CursesScreen> screen_;
};

}  // namespace platform::terminal
