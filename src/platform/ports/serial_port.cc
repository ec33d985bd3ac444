#include "platform/ports/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace platform::ports {
namespace {

constexpr int kByteWaitMs = 1000;
constexpr std::int64_t kDrainWaitMs = 5000;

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

bool queueEmpty(int fd) {
  int queued = 0;
  return ::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued == 0;
}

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

bool SerialPort::endJob() {
  if (!line_.open()) return true;
  const std::int64_t deadline = steadyMs() + kDrainWaitMs;
  bool drained = queueEmpty(line_.get());
  while (!drained && steadyMs() < deadline) {
    sleepMs(10);
    drained = queueEmpty(line_.get());
  }
  if (!drained) ::tcflush(line_.get(), TCOFLUSH);
  guard_.release();
  const bool closed = line_.reset() == 0;
  return drained && closed;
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

std::uint8_t SerialPort::lineStatus() {
  if (!ensureOpen()) return line_status::kTimeOut;
  std::uint8_t status = errorBits();
  const short events = pollNow(line_.get(), POLLIN);
  if ((events & POLLIN) != 0) status |= line_status::kDataReady;
  if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) status |= line_status::kTimeOut;
  if (queueEmpty(line_.get())) status |= line_status::kTransmitterEmpty;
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
  if (!ensureOpen()) return line_status::kTimeOut;
  if (writeByte(line_.get(), byte, kByteWaitMs) != 0)
    return static_cast<std::uint8_t>(lineStatus() | line_status::kTimeOut);
  return static_cast<std::uint8_t>(lineStatus() & ~line_status::kTimeOut);
}

std::uint8_t SerialPort::status() {
  if (!ensureOpen()) return printer_status::kFailed;
  const short events = pollNow(line_.get(), POLLOUT);
  if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) return printer_status::kFailed;
  return (events & POLLOUT) != 0 ? printer_status::kReady : printer_status::kBusy;
}

std::uint8_t SerialPort::print(std::uint8_t byte) {
  if (!ensureOpen()) return printer_status::kFailed;
  const int error = writeByte(line_.get(), byte, kByteWaitMs);
  if (error == EAGAIN) return printer_status::kNotTaken;
  return error == 0 ? printer_status::kReady : printer_status::kFailed;
}

}  // namespace platform::ports
