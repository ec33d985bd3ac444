#include "platform/disk/image_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_codes.h"

namespace platform::disk {
namespace {

bool fits(std::uint64_t offset, std::size_t count, std::uint64_t size) {
  return offset <= size && count <= size - offset;
}

int readFailure(int error) { return error == ENOMEDIUM ? dos::kDriveNotReady : dos::kReadFault; }

int writeFailure(int error) {
  if (error == EROFS || error == EACCES || error == EPERM) return dos::kWriteProtected;
  return error == ENOMEDIUM ? dos::kDriveNotReady : dos::kWriteFault;
}

std::uint64_t mediumSize(int descriptor, const struct stat& status) {
  if (S_ISREG(status.st_mode)) return static_cast<std::uint64_t>(status.st_size);
  const off_t end = ::lseek(descriptor, 0, SEEK_END);
  return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

}  // namespace

FileImageSource::FileImageSource(std::string hostPath) : hostPath_(std::move(hostPath)) {}

FileImageSource::~FileImageSource() { close(); }

int FileImageSource::open() {
  close();
  struct stat status {};
  if (::stat(hostPath_.c_str(), &status) != 0) return dos::kDriveNotReady;
  if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode)) return dos::kDriveNotReady;

  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
    descriptor_ = ::open(hostPath_.c_str(), O_RDWR | O_CLOEXEC);
  }
  writable_ = descriptor_ >= 0;
  if (descriptor_ < 0) descriptor_ = ::open(hostPath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) return dos::kDriveNotReady;

  // Another file may have taken the path's place between stat and open.
  if (::fstat(descriptor_, &status) != 0 || (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode))) {
    close();
    return dos::kDriveNotReady;
  }
  size_ = mediumSize(descriptor_, status);
  return 0;
}

void FileImageSource::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  writable_ = false;
  size_ = 0;
}

int FileImageSource::read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
  if (descriptor_ < 0) return dos::kDriveNotReady;
  if (!fits(offset, bytes.size(), size_)) return dos::kSectorNotFound;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return readFailure(errno);
    if (got == 0) return dos::kSectorNotFound;  // the medium shrank under us
    done += static_cast<std::size_t>(got);
  }
  return 0;
}

int FileImageSource::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (descriptor_ < 0) return dos::kDriveNotReady;
  if (!writable_) return dos::kWriteProtected;
  if (!fits(offset, bytes.size(), size_)) return dos::kSectorNotFound;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return writeFailure(put < 0 ? errno : EIO);
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

int FileImageSource::flush() {
  if (descriptor_ < 0) return dos::kDriveNotReady;
  return ::fsync(descriptor_) == 0 ? 0 : writeFailure(errno);
}

int MemoryImageSource::read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
  if (!fits(offset, bytes.size(), bytes_.size())) return dos::kSectorNotFound;
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
  return 0;
}

int MemoryImageSource::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!writable_) return dos::kWriteProtected;
  if (!fits(offset, bytes.size(), bytes_.size())) return dos::kSectorNotFound;
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  return 0;
}

}  // namespace platform::disk
