#include "platform/posix/replacement_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

#include "platform/dos_codes.h"

namespace platform::posix {
namespace {

// A temporary name keeps this much of the target's name, so that with its
// dot, random part and ending it stays within the 255 bytes of a name.
constexpr std::size_t kKeptNameBytes = 200;
constexpr std::size_t kRandomLetters = 12;
// Names tried before giving up: each is a fresh draw of 62 bits, so only
// someone who can read the random source could make the first one taken.
constexpr int kNameAttempts = 100;

// The kernel's random source; when it cannot be had (a kernel too old for
// getrandom), the time, the process and a counter, mixed. O_EXCL keeps even
// a guessed name safe: the worst a guess achieves is another try.
std::string randomLetters() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uint8_t bytes[kRandomLetters] = {};
  ssize_t got = -1;
  do {
    got = ::getrandom(bytes, sizeof bytes, 0);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof bytes)) {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t mix = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        (static_cast<std::uint64_t>(::getpid()) << 32) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15u);
    for (std::uint8_t& byte : bytes) {
      mix ^= mix >> 30;
      mix *= 0xBF58476D1CE4E5B9u;
      mix ^= mix >> 27;
      byte = static_cast<std::uint8_t>(mix >> 56);
    }
  }
  std::string letters;
  for (const std::uint8_t byte : bytes) letters += kLetters[byte % (sizeof kLetters - 1)];
  return letters;
}

// The directory part ("." for a bare name) and the name part of a path.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Writes all of bytes at the descriptor's position (or at offset, when not
// negative). 0, or the errno of the failure, with count the bytes written;
// a write that takes nothing is a full disk.
int writeAll(int fd, const std::uint8_t* bytes, std::size_t length, off_t offset, std::size_t& count) {
  count = 0;
  while (count < length) {
    const ssize_t put = offset < 0 ? ::write(fd, bytes + count, length - count)
                                   : ::pwrite(fd, bytes + count, length - count, offset + static_cast<off_t>(count));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return ENOSPC;
    count += static_cast<std::size_t>(put);
  }
  return 0;
}

// fsync; a descriptor that keeps nothing to sync (a pipe, a device) answers 0.
int syncDescriptor(int fd, bool regular) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (!regular && (errno == EINVAL || errno == EROFS)) return 0;
    return errno;
  }
  return 0;
}

// Linux releases the descriptor even when close reports an error, so no retry.
int closeDescriptor(int fd) { return ::close(fd) != 0 && errno != EINTR ? errno : 0; }

}  // namespace

FileReplacement::FileReplacement() : names_(randomLetters) {}

FileReplacement::FileReplacement(NameSource names) : names_(std::move(names)) {}

FileReplacement::~FileReplacement() { abandon(); }

FileReplacement::FileReplacement(FileReplacement&& other) noexcept { *this = std::move(other); }

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this == &other) return *this;
  abandon();
  names_ = std::move(other.names_);
  state_ = std::exchange(other.state_, State::Idle);
  inPlace_ = other.inPlace_;
  regularTarget_ = other.regularTarget_;
  fd_ = std::exchange(other.fd_, -1);
  target_ = std::move(other.target_);
  temporaryPath_ = std::exchange(other.temporaryPath_, std::string());
  pending_ = std::move(other.pending_);
  size_ = other.size_;
  errorNumber_ = other.errorNumber_;
  failedStep_ = other.failedStep_;
  return *this;
}

std::string FileReplacement::error() const {
  return errorNumber_ == 0 ? std::string() : std::error_code(errorNumber_, std::generic_category()).message();
}

bool FileReplacement::begin(const std::string& path) {
  abandon();
  state_ = State::Idle;
  inPlace_ = false;
  regularTarget_ = true;
  pending_.clear();
  size_ = 0;
  errorNumber_ = 0;
  if (path.empty()) return fail(ENOENT, FileOperation::Create);
  if (path.back() == '/') return fail(EISDIR, FileOperation::Create);
  target_ = PosixFileSystem().resolveLinks(path);
  const auto [directory, base] = splitPath(target_);

  struct stat there {};
  if (::lstat(target_.c_str(), &there) != 0) {
    if (errno != ENOENT) return fail(errno, FileOperation::Create);
    // No file yet: the temporary file becomes it.
    return makeTemporary(directory, base, -1, -1);
  }
  if (S_ISDIR(there.st_mode)) return fail(EISDIR, FileOperation::Create);
  regularTarget_ = S_ISREG(there.st_mode);
  // DOS refuses to write a file marked read-only whoever asks, and so do we,
  // though the kernel would let a privileged user through.
  if (regularTarget_ && (there.st_mode & 0222) == 0) return fail(EACCES, FileOperation::Create);
  // The target opens for writing, or it may not be replaced at all. Without
  // O_NONBLOCK a pipe with no reader would hold the open for ever.
  const int fd = openRetrying(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno, FileOperation::Create);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const bool renameCannotServe = !regularTarget_ || there.st_nlink > 1 || there.st_uid != ::geteuid();
  if (!renameCannotServe) {
    const bool made =
        makeTemporary(directory, base, static_cast<int>(there.st_mode & 07777), static_cast<long>(there.st_gid));
    // A directory that takes no new name, while the file in it can be
    // written, is written in place; any other failure stands.
    if (made || (errorNumber_ != EACCES && errorNumber_ != EPERM)) {
      ::close(fd);
      return made;
    }
    errorNumber_ = 0;
  }
  fd_ = fd;
  inPlace_ = true;
  state_ = State::Open;
  return true;
}

bool FileReplacement::makeTemporary(const std::string& directory, const std::string& base, int keptMode,
                                    long keptGroup) {
  const std::string kept = base.substr(0, kKeptNameBytes);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = (directory == "/" ? std::string() : directory) + "/." + kept + "." + names_() + ".tmp";
    const int fd = openRetrying(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // someone's file or link: left alone, another name drawn
      // A directory that is there but takes no new name (a pseudo file
      // system such as /proc) refuses it.
      struct stat info {};
      if (errno == ENOENT && ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return fail(EACCES, FileOperation::Create);
      return fail(errno, FileOperation::Create);
    }
    fd_ = fd;
    temporaryPath_ = name;
    state_ = State::Open;
    // The replaced file's group and permissions, set before any content is
    // there to be read; the group only where this user may give it.
    if (keptGroup >= 0) (void)::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(keptGroup));
    if (keptMode >= 0 && ::fchmod(fd, static_cast<mode_t>(keptMode)) != 0) return fail(errno, FileOperation::Create);
    return true;
  }
  return fail(EEXIST, FileOperation::Create);
}

bool FileReplacement::write(std::span<const std::uint8_t> bytes, std::size_t& count) {
  count = 0;
  if (state_ == State::Failed) return false;
  if (state_ != State::Open) {
    errorNumber_ = EBADF;
    return false;
  }
  int error = 0;
  if (inPlace_) {
    // Kept until the commit, when the whole content is in hand.
    try {
      pending_.insert(pending_.end(), bytes.begin(), bytes.end());
      count = bytes.size();
    } catch (const std::bad_alloc&) {
      error = ENOMEM;
    }
  } else {
    error = writeAll(fd_, bytes.data(), bytes.size(), -1, count);
  }
  size_ += count;
  return error == 0 || fail(error, FileOperation::Write);
}

bool FileReplacement::write(std::span<const std::uint8_t> bytes) {
  std::size_t count = 0;
  return write(bytes, count);
}

bool FileReplacement::write(std::string_view text) {
  return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool FileReplacement::commit() {
  if (state_ == State::Failed) return false;
  if (state_ != State::Open) {
    errorNumber_ = EBADF;
    return false;
  }
  return inPlace_ ? commitInPlace() : commitRenamed();
}

bool FileReplacement::commitRenamed() {
  int error = syncDescriptor(fd_, true);
  if (error != 0) return fail(error, FileOperation::Flush);
  error = closeDescriptor(std::exchange(fd_, -1));
  if (error != 0) return fail(error, FileOperation::Close);
  if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0) return fail(errno, FileOperation::Rename);
  temporaryPath_.clear();
  state_ = State::Done;
  // The new name lives in the directory: sync it too, or a crash right after
  // could bring back the old file. The rename has happened either way.
  const int directory = openRetrying(splitPath(target_).first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

bool FileReplacement::commitInPlace() {
  const auto length = static_cast<off_t>(pending_.size());
  std::size_t count = 0;
  int error = 0;
  if (regularTarget_) {
    // Room first, before a byte changes; a file system that cannot reserve
    // (EOPNOTSUPP) is written all the same.
    if (length > 0) {
      do {
        error = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, length) == 0 ? 0 : errno;
      } while (error == EINTR);
      if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO) return fail(error, FileOperation::Write);
    }
    error = writeAll(fd_, pending_.data(), pending_.size(), 0, count);
    if (error == 0 && ::ftruncate(fd_, length) != 0) error = errno;
  } else {
    error = writeAll(fd_, pending_.data(), pending_.size(), -1, count);
  }
  if (error != 0) return fail(error, FileOperation::Write);
  error = syncDescriptor(fd_, regularTarget_);
  if (error != 0) return fail(error, FileOperation::Flush);
  error = closeDescriptor(std::exchange(fd_, -1));
  if (error != 0) return fail(error, FileOperation::Close);
  pending_.clear();
  pending_.shrink_to_fit();
  state_ = State::Done;
  return true;
}

void FileReplacement::abandon() {
  if (state_ != State::Open) return;
  release();
  state_ = State::Idle;
}

bool FileReplacement::fail(int error, FileOperation step) {
  errorNumber_ = error;
  failedStep_ = step;
  release();
  state_ = State::Failed;
  return false;
}

void FileReplacement::release() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporaryPath_.empty()) ::unlink(std::exchange(temporaryPath_, std::string()).c_str());
  pending_.clear();
  pending_.shrink_to_fit();
}

ReplacementOutput::ReplacementOutput(FileReplacement& replacement)
    : replacement_(replacement), buffer_(std::size_t{1} << 16) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool ReplacementOutput::drain() {
  const auto* data = reinterpret_cast<const std::uint8_t*>(pbase());
  const auto count = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return count == 0 ? replacement_.isOpen() : replacement_.write(std::span(data, count));
}

ReplacementOutput::int_type ReplacementOutput::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int ReplacementOutput::sync() { return drain() ? 0 : -1; }

bool writeFileWhole(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
  FileReplacement file;
  if (file.begin(path) && file.write(bytes) && file.commit()) return true;
  error = file.error();
  return false;
}

bool writeFileWhole(const std::string& path, std::string_view text, std::string& error) {
  return writeFileWhole(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

namespace {

// The Files interface's face of a FileReplacement: errno values become DOS
// codes as PosixFileSystem's files give them, a full disk included (a short
// write with 0, then 101 at the commit).
class PosixReplacementFile final : public ReplacementFile {
 public:
  explicit PosixReplacementFile(FileReplacement file) : file_(std::move(file)) {}

  int read(std::span<std::uint8_t>, std::size_t& count) override {
    count = 0;
    return file_.isOpen() ? dos::kAccessDenied : dos::kFileNotOpen;
  }
  int write(std::span<const std::uint8_t> bytes, std::size_t& count) override {
    if (!file_.isOpen() && file_.errorNumber() == 0) {
      count = 0;
      return dos::kFileNotOpen;
    }
    if (file_.write(bytes, count)) return 0;
    return dosResultFromErrno(file_.errorNumber(), FileOperation::Write);
  }
  int seek(std::uint64_t position) override {
    if (!file_.isOpen()) return dos::kFileNotOpen;
    return position == file_.size() ? 0 : dos::kAccessDenied;
  }
  int atEnd(bool& end) override {
    end = true;
    return file_.isOpen() ? 0 : dos::kFileNotOpen;
  }
  int flush() override { return file_.isOpen() ? 0 : dos::kFileNotOpen; }
  int close() override {
    if (!file_.isOpen()) return dos::kFileNotOpen;
    file_.abandon();
    return 0;
  }
  int commit() override {
    if (!file_.isOpen() && file_.errorNumber() == 0) return dos::kFileNotOpen;
    if (file_.commit()) return 0;
    // Bytes a write took did not reach the disk: as for a failed flush, a
    // full disk is a write error here.
    const FileOperation step = file_.failedStep() == FileOperation::Write ? FileOperation::Flush : file_.failedStep();
    return dosResultFromErrno(file_.errorNumber(), step);
  }
  void abandon() override { file_.abandon(); }

 private:
  FileReplacement file_;
};

}  // namespace

std::unique_ptr<ReplacementFile> openReplacementFile(const std::string& hostPath, int& result) {
  // Only a file is replaced here: a device or pipe that a link leads to
  // stays what it is, and takes none of the program's files.
  struct stat there {};
  if (::stat(hostPath.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
    result = dos::kAccessDenied;
    return nullptr;
  }
  FileReplacement file;
  if (!file.begin(hostPath)) {
    result = dosResultFromErrno(file.errorNumber(), FileOperation::Create);
    return nullptr;
  }
  result = 0;
  return std::make_unique<PosixReplacementFile>(std::move(file));
}

}  // namespace platform::posix
