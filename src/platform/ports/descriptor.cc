#include "platform/ports/descriptor.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace platform::ports {

int Descriptor::reset() {
  if (fd_ < 0) return 0;
  // After a close interrupted by a signal the descriptor is gone all the
  // same on Linux: it is never closed twice.
  const int result = ::close(fd_);
  fd_ = -1;
  return result;
}

short pollNow(int fd, short events) { return pollFor(fd, events, 0); }

short pollFor(int fd, short events, int milliseconds) {
  pollfd entry{fd, events, 0};
  const std::int64_t deadline = steadyMs() + milliseconds;
  for (;;) {
    const int left = static_cast<int>(std::max<std::int64_t>(0, deadline - steadyMs()));
    const int ready = ::poll(&entry, 1, left);
    if (ready > 0) return entry.revents;
    if (ready == 0) return 0;
    if (errno != EINTR) return POLLERR;
  }
}

int writeByte(int fd, std::uint8_t byte, int waitMs) {
  const std::int64_t deadline = steadyMs() + waitMs;
  for (;;) {
    const ssize_t written = ::write(fd, &byte, 1);
    if (written == 1) return 0;
    if (written == 0) return ENOSPC;  // a file that takes nothing is full
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    const std::int64_t left = deadline - steadyMs();
    if (left <= 0) return EAGAIN;
    // A device without poll (the parallel lp driver) answers at once;
    // the pause keeps such a wait from spinning.
    if ((pollFor(fd, POLLOUT, static_cast<int>(left)) & POLLOUT) == 0) return EAGAIN;
    sleepMs(1);
  }
}

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void sleepMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace platform::ports
