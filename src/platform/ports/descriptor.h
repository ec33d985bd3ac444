// What the port implementations share: an owned file descriptor and short,
// bounded waits on one.
#pragma once

#include <cstdint>

namespace platform::ports {

// Owns one open file descriptor, closed at the end.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor; the answer is close()'s (0, or -1 with errno), 0 when none was open.
  int reset();

 private:
  int fd_ = -1;
};

// The poll() events of fd that are there now (0 for none, POLLNVAL for a bad descriptor).
short pollNow(int fd, short events);

// Waits up to milliseconds for one of events on fd; the events that came (0 when none did).
short pollFor(int fd, short events, int milliseconds);

// Writes one byte to a non-blocking descriptor, waiting up to waitMs for room
// while the descriptor answers EAGAIN. 0 when written; otherwise the errno of
// the failure, EAGAIN when there was no room in time.
int writeByte(int fd, std::uint8_t byte, int waitMs);

// Milliseconds of a steady clock, for the bounded waits.
std::int64_t steadyMs();

// Sleeps about milliseconds.
void sleepMs(int milliseconds);

}  // namespace platform::ports
