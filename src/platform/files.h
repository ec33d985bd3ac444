// Files of the host, with DOS result codes.
//
// Every operation answers a DOS result code: 0 success, 2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 100 read error,
// 101 write error, 150-162 the critical-error codes (150 write-protected,
// 152 drive not ready, ...). Paths here are host paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

enum class FileAccess { ReadOnly, ReadWrite };

class File {
 public:
  virtual ~File() = default;

  // Reads up to buffer.size() bytes; count says how many arrived (fewer at the end of the file).
  virtual int read(std::span<std::uint8_t> buffer, std::size_t& count) = 0;
  // Writes the bytes; count says how many were written (fewer when the disk is full).
  virtual int write(std::span<const std::uint8_t> bytes, std::size_t& count) = 0;
  // Moves to an absolute position.
  virtual int seek(std::uint64_t position) = 0;
  // end becomes true when the position is at or past the end of the file.
  virtual int atEnd(bool& end) = 0;
  // Hands the bytes written so far to the disk itself, so that they survive
  // a crash or power loss; a device or pipe that keeps nothing answers 0.
  virtual int flush() = 0;
  // Closes the file; later calls fail.
  virtual int close() = 0;
};

// A file being written to replace another whole: the new content is kept
// apart from the old file, which stays as it is until commit puts the new
// one in its place in one step (see FileSystem::replace). It is written
// from its start only: read answers 5, seek 5 unless to the end of what was
// written, atEnd true; flush answers 0 (the content reaches the disk at the
// commit); close is abandon.
class ReplacementFile : public File {
 public:
  // Puts the new content in the old file's place. 0 when done; otherwise
  // the code (101 a write error or full disk, 5 access denied, 150
  // write-protected, ...), the new content dropped and the old file as it
  // was. A replacement whose write failed or came back short answers that
  // failure (101 for a full disk) and replaces nothing.
  virtual int commit() = 0;
  // Drops the new content, leaving the old file as it was. Destroying a
  // replacement neither committed nor abandoned abandons it.
  virtual void abandon() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file. On failure result holds the code and the answer is null.
  virtual std::unique_ptr<File> open(const std::string& hostPath, FileAccess access, int& result) = 0;
  // Creates a file for writing, replacing any existing one.
  virtual std::unique_ptr<File> create(const std::string& hostPath, int& result) = 0;
  // Gives the file at from the name to in one step, replacing a file there:
  // anyone opening to finds the old file or the new one, never neither, and
  // the new name is on the disk when the call returns. Both names must be in
  // the same directory. The replaced file's permissions are kept.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Begins replacing the file at hostPath whole (a file that is not there
  // yet is made), with the content written to the answer. A symbolic link
  // there is kept and what it names is replaced. Refused, with result the
  // code and a null answer, for a directory or a file this process may not
  // write (5), a missing directory (3), a read-only medium (150); nothing is
  // changed then. A file system that replaces nothing answers 5.
  virtual std::unique_ptr<ReplacementFile> replace(const std::string& hostPath, int& result) {
    (void)hostPath;
    result = 5;
    return nullptr;
  }
  // Removes the file (not a directory).
  virtual int remove(const std::string& hostPath) = 0;
  // The path of the file hostPath names once symbolic links are followed
  // (for a link to a missing file, the path opening it would create);
  // hostPath itself when it is no link or the links do not end.
  virtual std::string resolveLinks(const std::string& hostPath) = 0;
  // Whether a file could be created in the directory hostPath (it exists
  // and this process may write in it). A file system that cannot tell
  // answers true, so the program's files stay beside it.
  virtual bool directoryWritable(const std::string& hostPath) {
    (void)hostPath;
    return true;
  }
  // Makes the directory hostPath and every missing directory above it,
  // each readable by its owner only; 0 when it is there afterwards. A file
  // system that makes no directories answers 0 and leaves the failure to
  // the create that follows.
  virtual int makeDirectories(const std::string& hostPath) {
    (void)hostPath;
    return 0;
  }
};

}  // namespace platform
