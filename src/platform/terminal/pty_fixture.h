// Test support: a pseudo-terminal whose slave side the code under test uses
// as its terminal, while the test types into and reads from the master. A
// thread keeps reading the master (a pty holds only a few kilobytes, and a
// paint that fills it would block); a Pty for a forked child has none, and
// the parent reads with readSome() instead.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace platform::terminal::testing {

class Pty {
 public:
  enum class Reading { Thread, ByHand };

  explicit Pty(int rows = 25, int columns = 80, Reading reading = Reading::Thread) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty");
    input_ = fdopen(dup(slave_), "r");
    output_ = fdopen(dup(slave_), "w");
    if (reading == Reading::Thread) {
      reader_ = std::thread([this] {
        while (!stopping_ && readSome(50)) {
        }
      });
    }
  }
  ~Pty() {
    stopping_ = true;
    if (reader_.joinable()) reader_.join();
    std::fclose(input_);
    std::fclose(output_);
    close(slave_);
    if (master_ >= 0) close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  std::FILE* input() const { return input_; }
  std::FILE* output() const { return output_; }
  int slave() const { return slave_; }
  int master() const { return master_; }

  // What a user types.
  void type(std::string_view bytes) const {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write to the pty");
    }
  }

  void resize(int rows, int columns) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Everything written to the terminal since the last call: a marker is
  // written behind it, and the master is read up to the marker.
  std::string takeOutput() {
    static constexpr std::string_view kMarker = "\x01<end of output>\x01";
    if (write(slave_, kMarker.data(), kMarker.size()) != static_cast<ssize_t>(kMarker.size())) {
      throw std::runtime_error("write marker");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::unique_lock lock(mutex_);
    std::size_t at = pending_.find(kMarker);
    while (at == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline)
        throw std::runtime_error("no marker from the pty");
      if (reader_.joinable()) {
        arrived_.wait_for(lock, std::chrono::milliseconds(100));
      } else {
        lock.unlock();
        readSome(100);
        lock.lock();
      }
      at = pending_.find(kMarker);
    }
    std::string taken = pending_.substr(0, at);
    pending_.erase(0, at + kMarker.size());
    return taken;
  }

  // The terminal's other end goes away (the user closes the window).
  void hangUp() {
    stopping_ = true;
    if (reader_.joinable()) reader_.join();
    close(master_);
    master_ = -1;
  }

  // Reads what the master has, waiting at most timeoutMs for the first byte;
  // false at end of file or error.
  bool readSome(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    {
      std::lock_guard lock(mutex_);
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
    arrived_.notify_all();
    return true;
  }
  std::string received() {
    std::lock_guard lock(mutex_);
    return pending_;
  }

  termios modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::FILE* input_ = nullptr;
  std::FILE* output_ = nullptr;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string pending_;
  std::atomic<bool> stopping_ = false;
  std::thread reader_;
};

inline bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace platform::terminal::testing
