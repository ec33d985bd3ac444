// Damaged images: a made image with single bytes patched. Damage in files
// leaves every listing whole; damage in the directories comes back as a DOS
// hardware error code where it is met, never as a hang or an endless tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <span>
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
using testing::walkTree;

// A range instead of one code: it takes in the codes from 150 (write protected) to 161 (read
// fault), for a test that asks only that the walk fails with one of them.
bool isHardwareError(int code) { return code >= 150 && code <= 162; }

// Brings the names mdir prints to the upper case the drive lists. Only a-z change, which is enough
// for the ASCII names this image holds.
std::string upperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A 720K image holding SUB\INNER\DEEP, WIDE (a directory of two clusters) and
// BIG.BIN (three clusters), with the means to patch its directory slots and
// both copies of its FAT. The layout comes from fsck.fat, not from the code
// under test.
class DamagedImageTest : public testing::FatToolsTest {
 protected:
  void SetUp() override {
    FatToolsTest::SetUp();
    // A fatal failure in the base only leaves the base's SetUp, so it is looked for here before
    // the tools are run on an image that may not be there.
    if (HasFatalFailure()) return;
    ASSERT_EQ(testing::formatImage(image(), 720).exitCode, 0);
    // Each parent comes before the directories inside it, since mmd makes one level at a time.
    for (const char* directory : {"::/SUB", "::/SUB/INNER", "::/SUB/INNER/DEEP", "::/WIDE"}) {
      ASSERT_EQ(testing::mtools("mmd", image(), directory).exitCode, 0);
    }
    std::string files;
    // Forty slots plus "." and ".." make 42 * 32 = 1,344 bytes, more than one cluster of 1,024 and
    // less than two. The files are empty and take no clusters of their own.
    for (int i = 0; i < 40; ++i) {
      const std::string name = temp_.file("E" + std::to_string(i));
      testing::writeHostFile(name, "");
      files += " " + shellQuoted(name);
    }
    ASSERT_EQ(testing::mtools("mcopy", image(), files + " ::/WIDE/").exitCode, 0);
    // 3,000 bytes need three clusters: two hold 2,048 and three hold 3,072.
    testing::writeHostFile(temp_.file("big"), std::string(3000, 'b'));
    ASSERT_EQ(testing::mtools("mcopy", image(), shellQuoted(temp_.file("big")) + " ::/BIG.BIN").exitCode, 0);
    ASSERT_EQ(testing::mtools("mlabel", image(), "::DAMAGED").exitCode, 0);
    // With exit code 0 here, a later non-zero code from fsck.fat can be put down to the patch.
    ASSERT_EQ(fsckExit(), 0) << "the image is sound before it is patched";

    figures_ = testing::parseFsck(testing::runShell("fsck.fat -n -v " + shellQuoted(image())).output);
    ASSERT_TRUE(figures_.found);
    // The patches reach for the second cluster of WIDE and the third of BIG.BIN by index, so the
    // chain lengths are checked before a test relies on them.
    ASSERT_EQ(clusterCount(slot("WIDE       ")), 2u);
    ASSERT_EQ(clusterCount(slot("BIG     BIN")), 3u);
  }

 public:
  // Public from here on, because the patches and the cluster helper stand outside the class and
  // work on the fixture through these methods.
  std::string image() const { return temp_.file("damaged.img"); }

  // With -n fsck.fat only reports and changes nothing, so the damage is still there for the drive
  // to meet afterwards.
  int fsckExit() const { return testing::runShell("fsck.fat -n " + shellQuoted(image())).exitCode; }

  // The offset of the slot named name11 (the first in the image).
  std::size_t slot(std::string_view name11) const {
    // The search starts at the root directory, which keeps bytes in the boot sector or the FATs
    // from being taken for a name.
    const std::size_t offset = testing::findSlot(testing::readFileBytes(image()), name11, figures_.rootOffset);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. A missing name
    // fails the test, but npos still goes back to the caller.
    EXPECT_NE(offset, std::string::npos) << name11;
    return offset;
  }

  std::uint16_t startCluster(std::size_t slotOffset) const {
    const auto bytes = testing::readFileBytes(image());
    // Bytes 26 and 27 of a 32-byte slot hold the first cluster, low byte first: CB 02 is 0x2CB,
    // cluster 715.
    return static_cast<std::uint16_t>(bytes[slotOffset + 26] | bytes[slotOffset + 27] << 8);
  }

  void setStartCluster(std::size_t slotOffset, std::uint16_t cluster) {
    testing::patchFile(image(), slotOffset + 26, {static_cast<std::uint8_t>(cluster & 0xFF),
                                                  static_cast<std::uint8_t>(cluster >> 8)});
  }

  // name11 must have the full 11 characters, padded with blanks and without a dot. As many bytes
  // are written as it has, so a shorter name would leave the end of the old one in the slot.
  void renameSlot(std::size_t slotOffset, std::string_view name11) {
    testing::patchFile(image(), slotOffset, std::vector<std::uint8_t>(name11.begin(), name11.end()));
  }

  // The size of one FAT copy. The two copies fill the space between the first FAT and the root
  // directory, so half of that distance is one of them.
  std::uint64_t fatBytes() const { return (figures_.rootOffset - figures_.fatOffset) / 2; }

  // Reads the first copy only, which is enough because setLink keeps both copies the same.
  std::uint16_t link(std::uint32_t cluster) const {
    const auto bytes = testing::readFileBytes(image());
    const std::span<const std::uint8_t> fat(bytes.data() + figures_.fatOffset, fatBytes());
    return fat::fatEntry(fat::FatType::Fat12, fat, cluster);
  }

  // Patches both copies, so the damage is the same whichever one a reader takes and no difference
  // between the copies adds damage of another kind. FAT12 packs two entries into three bytes, so
  // the new value has to be merged with its neighbour's bits; setFatEntry does this in memory and
  // the whole image is then written back.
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
    // Entries from 0xFF8 up end a FAT12 chain, and those below 2 name no data cluster. The limit
    // of 1,000 is above the 713 clusters of the disk, so it cuts off only a chain that runs in a
    // ring.
    for (std::uint32_t c = startCluster(slotOffset); c >= 2 && c < 0xFF8 && count < 1000; c = link(c)) ++count;
    return count;
  }

  // The offset of the slot named name11 inside the directory whose slot is at parentSlot.
  std::size_t slotInside(std::size_t parentSlot, std::string_view name11) const {
    // Numbering of data clusters starts at 2: cluster 5 lies 3 * 1,024 = 3,072 bytes into the data
    // area.
    const std::uint64_t data = figures_.dataOffset + (startCluster(parentSlot) - 2u) * figures_.clusterBytes;
    return testing::findSlot(testing::readFileBytes(image()), name11, data);
  }

  // Read once from the sound image and not refreshed after a patch. The offsets stay right, since
  // patches change bytes or cut the end but move nothing.
  testing::FsckFigures figures_;
  platform::testing::VirtualClock clock_;
};

// The cluster at index in the chain of the slot named name11.
std::uint32_t cluster(DamagedImageTest& t, std::string_view name11, int index) {
  // Follows the links as they are at the time of the call, so a patch must look up its clusters
  // before it breaks the chain. Index 0 is the start cluster, and index must be below the length
  // of the chain.
  std::uint32_t c = t.startCluster(t.slot(name11));
  for (int i = 0; i < index; ++i) c = t.link(c);
  return c;
}

struct Damage {
  const char* name;
  // A plain function pointer, which a lambda without captures converts to; the fixture comes in as
  // the argument because the values are made before any fixture exists.
  void (*patch)(DamagedImageTest&);
  // googletest prints parameters through this, so a failure shows the name of the damage instead
  // of raw bytes.
  friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
};

// Damage in files only: listing never follows a file's chain, so the disk
// lists whole, as DOS and mdir list it, label and free space included.
class FileDamageTest : public DamagedImageTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(FileDamageTest, ListsEveryEntryAsMdirDoes) {
  GetParam().patch(*this);
  // Guards against a patch that missed its target: an image still sound would pass the comparison
  // below without testing anything.
  ASSERT_NE(fsckExit(), 0) << "fsck.fat finds the damage";
  // "-/" goes through the subdirectories and "-a" includes hidden files, which makes the output
  // comparable with a walk of the whole tree.
  const testing::ToolRun mdir = testing::mtools("mdir", image(), "-/ -a ::");
  ASSERT_EQ(mdir.exitCode, 0) << mdir.output;
  const testing::MdirListing theirs = testing::parseMdir(mdir.output);
  const auto before = testing::readFileBytes(image());

  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  std::vector<DirectoryEntry> ours;
  ASSERT_EQ(walkTree(drive, &ours), 0);
  // The entries are compared by index, so both the order and the number must agree; the fatal
  // check also keeps the loop inside both lists.
  ASSERT_EQ(ours.size(), theirs.entries.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE(theirs.entries[i].name);
    EXPECT_EQ(ours[i].name, upperCased(theirs.entries[i].name));
    EXPECT_EQ((ours[i].attributes & 0x10) != 0, theirs.entries[i].isDirectory);
    if (!theirs.entries[i].isDirectory) {
      // The size stands in the directory slot, so a broken chain leaves it as it was.
      EXPECT_EQ(ours[i].size, theirs.entries[i].size);
    }
  }
  std::string label;
  EXPECT_EQ(drive.findVolumeLabel(label), 0);
  EXPECT_EQ(label, "DAMAGED    ");
  // Compared with mdir's figure, not a constant, since a patch can change it: a link set to 0
  // marks one more cluster as free.
  EXPECT_EQ(drive.freeSpace(), theirs.bytesFree);
  EXPECT_EQ(testing::readFileBytes(image()), before) << "reading writes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Patches, FileDamageTest,
    ::testing::Values(
        Damage{"FileChainLoops",
               [](DamagedImageTest& fixture) {
                 // The third cluster leads back to the first, a ring of three with no end mark.
                 // Both clusters are looked up before setLink writes.
                 fixture.setLink(cluster(fixture, "BIG     BIN", 2), static_cast<std::uint16_t>(cluster(fixture, "BIG     BIN", 0)));
               }},
        Damage{"FileStartsPastTheLastCluster",
               [](DamagedImageTest& fixture) {
                 fixture.setStartCluster(fixture.slot("BIG     BIN"), 715);  // clusters are 2 .. 714
               }},
        Damage{"FileLinkPastTheLastCluster",
               [](DamagedImageTest& fixture) {
                 // 900 is past the last cluster, 714, but below the reserved values from 0xFF0 up,
                 // so it reads as an ordinary link to a place that does not exist.
                 fixture.setLink(cluster(fixture, "BIG     BIN", 0), 900);
               }},
        Damage{"FreeMarkInsideAFileChain",
               [](DamagedImageTest& fixture) {
                 // The first cluster still links to the second, which now reads as free, and the
                 // third is no longer reached from the file.
                 fixture.setLink(cluster(fixture, "BIG     BIN", 1), 0);
               }},
        Damage{"BadMarkInsideAFileChain",
               [](DamagedImageTest& fixture) {
                 // 0xFF7 is the FAT12 mark for a bad cluster, neither a link nor an end of chain.
                 fixture.setLink(cluster(fixture, "BIG     BIN", 0), 0xFF7);
               }},
        Damage{"FileChainRunsIntoADirectory",
               [](DamagedImageTest& fixture) {
                 // From its third cluster on, the file runs through the directory data of WIDE,
                 // while its own last cluster is left without an owner.
                 fixture.setLink(cluster(fixture, "BIG     BIN", 1), static_cast<std::uint16_t>(cluster(fixture, "WIDE       ", 0)));
               }},
        Damage{"FileStartsInADirectory",
               [](DamagedImageTest& fixture) {
                 fixture.setStartCluster(fixture.slot("BIG     BIN"), static_cast<std::uint16_t>(cluster(fixture, "SUB        ", 0)));
               }},
        Damage{"FilesShareClusters",
               [](DamagedImageTest& fixture) {
                 // E0 is empty and had no start cluster. Now its slot leads into the chain of
                 // BIG.BIN, while the size in the slot stays 0.
                 const std::size_t first = fixture.slotInside(fixture.slot("WIDE       "), "E0         ");
                 fixture.setStartCluster(first, fixture.startCluster(fixture.slot("BIG     BIN")));
               }},
        Damage{"ImageCutAfterItsData",
               // The tail holds no data, as image tools leave it.
               [](DamagedImageTest& fixture) { std::filesystem::resize_file(fixture.image(), 400 * 1024); }}));

// Damage in the directories themselves: the damaged directory cannot be read
// (158, sector not found), the ones above it still list, the walk that reaches
// it ends with the code, and nothing is written, a label write included.
class DirectoryDamageTest : public DamagedImageTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DirectoryDamageTest, IsSectorNotFoundWhereTheWalkMeetsIt) {
  GetParam().patch(*this);
  ASSERT_NE(fsckExit(), 0) << "fsck.fat finds the damage";
  const auto before = testing::readFileBytes(image());

  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  // The walk goes down from the root until a directory fails, and the code of that failure is what
  // it returns.
  EXPECT_EQ(walkTree(drive), 158);
  std::vector<DirectoryEntry> entries;
  // Each patch leaves the sectors of the root readable, so the damage is met only on the way into
  // a subdirectory. The root is read again here after the failed walk.
  EXPECT_EQ(drive.readDirectory({}, entries), 0) << "the root lists";
  EXPECT_FALSE(entries.empty());
  std::string label;
  EXPECT_EQ(drive.findVolumeLabel(label), 0);
  // The label stands in the root, which can be read, and still the change is refused: damage
  // deeper in the tree is enough to stop a write.
  EXPECT_EQ(drive.renameVolumeLabel("NEW        "), 158) << "a damaged disk is not written";
  EXPECT_EQ(testing::readFileBytes(image()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Patches, DirectoryDamageTest,
    ::testing::Values(
        Damage{"DirectoryChainLoops",
               [](DamagedImageTest& fixture) {
                 // The second and last cluster of WIDE leads back to the first, so reading the
                 // directory never comes to an end mark.
                 fixture.setLink(cluster(fixture, "WIDE       ", 1), static_cast<std::uint16_t>(cluster(fixture, "WIDE       ", 0)));
               }},
        Damage{"DirectoryContainsItself",
               [](DamagedImageTest& fixture) {
                 const std::size_t sub = fixture.slot("SUB        ");
                 // INNER, a slot inside SUB, now starts where SUB starts. Followed blindly,
                 // SUB\INNER\INNER\... would go on without end, though no single chain has a loop.
                 fixture.setStartCluster(fixture.slotInside(sub, "INNER      "), fixture.startCluster(sub));
               }},
        Damage{"DirectoryPointsAtItsParent",
               [](DamagedImageTest& fixture) {
                 const std::size_t sub = fixture.slot("SUB        ");
                 const std::size_t inner = fixture.slotInside(sub, "INNER      ");
                 // DEEP gets the cluster of SUB, the directory above INNER, so the tree closes
                 // over more than one level: DEEP holds INNER, which holds DEEP again. Comparing a
                 // directory only with the one that directly holds it would not find this.
                 fixture.setStartCluster(fixture.slotInside(inner, "DEEP       "), fixture.startCluster(sub));
               }},
        Damage{"DirectoryAtClusterZero",
               [](DamagedImageTest& fixture) { fixture.setStartCluster(fixture.slot("SUB        "), 0); }},
        Damage{"DirectoryAtClusterOne",
               [](DamagedImageTest& fixture) { fixture.setStartCluster(fixture.slot("SUB        "), 1); }},
        Damage{"DirectoryStartsPastTheLastCluster",
               [](DamagedImageTest& fixture) { fixture.setStartCluster(fixture.slot("WIDE       "), 715); }},
        Damage{"DirectoryLinkPastTheLastCluster",
               [](DamagedImageTest& fixture) { fixture.setLink(cluster(fixture, "WIDE       ", 0), 900); }},
        Damage{"FreeMarkInsideADirectoryChain",
               [](DamagedImageTest& fixture) { fixture.setLink(cluster(fixture, "WIDE       ", 0), 0); }},
        Damage{"ReservedMarkInsideADirectoryChain",
               [](DamagedImageTest& fixture) { fixture.setLink(cluster(fixture, "WIDE       ", 0), 0xFF0); }},
        Damage{"TwoSubdirectoriesOfOneName",
               [](DamagedImageTest& fixture) { fixture.renameSlot(fixture.slot("WIDE       "), "SUB        "); }},
        Damage{"DirectoryPastTheEndOfACutImage",
               // WIDE's second cluster and all after it are cut off.
               [](DamagedImageTest& fixture) {
                 // The file is cut at the first byte of this cluster. The FAT still links to it,
                 // so the chain looks whole and only reading the data fails.
                 const std::uint32_t second = cluster(fixture, "WIDE       ", 1);
                 std::filesystem::resize_file(fixture.image(),
                                              fixture.figures_.dataOffset + (second - 2) * fixture.figures_.clusterBytes);
               }}));

// The BPB fields whose zero makes the medium unreadable, by offset and width.
struct ZeroedField {
  const char* name;
  // Counted from the start of the image, whose first sector holds the BPB.
  std::uint64_t offset;
  std::size_t width;
  friend void PrintTo(const ZeroedField& f, std::ostream* os) { *os << f.name; }
};

// The full image of the base is used, so the one zeroed field is all that is wrong with it.
class ZeroedBpbTest : public DamagedImageTest, public ::testing::WithParamInterface<ZeroedField> {};

TEST_P(ZeroedBpbTest, IsUnknownMediaWithNoSpaceFigures) {
  testing::patchFile(image(), GetParam().offset, std::vector<std::uint8_t>(GetParam().width, 0));
  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  // The space figures have no way to carry a code, so -1 stands for the failure that readDirectory
  // reports as 157.
  EXPECT_EQ(drive.capacity(), -1);
  EXPECT_EQ(drive.freeSpace(), -1);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive.readDirectory({}, entries), 157);
  EXPECT_EQ(drive.createVolumeLabel("NEW        "), 157);
}

// A zero at 0x13 normally refers the reader to the 32-bit count at 0x20, but that is 0 too on a
// volume this small. One zeroed field is also not the same as no BPB at all, which NoBpbTest
// covers.
INSTANTIATE_TEST_SUITE_P(Fields, ZeroedBpbTest,
                         ::testing::Values(ZeroedField{"BytesPerSector", 0x0B, 2},
                                           ZeroedField{"SectorsPerCluster", 0x0D, 1},
                                           ZeroedField{"ReservedSectors", 0x0E, 2}, ZeroedField{"FatCount", 0x10, 1},
                                           ZeroedField{"RootEntries", 0x11, 2}, ZeroedField{"TotalSectors", 0x13, 2},
                                           ZeroedField{"SectorsPerFat", 0x16, 2}));

// The counterpart of the damage tests: the same image without a patch walks to the end with 0.
TEST_F(DamagedImageTest, ASoundImageWalksWhole) {
  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  EXPECT_EQ(walkTree(drive), 0);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive.readDirectory({"SUB", "INNER", "DEEP"}, entries), 0);
  // An empty subdirectory still holds "." and "..".
  EXPECT_EQ(entries.size(), 2u);
}

TEST_F(DamagedImageTest, AnImageCutInsideTheBootSectorIsSectorNotFound) {
  // 40 bytes end inside the BPB. The sector cannot be read whole, so the answer is 158 and not the
  // 157 given for fields that were read but make no sense.
  std::filesystem::resize_file(image(), 40);
  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  EXPECT_EQ(drive.capacity(), -1);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive.readDirectory({}, entries), 158);
}

// A medium that goes away after a number of reads: every read after that
// answers 152, as a drive whose diskette was taken out.
class VanishingSource final : public ImageSource {
 public:
  VanishingSource(std::vector<std::uint8_t> bytes, int readsBeforeGone)
      : inner_(std::move(bytes), false), left_(readsBeforeGone) {}
  // Opening uses up none of the reads, but fails once they are spent.
  int open() override { return left_ > 0 ? 0 : 152; }
  void close() override {}
  std::uint64_t size() const override { return inner_.size(); }
  int read(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
    // Tested before the count goes down, so exactly readsBeforeGone reads succeed: with 3, the
    // fourth finds 0.
    if (left_ <= 0) return 152;
    --left_;
    return inner_.read(offset, bytes);
  }
  // Writing is turned down at the start with 150, write protected, so no test can change the bytes
  // through this source.
  int beginWrite() override { return 150; }
  int write(std::uint64_t, std::span<const std::uint8_t>) override { return 150; }
  int endWrite() override { return 0; }

 private:
  // Holds its own copy of the image, so the file on the host plays no part once the source is
  // made.
  MemoryImageSource inner_;
  // Shared by open and read, and never raised again: a medium that is gone stays gone, even when
  // the drive opens the source anew.
  int left_;
};

TEST_F(DamagedImageTest, AMediumTakenOutMidWalkIsNotReady) {
  // Boot sector, FAT and root take three reads; the first subdirectory finds the drive empty.
  FatImageDrive drive(std::make_unique<VanishingSource>(testing::readFileBytes(image()), 3), clock_);
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive.readDirectory({}, entries), 0);
  // The root listing has spent the three reads, so open and read both answer 152, whichever of
  // them the walk comes to first.
  EXPECT_EQ(walkTree(drive), 152);
  EXPECT_EQ(drive.readDirectory({"SUB"}, entries), 152);
  // entries still held the root's listing before this call; a failed read has to leave it empty,
  // not stale.
  EXPECT_TRUE(entries.empty());
}

TEST_F(DamagedImageTest, AnImageCutInsideTheRootDirectoryIsSectorNotFound) {
  // 64 bytes are room for two slots, an eighth of the first root sector.
  std::filesystem::resize_file(image(), figures_.rootOffset + 64);
  ASSERT_NE(fsckExit(), 0);
  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  EXPECT_EQ(drive.capacity(), 730112) << "the boot sector and the FAT are whole";
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive.readDirectory({}, entries), 158);
  std::string label;
  // The label is a slot in the root directory, so it fails with the root, while the capacity above
  // needs none of it.
  EXPECT_EQ(drive.findVolumeLabel(label), 158);
}

// Diskettes formatted before DOS 2 carry no BPB; DOS reads them by the media
// byte at the FAT's start. Each format is made with its BPB, listed, and then
// its BPB cleared: the figures and the listings stay the same.
class NoBpbTest : public testing::FatToolsTest, public ::testing::WithParamInterface<int> {
 protected:
  platform::testing::VirtualClock clock_;
};

TEST_P(NoBpbTest, ReadsByTheMediaByte) {
  const std::string image = temp_.file("old.img");
  ASSERT_EQ(testing::formatImage(image, GetParam()).exitCode, 0);
  ASSERT_EQ(testing::mtools("mmd", image, "::/SUB").exitCode, 0);
  testing::writeHostFile(temp_.file("F.TXT"), "old");
  ASSERT_EQ(testing::mtools("mcopy", image, shellQuoted(temp_.file("F.TXT")) + " ::/SUB/F.TXT").exitCode, 0);

  FatImageDrive withBpb(std::make_unique<FileImageSource>(image), clock_);
  std::vector<DirectoryEntry> expected;
  ASSERT_EQ(walkTree(withBpb, &expected), 0);
  ASSERT_EQ(expected.size(), 4u);  // SUB . .. F.TXT
  // The figures and the listing are taken before the BPB is cleared, as they are what the second
  // drive is measured against.
  const std::int32_t capacity = withBpb.capacity();
  const std::int32_t free = withBpb.freeSpace();

  // Clears 0x0B to 0x3D, 51 bytes: the BPB and the extended fields behind it. The jump and the
  // system name in front stay, as does the boot code from 0x3E on.
  testing::patchFile(image, 0x0B, std::vector<std::uint8_t>(0x3E - 0x0B, 0));
  // A new drive, so nothing the first one may remember of the BPB can help it.
  FatImageDrive withoutBpb(std::make_unique<FileImageSource>(image), clock_);
  std::vector<DirectoryEntry> listed;
  EXPECT_EQ(walkTree(withoutBpb, &listed), 0);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(withoutBpb.capacity(), capacity);
  EXPECT_EQ(withoutBpb.freeSpace(), free);
}

// Diskettes of 40 tracks with one or two sides and 8 or 9 sectors of 512 bytes a track: 1 * 40 * 8
// sectors make 160K, 2 * 40 * 9 make 360K. The names start with a letter because the number alone
// is no valid identifier.
INSTANTIATE_TEST_SUITE_P(Formats, NoBpbTest, ::testing::Values(160, 180, 320, 360),
                         [](const auto& testCase) { return "K" + std::to_string(testCase.param); });

TEST_F(DamagedImageTest, NoBpbAndAMediaByteOfNoOldFormatIsUnknownMedia) {
  // 720K's media byte 0xF9 names a format that always has a BPB.
  testing::patchFile(image(), 0x0B, std::vector<std::uint8_t>(0x3E - 0x0B, 0));
  // Nothing but the media byte is left to tell the format, and here it matches none, so the drive
  // must give up instead of guessing a layout.
  FatImageDrive drive(std::make_unique<FileImageSource>(image()), clock_);
  EXPECT_EQ(drive.capacity(), -1);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive.readDirectory({}, entries), 157);
}

// Does not use the fixture, so it checks for the tools and makes its temporary directory itself.
TEST(BigDamagedImageTest, ALoopOnAGigabyteFat16VolumeIsFoundAtOnce) {
  const std::string missing = testing::missingTools();
  ASSERT_TRUE(missing.empty()) << "missing tools:" << missing;
  testing::TempDirectory temp;
  platform::testing::VirtualClock clock;
  const std::string image = temp.file("big.img");
  // The size is in blocks of 1,024 bytes, so 1,048,576 of them make 1 GiB; -C creates the file.
  ASSERT_EQ(testing::runShell("mkfs.fat -F 16 -C " + shellQuoted(image) + " 1048576 >/dev/null").exitCode, 0);
  ASSERT_EQ(testing::mtools("mmd", image, "::/DIR").exitCode, 0);
  const testing::FsckFigures figures = testing::parseFsck(testing::runShell("fsck.fat -n -v " + shellQuoted(image)).output);
  ASSERT_TRUE(figures.found);
  // Close to the 65,524 clusters a FAT16 volume can have at most, so a check bounded only by the
  // cluster count would go round the ring tens of thousands of times.
  ASSERT_GT(figures.dataClusters, 65000u);

  // DIR's only cluster links back to itself.
  const auto root = testing::readFileBytes(image, figures.rootOffset, 512);
  // The offset counts from the start of the root directory, since only its first sector was read.
  // Its 16 slots are enough for the single directory made here.
  const std::size_t dir = testing::findSlot(root, "DIR        ");
  ASSERT_NE(dir, std::string::npos);
  const auto start = static_cast<std::uint16_t>(root[dir + 26] | root[dir + 27] << 8);
  // A FAT16 entry takes two whole bytes, so the one for cluster n lies at 2 * n, cluster 3 at byte
  // 6, and can be patched without touching a neighbour. Only the first copy of the FAT is written.
  testing::patchFile(image, figures.fatOffset + 2u * start,
                     {static_cast<std::uint8_t>(start & 0xFF), static_cast<std::uint8_t>(start >> 8)});

  FatImageDrive drive(std::make_unique<FileImageSource>(image), clock);
  // The data area is smaller than 1 GiB, so its size fits in the signed 32-bit figure.
  EXPECT_EQ(drive.capacity(), static_cast<std::int32_t>(figures.dataBytes));
  EXPECT_TRUE(isHardwareError(walkTree(drive)));
}

}  // namespace
}  // namespace platform::disk
