/*
 * Checks both image sources against real temporary files and small buffers, comparing results with
 * literal DOS code numbers rather than the named constants. The file tests also look at which
 * descriptors are open on the image and at the bytes left on disk, so a refused write must leave
 * no trace. Several tests swap the file under an open source or restrict the host, by mode, file
 * flag or descriptor limit, to reach the failure paths.
 */
#include "platform/disk/image_source.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/disk/fat_test_images.h"
#include "platform/testing/child_process.h"

namespace platform::disk {
namespace {

class FileImageSourceTest : public ::testing::Test {
 protected:
  std::string path() const { return temp_.file("image.bin"); }

  // The tests expect one read-only entry after open, a write-only one beside it during a write,
  // and none after close.
  std::vector<int> accessModes() const { return testing::accessModesOn(path()); }

  testing::TempDirectory temp_;
};

TEST_F(FileImageSourceTest, ReadsThroughAReadOnlyDescriptorAndWritesOnlyBetweenBeginAndEnd) {
  testing::writeFileBytes(path(), {1, 2, 3, 4, 5, 6, 7, 8});
  FileImageSource source(path());
  ASSERT_EQ(source.open(), 0);
  EXPECT_EQ(accessModes(), std::vector<int>{O_RDONLY});
  EXPECT_EQ(source.size(), 8u);
  std::vector<std::uint8_t> bytes(3);
  ASSERT_EQ(source.read(2, bytes), 0);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, 4, 5}));
  const std::vector<std::uint8_t> patch = {9, 9};
  // Bytes 6 and 7 are within the 8-byte file, so the refusal comes from the missing beginWrite and
  // not from the bounds.
  EXPECT_EQ(source.write(6, patch), 150) << "not opened for writing";

  ASSERT_EQ(source.beginWrite(), 0);
  EXPECT_EQ(accessModes(), (std::vector<int>{O_RDONLY, O_WRONLY}));
  ASSERT_EQ(source.write(6, patch), 0);
  ASSERT_EQ(source.endWrite(), 0);
  EXPECT_EQ(accessModes(), std::vector<int>{O_RDONLY}) << "the writing descriptor is closed";
  EXPECT_EQ(testing::readFileBytes(path()), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 9, 9}));
  // Read through the descriptor opened before the write, with no reopening: offset 5 gives the old
  // 6, then the two patched bytes.
  ASSERT_EQ(source.read(5, bytes), 0);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{6, 9, 9})) << "the reading descriptor sees what was written";
  EXPECT_EQ(source.write(0, patch), 150);
  source.close();
  EXPECT_TRUE(accessModes().empty());
}

TEST_F(FileImageSourceTest, PositionsPastTheEndAreSectorNotFound) {
  testing::writeFileBytes(path(), std::vector<std::uint8_t>(100, 0));
  FileImageSource source(path());
  ASSERT_EQ(source.open(), 0);
  std::vector<std::uint8_t> bytes(10);
  EXPECT_EQ(source.read(95, bytes), 158);
  // This offset is 2^64 - 5. Adding the 10 bytes would wrap to 5 and look valid, so the bounds
  // check must compare the offset by itself first.
  EXPECT_EQ(source.read(~std::uint64_t{0} - 4, bytes), 158) << "no wrap-around";
  ASSERT_EQ(source.beginWrite(), 0);
  // One of the ten bytes would still fit at 99, but the range is refused whole before anything is
  // written.
  EXPECT_EQ(source.write(99, bytes), 158);
  EXPECT_EQ(source.endWrite(), 0);
  EXPECT_EQ(testing::readFileBytes(path()), std::vector<std::uint8_t>(100, 0)) << "nothing written past the end";
}

// A file whose mode has no write bit reads in full and refuses to be
// written, for root too; so does one the kernel will not open for writing
// (immutable, where the file system lets a test make it so).
TEST_F(FileImageSourceTest, AnImageThatCannotBeWrittenReadsAndIsWriteProtected) {
  struct Case {
    const char* name;
    bool immutable;
  };
  // The mode case ends by restoring 0644, which the immutable case needs in order to rewrite the
  // same file.
  for (const Case c : {Case{"mode 0444", false}, Case{"immutable", true}}) {
    SCOPED_TRACE(c.name);
    testing::writeFileBytes(path(), {1, 2, 3});
    if (c.immutable) {
      const int descriptor = ::open(path().c_str(), O_RDONLY);
      int flags = 0;
      // The current flags are fetched first so that the others are kept. The comma expression adds
      // the immutable bit and then stores the result, and is skipped when the fetch fails.
      const bool made = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags |= FS_IMMUTABLE_FL, ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0);
      ::close(descriptor);
      if (!made) {
        std::cout << "immutable files cannot be made here; that case is left out\n";
        continue;
      }
    } else {
      ASSERT_EQ(::chmod(path().c_str(), 0444), 0);
    }
    FileImageSource source(path());
    ASSERT_EQ(source.open(), 0);
    std::vector<std::uint8_t> bytes(3);
    EXPECT_EQ(source.read(0, bytes), 0);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    // The two cases may get here differently. Root can open a 0444 file for writing, so the mode
    // test in beginWrite refuses it with EACCES; an immutable file is refused by the open itself.
    EXPECT_EQ(source.beginWrite(), 150);
    EXPECT_NE(source.hostError(), 0) << "the refusal has a reason";
    const std::vector<std::uint8_t> patch = {7};
    EXPECT_EQ(source.write(0, patch), 150);
    EXPECT_EQ(accessModes(), std::vector<int>{O_RDONLY});
    source.close();
    if (c.immutable) {
      const int descriptor = ::open(path().c_str(), O_RDONLY);
      int flags = 0;
      ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags);
      // The flag has to go before the chmod below and the removal of the directory, both of which
      // the kernel refuses on an immutable file.
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
      ::close(descriptor);
    }
    EXPECT_EQ(testing::readFileBytes(path()), (std::vector<std::uint8_t>{1, 2, 3}));
    ASSERT_EQ(::chmod(path().c_str(), 0644), 0);
  }
}

TEST_F(FileImageSourceTest, AFileThatTookThePathIsNotWrittenForTheOneRead) {
  testing::writeFileBytes(path(), {1, 2});
  FileImageSource source(path());
  ASSERT_EQ(source.open(), 0);
  testing::writeFileBytes(temp_.file("other"), {5, 6});
  // The rename gives the path a new inode while the source's descriptor still holds the old one.
  // That inode stays in use, so its number cannot be given to the new file.
  ASSERT_EQ(::rename(temp_.file("other").c_str(), path().c_str()), 0);
  EXPECT_EQ(source.beginWrite(), 152);
  const std::vector<std::uint8_t> patch = {9};
  // The failed beginWrite kept no descriptor, so writing is still refused and the new file keeps
  // its bytes.
  EXPECT_EQ(source.write(0, patch), 150);
  EXPECT_EQ(testing::readFileBytes(path()), (std::vector<std::uint8_t>{5, 6}));
}

TEST_F(FileImageSourceTest, WhatIsNoImageIsNotReady) {
  // Three ways to be no medium: a path where no file was made, a directory, and a character
  // device.
  for (const std::string& host : {path(), temp_.path(), std::string("/dev/null")}) {
    SCOPED_TRACE(host);
    FileImageSource source(host);
    EXPECT_EQ(source.open(), 152);
    std::vector<std::uint8_t> bytes(1);
    EXPECT_EQ(source.read(0, bytes), 152);
    // Without a successful open, beginWrite stops at its first check and does not try the path.
    EXPECT_EQ(source.beginWrite(), 152);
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
  // Two bytes instead of one shows that open measured the path afresh. It also recorded the new
  // identity, which lets the beginWrite below succeed.
  EXPECT_EQ(source.size(), 2u);
  EXPECT_EQ(source.beginWrite(), 0) << "the new file is the one read now";
}

// With no descriptor left the open is "too many open files", with the
// host's reason; with one left for reading, the open for writing is.
TEST_F(FileImageSourceTest, RunningOutOfDescriptorsIsTooManyOpenFiles) {
  if (platform::testing::kSanitizerChecksNeedDescriptors)
    GTEST_SKIP() << "the sanitizers' own checks need descriptors of their own";
  testing::writeFileBytes(path(), {1, 2, 3});
  // A descriptor limit applies to the whole process, so it is set in a child. The child hands back
  // its results as text and the parent compares them.
  const std::string report = platform::testing::inChildProcess([&] {
    FileImageSource source(path());
    // The result argument is evaluated before the body runs, so hostError here belongs to the call
    // just made.
    const auto step = [&](const char* name, int result) {
      return std::string(name) + " " + std::to_string(result) + " errno " + std::to_string(source.hostError());
    };
    if (!platform::testing::limitDescriptors(0)) return std::string("no limit");
    std::string seen = step("open", source.open());
    // The single descriptor allowed now goes to the reading open, which leaves beginWrite without
    // one for its second open.
    if (!platform::testing::limitDescriptors(1)) return std::string("no limit");
    seen += "; " + step("open", source.open());
    seen += "; " + step("begin", source.beginWrite());
    return seen;
  });
  const std::string full = std::to_string(EMFILE);
  EXPECT_EQ(report, "open 4 errno " + full + "; open 0 errno 0; begin 4 errno " + full);
}

TEST(MemoryImageSourceTest, KeepsToItsBufferAndItsWriteProtection) {
  MemoryImageSource writable(std::vector<std::uint8_t>(16, 0));
  const std::vector<std::uint8_t> patch = {1, 2};
  EXPECT_EQ(writable.write(14, patch), 150) << "not begun";
  ASSERT_EQ(writable.beginWrite(), 0);
  // Offset 14 plus 2 bytes ends exactly at 16, the last position that fits; from 15 the same patch
  // would end at 17.
  EXPECT_EQ(writable.write(14, patch), 0);
  EXPECT_EQ(writable.bytes()[15], 2);
  EXPECT_EQ(writable.write(15, patch), 158);
  EXPECT_EQ(writable.endWrite(), 0);
  EXPECT_FALSE(writable.writing());
  std::vector<std::uint8_t> bytes(4);
  EXPECT_EQ(writable.read(13, bytes), 158);

  MemoryImageSource readOnly(std::vector<std::uint8_t>(16, 0), false);
  // A refused beginWrite leaves the writing flag unset, so the write after it fails with the same
  // code and the buffer stays zero.
  EXPECT_EQ(readOnly.beginWrite(), 150);
  EXPECT_EQ(readOnly.write(0, patch), 150);
  EXPECT_EQ(readOnly.bytes()[0], 0);
}

}  // namespace
}  // namespace platform::disk
