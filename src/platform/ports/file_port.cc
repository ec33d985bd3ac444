#include "platform/ports/file_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ports/status_translation.h"

namespace platform::ports {
namespace {

// A byte a full pipe or device does not take within this time fails.
constexpr int kByteWaitMs = 1000;
// Bytes a regular file or /dev/null takes before they are written.
constexpr std::size_t kBufferBytes = 64 * 1024;

// A regular file, or the null device (character device 1, 3): targets whose
// writes never wait, so the bytes can go in blocks.
bool takesBlocks(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  if (S_ISREG(info.st_mode)) return true;
  return S_ISCHR(info.st_mode) && major(info.st_rdev) == 1 && minor(info.st_rdev) == 3;
}

}  // namespace

FilePort::~FilePort() {
  if (file_.open()) flush();
}

void FilePort::startJob() { ensureOpen(); }

bool FilePort::endJob() {
  const bool written = !file_.open() || flush() == 0;
  buffer_.clear();
  buffered_ = false;
  return file_.reset() == 0 && written;
}

int FilePort::flush() {
  std::size_t done = 0;
  int error = 0;
  while (done < buffer_.size()) {
    const ssize_t written = ::write(file_.get(), buffer_.data() + done, buffer_.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    error = written == 0 ? ENOSPC : errno;
    break;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(done));
  return error;
}

bool FilePort::ensureOpen() {
  if (file_.open()) return true;
  // Non-blocking, so that a named pipe without a reader fails at once
  // instead of holding the program; a regular file is not affected.
  file_ = Descriptor(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  if (!file_.open()) return false;
  buffered_ = takesBlocks(file_.get());
  if (buffered_) buffer_.reserve(kBufferBytes);
  return true;
}

std::uint8_t FilePort::status() {
  if (!ensureOpen()) return printer_status::kFailed;
  if (buffered_) return printer_status::kReady;  // such a file is never busy
  const short events = pollNow(file_.get(), POLLOUT);
  if ((events & (POLLERR | POLLNVAL)) != 0) return printer_status::kFailed;
  return (events & POLLOUT) != 0 ? printer_status::kReady : printer_status::kBusy;
}

std::uint8_t FilePort::print(std::uint8_t byte) {
  if (!ensureOpen()) return printer_status::kFailed;
  if (buffered_) {
    if (buffer_.size() >= kBufferBytes) {
      const int error = flush();
      if (error != 0) return pcStatusFromWriteError(error);
    }
    buffer_.push_back(byte);
    return printer_status::kReady;
  }
  const int error = writeByte(file_.get(), byte, kByteWaitMs);
  if (error == 0) return printer_status::kReady;
  if (error == EAGAIN) return printer_status::kNotTaken;
  return pcStatusFromWriteError(error);
}

}  // namespace platform::ports
