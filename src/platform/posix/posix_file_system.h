// Host files through POSIX calls, errno mapped to DOS result codes.
#pragma once

#include "platform/files.h"

namespace platform::posix {

// Which call an errno value came from; the same errno means a different DOS
// code for a read than for a write.
enum class FileOperation { Open, Create, Read, Write, Seek, Flush, Close, Rename, Remove };

// The DOS result code for an errno value:
//   ENOENT 2 (Create: 3; a missing parent directory is found by the caller),
//   ENOTDIR, ENAMETOOLONG, ELOOP 3; EACCES, EPERM, EISDIR, ETXTBSY 5;
//   EROFS 150; EMFILE, ENFILE 4; EBADF 103; ENXIO, ENODEV, ENOMEDIUM 152;
//   EMEDIUMTYPE 157; EIO 100 on a read or seek, 101 on a write, flush or close;
//   ENOSPC, EDQUOT, EFBIG on a write 0: a full disk is no error under DOS,
//   the write comes back short (possibly with nothing written at all) and the
//   caller sees the count (on a flush they are 101: bytes already counted as
//   written did not reach the disk);
//   anything else 100 on a read or seek, 101 on a write, flush or close, 5 on
//   an open, create, rename or remove.
int dosResultFromErrno(int error, FileOperation operation);

// Files of the host file system. Opening never waits (a pipe without a
// writer opens, and reads as ended). A missing file answers 2, a missing
// directory on the way, or a symbolic link to nothing, 3 (create: 3 for a missing directory, 5 when the
// directory exists but takes no new name). Opening a directory fails with 5;
// a file opened ReadOnly refuses writes with 5; create truncates or makes the
// file (mode 0666 less the umask) and opens it for reading and writing.
// A regular file whose permissions let no one read it (or, opened
// ReadWrite, let no one write it) is refused with 5 even for a privileged
// user, as DOS refuses to write a read-only file whoever asks.
// flush is fsync (a descriptor that cannot be synced, such as a pipe,
// answers 0); rename is rename(2) after giving the new file the replaced
// one's permission bits, and then syncs the directory; it refuses with 5 to
// replace anything but a file or a link (a directory, device or pipe).
// After close every call of the File answers 103 (file not open).
// The File objects own their descriptors and close them when destroyed.
class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> open(const std::string& hostPath, FileAccess access, int& result) override;
  std::unique_ptr<File> create(const std::string& hostPath, int& result) override;
  int rename(const std::string& from, const std::string& to) override;
  // A FileReplacement (replacement_file.h) over the host file: a temporary
  // file with a name no one can plant, renamed over the old file at the
  // commit, or the old file written in place where a rename cannot serve.
  std::unique_ptr<ReplacementFile> replace(const std::string& hostPath, int& result) override;
  int remove(const std::string& hostPath) override;
  std::string resolveLinks(const std::string& hostPath) override;
  // access(W_OK | X_OK) on a directory.
  bool directoryWritable(const std::string& hostPath) override;
  // mkdir with mode 0700 for each missing directory.
  int makeDirectories(const std::string& hostPath) override;
};

}  // namespace platform::posix
