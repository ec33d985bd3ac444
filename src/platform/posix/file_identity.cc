/*
 * Compares what stat() says of the files, never the text of their names. insideDirectory() climbs
 * from the real parent directory to the root and compares each step with the target.
 */
#include "platform/posix/file_identity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace platform::posix {
namespace {

bool sameStatus(const struct stat& first, const struct stat& second) {
  if (first.st_dev == second.st_dev && first.st_ino == second.st_ino) return true;
  // Two nodes of one disk have different inodes; st_rdev names the device behind them.
  return S_ISBLK(first.st_mode) && S_ISBLK(second.st_mode) && first.st_rdev == second.st_rdev;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && sameStatus(first, second);
}

bool insideDirectory(const std::string& path, const std::string& directory) {
  struct stat target {};
  if (::stat(directory.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return false;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare name such as "new.json" has an empty parent, which canonical() would refuse.
  if (parent.empty()) parent = ".";
  // Up from the real directory path would be created in, links resolved.
  std::error_code error;
  std::filesystem::path at = std::filesystem::canonical(parent, error);
  if (error) return false;
  for (;;) {
    struct stat here {};
    if (::stat(at.c_str(), &here) == 0 && sameStatus(here, target)) return true;
    // The root is its own parent, so the climb must stop here or never end.
    if (at == at.root_path() || at.parent_path() == at) return false;
    at = at.parent_path();
  }
}

}  // namespace platform::posix
