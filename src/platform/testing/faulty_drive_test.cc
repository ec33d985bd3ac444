// The fault-injecting drive over a real FAT image made with mtools, driven
// through the DOS services as a disk scan drives them.
#include "platform/testing/faulty_drive.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/disk/drive_factory.h"
#include "platform/disk/fat_test_images.h"
#include "platform/dos_services.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/fixed_environment.h"
#include "platform/testing/virtual_clock.h"

namespace platform::testing {
namespace {

namespace tools = platform::disk::testing;

// A 720 KB image labelled ARCHIVE holding DOCS\OLD\X.DAT, DOCS\NOTES.TXT
// and README.TXT, as drive A: behind a FaultyDrive.
class FaultyDriveTest : public tools::FatToolsTest {
 protected:
  void SetUp() override {
    tools::FatToolsTest::SetUp();
    ASSERT_EQ(tools::runShell("mformat -C -i " + tools::shellQuoted(image()) + " -f 720 -v ARCHIVE ::").exitCode, 0);
    // The order of these calls fixes the directory order kWholeTree expects: DOCS comes before
    // README.TXT in the root, and OLD before NOTES.TXT in DOCS.
    tool("mmd", "::/DOCS ::/DOCS/OLD");
    for (const auto& [name, directory] : std::vector<std::pair<std::string, std::string>>{
             {"README.TXT", "::/"}, {"NOTES.TXT", "::/DOCS/"}, {"X.DAT", "::/DOCS/OLD/"}}) {
      tools::writeHostFile(temp_.file(name), name);
      tool("mcopy", tools::shellQuoted(temp_.file(name)) + " " + directory);
    }
    // The image is opened only once the tools have filled it. The raw pointer is taken before the
    // move, because the map owns the drive afterwards and the tests still need to set faults on
    // it.
    auto drive = std::make_unique<FaultyDrive>(disk::openDrive(image(), clock));
    faulty = drive.get();
    drives.map(1, std::move(drive));
  }

  std::string image() const { return temp_.file("faulty.img"); }
  void tool(const std::string& name, const std::string& arguments) {
    const tools::ToolRun run = tools::mtools(name, image(), arguments);
    ASSERT_EQ(run.exitCode, 0) << name << " " << arguments << ":\n" << run.output;
  }

  // Walks the tree below directory as a disk reader does, a search per
  // level, and stops at the first failure; answers its code, 0 when the
  // whole tree was read.
  int scan(const std::string& directory, std::vector<std::string>& seen) {
    // Each level keeps its own SearchResult, so a nested search leaves the outer one's position
    // alone. The result code in dos is shared, though: an inner scan leaves "no more files"
    // behind, and the findNext after it replaces that before the loop tests it again.
    SearchResult result;
    dos.findFirst(directory + "\\*.*", 0x10, result);
    while (dos.lastDosResult() == 0) {
      if (result.name != "." && result.name != "..") {
        seen.push_back(directory + "\\" + result.name);
        if ((result.attr & attr::kDirectory) != 0) {
          const int inner = scan(directory + "\\" + result.name, seen);
          // Returning at once keeps the failure code; another findNext would overwrite it and the
          // scan would go on.
          if (inner != 0) return inner;
        }
      }
      dos.findNext(result);
    }
    return dos.lastDosResult() == dos::kNoMoreFiles ? 0 : dos.lastDosResult();
  }

  FixedEnvironment environment;
  VirtualClock clock;
  posix::PosixFileSystem files;
  DriveMap drives;
  // Built from the four members above, so it must stay declared after them: members are
  // constructed in declaration order and destroyed in reverse.
  DosServices dos{environment, clock, files, drives};
  FaultyDrive* faulty = nullptr;
};

// In directory order, which is the order the tools made the entries in.
const std::vector<std::string> kWholeTree = {"A:\\DOCS", "A:\\DOCS\\OLD", "A:\\DOCS\\OLD\\X.DAT",
                                             "A:\\DOCS\\NOTES.TXT", "A:\\README.TXT"};

TEST_F(FaultyDriveTest, WithoutFaultsEveryCallReachesTheImage) {
  std::vector<std::string> seen;
  EXPECT_EQ(scan("A:", seen), 0);
  EXPECT_EQ(seen, kWholeTree);
  // One read each for the root, DOCS and DOCS\OLD: moving on with findNext costs no further read.
  // The fault positions in the tests below rest on this count.
  EXPECT_EQ(faulty->directoryReads(), 3);
  std::string label;
  EXPECT_EQ(dos.findVolumeLabel(1, label), 0);
  // The label comes back blank-padded to 11 characters: the 7 of ARCHIVE and 4 blanks.
  EXPECT_EQ(label, "ARCHIVE    ");
  EXPECT_GT(dos.diskSize(1), 700'000);
  EXPECT_GT(dos.diskFree(1), 0);
}

struct ScanFault {
  std::string what;
  int failingRead;  // the directory read that fails, from the scan's start
  int code;
  // How many leading entries of kWholeTree are seen before the failure. A directory's name is
  // noted before its own listing is read, so a failing read of DOCS still leaves 1.
  std::size_t entriesSeen;
};

TEST_F(FaultyDriveTest, TheNthDirectoryReadFailsWithItsCodeAndTheOthersSucceed) {
  const std::vector<ScanFault> cases = {
      {"the root: a sector not found", 1, dos::kSectorNotFound, 0},
      {"DOCS: a read fault", 2, dos::kReadFault, 1},
      {"DOCS\\OLD: drive not ready", 3, dos::kDriveNotReady, 2},
  };
  for (const ScanFault& c : cases) {
    // The position counts from the reads already made, so the drive can be reused from case to
    // case. The first case uses 1 failing read and 3 good ones; the second then fails read 4 + 2 =
    // 6, which is DOCS after the root as read 5.
    faulty->failDirectoryRead(c.failingRead, c.code);
    std::vector<std::string> seen;
    EXPECT_EQ(scan("A:", seen), c.code) << c.what;
    EXPECT_EQ(seen, std::vector<std::string>(kWholeTree.begin(), kWholeTree.begin() + c.entriesSeen)) << c.what;
    seen.clear();
    EXPECT_EQ(scan("A:", seen), 0) << c.what << ": one read fails, the next scan reads the whole tree";
    EXPECT_EQ(seen, kWholeTree) << c.what;
  }
}

TEST_F(FaultyDriveTest, AMediumRemovedMidScanFailsEveryLaterCallAsNotReady) {
  // The third read, of DOCS\OLD, is the first to fail; its name was already seen while listing
  // DOCS, hence two entries below.
  faulty->removeMediumAfter(2);  // the root and DOCS are read, then the diskette is out
  std::vector<std::string> seen;
  EXPECT_EQ(scan("A:", seen), dos::kDriveNotReady);
  EXPECT_EQ(seen, std::vector<std::string>(kWholeTree.begin(), kWholeTree.begin() + 2));
  dos.resetDisks();
  EXPECT_EQ(scan("A:", seen), dos::kDriveNotReady) << "a reset does not bring the diskette back";
  // A size of -1 carries no reason, so the code is checked through lastDosResult.
  EXPECT_EQ(dos.diskSize(1), -1);
  EXPECT_EQ(dos.lastDosResult(), dos::kDriveNotReady);
  EXPECT_EQ(dos.diskFree(1), -1);
  std::string label;
  EXPECT_EQ(dos.findVolumeLabel(1, label), dos::kDriveNotReady);
  EXPECT_EQ(dos.renameVolumeLabel(1, "NEW"), dos::kDriveNotReady);

  faulty->insertMedium();
  seen.clear();
  EXPECT_EQ(scan("A:", seen), 0);
  EXPECT_EQ(seen, kWholeTree);
}

TEST_F(FaultyDriveTest, ExtraRootEntriesAndGivenListingsStandBesideTheImage) {
  // HIDDEN.SYS has the hidden and system bits (0x02 and 0x04); LATE is a directory that the image
  // does not hold, so scanning into it needs the listing set next.
  faulty->setExtraRootEntries({{"HIDDEN.SYS", 0x06, 0, 10}, {"LATE", 0x10, 0, 0}});
  faulty->setListing([](const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries) {
    // The path holds the directory names below the root, without the drive; the root itself is an
    // empty vector. Answering false for every other path sends those reads to the image.
    if (path != std::vector<std::string>{"LATE"}) return false;
    entries = {{"INSIDE.TXT", 0x20, 0, 1}};
    return true;
  });
  std::vector<std::string> seen;
  EXPECT_EQ(scan("A:", seen), 0);
  // The image's root, then the extra entries at its end; the given listing
  // answers for LATE, the image for the rest.
  std::vector<std::string> wanted = kWholeTree;
  wanted.insert(wanted.end(), {"A:\\LATE", "A:\\LATE\\INSIDE.TXT"});
  EXPECT_EQ(seen, wanted) << "the search's mask 0x10 leaves the hidden system file out";

  // Position 1 is the next read, the root's, so the scan stops before it reaches LATE.
  faulty->failDirectoryRead(1, dos::kReadFault);
  seen.clear();
  EXPECT_EQ(scan("A:", seen), dos::kReadFault) << "a failing read fails before any given listing";

  faulty->setExtraRootEntries({});
  faulty->setListing({});
  seen.clear();
  EXPECT_EQ(scan("A:", seen), 0);
  EXPECT_EQ(seen, kWholeTree);
}

TEST_F(FaultyDriveTest, AWriteProtectedMediumRefusesLabelWritesAndStaysAsItWas) {
  // The whole image is kept for comparison, so a change anywhere in it would show, not just one in
  // the label.
  const std::vector<std::uint8_t> before = tools::readFileBytes(image());
  faulty->setWriteProtected(true);
  EXPECT_EQ(dos.renameVolumeLabel(1, "NEW LABEL"), dos::kWriteProtected);
  EXPECT_EQ(dos.deleteVolumeLabel(1), dos::kWriteProtected);
  EXPECT_EQ(dos.createVolumeLabel(1, "OTHER"), dos::kWriteProtected);
  // Refused writes count too, one for each of the three calls.
  EXPECT_EQ(faulty->labelWrites(), 3);
  EXPECT_EQ(tools::readFileBytes(image()), before) << "not a byte of the image written";
  // mdir reads the image file by itself, so this checks what is stored rather than what the drive
  // reports.
  const tools::MdirListing listing = tools::parseMdir(tools::mtools("mdir", image(), "-a ::").output);
  EXPECT_TRUE(listing.hasLabel);
  EXPECT_EQ(listing.label, "ARCHIVE");

  // The same rename now succeeds, which ties the refusals to the protection alone. The drive is
  // still open when mdir looks, so the new label must have reached the file by the time the call
  // returns.
  faulty->setWriteProtected(false);
  EXPECT_EQ(dos.renameVolumeLabel(1, "NEW LABEL"), 0);
  EXPECT_EQ(tools::parseMdir(tools::mtools("mdir", image(), "-a ::").output).label, "NEW LABEL");
}

}  // namespace
}  // namespace platform::testing
