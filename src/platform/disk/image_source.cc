/*
 * Serves byte ranges of an image at absolute offsets and turns errno values into DOS codes on the
 * way out. For a host file or block device, open records size and identity, and beginWrite opens
 * the path a second time and accepts it only if that identity still matches. Writes then go
 * through the second descriptor until endWrite syncs and closes it. The in-memory source keeps the
 * same order of calls with a flag in place of the second descriptor. Both check bounds before
 * moving bytes, so the medium keeps its size.
 */
#include "platform/disk/image_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_codes.h"

namespace platform::disk {
namespace {

// Subtracts rather than adds, so a huge offset cannot wrap round: with size 100, offset 95 and
// count 10 fail because 10 > 5. A zero count at offset == size fits.
bool fits(std::uint64_t offset, std::size_t count, std::uint64_t size) {
  return offset <= size && count <= size - offset;
}

bool outOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

int openFailure(int error) { return outOfDescriptors(error) ? dos::kTooManyOpenFiles : dos::kDriveNotReady; }

int readFailure(int error) { return error == ENOMEDIUM ? dos::kDriveNotReady : dos::kReadFault; }

int writeFailure(int error) {
  if (error == EROFS || error == EACCES || error == EPERM || error == ETXTBSY) return dos::kWriteProtected;
  return error == ENOMEDIUM ? dos::kDriveNotReady : dos::kWriteFault;
}

// Descriptor shortage and a missing medium are sorted out first, because writeFailure would report
// most of these as a write fault.
int writeOpenFailure(int error) {
  if (outOfDescriptors(error)) return dos::kTooManyOpenFiles;
  if (error == ENOENT || error == ENXIO || error == ENODEV) return dos::kDriveNotReady;
  return writeFailure(error);
}

bool isMedium(const struct stat& status) { return S_ISREG(status.st_mode) || S_ISBLK(status.st_mode); }

// st_size describes regular files only, so a block device is measured by seeking to its end.
// Moving the file position does no harm, as pread is given its own offset.
std::uint64_t mediumSize(int descriptor, const struct stat& status) {
  if (S_ISREG(status.st_mode)) return static_cast<std::uint64_t>(status.st_size);
  const off_t end = ::lseek(descriptor, 0, SEEK_END);
  return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

int openRetried(const std::string& path, int flags) {
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

}  // namespace

FileImageSource::FileImageSource(std::string hostPath) : hostPath_(std::move(hostPath)) {}

FileImageSource::~FileImageSource() { close(); }

int FileImageSource::open() {
  close();
  hostError_ = 0;
  struct stat status {};
  if (::stat(hostPath_.c_str(), &status) != 0) {
    hostError_ = errno;
    return dos::kDriveNotReady;
  }
  // Tested before opening, since opening a FIFO for reading could block. hostError_ stays 0: the
  // host refused nothing.
  if (!isMedium(status)) return dos::kDriveNotReady;

  descriptor_ = openRetried(hostPath_, O_RDONLY);
  if (descriptor_ < 0) {
    hostError_ = errno;
    return openFailure(hostError_);
  }
  // Another file may have taken the path's place between stat and open.
  if (::fstat(descriptor_, &status) != 0 || !isMedium(status)) {
    close();
    return dos::kDriveNotReady;
  }
  // Taken from the open descriptor, not from the earlier stat of the path, so beginWrite compares
  // against what read really uses.
  device_ = status.st_dev;
  inode_ = status.st_ino;
  size_ = mediumSize(descriptor_, status);
  return 0;
}

void FileImageSource::close() {
  if (writeDescriptor_ >= 0) ::close(writeDescriptor_);
  if (descriptor_ >= 0) ::close(descriptor_);
  // The -1 marks let close run repeatedly, as open and the destructor both call it.
  descriptor_ = writeDescriptor_ = -1;
  size_ = 0;
}

int FileImageSource::read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
  hostError_ = 0;
  if (descriptor_ < 0) return dos::kDriveNotReady;
  if (!fits(offset, bytes.size(), size_)) return dos::kSectorNotFound;
  std::size_t done = 0;
  // pread may return less than asked: if 4 of 10 bytes at offset 90 arrive, the next round asks
  // for 6 at 94.
  while (done < bytes.size()) {
    const ssize_t got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      hostError_ = errno;
      return readFailure(hostError_);
    }
    if (got == 0) return dos::kSectorNotFound;  // the medium shrank under us
    done += static_cast<std::size_t>(got);
  }
  return 0;
}

int FileImageSource::beginWrite() {
  hostError_ = 0;
  if (descriptor_ < 0) return dos::kDriveNotReady;
  if (writeDescriptor_ >= 0) return 0;
  const int descriptor = openRetried(hostPath_, O_WRONLY);
  if (descriptor < 0) {
    hostError_ = errno;
    return writeOpenFailure(hostError_);
  }
  // What was opened must be what was read, and its mode must allow writing
  // (root may open a file that no one may write).
  struct stat status {};
  int result = 0;
  if (::fstat(descriptor, &status) != 0) {
    hostError_ = errno;
    result = dos::kDriveNotReady;
  } else if (status.st_dev != device_ || status.st_ino != inode_) {
    result = dos::kDriveNotReady;
  } else if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    hostError_ = EACCES;
    result = dos::kWriteProtected;
  }
  if (result != 0) {
    ::close(descriptor);
    return result;
  }
  // Stored only after the checks pass, because write takes a descriptor here as leave to write.
  writeDescriptor_ = descriptor;
  return 0;
}

int FileImageSource::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  hostError_ = 0;
  if (descriptor_ < 0) return dos::kDriveNotReady;
  if (writeDescriptor_ < 0) return dos::kWriteProtected;
  if (!fits(offset, bytes.size(), size_)) return dos::kSectorNotFound;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::pwrite(writeDescriptor_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    // Zero progress counts as failure, or the loop could spin forever. errno says nothing then, so
    // EIO stands in and gives a write fault. Bytes put by earlier rounds stay written.
    if (put <= 0) {
      hostError_ = put < 0 ? errno : EIO;
      return writeFailure(hostError_);
    }
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

int FileImageSource::endWrite() {
  hostError_ = 0;
  if (writeDescriptor_ < 0) return 0;
  int result = 0;
  // Syncing must come before the close, which does not itself wait for the data to reach the
  // medium. If both fail, the sync's error is the one kept.
  if (::fsync(writeDescriptor_) != 0) {
    hostError_ = errno;
    result = writeFailure(hostError_);
  }
  // A failed close may mean bytes were lost; EINTR leaves the descriptor closed.
  if (::close(writeDescriptor_) != 0 && errno != EINTR && result == 0) {
    hostError_ = errno;
    result = writeFailure(hostError_);
  }
  writeDescriptor_ = -1;
  return result;
}

int MemoryImageSource::read(std::uint64_t offset, std::span<std::uint8_t> bytes) {
  if (!fits(offset, bytes.size(), bytes_.size())) return dos::kSectorNotFound;
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
  return 0;
}

int MemoryImageSource::beginWrite() {
  if (!writable_) return dos::kWriteProtected;
  writing_ = true;
  return 0;
}

// The range must lie within the existing buffer, which is overwritten in place and does not grow.
int MemoryImageSource::write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (!writing_) return dos::kWriteProtected;
  if (!fits(offset, bytes.size(), bytes_.size())) return dos::kSectorNotFound;
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
  return 0;
}

}  // namespace platform::disk
