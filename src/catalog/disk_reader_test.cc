#include "catalog/disk_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog/name_date_text.h"
#include "platform/disk/drive_factory.h"
#include "platform/disk/fat_test_images.h"
#include "platform/testing/faulty_drive.h"
#include "platform/testing/screen_assertions.h"
#include "platform/testing/test_platform.h"
#include "ui/keyboard.h"
#include "ui/testing/expected_color_sets.h"

namespace catalog {
namespace {

namespace disktest = platform::disk::testing;
using platform::CellGrid;
using platform::DirectoryEntry;
using platform::testing::FaultyDrive;
using platform::disk::testing::shellQuoted;

const std::string kMemoryFull = "Memory is full, operation cannot proceed";
const std::uint32_t kFileTime = disktest::packed(1989, 1, 5, 9, 4, 30);

// What the composer would have seen of the catalogue when it was asked for a label.
struct Composed {
  std::uint16_t fileCount = 0;
  std::size_t rootEntries = 0;
  std::string volumeLabel;
  std::string labelTitle;
  bool errorShown = true;
};

class FakeRebuilder final : public LabelRebuilder {
 public:
  FakeRebuilder(const DiskCatalog& catalog, const messages::MessageBox& box) : catalog_(catalog), box_(box) {}
  void discardLabel() override { calls.emplace_back("discard"); }
  void composeLabel() override {
    calls.emplace_back("compose");
    composed.push_back({catalog_.fileCount, catalog_.root.children.size(), catalog_.volumeLabel,
                        catalog_.labelTitle, box_.errorShown});
  }
  std::vector<std::string> calls;
  std::vector<Composed> composed;

 private:
  const DiskCatalog& catalog_;
  const messages::MessageBox& box_;
};

// The tree as lines: each entry's name, "\" after a directory, its order in
// brackets, indented two blanks per level.
void describe(const FileEntry& directory, int depth, std::vector<std::string>& lines) {
  for (const auto& entry : directory.children) {
    std::string line(static_cast<std::size_t>(depth * 2), ' ');
    line += joinFileName(entry->name, entry->ext);
    if (entry->isDirectory) line += "\\";
    line += " [" + std::to_string(entry->order) + "]";
    lines.push_back(line);
    if (entry->isDirectory) describe(*entry, depth + 1, lines);
  }
}

class DiskReaderTest : public disktest::FatToolsTest {
 protected:
  void SetUp() override {
    FatToolsTest::SetUp();
    tp.presenter.onPresent = [this](const platform::ScreenImage& image) {
      const std::string text = platform::testing::messageBoxText(image.cells);
      if (!text.empty() && !boxUp_) messages.push_back(text);
      boxUp_ = !text.empty();
    };
    reader.setLabelRebuilder(&rebuilder);
    reader.setReadMenuChoice(&readMenuChoice);
  }

  std::string image(const std::string& name) const { return temp_.file(name); }

  void tool(const std::string& name, const std::string& img, const std::string& arguments) {
    const disktest::ToolRun run = disktest::mtools(name, img, arguments);
    ASSERT_EQ(run.exitCode, 0) << name << " " << arguments << ": " << run.output;
  }
  void format(const std::string& img, int kilobytes) {
    const disktest::ToolRun run = disktest::formatImage(img, kilobytes);
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  // Copies a file of the given size to dosPath (such as ::/SUB/B.DOC), dated kFileTime.
  void copyIn(const std::string& img, const std::string& dosPath, std::size_t bytes = 10) {
    const std::string host = temp_.file("source");
    disktest::writeHostFile(host, std::string(bytes, 'x'), "1989-01-05 09:04:30");
    tool("mcopy", img, "-m -o " + shellQuoted(host) + " " + shellQuoted(dosPath));
  }

  // The tree image: a 1.44M diskette with files, a hidden system file, an
  // empty directory and one two levels deep.
  std::string makeTreeImage() {
    const std::string img = image("tree.img");
    format(img, 1440);
    copyIn(img, "::/README.TXT", 1000);
    copyIn(img, "::/SYSTEM.SYS");
    tool("mattrib", img, "+h +s ::/SYSTEM.SYS");
    tool("mmd", img, "::/SUB");
    copyIn(img, "::/NOTES");
    tool("mmd", img, "::/SUB2");
    copyIn(img, "::/SUB/B.DOC", 3000);
    tool("mmd", img, "::/SUB/DEEP");
    copyIn(img, "::/SUB/C");
    copyIn(img, "::/SUB/DEEP/D.TXT");
    return img;
  }
  static std::vector<std::string> treeLines() {
    return {"README.TXT [1]", "SYSTEM.SYS [2]", "SUB\\ [3]", "  B.DOC [1]", "  DEEP\\ [2]", "    D.TXT [1]",
            "  C [3]", "NOTES [4]", "SUB2\\ [5]"};
  }
  static constexpr std::size_t kTreeEntries = 9;
  static constexpr std::uint16_t kTreeFiles = 6;

  void mapImage(int drive, const std::string& img) { tp.drives.map(drive, platform::disk::openDrive(img, tp.clock)); }
  FaultyDrive& mapFaulty(int drive, const std::string& img) {
    auto faulty = std::make_unique<FaultyDrive>(platform::disk::openDrive(img, tp.clock));
    FaultyDrive& handle = *faulty;
    tp.drives.map(drive, std::move(faulty));
    return handle;
  }

  // Reads the drive with one key ready for a message box, and answers the
  // messages shown during the read. A second box in one read finds no key
  // and ends the test with KeyScriptExhausted.
  std::vector<std::string> read(int drive) {
    messages.clear();
    boxUp_ = false;
    if (tp.keys.remaining() == 0) tp.keys.add(platform::PcKey{'x', 0}, tp.clock.elapsedMs() + 10);
    reader.readDrive(drive);
    return messages;
  }

  std::vector<std::string> tree() const {
    std::vector<std::string> lines;
    describe(catalog.root, 0, lines);
    return lines;
  }

  // The files counted, the orders from 1 without a gap, and every entry's
  // charge still held, as a complete catalogue has them.
  void expectConsistent() const {
    std::size_t entries = 0;
    std::uint32_t files = 0;
    std::vector<const FileEntry*> pending{&catalog.root};
    while (!pending.empty()) {
      const FileEntry* directory = pending.back();
      pending.pop_back();
      std::uint16_t order = 0;
      for (const auto& entry : directory->children) {
        EXPECT_EQ(entry->order, ++order) << entry->name;
        EXPECT_EQ(entry->charge.bytes(), FileEntry::kRecordBytes) << entry->name;
        ++entries;
        if (entry->isDirectory)
          pending.push_back(entry.get());
        else
          ++files;
      }
    }
    EXPECT_EQ(catalog.fileCount, files);
    EXPECT_EQ(tp.heap.used(), entries * FileEntry::kRecordBytes);
  }

  void expectEmpty() const {
    EXPECT_EQ(catalog.volumeLabel, "");
    EXPECT_EQ(catalog.labelTitle, "");
    EXPECT_EQ(catalog.bytesUsed, 0);
    EXPECT_EQ(catalog.bytesFree, 0);
    EXPECT_EQ(catalog.fileCount, 0);
    EXPECT_TRUE(catalog.root.children.empty());
    EXPECT_TRUE(catalog.root.isDirectory);
    EXPECT_EQ(catalog.root.order, 1);
    EXPECT_EQ(tp.heap.used(), 0u);
  }

  // The last read asked for a label once, after discarding the old one,
  // with errorShown clear.
  void expectRecomposed(std::size_t callsBefore) const {
    ASSERT_EQ(rebuilder.calls.size(), callsBefore + 2);
    EXPECT_EQ(rebuilder.calls[callsBefore], "discard");
    EXPECT_EQ(rebuilder.calls[callsBefore + 1], "compose");
    EXPECT_FALSE(rebuilder.composed.back().errorShown);
    EXPECT_FALSE(box.errorShown);
  }

  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  ui::Keyboard keyboard{screen};
  platform::DosServices dos{tp.environment, tp.clock, tp.files, tp.drives};
  ui::ColorSet colors = ui::testing::expectedColors(3);
  messages::MessageBox box{screen, keyboard, dos, colors};
  DiskCatalog catalog;
  settings::Settings settings;
  DiskReader reader{dos, tp.heap, box, catalog, settings};
  FakeRebuilder rebuilder{catalog, box};
  std::uint8_t readMenuChoice = 0;
  std::vector<std::string> messages;

 private:
  bool boxUp_ = false;
};

TEST_F(DiskReaderTest, ReadsTheWholeTreeWithItsFiguresAndTimes) {
  const std::string img = makeTreeImage();
  mapImage(1, img);
  catalog.sequenceMode = true;
  catalog.labelTitle = "OLD TITLE";

  EXPECT_TRUE(read(1).empty());
  EXPECT_EQ(tree(), treeLines());
  EXPECT_EQ(catalog.fileCount, kTreeFiles);  // the three directories count in no total
  expectConsistent();
  expectRecomposed(0);
  EXPECT_EQ(rebuilder.composed.back().fileCount, kTreeFiles);
  EXPECT_FALSE(catalog.sequenceMode);
  EXPECT_EQ(catalog.labelTitle, "");  // no volume label: the title is emptied
  EXPECT_EQ(readMenuChoice, 1);
  EXPECT_EQ(catalog.catalogDrive, 1);

  // Files carry their packed date and time as written; directories none.
  const FileEntry& readme = *catalog.root.children[0];
  EXPECT_EQ(readme.timestamp, kFileTime);
  EXPECT_FALSE(readme.isDirectory);
  const FileEntry& sub = *catalog.root.children[2];
  EXPECT_TRUE(sub.isDirectory);
  EXPECT_EQ(sub.timestamp, 0u);
  EXPECT_EQ(sub.children[0]->timestamp, kFileTime);

  // The space figures are the drive's, in whole clusters, directories
  // included, not the sum of the file sizes.
  const disktest::MdirListing listing = disktest::parseMdir(disktest::mtools("mdir", img, "-a ::").output);
  EXPECT_EQ(catalog.bytesFree, listing.bytesFree);
  EXPECT_EQ(catalog.bytesUsed, 1'457'664 - listing.bytesFree);
  EXPECT_GT(catalog.bytesUsed, 1000 + 3000 + 4 * 10);

  // A second read of the same disk gives the same catalogue, the old one freed.
  EXPECT_TRUE(read(1).empty());
  EXPECT_EQ(tree(), treeLines());
  expectConsistent();
  expectRecomposed(2);
}

struct LabelCase {
  std::string written;  // what mlabel is given; empty for no label
  std::string expected;
};

TEST_F(DiskReaderTest, VolumeLabelFormsBecomeTheLabelAndTheTitle) {
  const std::vector<LabelCase> cases = {
      {"", ""},
      {"BACKUP", "BACKUP"},
      {"MYDISK  V1", "MYDISK  V1"},   // found as MYDISK.V1
      {"JANUARY1988", "JANUARY1988"},  // found as JANUARY1.988
      {"MY DISK", "MY DISK"},          // a blank inside the name part stays
      {"AB      XYZ", "AB      XYZ"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string img = image("label.img");
    std::filesystem::remove(img);
    format(img, 720);
    copyIn(img, "::/FILE.TXT");
    if (!c.written.empty()) tool("mlabel", img, shellQuoted("::" + c.written));
    mapImage(1, img);
    catalog.labelTitle = "SOMETHING ELSE";

    EXPECT_TRUE(read(1).empty());
    EXPECT_EQ(catalog.volumeLabel, c.expected);
    EXPECT_EQ(catalog.labelTitle, c.expected);
    EXPECT_EQ(rebuilder.composed.back().labelTitle, c.expected);
    EXPECT_EQ(tree(), std::vector<std::string>{"FILE.TXT [1]"});  // the label is no entry
    expectConsistent();
  }
}

TEST_F(DiskReaderTest, ALabelEntryOutsideTheRootIsIgnored) {
  const std::string img = image("sublabel.img");
  format(img, 1440);
  tool("mlabel", img, "::ROOTLABEL");
  tool("mmd", img, "::/SUB");
  copyIn(img, "::/SUB/LABELX");
  copyIn(img, "::/SUB/KEPT.TXT");
  // Turn SUB's first file into a volume-label entry.
  const std::vector<std::uint8_t> bytes = disktest::readFileBytes(img);
  const std::size_t slot = disktest::findSlot(bytes, "LABELX     ");
  ASSERT_NE(slot, std::string::npos);
  disktest::patchFile(img, slot + 11, {0x08});
  mapImage(1, img);

  EXPECT_TRUE(read(1).empty());
  EXPECT_EQ(catalog.volumeLabel, "ROOTLABEL");
  EXPECT_EQ(tree(), (std::vector<std::string>{"SUB\\ [1]", "  KEPT.TXT [1]"}));
  EXPECT_EQ(catalog.fileCount, 1);
  expectConsistent();
}

TEST_F(DiskReaderTest, NamesBeginningWithADotAreNeverStored) {
  const std::string img = image("dots.img");
  format(img, 1440);
  copyIn(img, "::/A.TXT");
  FaultyDrive& drive = mapFaulty(1, img);
  drive.setExtraRootEntries({{".PROFILE", 0x02, kFileTime, 5},
                            {".CONFIG", 0x12, 0, 0},
                            {"...", 0x20, kFileTime, 5},
                            {"B.TXT", 0x06, kFileTime, 5}});

  EXPECT_TRUE(read(1).empty());
  EXPECT_EQ(tree(), (std::vector<std::string>{"A.TXT [1]", "B.TXT [2]"}));
  EXPECT_EQ(catalog.fileCount, 2);
  EXPECT_EQ(drive.directoryReads(), 1);  // the dot directory is not descended into
  expectConsistent();
}

TEST_F(DiskReaderTest, AnEmptyDisketteHasNoEntriesAndTheDrivesFigures) {
  const std::string img = image("empty.img");
  format(img, 1440);
  mapImage(1, img);

  EXPECT_TRUE(read(1).empty());
  EXPECT_TRUE(catalog.root.children.empty());
  EXPECT_EQ(catalog.fileCount, 0);

  // The capacity is the data area in whole clusters, worked out from what
  // minfo reports of the boot sector; the free space is what mdir reports.
  std::map<std::string, std::string> info = disktest::parseMinfo(disktest::mtools("minfo", img, "::").output);
  const long sectorBytes = std::stol(info["sector size"]);
  const long clusterSectors = std::stol(info["cluster size"]);
  const long dataSectors = std::stol(info["small size"]) - std::stol(info["reserved (boot) sectors"]) -
                           std::stol(info["fats"]) * std::stol(info["sectors per fat"]) -
                           std::stol(info["max available root directory slots"]) * 32 / sectorBytes;
  const long capacity = dataSectors / clusterSectors * clusterSectors * sectorBytes;
  EXPECT_EQ(capacity, 1'457'664);
  const disktest::MdirListing listing = disktest::parseMdir(disktest::mtools("mdir", img, "-a ::").output);
  EXPECT_EQ(catalog.bytesFree, listing.bytesFree);
  EXPECT_EQ(catalog.bytesUsed, capacity - listing.bytesFree);
  expectRecomposed(0);
}

struct SizeCase {
  int kilobytes;
  std::int32_t capacity;  // as the drive reports it
  std::uint8_t size;      // the label size the first read remembers
  int laterKilobytes;     // a diskette of the other kind read later in the same drive
};

TEST_F(DiskReaderTest, TheFirstReadOfADriveRemembersItsLabelSize) {
  const std::vector<SizeCase> cases = {
      {720, 730'112, 2, 360},
      {1440, 1'457'664, 2, 1200},
      {360, 362'496, 1, 720},
      {1200, 1'213'952, 1, 1440},
      {2880, -1, 1, 720},  // not one of the two 3.5-inch capacities
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.kilobytes);
    catalog.driveDiskSizes = {};
    catalog.catalogDrive = 0;
    settings.labelSize = c.size == 2 ? settings::LabelSize::FiveQuarterInch : settings::LabelSize::ThreeHalfInch;
    const std::string img = image("size.img");
    std::filesystem::remove(img);
    format(img, c.kilobytes);
    mapImage(2, img);

    EXPECT_TRUE(read(2).empty());
    if (c.capacity > 0) {
      EXPECT_EQ(catalog.bytesUsed + catalog.bytesFree, c.capacity);
    }
    EXPECT_EQ(catalog.driveDiskSizes, (std::array<std::uint8_t, 5>{0, c.size, 0, 0, 0}));
    EXPECT_EQ(settings.labelSize, static_cast<settings::LabelSize>(c.size));
    EXPECT_EQ(catalog.catalogDrive, 2);

    // Another diskette in the same drive: the remembered size stays, and
    // is put back into the settings where something else had changed it.
    std::filesystem::remove(img);
    format(img, c.laterKilobytes);
    settings.labelSize = c.size == 2 ? settings::LabelSize::FiveQuarterInch : settings::LabelSize::ThreeHalfInch;
    EXPECT_TRUE(read(2).empty());
    EXPECT_EQ(catalog.driveDiskSizes, (std::array<std::uint8_t, 5>{0, c.size, 0, 0, 0}));
    EXPECT_EQ(settings.labelSize, static_cast<settings::LabelSize>(c.size));
  }
}

TEST_F(DiskReaderTest, ADriveAboveTheLogicalDrivesChangesNothing) {
  mapImage(1, makeTreeImage());
  mapImage(3, image("none.img"));  // three logical drives
  ASSERT_TRUE(read(1).empty());
  const std::size_t calls = rebuilder.calls.size();
  const std::size_t used = tp.heap.used();

  for (int drive : {4, 5, 0}) {
    SCOPED_TRACE(drive);
    EXPECT_EQ(read(drive), std::vector<std::string>{"Invalid drive"});
    EXPECT_EQ(rebuilder.calls.size(), calls);  // no discarding, no composing
    EXPECT_EQ(tree(), treeLines());
    EXPECT_EQ(tp.heap.used(), used);
    EXPECT_EQ(readMenuChoice, 1);
    EXPECT_EQ(catalog.catalogDrive, 1);
    box.errorShown = false;
  }
}

TEST_F(DiskReaderTest, AFailedSpaceQueryShowsTheDriveAndEmptiesTheCatalogue) {
  mapImage(1, makeTreeImage());
  mapImage(2, image("missing.img"));  // nothing there yet: an empty drive
  mapImage(4, image("missing.img"));  // C: left unmapped
  ASSERT_TRUE(read(1).empty());
  catalog.labelTitle = "TYPED TITLE";

  struct Case {
    int drive;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{2, "Disk read error - drive B"}, {3, "Disk read error - drive C"}}) {
    SCOPED_TRACE(c.drive);
    const std::size_t calls = rebuilder.calls.size();
    EXPECT_EQ(read(c.drive), std::vector<std::string>{c.message});
    expectEmpty();
    expectRecomposed(calls);
    EXPECT_EQ(readMenuChoice, c.drive);
    // A drive never read with success has no size yet: the drive last read stays.
    EXPECT_EQ(catalog.catalogDrive, 1);
    EXPECT_EQ(catalog.driveDiskSizes[static_cast<std::size_t>(c.drive - 1)], 0);
  }

  // A drive whose size is known becomes the drive last read even when its read fails.
  catalog.driveDiskSizes[1] = 1;
  settings.labelSize = settings::LabelSize::ThreeHalfInch;
  EXPECT_EQ(read(2), std::vector<std::string>{"Disk read error - drive B"});
  EXPECT_EQ(catalog.catalogDrive, 2);
  EXPECT_EQ(settings.labelSize, settings::LabelSize::FiveQuarterInch);
  expectEmpty();
}

struct FaultCase {
  std::string what;
  int failListing;
  int failCode;
  int removeAtListing;
  std::string message;
  int listings;  // listings made before the read gave up
};

TEST_F(DiskReaderTest, AnErrorAnywhereInTheTreeAbandonsTheWholeRead) {
  // Listings in reading order: 1 root, 2 D1, 3 D2, 4 D3, 5 D3\DEEP, 6 D4.
  const std::string img = image("deep.img");
  format(img, 1440);
  copyIn(img, "::/ROOT.TXT");
  for (const char* dir : {"D1", "D2", "D3", "D4"}) {
    tool("mmd", img, std::string("::/") + dir);
    copyIn(img, std::string("::/") + dir + "/FILE.TXT");
  }
  tool("mmd", img, "::/D3/DEEP");
  copyIn(img, "::/D3/DEEP/LAST.TXT");

  const std::vector<FaultCase> cases = {
      {"the third subdirectory", 4, 154, 0, "CRC error in data", 4},
      {"a directory below it", 5, 158, 0, "Sector not found", 5},
      {"the last directory", 6, 156, 0, "Disk seek error", 6},
      {"the medium removed mid-scan", 0, 0, 3, "Drive not ready", 3},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyDrive& drive = mapFaulty(1, img);
    ASSERT_TRUE(read(1).empty());
    ASSERT_EQ(catalog.fileCount, 6);
    const int before = drive.directoryReads();
    if (c.failListing != 0) drive.failDirectoryRead(c.failListing, c.failCode);
    if (c.removeAtListing != 0) drive.removeMediumAfter(c.removeAtListing - 1);
    const std::size_t calls = rebuilder.calls.size();

    EXPECT_EQ(read(1), std::vector<std::string>{c.message});
    EXPECT_EQ(drive.directoryReads() - before, c.listings);
    expectEmpty();
    expectRecomposed(calls);
    EXPECT_EQ(rebuilder.composed.back().fileCount, 0);
    EXPECT_EQ(rebuilder.composed.back().rootEntries, 0u);
  }
}

TEST_F(DiskReaderTest, MemoryRunningOutAtEachEntryLeavesAnEmptyCatalogue) {
  const std::string img = makeTreeImage();
  tool("mlabel", img, "::TREE");
  mapImage(1, img);

  for (std::size_t fit = 0; fit <= kTreeEntries; ++fit) {
    SCOPED_TRACE(fit);
    // A full catalogue first, so the failing read has one to discard.
    tp.heap.setBudget(std::numeric_limits<std::size_t>::max());
    ASSERT_TRUE(read(1).empty());
    ASSERT_EQ(tree(), treeLines());
    const std::size_t calls = rebuilder.calls.size();

    tp.heap.setBudget(fit * FileEntry::kRecordBytes);
    const std::vector<std::string> shown = read(1);
    expectRecomposed(calls);
    if (fit < kTreeEntries) {
      EXPECT_EQ(shown, std::vector<std::string>{kMemoryFull});
      expectEmpty();
      EXPECT_EQ(rebuilder.composed.back().fileCount, 0);
      EXPECT_EQ(rebuilder.composed.back().labelTitle, "");
    } else {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(tree(), treeLines());
      EXPECT_EQ(catalog.labelTitle, "TREE");
      expectConsistent();
    }
  }
}

TEST_F(DiskReaderTest, TheFileCountStopsAtItsLargestValue) {
  // Nine directories of 8000 files: 72,000 files, more than 16 bits count.
  const std::string img = image("many.img");
  format(img, 1440);
  FaultyDrive& drive = mapFaulty(1, img);
  drive.setListing([](const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    if (path.empty()) {
      for (int d = 1; d <= 9; ++d) entries.push_back({"D" + std::to_string(d), 0x10, 0, 0});
    } else {
      entries.push_back({".", 0x10, 0, 0});
      entries.push_back({"..", 0x10, 0, 0});
      for (int f = 1; f <= 8000; ++f) entries.push_back({"F" + std::to_string(f) + ".TXT", 0x20, kFileTime, 1});
    }
    return true;
  });

  EXPECT_TRUE(read(1).empty());
  EXPECT_EQ(catalog.fileCount, 65535);
  ASSERT_EQ(catalog.root.children.size(), 9u);
  EXPECT_EQ(catalog.root.children[8]->children.size(), 8000u);
  EXPECT_EQ(tp.heap.used(), (9 + 9 * 8000) * FileEntry::kRecordBytes);
}

struct HostCase {
  std::string what;
  int files;         // F00001.TXT ... in the root, between ASUB and ZSUB
  bool withZsub;     // a directory after the files
  bool cut;          // more than 8000 entries: the notice is shown
  std::uint16_t fileCount;
};

TEST_F(DiskReaderTest, AHostDirectoryKeepsItsFirst8000Entries) {
  const std::vector<HostCase> cases = {
      {"exactly 8000", 7999, false, false, 8000},
      {"8006", 8004, true, true, 8000},  // ASUB, 7999 files kept; 5 files and ZSUB left out
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.what);
    disktest::TempDirectory host;
    std::filesystem::create_directory(host.file("ASUB"));
    disktest::writeHostFile(host.file("ASUB/X.TXT"), "x");
    for (int i = 1; i <= c.files; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%05d.TXT", i);
      disktest::writeHostFile(host.file(name), "");
    }
    if (c.withZsub) {
      std::filesystem::create_directory(host.file("ZSUB"));
      disktest::writeHostFile(host.file("ZSUB/Y.TXT"), "y");
    }
    tp.drives.map(4, platform::disk::openDrive(host.path(), tp.clock));
    const std::size_t calls = rebuilder.calls.size();

    const std::vector<std::string> shown = read(4);
    if (c.cut)
      EXPECT_EQ(shown, std::vector<std::string>{std::string(DiskReader::kTooManyEntriesMessage)});
    else
      EXPECT_TRUE(shown.empty());
    ASSERT_EQ(catalog.root.children.size(), kMaxDirectoryEntries);
    EXPECT_EQ(catalog.root.children.front()->name, "ASUB");
    ASSERT_EQ(catalog.root.children.front()->children.size(), 1u);
    EXPECT_EQ(catalog.root.children.back()->name, "F07999");
    EXPECT_EQ(catalog.root.children.back()->order, 8000);
    EXPECT_EQ(catalog.fileCount, c.fileCount);
    expectConsistent();
    expectRecomposed(calls);
    EXPECT_EQ(rebuilder.composed.back().rootEntries, kMaxDirectoryEntries);
  }
}

TEST_F(DiskReaderTest, APathPastTheLimitIsNotFound) {
  // "D:" and 28 levels of "\DDDDDDDD" make 254 characters; 29 make 263.
  for (int levels : {28, 29}) {
    SCOPED_TRACE(levels);
    disktest::TempDirectory host;
    std::string dir = host.path();
    for (int i = 0; i < levels; ++i) {
      dir += "/DDDDDDDD";
      std::filesystem::create_directory(dir);
    }
    disktest::writeHostFile(dir + "/LAST.TXT", "x");
    tp.drives.map(4, platform::disk::openDrive(host.path(), tp.clock));

    const std::vector<std::string> shown = read(4);
    if (levels == 28) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(catalog.fileCount, 1);
      expectConsistent();
    } else {
      EXPECT_EQ(shown, std::vector<std::string>{"Path not found"});
      expectEmpty();
    }
  }
}

}  // namespace
}  // namespace catalog
