/*
 * Gives tests real directories and files: constructors make or enter a directory, destructors undo
 * that, and free functions read, write and list what is there. Constructors and write() throw when
 * a step fails, while destructors collect errors in an ignored error_code. A WorkingDirectory
 * inside a TempDirectory has to end first, so that the process has left the directory before it is
 * removed.
 */
#include "platform/testing/temp_directory.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

// A directory without read or search permission cannot be emptied, so
// every directory below root gets them back before removal. Symbolic links
// are not followed: their targets are not ours.
void restorePermissions(const fs::path& directory) {
  std::error_code ignored;
  // Comes before the iterator opens the directory, which needs read permission; add leaves the
  // other bits as they are.
  fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (fs::directory_iterator it(directory, ignored), end; !ignored && it != end; it.increment(ignored)) {
    // is_directory follows links and is true for a link to a directory, so the is_symlink test is
    // what stops the recursion there.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) restorePermissions(it->path());
  }
}

}  // namespace

TempDirectory::TempDirectory() {
  std::string pattern = (fs::temp_directory_path() / "qlb-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so afterwards pattern holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  restorePermissions(path_);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDirectory::write(std::string_view name, std::string_view content) const {
  const fs::path target = file(name);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
  return target.string();
}

std::string TempDirectory::dosPath() const {
  std::string dos = path_;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

// previous_ is read before the change; if entering fails, the destructor does not run and there is
// nothing to undo.
WorkingDirectory::WorkingDirectory(const std::string& directory) : previous_(fs::current_path().string()) {
  std::error_code failed;
  fs::current_path(directory, failed);
  if (failed) throw std::runtime_error("cannot enter " + directory + ": " + failed.message());
}

WorkingDirectory::~WorkingDirectory() {
  // Should the old directory have gone meanwhile, the test ends where it is.
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators skip no white space; a file that did not open yields the end at once.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  // directory_iterator promises no order, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform::testing
