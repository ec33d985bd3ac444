// Reading a disk onto the label with the heap running out at each of the
// read's and the composition's allocations in turn: the reader, the
// composer and the preview together over a real image made with mtools.
// After each step the messages shown, the catalogue and the label are
// checked, then the user pages through the label and types a comment, and
// both are checked again (the sanitizer build catches a page used after it
// was freed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "label/preview.h"
#include "label/testing/label_rig.h"
#include "platform/disk/drive_factory.h"
#include "platform/disk/fat_test_images.h"
#include "platform/testing/screen_assertions.h"
#include "ui/key_codes.h"

namespace label {
namespace {

namespace disktest = platform::disk::testing;
using catalog::FileEntry;

const std::string kMemoryFull = "Memory is full, operation cannot proceed";
const ui::KeySet kExitKeys{ui::kF6};
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// Keys the test queues, one at a time; with none queued every wait gets a
// key at once (so a message box closes) after unqueued has been told, and
// nothing is ever typed ahead.
class QueuedKeys final : public platform::KeySource {
 public:
  std::deque<platform::PcKey> queued;
  std::function<void()> unqueued;
  bool keyWaiting() override { return false; }
  platform::PcKey waitForKey() override {
    if (queued.empty()) {
      if (unqueued) unqueued();
      return platform::PcKey{'x', 0};
    }
    const platform::PcKey key = queued.front();
    queued.pop_front();
    return key;
  }
  void code(std::uint16_t key) {
    queued.push_back(key >= 256 ? platform::PcKey{static_cast<std::uint8_t>(key - 256), 0}
                                : platform::PcKey{0, static_cast<std::uint8_t>(key)});
  }
};

// Entries below directory, checking each list's orders.
std::size_t countEntries(const FileEntry& directory, std::uint32_t& files) {
  std::size_t entries = 0;
  std::uint16_t order = 0;
  for (const auto& entry : directory.children) {
    EXPECT_EQ(entry->order, ++order) << entry->name;
    ++entries;
    if (entry->isDirectory)
      entries += countEntries(*entry, files);
    else
      ++files;
  }
  return entries;
}

// Built ahead of the rig, whose screen reads them.
struct WithQueuedKeys {
  QueuedKeys keys;
};

class ReadComposeMemoryTest : public disktest::FatToolsTest, protected WithQueuedKeys, protected testing::LabelRig {
 protected:
  ReadComposeMemoryTest() : LabelRig(&keys) {}

  void SetUp() override {
    FatToolsTest::SetUp();
    screen.state().textAttr = colors[0];
    // Each box waits for one key; what it shows is on screen by then.
    keys.unqueued = [this] { messages.push_back(platform::testing::messageBoxText(tp.presenter.shown().cells)); };
    reader.setLabelRebuilder(&composer);
    nameDate.fillCountryFormat(dos.countryInformation());
  }

  // A 1.44M diskette labelled MEMTEST: 12 files in the root, three
  // directories of 10 files, one of them holding a directory of 5 more.
  void makeImage() {
    const std::filesystem::path tree = temp_.file("tree");
    const auto files = [&](const std::filesystem::path& dir, int count, const std::string& stem) {
      std::filesystem::create_directories(dir);
      for (int f = 1; f <= count; ++f)
        disktest::writeHostFile((dir / (stem + std::to_string(f) + ".TXT")).string(), "x", "1989-01-05 09:04:30");
    };
    files(tree, 12, "ROOT");
    for (const char* dir : {"ALPHA", "BETA", "GAMMA"}) files(tree / dir, 10, std::string(dir).substr(0, 1) + "FILE");
    files(tree / "BETA" / "INNER", 5, "DEEP");
    img = temp_.file("mem.img");
    ASSERT_EQ(disktest::formatImage(img, 1440).exitCode, 0);
    ASSERT_EQ(disktest::mtools("mlabel", img, "::MEMTEST").exitCode, 0);
    const disktest::ToolRun copied = disktest::mtools("mcopy", img, "-s -m " + disktest::shellQuoted(tree.string() + "/") + "* ::/");
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    tp.drives.map(1, platform::disk::openDrive(img, tp.clock));
  }

  std::vector<std::string> readDrive() {
    messages.clear();
    reader.readDrive(1);
    return messages;
  }

  // The catalogue is complete (kEntries entries, kFiles files) or empty;
  // answers whether complete.
  bool catalogueCompleteOrEmpty() {
    std::uint32_t files = 0;
    const std::size_t entries = countEntries(disk.root, files);
    EXPECT_EQ(disk.fileCount, files);
    if (entries == 0) {
      EXPECT_EQ(disk.volumeLabel, "");
      EXPECT_EQ(disk.labelTitle, "");
      EXPECT_EQ(disk.bytesUsed, 0);
      return false;
    }
    EXPECT_EQ(entries, kEntries);
    EXPECT_EQ(files, kFiles);
    EXPECT_EQ(disk.labelTitle, "MEMTEST");
    return true;
  }

  bool inChain(const LabelPage* page) const {
    for (const LabelPage* p = list.firstPage(); p != nullptr; p = p->next)
      if (p == page) return true;
    return false;
  }

  // Pages linked both ways and numbered in turn, each charged, the count
  // right, every position into the label naming a page of the chain.
  void expectLabelConsistent() const {
    std::int16_t number = 0;
    const LabelPage* previous = nullptr;
    for (const LabelPage* page = list.firstPage(); page != nullptr; page = page->next) {
      EXPECT_EQ(page->previous, previous);
      EXPECT_EQ(page->number, ++number);
      EXPECT_EQ(page->charge.bytes(), kLabelPageBytes);
      EXPECT_LT(page->lastUsedLine(), page->lines);
      previous = page;
    }
    EXPECT_EQ(previous, list.lastPage());
    EXPECT_EQ(list.pageCount, number);
    for (const TextPosition* at : {&list.commentStart, &list.commentEnd, &list.commentCursor})
      EXPECT_TRUE(at->page == nullptr || inChain(at->page)) << "a comment position names a freed page";
    EXPECT_TRUE(list.shownPage == nullptr || inChain(list.shownPage));
    EXPECT_TRUE(list.pageToRedraw == nullptr || inChain(list.pageToRedraw));
  }

  // Lines of the label holding text.
  int linesWith(const std::string& text) const {
    int found = 0;
    for (const LabelPage* page = list.firstPage(); page != nullptr; page = page->next)
      for (int line = 0; line < page->lines; ++line)
        if (page->text[static_cast<std::size_t>(line)].find(text) != std::string::npos) ++found;
    return found;
  }

  // Draws the first page, pages down to the comment area's page, types
  // "Hi", pages back to the first page and down to the last again.
  void pageAndType() {
    preview.drawLabelPage(list.firstPage());
    const int pages = list.pageCount;
    int down = 0;
    if (list.commentCursor.page != nullptr)
      for (const LabelPage* p = list.firstPage(); p != list.commentCursor.page; p = p->next) ++down;
    for (int i = 0; i < down; ++i) keys.code(ui::kPgDn);
    keys.code(256 + 'H');
    keys.code(256 + 'i');
    for (int i = 0; i < pages + 1; ++i) keys.code(ui::kPgUp);
    for (int i = 0; i < pages - 1; ++i) keys.code(ui::kPgDn);
    keys.code(ui::kF6);
    preview.mainScreenKeys(kExitKeys);
    EXPECT_TRUE(keys.queued.empty());
  }

  static constexpr std::size_t kEntries = 12 + 3 + 30 + 1 + 5;
  static constexpr std::uint32_t kFiles = 12 + 30 + 5;

  Preview preview{screen, keyboard, lineEditor, colors, box, list, disk};
  std::string img;
  std::vector<std::string> messages;  // the boxes shown, read at their key waits
};

TEST_F(ReadComposeMemoryTest, MemoryRunningOutAtEachAllocationLeavesALabelToPageAndTypeOn) {
  makeImage();
  for (settings::LabelFormat format : {settings::LabelFormat::MultipleColumns, settings::LabelFormat::SingleColumn}) {
    SCOPED_TRACE(format == settings::LabelFormat::MultipleColumns ? "multiple columns" : "single column");
    settings.labelFormat = format;

    // The read with all the memory it wants, its allocations recorded: the
    // entries first, then the composition's pages and reference arrays.
    tp.heap.setBudget(kUnlimited);
    tp.heap.startRecording();
    ASSERT_EQ(readDrive(), std::vector<std::string>{});
    tp.heap.stopRecording();
    const std::vector<platform::testing::BudgetHeap::Allocation> steps = tp.heap.recorded();
    ASSERT_TRUE(catalogueCompleteOrEmpty());
    ASSERT_GE(list.pageCount, 2) << "the label must run to more than one page";
    ASSERT_GT(steps.size(), kEntries);
    for (std::size_t i = 0; i < kEntries; ++i) ASSERT_EQ(steps[i].bytes, FileEntry::kRecordBytes);
    const std::int16_t fullPages = list.pageCount;

    for (std::size_t step = 0; step < steps.size(); ++step) {
      SCOPED_TRACE("allocation " + std::to_string(step + 1) + " of " + std::to_string(steps.size()));
      // The budget at which this allocation is the first to be refused; the
      // memory the last read's label holds is given back first, as the
      // read frees it before it allocates anything.
      composer.discardLabel();
      disk.clearCatalog();
      ASSERT_EQ(tp.heap.used(), 0u);
      const std::size_t budget = steps[step].usedBefore + steps[step].bytes - 1;
      tp.heap.setBudget(budget);
      const std::vector<std::string> shown = readDrive();
      tp.heap.setBudget(kUnlimited);
      for (const std::string& message : shown) EXPECT_EQ(message, kMemoryFull);

      const bool complete = catalogueCompleteOrEmpty();
      if (step < kEntries) {
        // An entry refused: the read is abandoned and the empty label made,
        // itself refused when not even one page fits the budget.
        EXPECT_FALSE(complete);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.size(), budget < kLabelPageBytes ? 2u : 1u);
        EXPECT_EQ(list.pageCount, budget < kLabelPageBytes ? 0 : 1);
      } else {
        // A page or a reference array refused: the catalogue is whole; a
        // refused page cuts the label short with the message, a refused
        // reference array leaves only its directory's header (no message).
        EXPECT_TRUE(complete);
        EXPECT_LE(shown.size(), 1u);
        if (steps[step].bytes == kLabelPageBytes) {
          EXPECT_EQ(shown.size(), 1u);
          EXPECT_LE(list.pageCount, fullPages);
        }
      }
      expectLabelConsistent();

      pageAndType();
      expectLabelConsistent();
      catalogueCompleteOrEmpty();
      EXPECT_EQ(linesWith("Hi"), list.commentCursor.page != nullptr ? 1 : 0)
          << "typed onto the comment area, or nowhere when there is none";
      box.errorShown = false;  // as the dispatcher clears it after the command
    }
  }
  composer.discardLabel();
  disk.clearCatalog();
  EXPECT_EQ(tp.heap.used(), 0u);
}

// A 2 GB FAT16 image (a sparse file, 32K clusters) read onto the label:
// its free bytes, 13 characters with separators, show as their first 10, so
// the figure ends before the page-number columns.
TEST_F(ReadComposeMemoryTest, ATwoGigabyteFat16ImageShowsItsFreeBytesCut) {
  img = temp_.file("big.img");
  const disktest::ToolRun made = disktest::runShell("truncate -s 2047M " + disktest::shellQuoted(img) + " && mformat -i " +
                                                    disktest::shellQuoted(img) + " -T 4192256 -h 255 -s 63 -c 64 -v BIG ::");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  ASSERT_EQ(disktest::parseMdir(disktest::mtools("mdir", img, "-a ::").output).bytesFree, 2146140160);
  tp.drives.map(1, platform::disk::openDrive(img, tp.clock));
  EXPECT_TRUE(readDrive().empty());
  EXPECT_EQ(disk.bytesFree, 2146140160);
  const LabelPage& page = *list.firstPage();
  ASSERT_EQ(page.width, 64);
  EXPECT_EQ(page.text[2], testing::row(64, {{1, "BYTES USED:"}, {13, "0"}, {24, "BYTES FREE:"}, {36, "2,146,140,"}}));
  EXPECT_EQ(page.text[1].substr(0, 24), "VOLUME LABEL: BIG       ");
}

}  // namespace
}  // namespace label
