// Files written for the user, replaced whole: the one way this program
// writes a file that someone keeps (settings, comments, rendered labels,
// catalogues).
//
// The new content goes to a temporary file in the target's directory whose
// name no one can guess or plant beforehand: it is made with O_CREAT |
// O_EXCL | O_NOFOLLOW, so no file or link already there is ever opened or
// followed, and its permissions come from the umask (then from the replaced
// file, which keeps its own). The commit syncs it to the disk and renames it
// over the target: anyone opening the target finds the old file or the
// complete new one, never a part of either. On any failure, and when a
// replacement ends without a commit (abandoned, destroyed, or its owner
// unwound by an exception), the temporary file is removed and the target
// stays as it was. Only a kill that runs no code at all (SIGKILL, a power
// cut) can leave a temporary file behind; the target is whole even then.
//
// Where a rename cannot serve, the target is written in place instead, at the
// commit, once the whole content is in hand (it is kept in memory until then):
//  - the target has other hard links, which a rename would part from it;
//  - its directory takes no new name while the target itself can be written;
//  - the target belongs to another user, from whom a rename would take it;
//  - the target is no regular file (a device such as /dev/full, a pipe).
// Before the first byte of a regular file changes, room for the whole new
// content is reserved where the file system can (fallocate), so a full disk
// leaves the old file whole there too; a write that fails after that leaves
// it damaged, and says so. Such a target keeps its links, owner and mode.
//
// A symbolic link at the target is kept and the file it names is replaced
// (a link to nothing makes the file it names), as writing through it would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/posix/posix_file_system.h"

namespace platform::posix {

// One file being replaced: begin, write any number of times, then commit or
// abandon. Move-only; the holder owns the temporary file and its descriptor.
// Every failure is kept: errorNumber() and error() tell the first one, and
// every later write and the commit answer false with it.
class FileReplacement {
 public:
  // The part of a temporary file's name that differs from one to the next.
  // The default draws 12 letters and digits from the kernel's random source;
  // a test may give its own to meet a name it planted.
  using NameSource = std::function<std::string()>;

  FileReplacement();
  explicit FileReplacement(NameSource names);
  // Abandons a replacement neither committed nor abandoned.
  ~FileReplacement();
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Begins replacing the file at path (links followed, see above). False,
  // with the error kept, when it cannot be replaced: an empty path or a
  // missing directory (ENOENT), a directory (EISDIR), a file this process may
  // not write (EACCES; also a regular file whose permissions let no one write
  // it, whoever runs us), a directory that takes no temporary file when there
  // is no file to write in place (EACCES, EROFS), a pipe without a reader
  // (ENXIO). Nothing is changed on the disk but the temporary file made.
  bool begin(const std::string& path);

  // Adds bytes to the new content. False when they could not all be written
  // (the disk full: ENOSPC, EDQUOT, EFBIG; a failing disk: EIO); the
  // temporary file is then removed at once and the commit will fail. count
  // says how many bytes were taken.
  bool write(std::span<const std::uint8_t> bytes, std::size_t& count);
  bool write(std::span<const std::uint8_t> bytes);
  bool write(std::string_view text);

  // Puts the new content in the target's place: the temporary file synced
  // (fsync), closed and renamed over the target, then the directory synced;
  // or, in place, the content written over the target, cut to its length
  // and synced. True when done; otherwise false with the error kept, the
  // temporary file removed and the target as it was (in place: see above).
  // A replacement that failed before answers false with that failure.
  bool commit();

  // Drops the new content: the temporary file is removed and the target
  // left as it was. Does nothing after a commit, a failure or an abandon.
  void abandon();

  // Between a successful begin and the commit, abandon or a failure.
  bool isOpen() const { return state_ == State::Open; }
  // Whether the target will be written in place (known after begin).
  bool inPlace() const { return inPlace_; }
  // The file that is replaced: path with its links followed.
  const std::string& target() const { return target_; }
  // The temporary file while there is one; empty otherwise.
  const std::string& temporaryPath() const { return temporaryPath_; }
  // How many bytes the new content holds so far.
  std::uint64_t size() const { return size_; }

  // The first failure: its errno (0 for none), the step it came from, and
  // its text as the system gives it ("No space left on device"; empty for none).
  int errorNumber() const { return errorNumber_; }
  FileOperation failedStep() const { return failedStep_; }
  std::string error() const;

 private:
  enum class State { Idle, Open, Failed, Done };

  bool fail(int error, FileOperation step);
  // keptMode and keptGroup: the replaced file's permission bits and group,
  // given to the temporary file; -1 when there is no file to take them from.
  bool makeTemporary(const std::string& directory, const std::string& base, int keptMode, long keptGroup);
  bool commitRenamed();
  bool commitInPlace();
  void release();

  NameSource names_;
  State state_ = State::Idle;
  bool inPlace_ = false;
  bool regularTarget_ = true;
  int fd_ = -1;
  std::string target_;
  std::string temporaryPath_;
  std::vector<std::uint8_t> pending_;  // in place: the content until the commit
  std::uint64_t size_ = 0;
  int errorNumber_ = 0;
  FileOperation failedStep_ = FileOperation::Create;
};

// A stream buffer that writes into a FileReplacement in blocks of 64 KB, so
// a document can be streamed into a file that is replaced whole. The
// replacement stays its owner's: flush the stream, then commit it. Once a
// write has failed every later one fails too; the replacement tells why.
class ReplacementOutput final : public std::streambuf {
 public:
  explicit ReplacementOutput(FileReplacement& replacement);
  ReplacementOutput(const ReplacementOutput&) = delete;
  ReplacementOutput& operator=(const ReplacementOutput&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();

  FileReplacement& replacement_;
  std::vector<char> buffer_;
};

// Replaces the file at path with bytes through a FileReplacement. True when
// done; otherwise false with error set to the system's reason
// ("No space left on device") and the old file as it was.
bool writeFileWhole(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);
bool writeFileWhole(const std::string& path, std::string_view text, std::string& error);

// The same replacement as a ReplacementFile of the Files interface, whose
// calls answer DOS result codes (see PosixFileSystem::replace). It replaces
// files only: a device or pipe there (or where a link leads) is refused
// with 5, as a rename refuses to replace one.
std::unique_ptr<ReplacementFile> openReplacementFile(const std::string& hostPath, int& result);

}  // namespace platform::posix
