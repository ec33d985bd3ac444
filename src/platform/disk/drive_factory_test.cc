/*
 * Checks that openDrive picks the drive by what the path holds and hands the clock on. Each test
 * lays out the path with the host file helpers or mtools, opens the drive and then reads through
 * the Drive interface alone, so the choice shows in the answers and not in a class name. The image
 * exists before the drive is made, except in the last test, where it arrives later and a reset
 * comes before the next read.
 */
#include "platform/disk/drive_factory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/disk/fat_test_images.h"
#include "platform/testing/virtual_clock.h"

namespace platform::disk {
namespace {

class DriveFactoryTest : public testing::FatToolsTest {
 protected:
  platform::testing::VirtualClock clock_;
};

TEST_F(DriveFactoryTest, ADirectoryIsReadAsAHostDirectory) {
  testing::writeHostFile(temp_.file("FILE.TXT"), "x");
  const auto drive = openDrive(temp_.path(), clock_);
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "FILE.TXT");
  std::string label;
  // 18 is "no more files": the host directory shows no label.
  EXPECT_EQ(drive->findVolumeLabel(label), 18);
  EXPECT_EQ(drive->hostDirectory(), temp_.path()) << "files can be named on it";
}

TEST_F(DriveFactoryTest, AFileIsReadAsAFatImage) {
  const std::string image = temp_.file("disk.img");
  ASSERT_EQ(testing::formatImage(image, 1440).exitCode, 0);
  ASSERT_EQ(testing::mtools("mlabel", image, "::FACTORY").exitCode, 0);
  const auto drive = openDrive(image, clock_);
  // 1440K is 2,880 sectors of 512 bytes; 33 go to the boot sector, the FATs and the root
  // directory, and 2,847 * 512 = 1,457,664.
  EXPECT_EQ(drive->capacity(), 1457664);
  std::string label;
  EXPECT_EQ(drive->findVolumeLabel(label), 0);
  EXPECT_EQ(label, "FACTORY    ");
  EXPECT_EQ(drive->hostDirectory(), "") << "no files are named on an image";
}

TEST_F(DriveFactoryTest, AnImageStampsItsLabelWithTheClockGiven) {
  const std::string image = temp_.file("disk.img");
  ASSERT_EQ(testing::formatImage(image, 720).exitCode, 0);
  clock_.set(DateTime{1999, 12, 31, 5, 23, 58, 30, 0});
  const auto drive = openDrive(image, clock_);
  ASSERT_EQ(drive->createVolumeLabel("STAMPED    "), 0);
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(drive->readDirectory({}, entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].attributes, 0x08);
  EXPECT_EQ(entries[0].packedTime, testing::packed(1999, 12, 31, 23, 58, 30));
}

TEST_F(DriveFactoryTest, AMissingPathIsAnEmptyDriveUntilAnImageArrives) {
  const std::string image = temp_.file("later.img");
  const auto drive = openDrive(image, clock_);
  EXPECT_EQ(drive->capacity(), -1);
  EXPECT_EQ(drive->freeSpace(), -1);
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive->readDirectory({}, entries), 152);
  EXPECT_FALSE(std::filesystem::exists(image)) << "nothing is created";

  ASSERT_EQ(testing::formatImage(image, 720).exitCode, 0);
  drive->reset();
  // 720K leaves 713 data clusters of 1,024 bytes: 713 * 1,024 = 730,112.
  EXPECT_EQ(drive->capacity(), 730112);
}

}  // namespace
}  // namespace platform::disk
