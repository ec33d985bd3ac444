// libFuzzer target for reading a disk onto the label: the input is a whole
// image, mapped as drive A: from memory, read with readDrive (which composes
// the label) and composed once more in another size and format; then read
// and composed again under a heap budget at which one allocation of the
// first read fails, so the memory-full paths of the read and of the
// composition run over every kind of tree. After each read the catalogue
// must be complete and consistent or empty; after each composition every
// page must be well formed and every comment position must name a page of
// the chain or none; once the label and catalogue are freed every charge
// must be back.
//
// The first 11 bytes of a boot sector (the jump and the OEM name) are read
// by nothing, so they steer the run: byte 3 picks the format of the read
// and the size and format of the second composition, bytes 0 and 1 the
// allocation at which the budgeted read fails.
//
// The modules are built once for the process and put back to their first
// state before each input (settings, the remembered disk sizes, the clock,
// the budget), so an input runs alone and no per-input setup costs time.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target read_drive_fuzzer fat_fuzz_seeds
//   mkdir -p build-fuzz/read_drive_corpus
//   build-fuzz/src/label/read_drive_fuzzer -max_total_time=600 -timeout=5 \
//       build-fuzz/read_drive_corpus build-fuzz/src/platform/disk/fat_seeds
// New inputs go to the first directory; the seeds are the FAT fuzzer's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "label/testing/label_rig.h"
#include "platform/disk/fat_image_drive.h"
#include "platform/disk/image_source.h"

namespace {

using catalog::FileEntry;
using settings::LabelFormat;
using settings::LabelSize;

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

constexpr std::array<LabelFormat, 3> kFormats = {LabelFormat::MultipleColumns, LabelFormat::SingleColumn,
                                                 LabelFormat::SingleDatedColumn};
constexpr std::array<LabelSize, 2> kSizes = {LabelSize::FiveQuarterInch, LabelSize::ThreeHalfInch};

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

// The catalogue is complete (its counts agree, each entry charged once) or
// empty.
void checkCatalog(const catalog::DiskCatalog& catalog) {
  std::uint32_t files = 0;
  checkedEntries(catalog.root, files);
  if (files != catalog.fileCount && catalog.fileCount != std::numeric_limits<std::uint16_t>::max())
    __builtin_trap();
  if (catalog.volumeLabel.size() > catalog::kVolumeLabelLength || catalog.labelTitle != catalog.volumeLabel)
    __builtin_trap();
  if (catalog.bytesUsed < 0 || catalog.bytesFree < 0) __builtin_trap();
}

bool inChain(const label::PageChain& chain, const label::LabelPage* page) {
  for (const label::LabelPage* p = chain.firstPage(); p != nullptr; p = p->next)
    if (p == page) return true;
  return false;
}

void checkPosition(const label::LabelList& list, const label::TextPosition& at) {
  if (at.page == nullptr) return;
  if (!inChain(list.chain, at.page)) __builtin_trap();
  if (at.line < 0 || at.line >= at.page->lines || at.column < 1 || at.column > at.page->width + 1) __builtin_trap();
}

// Every page is of the chosen shape, numbered in turn, its lines exactly
// its width; the comment positions name pages of the chain or none.
void checkLabel(const label::LabelList& list, const settings::Settings& settings) {
  const label::LabelLayout& layout = label::layoutFor(settings.labelSize);
  std::int16_t number = 0;
  const label::LabelPage* previous = nullptr;
  for (const label::LabelPage* page = list.firstPage(); page != nullptr; page = page->next) {
    if (page->previous != previous || page->number != ++number) __builtin_trap();
    if (page->lines != layout.lines || page->width != layout.width || page->size != settings.labelSize ||
        page->format != settings.labelFormat)
      __builtin_trap();
    if (page->lastUsedLine() >= page->lines) __builtin_trap();
    for (int line = 0; line < page->lines; ++line)
      if (page->text[static_cast<std::size_t>(line)].size() != static_cast<std::size_t>(page->width))
        __builtin_trap();
    previous = page;
  }
  if (previous != list.lastPage() || static_cast<std::size_t>(number) != list.chain.size()) __builtin_trap();
  if (list.pageCount != number) __builtin_trap();
  checkPosition(list, list.commentStart);
  checkPosition(list, list.commentEnd);
  checkPosition(list, list.commentCursor);
  if (list.pageToRedraw != nullptr && !inChain(list.chain, list.pageToRedraw)) __builtin_trap();
}

// The modules of one run, built once.
struct Run {
  Run() {
    m.reader.setLabelRebuilder(&m.composer);
    m.nameDate.fillCountryFormat(m.dos.countryInformation());
  }

  // Back to the state a fresh rig starts in: nothing of one input reaches
  // the next.
  void startInput(std::vector<std::uint8_t> image) {
    m.settings = settings::Settings{};
    m.disk.driveDiskSizes = {};
    m.tp.clock.set(kStart);
    m.tp.heap.setBudget(kUnlimited);
    m.box.errorShown = false;
    m.tp.drives.map(1, std::make_unique<platform::disk::FatImageDrive>(
                           std::make_unique<platform::disk::MemoryImageSource>(std::move(image)), m.tp.clock));
  }

  // Reads drive A: in format (composing in the size the disk gives), then
  // composes in size and secondFormat, checking the catalogue and label
  // after each.
  void readAndCompose(LabelFormat format, LabelSize size, LabelFormat secondFormat) {
    // Only "Invalid drive" (an image the drive layer cannot map) or a failed
    // composition leave errorShown set; the dispatcher would clear it.
    m.settings.labelFormat = format;
    m.reader.readDrive(1);
    m.box.errorShown = false;
    checkCatalog(m.disk);
    checkLabel(m.list, m.settings);
    m.settings.labelSize = size;
    m.settings.labelFormat = secondFormat;
    m.composer.composeLabel();
    m.box.errorShown = false;
    checkCatalog(m.disk);
    checkLabel(m.list, m.settings);
  }

  // The label and the catalogue freed; every charge must be back.
  void freeAll() {
    m.composer.discardLabel();
    m.disk.clearCatalog();
    if (m.tp.heap.used() != 0 || m.list.firstPage() != nullptr) __builtin_trap();
  }

  static constexpr platform::DateTime kStart{1990, 1, 1, 1, 12, 0, 0, 0};
  AnswerEveryBox keys;
  label::testing::LabelRig m{&keys};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Run run;
  run.startInput(std::vector<std::uint8_t>(data, data + size));
  auto& heap = run.m.tp.heap;

  const std::uint8_t steer = size > 3 ? data[3] : 0;
  const LabelFormat format = kFormats[steer % 3];
  const LabelSize secondSize = kSizes[steer / 3 % 2];
  const LabelFormat secondFormat = kFormats[steer / 6 % 3];

  heap.startRecording();
  run.readAndCompose(format, secondSize, secondFormat);
  heap.stopRecording();
  run.freeAll();

  // Again with a budget one byte short of what allocation k of the first
  // read needed, so that one (or one before it, where memory was given
  // back in between) is refused.
  const std::vector<platform::testing::BudgetHeap::Allocation>& allocations = heap.recorded();
  if (!allocations.empty()) {
    const std::size_t pick = size < 2 ? 0 : static_cast<std::size_t>(data[0]) << 8 | data[1];
    const auto& at = allocations[pick % allocations.size()];
    heap.setBudget(at.usedBefore + at.bytes - 1);
    run.readAndCompose(format, secondSize, secondFormat);
    heap.setBudget(kUnlimited);
    run.freeAll();
  }
  return 0;
}
