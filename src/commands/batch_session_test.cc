/*
 * Runs BatchSession over real FAT images and checks the catalogue, the composed label, the error
 * texts, restored comments and the descriptors in use. Box makes a fresh image for each test, and
 * its host lends clock and file system to the sessions by reference, so the Box has to outlive
 * them. A test hands read either a path or a FaultyDrive around the opened image. Without mtools
 * no image is made, so each test skips before its first session.
 */
#include "commands/batch_session.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "label/comments_format.h"
#include "platform/disk/drive_factory.h"
#include "platform/disk/fat_test_images.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/faulty_drive.h"
#include "platform/testing/temp_directory.h"
#include "platform/testing/virtual_clock.h"

namespace commands {
namespace {

using platform::testing::FaultyDrive;

// A 1.44M diskette with a label, a file and a directory holding a file,
// made with mtools.
struct Box {
  // The order of these members counts: image and host use directory in their initializers, and
  // host binds references to clock and files, so those three are built first.
  platform::testing::TempDirectory directory;
  std::string image = directory.file("box 1.img");
  platform::testing::VirtualClock clock;
  platform::posix::PosixFileSystem files;
  BatchHost host{clock, files, directory.path(), std::nullopt};
  settings::Settings settings;

  Box() {
    namespace d = platform::disk::testing;
    const std::string missing = d::missingTools();
    // A constructor cannot skip a test, so it leaves the image unmade and each test asks again.
    // The checks below are EXPECT because a fatal ASSERT needs a function returning void.
    if (!missing.empty()) return;
    EXPECT_EQ(d::formatImage(image, 1440).exitCode, 0);
    EXPECT_EQ(d::mtools("mlabel", image, "::ARCHIVE").exitCode, 0);
    d::writeHostFile(directory.file("a.txt"), "hello");
    EXPECT_EQ(d::mtools("mcopy", image, d::shellQuoted(directory.file("a.txt")) + " ::/README.TXT").exitCode, 0);
    EXPECT_EQ(d::mtools("mmd", image, "::/WORK").exitCode, 0);
    EXPECT_EQ(d::mtools("mcopy", image, d::shellQuoted(directory.file("a.txt")) + " ::/WORK/PLAN.DOC").exitCode, 0);
  }
  std::unique_ptr<FaultyDrive> faulty() {
    return std::make_unique<FaultyDrive>(platform::disk::openDrive(image, clock));
  }
};

TEST(BatchSessionTest, AGoodImageGivesItsCatalogueAndLabel) {
  Box box;
  if (!platform::disk::testing::missingTools().empty()) GTEST_SKIP() << "mtools missing";
  BatchSession session(box.host, box.settings);
  ASSERT_TRUE(session.read(box.image, true)) << session.error();
  EXPECT_EQ(session.catalog().volumeLabel, "ARCHIVE");
  EXPECT_EQ(session.catalog().fileCount, 2);
  ASSERT_EQ(session.catalog().root.children.size(), 2u);
  EXPECT_EQ(session.catalog().root.children[0]->size, 5u);
  EXPECT_EQ(session.settings().labelSize, settings::LabelSize::ThreeHalfInch) << "1.44M: a 3.5-inch label";
  ASSERT_NE(session.labels().firstPage(), nullptr);
  EXPECT_NE(session.labels().firstPage()->text[0].find("ARCHIVE"), std::string::npos);
  session.setTitle("My own title");
  EXPECT_NE(session.labels().firstPage()->text[0].find("My own title"), std::string::npos);
  EXPECT_THROW(session.read(box.image, true), std::logic_error) << "a session reads once";

  // A known size of 1 gives the 5.25-inch label, though the same image was detected as 3.5-inch
  // above. Without composing, firstPage is null.
  BatchSession told(box.host, box.settings, 1);
  ASSERT_TRUE(told.read(box.image, false));
  EXPECT_EQ(told.settings().labelSize, settings::LabelSize::FiveQuarterInch) << "a size given wins over detection";
  EXPECT_EQ(told.labels().firstPage(), nullptr) << "no composition asked for";
}

// Each failure gives the text the interactive program shows in its box,
// with the image's name in place of the drive letter.
TEST(BatchSessionTest, AFailedReadGivesTheProgramsTextWithTheImagesName) {
  Box box;
  if (!platform::disk::testing::missingTools().empty()) GTEST_SKIP() << "mtools missing";
  struct Case {
    const char* what;
    std::function<void(FaultyDrive&)> fault;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"medium gone before the read", [](FaultyDrive& d) { d.removeMediumAfter(0); },
            "Disk read error - box 1.img"},
           {"medium gone after the root", [](FaultyDrive& d) { d.removeMediumAfter(1); }, "Drive not ready"},
           {"a damaged subdirectory", [](FaultyDrive& d) { d.failDirectoryRead(2, 154); }, "CRC error in data"},
       }) {
    SCOPED_TRACE(c.what);
    BatchSession session(box.host, box.settings);
    auto drive = box.faulty();
    // The fault is armed first, since read takes the drive over and the move leaves this pointer
    // null.
    c.fault(*drive);
    EXPECT_FALSE(session.read(std::move(drive), "box 1.img", true));
    EXPECT_EQ(session.error(), c.expected);
    EXPECT_TRUE(session.catalog().root.children.empty()) << "a failed read leaves nothing behind";
  }
  BatchSession missing(box.host, box.settings);
  EXPECT_FALSE(missing.read(box.directory.file("nothing.img"), true));
  EXPECT_EQ(missing.error(), "No such file or directory");
}

// Comments saved for a diskette (a file of 734-byte page records) come back
// onto its label; a damaged file is refused with the program's text and the
// label stays as composed.
TEST(BatchSessionTest, CommentsFromAFileAreCarriedOntoTheLabel) {
  Box box;
  if (!platform::disk::testing::missingTools().empty()) GTEST_SKIP() << "mtools missing";
  const std::string note = "Backup of the 1994 accounts";
  std::string commentLine;
  {
    BatchSession first(box.host, box.settings);
    ASSERT_TRUE(first.read(box.image, true));
    label::LabelList& labels = first.labels();
    ASSERT_NE(labels.commentStart.page, nullptr);
    std::string& line = labels.commentStart.page->text[static_cast<std::size_t>(labels.commentStart.line)];
    // The column counts from 1 and the string from 0, so column 5 is index 4. Replacing as many
    // characters as the note has (27) overwrites in place, where an insertion would push the rest
    // of the line to the right.
    line.replace(static_cast<std::size_t>(labels.commentStart.column - 1), note.size(), note);
    commentLine = line;
    std::string bytes;
    for (label::LabelPage* page = labels.firstPage(); page != nullptr; page = page->next) {
      const label::comments_format::Record record = label::comments_format::encodePage(*page);
      bytes.append(record.begin(), record.end());
    }
    platform::disk::testing::writeHostFile(box.image + ".cmt", bytes);
  }
  BatchSession second(box.host, box.settings);
  ASSERT_TRUE(second.read(box.image, true));
  ASSERT_TRUE(second.restoreComments(box.image + ".cmt")) << second.error();
  const label::LabelList& labels = second.labels();
  EXPECT_EQ(labels.commentStart.page->text[static_cast<std::size_t>(labels.commentStart.line)], commentLine);

  // One record's full length of 0xFF bytes: the size is right, so it is the content that gets
  // refused.
  platform::disk::testing::writeHostFile(box.directory.file("bad.cmt"), std::string(734, '\xFF'));
  BatchSession third(box.host, box.settings);
  ASSERT_TRUE(third.read(box.image, true));
  EXPECT_FALSE(third.restoreComments(box.directory.file("bad.cmt")));
  EXPECT_EQ(third.error(), "Invalid data in file");
  // A failed restore does not use the session up: a second attempt runs and replaces the error
  // text.
  EXPECT_FALSE(third.restoreComments(box.directory.file("none.cmt")));
  EXPECT_EQ(third.error(), "File not found");
}

std::size_t openDescriptors() {
  // The iterator's own descriptor is counted too, so with 0, 1 and 2 open the answer is 4. That
  // does no harm while two answers are only compared with each other.
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                                std::filesystem::directory_iterator()));
}

// A session holds its image open only while it reads, so a run keeps only
// the images in work open. With no descriptor left an image or a directory
// is refused with the system's reason, marked as one to read again once fewer files
// are open, and it reads well then.
TEST(BatchSessionTest, TooManyOpenFilesIsSaidSoAndTheImageReadsOnceFewerAreOpen) {
  Box box;
  if (!platform::disk::testing::missingTools().empty()) GTEST_SKIP() << "mtools missing";
  const std::size_t before = openDescriptors();
  BatchSession kept(box.host, box.settings);
  ASSERT_TRUE(kept.read(box.image, true)) << kept.error();
  // The session is still alive here, so an equal count shows that read itself closed the image,
  // not the destructor.
  EXPECT_EQ(openDescriptors(), before) << "the image stays open after the read";
  EXPECT_FALSE(kept.lackedResources());

#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own checks need descriptors of their own";
#endif
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  // dup answers with the lowest free number, and the limit is one above the highest number
  // allowed. With 0 to 2 open, dup gives 3, and a limit of 3 allows just the three already taken.
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  // Only the soft limit is lowered; the hard one stays, so the process may raise it again without
  // privileges.
  rlimit none = files;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);  // no new descriptor can be had
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  for (const std::string& path : {box.image, box.directory.path()}) {
    SCOPED_TRACE(path);
    BatchSession refused(box.host, box.settings);
    const bool read = refused.read(path, true);
    // These checks are EXPECT so that a failure still reaches the call that restores the limit;
    // returning early would leave later tests in this process short of descriptors.
    EXPECT_FALSE(read);
    EXPECT_EQ(refused.error(), "Too many open files");
    EXPECT_TRUE(refused.lackedResources());
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);

  BatchSession again(box.host, box.settings);
  EXPECT_TRUE(again.read(box.image, true)) << again.error();
  EXPECT_FALSE(again.lackedResources());
}

}  // namespace
}  // namespace commands
