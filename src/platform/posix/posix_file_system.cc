#include "platform/posix/posix_file_system.h"

namespace platform::posix {

std::unique_ptr<File> PosixFileSystem::open(const std::string&, FileAccess, int& result) {
  result = 2;
  return nullptr;
}

std::unique_ptr<File> PosixFileSystem::create(const std::string&, int& result) {
  result = 5;
  return nullptr;
}

}  // namespace platform::posix
