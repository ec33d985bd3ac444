/*
 * Runs PosixFileSystem against real files, devices and /proc entries and compares the DOS result
 * codes, byte counts and end flags that come back. The fixture supplies a temporary directory, and
 * the tests put host files there mainly through the standard library, so that their input does not
 * depend on the class under test. Errors come from the kernel where a path can provoke them; the
 * errno mapping is then checked on its own through dosResultFromErrno. Results, counts and flags
 * are often preset to a value the call must replace, so a call that sets nothing is noticed.
 */
#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/child_process.h"
#include "platform/testing/temp_directory.h"

namespace platform::posix {
namespace {

namespace fs = std::filesystem;

// The order of the members matters: dir is built from temp.path(), so temp has to be declared
// before it. Destruction runs in reverse, so temp also outlives dir and files.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir / name).string(); }
  void writeHostFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // The span points into text and owns nothing. A temporary such as the string made from "x" lives
  // until the end of the full expression, so bytesOf may be used inside a call's arguments, but a
  // span kept in a variable would dangle.
  static std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }

  platform::testing::TempDirectory temp;
  const fs::path dir{temp.path()};
  PosixFileSystem files;
};

// One row of the open and create table. access counts only when create is false, since create
// takes no access argument; a result of 0 also means that a File must be returned.
struct OpenCase {
  std::string what;
  std::string path;  // "@" stands for the test's directory
  bool create;
  FileAccess access;
  int result;
};

TEST_F(PosixFileSystemTest, OpenAndCreateFailuresAnswerDosCodes) {
  writeHostFile("plain.txt", "x");
  fs::create_directory(dir / "sub");
  // The content is written before the permissions are taken away, because an ordinary user could
  // not open the file for writing afterwards.
  writeHostFile("readonly.txt", "x");
  fs::permissions(dir / "readonly.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  writeHostFile("mode000.txt", "x");
  fs::permissions(dir / "mode000.txt", fs::perms::none);
  // The link's target gone.txt does not exist at first. The row that opens the link must stay
  // ahead of the row that creates through it: the create makes gone.txt, and from then on an open
  // would succeed instead of answering 3.
  fs::create_symlink("gone.txt", dir / "dangling");
  // The rows share one directory and run from top to bottom. The name of 300 letters exceeds the
  // 255 bytes Linux file systems commonly allow for one name, which gives ENAMETOOLONG and so 3.
  const std::vector<OpenCase> cases = {
      {"missing file", "@/nothing.txt", false, FileAccess::ReadOnly, 2},
      {"missing file, read-write", "@/nothing.txt", false, FileAccess::ReadWrite, 2},
      {"missing directory", "@/nodir/file.txt", false, FileAccess::ReadOnly, 3},
      {"create in a missing directory", "@/nodir/file.txt", true, FileAccess::ReadWrite, 3},
      {"a file taken for a directory", "@/plain.txt/inner", false, FileAccess::ReadOnly, 3},
      {"create below a file", "@/plain.txt/inner", true, FileAccess::ReadWrite, 3},
      {"a directory opened as a file", "@/sub", false, FileAccess::ReadOnly, 5},
      {"a directory opened read-write", "@/sub", false, FileAccess::ReadWrite, 5},
      {"a directory created over", "@/sub", true, FileAccess::ReadWrite, 5},
      {"a name too long", "@/" + std::string(300, 'n'), false, FileAccess::ReadOnly, 3},
      {"a running program opened for writing", "/proc/self/exe", false, FileAccess::ReadWrite, 5},
      {"a running program replaced", "/proc/self/exe", true, FileAccess::ReadWrite, 5},
      {"a running program opened for reading", "/proc/self/exe", false, FileAccess::ReadOnly, 0},
      {"a new name in /proc", "/proc/qlb-new-file", true, FileAccess::ReadWrite, 5},
      {"a new name in /sys", "/sys/qlb-new-file", true, FileAccess::ReadWrite, 5},
      {"a file no one may write, even root", "@/readonly.txt", false, FileAccess::ReadWrite, 5},
      {"a file no one may write, read", "@/readonly.txt", false, FileAccess::ReadOnly, 0},
      {"a file no one may read, even root", "@/mode000.txt", false, FileAccess::ReadOnly, 5},
      {"a link to nothing", "@/dangling", false, FileAccess::ReadOnly, 3},
      {"a link to nothing created through", "@/dangling", true, FileAccess::ReadWrite, 0},
      {"a missing device", "/dev/qlb-no-such-device", false, FileAccess::ReadOnly, 2},
  };
  for (const auto& c : cases) {
    std::string p = c.path;
    // Only the "@" is cut off, so the slash stays: "@/sub" becomes the directory's path followed
    // by "/sub". Paths under /proc, /sys and /dev pass unchanged.
    if (p.starts_with("@")) p = dir.string() + p.substr(1);
    // No row expects -1, so a call that forgets to set its result fails the comparison.
    int result = -1;
    auto file = c.create ? files.create(p, result) : files.open(p, c.access, result);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(file != nullptr, c.result == 0) << c.what;
  }
}

TEST_F(PosixFileSystemTest, WrittenBytesReadBackWithEndOfFileAndSeek) {
  int result = -1;
  auto out = files.create(path("DATA.BIN"), result);
  ASSERT_EQ(result, 0);
  std::size_t count = 0;
  EXPECT_EQ(out->write(bytesOf(std::string("0123456789")), count), 0);
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(out->close(), 0);

  auto in = files.open(path("DATA.BIN"), FileAccess::ReadOnly, result);
  ASSERT_EQ(result, 0);
  // Preset to the opposite of the expected answer, so that the check shows atEnd wrote it.
  bool end = true;
  EXPECT_EQ(in->atEnd(end), 0);
  EXPECT_FALSE(end);
  std::vector<std::uint8_t> buffer(4);
  EXPECT_EQ(in->read(buffer, count), 0);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "0123");
  // Ten bytes were written, so from offset 8 only two are left for the buffer of four: the read
  // answers 0 with a count of 2, and the end is reached.
  EXPECT_EQ(in->seek(8), 0);
  EXPECT_EQ(in->read(buffer, count), 0) << "a short read at the end is no error";
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(in->atEnd(end), 0);
  EXPECT_TRUE(end);
  // Reaching the end is not final: moving back to the start must make atEnd answer false again.
  EXPECT_EQ(in->seek(0), 0);
  EXPECT_EQ(in->atEnd(end), 0);
  EXPECT_FALSE(end);
  // count still holds 2 from the last read, so the 0 checked next must come from the refused
  // write.
  EXPECT_EQ(in->write(bytesOf("x"), count), 5) << "a file opened for reading refuses writes";
  EXPECT_EQ(count, 0u);
}

// The old content is 20 bytes long and the new one 3. Without truncation the file would keep its
// size of 20 and the tail of the old text.
TEST_F(PosixFileSystemTest, CreateReplacesAnExistingFile) {
  writeHostFile("OLD.TXT", "a longer old content");
  int result = -1;
  auto out = files.create(path("OLD.TXT"), result);
  ASSERT_EQ(result, 0);
  std::size_t count = 0;
  EXPECT_EQ(out->write(bytesOf("new"), count), 0);
  EXPECT_EQ(out->close(), 0);
  EXPECT_EQ(fs::file_size(dir / "OLD.TXT"), 3u);
}

TEST_F(PosixFileSystemTest, EveryCallAfterCloseAnswersFileNotOpen) {
  writeHostFile("A.TXT", "abc");
  int result = -1;
  auto file = files.open(path("A.TXT"), FileAccess::ReadWrite, result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(file->close(), 0);
  std::vector<std::uint8_t> buffer(2);
  // The 9 must be replaced by 0 even though the read fails, so that a caller looking only at the
  // count takes no bytes from the buffer.
  std::size_t count = 9;
  bool end = false;
  EXPECT_EQ(file->read(buffer, count), 103);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(file->write(bytesOf("x"), count), 103);
  EXPECT_EQ(file->seek(0), 103);
  EXPECT_EQ(file->atEnd(end), 103);
  EXPECT_TRUE(end) << "a loop reading to the end must stop";
  EXPECT_EQ(file->close(), 103);
}

// On Linux every write to /dev/full fails with ENOSPC. That errno maps to 0 for a write, so the
// count, which falls from 99 to 0, is the only sign that nothing was stored; callers have to
// compare it with the length they asked for.
TEST_F(PosixFileSystemTest, AFullDiskGivesAShortWriteWithoutError) {
  int result = -1;
  auto full = files.open("/dev/full", FileAccess::ReadWrite, result);
  ASSERT_EQ(result, 0);
  std::size_t count = 99;
  EXPECT_EQ(full->write(bytesOf("label bytes"), count), 0);
  EXPECT_EQ(count, 0u);
}

TEST_F(PosixFileSystemTest, HardwareErrorsOnReadAndWrite) {
  int result = -1;
  auto memory = files.open("/proc/self/mem", FileAccess::ReadOnly, result);
  ASSERT_EQ(result, 0);
  std::vector<std::uint8_t> buffer(16);
  std::size_t count = 0;
  EXPECT_EQ(memory->read(buffer, count), 100) << "page 0 is never mapped: EIO";

  // The process's own memory can be opened for writing by the process (a
  // file marked for no one to write, such as /proc/version, is refused even
  // to root); page 0 takes no write either.
  auto writable = files.open("/proc/self/mem", FileAccess::ReadWrite, result);
  ASSERT_EQ(result, 0);
  // The same EIO that gave 100 on the read gives 101 here, because the operation is part of the
  // mapping.
  EXPECT_EQ(writable->write(bytesOf("x"), count), 101);
}

// A device has no size to compare a position with, so the end shows only through reading: atEnd
// answers false at first, and true once a read for 8 bytes has brought back 0.
TEST_F(PosixFileSystemTest, ADeviceEndsOnceAReadComesBackShort) {
  int result = -1;
  auto null = files.open("/dev/null", FileAccess::ReadOnly, result);
  ASSERT_EQ(result, 0);
  bool end = true;
  EXPECT_EQ(null->atEnd(end), 0);
  EXPECT_FALSE(end);
  std::vector<std::uint8_t> buffer(8);
  std::size_t count = 0;
  EXPECT_EQ(null->read(buffer, count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(null->atEnd(end), 0);
  EXPECT_TRUE(end);
}

// One errno with the DOS code expected for each operation named. Flush has no column, as it is
// compared with close; rename and remove are checked apart from the table.
struct ErrnoCase {
  int error;
  int open;
  int create;
  int read;
  int write;
  int seek;
  int close;
};

TEST_F(PosixFileSystemTest, RenameReplacesInOneStepAndKeepsThePermissions) {
  writeHostFile("old.def", "old");
  // Mode 0600 is narrower than what new.tmp gets under a common umask such as 022 (0644), so
  // finding 0600 after the rename shows that the old file's bits were carried over.
  fs::permissions(dir / "old.def", fs::perms::owner_read | fs::perms::owner_write);
  writeHostFile("new.tmp", "new");
  EXPECT_EQ(files.rename(path("new.tmp"), path("old.def")), 0);
  EXPECT_FALSE(fs::exists(dir / "new.tmp"));
  std::ifstream in(dir / "old.def");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  EXPECT_EQ(fs::status(dir / "old.def").permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // rename(2) reports ENOENT both for a missing source and for a missing target directory, yet the
  // codes differ: 2 for the first, 3 for the second.
  EXPECT_EQ(files.rename(path("missing"), path("old.def")), 2);
  EXPECT_EQ(files.rename(path("old.def"), path("nodir/x")), 3);
  fs::create_directory(dir / "sub");
  EXPECT_EQ(files.rename(path("old.def"), path("sub")), 5) << "a directory is not replaced by a file";
  // rename(2) by itself would replace a pipe without complaint, so this 5 depends on looking at
  // the target's type before renaming.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(files.rename(path("old.def"), path("pipe")), 5) << "nor is a pipe or a device";
  EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);
  // A refused rename must leave the source in place, or its content would be lost.
  EXPECT_TRUE(fs::exists(dir / "old.def"));
}

TEST_F(PosixFileSystemTest, RemoveTakesAFileAway) {
  writeHostFile("gone.tmp", "x");
  EXPECT_EQ(files.remove(path("gone.tmp")), 0);
  EXPECT_FALSE(fs::exists(dir / "gone.tmp"));
  EXPECT_EQ(files.remove(path("gone.tmp")), 2);
  EXPECT_EQ(files.remove(path("nodir/gone.tmp")), 3);
  // The directory is empty, so the C library's remove() would delete it; here it has to be refused
  // with 5 like any other directory.
  fs::create_directory(dir / "sub");
  EXPECT_EQ(files.remove(path("sub")), 5);
}

TEST_F(PosixFileSystemTest, ResolveLinksFollowsEachLinkToTheFileItNames) {
  fs::create_directory(dir / "real");
  writeHostFile("real/file", "x");
  fs::create_symlink("real/file", dir / "first");   // relative to the link's directory
  fs::create_symlink(dir / "first", dir / "second");  // absolute, to another link
  fs::create_symlink("nothing", dir / "dangling");
  fs::create_symlink("loop", dir / "loop");
  // Two steps are followed: second names first by an absolute path, and first names real/file
  // relative to the directory it stands in.
  EXPECT_EQ(files.resolveLinks(path("second")), path("real/file"));
  // A link to nothing still resolves to the name it holds, although no file is there.
  EXPECT_EQ(files.resolveLinks(path("dangling")), path("nothing"));
  EXPECT_EQ(files.resolveLinks(path("real/file")), path("real/file"));
  EXPECT_EQ(files.resolveLinks(path("loop")), path("loop")) << "links that never end are left as they are";
}

TEST_F(PosixFileSystemTest, FlushSyncsAFileAndPassesOverADevice) {
  int result = -1;
  auto out = files.create(path("synced"), result);
  ASSERT_EQ(result, 0);
  std::size_t count = 0;
  EXPECT_EQ(out->write(bytesOf("abc"), count), 0);
  EXPECT_EQ(out->flush(), 0);
  EXPECT_EQ(out->close(), 0);
  EXPECT_EQ(out->flush(), 103);
  // fsync answers EINVAL for /dev/null. The errno table alone would make that 101 for a flush, so
  // the expected 0 shows that flush treats it separately.
  auto null = files.open("/dev/null", FileAccess::ReadWrite, result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(null->flush(), 0);
}

// With no descriptor left an open or a create fails with code 4 (too many
// open files), as the errno table says; here the kernel gives the errno.
TEST_F(PosixFileSystemTest, RunningOutOfDescriptorsIsTooManyOpenFiles) {
  // Written before the limit is set, since writing it takes a descriptor too.
  writeHostFile("there.txt", "x");
  // The limit is set in a child process so that the test program keeps its own descriptors. The
  // outcome travels back as text and is compared in the parent; "no limit" makes that comparison
  // fail too.
  const std::string report = platform::testing::inChildProcess([&] {
    if (!platform::testing::limitDescriptors(0)) return std::string("no limit");
    int opened = -1;
    int created = -1;
    files.open(path("there.txt"), FileAccess::ReadOnly, opened);
    files.create(path("new.txt"), created);
    return "open " + std::to_string(opened) + ", create " + std::to_string(created);
  });
  EXPECT_EQ(report, "open 4, create 4");
}

TEST(DosResultFromErrnoTest, MapsEachErrnoPerOperation) {
  // After the errno the columns are open, create, read, write, seek and close. ENOENT is the one
  // row where open and create differ (2 and 3), ENOSPC and EDQUOT are the rows with 0 for a write,
  // and EINVAL and EAGAIN stand for errno values without an entry of their own.
  const std::vector<ErrnoCase> cases = {
      {ENOENT, 2, 3, 2, 2, 2, 2},
      {ENOTDIR, 3, 3, 3, 3, 3, 3},
      {ENAMETOOLONG, 3, 3, 3, 3, 3, 3},
      {EACCES, 5, 5, 5, 5, 5, 5},
      {EPERM, 5, 5, 5, 5, 5, 5},
      {EISDIR, 5, 5, 5, 5, 5, 5},
      {EROFS, 150, 150, 150, 150, 150, 150},
      {EMFILE, 4, 4, 4, 4, 4, 4},
      {ENFILE, 4, 4, 4, 4, 4, 4},
      {ENOSPC, 5, 5, 100, 0, 100, 101},
      {EDQUOT, 5, 5, 100, 0, 100, 101},
      {EIO, 5, 5, 100, 101, 100, 101},
      {ENXIO, 152, 152, 152, 152, 152, 152},
      {ENODEV, 152, 152, 152, 152, 152, 152},
      {ENOMEDIUM, 152, 152, 152, 152, 152, 152},
      {EMEDIUMTYPE, 157, 157, 157, 157, 157, 157},
      {EBADF, 103, 103, 103, 103, 103, 103},
      {EINVAL, 5, 5, 100, 101, 100, 101},
      {EAGAIN, 5, 5, 100, 101, 100, 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("errno ") + std::to_string(c.error));
    EXPECT_EQ(dosResultFromErrno(c.error, FileOperation::Open), c.open);
    EXPECT_EQ(dosResultFromErrno(c.error, FileOperation::Create), c.create);
    EXPECT_EQ(dosResultFromErrno(c.error, FileOperation::Read), c.read);
    EXPECT_EQ(dosResultFromErrno(c.error, FileOperation::Write), c.write);
    EXPECT_EQ(dosResultFromErrno(c.error, FileOperation::Seek), c.seek);
    EXPECT_EQ(dosResultFromErrno(c.error, FileOperation::Close), c.close);
    EXPECT_EQ(dosResultFromErrno(c.error, FileOperation::Flush), c.close == 0 ? 101 : c.close)
        << "a flush fails as a close does";
  }
  EXPECT_EQ(dosResultFromErrno(ENOSPC, FileOperation::Flush), 101) << "bytes counted as written were lost";
  // EXDEV, a rename across file systems, has no entry of its own and takes the fallback for
  // rename.
  EXPECT_EQ(dosResultFromErrno(EXDEV, FileOperation::Rename), 5);
  // EIO is 100 or 101 only where data or the position is concerned; a remove falls back to 5.
  EXPECT_EQ(dosResultFromErrno(EIO, FileOperation::Remove), 5);
}

}  // namespace
}  // namespace platform::posix
