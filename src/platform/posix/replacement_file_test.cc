/*
 * Exercises FileReplacement, writeFileWhole and the ReplacementFile interface on a real file
 * system, checking after a success, a refusal, a failure or a kill what the target holds and which
 * names are left in its directory. The tests follow the two ways a commit can go: a temporary file
 * renamed over the target, or content kept in memory and written in place. Checks that need a size
 * limit, a small disk, another user or a kill run in a child process, because those changes would
 * otherwise stay with the test program; most such children hand back a text that the parent
 * compares.
 */
#include "platform/posix/replacement_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_codes.h"
#include "platform/testing/child_process.h"
#include "platform/testing/temp_directory.h"

namespace platform::posix {
namespace {

namespace fs = std::filesystem;
using platform::testing::inChildProcess;
using platform::testing::fileBytes;
using platform::testing::namesIn;
using platform::testing::writeFileBytes;
using platform::testing::mountPrivateTmpfs;

// Used as both user and group id: an owner who is neither root nor the user running the tests.
constexpr uid_t kNobody = 65534;

// Uses lstat, so a symbolic link would be described itself and not the file it names. A failed
// call is reported but does not stop the test; the caller then gets a zeroed record.
struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// A view without a copy: the string must outlive the span. A temporary made in the argument of a
// call lives until that whole call is done, which is long enough for the writes below.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Content of a given size whose every byte depends on its position and the seed.
std::string pattern(std::size_t size, char seed) {
  std::string text(size, '\0');
  // The offsets run through 0 to 60 and repeat after 61 bytes; with seed 'a', positions 0, 1 and 9
  // give 'a', 'h' and 'c'. A 65536-byte piece that landed one piece off would show, because 65536
  // leaves 22 when divided by 61.
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + static_cast<char>(i * 7 % 61));
  return text;
}

// What a check in a child found wrong, or nothing.
std::string mismatch(const std::string& what, const std::string& found, const std::string& expected) {
  // An empty result means equal, so several results can be joined and the sum is empty only when
  // nothing was wrong. Long contents are cut to 80 bytes, while the full sizes still show a
  // difference in length.
  return found == expected ? std::string() : what + ": \"" + found.substr(0, 80) + "\" (" +
                                                 std::to_string(found.size()) + " bytes), not \"" +
                                                 expected.substr(0, 80) + "\"";
}

// Each test gets a fixture of its own and with it a new directory, so a test can compare the
// complete list of names there and notice a temporary file left behind.
class ReplacementFileTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir.file(name); }
  platform::testing::TempDirectory dir;
};

// --- Replacing through a temporary file --------------------------------------------

TEST_F(ReplacementFileTest, TheOldFileStaysUntilTheCommitAndKeepsItsPermissions) {
  writeFileBytes(path("qlb.def"), "old");
  ASSERT_EQ(::chmod(path("qlb.def").c_str(), 0640), 0);
  FileReplacement file;
  ASSERT_TRUE(file.begin(path("qlb.def"))) << file.error();
  // A regular file with one link, owned by the user running the test, in a directory that takes
  // new names: the case in which the commit can rename.
  EXPECT_FALSE(file.inPlace());
  EXPECT_TRUE(file.write(std::string_view("new ")));
  EXPECT_TRUE(file.write(std::string_view("content")));
  EXPECT_EQ(fileBytes(path("qlb.def")), "old") << "untouched before the commit";
  const std::string temporary = fs::path(file.temporaryPath()).filename();
  EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), dir.path()) << "beside the target, for the rename";
  EXPECT_TRUE(temporary.starts_with(".qlb.def.") && temporary.ends_with(".tmp")) << temporary;
  // The mode is already right before the commit. The temporary file is created with 0666 less the
  // umask, which under 022 would be 0644, and fchmod then gives it the 0640 of the old file before
  // any content is written.
  EXPECT_EQ(statOf(file.temporaryPath()).st_mode & 07777, 0640u) << "nobody reads the new content who could not read the old";
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(fileBytes(path("qlb.def")), "new content");
  EXPECT_EQ(statOf(path("qlb.def")).st_mode & 07777, 0640u);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"qlb.def"});
  // After a commit the state is Done, so a second one answers false without touching the target.
  EXPECT_FALSE(file.commit()) << "committed once";
}

TEST_F(ReplacementFileTest, ANewFileTakesItsModeFromTheUmask) {
  // The temporary file is opened with 0666, and 0666 without the bits of 027 is 0640. The mask
  // belongs to the whole process, so it is put back before the first ASSERT, which may leave the
  // test early.
  const mode_t before = ::umask(027);
  std::string error;
  const bool written = writeFileWhole(path("labels.pdf"), std::string_view("%PDF"), error);
  ::umask(before);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(fileBytes(path("labels.pdf")), "%PDF");
  EXPECT_EQ(statOf(path("labels.pdf")).st_mode & 07777, 0640u);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"labels.pdf"});
}

// Three ways to end without a commit: an explicit abandon, a destructor at the end of a block, and
// a destructor run while an exception unwinds the stack. They share one directory, so a file left
// by any of them shows in the last check.
TEST_F(ReplacementFileTest, AbandonedOrDroppedTheTemporaryGoesAndTheOldFileStays) {
  writeFileBytes(path("notes.cmt"), "old");
  {
    FileReplacement abandoned;
    ASSERT_TRUE(abandoned.begin(path("notes.cmt")));
    abandoned.write(std::string_view("new"));
    abandoned.abandon();
    // The abandon put the state back to Idle, where commit has nothing to put in place and answers
    // false.
    EXPECT_FALSE(abandoned.commit());
  }
  {
    FileReplacement dropped;
    ASSERT_TRUE(dropped.begin(path("notes.cmt")));
    dropped.write(std::string_view("new"));
  }
  try {
    FileReplacement unwound;
    ASSERT_TRUE(unwound.begin(path("notes.cmt")));
    unwound.write(std::string_view("new"));
    throw std::runtime_error("the caller fails half way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(fileBytes(path("notes.cmt")), "old");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"notes.cmt"});
}

TEST_F(ReplacementFileTest, ALinkIsKeptAndWhatItNamesIsReplaced) {
  fs::create_directory(path("real"));
  writeFileBytes(path("real/qlb.def"), "old");
  fs::create_symlink("real/qlb.def", path("qlb.def"));
  fs::create_symlink("real/made.def", path("dangling.def"));
  std::string error;
  ASSERT_TRUE(writeFileWhole(path("qlb.def"), std::string_view("new"), error)) << error;
  ASSERT_TRUE(writeFileWhole(path("dangling.def"), std::string_view("made"), error)) << error;
  EXPECT_TRUE(fs::is_symlink(path("qlb.def")));
  EXPECT_EQ(fileBytes(path("real/qlb.def")), "new");
  EXPECT_TRUE(fs::is_symlink(path("dangling.def")));
  EXPECT_EQ(fileBytes(path("real/made.def")), "made");
  // The temporary file is made in the directory of the resolved target, so this is where a
  // leftover would be, not beside the links.
  EXPECT_EQ(namesIn(path("real")), (std::vector<std::string>{"made.def", "qlb.def"}));
}

// --- Names no one can plant --------------------------------------------------------

// Links and files at every name a temporary file might be thought to have:
// the old fixed name, the helper's own pattern drawn twice (the name source
// meets the planted names first), and common editor names. None is opened,
// followed or removed, and the replacement still succeeds under a fresh name.
TEST_F(ReplacementFileTest, NothingPlantedAtATemporaryNameIsFollowedOrTouched) {
  writeFileBytes(path("victim"), "the victim's bytes");
  writeFileBytes(path("qlb.def"), "old");
  const std::vector<std::string> planted = {".qlb.def.aaaaaaaaaaaa.tmp", ".qlb.def.bbbbbbbbbbbb.tmp", "qlb.def.tmp",
                                            ".qlb.def.tmp", "qlb.def~", ".qlb.def.swp"};
  fs::create_symlink("victim", path(planted[0]));
  fs::create_symlink("created-by-the-link", path(planted[1]));  // a link to nothing: O_CREAT alone would make it
  writeFileBytes(path(planted[2]), "the user's own file");
  for (std::size_t i = 3; i < planted.size(); ++i) fs::create_symlink("victim", path(planted[i]));
  const std::vector<std::string> before = namesIn(dir.path());

  // Declared before the replacement, whose name source holds a reference to it, so that it is
  // destroyed after it.
  int drawn = 0;
  FileReplacement file([&drawn] {
    ++drawn;
    // The first two draws match planted links exactly. O_EXCL makes the open fail with EEXIST on
    // any existing name, even a link to nothing, so begin goes on to the third draw.
    return drawn == 1 ? std::string("aaaaaaaaaaaa") : drawn == 2 ? std::string("bbbbbbbbbbbb") : std::string("cccccccccccc");
  });
  ASSERT_TRUE(file.begin(path("qlb.def"))) << file.error();
  EXPECT_EQ(drawn, 3) << "both planted names passed over";
  EXPECT_EQ(file.temporaryPath(), path(".qlb.def.cccccccccccc.tmp"));
  ASSERT_TRUE(file.write(std::string_view("new")));
  ASSERT_TRUE(file.commit()) << file.error();

  EXPECT_EQ(fileBytes(path("qlb.def")), "new");
  EXPECT_EQ(fileBytes(path("victim")), "the victim's bytes");
  EXPECT_FALSE(fs::exists(path("created-by-the-link")));
  EXPECT_EQ(fileBytes(path("qlb.def.tmp")), "the user's own file");
  for (const std::string& name : planted) {
    if (name != "qlb.def.tmp") {
      EXPECT_TRUE(fs::is_symlink(path(name))) << name;
    }
  }
  // The lists can be equal because the rename uses up the temporary name and the target keeps its
  // own.
  EXPECT_EQ(namesIn(dir.path()), before) << "nothing made, nothing removed";
}

// Two replacements of one target may be open together, since each has its own temporary file.
// Neither commit looks at what the other did: the later rename decides the content.
TEST_F(ReplacementFileTest, TemporaryNamesAreDrawnAfreshEachTime) {
  writeFileBytes(path("qlb.def"), "old");
  FileReplacement first;
  FileReplacement second;
  ASSERT_TRUE(first.begin(path("qlb.def")));
  ASSERT_TRUE(second.begin(path("qlb.def")));
  EXPECT_NE(first.temporaryPath(), second.temporaryPath());
  first.write(std::string_view("first"));
  second.write(std::string_view("second"));
  EXPECT_TRUE(first.commit());
  EXPECT_TRUE(second.commit());
  EXPECT_EQ(fileBytes(path("qlb.def")), "second");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"qlb.def"});
}

// --- Refusals ------------------------------------------------------------------------

struct Refusal {
  std::string what;
  std::string path;  // "@" stands for the test's directory
  int error;         // errno, as the C++ face keeps it
  int dosCode;       // as the Files interface answers it
};

TEST_F(ReplacementFileTest, WhatCannotBeReplacedIsRefusedAndLeftAsItWas) {
  fs::create_directory(path("sub"));
  writeFileBytes(path("sub/inside"), "x");
  writeFileBytes(path("readonly.def"), "kept");
  // With no write bit set for anyone, begin answers EACCES from the mode alone, before it tries to
  // open the file. That is why the case holds for root too.
  ASSERT_EQ(::chmod(path("readonly.def").c_str(), 0444), 0);
  fs::create_symlink("loop.b", path("loop.a"));
  fs::create_symlink("loop.a", path("loop.b"));
  // Opening a pipe for writing without blocking fails with ENXIO when nobody reads it; a blocking
  // open would hang the test. openReplacementFile never gets that far: its own stat sees that this
  // is no regular file.
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  const std::vector<Refusal> cases = {
      {"an empty path", "", ENOENT, dos::kPathNotFound},
      {"a directory", "@/sub", EISDIR, dos::kAccessDenied},
      {"a directory named with its slash", "@/sub/", EISDIR, dos::kAccessDenied},
      {"a missing directory", "@/nodir/qlb.def", ENOENT, dos::kPathNotFound},
      {"a file marked read-only, whoever asks", "@/readonly.def", EACCES, dos::kAccessDenied},
      {"links that never end", "@/loop.a", ELOOP, dos::kPathNotFound},
      {"a directory that takes no new name", "/proc/qlb.def", EACCES, dos::kAccessDenied},
      {"a pipe without a reader (the Files interface replaces files only)", "@/pipe", ENXIO, dos::kAccessDenied},
  };
  const std::vector<std::string> before = namesIn(dir.path());
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    std::string target = c.path;
    if (target.starts_with('@')) target = dir.path() + target.substr(1);
    FileReplacement file;
    EXPECT_FALSE(file.begin(target));
    EXPECT_EQ(file.errorNumber(), c.error) << file.error();
    EXPECT_FALSE(file.error().empty());
    // A refused begin leaves the object in the Failed state, in which writes and the commit answer
    // false and the first error stays.
    EXPECT_FALSE(file.write(std::string_view("x")));
    EXPECT_FALSE(file.commit());
    int result = 0;
    EXPECT_EQ(openReplacementFile(target, result), nullptr);
    EXPECT_EQ(result, c.dosCode);
  }
  EXPECT_EQ(fileBytes(path("readonly.def")), "kept");
  EXPECT_EQ(namesIn(dir.path()), before);
  EXPECT_EQ(namesIn(path("sub")), std::vector<std::string>{"inside"});
}

// --- Failures on the way ------------------------------------------------------------

// A file size limit makes the kernel refuse the write half way (EFBIG), as a
// full disk would: the old file stays byte for byte and the temporary goes.
TEST_F(ReplacementFileTest, AWriteRefusedHalfWayLeavesTheOldFileAndNoTemporary) {
  const std::string old = pattern(3000, 'a');
  writeFileBytes(path("labels.pdf"), old);
  const std::string report = inChildProcess([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // Limits and signal handling apply to a whole process, hence the child. SIGXFSZ would end it
    // by default; ignored, it lets the write come back with EFBIG.
    const rlimit limit{16384, 16384};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    FileReplacement file;
    if (!file.begin(path("labels.pdf"))) return "begin: " + file.error();
    if (!file.write(std::string_view(pattern(10000, 'b')))) return "the first write failed: " + file.error();
    // 10000 of the 16384 bytes are used, so the kernel takes another 6384 and refuses the rest.
    // One such refusal fails the whole replacement.
    if (file.write(std::string_view(pattern(10000, 'c')))) return std::string("the write past the limit succeeded");
    if (file.errorNumber() != EFBIG) return "write: " + file.error();
    // Asked before the commit, because the failed write itself must already have removed the
    // temporary file.
    if (!file.temporaryPath().empty() || namesIn(dir.path()).size() != 1) return std::string("a temporary stayed");
    if (file.commit()) return std::string("a failed replacement committed");
    return file.error();
  });
  EXPECT_EQ(report, "File too large");
  EXPECT_EQ(fileBytes(path("labels.pdf")), old);
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"labels.pdf"});
}

TEST_F(ReplacementFileTest, AFullDiskLeavesTheOldFileAndNoTemporary) {
  fs::create_directory(path("small"));
  const std::string report = inChildProcess([&] {
    // A skip has to be declared in the parent, so the child only reports the word for it.
    if (!mountPrivateTmpfs(path("small"), 64 * 1024)) return std::string("skip");
    const std::string target = path("small/qlb.def");
    const std::string old = pattern(8000, 'a');
    writeFileBytes(target, old);
    std::string error;
    // 200 KB cannot fit on a disk of 64 KB, so it is the write to the temporary file that fails.
    // The target has not been opened for anything but the check in begin, and its 8000 bytes stay.
    if (writeFileWhole(target, pattern(200 * 1024, 'b'), error)) return std::string("written past the end of the disk");
    std::string wrong = mismatch("the reason", error, "No space left on device");
    wrong += mismatch(" the old file", fileBytes(target), old);
    if (namesIn(path("small")) != std::vector<std::string>{"qlb.def"}) wrong += " a temporary stayed";
    return wrong;
  });
  if (report == "skip") GTEST_SKIP() << "no tmpfs of our own can be mounted here";
  EXPECT_EQ(report, "");
}

// The target turned into a directory before the commit: the rename fails,
// the temporary goes, and the reason is the system's.
TEST_F(ReplacementFileTest, AFailedRenameRemovesTheTemporary) {
  writeFileBytes(path("qlb.def"), "old");
  FileReplacement file;
  ASSERT_TRUE(file.begin(path("qlb.def")));
  file.write(std::string_view("new"));
  // begin has already accepted the target as a regular file, so the change is first met by the
  // rename, which cannot put a file over a directory.
  fs::remove(path("qlb.def"));
  fs::create_directory(path("qlb.def"));
  writeFileBytes(path("qlb.def/inside"), "x");
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(file.failedStep(), FileOperation::Rename);
  EXPECT_FALSE(file.error().empty());
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"qlb.def"});
  EXPECT_EQ(namesIn(path("qlb.def")), std::vector<std::string>{"inside"});
}

// --- In place, where a rename cannot serve ----------------------------------------------

TEST_F(ReplacementFileTest, AFileWithOtherLinksIsWrittenInPlaceAndKeepsThem) {
  writeFileBytes(path("qlb.def"), pattern(5000, 'a'));
  fs::create_hard_link(path("qlb.def"), path("backup.def"));
  // The same inode afterwards shows that the file itself was rewritten; a rename would have
  // brought in a new one and left backup.def with the old content.
  const ino_t inode = statOf(path("qlb.def")).st_ino;
  FileReplacement file;
  ASSERT_TRUE(file.begin(path("qlb.def")));
  EXPECT_TRUE(file.inPlace());
  EXPECT_TRUE(file.temporaryPath().empty());
  file.write(std::string_view("shorter"));
  EXPECT_EQ(fileBytes(path("qlb.def")), pattern(5000, 'a')) << "nothing written before the commit";
  ASSERT_TRUE(file.commit()) << file.error();
  // Seven bytes are written over 5000, so without the cut to the new length 4993 old bytes would
  // follow them.
  EXPECT_EQ(fileBytes(path("qlb.def")), "shorter") << "cut to the new length";
  EXPECT_EQ(fileBytes(path("backup.def")), "shorter");
  EXPECT_EQ(statOf(path("qlb.def")).st_ino, inode);
  EXPECT_EQ(statOf(path("qlb.def")).st_nlink, 2u);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"backup.def", "qlb.def"}));
}

// A directory the user may not write holding a file the user may: as
// another user when the tests run as root, whom permissions do not stop.
TEST_F(ReplacementFileTest, AFileInADirectoryThatTakesNoNameIsWrittenInPlace) {
  const bool root = ::geteuid() == 0;
  // The child may run as another user, who must be able to pass through this directory to reach
  // the one inside it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  fs::create_directory(path("installed"));
  writeFileBytes(path("installed/qlb.def"), "old settings");
  ASSERT_EQ(::chmod(path("installed/qlb.def").c_str(), 0644), 0);
  if (root) {
    // With mode 0644 only the owner may write, so the file has to belong to the user the child
    // becomes. It also keeps begin from choosing in place merely because the owner differs: the
    // refused temporary file has to be the cause.
    ASSERT_EQ(::chown(path("installed/qlb.def").c_str(), kNobody, kNobody), 0);
  }
  // Comes after the file is made, since from here on a user without root's rights can add no name
  // to the directory.
  ASSERT_EQ(::chmod(path("installed").c_str(), 0555), 0);
  const ino_t inode = statOf(path("installed/qlb.def")).st_ino;
  const std::string report = inChildProcess([&] {
    // The group goes first: once the user id is given up, the process may no longer change its
    // group.
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return std::string("cannot become nobody");
    FileReplacement file;
    if (!file.begin(path("installed/qlb.def"))) return "begin: " + file.error();
    // begin tries a temporary file, is refused with EACCES, clears that error and keeps the
    // descriptor it opened on the target.
    if (!file.inPlace()) return std::string("not in place");
    file.write(std::string_view("new settings"));
    return file.commit() ? std::string() : "commit: " + file.error();
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(fileBytes(path("installed/qlb.def")), "new settings");
  EXPECT_EQ(statOf(path("installed/qlb.def")).st_ino, inode);
  EXPECT_EQ(namesIn(path("installed")), std::vector<std::string>{"qlb.def"});
}

// Root replacing a user's file writes it in place, so it stays the user's.
TEST_F(ReplacementFileTest, AnotherUsersFileKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can write another user's file";
  writeFileBytes(path("theirs.cmt"), "old");
  ASSERT_EQ(::chown(path("theirs.cmt").c_str(), kNobody, kNobody), 0);
  FileReplacement file;
  ASSERT_TRUE(file.begin(path("theirs.cmt")));
  // begin compares the file's owner with the effective user and goes in place when they differ; a
  // renamed temporary file would belong to root.
  EXPECT_TRUE(file.inPlace());
  file.write(std::string_view("new"));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(fileBytes(path("theirs.cmt")), "new");
  EXPECT_EQ(statOf(path("theirs.cmt")).st_uid, kNobody);
}

// In place, room for the whole content is taken before a byte changes.
TEST_F(ReplacementFileTest, InPlaceAFullDiskLeavesTheOldFileWhole) {
  fs::create_directory(path("small"));
  const std::string report = inChildProcess([&] {
    if (!mountPrivateTmpfs(path("small"), 64 * 1024)) return std::string("skip");
    const std::string target = path("small/qlb.def");
    const std::string old = pattern(8000, 'a');
    writeFileBytes(target, old);
    // The second link is there to force the in-place way.
    fs::create_hard_link(target, path("small/link.def"));
    FileReplacement file;
    if (!file.begin(target) || !file.inPlace()) return "begin: " + file.error();
    // Only fills memory, so the disk is not asked yet. The commit reserves room with fallocate
    // first and gives up on ENOSPC before it writes over the old bytes.
    file.write(std::string_view(pattern(200 * 1024, 'b')));
    if (file.commit()) return std::string("written past the end of the disk");
    return mismatch("the reason", file.error(), "No space left on device") +
           mismatch(" the old file", fileBytes(target), old);
  });
  if (report == "skip") GTEST_SKIP() << "no tmpfs of our own can be mounted here";
  EXPECT_EQ(report, "");
}

TEST_F(ReplacementFileTest, ADeviceIsWrittenAtTheCommitAndItsRefusalReported) {
  std::string error;
  // A device is written without reserving or cutting. /dev/null cannot be synced either, and the
  // EINVAL from fsync counts as success for a target that is no regular file.
  EXPECT_TRUE(writeFileWhole("/dev/null", std::string_view("discarded"), error)) << error;
  FileReplacement full;
  ASSERT_TRUE(full.begin("/dev/full"));
  EXPECT_TRUE(full.inPlace());
  EXPECT_TRUE(full.write(std::string_view(pattern(100000, 'a')))) << "kept until the commit";
  EXPECT_FALSE(full.commit());
  EXPECT_EQ(full.error(), "No space left on device");
  // A failed commit removes only a temporary file, and in place there is none, so the device node
  // must still be there.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// --- The Files interface's face ---------------------------------------------------------

TEST_F(ReplacementFileTest, TheFilesFaceAnswersDosCodes) {
  writeFileBytes(path("QLB.DEF"), "old");
  int result = -1;
  std::unique_ptr<ReplacementFile> file = PosixFileSystem().replace(path("QLB.DEF"), result);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(result, 0);
  std::size_t count = 0;
  EXPECT_EQ(file->write(bytesOf("new"), count), 0);
  EXPECT_EQ(count, 3u);
  std::uint8_t buffer[4];
  EXPECT_EQ(file->read(buffer, count), dos::kAccessDenied) << "written, never read";
  // The only position accepted is the number of bytes written so far, here 3: the content can be
  // added to but not gone back over.
  EXPECT_EQ(file->seek(3), 0) << "at the end";
  EXPECT_EQ(file->seek(0), dos::kAccessDenied);
  bool end = false;
  EXPECT_EQ(file->atEnd(end), 0);
  EXPECT_TRUE(end);
  // Answers 0 without writing anything through to the target, which the next check still finds
  // old.
  EXPECT_EQ(file->flush(), 0);
  EXPECT_EQ(fileBytes(path("QLB.DEF")), "old");
  EXPECT_EQ(file->commit(), 0);
  EXPECT_EQ(fileBytes(path("QLB.DEF")), "new");
  // After a commit the file is closed with no error kept, which the DOS side reports as a file not
  // open. After a failed write the kept error decides the answer instead.
  EXPECT_EQ(file->write(bytesOf("more"), count), dos::kFileNotOpen);
  EXPECT_EQ(file->commit(), dos::kFileNotOpen);

  file = PosixFileSystem().replace(path("QLB.DEF"), result);
  ASSERT_NE(file, nullptr);
  file->write(bytesOf("dropped"), count);
  EXPECT_EQ(file->close(), 0) << "a close abandons";
  EXPECT_EQ(fileBytes(path("QLB.DEF")), "new");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"QLB.DEF"});

  EXPECT_EQ(PosixFileSystem().replace("/dev/null", result), nullptr) << "files only";
  EXPECT_EQ(result, dos::kAccessDenied);
}

// A full disk is no error for a DOS write, which comes back short; the
// commit that follows answers 101 and replaces nothing.
TEST_F(ReplacementFileTest, TheFilesFaceShortensAWriteOnAFullDiskAndRefusesTheCommit) {
  writeFileBytes(path("NOTES.CMT"), "old");
  const std::string report = inChildProcess([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    int result = -1;
    auto file = PosixFileSystem().replace(path("NOTES.CMT"), result);
    if (file == nullptr) return "replace: " + std::to_string(result);
    std::size_t count = 0;
    const std::string record = pattern(6000, 'r');
    result = file->write(bytesOf(record), count);
    // Of 6000 bytes the limit lets 4096 through and refuses the other 1904. The error is turned
    // into result 0 with the short count, and the caller has to compare the count to notice.
    if (result != 0 || count != 4096) return "write: " + std::to_string(result) + ", " + std::to_string(count);
    // The failure came from a write, but commit translates it as a failed flush, which gives 101
    // where the write step would have given 0 again.
    return "commit: " + std::to_string(file->commit());
  });
  EXPECT_EQ(report, "commit: 101");
  EXPECT_EQ(fileBytes(path("NOTES.CMT")), "old");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"NOTES.CMT"});
}

// --- Killed at any moment ---------------------------------------------------------------

// A child replaces a large file, writing it in pieces, and is killed at a
// random moment, from before it starts to after it is done. The file is
// then the old content or the complete new one, never anything else.
TEST_F(ReplacementFileTest, KilledAtAnyMomentTheFileIsOldOrWholeNew) {
  constexpr std::size_t kSize = 8 << 20;
  constexpr std::size_t kPiece = 64 << 10;
  const std::string target = path("catalog.json");
  // Half the size of the new content and built from another seed, so a mixture or a cut-off copy
  // equals neither of the two.
  const std::string old = pattern(kSize / 2, 'o');
  const std::string fresh = pattern(kSize, 'n');
  const auto replace = [&] {
    FileReplacement file;
    if (!file.begin(target)) return false;
    for (std::size_t at = 0; at < fresh.size(); at += kPiece) {
      if (!file.write(std::string_view(fresh).substr(at, kPiece))) return false;
    }
    return file.commit();
  };

  // How long one replacement takes here, so the kills spread over it.
  writeFileBytes(target, old);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(replace());
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

  std::mt19937 random(20260517);
  // Up to one and a half times the measured duration plus 1000 microseconds: a replacement that
  // took 20000 is killed somewhere from 0 to 31000. The extra part lets some children finish, and
  // the fixed seed repeats the same draws in every run.
  std::uniform_int_distribution<long long> moment(0, took.count() * 3 / 2 + 1000);
  int stayedOld = 0;
  int becameNew = 0;
  int temporariesLeft = 0;
  for (int round = 0; round < 50; ++round) {
    writeFileBytes(target, old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child at once, without the exit handlers and buffered output it copied from
    // the test program.
    if (child == 0) ::_exit(replace() ? 0 : 1);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    // The child keeps its process id until it is waited for, so the kill cannot reach a stranger
    // even when the child has already finished.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Killed or finished with 0 are the two accepted ends; an exit with 1 would mean that the
    // replacement failed by itself.
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "round " << round;
    const std::string now = fileBytes(target);
    ASSERT_TRUE(now == old || now == fresh) << "round " << round << ": " << now.size() << " bytes";
    (now == old ? stayedOld : becameNew) += 1;
    // SIGKILL runs no destructor, so a temporary file may stay. It is counted and removed, so that
    // the next round counts only its own.
    for (const std::string& name : namesIn(dir.path())) {
      if (name == "catalog.json") continue;
      EXPECT_TRUE(name.starts_with(".catalog.json.") && name.ends_with(".tmp")) << name;
      ++temporariesLeft;
      fs::remove(path(name));
    }
  }
  std::cout << "killed 50 times: " << stayedOld << " old, " << becameNew << " new, " << temporariesLeft
            << " temporary file(s) left by a kill\n";
  RecordProperty("stayed_old", stayedOld);
  RecordProperty("became_new", becameNew);
  RecordProperty("temporaries_left", temporariesLeft);
  // Both outcomes must occur, or the kills all fell on one side of the rename and the test showed
  // nothing about the moments around it.
  EXPECT_GT(stayedOld, 0);
  EXPECT_GT(becameNew, 0);
}

}  // namespace
}  // namespace platform::posix
