/*
 * Puts /dev/null in place of closed standard descriptors, and buffers output to a descriptor so
 * that its first write error sticks. Characters gather in the put area until overflow, sync or the
 * destructor calls drain, which writes them out and records the errno. writeFailure later turns
 * that number into text.
 */
#include "platform/posix/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::posix {

bool openStandardDescriptors(std::array<bool, 3>& closed) {
  for (int descriptor = 0; descriptor < 3; ++descriptor) {
    closed[static_cast<std::size_t>(descriptor)] = ::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF;
    if (!closed[static_cast<std::size_t>(descriptor)]) continue;
    // The lowest free number is the one open() gives: this one, as those
    // below it are open by now.
    const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened != descriptor) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

DescriptorOutput::DescriptorOutput(int descriptor, bool closed)
    : descriptor_(descriptor), closed_(closed), buffer_(std::size_t{1} << 16) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() { drain(); }

bool DescriptorOutput::drain() {
  const char* data = pbase();
  std::size_t left = static_cast<std::size_t>(pptr() - pbase());
  // Only the pointers are reset: data still reads the old bytes below. After a failure those bytes
  // are dropped, and the put area is empty again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  // With nothing pending no error is set, so flushing an unused stream succeeds even when closed_
  // is true.
  if (left > 0 && closed_ && error_ == 0) error_ = EBADF;
  while (left > 0 && error_ == 0) {
    const ssize_t wrote = ::write(descriptor_, data, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of 0 bytes sets no errno, so EIO stands for it; retrying could loop forever.
      error_ = wrote < 0 ? errno : EIO;
      break;
    }
    // A write may take only part: 4096 of 65536 bytes leaves 61440 for the next round.
    data += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
  return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // Called with eof there is no character to store, and returning eof would mean failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorOutput::sync() { return drain() ? 0 : -1; }

std::string writeFailure(const std::ostream& out) {
  const auto* buffer = dynamic_cast<const DescriptorOutput*>(out.rdbuf());
  return buffer != nullptr && buffer->error() != 0 ? std::strerror(buffer->error()) : std::string();
}

}  // namespace platform::posix
