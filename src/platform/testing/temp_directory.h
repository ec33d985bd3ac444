// Temporary directories for tests that need real files: each one fresh and
// unique, removed with everything in it when the object ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

class TempDirectory {
 public:
  // Makes a new directory "<system temporary directory>/qlb-XXXXXX"; throws
  // std::runtime_error when it cannot be made.
  TempDirectory();
  // Removes the directory and everything below it, giving back first any
  // permissions a test took away so that nothing is left behind.
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // The directory's host path, without a trailing slash.
  const std::string& path() const { return path_; }
  // The host path of name (which may contain slashes) inside the directory;
  // nothing is made.
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Writes a file at name inside the directory, making the directories on
  // the way; answers its host path. Throws std::runtime_error when it fails.
  std::string write(std::string_view name, std::string_view content = "x") const;
  // The directory in DOS form (backslashes), as the environment block names paths.
  std::string dosPath() const;

 private:
  std::string path_;
};

// Makes a directory the process's working directory while it lives and goes
// back to the one before at its end, so that a search of the current
// directory sees only what the test put there. Throws std::runtime_error
// when the directory cannot be entered.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& directory);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::string previous_;
};

// A temporary directory that is also the working directory while it lives.
class TempWorkingDirectory {
 public:
  TempWorkingDirectory() : entered_(directory_.path()) {}
  const TempDirectory& directory() const { return directory_; }

 private:
  TempDirectory directory_;  // made before it is entered, removed after it is left
  WorkingDirectory entered_;
};

// The bytes of the file at path; empty when it cannot be read.
std::string fileBytes(const std::string& path);
// Makes or replaces the file at path with bytes (written in place, as a
// test's fixture is; not the program's way of writing).
void writeFileBytes(const std::string& path, std::string_view bytes);
// Every name in the directory, hidden ones too, sorted.
std::vector<std::string> namesIn(const std::string& directory);

}  // namespace platform::testing
