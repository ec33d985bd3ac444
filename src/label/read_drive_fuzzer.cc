// libFuzzer target for reading a disk onto the label: the input is a whole
// image, mapped as drive A: from memory, read with readDrive and composed by
// the real composer in both label sizes and all three formats; then read and
// composed again under a heap budget taken from the input's first bytes, so
// the memory-full paths of the read and of the composition run over every
// kind of tree. After each read the catalogue must be complete and
// consistent or empty; after each composition every page must be well
// formed and every comment position must name a page of the chain or none;
// once the label and catalogue are freed every charge must be back.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target read_drive_fuzzer fat_fuzz_seeds
//   mkdir -p build-fuzz/read_drive_corpus
//   build-fuzz/src/label/read_drive_fuzzer -max_total_time=600 -timeout=5 \
//       build-fuzz/read_drive_corpus build-fuzz/src/platform/disk/fat_seeds
// New inputs go to the first directory; the seeds are the FAT fuzzer's.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "label/testing/label_rig.h"
#include "platform/disk/fat_image_drive.h"
#include "platform/disk/image_source.h"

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

// The catalogue is complete (its counts agree, each entry charged once) or
// empty; charged answers the bytes its entries hold.
std::size_t checkCatalog(const catalog::DiskCatalog& catalog) {
  std::uint32_t files = 0;
  const std::size_t entries = checkedEntries(catalog.root, files);
  if (files != catalog.fileCount && catalog.fileCount != std::numeric_limits<std::uint16_t>::max())
    __builtin_trap();
  if (catalog.volumeLabel.size() > catalog::kVolumeLabelLength || catalog.labelTitle != catalog.volumeLabel)
    __builtin_trap();
  if (catalog.bytesUsed < 0 || catalog.bytesFree < 0) __builtin_trap();
  return entries * FileEntry::kRecordBytes;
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

// Reads drive A: (composing in the settings' current size and format), then
// composes the catalogue in every size and format, checking each label.
void readAndComposeAll(label::testing::LabelRig& m) {
  // Only "Invalid drive" (an image the drive layer cannot map) or a failed
  // composition leave errorShown set; the dispatcher would clear it.
  m.reader.readDrive(1);
  m.box.errorShown = false;
  checkCatalog(m.disk);
  checkLabel(m.list, m.settings);
  for (settings::LabelSize size : {settings::LabelSize::FiveQuarterInch, settings::LabelSize::ThreeHalfInch}) {
    for (settings::LabelFormat format : {settings::LabelFormat::MultipleColumns, settings::LabelFormat::SingleColumn,
                                         settings::LabelFormat::SingleDatedColumn}) {
      m.settings.labelSize = size;
      m.settings.labelFormat = format;
      m.box.errorShown = false;
      m.composer.composeLabel();
      checkCatalog(m.disk);
      checkLabel(m.list, m.settings);
    }
  }
  m.box.errorShown = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AnswerEveryBox keys;
  label::testing::LabelRig m{&keys};
  m.reader.setLabelRebuilder(&m.composer);
  m.nameDate.fillCountryFormat(m.dos.countryInformation());
  m.tp.drives.map(1, std::make_unique<platform::disk::FatImageDrive>(
                         std::make_unique<platform::disk::MemoryImageSource>(std::vector<std::uint8_t>(data, data + size)),
                         m.tp.clock));

  readAndComposeAll(m);

  // Under a budget from the first two bytes: room for none to a few hundred
  // entries or a few pages, so both the read and the composition run out.
  const std::size_t budget = size < 2 ? 0 : (static_cast<std::size_t>(data[0]) << 8 | data[1]) % 8192 * 16;
  m.tp.heap.setBudget(budget);
  readAndComposeAll(m);
  m.tp.heap.setBudget(std::numeric_limits<std::size_t>::max());

  m.composer.discardLabel();
  m.disk.clearCatalog();
  if (m.tp.heap.used() != 0) __builtin_trap();
  return 0;
}
