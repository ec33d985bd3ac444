#include "platform/disk/image_source.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "platform/disk/fat_test_images.h"

namespace platform::disk {
namespace {

class FileImageSourceTest : public ::testing::Test {
 protected:
  std::string path() const { return temp_.file("image.bin"); }
  testing::TempDirectory temp_;
};

TEST_F(FileImageSourceTest, ReadsAndWritesInPlace) {
  testing::writeFileBytes(path(), {1, 2, 3, 4, 5, 6, 7, 8});
  FileImageSource source(path());
  ASSERT_EQ(source.open(), 0);
  EXPECT_TRUE(source.writable());
  EXPECT_EQ(source.size(), 8u);
  std::vector<std::uint8_t> bytes(3);
  ASSERT_EQ(source.read(2, bytes), 0);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, 4, 5}));
  const std::vector<std::uint8_t> patch = {9, 9};
  ASSERT_EQ(source.write(6, patch), 0);
  ASSERT_EQ(source.flush(), 0);
  EXPECT_EQ(testing::readFileBytes(path()), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 9, 9}));
}

TEST_F(FileImageSourceTest, PositionsPastTheEndAreSectorNotFound) {
  testing::writeFileBytes(path(), std::vector<std::uint8_t>(100, 0));
  FileImageSource source(path());
  ASSERT_EQ(source.open(), 0);
  std::vector<std::uint8_t> bytes(10);
  EXPECT_EQ(source.read(95, bytes), 158);
  EXPECT_EQ(source.read(~std::uint64_t{0} - 4, bytes), 158) << "no wrap-around";
  EXPECT_EQ(source.write(99, bytes), 158);
  EXPECT_EQ(testing::readFileBytes(path()), std::vector<std::uint8_t>(100, 0)) << "nothing written past the end";
}

TEST_F(FileImageSourceTest, AFileWithoutWriteBitsOpensReadOnlyEvenForRoot) {
  testing::writeFileBytes(path(), {1, 2, 3});
  ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
  FileImageSource source(path());
  ASSERT_EQ(source.open(), 0);
  EXPECT_FALSE(source.writable());
  const std::vector<std::uint8_t> patch = {7};
  EXPECT_EQ(source.write(0, patch), 150);
  EXPECT_EQ(testing::readFileBytes(path()), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(FileImageSourceTest, WhatIsNoImageIsNotReady) {
  for (const std::string& host : {path(), temp_.path(), std::string("/dev/null")}) {
    SCOPED_TRACE(host);
    FileImageSource source(host);
    EXPECT_EQ(source.open(), 152);
    std::vector<std::uint8_t> bytes(1);
    EXPECT_EQ(source.read(0, bytes), 152);
  }
}

TEST_F(FileImageSourceTest, CloseAndOpenAgainSeesTheNewFile) {
  testing::writeFileBytes(path(), {1});
  FileImageSource source(path());
  ASSERT_EQ(source.open(), 0);
  testing::writeFileBytes(temp_.file("other"), {5, 6});
  ASSERT_EQ(::rename(temp_.file("other").c_str(), path().c_str()), 0);
  source.close();
  ASSERT_EQ(source.open(), 0);
  EXPECT_EQ(source.size(), 2u);
}

TEST(MemoryImageSourceTest, KeepsToItsBufferAndItsWriteProtection) {
  MemoryImageSource writable(std::vector<std::uint8_t>(16, 0));
  const std::vector<std::uint8_t> patch = {1, 2};
  EXPECT_EQ(writable.write(14, patch), 0);
  EXPECT_EQ(writable.bytes()[15], 2);
  EXPECT_EQ(writable.write(15, patch), 158);
  std::vector<std::uint8_t> bytes(4);
  EXPECT_EQ(writable.read(13, bytes), 158);

  MemoryImageSource readOnly(std::vector<std::uint8_t>(16, 0), false);
  EXPECT_FALSE(readOnly.writable());
  EXPECT_EQ(readOnly.write(0, patch), 150);
  EXPECT_EQ(readOnly.bytes()[0], 0);
}

}  // namespace
}  // namespace platform::disk
