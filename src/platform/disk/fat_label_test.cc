// Volume-label writes on FAT images, checked with mtools and byte by byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/disk/fat_image_drive.h"
#include "platform/disk/fat_test_images.h"
#include "platform/disk/image_source.h"
#include "platform/testing/child_process.h"
#include "platform/testing/virtual_clock.h"

namespace platform::disk {
namespace {

using testing::shellQuoted;

// The clock reads 2024-05-06 (a Monday) 07:08:10 when the tests write, packed
// as date 44 << 9 | 5 << 5 | 6, time 7 << 11 | 8 << 5 | 5.
const DateTime kWriteMoment{2024, 5, 6, 1, 7, 8, 10, 0};
const std::uint32_t kWriteTime = testing::packed(2024, 5, 6, 7, 8, 10);
constexpr std::size_t kRootOffset720 = 0xE00;  // sector 7: 1 reserved sector, 2 FATs of 3 sectors
// In the extended boot fields the signature byte is at 0x26 and a four-byte serial number follows
// at 0x27, which puts the 11-character label at 0x2B to 0x35.
constexpr std::size_t kBootLabel = 0x2B;

// A label lives in two places, a root directory entry and a field of the boot sector, and the
// tests follow both. They write through the drive but mostly judge the result from the image file
// itself, by its bytes or through mtools. Byte offsets based on kRootOffset720 hold for the 720 KB
// format alone.
class LabelWriteTest : public testing::FatToolsTest {
 protected:
  std::string image() const { return temp_.file("label.img"); }

  void format(int kilobytes) { ASSERT_EQ(testing::formatImage(image(), kilobytes).exitCode, 0); }

  std::string tool(const std::string& name, const std::string& arguments) {
    const testing::ToolRun run = testing::mtools(name, image(), arguments);
    EXPECT_EQ(run.exitCode, 0) << name << " " << arguments << ":\n" << run.output;
    return run.output;
  }

  // One mcopy command places the files in the order given, so on a fresh disk the first name takes
  // root slot 0, the second slot 1, and so on. The tests compute slot offsets from that order, 32
  // bytes to a slot, and use short upper-case names that need no extra long-name slots.
  void copyIn(const std::vector<std::string>& dosNames) {
    std::string sources;
    for (const std::string& name : dosNames) {
      testing::writeHostFile(temp_.file(name), "x");
      sources += " " + shellQuoted(temp_.file(name));
    }
    tool("mcopy", sources + " ::/");
  }

  // The drive keeps following this clock after it is opened: a test that moves clock_ later sees
  // the new time in the drive's next write.
  std::unique_ptr<FatImageDrive> openImage() {
    return std::make_unique<FatImageDrive>(std::make_unique<FileImageSource>(image()), clock_);
  }

  // The packed date (high word) and time of the root slot at offset.
  std::uint32_t slotStamp(std::size_t offset) const {
    const auto image = bytes();
    // Words on a FAT disk have their low byte first. The time 07:08:10 is 0x3905 and is stored as
    // 05 39; the date 2024-05-06 is 0x58A6 and is stored as A6 58. Together they read back as
    // 0x58A63905.
    const auto word = [&](std::size_t at) { return static_cast<std::uint32_t>(image[at] | image[at + 1] << 8); };
    return word(offset + 24) << 16 | word(offset + 22);
  }

  platform::testing::VirtualClock clock_{kWriteMoment};

  // Reads the file anew at every call, so a copy taken before a write remains a valid snapshot to
  // compare with.
  std::vector<std::uint8_t> bytes() const { return testing::readFileBytes(image()); }

  // The 11 characters mlabel -s reports, or "" when it says there is none.
  std::string mlabelSays() {
    const std::string out = tool("mlabel", "-s ::");
    const std::string prefix = " Volume label is ";
    // The wording for a missing label is tested first. Output that fits neither form yields "?",
    // so a parse failure cannot pass for a disk without a label.
    if (out.find("has no label") != std::string::npos) return "";
    const std::size_t at = out.find(prefix);
    if (at == std::string::npos) return "?";
    // The cut is made at the newline and not at the last letter, which keeps the padding blanks
    // and lets callers compare the full 11 characters.
    std::string label = out.substr(at + prefix.size());
    return label.substr(0, label.find_first_of("\n"));
  }

  // minfo takes this from the boot sector, whereas mlabel -s reports the root entry, so the two
  // helpers check the two copies of a label separately.
  std::string minfoLabel() { return testing::parseMinfo(tool("minfo", "::"))["disk label"]; }

  static std::string text(const std::vector<std::uint8_t>& image, std::size_t offset, std::size_t count) {
    return std::string(image.begin() + static_cast<std::ptrdiff_t>(offset),
                       image.begin() + static_cast<std::ptrdiff_t>(offset + count));
  }

  // The offsets at which the images differ, which must all lie in the slot and the boot field.
  static void expectChangesOnlyIn(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                                  std::size_t slotOffset) {
    // The sizes have to match before both images are indexed with one counter, and a write must
    // not lengthen the file either.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] == after[i]) continue;
      // With the slot at 0xE00 + 64 = 3648 the permitted ranges are bytes 3648 to 3679 and 43 to
      // 53. The check sets limits but does not demand a change, so callers test the new contents
      // themselves.
      const bool inSlot = i >= slotOffset && i < slotOffset + 32;
      const bool inBootField = i >= kBootLabel && i < kBootLabel + 11;
      EXPECT_TRUE(inSlot || inBootField) << "byte " << i << " changed";
    }
  }

  // The 32 bytes of a label entry as written at kWriteTime.
  static std::vector<std::uint8_t> labelSlot(std::string_view name11) {
    // The name must be exactly 11 characters, because the attribute byte is appended right after
    // it and belongs at offset 11. Zeros then fill up to offset 22, where the time begins.
    std::vector<std::uint8_t> slot(name11.begin(), name11.end());
    slot.push_back(0x08);
    slot.resize(22, 0);
    const auto time = static_cast<std::uint16_t>(kWriteTime & 0xFFFF);
    const auto date = static_cast<std::uint16_t>(kWriteTime >> 16);
    // Time comes before date in a slot, the reverse of their order in the packed value. For
    // kWriteTime the four bytes are 05 39 A6 58.
    for (std::uint16_t word : {time, date}) {
      slot.push_back(static_cast<std::uint8_t>(word & 0xFF));
      slot.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    slot.resize(32, 0);  // cluster 0, size 0
    return slot;
  }
};

TEST_F(LabelWriteTest, CreateWritesTheRootEntryAndTheBootFieldOnly) {
  format(720);
  copyIn({"A.TXT", "B.TXT"});
  const auto before = bytes();
  // The signature 0x29 announces that the extended fields are present. Without it the drive leaves
  // the boot sector alone, and the boot label checks below could not hold.
  ASSERT_EQ(before[0x26], 0x29) << "mformat writes the extended boot fields";

  auto drive = openImage();
  ASSERT_EQ(drive->createVolumeLabel("NEW LABEL  "), 0);
  const auto after = bytes();
  const std::size_t slot = kRootOffset720 + 2 * 32;  // after A.TXT and B.TXT
  expectChangesOnlyIn(before, after, slot);
  // Comparing the whole slot also covers the bytes between the attribute and the time, and the
  // cluster and size, which must be zero.
  EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + slot, after.begin() + slot + 32), labelSlot("NEW LABEL  "));
  EXPECT_EQ(text(after, kBootLabel, 11), "NEW LABEL  ");

  EXPECT_EQ(mlabelSays(), "NEW LABEL  ");
  EXPECT_EQ(minfoLabel(), "NEW LABEL  ");
  EXPECT_EQ(testing::runShell("fsck.fat -n " + shellQuoted(image())).exitCode, 0);
  std::string label;
  EXPECT_EQ(drive->findVolumeLabel(label), 0) << "the drive reads what it wrote";
  EXPECT_EQ(label, "NEW LABEL  ");
}

TEST_F(LabelWriteTest, CreateTakesTheFirstDeletedSlot) {
  format(720);
  copyIn({"A.TXT", "B.TXT", "C.TXT"});
  // Leaves a hole in slot 1 between two live files, while unused slots follow C.TXT. The label
  // must go into the hole, which keeps C.TXT third in the listing.
  tool("mdel", "::/B.TXT");
  auto drive = openImage();
  ASSERT_EQ(drive->createVolumeLabel("DELETED    "), 0);
  const auto after = bytes();
  EXPECT_EQ(text(after, kRootOffset720 + 32, 11), "DELETED    ");
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].name, "DELETED");
  EXPECT_EQ(entries[2].name, "C.TXT");
}

TEST_F(LabelWriteTest, CreateOverTheEndMarkerKeepsStaleSlotsOut) {
  format(720);
  copyIn({"A.TXT", "B.TXT", "C.TXT"});
  // A first byte of 0 ends a directory, whatever the later slots contain. C.TXT's old bytes are
  // still in slot 2 and would come back to life if the marker were merely overwritten.
  testing::patchFile(image(), kRootOffset720 + 32, {0x00});  // the directory now ends after A.TXT
  auto drive = openImage();
  ASSERT_EQ(drive->createVolumeLabel("ENDED      "), 0);
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  ASSERT_EQ(entries.size(), 2u) << "C.TXT stays beyond the end";
  EXPECT_EQ(entries[1].name, "ENDED");
  // Slot 2 began with the C of C.TXT, so the zero here shows that the end marker was moved one
  // slot on when the label took its place.
  EXPECT_EQ(bytes()[kRootOffset720 + 64], 0x00);
}

// Lower-case letters reach both copies unchanged, with no folding to upper case. The root is
// empty, so the label takes its first slot.
TEST_F(LabelWriteTest, TheLabelIsWrittenAsGiven) {
  format(720);
  auto drive = openImage();
  ASSERT_EQ(drive->createVolumeLabel("my disk    "), 0);
  EXPECT_EQ(text(bytes(), kRootOffset720, 11), "my disk    ");
  EXPECT_EQ(text(bytes(), kBootLabel, 11), "my disk    ");
}

TEST_F(LabelWriteTest, RenameChangesTheEntryInPlace) {
  format(720);
  copyIn({"A.TXT"});
  tool("mlabel", "::OLD");
  const auto before = bytes();
  ASSERT_EQ(text(before, kRootOffset720 + 32, 11), "OLD        ");

  auto drive = openImage();
  std::string label;
  // The lookup makes the drive open the image, so that the following check has a descriptor to
  // look at.
  ASSERT_EQ(drive->findVolumeLabel(label), 0);
  EXPECT_EQ(testing::accessModesOn(image()), std::vector<int>{O_RDONLY}) << "read for reading only";
  ASSERT_EQ(drive->renameVolumeLabel("RENAMED V2 "), 0);
  EXPECT_EQ(testing::accessModesOn(image()), std::vector<int>{O_RDONLY}) << "opened for writing for the write alone";
  const auto after = bytes();
  expectChangesOnlyIn(before, after, kRootOffset720 + 32);
  EXPECT_EQ(text(after, kRootOffset720 + 32, 11), "RENAMED V2 ");
  // The attribute byte comes right after the 11 name characters, and a rename must leave the entry
  // marked as a label.
  EXPECT_EQ(after[kRootOffset720 + 32 + 11], 0x08);
  EXPECT_EQ(text(after, kBootLabel, 11), "RENAMED V2 ");
  EXPECT_EQ(mlabelSays(), "RENAMED V2 ");
  EXPECT_EQ(minfoLabel(), "RENAMED V2 ");
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  EXPECT_EQ(entries[1].name, "RENAMED.V2");
}

TEST_F(LabelWriteTest, EachWriteIsStampedWithTheClockAtThatMoment) {
  format(720);
  // The root starts empty, so the label goes into its first slot, and both renames stay there. One
  // offset therefore serves the whole test.
  const std::size_t slot = kRootOffset720;
  auto drive = openImage();
  ASSERT_EQ(drive->createVolumeLabel("FIRST      "), 0);
  EXPECT_EQ(slotStamp(slot), kWriteTime);

  // Seconds are kept in steps of two: 23:59:59 is stored as 23:59:58.
  clock_.set(DateTime{2031, 12, 31, 3, 23, 59, 59, 99});
  ASSERT_EQ(drive->renameVolumeLabel("SECOND     "), 0);
  // Seconds are stored halved, so 59 becomes 29 and reads back as 58.
  const std::uint32_t renamed = testing::packed(2031, 12, 31, 23, 59, 58);
  EXPECT_EQ(slotStamp(slot), renamed);
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].packedTime, renamed) << "the drive lists the stamp it wrote";

  clock_.set(DateTime{1975, 6, 1, 0, 12, 0, 0, 0});
  ASSERT_EQ(drive->renameVolumeLabel("THIRD      "), 0);
  // The year field counts up from 1980 and cannot hold 1975. The stamp becomes 1980-01-01
  // 00:00:00, with date word 1 << 5 | 1 and time word 0.
  EXPECT_EQ(slotStamp(slot), testing::packed(1980, 1, 1, 0, 0, 0)) << "a clock before 1980 stamps the first moment DOS can hold";
}

TEST_F(LabelWriteTest, DeleteMarksTheEntryAndClearsTheBootField) {
  format(720);
  tool("mlabel", "::GOING");
  const auto before = bytes();
  auto drive = openImage();
  ASSERT_EQ(drive->deleteVolumeLabel(), 0);
  const auto after = bytes();
  expectChangesOnlyIn(before, after, kRootOffset720);
  // Deletion replaces a single byte of the name; the other ten are compared with the snapshot to
  // show that they stay.
  EXPECT_EQ(after[kRootOffset720], 0xE5);
  EXPECT_EQ(text(after, kRootOffset720 + 1, 10), text(before, kRootOffset720 + 1, 10));
  // The boot field has no deleted state, so it gets the usual text for a disk without a label,
  // padded to 11 characters.
  EXPECT_EQ(text(after, kBootLabel, 11), "NO NAME    ");
  EXPECT_EQ(mlabelSays(), "");
  EXPECT_EQ(minfoLabel(), "NO NAME    ");
  std::string label;
  EXPECT_EQ(drive->findVolumeLabel(label), 18);
}

TEST_F(LabelWriteTest, RefusalsLeaveTheImageAsItWas) {
  struct Case {
    const char* name;
    bool labelled;
    // Plain function pointers are enough because the lambdas capture nothing. They take the Drive
    // interface, so the calls go through the base class.
    int (*call)(Drive&);
    int code;
  };
  // Creating over a label answers 5, while renaming or deleting one that is not there answers 18.
  // In these cases the image must stay identical to the last byte.
  const Case cases[] = {
      {"create over an existing label", true, [](Drive& d) { return d.createVolumeLabel("SECOND     "); }, 5},
      {"rename without a label", false, [](Drive& d) { return d.renameVolumeLabel("RENAMED    "); }, 18},
      {"delete without a label", false, [](Drive& d) { return d.deleteVolumeLabel(); }, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    format(720);
    if (c.labelled) tool("mlabel", "::FIRST");
    const auto before = bytes();
    auto drive = openImage();
    EXPECT_EQ(c.call(*drive), c.code);
    EXPECT_EQ(bytes(), before);
  }
}

TEST_F(LabelWriteTest, AReadOnlyImageIsWriteProtected) {
  const std::pair<const char*, int (*)(Drive&)> calls[] = {
      {"create", [](Drive& d) { return d.createVolumeLabel("NEW        "); }},
      {"rename", [](Drive& d) { return d.renameVolumeLabel("NEW        "); }},
      {"delete", [](Drive& d) { return d.deleteVolumeLabel(); }},
  };
  // Write protection is reported before the state of the label is considered. Renaming without a
  // label answers 18 on a writable image but 150 here, and creating over a label gives 150 instead
  // of 5.
  for (bool labelled : {false, true}) {
    format(720);
    if (labelled) tool("mlabel", "::THERE");
    // The mode changes after mformat and mlabel have done their work, since both need to write to
    // the file.
    ASSERT_EQ(::chmod(image().c_str(), 0444), 0);
    const auto before = bytes();
    for (const auto& [name, call] : calls) {
      SCOPED_TRACE(std::string(name) + (labelled ? " with a label" : " without a label"));
      auto drive = openImage();
      EXPECT_EQ(call(*drive), 150);
      EXPECT_EQ(drive->lastFault(), (DriveFault{150, "Permission denied"}));
      EXPECT_EQ(bytes(), before);
    }
    // Makes the file writable again so that the next round can format it.
    ASSERT_EQ(::chmod(image().c_str(), 0644), 0);
  }
}

TEST_F(LabelWriteTest, AFullRootDirectoryHasNoRoomForALabel) {
  format(160);  // 64 root slots
  std::vector<std::string> names;
  // The short names take one slot each, so 64 files fill the 64 slots exactly. A FAT12 root
  // directory has a fixed size and cannot grow to make room.
  for (int i = 0; i < 64; ++i) names.push_back("F" + std::to_string(i) + ".TXT");
  copyIn(names);
  // Calls mtools directly because the command is meant to fail, and tool() would record that as an
  // error.
  ASSERT_NE(testing::mtools("mmd", image(), "::/ONEMORE").exitCode, 0) << "the root is full";
  const auto before = bytes();
  auto drive = openImage();
  EXPECT_EQ(drive->createVolumeLabel("FULL       "), 5);
  EXPECT_EQ(bytes(), before);
}

TEST_F(LabelWriteTest, ADamagedImageRefusesEveryWrite) {
  format(720);
  tool("mlabel", "::BROKEN");
  tool("mmd", "::/SUB");
  // SUB's start cluster becomes 1, which no chain may hold.
  const std::size_t sub = testing::findSlot(bytes(), "SUB        ", kRootOffset720);
  // Stops the test if the entry was not found, since the patch below would otherwise go to a
  // meaningless offset.
  ASSERT_NE(sub, std::string::npos);
  // Offset 26 of a slot holds the start cluster, low byte first. The damage is in SUB and not in
  // the label, yet all three label writes are refused with 158.
  testing::patchFile(image(), sub + 26, {0x01, 0x00});
  const auto before = bytes();
  auto drive = openImage();
  EXPECT_EQ(drive->createVolumeLabel("NEW        "), 158);
  EXPECT_EQ(drive->renameVolumeLabel("NEW        "), 158);
  EXPECT_EQ(drive->deleteVolumeLabel(), 158);
  EXPECT_EQ(bytes(), before);
}

TEST_F(LabelWriteTest, ABootSectorWithoutTheExtendedFieldsIsLeftAlone) {
  format(720);
  // Clearing the signature at 0x26 declares the extended fields absent, so the bytes at 0x2B no
  // longer count as a label and must not be written.
  testing::patchFile(image(), 0x26, {0x00});
  const auto before = bytes();
  auto drive = openImage();
  ASSERT_EQ(drive->createVolumeLabel("ROOT ONLY  "), 0);
  const auto after = bytes();
  // The first 512 bytes are the boot sector. The label still goes into the root directory, so the
  // call succeeds with one of the two copies.
  EXPECT_EQ(text(after, 0, 512), text(before, 0, 512));
  EXPECT_EQ(text(after, kRootOffset720, 11), "ROOT ONLY  ");
}

// Out of descriptors, the image can be neither read nor written: code 4
// with the host's reason, and the image stays as it was.
TEST_F(LabelWriteTest, RunningOutOfDescriptorsIsTooManyOpenFiles) {
  if (platform::testing::kSanitizerChecksNeedDescriptors)
    GTEST_SKIP() << "the sanitizers' own checks need descriptors of their own";
  format(720);
  tool("mlabel", "::KEPT");
  const auto before = bytes();
  // The limit applies to a whole process, so it is set in a child and the test process keeps its
  // descriptors. The child reports through a string that the parent compares, because failed
  // expectations inside it would not reach the parent's results.
  const std::string report = platform::testing::inChildProcess([&] {
    auto drive = openImage();
    // What a call answered, then the fault the drive says it had.
    const auto step = [&](const char* call, int result) {
      // The drive call is an argument of step, so it has finished before lastFault() is read here,
      // and the fault belongs to that call.
      return std::string(call) + " " + std::to_string(result) + ": " + std::to_string(drive->lastFault().code) + " " +
             drive->lastFault().reason;
    };
    if (!platform::testing::limitDescriptors(0)) return std::string("no limit");
    std::vector<DirectoryEntry> entries;
    std::string seen = step("capacity", drive->capacity());
    seen += "; " + step("read", drive->readDirectory({}, entries));
    // One descriptor: enough to read, none left to write with.
    if (!platform::testing::limitDescriptors(1)) return std::string("no limit");
    // The earlier attempts failed for want of a descriptor, so the drive is reset before it tries
    // again with one available.
    drive->reset();
    seen += "; " + step("read", drive->readDirectory({}, entries));
    // The drive still holds its read-only descriptor from the listing, so opening the image for
    // writing would take a second one.
    seen += "; " + step("rename", drive->renameVolumeLabel("NEW        "));
    return seen;
  });
  // A successful read has fault code 0 and an empty reason, which is why "read 0: 0 " ends in a
  // blank before the semicolon.
  EXPECT_EQ(report,
            "capacity -1: 4 Too many open files; read 4: 4 Too many open files; read 0: 0 ; "
            "rename 4: 4 Too many open files");
  EXPECT_EQ(bytes(), before);
}

}  // namespace
}  // namespace platform::disk
