// libFuzzer target for reading a disk: the input is a whole image, mapped as
// drive A: from memory, and read with readDrive twice: once with all the
// memory it wants, once with a heap budget taken from the input's first
// byte, so the memory-full path runs over every kind of tree. After each read
// the catalogue must be complete and consistent or empty, and every entry's
// charge must be back once it is cleared.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target read_drive_fuzzer fat_fuzz_seeds
//   mkdir -p build-fuzz/read_drive_corpus
//   build-fuzz/src/catalog/read_drive_fuzzer -max_total_time=600 -timeout=5 \
//       build-fuzz/read_drive_corpus build-fuzz/src/platform/disk/fat_seeds
// New inputs go to the first directory; the seeds are the FAT fuzzer's.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "catalog/disk_reader.h"
#include "platform/disk/fat_image_drive.h"
#include "platform/disk/image_source.h"
#include "platform/testing/test_platform.h"
#include "ui/color_sets.h"
#include "ui/keyboard.h"

namespace {

using catalog::FileEntry;

// A key is always there when a message box waits, and none is ever typed
// ahead, so the box neither blocks nor loops throwing keys away.
class AnswerEveryBox final : public platform::KeySource {
 public:
  bool keyWaiting() override { return false; }
  platform::PcKey waitForKey() override { return platform::PcKey{'x', 0}; }
};

// Counts the entries below directory, checking their orders; traps on a
// broken list.
std::size_t checkedEntries(const FileEntry& directory, std::uint32_t& files) {
  std::size_t entries = 0;
  std::uint16_t order = 0;
  for (const auto& entry : directory.children) {
    if (entry == nullptr || entry->order != ++order || entry->name.size() > 8 || entry->ext.size() > 3)
      __builtin_trap();
    ++entries;
    if (entry->isDirectory) {
      if (entry->timestamp != 0) __builtin_trap();
      entries += checkedEntries(*entry, files);
    } else {
      if (!entry->children.empty()) __builtin_trap();
      ++files;
    }
  }
  return entries;
}

// Stands in for the composer: at each composition the catalogue is either
// complete (its counts agree, each entry charged once) or empty.
class CheckingRebuilder final : public catalog::LabelRebuilder {
 public:
  CheckingRebuilder(const catalog::DiskCatalog& catalog, settings::Settings& settings,
                    const platform::testing::BudgetHeap& heap, const messages::MessageBox& box)
      : catalog_(catalog), settings_(settings), heap_(heap), box_(box) {}

  void discardLabel() override {}
  void composeLabel() override {
    if (box_.errorShown) __builtin_trap();
    std::uint32_t files = 0;
    const std::size_t entries = checkedEntries(catalog_.root, files);
    if (files != catalog_.fileCount && catalog_.fileCount != std::numeric_limits<std::uint16_t>::max())
      __builtin_trap();
    if (heap_.used() != entries * FileEntry::kRecordBytes) __builtin_trap();
    if (catalog_.volumeLabel.size() > catalog::kVolumeLabelLength || catalog_.labelTitle != catalog_.volumeLabel)
      __builtin_trap();
    if (catalog_.bytesUsed < 0 || catalog_.bytesFree < 0) __builtin_trap();

    // Each composition of the label, in both sizes and all three formats,
    // goes in this loop.
    for (settings::LabelSize size : {settings::LabelSize::FiveQuarterInch, settings::LabelSize::ThreeHalfInch}) {
      for (settings::LabelFormat format : {settings::LabelFormat::MultipleColumns,
                                           settings::LabelFormat::SingleColumn,
                                           settings::LabelFormat::SingleDatedColumn}) {
        settings_.labelSize = size;
        settings_.labelFormat = format;
      }
    }
  }

 private:
  const catalog::DiskCatalog& catalog_;
  settings::Settings& settings_;
  const platform::testing::BudgetHeap& heap_;
  const messages::MessageBox& box_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::testing::TestPlatform tp;
  AnswerEveryBox keys;
  platform::Screen screen{tp.presenter, keys, tp.clock, tp.heap};
  ui::Keyboard keyboard{screen};
  platform::DosServices dos{tp.environment, tp.clock, tp.files, tp.drives};
  const ui::ColorSet colors = ui::colorSets[2];
  messages::MessageBox box{screen, keyboard, dos, colors};
  catalog::DiskCatalog catalog;
  settings::Settings settings;
  catalog::DiskReader reader{dos, tp.heap, box, catalog, settings};
  CheckingRebuilder rebuilder{catalog, settings, tp.heap, box};
  reader.setLabelRebuilder(&rebuilder);

  tp.drives.map(1, std::make_unique<platform::disk::FatImageDrive>(
                       std::make_unique<platform::disk::MemoryImageSource>(std::vector<std::uint8_t>(data, data + size)),
                       [] { return 0x00210000u; }));

  reader.readDrive(1);
  const std::size_t budget = size == 0 ? 0 : data[0] % 32 * FileEntry::kRecordBytes;
  tp.heap.setBudget(budget);
  reader.readDrive(1);
  tp.heap.setBudget(std::numeric_limits<std::size_t>::max());

  catalog.clearCatalog();
  if (tp.heap.used() != 0) __builtin_trap();
  return 0;
}
