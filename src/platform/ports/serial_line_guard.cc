#include "platform/ports/serial_line_guard.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace platform::ports {
namespace {

constexpr std::array kTerminationSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
constexpr std::size_t kSignalCount = kTerminationSignals.size() + kFatalSignals.size();
constexpr std::size_t kPlaces = 8;

struct Place {
  volatile std::sig_atomic_t held = 0;
  int fd = -1;
  termios modes{};
};

// The ports' one mutable global: written under the mutex by the guards,
// read by the handlers (a place's fields are complete before held is set).
struct GuardGlobals {
  std::mutex mutex;  // not taken by the handlers
  int guards = 0;
  std::array<Place, kPlaces> places{};
  std::array<int, kSignalCount> signals{};
  std::array<bool, kSignalCount> installed{};
  std::array<struct sigaction, kSignalCount> previous{};
  std::terminate_handler previousTerminate = nullptr;
  bool exitHandlerRegistered = false;
};

GuardGlobals globals;

// Async-signal-safe: tcsetattr only.
void restoreAll() {
  const int savedErrno = errno;
  for (Place& place : globals.places) {
    if (place.held == 0) continue;
    tcsetattr(place.fd, TCSANOW, &place.modes);
  }
  errno = savedErrno;
}

std::size_t slotOf(int signal) {
  for (std::size_t i = 0; i < kSignalCount; ++i)
    if (globals.signals[i] == signal) return i;
  return kSignalCount;
}

extern "C" void onLineWayOutSignal(int signal) {
  restoreAll();
  // The handler before takes the signal once this one returns.
  const std::size_t slot = slotOf(signal);
  if (slot < kSignalCount) {
    sigaction(signal, &globals.previous[slot], nullptr);
  } else {
    std::signal(signal, SIG_DFL);
  }
  raise(signal);
}

extern "C" void onLineExit() { restoreAll(); }

[[noreturn]] void onTerminate() {
  restoreAll();
  if (globals.previousTerminate != nullptr) globals.previousTerminate();
  std::abort();
}

void installHandlers() {
  std::size_t slot = 0;
  auto install = [&slot](int signal, int flags, bool keepIgnored) {
    globals.signals[slot] = signal;
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    globals.previous[slot] = old;
    const bool ignored = (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN;
    struct sigaction action {};
    action.sa_handler = onLineWayOutSignal;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    globals.installed[slot] = !(keepIgnored && ignored) && sigaction(signal, &action, nullptr) == 0;
    ++slot;
  };
  for (const int signal : kTerminationSignals) install(signal, 0, true);
  // On the alternate stack where there is one (the terminal session's), so
  // a stack overflow still reaches it.
  for (const int signal : kFatalSignals) install(signal, SA_ONSTACK, false);
  globals.previousTerminate = std::set_terminate(onTerminate);
  if (!globals.exitHandlerRegistered) globals.exitHandlerRegistered = std::atexit(onLineExit) == 0;
}

// Puts back the handlers before, where ours is still the one in place: one
// installed over it later keeps its own, and ours, should it come back,
// still passes signals on.
void removeHandlers() {
  for (std::size_t slot = 0; slot < kSignalCount; ++slot) {
    if (!globals.installed[slot]) continue;
    struct sigaction current {};
    sigaction(globals.signals[slot], nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == onLineWayOutSignal)
      sigaction(globals.signals[slot], &globals.previous[slot], nullptr);
    globals.installed[slot] = false;
  }
  if (std::get_terminate() == onTerminate) std::set_terminate(globals.previousTerminate);
}

}  // namespace

LineGuard::LineGuard() {
  std::lock_guard lock(globals.mutex);
  if (globals.guards++ == 0) installHandlers();
}

LineGuard::~LineGuard() {
  release();
  std::lock_guard lock(globals.mutex);
  if (--globals.guards == 0) removeHandlers();
}

bool LineGuard::hold(int fd, const termios& modes) {
  release();
  fd_ = fd;
  modes_ = modes;
  std::lock_guard lock(globals.mutex);
  for (std::size_t i = 0; i < kPlaces; ++i) {
    Place& place = globals.places[i];
    if (place.held != 0) continue;
    place.fd = fd;
    place.modes = modes;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    place.held = 1;
    slot_ = static_cast<int>(i);
    return true;
  }
  unguarded_ = true;
  return false;
}

void LineGuard::release() {
  if (!holding()) return;
  tcsetattr(fd_, TCSANOW, &modes_);
  if (slot_ >= 0) {
    std::lock_guard lock(globals.mutex);
    globals.places[static_cast<std::size_t>(slot_)].held = 0;
  }
  slot_ = -1;
  unguarded_ = false;
  fd_ = -1;
}

int heldLineCount() {
  std::lock_guard lock(globals.mutex);
  int count = 0;
  for (const Place& place : globals.places) count += place.held != 0 ? 1 : 0;
  return count;
}

}  // namespace platform::ports
