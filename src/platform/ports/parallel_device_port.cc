#include "platform/ports/parallel_device_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/ports/status_translation.h"

namespace platform::ports {
namespace {

constexpr int kByteWaitMs = 1000;

}  // namespace

void ParallelDevicePort::startJob() { ensureOpen(); }

bool ParallelDevicePort::endJob() { return device_.reset() == 0; }

bool ParallelDevicePort::ensureOpen() {
  if (device_.open()) return true;
  device_ = Descriptor(::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  return device_.open();
}

std::uint8_t ParallelDevicePort::status() {
  if (!ensureOpen()) return printer_status::kFailed;
  int raw = 0;
  if (::ioctl(device_.get(), LPGETSTATUS, &raw) != 0) return printer_status::kFailed;
  return pcStatusFromParport(raw);
}

std::uint8_t ParallelDevicePort::initialise() {
  if (!ensureOpen()) return printer_status::kFailed;
  if (::ioctl(device_.get(), LPRESET) != 0) return printer_status::kFailed;
  return status();
}

std::uint8_t ParallelDevicePort::print(std::uint8_t byte) {
  if (!ensureOpen()) return printer_status::kFailed;
  const int error = writeByte(device_.get(), byte, kByteWaitMs);
  // A byte the driver took is delivered, whatever the lines show a moment
  // later: the engine must not send it again. The next status tells.
  if (error == 0) return printer_status::kReady;
  if (error == EAGAIN) return printer_status::kNotTaken;
  const std::uint8_t now = status();
  // The driver refused the byte (it says "out of paper" or "off line" by
  // ENOSPC and EIO) while the register already looks well again.
  return taken(now) ? static_cast<std::uint8_t>(now | printer_status::kIoError) : now;
}

}  // namespace platform::ports
