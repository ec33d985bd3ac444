// Host files through POSIX calls, errno mapped to DOS result codes.
#pragma once

#include "platform/files.h"

namespace platform::posix {

// Which call an errno value came from; the same errno means a different DOS
// code for a read than for a write.
enum class FileOperation { Open, Create, Read, Write, Seek, Close };

// The DOS result code for an errno value:
//   ENOENT 2 (Create: 3; a missing parent directory is found by the caller),
//   ENOTDIR, ENAMETOOLONG, ELOOP 3; EACCES, EPERM, EISDIR, ETXTBSY 5;
//   EROFS 150; EMFILE, ENFILE 4; EBADF 103; ENXIO, ENODEV, ENOMEDIUM 152;
//   EMEDIUMTYPE 157; EIO 100 on a read or seek, 101 on a write or close;
//   ENOSPC, EDQUOT, EFBIG on a write 0: a full disk is no error under DOS,
//   the write comes back short (possibly with nothing written at all) and the
//   caller sees the count;
//   anything else 100 on a read or seek, 101 on a write or close, 5 on an open.
int dosResultFromErrno(int error, FileOperation operation);

// Files of the host file system. A missing file answers 2, a missing
// directory on the way 3 (create: 3 for a missing directory, 5 when the
// directory exists but takes no new name). Opening a directory fails with 5;
// a file opened ReadOnly refuses writes with 5; create truncates or makes the
// file (mode 0666 less the umask) and opens it for reading and writing.
// After close every call of the File answers 103 (file not open).
// The File objects own their descriptors and close them when destroyed.
class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> open(const std::string& hostPath, FileAccess access, int& result) override;
  std::unique_ptr<File> create(const std::string& hostPath, int& result) override;
};

}  // namespace platform::posix
