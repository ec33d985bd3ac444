// Damaged images: a made image with single bytes patched. Every kind of damage
// must come back as a DOS hardware error code, never as a hang or an endless tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk/fat_format.h"
#include "platform/disk/fat_image_drive.h"
#include "platform/disk/fat_test_images.h"
#include "platform/disk/image_source.h"
#include "platform/testing/virtual_clock.h"

namespace platform::disk {
namespace {

using testing::shellQuoted;

bool isHardwareError(int code) { return code >= 150 && code <= 162; }

// Walks the tree as the catalogue does, down the names each listing returns
// (names starting with "." skipped): the first non-zero code, or 0. The walk
// has a bound of its own so that a fault in the drive fails the test instead
// of hanging it.
int walkTree(Drive& drive, std::vector<std::string>& path, int& calls) {
  if (++calls > 10000 || path.size() > 64) {
    ADD_FAILURE() << "the tree does not end";
    return -1;
  }
  std::vector<DirectoryEntry> entries;
  if (const int result = drive.readDirectory(path, entries); result != 0) return result;
  for (const DirectoryEntry& entry : entries) {
    if ((entry.attributes & 0x10) == 0 || (entry.attributes & 0x08) != 0 || entry.name.starts_with(".")) continue;
    path.push_back(entry.name);
    const int result = walkTree(drive, path, calls);
    path.pop_back();
    if (result != 0) return result;
  }
  return 0;
}

int walkTree(Drive& drive) {
  std::vector<std::string> path;
  int calls = 0;
  return walkTree(drive, path, calls);
}

// A 720K image holding SUB\INNER\DEEP, WIDE (a directory of two clusters) and
// BIG.BIN (three clusters), with the means to patch its directory slots and
// both copies of its FAT. The layout comes from fsck.fat, not from the code
// under test.
class DamagedImageTest : public testing::FatToolsTest {
 protected:
  void SetUp() override {
    FatToolsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(testing::formatImage(image(), 720).exitCode, 0);
    for (const char* directory : {"::/SUB", "::/SUB/INNER", "::/SUB/INNER/DEEP", "::/WIDE"}) {
      ASSERT_EQ(testing::mtools("mmd", image(), directory).exitCode, 0);
    }
    std::string files;
    for (int i = 0; i < 40; ++i) {
      const std::string name = temp_.file("E" + std::to_string(i));
      testing::writeHostFile(name, "");
      files += " " + shellQuoted(name);
    }
    ASSERT_EQ(testing::mtools("mcopy", image(), files + " ::/WIDE/").exitCode, 0);
    testing::writeHostFile(temp_.file("big"), std::string(3000, 'b'));
    ASSERT_EQ(testing::mtools("mcopy", image(), shellQuoted(temp_.file("big")) + " ::/BIG.BIN").exitCode, 0);
    ASSERT_EQ(fsckExit(), 0) << "the image is sound before it is patched";

    figures_ = testing::parseFsck(testing::runShell("fsck.fat -n -v " + shellQuoted(image())).output);
    ASSERT_TRUE(figures_.found);
    ASSERT_EQ(clusterCount(slot("WIDE       ")), 2u);
    ASSERT_EQ(clusterCount(slot("BIG     BIN")), 3u);
  }

 public:
  std::string image() const { return temp_.file("damaged.img"); }

  int fsckExit() const { return testing::runShell("fsck.fat -n " + shellQuoted(image())).exitCode; }

  // The offset of the slot named name11 (the first in the image).
  std::size_t slot(std::string_view name11) const {
    const std::size_t offset = testing::findSlot(testing::readFileBytes(image()), name11, figures_.rootOffset);
    EXPECT_NE(offset, std::string::npos) << name11;
    return offset;
  }

  std::uint16_t startCluster(std::size_t slotOffset) const {
    const auto bytes = testing::readFileBytes(image());
    return static_cast<std::uint16_t>(bytes[slotOffset + 26] | bytes[slotOffset + 27] << 8);
  }

  void setStartCluster(std::size_t slotOffset, std::uint16_t cluster) {
    testing::patchFile(image(), slotOffset + 26, {static_cast<std::uint8_t>(cluster & 0xFF),
                                                  static_cast<std::uint8_t>(cluster >> 8)});
  }

  void renameSlot(std::size_t slotOffset, std::string_view name11) {
    testing::patchFile(image(), slotOffset, std::vector<std::uint8_t>(name11.begin(), name11.end()));
  }

  std::uint64_t fatBytes() const { return (figures_.rootOffset - figures_.fatOffset) / 2; }

  std::uint16_t link(std::uint32_t cluster) const {
    const auto bytes = testing::readFileBytes(image());
    const std::span<const std::uint8_t> fat(bytes.data() + figures_.fatOffset, fatBytes());
    return fat::fatEntry(fat::FatType::Fat12, fat, cluster);
  }

  void setLink(std::uint32_t cluster, std::uint16_t value) {
    auto bytes = testing::readFileBytes(image());
    for (int copy = 0; copy < 2; ++copy) {
      const std::span<std::uint8_t> fat(bytes.data() + figures_.fatOffset + copy * fatBytes(), fatBytes());
      fat::setFatEntry(fat::FatType::Fat12, fat, cluster, value);
    }
    testing::writeFileBytes(image(), bytes);
  }

  std::size_t clusterCount(std::size_t slotOffset) const {
    std::size_t count = 0;
    for (std::uint32_t c = startCluster(slotOffset); c >= 2 && c < 0xFF8 && count < 1000; c = link(c)) ++count;
    return count;
  }

  // The offset of the slot named name11 inside the directory whose slot is at parentSlot.
  std::size_t slotInside(std::size_t parentSlot, std::string_view name11) const {
    const std::uint64_t data = figures_.dataOffset + (startCluster(parentSlot) - 2u) * figures_.clusterBytes;
    return testing::findSlot(testing::readFileBytes(image()), name11, data);
  }

  testing::FsckFigures figures_;
  platform::testing::VirtualClock clock_;
};

struct Damage {
  const char* name;
  void (*patch)(DamagedImageTest&);
};

class DamageTest : public DamagedImageTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamageTest, IsAHardwareErrorForTheWholeTree) {
  GetParam().patch(*this);
  ASSERT_NE(fsckExit(), 0) << "fsck.fat finds the damage";

  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  const int code = walkTree(drive);
  EXPECT_TRUE(isHardwareError(code)) << code;
  std::vector<DirectoryEntry> entries;
  EXPECT_TRUE(isHardwareError(drive.readDirectory({"SUB", "INNER"}, entries)));
  std::string label;
  EXPECT_TRUE(isHardwareError(drive.findVolumeLabel(label)));
}

// The cluster at index in the chain of the slot named name11.
std::uint32_t cluster(DamagedImageTest& t, std::string_view name11, int index) {
  std::uint32_t c = t.startCluster(t.slot(name11));
  for (int i = 0; i < index; ++i) c = t.link(c);
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Patches, DamageTest,
    ::testing::Values(
        Damage{"FileChainLoops",
               [](DamagedImageTest& fixture) {
                 fixture.setLink(cluster(fixture, "BIG     BIN", 2), static_cast<std::uint16_t>(cluster(fixture, "BIG     BIN", 0)));
               }},
        Damage{"DirectoryChainLoops",
               [](DamagedImageTest& fixture) {
                 fixture.setLink(cluster(fixture, "WIDE       ", 1), static_cast<std::uint16_t>(cluster(fixture, "WIDE       ", 0)));
               }},
        Damage{"DirectoryContainsItself",
               [](DamagedImageTest& fixture) {
                 const std::size_t sub = fixture.slot("SUB        ");
                 fixture.setStartCluster(fixture.slotInside(sub, "INNER      "), fixture.startCluster(sub));
               }},
        Damage{"DirectoryPointsAtItsParent",
               [](DamagedImageTest& fixture) {
                 const std::size_t sub = fixture.slot("SUB        ");
                 const std::size_t inner = fixture.slotInside(sub, "INNER      ");
                 fixture.setStartCluster(fixture.slotInside(inner, "DEEP       "), fixture.startCluster(sub));
               }},
        Damage{"DirectoryAtClusterZero",
               [](DamagedImageTest& fixture) {
                 fixture.setStartCluster(fixture.slot("SUB        "), 0);
               }},
        Damage{"DirectoryAtClusterOne",
               [](DamagedImageTest& fixture) {
                 fixture.setStartCluster(fixture.slot("SUB        "), 1);
               }},
        Damage{"FileStartsPastTheLastCluster",
               [](DamagedImageTest& fixture) {
                 fixture.setStartCluster(fixture.slot("BIG     BIN"), 715);  // clusters are 2 .. 714
               }},
        Damage{"LinkPastTheLastCluster",
               [](DamagedImageTest& fixture) {
                 fixture.setLink(cluster(fixture, "BIG     BIN", 0), 900);
               }},
        Damage{"FreeMarkInsideAChain",
               [](DamagedImageTest& fixture) {
                 fixture.setLink(cluster(fixture, "BIG     BIN", 1), 0);
               }},
        Damage{"ReservedMarkInsideAChain",
               [](DamagedImageTest& fixture) {
                 fixture.setLink(cluster(fixture, "WIDE       ", 0), 0xFF0);
               }},
        Damage{"BadMarkInsideAChain",
               [](DamagedImageTest& fixture) {
                 fixture.setLink(cluster(fixture, "BIG     BIN", 0), 0xFF7);
               }},
        Damage{"TwoSubdirectoriesOfOneName",
               [](DamagedImageTest& fixture) {
                 fixture.renameSlot(fixture.slot("WIDE       "), "SUB        ");
               }},
        Damage{"TruncatedImage",
               [](DamagedImageTest& fixture) {
                 std::filesystem::resize_file(fixture.image(), 400 * 1024);
               }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The BPB fields whose zero makes the medium unreadable, by offset and width.
struct ZeroedField {
  const char* name;
  std::uint64_t offset;
  std::size_t width;
};

class ZeroedBpbTest : public DamagedImageTest, public ::testing::WithParamInterface<ZeroedField> {};

TEST_P(ZeroedBpbTest, IsUnknownMediaWithNoSpaceFigures) {
  testing::patchFile(image(), GetParam().offset, std::vector<std::uint8_t>(GetParam().width, 0));
  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  EXPECT_EQ(drive.capacity(), -1);
  EXPECT_EQ(drive.freeSpace(), -1);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive.readDirectory({}, entries), 157);
  EXPECT_EQ(drive.createVolumeLabel("NEW        "), 157);
}

INSTANTIATE_TEST_SUITE_P(Fields, ZeroedBpbTest,
                         ::testing::Values(ZeroedField{"BytesPerSector", 0x0B, 2},
                                           ZeroedField{"SectorsPerCluster", 0x0D, 1},
                                           ZeroedField{"ReservedSectors", 0x0E, 2}, ZeroedField{"FatCount", 0x10, 1},
                                           ZeroedField{"RootEntries", 0x11, 2}, ZeroedField{"TotalSectors", 0x13, 2},
                                           ZeroedField{"SectorsPerFat", 0x16, 2}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DamagedImageTest, ASoundImageWalksWhole) {
  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  EXPECT_EQ(walkTree(drive), 0);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive.readDirectory({"SUB", "INNER", "DEEP"}, entries), 0);
  EXPECT_EQ(entries.size(), 2u);
}

TEST_F(DamagedImageTest, AnImageCutInsideTheBootSectorIsSectorNotFound) {
  std::filesystem::resize_file(image(), 40);
  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  EXPECT_EQ(drive.capacity(), -1);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive.readDirectory({}, entries), 158);
}

TEST_F(DamagedImageTest, FilesSharingClustersAreListedAsDosListsThem) {
  // Cross-linked files are damage fsck.fat reports, but the directories stay sound.
  const std::size_t wide = slot("WIDE       ");
  const std::size_t first = slotInside(wide, "E0         ");
  ASSERT_NE(first, std::string::npos);
  setStartCluster(first, startCluster(slot("BIG     BIN")));
  ASSERT_NE(fsckExit(), 0);
  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  EXPECT_EQ(walkTree(drive), 0);
}

TEST(BigDamagedImageTest, ALoopOnAGigabyteFat16VolumeIsFoundAtOnce) {
  const std::string missing = testing::missingTools();
  ASSERT_TRUE(missing.empty()) << "missing tools:" << missing;
  testing::TempDirectory temp;
  platform::testing::VirtualClock clock;
  const std::string image = temp.file("big.img");
  ASSERT_EQ(testing::runShell("mkfs.fat -F 16 -C " + shellQuoted(image) + " 1048576 >/dev/null").exitCode, 0);
  ASSERT_EQ(testing::mtools("mmd", image, "::/DIR").exitCode, 0);
  const testing::FsckFigures figures = testing::parseFsck(testing::runShell("fsck.fat -n -v " + shellQuoted(image)).output);
  ASSERT_TRUE(figures.found);
  ASSERT_GT(figures.dataClusters, 65000u);

  // DIR's only cluster links back to itself.
  const auto root = testing::readFileBytes(image, figures.rootOffset, 512);
  const std::size_t dir = testing::findSlot(root, "DIR        ");
  ASSERT_NE(dir, std::string::npos);
  const auto start = static_cast<std::uint16_t>(root[dir + 26] | root[dir + 27] << 8);
  testing::patchFile(image, figures.fatOffset + 2u * start,
                     {static_cast<std::uint8_t>(start & 0xFF), static_cast<std::uint8_t>(start >> 8)});

  FatImageDrive drive(std::make_unique<FileImageSource>(image), clock);
  EXPECT_EQ(drive.capacity(), static_cast<std::int32_t>(figures.dataBytes));
  EXPECT_TRUE(isHardwareError(walkTree(drive)));
}

}  // namespace
}  // namespace platform::disk
