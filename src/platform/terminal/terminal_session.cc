#include "platform/terminal/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>

#include "platform/terminal/terminfo.h"

namespace platform::terminal {
namespace {

// Signals that ask the program to end, or that nobody here expects and whose
// default action would end it without giving the terminal back: each sets
// the termination flag and the program shuts down normally. The real-time
// signals (SIGRTMIN..SIGRTMAX, known only at run time) are among them.
constexpr std::array kTerminationSignals = {SIGTERM, SIGHUP,    SIGINT,  SIGUSR1, SIGUSR2,  SIGALRM,
                                            SIGVTALRM, SIGPROF, SIGPWR, SIGIO,   SIGSTKFLT};
// Signals of a fault (or asking for a core dump): the terminal is given
// back at once and the signal takes its course.
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,  SIGABRT,
                                      SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
// Room for every signal number (the fixed ones, SIGPIPE and the real-time ones).
constexpr std::size_t kHandledCount = 64;
constexpr std::size_t kRestoreCapacity = 256;
constexpr std::size_t kAltStackSize = 64 * 1024;

// What the signal handlers, the terminate handler and the exit handler need:
// the program's one mutable global. Written by the session's constructor
// and destructor; the handlers only read it and set the flags.
struct SessionGlobals {
  volatile std::sig_atomic_t terminationSignal = 0;
  volatile std::sig_atomic_t open = 0;       // a session holds the terminal
  volatile std::sig_atomic_t givenBack = 1;  // the terminal is as it was found
  int outputFd = -1;
  int modesFd = -1;
  bool haveModes = false;
  termios modes{};
  std::array<char, kRestoreCapacity> restoreText{};
  std::size_t restoreLength = 0;
  // The terminal's cursor-style reset (Se), sent only once a style was.
  volatile std::sig_atomic_t cursorStyleSent = 0;
  std::array<char, kRestoreCapacity> styleResetText{};
  std::size_t styleResetLength = 0;
  std::array<int, kHandledCount> handledSignals{};
  std::array<bool, kHandledCount> installed{};
  std::array<struct sigaction, kHandledCount> previous{};
  std::terminate_handler previousTerminate = nullptr;
  bool exitHandlerRegistered = false;
  bool altStackInstalled = false;
  stack_t previousAltStack{};
  alignas(16) std::array<char, kAltStackSize> altStack{};
};

SessionGlobals globals;

// Async-signal-safe: write() and tcsetattr() only.
void writeAll(const char* text, std::size_t length) {
  std::size_t written = 0;
  while (globals.outputFd >= 0 && written < length) {
    const ssize_t n = write(globals.outputFd, text + written, length - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
}

void giveBackNow() {
  if (globals.givenBack != 0) return;
  globals.givenBack = 1;
  const int savedErrno = errno;
  writeAll(globals.restoreText.data(), globals.restoreLength);
  if (globals.cursorStyleSent != 0) writeAll(globals.styleResetText.data(), globals.styleResetLength);
  if (globals.haveModes) tcsetattr(globals.modesFd, TCSANOW, &globals.modes);
  errno = savedErrno;
}

std::size_t slotOf(int signal) {
  for (std::size_t i = 0; i < kHandledCount; ++i) {
    if (globals.handledSignals[i] == signal) return i;
  }
  return kHandledCount;
}

extern "C" void onTerminationSignal(int signal) {
  if (globals.terminationSignal == 0) globals.terminationSignal = signal;
}

extern "C" void onCrashSignal(int signal) {
  giveBackNow();
  // The handler that was there before (normally the default action) takes
  // the signal again, once this one returns.
  const std::size_t slot = slotOf(signal);
  if (slot < kHandledCount) {
    sigaction(signal, &globals.previous[slot], nullptr);
  } else {
    std::signal(signal, SIG_DFL);
  }
  raise(signal);
}

extern "C" void onExit() { giveBackNow(); }

[[noreturn]] void onTerminate() {
  giveBackNow();
  if (globals.previousTerminate != nullptr) globals.previousTerminate();
  std::abort();
}

void chooseLocale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr) return;
  }
}

void installHandlers() {
  std::size_t slot = 0;
  auto install = [&slot](int signal, void (*handler)(int), int flags, bool evenIfIgnored) {
    if (slot == kHandledCount) return;
    globals.handledSignals[slot] = signal;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    globals.previous[slot] = old;
    // A signal ignored at start stays ignored (nohup, a background job).
    const bool ignored = (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN;
    globals.installed[slot] = (evenIfIgnored || !ignored) && sigaction(signal, &action, nullptr) == 0;
    ++slot;
  };
  // Without SA_RESTART, so that a blocked read returns at once.
  for (const int signal : kTerminationSignals) install(signal, onTerminationSignal, 0, false);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) install(signal, onTerminationSignal, 0, false);
  // On their own stack, so a stack overflow can still give the terminal back.
  for (const int signal : kCrashSignals) install(signal, onCrashSignal, SA_ONSTACK, false);
  // A write to a pipe nobody reads fails with EPIPE, a write error like any
  // other, instead of ending the program.
  install(SIGPIPE, SIG_IGN, 0, true);
  for (; slot < kHandledCount; ++slot) globals.handledSignals[slot] = 0;
}

void removeHandlers() {
  for (std::size_t slot = 0; slot < kHandledCount; ++slot) {
    if (globals.installed[slot])
      sigaction(globals.handledSignals[slot], &globals.previous[slot], nullptr);
    globals.installed[slot] = false;
  }
}

void installAltStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t ours{};
  ours.ss_sp = globals.altStack.data();
  ours.ss_size = globals.altStack.size();
  globals.previousAltStack = current;
  globals.altStackInstalled = sigaltstack(&ours, nullptr) == 0;
}

void removeAltStack() {
  if (!globals.altStackInstalled) return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  sigaltstack(&off, nullptr);
  globals.altStackInstalled = false;
}

// What puts the terminal's output side back: normal video, the normal
// cursor, keypad mode off, meta mode off (ncurses turned it on), the normal
// screen. The cursor-style reset goes separately, only if a style was sent.
std::string restoreStrings() {
  std::string text = stringCapability("sgr0") + stringCapability("cnorm") + stringCapability("rmkx");
  if (!stringCapability("smm").empty()) text += stringCapability("rmm");
  return text + stringCapability("rmcup");
}

std::string styleReset() { return stringCapability("Ss").empty() ? std::string() : stringCapability("Se"); }

void keep(std::array<char, kRestoreCapacity>& store, std::size_t& length, const std::string& text) {
  length = 0;
  if (text.size() > store.size()) return;
  std::memcpy(store.data(), text.data(), text.size());
  length = text.size();
}

}  // namespace

bool terminationSignalled() { return globals.terminationSignal != 0; }

int terminationSignal() { return globals.terminationSignal; }

void noteCursorStyleSent() { globals.cursorStyleSent = 1; }

void endBySignal(int signal) {
  std::fflush(nullptr);
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

TerminalSession::TerminalSession(const TerminalStreams& streams) {
  if (globals.open != 0) throw std::logic_error("a terminal session is already open");
  std::FILE* input = streams.input != nullptr ? streams.input : stdin;
  std::FILE* output = streams.output != nullptr ? streams.output : stdout;
  if (isatty(fileno(input)) == 0 || isatty(fileno(output)) == 0) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  chooseLocale();

  globals.terminationSignal = 0;
  globals.cursorStyleSent = 0;
  globals.modesFd = fileno(input);
  globals.haveModes = tcgetattr(globals.modesFd, &globals.modes) == 0;
  globals.outputFd = fileno(output);
  globals.restoreLength = 0;
  installAltStack();
  installHandlers();
  try {
    screen_ = std::make_unique<CursesScreen>(streams);
  } catch (...) {
    removeHandlers();
    removeAltStack();
    if (globals.haveModes) tcsetattr(globals.modesFd, TCSANOW, &globals.modes);
    throw;
  }
  keep(globals.restoreText, globals.restoreLength, restoreStrings());
  keep(globals.styleResetText, globals.styleResetLength, styleReset());
  globals.previousTerminate = std::set_terminate(onTerminate);
  if (!globals.exitHandlerRegistered) {
    globals.exitHandlerRegistered = std::atexit(onExit) == 0;
  }
  globals.givenBack = 0;
  globals.open = 1;
}

TerminalSession::~TerminalSession() {
  screen_->makeCurrent();
  const std::string metaOff = stringCapability("smm").empty() ? std::string() : stringCapability("rmm");
  screen_->end();
  std::fflush(nullptr);
  writeAll(metaOff.data(), metaOff.size());
  if (globals.cursorStyleSent != 0) writeAll(globals.styleResetText.data(), globals.styleResetLength);
  if (globals.haveModes) tcsetattr(globals.modesFd, TCSADRAIN, &globals.modes);
  globals.givenBack = 1;
  std::set_terminate(globals.previousTerminate);
  removeHandlers();
  removeAltStack();
  screen_.reset();
  globals.open = 0;
}

}  // namespace platform::terminal
