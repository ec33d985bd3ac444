// How long a whole listing of a host directory drive takes, read the way the
// catalogue reads a disk: a disk reset, then findFirst/findNext with every
// attribute over each directory, and down every subdirectory it returns. Two
// trees, made once in a temporary directory:
//   LongNames   one directory of 100,000 files with long names (each gets an alias);
//   SmallTree   5,000 files in 500 small subdirectories (50 with 9 below each),
//               half of the names long.
// The time per iteration is the time of one listing; the counters give the
// entries and directories listed. Nothing here fails on a figure.
//
//   build/bench/host_directory_benchmark [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk/host_directory_drive.h"
#include "platform/dos_services.h"
#include "platform/drives.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/process_environment.h"
#include "platform/posix/system_clock.h"

namespace {

void touch(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  if (descriptor >= 0) ::close(descriptor);
}

// A temporary directory holding both trees, removed at exit.
class Trees {
 public:
  Trees() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qlb-bench-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(longNames());
    for (int i = 0; i < 100000; ++i) touch(longNames() + "/Quarterly report number " + std::to_string(i) + ".document");
    for (int top = 0; top < 50; ++top) {
      const std::string topPath = smallTree() + "/Project folder " + std::to_string(top);
      std::filesystem::create_directories(topPath);
      fill(topPath);
      for (int below = 0; below < 9; ++below) {
        const std::string path = topPath + "/PART" + std::to_string(below);
        std::filesystem::create_directories(path);
        fill(path);
      }
    }
  }
  ~Trees() { std::filesystem::remove_all(root_); }

  std::string longNames() const { return root_ + "/long"; }
  std::string smallTree() const { return root_ + "/tree"; }

 private:
  static void fill(const std::string& directory) {
    for (int i = 0; i < 5; ++i) touch(directory + "/FILE" + std::to_string(i) + ".TXT");
    for (int i = 0; i < 5; ++i) touch(directory + "/Notes on item " + std::to_string(i) + ".text");
  }
  std::string root_;
};

const Trees& trees() {
  static const Trees made;
  return made;
}

struct Counts {
  std::int64_t entries = 0;
  std::int64_t directories = 0;
};

void listTree(platform::DosServices& dos, const std::string& directory, Counts& counts) {
  ++counts.directories;
  platform::SearchResult result;
  std::vector<std::string> subdirectories;
  for (dos.findFirst("D:" + directory + "*.*", 0xFF, result); dos.lastDosResult() == 0; dos.findNext(result)) {
    ++counts.entries;
    if ((result.attr & 0x10) != 0 && !result.name.starts_with(".")) subdirectories.push_back(result.name);
  }
  for (const std::string& name : subdirectories) listTree(dos, directory + name + "\\", counts);
}

void listDrive(benchmark::State& state, const std::string& hostRoot) {
  platform::posix::ProcessEnvironment environment;
  platform::posix::SystemClock clock;
  platform::posix::PosixFileSystem files;
  platform::DriveMap drives;
  drives.map(4, std::make_unique<platform::disk::HostDirectoryDrive>(hostRoot));
  platform::DosServices dos(environment, clock, files, drives);
  Counts counts;
  for (auto _ : state) {
    counts = {};
    dos.resetDisks();
    listTree(dos, "\\", counts);
  }
  state.counters["entries"] = static_cast<double>(counts.entries);
  state.counters["directories"] = static_cast<double>(counts.directories);
}

void LongNames(benchmark::State& state) { listDrive(state, trees().longNames()); }
void SmallTree(benchmark::State& state) { listDrive(state, trees().smallTree()); }

BENCHMARK(LongNames)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
