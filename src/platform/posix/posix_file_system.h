// Host files through POSIX calls, errno mapped to DOS result codes.
#pragma once

#include "platform/files.h"

namespace platform::posix {

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> open(const std::string& hostPath, FileAccess access, int& result) override;
  std::unique_ptr<File> create(const std::string& hostPath, int& result) override;
};

}  // namespace platform::posix
