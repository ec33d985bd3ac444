#include "platform/posix/posix_file_system.h"

#include "platform/dos_codes.h"
#include "platform/posix/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::posix {
namespace {

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ENOENT says only that something on the way is missing; DOS tells a missing
// file (2) from a missing directory (3).
bool parentDirectoryExists(const std::string& path) {
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const std::size_t slash = parent.rfind('/');
  if (slash == std::string::npos) return true;  // a bare name: the current directory
  parent.resize(slash == 0 ? 1 : slash);
  return isDirectory(parent);
}

int openFailure(int error, FileOperation operation, const std::string& path) {
  if (error == ENOENT) {
    if (!parentDirectoryExists(path)) return dos::kPathNotFound;
    // A symbolic link to nothing: the name is there, the path it gives is not.
    struct stat link {};
    if (operation == FileOperation::Open && ::lstat(path.c_str(), &link) == 0) return dos::kPathNotFound;
    // The directory is there but refuses a new name (a pseudo file system).
    if (operation == FileOperation::Create) return dos::kAccessDenied;
    return dos::kFileNotFound;
  }
  return dosResultFromErrno(error, operation);
}

class PosixFile final : public File {
 public:
  PosixFile(int descriptor, bool writable) : fd_(descriptor), writable_(writable) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  int read(std::span<std::uint8_t> buffer, std::size_t& count) override {
    count = 0;
    if (fd_ < 0) return dos::kFileNotOpen;
    while (count < buffer.size()) {
      const ssize_t got = ::read(fd_, buffer.data() + count, buffer.size() - count);
      if (got < 0) {
        if (errno == EINTR) continue;
        return dosResultFromErrno(errno, FileOperation::Read);
      }
      if (got == 0) {
        sawEnd_ = true;
        break;
      }
      count += static_cast<std::size_t>(got);
    }
    return 0;
  }

  int write(std::span<const std::uint8_t> bytes, std::size_t& count) override {
    count = 0;
    if (fd_ < 0) return dos::kFileNotOpen;
    if (!writable_) return dos::kAccessDenied;
    while (count < bytes.size()) {
      const ssize_t put = ::write(fd_, bytes.data() + count, bytes.size() - count);
      if (put < 0) {
        if (errno == EINTR) continue;
        return dosResultFromErrno(errno, FileOperation::Write);
      }
      if (put == 0) break;  // nothing more fits
      count += static_cast<std::size_t>(put);
    }
    return 0;
  }

  int seek(std::uint64_t position) override {
    if (fd_ < 0) return dos::kFileNotOpen;
    if (position > static_cast<std::uint64_t>(INT64_MAX)) return dos::kReadError;
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return dosResultFromErrno(errno, FileOperation::Seek);
    sawEnd_ = false;
    return 0;
  }

  int atEnd(bool& end) override {
    end = true;
    if (fd_ < 0) return dos::kFileNotOpen;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return dosResultFromErrno(errno, FileOperation::Read);
    if (!S_ISREG(info.st_mode)) {
      // A device or pipe has no size; it has ended once a read came back short.
      end = sawEnd_;
      return 0;
    }
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position < 0) return dosResultFromErrno(errno, FileOperation::Seek);
    end = position >= info.st_size;
    return 0;
  }

  int flush() override {
    if (fd_ < 0) return dos::kFileNotOpen;
    while (::fsync(fd_) != 0) {
      if (errno == EINTR) continue;
      if (errno == EINVAL || errno == EROFS) return 0;  // a pipe or device keeps nothing to sync
      return dosResultFromErrno(errno, FileOperation::Flush);
    }
    return 0;
  }

  int close() override {
    if (fd_ < 0) return dos::kFileNotOpen;
    const int descriptor = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close reports an error, so no retry.
    if (::close(descriptor) != 0 && errno != EINTR) return dosResultFromErrno(errno, FileOperation::Close);
    return 0;
  }

 private:
  int fd_;
  bool writable_;
  bool sawEnd_ = false;
};

}  // namespace

int dosResultFromErrno(int error, FileOperation operation) {
  const bool writing = operation == FileOperation::Write || operation == FileOperation::Flush ||
                       operation == FileOperation::Close;
  const bool opening = operation == FileOperation::Open || operation == FileOperation::Create ||
                       operation == FileOperation::Rename || operation == FileOperation::Remove;
  switch (error) {
    case ENOENT:
      return operation == FileOperation::Create ? dos::kPathNotFound : dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return dos::kAccessDenied;
    case EROFS:
      return dos::kWriteProtected;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EBADF:
      return dos::kFileNotOpen;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return dos::kDriveNotReady;
    case EMEDIUMTYPE:
      return dos::kUnknownMedia;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      if (operation == FileOperation::Write) return dos::kSuccess;  // a short write: the disk is full
      break;
    default:
      break;
  }
  if (opening) return dos::kAccessDenied;
  return writing ? dos::kWriteError : dos::kReadError;
}

std::unique_ptr<File> PosixFileSystem::open(const std::string& hostPath, FileAccess access, int& result) {
  const bool writable = access == FileAccess::ReadWrite;
  int descriptor = -1;
  do {
    // Without O_NONBLOCK a pipe with no writer would hold the open for ever;
    // the reads that follow wait as usual.
    descriptor = ::open(hostPath.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    result = openFailure(errno, FileOperation::Open, hostPath);
    return nullptr;
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  struct stat info {};
  if (::fstat(descriptor, &info) == 0) {
    // DOS refuses to open a directory as a file. Permissions are checked
    // here as well as by the kernel, which lets a privileged user past them:
    // a file marked for no one to read or write is refused whoever runs us.
    const bool refused = S_ISDIR(info.st_mode) ||
                         (S_ISREG(info.st_mode) && ((info.st_mode & 0444) == 0 ||
                                                    (writable && (info.st_mode & 0222) == 0)));
    if (refused) {
      ::close(descriptor);
      result = dos::kAccessDenied;
      return nullptr;
    }
  }
  result = 0;
  return std::make_unique<PosixFile>(descriptor, writable);
}

std::unique_ptr<File> PosixFileSystem::create(const std::string& hostPath, int& result) {
  int descriptor = -1;
  do {
    descriptor = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    result = openFailure(errno, FileOperation::Create, hostPath);
    return nullptr;
  }
  result = 0;
  return std::make_unique<PosixFile>(descriptor, true);
}

int PosixFileSystem::rename(const std::string& from, const std::string& to) {
  // Only a file (or a link) is replaced: a device, pipe or directory that
  // a link led to stays what it is.
  struct stat there {};
  if (::lstat(to.c_str(), &there) == 0 && !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode))
    return dos::kAccessDenied;
  struct stat replaced {};
  if (::stat(to.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
    if (::chmod(from.c_str(), replaced.st_mode & 07777) != 0) return dosResultFromErrno(errno, FileOperation::Rename);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    if (error == ENOENT && !parentDirectoryExists(to)) return dos::kPathNotFound;
    return dosResultFromErrno(error, FileOperation::Rename);
  }
  // The new name lives in the directory: sync it too, or a crash right after
  // could bring back the old name (or none). A directory that cannot be
  // opened or synced still has the new name; the rename has happened.
  std::string directory = to;
  const std::size_t slash = directory.rfind('/');
  directory = slash == std::string::npos ? std::string(".") : directory.substr(0, slash == 0 ? 1 : slash);
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return 0;
}

int PosixFileSystem::remove(const std::string& hostPath) {
  if (::unlink(hostPath.c_str()) != 0) {
    const int error = errno;
    if (error == ENOENT && !parentDirectoryExists(hostPath)) return dos::kPathNotFound;
    return dosResultFromErrno(error, FileOperation::Remove);
  }
  return 0;
}

std::string PosixFileSystem::resolveLinks(const std::string& hostPath) {
  constexpr int kMostLinks = 40;  // the kernel's own limit before ELOOP
  std::string path = hostPath;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return hostPath;
    target.resize(static_cast<std::size_t>(length));
    if (!target.starts_with('/')) {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = std::move(target);
  }
  return hostPath;
}

bool PosixFileSystem::directoryWritable(const std::string& hostPath) {
  struct stat info {};
  const std::string directory = hostPath.empty() ? std::string(".") : hostPath;
  return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(directory.c_str(), W_OK | X_OK) == 0;
}

int PosixFileSystem::makeDirectories(const std::string& hostPath) {
  if (hostPath.empty()) return 0;
  for (std::size_t slash = hostPath.find('/', 1);; slash = hostPath.find('/', slash + 1)) {
    const std::string part = hostPath.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return dosResultFromErrno(errno, FileOperation::Create);
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : dos::kPathNotFound;
}

std::unique_ptr<ReplacementFile> PosixFileSystem::replace(const std::string& hostPath, int& result) {
  return openReplacementFile(hostPath, result);
}

}  // namespace platform::posix
