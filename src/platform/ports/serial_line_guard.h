// Serial lines whose modes a print job changed are put back on every way
// out of the program, as the terminal is: at the end of the job, when the
// port ends, at exit(), on an uncaught exception, on a fatal signal and on
// a signal that ends the process.
//
// The record of those lines is the ports' one mutable global (in
// serial_line_guard.cc), read by the signal handlers. Handlers are
// installed while at least one LineGuard exists, for the termination
// signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM;
// each unless ignored, as under nohup) and the fatal ones (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ): they
// put every held line back, then pass the signal on to the handler that
// was there before (the default action normally). Installed before the
// terminal session opens (main() makes the ports first), they are that
// session's "handler before": a crash gives back the terminal first, then
// the lines; while the session is open a termination signal only sets its
// flag, the program shuts down, and the ports' ends put the lines back.
#pragma once

#include <termios.h>

namespace platform::ports {

class LineGuard {
 public:
  // The first guard in the process installs the handlers (and, once, the
  // exit handler); the last one's end removes those still in place.
  LineGuard();
  // Puts the line back if it is still held.
  ~LineGuard();
  LineGuard(const LineGuard&) = delete;
  LineGuard& operator=(const LineGuard&) = delete;

  // From now on the way-out handlers put fd back to modes. false when every
  // place is taken (more than eight lines held at once): the line is then
  // put back only by release() and the guard's end.
  bool hold(int fd, const termios& modes);
  // Puts the held line back (tcsetattr, at once) and stops holding it.
  void release();
  bool holding() const { return slot_ >= 0 || unguarded_; }

 private:
  int slot_ = -1;
  bool unguarded_ = false;
  int fd_ = -1;
  termios modes_{};
};

// For tests: how many lines are held now.
int heldLineCount();

}  // namespace platform::ports
