#include "platform/ports/file_port.h"

#include <fcntl.h>
#include <poll.h>

#include <cerrno>

#include "platform/ports/status_translation.h"

namespace platform::ports {
namespace {

// A byte a full pipe or device does not take within this time fails.
constexpr int kByteWaitMs = 1000;

}  // namespace

void FilePort::startJob() { ensureOpen(); }

bool FilePort::endJob() { return file_.reset() == 0; }

bool FilePort::ensureOpen() {
  if (file_.open()) return true;
  // Non-blocking, so that a named pipe without a reader fails at once
  // instead of holding the program; a regular file is not affected.
  file_ = Descriptor(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  return file_.open();
}

std::uint8_t FilePort::status() {
  if (!ensureOpen()) return printer_status::kFailed;
  const short events = pollNow(file_.get(), POLLOUT);
  if ((events & (POLLERR | POLLNVAL)) != 0) return printer_status::kFailed;
  return (events & POLLOUT) != 0 ? printer_status::kReady : printer_status::kBusy;
}

std::uint8_t FilePort::print(std::uint8_t byte) {
  if (!ensureOpen()) return printer_status::kFailed;
  const int error = writeByte(file_.get(), byte, kByteWaitMs);
  if (error == 0) return printer_status::kReady;
  if (error == EAGAIN) return printer_status::kNotTaken;
  return pcStatusFromWriteError(error);
}

}  // namespace platform::ports
