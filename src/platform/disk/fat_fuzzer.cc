// libFuzzer target for the FAT reader: the input is a whole image, read from
// memory. Each run reads the space figures, walks the whole directory tree the
// way the catalogue does, finds the label, writes, renames and deletes one and
// walks the tree again.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target fat_fuzzer fat_fuzz_seeds
//   mkdir -p build-fuzz/fat_corpus
//   build-fuzz/src/platform/disk/fat_fuzzer -max_total_time=600 -timeout=5 \
//       build-fuzz/fat_corpus build-fuzz/src/platform/disk/fat_seeds
// New inputs go to the first directory; the seeds (images made by mformat, see
// make_fuzz_seeds.sh) stay as they are.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk/fat_image_drive.h"
#include "platform/disk/image_source.h"

namespace {

using platform::DirectoryEntry;
using platform::disk::FatImageDrive;

// Label writes are stamped 1980-01-01 00:00:00; the fuzzer never sleeps.
class FixedClock final : public platform::Clock {
 public:
  platform::DateTime now() override { return platform::DateTime{}; }
  void sleep(std::uint32_t) override {}
};

// Directories are visited once each, so the number of reads cannot exceed the
// number of clusters plus the root; more means the tree does not end.
constexpr int kMostReads = 65536 + 1;

void walk(FatImageDrive& drive, std::vector<std::string>& path, int& reads) {
  if (++reads > kMostReads) __builtin_trap();
  std::vector<DirectoryEntry> entries;
  if (drive.readDirectory(path, entries) != 0) return;
  for (const DirectoryEntry& entry : entries) {
    if ((entry.attributes & 0x10) == 0 || (entry.attributes & 0x08) != 0 || entry.name.starts_with(".")) continue;
    path.push_back(entry.name);
    walk(drive, path, reads);
    path.pop_back();
  }
}

void walkAll(FatImageDrive& drive) {
  std::vector<std::string> path;
  int reads = 0;
  walk(drive, path, reads);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> image(data, data + size);
  FixedClock clock;
  FatImageDrive drive(std::make_unique<platform::disk::MemoryImageSource>(std::move(image)), clock);
  const std::int32_t capacity = drive.capacity();
  const std::int32_t free = drive.freeSpace();
  if ((capacity < 0) != (free < 0) || free > capacity) __builtin_trap();
  walkAll(drive);

  std::string label;
  drive.findVolumeLabel(label);
  if (drive.createVolumeLabel("FUZZ LABEL ") != 0) drive.renameVolumeLabel("FUZZ LABEL ");
  walkAll(drive);
  if (drive.findVolumeLabel(label) == 0) drive.deleteVolumeLabel();
  drive.reset();
  walkAll(drive);
  return 0;
}
