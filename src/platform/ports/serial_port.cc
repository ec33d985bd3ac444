#include "platform/ports/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace platform::ports {
namespace {

constexpr int kByteWaitMs = 1000;

termios jobModes(const termios& saved, SerialPort::Use use) {
  termios modes = saved;
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN));
  modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
  modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT));
  if (use == SerialPort::Use::Parallel) modes.c_iflag |= IXON;
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// The driver's output queue is empty, as far as it tells (a pseudo-terminal
// always answers 0: what it took is with the reader already).
int queuedBytes(int fd) {
  int queued = 0;
  return ::ioctl(fd, TIOCOUTQ, &queued) != 0 ? 0 : queued;
}

bool queueEmpty(int fd) { return queuedBytes(fd) == 0; }

// The transmitter takes the next byte while the driver holds fewer than
// this many, as a UART with a 16-byte FIFO does: the line runs at its full
// speed, and a printer's XOFF stops it within as many bytes as it would on
// such a UART.
constexpr int kTransmitterRoom = 16;

constexpr short kLineGone = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

SerialPort::~SerialPort() {
  if (line_.open()) endJob();
}

bool SerialPort::ensureOpen() {
  if (line_.open()) return true;
  line_ = Descriptor(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!line_.open()) return false;
  termios saved{};
  if (::tcgetattr(line_.get(), &saved) != 0) {
    line_.reset();
    return false;
  }
  guard_.hold(line_.get(), saved);
  const termios modes = jobModes(saved, use_);
  ::tcsetattr(line_.get(), TCSANOW, &modes);
  countersKnown_ = ::ioctl(line_.get(), TIOCGICOUNT, &counters_) == 0;
  pendingErrors_ = 0;
  return true;
}

void SerialPort::startJob() { ensureOpen(); }

bool SerialPort::handingOver() {
  if (!line_.open()) return false;
  if ((pollNow(line_.get(), POLLOUT) & kLineGone) != 0) return false;
  return !queueEmpty(line_.get());
}

void SerialPort::dropPending() {
  if (!line_.open()) return;
  if (!queueEmpty(line_.get())) dropped_ = true;
  ::tcflush(line_.get(), TCOFLUSH);
}

bool SerialPort::endJob() {
  const bool dropped = dropped_;
  dropped_ = false;
  if (!line_.open()) return true;
  const bool drained = queueEmpty(line_.get());
  if (!drained) ::tcflush(line_.get(), TCOFLUSH);
  guard_.release();
  const bool closed = line_.reset() == 0;
  return drained && !dropped && closed;
}

std::uint8_t SerialPort::errorBits() {
  if (!countersKnown_) return pendingErrors_;
  serial_icounter_struct now{};
  if (::ioctl(line_.get(), TIOCGICOUNT, &now) != 0) return pendingErrors_;
  if (now.brk != counters_.brk) pendingErrors_ |= line_status::kBreak;
  if (now.frame != counters_.frame) pendingErrors_ |= line_status::kFramingError;
  if (now.parity != counters_.parity) pendingErrors_ |= line_status::kParityError;
  if (now.overrun != counters_.overrun || now.buf_overrun != counters_.buf_overrun)
    pendingErrors_ |= line_status::kOverrun;
  counters_ = now;
  return pendingErrors_;
}

// A line that cannot be opened or has hung up answers the time-out bit
// with an empty transmitter: the send that follows fails ("Printer error")
// instead of waiting for a transmitter that never empties.
std::uint8_t SerialPort::lineStatus() {
  constexpr std::uint8_t kGone = line_status::kTimeOut | line_status::kTransmitterEmpty;
  if (!ensureOpen()) return kGone;
  std::uint8_t status = errorBits();
  const short events = pollNow(line_.get(), POLLIN | POLLOUT);
  if ((events & POLLIN) != 0) status |= line_status::kDataReady;
  if ((events & kLineGone) != 0) return static_cast<std::uint8_t>(status | kGone);
  if ((events & POLLOUT) != 0) {
    const int queued = queuedBytes(line_.get());
    if (queued < kTransmitterRoom) status |= line_status::kHoldingRegisterEmpty;
    if (queued == 0) status |= line_status::kShiftRegisterEmpty;
  }
  return status;
}

std::uint8_t SerialPort::receive(std::uint8_t& character) {
  character = 0;
  if (!ensureOpen()) return line_status::kTimeOut;
  for (;;) {
    const ssize_t got = ::read(line_.get(), &character, 1);
    if (got == 1) break;
    if (got < 0 && errno == EINTR) continue;
    character = 0;
    return static_cast<std::uint8_t>(lineStatus() | line_status::kTimeOut);
  }
  const std::uint8_t status = lineStatus();
  pendingErrors_ = 0;
  return status;
}

std::uint8_t SerialPort::send(std::uint8_t byte) {
  if (!ensureOpen()) return line_status::kTimeOut | line_status::kTransmitterEmpty;
  if (writeByte(line_.get(), byte, kByteWaitMs) != 0)
    return static_cast<std::uint8_t>(lineStatus() | line_status::kTimeOut);
  dropped_ = false;  // the job started again after the drop
  return static_cast<std::uint8_t>(lineStatus() & ~line_status::kTimeOut);
}

std::uint8_t SerialPort::status() {
  if (!ensureOpen()) return printer_status::kFailed;
  const short events = pollNow(line_.get(), POLLOUT);
  if ((events & kLineGone) != 0) return printer_status::kFailed;
  return (events & POLLOUT) != 0 ? printer_status::kReady : printer_status::kBusy;
}

std::uint8_t SerialPort::print(std::uint8_t byte) {
  if (!ensureOpen()) return printer_status::kFailed;
  const int error = writeByte(line_.get(), byte, kByteWaitMs);
  if (error == EAGAIN) return printer_status::kNotTaken;
  if (error != 0) return printer_status::kFailed;
  dropped_ = false;
  return printer_status::kReady;
}

}  // namespace platform::ports
