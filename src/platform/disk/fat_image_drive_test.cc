/*
 * Formats FAT images with the host's tools, lets the drive read them, and checks what it answers
 * against what those tools report about the same bytes. Tests build their disk in one temporary
 * image file through mtools or mkfs.fat, or write raw bytes there, and then query a drive opened
 * on it. The tools change the file behind the drive's back, so a drive that is already open needs
 * reset() before its answers are compared again. Directory listings go through one comparison with
 * mdir, while numeric result codes and exact names are checked directly.
 */
#include "platform/disk/fat_image_drive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk/fat_test_images.h"
#include "platform/disk/image_source.h"
#include "platform/testing/virtual_clock.h"

namespace platform::disk {
namespace {

using testing::FatToolsTest;
using testing::MdirEntry;
using testing::MdirListing;
using testing::mtools;
using testing::packed;
using testing::parseMdir;
using testing::shellQuoted;

// The seconds are even because a packed time counts them in steps of two, so 04:05:06 survives
// storage exactly. The date word is 21 << 9 | 2 << 5 | 3 and the time word is 4 << 11 | 5 << 5 |
// 3.
constexpr const char* kFileDate = "2001-02-03 04:05:06";
const std::uint32_t kFileTime = packed(2001, 2, 3, 4, 5, 6);

// The helpers share a single image path, so formatting again replaces the disk under the same
// name, and a drive opened earlier still refers to that path.
class FatImageDriveTest : public FatToolsTest {
 protected:
  std::string image() const { return temp_.file("disk.img"); }

  // The assertion ends this helper but not the calling test, which carries on to its next line
  // after a failed format.
  void format(int kilobytes) {
    const testing::ToolRun run = testing::formatImage(image(), kilobytes);
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }

  // Runs an mtools command on the image and insists that it works.
  std::string tool(const std::string& name, const std::string& arguments) {
    // A failure is recorded with EXPECT because the fatal ASSERT forms need a function returning
    // void. The output is returned even then, so a later parse may fail as well.
    const testing::ToolRun run = mtools(name, image(), arguments);
    EXPECT_EQ(run.exitCode, 0) << name << " " << arguments << ":\n" << run.output;
    return run.output;
  }

  // Copies a host file of the contents, dated kFileDate, to dosPath ("::/DIR/NAME").
  void copyIn(const std::string& dosPath, std::string_view contents = "data\n") {
    // The host file's name is reused by later calls, since the name on the image comes from
    // dosPath. The -m switch keeps the host file's modification time; without it the entry would
    // carry the time of the copy and the comparisons with kFileTime would fail.
    const std::string source = temp_.file("source.tmp");
    testing::writeHostFile(source, contents, kFileDate);
    tool("mcopy", "-m -o " + shellQuoted(source) + " " + shellQuoted(dosPath));
  }

  std::unique_ptr<FatImageDrive> openImage() {
    return std::make_unique<FatImageDrive>(std::make_unique<FileImageSource>(image()), clock_);
  }

  // With -a mdir also lists hidden files. Without it HIDDEN.TXT would be missing from the
  // reference and the two lists would differ in length.
  MdirListing mdir(const std::string& dosPath) { return parseMdir(tool("mdir", "-a " + shellQuoted(dosPath))); }

  // mdir gives the volume label in its heading and not among the entries, so the entry with
  // attribute bit 0x08 has to go before the lists are compared. The vector is taken by value,
  // which leaves the caller's list with its label for further checks.
  static std::vector<DirectoryEntry> withoutLabel(std::vector<DirectoryEntry> entries) {
    std::erase_if(entries, [](const DirectoryEntry& e) { return (e.attributes & 0x08) != 0; });
    return entries;
  }

  // Our entries against mdir's: the same names in the same order, sizes,
  // directory flags, and dates and times to the minute.
  static void expectSameAsMdir(const std::vector<DirectoryEntry>& ours, const MdirListing& theirs) {
    // The sizes must agree before the loop, which indexes both lists with one counter. On a
    // mismatch this function returns and the calling test continues.
    ASSERT_EQ(ours.size(), theirs.entries.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const DirectoryEntry& e = ours[i];
      const MdirEntry& m = theirs.entries[i];
      SCOPED_TRACE(m.name);
      EXPECT_EQ(e.name, m.name);
      EXPECT_EQ((e.attributes & 0x10) != 0, m.isDirectory);
      // mdir prints <DIR> where a file's size would be, so there is no figure to compare for a
      // directory.
      if (!m.isDirectory) {
        EXPECT_EQ(e.size, m.size);
      }
      // From the top, the packed value holds seven bits of years since 1980, four of month, five
      // of day, five of hour and six of minute. For kFileTime the top seven bits are 21, and 21 +
      // 1980 gives 2001. The lowest five bits, the seconds, are left out because mdir does not
      // print them.
      EXPECT_EQ(static_cast<int>(e.packedTime >> 25) + 1980, m.year);
      EXPECT_EQ(static_cast<int>(e.packedTime >> 21 & 0x0F), m.month);
      EXPECT_EQ(static_cast<int>(e.packedTime >> 16 & 0x1F), m.day);
      EXPECT_EQ(static_cast<int>(e.packedTime >> 11 & 0x1F), m.hour);
      EXPECT_EQ(static_cast<int>(e.packedTime >> 5 & 0x3F), m.minute);
    }
  }

  platform::testing::VirtualClock clock_;
};

// PrintTo is found by googletest when it prints a parameter, so a failing case reads as K720
// rather than as a dump of bytes.
struct DisketteSize {
  int kilobytes;
  std::int32_t capacity;  // what DOS reports: data clusters x cluster size
  friend void PrintTo(const DisketteSize& d, std::ostream* os) { *os << 'K' << d.kilobytes; }
};

class DisketteCapacityTest : public FatImageDriveTest, public ::testing::WithParamInterface<DisketteSize> {};

// The expected capacity is held against two independent figures, the table's constant and the data
// size fsck.fat works out from the image.
TEST_P(DisketteCapacityTest, CapacityAndFreeSpaceAreWhatDosAndTheToolsReport) {
  format(GetParam().kilobytes);
  // The -n switch keeps fsck.fat from altering the image, and -v makes it print the figures that
  // are parsed. Its exit code is not looked at; the check on found is what stops the test when the
  // figures are missing.
  const testing::FsckFigures fsck = testing::parseFsck(testing::runShell("fsck.fat -n -v " + shellQuoted(image())).output);
  ASSERT_TRUE(fsck.found);

  auto drive = openImage();
  EXPECT_EQ(drive->capacity(), GetParam().capacity);
  EXPECT_EQ(static_cast<std::uint64_t>(drive->capacity()), fsck.dataBytes);
  EXPECT_EQ(drive->freeSpace(), GetParam().capacity) << "an empty diskette is all free";

  // 3000 bytes do not fill a whole number of clusters, so free space must fall by the rounded-up
  // amount. On the 720 KB format, with 1024-byte clusters, the file takes three clusters and
  // 730112 - 3072 = 727040 bytes remain.
  copyIn("::/FILE.BIN", std::string(3000, 'x'));
  // The file was copied in while the drive was open, so the drive has to read the image again
  // before its free space can match mdir's.
  drive->reset();
  EXPECT_EQ(drive->freeSpace(), mdir("::/").bytesFree);
  EXPECT_EQ(drive->capacity(), GetParam().capacity);
}

// Capacity leaves out the boot sector, both FATs and the root directory. For 720 KB that is 1440 -
// 1 - 6 - 7 = 1426 sectors of 512 bytes, or 730112. For 1440 KB it is 2880 - 1 - 18 - 14 = 2847
// sectors, or 1457664.
INSTANTIATE_TEST_SUITE_P(Formats, DisketteCapacityTest,
                         ::testing::Values(DisketteSize{160, 160256}, DisketteSize{180, 179712},
                                           DisketteSize{320, 322560}, DisketteSize{360, 362496},
                                           DisketteSize{720, 730112}, DisketteSize{1200, 1213952},
                                           DisketteSize{1440, 1457664}, DisketteSize{2880, 2931712}));

// The order of the commands fixes the order of the slots on the fresh disk, and the indexes used
// further down depend on it.
TEST_F(FatImageDriveTest, RootListingMatchesMdirWithAttributesAndTimes) {
  format(1440);
  copyIn("::/README.TXT", "hello\n");
  copyIn("::/NOEXT", "1234567");
  copyIn("::/HIDDEN.TXT");
  copyIn("::/SYSTEM.SYS");
  // This name has 19 characters, and a long-name slot holds 13, so two extra slots precede the
  // short entry LONGFI~1.TEX. They are what the later count of seven entries guards against.
  copyIn("::/Long File Name.text");
  tool("mattrib", "+h ::/HIDDEN.TXT");
  tool("mattrib", "+s +r ::/SYSTEM.SYS");
  tool("mmd", "::/SUB");
  // The label is written last so that it sits at index 6, behind the entries mdir lists. Its 11
  // characters have no gap, so splitting them eight and three gives JANUARY1.988.
  tool("mlabel", "::JANUARY1988");

  auto drive = openImage();
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  const MdirListing listing = mdir("::/");
  expectSameAsMdir(withoutLabel(entries), listing);

  const std::vector<std::string> names = {"README.TXT", "NOEXT", "HIDDEN.TXT", "SYSTEM.SYS", "LONGFI~1.TEX", "SUB",
                                          "JANUARY1.988"};
  ASSERT_EQ(entries.size(), names.size()) << "long-name slots are not listed";
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(entries[i].name, names[i]);
  EXPECT_EQ(listing.entries[4].longName, "Long File Name.text");

  // mattrib names a file by its long name where it has one.
  const auto attributes = testing::parseMattrib(tool("mattrib", "-/ ::"));
  // Walking mdir's list leaves out the label. The same index still fits both lists because the
  // label is the last of our entries; a label written earlier would shift the ones after it.
  for (std::size_t i = 0; i < listing.entries.size(); ++i) {
    const MdirEntry& m = listing.entries[i];
    const std::string path = "::/" + (m.longName.empty() ? m.name : m.longName);
    ASSERT_EQ(attributes.count(path), 1u) << path;
    // The mask 0x27 keeps read-only 0x01, hidden 0x02, system 0x04 and archive 0x20. The directory
    // bit 0x10 is outside it and is checked separately.
    EXPECT_EQ(entries[i].attributes & 0x27, attributes.at(path)) << path;
  }
  EXPECT_EQ(entries[2].attributes & 0x02, 0x02);
  EXPECT_EQ(entries[3].attributes & 0x05, 0x05);
  EXPECT_EQ(entries[5].attributes & 0x10, 0x10);
  EXPECT_EQ(entries[6].attributes, 0x08);

  // The first five entries are the files from copyIn, which carry the fixed date. SUB and the
  // label were made on the image by mtools at run time, so their times cannot be known here.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(entries[i].packedTime, kFileTime) << entries[i].name;
  EXPECT_EQ(entries[0].size, 6u);
  EXPECT_EQ(entries[1].size, 7u);
}

// A subdirectory stores "." and ".." in its own first two slots, so WORK lists four entries: the
// two dots, OLD and PLAN.
TEST_F(FatImageDriveTest, SubdirectoriesListDotEntriesFirstAsMdirDoes) {
  format(720);
  tool("mmd", "::/WORK");
  tool("mmd", "::/WORK/OLD");
  copyIn("::/WORK/OLD/NOTES.DOC", "notes");
  copyIn("::/WORK/PLAN");

  auto drive = openImage();
  std::vector<DirectoryEntry> work;
  ASSERT_EQ(drive->readDirectory({"WORK"}, work), 0);
  expectSameAsMdir(work, mdir("::/WORK"));
  ASSERT_EQ(work.size(), 4u);
  EXPECT_EQ(work[0].name, ".");
  EXPECT_EQ(work[1].name, "..");
  EXPECT_EQ(work[0].attributes & 0x10, 0x10);

  std::vector<DirectoryEntry> old;
  ASSERT_EQ(drive->readDirectory({"WORK", "OLD"}, old), 0);
  expectSameAsMdir(old, mdir("::/WORK/OLD"));
  EXPECT_EQ(old.back().name, "NOTES.DOC");
  EXPECT_EQ(old.back().packedTime, kFileTime);
}

TEST_F(FatImageDriveTest, PathsMatchWithoutRegardToCaseAndMissingOnesAreNotFound) {
  format(720);
  tool("mmd", "::/WORK");
  tool("mmd", "::/WORK/OLD");
  copyIn("::/WORK/FILE.TXT");

  auto drive = openImage();
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive->readDirectory({"work", "Old"}, entries), 0);
  // OLD is empty apart from its two dot entries.
  EXPECT_EQ(entries.size(), 2u);
  // The vector still holds those two entries when this call is made, so the check that follows
  // shows that a failed lookup also empties the caller's list.
  EXPECT_EQ(drive->readDirectory({"NOPE"}, entries), 3);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(drive->readDirectory({"WORK", "FILE.TXT"}, entries), 3) << "a file is no directory";
  EXPECT_EQ(drive->readDirectory({"WORK", ".."}, entries), 3) << "dot entries are not followed";
}

TEST_F(FatImageDriveTest, DeletedEntriesAreSkipped) {
  format(720);
  copyIn("::/FIRST.TXT");
  copyIn("::/SECOND.TXT");
  copyIn("::/THIRD.TXT");
  tool("mdel", "::/SECOND.TXT");
  const auto bytes = testing::readFileBytes(image());
  // Names on disk are 8 + 3 characters padded with blanks, and deletion overwrites just the first
  // one with 0xE5. The literal is in two pieces because E and C are hex digits and would otherwise
  // be read as part of the escape.
  ASSERT_NE(testing::findSlot(bytes, "\xE5" "ECOND  TXT"), std::string::npos) << "mdel leaves a deleted slot";

  auto drive = openImage();
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  expectSameAsMdir(entries, mdir("::/"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].name, "THIRD.TXT");
}

TEST_F(FatImageDriveTest, ASubdirectoryOnNonAdjacentClustersIsReadWhole) {
  // The files are empty and own no clusters, so after BETWEEN.BIN the space that is claimed goes
  // to the directory itself. Two dot entries and 40 files make 42 slots, or two clusters; another
  // 40 make 82 slots, or three clusters.
  format(720);  // 1024-byte clusters: 32 slots each
  // Passes the whole batch to a single mcopy command. The short upper-case names need one slot
  // apiece, which keeps the slot count predictable.
  const auto copyEmptyFiles = [&](const std::string& prefix, int count) {
    std::string names;
    for (int i = 0; i < count; ++i) {
      const std::string name = temp_.file(prefix + std::to_string(i) + ".TXT");
      testing::writeHostFile(name, "", kFileDate);
      names += " " + shellQuoted(name);
    }
    tool("mcopy", "-m" + names + " ::/DIR/");
  };
  // DIR takes a cluster, BETWEEN.BIN the next; DIR then grows past it, and
  // grows again after BETWEEN.BIN has left a hole.
  tool("mmd", "::/DIR");
  copyIn("::/BETWEEN.BIN", std::string(1024, 'b'));
  copyEmptyFiles("F", 40);
  tool("mdel", "::/BETWEEN.BIN");
  copyEmptyFiles("G", 40);
  const std::string chain = tool("mshowfat", "::/DIR");
  // mshowfat prints a run of adjacent clusters in one pair of angle brackets, so two or more '<'
  // mean the chain is broken up. If mtools had placed the clusters side by side, the test would
  // prove nothing, and it stops here.
  ASSERT_GE(std::count(chain.begin(), chain.end(), '<'), 2) << "the directory's clusters are not apart: " << chain;

  auto drive = openImage();
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({"DIR"}, entries), 0);
  // The two dot entries plus both batches of 40; stopping after the first cluster would give 32.
  EXPECT_EQ(entries.size(), 82u);
  expectSameAsMdir(entries, mdir("::/DIR"));
}

TEST_F(FatImageDriveTest, VolumeLabelsReadByTheirOwnRule) {
  struct Case {
    const char* written;   // what mlabel is given
    const char* listed;    // the name in the root listing
    const char* raw;       // findVolumeLabel's 11 characters
  };
  // A listing treats the label like a file name: eight characters, then three, with trailing
  // blanks dropped from both parts. "MYDISK  V1 " splits into MYDISK and V1 and gains a dot, while
  // "MY DISK    " has a blank extension, so it gets none and keeps its inner space.
  const Case cases[] = {
      {"BACKUP", "BACKUP", "BACKUP     "},
      {"MYDISK  V1", "MYDISK.V1", "MYDISK  V1 "},
      {"JANUARY1988", "JANUARY1.988", "JANUARY1988"},
      {"MY DISK", "MY DISK", "MY DISK    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // Formatting anew removes the previous case's label and file, so the label lands in the second
    // slot again.
    format(720);
    copyIn("::/FILE.TXT");
    tool("mlabel", shellQuoted(std::string("::") + c.written));
    auto drive = openImage();
    std::vector<DirectoryEntry> entries;
    ASSERT_EQ(drive->readDirectory({}, entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, c.listed);
    EXPECT_EQ(entries[1].attributes, 0x08);
    std::string label;
    EXPECT_EQ(drive->findVolumeLabel(label), 0);
    EXPECT_EQ(label, c.raw);
    // mdir gives the label without its padding, so the raw form is cut after its last non-blank
    // character. In "BACKUP     " that is index 5, which leaves 6 characters.
    EXPECT_EQ(mdir("::/").label, std::string(c.raw).substr(0, std::string(c.raw).find_last_not_of(' ') + 1));
  }
}

TEST_F(FatImageDriveTest, NoLabelIsNoneFound) {
  format(720);
  auto drive = openImage();
  // The string and the vector below start with contents, to show that finding nothing clears them
  // rather than leaving old values behind.
  std::string label = "junk";
  EXPECT_EQ(drive->findVolumeLabel(label), 18);
  EXPECT_EQ(label, "");
  std::vector<DirectoryEntry> entries{{"X", 0, 0, 0}};
  EXPECT_EQ(drive->readDirectory({}, entries), 0);
  EXPECT_TRUE(entries.empty()) << "an empty diskette lists nothing";
}

TEST_F(FatImageDriveTest, AnEscapedFirstByteReadsAsE5) {
  format(720);
  copyIn("::/XBC.TXT");
  const std::size_t slot = testing::findSlot(testing::readFileBytes(image()), "XBC     TXT");
  ASSERT_NE(slot, std::string::npos);
  // FAT stores a leading 0xE5 as 0x05, because 0xE5 in that position marks a deleted slot. The
  // byte is patched over the X directly in the image, and the reader must turn it back into 0xE5
  // and still list the file.
  testing::patchFile(image(), slot, {0x05});
  auto drive = openImage();
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "\xE5" "BC.TXT");
}

TEST_F(FatImageDriveTest, Fat16ImagesReadLikeDiskettes) {
  // With -C mkfs.fat creates the image file itself, and the size is counted in blocks of 1024
  // bytes, so 20480 makes 20 MB.
  ASSERT_EQ(testing::runShell("mkfs.fat -F 16 -C " + shellQuoted(image()) + " 20480 >/dev/null").exitCode, 0);
  tool("mmd", "::/DATA");
  // 70000 bytes do not fit in 16 bits, so the size check at the end fails if the upper half of the
  // size field is dropped.
  copyIn("::/DATA/REPORT.TXT", std::string(70000, 'r'));
  copyIn("::/ROOT.TXT");
  const testing::FsckFigures fsck = testing::parseFsck(testing::runShell("fsck.fat -n -v " + shellQuoted(image())).output);
  ASSERT_TRUE(fsck.found);
  // The FAT type follows from the cluster count: below 4085 the volume is FAT12, whose table
  // entries are packed differently, and the test would miss its purpose.
  ASSERT_GE(fsck.dataClusters, 4085u) << "not a FAT16 volume";

  auto drive = openImage();
  EXPECT_EQ(static_cast<std::uint64_t>(drive->capacity()), fsck.dataBytes);
  EXPECT_EQ(drive->freeSpace(), mdir("::/").bytesFree);
  // Used space is compared in whole clusters, and the cluster of the DATA directory counts as used
  // along with those of the files.
  EXPECT_EQ(static_cast<std::uint64_t>(drive->capacity() - drive->freeSpace()), fsck.usedClusters * fsck.clusterBytes);
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  expectSameAsMdir(withoutLabel(entries), mdir("::/"));
  ASSERT_EQ(drive->readDirectory({"DATA"}, entries), 0);
  expectSameAsMdir(entries, mdir("::/DATA"));
  EXPECT_EQ(entries.back().size, 70000u);
}

// No format() comes first, so nothing exists at the image path. Sizes answer -1, while directory
// and label calls answer 152.
TEST_F(FatImageDriveTest, AMissingImageIsAnEmptyDrive) {
  auto drive = openImage();
  EXPECT_EQ(drive->capacity(), -1);
  EXPECT_EQ(drive->freeSpace(), -1);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive->readDirectory({}, entries), 152);
  std::string label;
  EXPECT_EQ(drive->findVolumeLabel(label), 152);
  EXPECT_EQ(drive->createVolumeLabel("NEW        "), 152);
}

TEST_F(FatImageDriveTest, ResetReadsAChangedOrNewImageAfresh) {
  auto drive = openImage();
  // The drive is queried before the image exists, so the reset that follows has to recover from a
  // failed read and not just refresh a good one.
  ASSERT_EQ(drive->capacity(), -1);
  format(720);
  drive->reset();
  EXPECT_EQ(drive->capacity(), 730112);

  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  EXPECT_TRUE(entries.empty());
  copyIn("::/NEW.TXT");
  drive->reset();
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "NEW.TXT");

  // The geometry changes along with the contents, so the capacity must be worked out again from
  // the new boot sector and not merely the directory.
  format(1440);  // another diskette in the drive
  drive->reset();
  EXPECT_EQ(drive->capacity(), 1457664);
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  EXPECT_TRUE(entries.empty());
}

TEST_F(FatImageDriveTest, UnformattedMediaCannotBeRead) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int code;
  };
  // A file with no bytes answers 158, while one of full 720 KB size, 737280 bytes, with no FAT
  // layout in it answers 157. The two size queries return -1 in either case.
  const Case cases[] = {
      {"empty file", {}, 158},
      {"zeros", std::vector<std::uint8_t>(737280, 0), 157},
      {"ones", std::vector<std::uint8_t>(737280, 0xFF), 157},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::writeFileBytes(image(), c.bytes);
    auto drive = openImage();
    EXPECT_EQ(drive->capacity(), -1);
    EXPECT_EQ(drive->freeSpace(), -1);
    std::vector<DirectoryEntry> entries;
    EXPECT_EQ(drive->readDirectory({}, entries), c.code);
  }
}

// An image no one may write reads as a writable one does, to the last
// directory, and reading holds no descriptor on it but a read-only one.
TEST_F(FatImageDriveTest, AReadOnlyImageReadsInFullThroughAReadOnlyDescriptor) {
  format(1440);
  tool("mlabel", "::LOCKED");
  tool("mmd", "::/DOCS ::/DOCS/OLD ::/GAMES");
  copyIn("::/README.TXT");
  copyIn("::/DOCS/OLD/LETTER.DOC", std::string(3000, 'x'));
  copyIn("::/GAMES/CHESS.EXE");

  std::vector<DirectoryEntry> writable;
  auto first = openImage();
  ASSERT_EQ(testing::walkTree(*first, &writable), 0);
  // Checked while the drive is alive, so its descriptor is still open and can be counted.
  EXPECT_EQ(testing::accessModesOn(image()), std::vector<int>{O_RDONLY});
  // This is the smart pointer's reset, which destroys the drive; it is not the drive's own
  // reset(). Otherwise its descriptor would appear beside the second drive's in the later check.
  first.reset();

  ASSERT_EQ(::chmod(image().c_str(), 0444), 0);
  auto drive = openImage();
  std::vector<DirectoryEntry> readOnly;
  int listings = 0;
  ASSERT_EQ(testing::walkTree(*drive, &readOnly, &listings), 0);
  // The root, DOCS, DOCS/OLD and GAMES make four directory reads.
  EXPECT_EQ(listings, 4);
  EXPECT_EQ(readOnly, writable);
  EXPECT_EQ(drive->freeSpace(), mdir("::/").bytesFree);
  std::string label;
  EXPECT_EQ(drive->findVolumeLabel(label), 0);
  EXPECT_EQ(label, "LOCKED     ");
  EXPECT_EQ(testing::accessModesOn(image()), std::vector<int>{O_RDONLY});
  EXPECT_EQ(drive->lastFault(), DriveFault{});
}

TEST_F(FatImageDriveTest, AnImageInMemoryReadsLikeTheFile) {
  format(360);
  tool("mmd", "::/SUB");
  copyIn("::/SUB/A.TXT");
  tool("mlabel", "::MEMORY");
  auto fromFile = openImage();
  // The bytes are taken after the last mtools command, so both drives see the same disk. The file
  // plays no further part for the drive in memory.
  FatImageDrive fromMemory(std::make_unique<MemoryImageSource>(testing::readFileBytes(image())), clock_);
  EXPECT_EQ(fromMemory.capacity(), fromFile->capacity());
  EXPECT_EQ(fromMemory.freeSpace(), fromFile->freeSpace());
  for (const std::vector<std::string>& path : {std::vector<std::string>{}, std::vector<std::string>{"SUB"}}) {
    std::vector<DirectoryEntry> a, b;
    EXPECT_EQ(fromMemory.readDirectory(path, a), 0);
    EXPECT_EQ(fromFile->readDirectory(path, b), 0);
    EXPECT_EQ(a, b);
  }
}

}  // namespace
}  // namespace platform::disk
