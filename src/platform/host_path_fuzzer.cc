// libFuzzer target for the mapping of DOS names to host paths
// (DosServices::hostPathOf, and through it each drive's hostPathFor): the
// input is a name as the program might be given it (typed, or read from a
// settings or comments file). A name on a drive that stands for a host
// directory must never lead out of that directory: the host path, cut
// where the system would cut it (at a NUL), must be the directory or lie
// below it once "." and ".." and symbolic links are resolved. The mapping
// must not depend on which separator is used, nor on "." and ".." written
// out where the normal form has none: the name and its normal form map to
// the same host path (or both to 3, a path above the root). The same name
// twice maps the same. And every entry listed in the directory a name
// leads to is reached by its listed name, as the kind of entry listed.
//
// The tree, made once for the process in a temporary directory, holds
// names the drive lists as they are, in upper case or under an alias
// (case twins "DOCS" and "docs", a long name, UTF-8, a name with a
// backslash, "..." and a hidden file), and a link back to its own root.
// C: and D: are host directory drives over it (D: given with a trailing
// "/"), B: a drive that only joins names to the directory (the drives'
// common way), A: a drive without a host directory; and a second set of
// services leaves C: unmapped, so C: is the current directory.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target host_path_fuzzer
//   mkdir -p build-fuzz/host_path_corpus
//   build-fuzz/src/platform/host_path_fuzzer -max_total_time=600 \
//       build-fuzz/host_path_corpus src/platform/host_path_fuzz_seeds
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk/dos_names.h"
#include "platform/disk/host_directory_drive.h"
#include "platform/dos_services.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/fake_drive.h"
#include "platform/testing/fixed_environment.h"
#include "platform/testing/virtual_clock.h"

namespace {

namespace fs = std::filesystem;

// The temporary tree, removed when the process ends normally.
struct Tree {
  Tree() {
    std::string pattern = (fs::temp_directory_path() / "qlb-host-path-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    top = pattern;
    root = top / "drive";
    for (const char* directory : {"DOCS", "DOCS/old", "Long Directory Name", "caf\xC3\xA9"})
      fs::create_directories(root / directory);
    for (const char* file : {"README.TXT", "notes.txt", "docs", "Long File Name.text", "caf\xC3\xA9/men\xC3\xBA.txt",
                             "back\\slash", "...", ".hidden", "DOCS/x.dat", "DOCS/old/y.dat"})
      std::ofstream(root / file) << "x";
    fs::create_directory_symlink(".", root / "loop");
    std::ofstream(top / "secret") << "outside the drive";
    canonicalRoot = fs::canonical(root);
  }
  ~Tree() {
    std::error_code ignored;
    fs::remove_all(top, ignored);
  }
  fs::path top;
  fs::path root;
  fs::path canonicalRoot;
};

// One set of DOS services over the tree.
struct Services {
  explicit Services(const Tree& tree, bool mapC) : environment({}, "C:\\QLB\\qlb", tree.root.string()) {
    drives.map(1, std::make_unique<platform::testing::FakeDrive>());
    auto joining = std::make_unique<platform::testing::FakeDrive>();
    joining->directory = tree.root.string();
    drives.map(2, std::move(joining));
    if (mapC) {
      drives.map(3, std::make_unique<platform::disk::HostDirectoryDrive>(tree.root.string()));
      drives.map(4, std::make_unique<platform::disk::HostDirectoryDrive>(tree.root.string() + "/"));
    }
  }
  platform::testing::FixedEnvironment environment;
  platform::testing::VirtualClock clock;
  platform::posix::PosixFileSystem files;
  platform::DriveMap drives;
  platform::DosServices dos{environment, clock, files, drives};
};

// The drive letter's number (1 = A) when name starts with one, else 0.
int driveOf(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return 0;
  const char letter = static_cast<char>(name[0] & ~0x20);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 1 : 0;
}

// The names of a DOS path with "." and ".." worked out and the separators
// and the drive gone; none when ".." climbs above the root.
std::optional<std::vector<std::string>> normalNames(std::string_view below) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= below.size(); ++i) {
    if (i < below.size() && below[i] != '\\' && below[i] != '/') continue;
    const std::string name(below.substr(start, i - start));
    start = i + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (names.empty()) return std::nullopt;
      names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  return names;
}

// The host path leads nowhere outside the root: as the system reads it (up
// to a NUL), with links and "." and ".." resolved.
void checkInside(const std::string& hostPath, const Tree& tree) {
  const std::string asRead = hostPath.substr(0, hostPath.find('\0'));
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(fs::path(asRead), error);
  if (error) return;  // a name too long for the system, say: it opens nothing
  const auto [rootEnd, pathAt] =
      std::mismatch(tree.canonicalRoot.begin(), tree.canonicalRoot.end(), resolved.begin(), resolved.end());
  if (rootEnd != tree.canonicalRoot.end()) std::abort();
}

// Every entry listed in the directory the names lead to (in upper case, as
// the directory search passes them to the drive) is reached by its listed
// name: an entry inside the root of the kind listed.
void checkListing(platform::DosServices& dos, const std::string& drive, const std::vector<std::string>& names,
                  const Tree& tree) {
  std::string directory = drive;
  for (const std::string& name : names) directory += "\\" + platform::disk::dosUpperCase(name);
  platform::SearchResult found;
  dos.findFirst(directory + "\\*.*", 0xFF, found);
  for (int listed = 0; dos.lastDosResult() == 0 && listed < 64; ++listed) {
    if (found.name != "." && found.name != "..") {
      std::string hostPath;
      if (dos.hostPathOf(directory + "\\" + found.name, hostPath) != 0) std::abort();
      checkInside(hostPath, tree);
      struct stat status {};
      if (::stat(hostPath.c_str(), &status) != 0) std::abort();
      if (S_ISDIR(status.st_mode) != ((found.attr & platform::attr::kDirectory) != 0)) std::abort();
    }
    dos.findNext(found);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Tree tree;
  static Services mapped(tree, true);
  static Services unmapped(tree, false);
  const std::string name(reinterpret_cast<const char*>(data), size);
  const int drive = driveOf(name);

  for (Services* services : {&mapped, &unmapped}) {
    std::string hostPath;
    const int result = services->dos.hostPathOf(name, hostPath);
    std::string again;
    if (services->dos.hostPathOf(name, again) != result || (result == 0 && again != hostPath)) std::abort();
    if (result != 0 && result != platform::dos::kPathNotFound) std::abort();
    // Names without a drive are host paths as given, and A: stands for no
    // host directory.
    if (drive == 0) continue;
    if (drive == 1 && result == 0) std::abort();
    const bool hostDirectory = drive == 2 || drive == 3 || (drive == 4 && services == &mapped);
    if (!hostDirectory) continue;
    if (result == 0) checkInside(hostPath, tree);

    // The normal form of the name maps to the same place; the name up to
    // a NUL is what counts, as DOS reads a name.
    const std::string read = name.substr(0, name.find('\0'));
    const auto names = normalNames(std::string_view(read).substr(std::min<std::size_t>(2, read.size())));
    std::string normal = name.substr(0, 2);
    if (names)
      for (const std::string& n : *names) normal += "\\" + n;
    std::string normalPath;
    const int normalResult = services->dos.hostPathOf(normal, normalPath);
    if (!names) {
      if (result != platform::dos::kPathNotFound) std::abort();
      continue;
    }
    if (normalResult != result || (result == 0 && normalPath != hostPath)) std::abort();
    if (services == &mapped && (drive == 3 || drive == 4)) checkListing(mapped.dos, name.substr(0, 2), *names, tree);
  }
  return 0;
}
