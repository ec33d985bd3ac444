/*
 * Hands a job to a USB printer one byte at a time and answers with printer status bytes. The
 * device is opened on first need: startJob() ignores a failed open, and status() and print() try
 * again while it is closed, even after endJob().
 */
#include "platform/ports/usb_printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "platform/ports/status_translation.h"

namespace platform::ports {
namespace {

constexpr int kByteWaitMs = 1000;

}  // namespace

void UsbPrinterPort::startJob() { ensureOpen(); }

bool UsbPrinterPort::endJob() { return device_.reset() == 0; }

bool UsbPrinterPort::ensureOpen() {
  if (device_.open()) return true;
  device_ = Descriptor(::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  return device_.open();
}

std::uint8_t UsbPrinterPort::status() {
  if (!ensureOpen()) return printer_status::kFailed;
  int raw = 0;
  if (::ioctl(device_.get(), LPGETSTATUS, &raw) != 0) return printer_status::kFailed;
  const short events = pollNow(device_.get(), POLLOUT);
  if ((events & (POLLERR | POLLHUP | POLLNVAL)) != 0) return printer_status::kFailed;
  return pcStatusFromUsb(raw, (events & POLLOUT) != 0);
}

std::uint8_t UsbPrinterPort::print(std::uint8_t byte) {
  if (!ensureOpen()) return printer_status::kFailed;
  const int error = writeByte(device_.get(), byte, kByteWaitMs);
  // EAGAIN means the wait ran out, not that the write failed; it is tested first because
  // pcStatusFromWriteError() would make it kFailed.
  if (error == EAGAIN) return printer_status::kNotTaken;
  if (error != 0) return pcStatusFromWriteError(error);
  return printer_status::kReady;
}

}  // namespace platform::ports
