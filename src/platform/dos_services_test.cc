#include "platform/dos_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk/host_directory_drive.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/fake_drive.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/fixed_environment.h"
#include "platform/testing/temp_directory.h"
#include "platform/testing/virtual_clock.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::FakeDrive;
using testing::FaultyFileSystem;
using testing::FileCall;
using testing::FixedEnvironment;
using testing::TempDirectory;
using testing::TempWorkingDirectory;
using testing::VirtualClock;

// A DosServices over a fixed environment, a virtual clock, real files behind
// a fault injector, and drives a test maps.
struct Rig {
  // The default own name lies in a directory that the tests do not create, so a path search with
  // no other setup goes past it. The third argument is the current directory, which serves as C:
  // as long as no drive 3 is mapped.
  explicit Rig(std::vector<std::string> variables = {}, std::string own = "\\nowhere\\qlb", std::string cwd = ".")
      : environment(std::move(variables), std::move(own), std::move(cwd)) {}
  // Declaration order matters from here to dos: members are built from top to bottom, files is
  // given real, and dos is given the four collaborators. Destruction runs the other way, so dos
  // goes before what it was given. Tests change the clock, the faults and the drives after
  // construction, and dos sees the changes.
  FixedEnvironment environment;
  VirtualClock clock;
  posix::PosixFileSystem real;
  FaultyFileSystem files{real};
  DriveMap drives;
  DosServices dos{environment, clock, files, drives};

  // The reference is taken before the move, because the unique_ptr is null afterwards. The drive
  // map owns the drive from then on, so the reference is good only while that drive stays mapped.
  FakeDrive& mapFake(int number) {
    auto drive = std::make_unique<FakeDrive>();
    FakeDrive& ref = *drive;
    drives.map(number, std::move(drive));
    return ref;
  }
};

// Time and size default to 0 so that a listing can leave them out where a test looks at names and
// attributes alone.
DirectoryEntry entry(std::string name, std::uint8_t attributes, std::uint32_t time = 0, std::uint32_t size = 0) {
  return DirectoryEntry{std::move(name), attributes, time, size};
}

// This is a view, not a copy. A literal passed in becomes a temporary string that lives until the
// end of the full expression, which covers a call such as writeBytes(file, bytes("x")); a span
// kept in a variable would dangle. The string's terminating NUL is not part of the view.
std::span<const std::uint8_t> bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// --- System and drives ------------------------------------------------------

TEST(DosSystemTest, VersionDrivesAndReset) {
  Rig rig;
  // The major version is in the high byte and the minor in the low one: 3 * 256 + 30 is 798, for
  // 3.30.
  EXPECT_EQ(rig.dos.dosVersion(), 3 * 256 + 30);
  EXPECT_EQ(rig.dos.activeDriveLetter(), 'C');
  EXPECT_EQ(rig.dos.numberOfDrives(), 2) << "at least A: and B:";
  FakeDrive& a = rig.mapFake(1);
  FakeDrive& d = rig.mapFake(4);
  // The count is the highest mapped number, not how many drives are mapped: A: and D: are two
  // drives, yet the answer is 4, with B: and C: counted as gaps.
  EXPECT_EQ(rig.dos.numberOfDrives(), 4);
  rig.dos.resetDisks();
  EXPECT_EQ(a.resets, 1);
  EXPECT_EQ(d.resets, 1);
}

// One drive number with the answers to both calls. The same result code is expected after diskSize
// and after diskFree.
struct SpaceCase {
  std::string what;
  int drive;
  std::int32_t size;
  std::int32_t free;
  int result;
};

TEST(DosSystemTest, DiskSpaceOfEachKindOfDrive) {
  Rig rig;
  rig.mapFake(1);
  // Drive 3 has a free space of 0, which must come back with code 0: a full disk is an answer,
  // while -1 marks a failure. Since C: is the current drive, the row for drive 0 expects the same
  // numbers.
  FakeDrive& driveC = rig.mapFake(3);
  driveC.capacityBytes = 1'457'664;
  driveC.freeBytes = 0;
  // Mapping drive 5 sets the drive count to 5, and the error rows depend on that. Number 2 is
  // inside the count but unmapped, so it gives 152, the same as a drive that cannot be read; 6 and
  // -1 are outside the range and give 15.
  FakeDrive& e = rig.mapFake(5);
  e.capacityBytes = -1;
  e.freeBytes = -1;
  const std::vector<SpaceCase> cases = {
      {"a readable disk", 1, 362'496, 100'352, 0},
      {"a full disk", 3, 1'457'664, 0, 0},
      {"the current drive", 0, 1'457'664, 0, 0},
      {"unmapped below the count", 2, -1, -1, 152},
      {"unreadable", 5, -1, -1, 152},
      {"beyond the drives", 6, -1, -1, 15},
      {"negative", -1, -1, -1, 15},
  };
  // The code is compared after each of the two calls, so a diskFree that left a wrong code could
  // not hide behind the earlier diskSize.
  for (const auto& c : cases) {
    EXPECT_EQ(rig.dos.diskSize(c.drive), c.size) << c.what;
    EXPECT_EQ(rig.dos.lastDosResult(), c.result) << c.what;
    EXPECT_EQ(rig.dos.diskFree(c.drive), c.free) << c.what;
    EXPECT_EQ(rig.dos.lastDosResult(), c.result) << c.what;
  }
}

// --- Directory search ---------------------------------------------------------

class DirectorySearchTest : public ::testing::Test {
 protected:
  // Listings are keyed by the path's components, with the empty key for the root. EMPTY has a
  // listing but no entry in the root, and TOOLS.X has the directory bit but no listing; tests
  // below rely on both. The label must stay the first root entry, because one test removes it
  // through begin().
  void SetUp() override {
    disk.directories[{}] = {
        entry("MYDISK.V1", 0x08, 0x12256DBD), entry("COMMAND.COM", 0x20, 0x10000000, 25'307),
        entry("IO.SYS", 0x07),                entry("HIDDEN.TXT", 0x02),
        entry("DOCS", 0x10),                  entry("README", 0x01),
        entry("A", 0x0F),  // a long-name slot
        entry("TOOLS.X", 0x30),
    };
    disk.directories[{"DOCS"}] = {entry(".", 0x10), entry("..", 0x10), entry("NOTES.TXT", 0x20), entry("OLD", 0x10)};
    disk.directories[{"DOCS", "OLD"}] = {entry(".", 0x10), entry("..", 0x10), entry("X.DAT", 0x00)};
    disk.directories[{"EMPTY"}] = {};
  }

  // Every name the search returns, then the last result.
  std::vector<std::string> search(const std::string& pattern, std::uint8_t mask, int& last) {
    // Collects names until a call leaves a code other than 0. The limit of 20 stops a search that
    // would never end; in that case last is 0, which no caller expects, so the test fails instead
    // of hanging.
    std::vector<std::string> names;
    SearchResult result;
    rig.dos.findFirst(pattern, mask, result);
    while (rig.dos.lastDosResult() == 0 && names.size() < 20) {
      names.push_back(result.name);
      rig.dos.findNext(result);
    }
    last = rig.dos.lastDosResult();
    return names;
  }

  // The rig must be declared before disk, whose initializer calls rig.mapFake.
  Rig rig;
  FakeDrive& disk = rig.mapFake(1);
};

// The last field is the code that ends the search: 18 when the directory was read and has no
// further match, 3 when the path itself is refused or not found.
struct SearchCase {
  std::string pattern;
  std::uint8_t mask;
  std::vector<std::string> names;
  int last;
};

TEST_F(DirectorySearchTest, WildcardsAndAttributeMaskAsDosMatchesThem) {
  const std::vector<SearchCase> cases = {
      {"A:\\*.*", 0xFF, {"MYDISK.V1", "COMMAND.COM", "IO.SYS", "HIDDEN.TXT", "DOCS", "README", "TOOLS.X"}, 18},
      {"A:\\*.*", 0x00, {"COMMAND.COM", "README"}, 18},
      {"A:\\*.*", 0x10, {"COMMAND.COM", "DOCS", "README", "TOOLS.X"}, 18},
      {"A:\\*.*", 0x02, {"COMMAND.COM", "HIDDEN.TXT", "README"}, 18},
      {"A:\\*.*", 0x06, {"COMMAND.COM", "IO.SYS", "HIDDEN.TXT", "README"}, 18},
      {"A:\\*.*", 0x18, {"MYDISK.V1", "COMMAND.COM", "DOCS", "README", "TOOLS.X"}, 18},
      {"A:\\*", 0xFF, {"DOCS", "README"}, 18},
      {"A:\\*.COM", 0xFF, {"COMMAND.COM"}, 18},
      {"A:\\command.*", 0x00, {"COMMAND.COM"}, 18},
      {"A:\\C*.C?M", 0x00, {"COMMAND.COM"}, 18},
      {"A:\\READ?????", 0x00, {"README"}, 18},
      {"A:\\READ?", 0x00, {}, 18},
      {"A:\\????.*", 0xFF, {"IO.SYS", "DOCS"}, 18},
      {"A:\\*.?", 0x10, {"DOCS", "README", "TOOLS.X"}, 18},
      {"A:\\*.XYZ", 0xFF, {}, 18},
      {"A:\\DOCS\\*.*", 0xFF, {".", "..", "NOTES.TXT", "OLD"}, 18},
      {"a:/docs/old/*.*", 0xFF, {".", "..", "X.DAT"}, 18},
      {"A:\\DOCS\\OLD\\..\\*.TXT", 0x00, {"NOTES.TXT"}, 18},
      {"A:DOCS\\*.*", 0x00, {"NOTES.TXT"}, 18},
      {"A:\\EMPTY\\*.*", 0xFF, {}, 18},
      {"A:\\NOTHERE\\*.*", 0xFF, {}, 3},
      {"A:\\\\*.*", 0xFF, {}, 3},
      {"A:\\DOCS\\\\*.*", 0xFF, {}, 3},
      {"A:DOCS//*.*", 0xFF, {}, 3},
      {"A:\\*.*", 0x08, {"MYDISK.V1"}, 18},
      {"A:\\DOCS\\*.*", 0x08, {"MYDISK.V1"}, 18},
  };
  // The result starts at -1, a value no row expects, so a search that failed to set it would be
  // noticed.
  for (const auto& c : cases) {
    int last = -1;
    EXPECT_EQ(search(c.pattern, c.mask, last), c.names) << c.pattern << " mask " << int(c.mask);
    EXPECT_EQ(last, c.last) << c.pattern << " mask " << int(c.mask);
  }
}

TEST_F(DirectorySearchTest, ADirectoryWithABlankNameIsNoPathAndListsNothing) {
  // A damaged slot lists as a directory named "": the path to it has two
  // separators in a row, which must not list the root again (a read would
  // go down that path until the path limit).
  disk.directories[{}].push_back(entry("", 0x10));
  // The record of reads is emptied so that the last check speaks for this search alone. It must
  // still be empty afterwards: the doubled separator is refused from the text of the path, before
  // the drive is asked for a listing.
  disk.readPaths.clear();
  SearchResult result;
  rig.dos.findFirst("A:\\\\*.*", 0xFF, result);
  EXPECT_EQ(rig.dos.lastDosResult(), 3);
  EXPECT_TRUE(disk.readPaths.empty());
}

TEST_F(DirectorySearchTest, FillsAttributesTimeAndSize) {
  SearchResult result;
  // The entry has attribute 0x20 and is found under mask 0, so that bit does not hide a file. The
  // packed time comes back as the drive gave it.
  rig.dos.findFirst("A:\\COMMAND.COM", 0x00, result);
  ASSERT_EQ(rig.dos.lastDosResult(), 0);
  EXPECT_EQ(result.attr, 0x20);
  EXPECT_EQ(result.time, 0x10000000u);
  EXPECT_EQ(result.size, 25'307u);
  // The same SearchResult is used for a second search; findFirst starts afresh and overwrites the
  // fields of the earlier match.
  rig.dos.findFirst("A:\\*.*", 0x08, result);
  EXPECT_EQ(result.attr, 0x08);
  EXPECT_EQ(result.time, 0x12256DBDu);
}

TEST_F(DirectorySearchTest, ALabelSearchOnADiskWithoutLabelIsNoMoreFiles) {
  // Removes MYDISK.V1, which SetUp puts first in the root.
  disk.directories[{}].erase(disk.directories[{}].begin());
  for (const char* pattern : {"A:\\*.*", "A:\\DOCS\\*.*"}) {
    SearchResult result;
    rig.dos.findFirst(pattern, 0x08, result);
    EXPECT_EQ(rig.dos.lastDosResult(), 18) << pattern << ": nothing found, as an empty directory answers";
    rig.dos.findNext(result);
    EXPECT_EQ(rig.dos.lastDosResult(), 18) << pattern;
  }
  // From here the drive itself fails, and its code has to come through instead of the 18 of a
  // label that is not there.
  disk.failure = 152;
  SearchResult result;
  rig.dos.findFirst("A:\\*.*", 0x08, result);
  EXPECT_EQ(rig.dos.lastDosResult(), 152) << "a drive failure is still told apart from no label";
}

TEST_F(DirectorySearchTest, NestedSearchesKeepTheirOwnPlace) {
  SearchResult outer;
  SearchResult inner;
  std::vector<std::string> seen;
  // The place in a listing belongs to the SearchResult, but the last code is shared by both loops.
  // The inner loop ends with 18, so findNext(outer) must come directly before the outer condition
  // is tested again, or the outer loop would stop after its first directory.
  rig.dos.findFirst("A:\\*.*", 0x10, outer);
  while (rig.dos.lastDosResult() == 0) {
    seen.push_back(outer.name);
    if (outer.attr & 0x10) {
      // TOOLS.X has the directory bit and is searched like DOCS, but it has no listing. Its
      // findFirst fails, the inner loop does not run, and just its own name ends up in the list.
      rig.dos.findFirst("A:\\" + outer.name + "\\*.*", 0x10, inner);
      while (rig.dos.lastDosResult() == 0) {
        seen.push_back(outer.name + "\\" + inner.name);
        rig.dos.findNext(inner);
      }
    }
    rig.dos.findNext(outer);
  }
  const std::vector<std::string> expected = {"COMMAND.COM", "DOCS",        "DOCS\\.",  "DOCS\\..",
                                             "DOCS\\NOTES.TXT", "DOCS\\OLD", "README", "TOOLS.X"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(rig.dos.lastDosResult(), 18);
}

TEST_F(DirectorySearchTest, TheListingIsTakenAtFindFirst) {
  SearchResult result;
  rig.dos.findFirst("A:\\DOCS\\*.*", 0xFF, result);
  // Emptying the directory in the middle of the search shows that findNext works from a stored
  // listing: the four entries of DOCS still arrive, after a single read of the drive.
  disk.directories[{"DOCS"}].clear();
  int count = 0;
  while (rig.dos.lastDosResult() == 0) {
    ++count;
    rig.dos.findNext(result);
  }
  EXPECT_EQ(count, 4);
  EXPECT_EQ(disk.readPaths.size(), 1u);
}

TEST_F(DirectorySearchTest, FindNextWithoutASearchOrAfterTheEndIsNoMoreFiles) {
  SearchResult fresh;
  // A SearchResult that no findFirst has filled is valid input and behaves like a finished search.
  // The same holds after a findFirst without a match, so a caller may call findNext without
  // checking first.
  rig.dos.findNext(fresh);
  EXPECT_EQ(rig.dos.lastDosResult(), 18);
  SearchResult result;
  rig.dos.findFirst("A:\\X*.*", 0x00, result);
  EXPECT_EQ(rig.dos.lastDosResult(), 18);
  rig.dos.findNext(result);
  EXPECT_EQ(rig.dos.lastDosResult(), 18);
}

// The driveFailure field is the code the fake drive A: is told to fail with; 0 leaves it working,
// for rows whose error comes from the drive letter.
struct DriveErrorCase {
  std::string what;
  std::string pattern;
  int driveFailure;
  int result;
};

TEST_F(DirectorySearchTest, DriveFailuresComeBackAsCodes) {
  // Mapping C: raises the drive count to 3. That makes B: a gap, answered with 152, and puts D:
  // beyond the count. A search answers that with 3, where the disk space calls answer 15 for such
  // a drive.
  rig.mapFake(3).directories[{}] = {entry("ON_C.TXT", 0)};
  const std::vector<DriveErrorCase> cases = {
      {"drive not ready", "A:\\*.*", 152, 152},
      {"sector not found", "A:\\DOCS\\*.*", 158, 158},
      {"write-protected is passed on as well", "A:\\*.*", 150, 150},
      {"an unmapped drive below the count", "B:\\*.*", 0, 152},
      {"beyond the logical drives", "D:\\*.*", 0, 3},
      {"not a drive letter", "1:\\*.*", 0, 3},
  };
  for (const auto& c : cases) {
    disk.failure = c.driveFailure;
    SearchResult result;
    rig.dos.findFirst(c.pattern, 0xFF, result);
    EXPECT_EQ(rig.dos.lastDosResult(), c.result) << c.what;
    rig.dos.findNext(result);
    EXPECT_EQ(rig.dos.lastDosResult(), 18) << c.what << ": a failed search has nothing to continue";
  }
  // A: works again and holds HIDDEN.TXT, but the pattern names no drive, so the search goes to C:
  // and finds ON_C.TXT.
  disk.failure = 0;
  int last = -1;
  EXPECT_EQ(search("*.TXT", 0x00, last), std::vector<std::string>{"ON_C.TXT"}) << "no drive: the current drive C:";
}

// --- Volume labels -------------------------------------------------------------

TEST(VolumeLabelTest, CallsReachTheDriveWithElevenCharacters) {
  Rig rig;
  FakeDrive& a = rig.mapFake(1);
  std::string label = "unchanged";
  // Without a label the call gives 18 and leaves the caller's string as it was.
  EXPECT_EQ(rig.dos.findVolumeLabel(1, label), 18);
  EXPECT_EQ(label, "unchanged");
  // Labels reach the drive at exactly eleven characters. "MY DISK" has seven and gets four blanks;
  // "JANUARY1988XYZ" has fourteen and loses the last three. Reading the label back returns it with
  // its blanks.
  EXPECT_EQ(rig.dos.createVolumeLabel(1, "MY DISK"), 0);
  EXPECT_EQ(rig.dos.findVolumeLabel(1, label), 0);
  EXPECT_EQ(label, "MY DISK    ");
  EXPECT_EQ(rig.dos.renameVolumeLabel(1, "JANUARY1988XYZ"), 0);
  EXPECT_EQ(rig.dos.deleteVolumeLabel(1), 0);
  EXPECT_EQ(rig.dos.lastDosResult(), 0);
  const std::vector<std::string> calls = {"create:MY DISK    ", "rename:JANUARY1988", "delete:"};
  EXPECT_EQ(a.labelCalls, calls);
}

TEST(VolumeLabelTest, RefusalsAndBadDrivesAnswerCodes) {
  Rig rig;
  FakeDrive& a = rig.mapFake(1);
  // With C: as the highest drive, number 2 is an unmapped gap and number 4 is out of range, the
  // same split into 152 and 15 as for disk space. C: itself has no label, so drive 0 answers 18
  // and not an error of the drive.
  rig.mapFake(3);
  a.labelFailure = 150;
  EXPECT_EQ(rig.dos.createVolumeLabel(1, "X"), 150);
  EXPECT_EQ(rig.dos.lastDosResult(), 150);
  EXPECT_EQ(rig.dos.renameVolumeLabel(2, "X"), 152) << "unmapped";
  EXPECT_EQ(rig.dos.deleteVolumeLabel(4), 15) << "beyond the logical drives";
  std::string label;
  EXPECT_EQ(rig.dos.findVolumeLabel(0, label), 18) << "drive 0 is the current drive C:";
}

// --- Clock -----------------------------------------------------------------------

TEST(ClockServicesTest, DateTimeAndMillisecondsOfTheDay) {
  Rig rig;
  // The fourth field is the day of the week, counted from 0 for Sunday: 5 January 1989 was a
  // Thursday, hence 4.
  rig.clock.set(DateTime{1989, 1, 5, 4, 13, 45, 7, 89});
  const DosDate date = rig.dos.getDate();
  EXPECT_EQ(date.year, 1989);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 5);
  EXPECT_EQ(date.dayOfWeek, 4);
  const DosTime time = rig.dos.getTime();
  EXPECT_EQ(time.hour, 13);
  EXPECT_EQ(time.minute, 45);
  EXPECT_EQ(time.second, 7);
  EXPECT_EQ(time.hundredths, 89);
  // Hundredths count as ten milliseconds each: 13:45:07 is 49,507 seconds, and 89 hundredths add
  // 890, which gives 49,507,890.
  EXPECT_EQ(rig.dos.timeOfDayMs(), ((13u * 60 + 45) * 60 + 7) * 1000 + 890);
  // The last hundredth of the day is the largest answer possible, ten milliseconds short of the
  // 86,400,000 in a day.
  rig.clock.set(DateTime{1989, 12, 31, 0, 23, 59, 59, 99});
  EXPECT_EQ(rig.dos.timeOfDayMs(), 86'399'990u);
}

// --- File names ------------------------------------------------------------------

TEST(HostPathTest, TranslatesDosNamesForTheHost) {
  // C: is deliberately not mapped in the first part, so its names resolve against the current
  // directory given here. Names without a drive then stay relative or absolute as written, with
  // backslashes turned into slashes. The directory of E: ends in a slash, and the joined path must
  // not get a second one.
  Rig rig({}, "\\nowhere\\qlb", "/work/here");
  rig.mapFake(1).directory = "/tmp/a";
  rig.mapFake(5).directory = "/tmp/e/";
  rig.mapFake(2);  // B: an image: no host directory
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A:\\DIR\\FILE.TXT", "/tmp/a/DIR/FILE.TXT"},
      {"A:FILE", "/tmp/a/FILE"},
      {"a:\\x", "/tmp/a/x"},
      {"A:", "/tmp/a"},
      {"E:\\X", "/tmp/e/X"},
      {"C:\\QLB.DEF", "/work/here/QLB.DEF"},
      {"c:notes", "/work/here/notes"},
      {"\\usr\\bin\\qlb", "/usr/bin/qlb"},
      {"notes\\today.txt", "notes/today.txt"},
      {"/abs/path", "/abs/path"},
      {"QLB.DEF", "QLB.DEF"},
      {"A:\\DIR\\..\\FILE", "/tmp/a/FILE"},
      {"A:\\.\\DIR\\.\\\\FILE", "/tmp/a/DIR/FILE"},
      {"c:sub/../notes", "/work/here/notes"},
      {"E:\\X\\..", "/tmp/e/"},
  };
  for (const auto& [dos, host] : cases) {
    std::string out;
    EXPECT_EQ(rig.dos.hostPathOf(dos, out), 0) << dos;
    EXPECT_EQ(out, host) << dos;
  }
  // A name that climbs above its drive's directory leaves the drive.
  for (const std::string dos : {"B:\\X", "D:\\X", "F:\\X", "Z:X", "A:\\..\\X", "A:DIR\\..\\..\\X",
                                "C:\\..\\etc\\passwd", "c:a/b/../../../x"}) {
    // Refused names give 3, whether the drive has no host directory or the path climbs out of it.
    // Steps up are weighed in order: A:DIR\..\..\X goes one level down, back to the start, and
    // then above it, although it ends in an ordinary name.
    std::string out = "kept";
    EXPECT_EQ(rig.dos.hostPathOf(dos, out), 3) << dos;
  }
  rig.mapFake(3);
  std::string out;
  // Once drive 3 is mapped, the current directory no longer stands in for C:. A mapped drive
  // without a host directory is refused, and setting the directory afterwards takes effect at the
  // next call.
  FakeDrive& c = rig.mapFake(3);
  EXPECT_EQ(rig.dos.hostPathOf("C:\\QLB.DEF", out), 3) << "C: mapped to an image";
  c.directory = "/mnt/c";
  EXPECT_EQ(rig.dos.hostPathOf("C:\\QLB.DEF", out), 0);
  EXPECT_EQ(out, "/mnt/c/QLB.DEF");
}

TEST(HostPathTest, ANameEndsAtItsFirstNul) {
  // As a DOS name does; what follows a NUL, which the system would cut
  // off, takes no part, so "..\0" cannot pass as a name and read as "..".
  using namespace std::string_literals;
  Rig rig;
  rig.mapFake(3).directory = "/mnt/c";
  // The s suffix keeps the NUL inside the string; a plain literal would be cut there when
  // converted, and the rows would test nothing. In the first row, the steps up after the NUL would
  // leave the drive if they counted, but the name ends at DIR.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\DIR\0\\..\\..\\X"s, "/mnt/c/DIR"},
      {"C:notes\0.txt"s, "/mnt/c/notes"},
      {"notes\0/../../x"s, "/mnt/c/notes"},  // a name without a drive is on C:
  };
  for (const auto& [dos, host] : cases) {
    std::string out;
    EXPECT_EQ(rig.dos.hostPathOf(dos, out), 0) << dos;
    EXPECT_EQ(out, host) << dos;
  }
  std::string out;
  // Here the part before the NUL is C:\.. and that alone climbs above the drive's directory, so
  // the name is refused.
  EXPECT_EQ(rig.dos.hostPathOf("C:\\..\0\\X"s, out), 3);
}

TEST(FileExistsTest, OpensInTheFileOpenModeAndLeavesNothingPending) {
  TempDirectory dir;
  const std::string file = dir.write("QLB.DEF");
  Rig rig;
  // The test for existence is an attempt to open the file. The failed attempts here must not leave
  // a code behind, or the caller's next takeIoResult would report an error for a mere question.
  EXPECT_FALSE(rig.dos.fileExists(""));
  EXPECT_TRUE(rig.dos.fileExists(file));
  EXPECT_FALSE(rig.dos.fileExists(file + ".none"));
  EXPECT_FALSE(rig.dos.fileExists(dir.path())) << "a directory is not a file";
  EXPECT_FALSE(rig.dos.fileExists("D:\\QLB.DEF")) << "an unmapped drive";
  EXPECT_EQ(rig.dos.takeIoResult(), 0);

  // A running program can be opened for reading only.
  EXPECT_EQ(rig.dos.fileOpenMode(), FileAccess::ReadWrite);
  // The default mode also asks for write access, which Linux refuses for the file of a running
  // program. The same file is found as soon as the mode is read-only.
  EXPECT_FALSE(rig.dos.fileExists("/proc/self/exe"));
  rig.dos.setFileOpenMode(FileAccess::ReadOnly);
  EXPECT_TRUE(rig.dos.fileExists("/proc/self/exe"));
  // The two closes belong to QLB.DEF and the running program, the two names that opened.
  EXPECT_EQ(rig.files.calls(FileCall::Close), 2) << "each file found is closed again";
}

// --- Path search ------------------------------------------------------------------

// The search tries the working directory first, so each test runs in an
// empty one of its own: a program file where the tests were started from
// must not be found.
class SearchPathTest : public ::testing::Test {
 protected:
  // The order matters: dir refers to the directory held by cwd, so cwd has to be built first.
  TempWorkingDirectory cwd;
  const TempDirectory& dir = cwd.directory();
};

TEST_F(SearchPathTest, FindsTheNameAsGivenFirst) {
  const std::string name = dir.write("here/qlb");
  Rig rig({"PATH=\\usr\\bin"});
  std::string full;
  // The name is already a full path, so the first attempt succeeds and the result is the name
  // exactly as passed in.
  EXPECT_TRUE(rig.dos.searchPath(name, full));
  EXPECT_EQ(full, name);
}

TEST_F(SearchPathTest, FindsItsOwnDirectoryThoughNotOnPath) {
  dir.write("bin/QLB.EXE");
  // PATH leads nowhere and the bare name is not in the working directory, so the match can only
  // come from the directory part of the own name, which is returned in DOS spelling.
  Rig rig({"PATH=\\nonexistent"}, dir.dosPath() + "\\bin\\QLB.EXE");
  std::string full;
  EXPECT_TRUE(rig.dos.searchPath("QLB.EXE", full));
  EXPECT_EQ(full, dir.dosPath() + "\\bin\\QLB.EXE");
}

TEST_F(SearchPathTest, EmptyPiecesOfPathAreSkipped) {
  fs::create_directories(dir.file("c"));
  fs::create_directories(dir.file("d"));
  Rig rig({"PATH=C:\\DOS;;D:\\UTIL"}, "\\nowhere\\qlb");
  rig.mapFake(3).directory = dir.file("c");
  rig.mapFake(4).directory = dir.file("d");
  std::string full;
  EXPECT_FALSE(rig.dos.searchPath("QLB.EXE", full));
  // A failed search hands back the bare name, not the last path tried.
  EXPECT_EQ(full, "QLB.EXE");
  // The whole order of the search can be read here: the name as given, which lands on C:, then the
  // program's own directory, then the pieces of PATH from left to right. The empty piece between
  // the two semicolons causes no attempt, so there are four opens and not five.
  const std::vector<std::string> tried = {dir.file("c/QLB.EXE"), "/nowhere/QLB.EXE", dir.file("c/DOS/QLB.EXE"),
                                          dir.file("d/UTIL/QLB.EXE")};
  EXPECT_EQ(rig.files.openedPaths(), tried);
}

TEST_F(SearchPathTest, TakesEachPieceOfPathInTurn) {
  dir.write("second/qlb");
  // PATH stands between two other variables and has three pieces. The first holds no qlb, the
  // second matches, and the third is not needed.
  Rig rig({"HOME=\\root", "PATH=" + dir.dosPath() + "\\first;" + dir.dosPath() + "\\second\\;\\x", "TERM=xterm"});
  std::string full;
  EXPECT_TRUE(rig.dos.searchPath("qlb", full));
  EXPECT_EQ(full, dir.dosPath() + "\\second\\qlb") << "a piece ending in \\ gets no second one";
}

TEST_F(SearchPathTest, PathMustStartAVariable) {
  dir.write("x/qlb");
  {
    // The directory in XPATH does hold qlb, so a plain text search for "PATH=" inside the block
    // would find it and fail this check.
    Rig rig({"XPATH=" + dir.dosPath() + "\\x"});
    std::string full;
    EXPECT_FALSE(rig.dos.searchPath("qlb", full));
  }
  {
    // The XPATH variable comes first and must be passed over without ending the hunt for the real
    // PATH.
    Rig rig({"XPATH=\\elsewhere", "PATH=" + dir.dosPath() + "\\x"});
    std::string full;
    EXPECT_TRUE(rig.dos.searchPath("qlb", full));
  }
  {
    Rig rig({"PATH=" + dir.dosPath() + "\\x"});  // the very first bytes of the block
    std::string full;
    EXPECT_TRUE(rig.dos.searchPath("qlb", full));
  }
  {
    Rig rig({"path=" + dir.dosPath() + "\\x"});
    std::string full;
    EXPECT_FALSE(rig.dos.searchPath("qlb", full)) << "PATH= is matched exactly, upper case";
  }
}

TEST_F(SearchPathTest, AnEnvironmentPastDosSizeIsReadWhole) {
  dir.write("own/QLB.EXE");
  dir.write("onpath/QLB.HLP");
  const std::string own = dir.dosPath() + "\\own\\QLB.EXE";
  // "BIG=" and the value: the end of the variables at offset 4 + n, on both
  // sides of the 32,767 bytes a DOS environment could take, and well past it.
  for (const std::size_t n : {32761u, 32762u, 40000u}) {
    SCOPED_TRACE(n);
    // BIG is placed first so that both PATH and the own name lie behind it. Each of the two
    // lookups needs one of them: QLB.EXE is in the own directory alone, QLB.HLP in the PATH
    // directory alone. Reading just the front of the block would lose both.
    Rig rig({"BIG=" + std::string(n, 'x'), "PATH=" + dir.dosPath() + "\\onpath"}, own);
    std::string full;
    EXPECT_TRUE(rig.dos.searchPath("QLB.EXE", full)) << "the own directory follows the variables";
    EXPECT_EQ(full, own);
    EXPECT_TRUE(rig.dos.searchPath("QLB.HLP", full)) << "PATH comes after the big variable";
    EXPECT_EQ(full, dir.dosPath() + "\\onpath\\QLB.HLP");
  }
}

TEST_F(SearchPathTest, ABlockWithoutTheEndOfItsVariablesFindsOnlyTheNameAsGiven) {
  class Unended final : public Environment {
   public:
    // The returned text has no NUL, neither after the variable nor to close the list. Neither an
    // own name nor PATH is taken from such a block, so \nowhere is not tried even though it is
    // plainly there.
    std::string environmentBlock() override { return "PATH=\\nowhere"; }
    std::string currentDirectory() override { return "."; }
    std::optional<CountryRecord> countryRecord() override { return std::nullopt; }
  } environment;
  VirtualClock clock;
  posix::PosixFileSystem real;
  FaultyFileSystem files{real};
  DriveMap drives;
  DosServices dos{environment, clock, files, drives};
  std::string full;
  EXPECT_FALSE(dos.searchPath("QLB.EXE", full));
  EXPECT_EQ(full, "QLB.EXE");
  EXPECT_EQ(files.openedPaths(), (std::vector<std::string>{"QLB.EXE"}));
}

TEST_F(SearchPathTest, FindsTheOwnDirectoryThroughALongLinuxPath) {
  // Well past the 100 bytes a DOS path could take: Linux install paths are longer.
  std::string nested;
  while (dir.dosPath().size() + nested.size() < 200) nested += "/directory-with-a-long-name";
  // The nested path starts with a slash, which is dropped here because write takes a name relative
  // to the directory. Each round added 27 characters until the total reached at least 200.
  dir.write(nested.substr(1) + "/qlb");
  std::string dosNested = nested;
  std::replace(dosNested.begin(), dosNested.end(), '/', '\\');
  Rig rig({}, dir.dosPath() + dosNested + "\\qlb");
  std::string full;
  EXPECT_TRUE(rig.dos.searchPath("qlb", full));
  EXPECT_EQ(full, dir.dosPath() + dosNested + "\\qlb");
}

TEST_F(SearchPathTest, AnOwnNameWithoutItsEndWithinTheLimitIsNotTried) {
  // The leading backslash and the \qlb at the end make the name five characters longer than the
  // limit. It is then treated as absent rather than cut, since a cut name would point to some
  // other directory. PATH is not set, so one open remains.
  Rig rig({}, "\\" + std::string(DosServices::kOwnFileNameLimit, 'p') + "\\qlb");
  std::string full;
  EXPECT_FALSE(rig.dos.searchPath("qlb", full));
  EXPECT_EQ(rig.files.openedPaths(), (std::vector<std::string>{"qlb"}));
}

TEST_F(SearchPathTest, AnOwnNameWithoutDirectoryLooksForTheBareName) {
  Rig rig({}, "qlb");
  std::string full;
  EXPECT_FALSE(rig.dos.searchPath("QLB.EXE", full));
  // An own name without a backslash has an empty directory part, so the second attempt uses the
  // bare name again and the same path is opened twice.
  EXPECT_EQ(rig.files.openedPaths(), (std::vector<std::string>{"QLB.EXE", "QLB.EXE"}));
}

// The program's own file is the one the system started, whatever a file of
// its name in the current directory (searched first) or on PATH may be.
TEST_F(SearchPathTest, TheOwnFileIsTheRunningOneNotADecoyInTheCurrentDirectory) {
  TempDirectory installed;
  installed.write("bin/qlb");
  dir.write("qlb", "decoy");
  dir.write("bin/qlb", "decoy on PATH");
  // Three files named qlb compete: the installed one, one in the working directory and one on
  // PATH. Only the installed one is named by the environment as the running program.
  Rig rig({"PATH=" + dir.dosPath() + "\\bin"}, installed.dosPath() + "\\bin\\qlb");
  std::string full;
  EXPECT_TRUE(rig.dos.findOwnFile("qlb", full));
  EXPECT_EQ(full, installed.dosPath() + "\\bin\\qlb");
  EXPECT_TRUE(rig.dos.searchPath("qlb", full)) << "the search itself still finds the name as given first";
  EXPECT_EQ(full, "qlb");
}

// Without a running file to go by, the search answers.
TEST_F(SearchPathTest, WithoutAnOwnFileThatOpensTheSearchAnswers) {
  dir.write("bin/qlb");
  for (const std::string& own : {std::string("\\nowhere\\qlb"), std::string(),
                                 "\\" + std::string(DosServices::kOwnFileNameLimit, 'p') + "\\qlb"}) {
    SCOPED_TRACE(own);
    // None of these own names leads to a file that opens, one of them because it passes
    // kOwnFileNameLimit. The result must then be the same as from searchPath, here the copy on
    // PATH.
    Rig rig({"PATH=" + dir.dosPath() + "\\bin"}, own);
    std::string full;
    EXPECT_TRUE(rig.dos.findOwnFile("qlb", full));
    EXPECT_EQ(full, dir.dosPath() + "\\bin\\qlb");
  }
}

// --- Files -------------------------------------------------------------------------

class DosFileTest : public ::testing::Test {
 protected:
  TempDirectory dir;
  Rig rig;
  // Returns a full host path. With no C: mapped, DosServices passes such a name on unchanged, so
  // most tests of this class can use real files without setting up a drive.
  std::string path(const std::string& name) const { return dir.file(name); }
};

// A name without a drive is a DOS name on the current drive C:, found in any
// case as the drive's own names are, not a host name taken as typed.
TEST_F(DosFileTest, ANameWithoutADriveIsFoundOnTheCurrentDriveInAnyCase) {
  dir.write("UPPER.CMT", "comments");
  // Mapping C: to the temporary directory is what makes the bare names below land there; the
  // host's own lookup would tell upper and lower case apart.
  rig.drives.map(3, std::make_unique<disk::HostDirectoryDrive>(dir.path()));
  for (const char* name : {"upper.cmt", "Upper.Cmt", "UPPER.CMT", "C:\\upper.cmt"}) {
    SCOPED_TRACE(name);
    DosFile in = rig.dos.openForReading(name);
    EXPECT_EQ(rig.dos.takeIoResult(), 0);
    std::vector<std::uint8_t> buffer(8);
    EXPECT_EQ(rig.dos.readBytes(in, buffer), 8u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "comments");
    rig.dos.closeFile(in);
  }
}

TEST_F(DosFileTest, WrittenBytesReadBack) {
  DosFile out = rig.dos.createFile(path("QLB.DEF"));
  ASSERT_TRUE(out.isOpen());
  EXPECT_EQ(rig.dos.writeBytes(out, bytes("0123456789")), 10u);
  rig.dos.closeFile(out);
  EXPECT_FALSE(out.isOpen());
  EXPECT_EQ(rig.dos.takeIoResult(), 0);

  DosFile in = rig.dos.openForReading(path("QLB.DEF"));
  std::vector<std::uint8_t> buffer(6);
  EXPECT_FALSE(rig.dos.endOfFile(in));
  EXPECT_EQ(rig.dos.readBytes(in, buffer), 6u);
  // The count is the sign of a short read: the buffer has room for six, four bytes are left of the
  // ten, and no error is pending at the end of the test.
  EXPECT_EQ(rig.dos.readBytes(in, buffer), 4u) << "a short read at the end";
  EXPECT_TRUE(rig.dos.endOfFile(in));
  // Seeking back from the end makes the file readable again: from offset 8 there are two bytes
  // left, '8' and '9'.
  rig.dos.seekFile(in, 8);
  EXPECT_EQ(rig.dos.readBytes(in, buffer), 2u);
  EXPECT_EQ(buffer[0], '8');
  rig.dos.closeFile(in);
  EXPECT_EQ(rig.dos.takeIoResult(), 0);
}

TEST_F(DosFileTest, AFailedOpenLeavesItsCodeAndLaterCallsFailSafely) {
  DosFile file = rig.dos.openForReading(path("MISSING.TXT"));
  EXPECT_FALSE(file.isOpen());
  std::vector<std::uint8_t> buffer(4);
  // Reading from a file that never opened is an error of its own, but the 2 from the failed open
  // is already pending and stays.
  EXPECT_EQ(rig.dos.readBytes(file, buffer), 0u);
  EXPECT_EQ(rig.dos.takeIoResult(), 2) << "the first error stays pending";
  EXPECT_EQ(rig.dos.takeIoResult(), 0) << "taking clears it";

  EXPECT_EQ(rig.dos.writeBytes(file, bytes("x")), 0u);
  EXPECT_EQ(rig.dos.takeIoResult(), 103);
  EXPECT_TRUE(rig.dos.endOfFile(file)) << "a reading loop ends";
  EXPECT_EQ(rig.dos.takeIoResult(), 103);
  std::string line = "x";
  EXPECT_FALSE(rig.dos.readLine(file, line));
  EXPECT_EQ(line, "");
  // Three calls on the closed file, starting with readLine above, are covered by one takeIoResult,
  // which returns 103 once for all of them.
  rig.dos.seekFile(file, 0);
  rig.dos.closeFile(file);
  EXPECT_EQ(rig.dos.takeIoResult(), 103);

  // A missing directory gives 3, where a missing file in an existing directory gave 2.
  DosFile deep = rig.dos.createFile(path("NODIR/X.TXT"));
  EXPECT_EQ(rig.dos.takeIoResult(), 3);
  DosFile image = rig.dos.createFile("B:\\X.TXT");
  EXPECT_EQ(rig.dos.takeIoResult(), 3) << "B: is no host directory";
}

TEST_F(DosFileTest, ALaterSuccessDoesNotClearAPendingError) {
  dir.write("DATA.BIN", "abcdef");
  DosFile file = rig.dos.openForReading(path("DATA.BIN"));
  // The fault hits one read. The seek and the read after it succeed, yet 154 stays pending, so a
  // caller may run a series of calls and check once at the end.
  rig.files.failNext(FileCall::Read, 154);
  std::vector<std::uint8_t> buffer(3);
  EXPECT_EQ(rig.dos.readBytes(file, buffer), 0u);
  rig.dos.seekFile(file, 0);
  EXPECT_EQ(rig.dos.readBytes(file, buffer), 3u);
  // A second failure does not replace the first. Its 156 is dropped, which is why the second
  // takeIoResult below gives 0.
  rig.files.failNext(FileCall::Seek, 156);
  rig.dos.seekFile(file, 1);
  EXPECT_EQ(rig.dos.takeIoResult(), 154);
  EXPECT_EQ(rig.dos.takeIoResult(), 0);
}

TEST_F(DosFileTest, FaultsOfEachCallArrivePending) {
  struct FaultCase {
    FileCall call;
    int code;
  };
  for (const auto& c : std::vector<FaultCase>{{FileCall::Create, 150},
                                               {FileCall::Write, 101},
                                               {FileCall::AtEnd, 100},
                                               {FileCall::Close, 101}}) {
    // Removes a fault that an earlier round may have left unused, so each round fails in one
    // place.
    rig.files.clearFaults();
    rig.files.failNext(c.call, c.code);
    // Every round runs the same four calls, with the fault in one of them. When the create fails,
    // the later calls work on a file that is not open, and their own errors must not displace the
    // 150.
    DosFile file = rig.dos.createFile(path("F.TXT"));
    rig.dos.writeBytes(file, bytes("abc"));
    const bool end = rig.dos.endOfFile(file);
    if (c.call == FileCall::AtEnd) {
      EXPECT_TRUE(end) << "a failed test reads as the end";
    }
    rig.dos.closeFile(file);
    EXPECT_EQ(rig.dos.takeIoResult(), c.code) << static_cast<int>(c.call);
  }
}

TEST_F(DosFileTest, AFullDiskShortensWritesAndRecordsReportIt) {
  DosFile file = rig.dos.createFile(path("COMMENTS.QLB"));
  // The space is limited to ten bytes after the file is made: the first write takes eight, the
  // second gets the remaining two of its eight, and the record gets none.
  rig.files.setDiskSpace(10);
  EXPECT_EQ(rig.dos.writeBytes(file, bytes("12345678")), 8u);
  EXPECT_EQ(rig.dos.writeBytes(file, bytes("12345678")), 2u);
  EXPECT_EQ(rig.dos.takeIoResult(), 0) << "a short write is no error; the count tells";
  // Records are all or nothing to the caller, so the same shortage that writeBytes reports through
  // its count becomes an error here.
  EXPECT_EQ(rig.dos.writeRecord(file, bytes("record")), 0u);
  EXPECT_EQ(rig.dos.takeIoResult(), 101) << "a record written only in part is a write error";
  rig.dos.closeFile(file);
  EXPECT_EQ(fs::file_size(path("COMMENTS.QLB")), 10u);
}

// A replacement writes beside the old file and takes its place only at the
// commit; a C: path resolves against the current directory's host path.
TEST_F(DosFileTest, AReplacementTakesThePlaceOfTheOldFileOnlyAtTheCommit) {
  dir.write("QLB.DEF", "old");
  DosFile file = rig.dos.createReplacement(path("QLB.DEF"));
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(rig.dos.writeBytes(file, bytes("new bytes")), 9u);
  std::ifstream before(path("QLB.DEF"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "old") << "untouched until the commit";
  rig.dos.commitReplacement(file);
  EXPECT_EQ(rig.dos.takeIoResult(), 0);
  EXPECT_FALSE(file.isOpen());
  std::ifstream after(path("QLB.DEF"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), "new bytes");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file";
  // Without the flush, a crash after the rename could leave the new name on a file whose bytes had
  // not reached the disk.
  EXPECT_EQ(rig.files.calls(FileCall::Flush), 1) << "flushed before the rename";
}

// Files and links of the names a temporary file used to have, or might be
// guessed to have, are never opened, followed or removed.
TEST_F(DosFileTest, AReplacementTouchesNothingBesideTheFile) {
  dir.write("QLB.DEF", "old");
  dir.write("QLB.DEF.tmp", "the user's own file");
  dir.write("victim", "the victim's bytes");
  fs::create_symlink("victim", path("NOTES.CMT.tmp"));
  fs::create_symlink("victim", path(".NOTES.CMT.tmp"));
  // QLB.DEF exists beforehand and NOTES.CMT does not, so this covers replacing a file as well as
  // creating one.
  for (const std::string name : {"QLB.DEF", "NOTES.CMT"}) {
    DosFile file = rig.dos.createReplacement(path(name));
    rig.dos.writeBytes(file, bytes("new"));
    rig.dos.commitReplacement(file);
    EXPECT_EQ(rig.dos.takeIoResult(), 0) << name;
  }
  std::ifstream user(path("QLB.DEF.tmp"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(user), {}), "the user's own file");
  std::ifstream victim(path("victim"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "the victim's bytes");
  EXPECT_TRUE(fs::is_symlink(path("NOTES.CMT.tmp")));
  EXPECT_TRUE(fs::is_symlink(path(".NOTES.CMT.tmp")));
  // The six entries are the five made above plus the new NOTES.CMT; a seventh would be a leftover
  // temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 6);
}

// An empty name names no file; nothing is made where a name without a drive
// would land.
TEST(DosReplacementTest, AnEmptyNameIsFileNotFound) {
  TempWorkingDirectory cwd;
  Rig rig;
  DosFile file = rig.dos.createReplacement("");
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(rig.dos.takeIoResult(), dos::kFileNotFound);
  rig.dos.commitReplacement(file);
  EXPECT_EQ(rig.dos.takeIoResult(), dos::kFileNotOpen);
  // An iterator over an empty directory equals the end iterator, so this shows that neither call
  // left a file behind.
  EXPECT_EQ(fs::directory_iterator(cwd.directory().path()), fs::directory_iterator());
}

TEST_F(DosFileTest, AnAbandonedOrFailedReplacementLeavesTheOldFile) {
  dir.write("QLB.DEF", "old");
  // No fault: the replacement is abandoned.
  for (const std::optional<FileCall> fault :
       {std::optional<FileCall>(), std::optional(FileCall::Create), std::optional(FileCall::Flush),
        std::optional(FileCall::Rename)}) {
    SCOPED_TRACE(fault ? static_cast<int>(*fault) : -1);
    rig.files.clearFaults();
    if (fault) rig.files.failNext(*fault, 101);
    DosFile file = rig.dos.createReplacement(path("QLB.DEF"));
    // When the create was made to fail, this write goes to a file that is not open; the 101
    // already pending is the code that survives.
    rig.dos.writeBytes(file, bytes("new"));
    if (fault)
      rig.dos.commitReplacement(file);
    else
      rig.dos.abandonReplacement(file);
    EXPECT_EQ(rig.dos.takeIoResult(), fault ? 101 : 0);
    std::ifstream kept(path("QLB.DEF"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    // One entry means that the temporary file is gone too, whether the replacement was given up or
    // failed at the flush or the rename.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

TEST_F(DosFileTest, RenameAndEraseLeaveTheirResultsPending) {
  dir.write("A.TXT", "a");
  rig.dos.renameFile(path("A.TXT"), path("B.TXT"));
  EXPECT_EQ(rig.dos.takeIoResult(), 0);
  EXPECT_TRUE(fs::exists(path("B.TXT")));
  // A.TXT was renamed away above, so the source is missing and the code is the one for a file not
  // found.
  rig.dos.renameFile(path("A.TXT"), path("C.TXT"));
  EXPECT_EQ(rig.dos.takeIoResult(), 2);
  rig.dos.eraseFile(path("B.TXT"));
  EXPECT_EQ(rig.dos.takeIoResult(), 0);
  EXPECT_FALSE(fs::exists(path("B.TXT")));
  rig.dos.renameFile("B:\\X.TXT", path("D.TXT"));
  EXPECT_EQ(rig.dos.takeIoResult(), 3) << "B: is no host directory";
}

TEST_F(DosFileTest, AShortLastRecordIsAReadError) {
  dir.write("PAGES.QLB", std::string(7, 'r'));
  DosFile file = rig.dos.openForReading(path("PAGES.QLB"));
  std::vector<std::uint8_t> record(4);
  EXPECT_EQ(rig.dos.readRecord(file, record), 4u);
  EXPECT_EQ(rig.dos.takeIoResult(), 0);
  // Seven bytes make one record of four and a rest of three. The count still tells how much
  // arrived, but unlike readBytes, which treats a short count as normal, readRecord leaves 100
  // pending.
  EXPECT_EQ(rig.dos.readRecord(file, record), 3u);
  EXPECT_EQ(rig.dos.takeIoResult(), 100);
}

TEST_F(DosFileTest, OpenForReadingIgnoresTheModeAndRefusesWrites) {
  DosFile exe = rig.dos.openForReading("/proc/self/exe");
  EXPECT_TRUE(exe.isOpen()) << "a running program opens for reading in read/write mode";
  EXPECT_EQ(rig.dos.writeBytes(exe, bytes("x")), 0u);
  EXPECT_EQ(rig.dos.takeIoResult(), 5);
}

TEST_F(DosFileTest, ReadLineSplitsAtLineFeedsAndDropsCarriageReturns) {
  const std::string longLine(300, 'L');
  std::string text = "one\r\ntwo\n\n" + longLine + "\r\n";
  // The text so far is 312 bytes: 10 for the three short lines and 302 for the long one. The
  // padding of 199 brings it to 511, so the carriage return is the last byte of the first 512 and
  // its line feed is the first byte of the next 512.
  text += std::string(511 - text.size(), 'p') + "\r\nafter boundary\nlast";
  dir.write("MANUAL.PRN", text);
  DosFile file = rig.dos.openForReading(path("MANUAL.PRN"));
  std::vector<std::string> lines;
  std::string line;
  // The limit of ten ends the loop if endOfFile never turns true. The final line has no line feed
  // and still counts as a line, and one more readLine returns false without leaving an error.
  while (!rig.dos.endOfFile(file) && lines.size() < 10) {
    ASSERT_TRUE(rig.dos.readLine(file, line));
    lines.push_back(line);
  }
  EXPECT_FALSE(rig.dos.readLine(file, line));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[1], "two");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], longLine.substr(0, 255)) << "the rest of a long line is skipped";
  EXPECT_EQ(lines[4], std::string(511 - 10 - 302, 'p')) << "a CR at the block's end, its LF in the next";
  EXPECT_EQ(lines[5], "after boundary");
  EXPECT_EQ(lines[6], "last");
  EXPECT_EQ(rig.dos.takeIoResult(), 0);
}

TEST_F(DosFileTest, BytesReadAfterALineComeFromWhereTheLineEnded) {
  dir.write("MIX.TXT", "head\nBODY");
  DosFile file = rig.dos.openForReading(path("MIX.TXT"));
  std::string line;
  ASSERT_TRUE(rig.dos.readLine(file, line));
  std::vector<std::uint8_t> buffer(10);
  // The line took five bytes with its line feed, so the read must begin at BODY, whatever readLine
  // had already fetched beyond that point.
  EXPECT_EQ(rig.dos.readBytes(file, buffer), 4u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4), "BODY");
  EXPECT_TRUE(rig.dos.endOfFile(file));

  DosFile both = rig.dos.createFile(path("RW.TXT"));
  rig.dos.writeBytes(both, bytes("first\nsecond\n"));
  rig.dos.seekFile(both, 0);
  ASSERT_TRUE(rig.dos.readLine(both, line));
  // The write has to start at offset 6, just after "first\n". It covers the six letters of
  // "second" and leaves the final line feed in place. A write at a position moved on by reading
  // ahead would land at the end of the file.
  rig.dos.writeBytes(both, bytes("SECOND"));
  rig.dos.closeFile(both);
  std::ifstream in(path("RW.TXT"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first\nSECOND\n");
  EXPECT_EQ(rig.dos.takeIoResult(), 0);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Real files, but no directory may be written: an installed program's
// directory as an ordinary user meets it.
class UnwritableDirectories final : public FileSystem {
 public:
  std::unique_ptr<File> open(const std::string& p, FileAccess a, int& r) override { return real.open(p, a, r); }
  std::unique_ptr<File> create(const std::string& p, int& r) override { return real.create(p, r); }
  int rename(const std::string& f, const std::string& t) override { return real.rename(f, t); }
  int remove(const std::string& p) override { return real.remove(p); }
  std::string resolveLinks(const std::string& p) override { return real.resolveLinks(p); }
  // The one answer that is not passed on to the real file system. The outcome therefore does not
  // depend on the rights of the user who runs the tests.
  bool directoryWritable(const std::string&) override { return false; }
  int makeDirectories(const std::string& p) override { return real.makeDirectories(p); }
  posix::PosixFileSystem real;
};

// The program installed as PREFIX/bin/qlb with PREFIX/share/quillabel beside
// bin, and a configuration directory.
struct Installed {
  // The root comes first because the two names after it are built from it. The configuration
  // directory is only named here, not made, so a test decides whether it exists.
  TempDirectory root;
  std::string program = root.dosPath() + "\\bin\\qlb";
  std::string configHome = root.file("config");
  Installed() {
    root.write("bin/qlb");
    root.write("share/quillabel/qlb.prn");
    root.write("share/quillabel/qlb.hlp");
    // The help file exists in both places, with this copy beside the program; qlb.prn is in the
    // shared directory alone. That difference is what tells the search order apart.
    root.write("bin/qlb.hlp");
  }
};

TEST(CompanionFilesTest, BesideTheProgramFirstThenItsShareDirectory) {
  Installed installed;
  FixedEnvironment environment;
  VirtualClock clock;
  posix::PosixFileSystem files;
  DriveMap drives;
  DosServices dos(environment, clock, files, drives);
  const std::string bin = installed.root.dosPath() + "\\bin\\";
  EXPECT_EQ(dos.companionFileName(installed.program, "hlp"), bin + "qlb.hlp") << "beside the program wins";
  const std::string shared = dos.companionFileName(installed.program, "prn");
  // The shared file is named by way of the program's directory, with a step up in the middle; the
  // fileExists check shows that such a name can be opened.
  EXPECT_EQ(shared, bin + "..\\share\\quillabel\\qlb.prn");
  EXPECT_TRUE(dos.fileExists(shared));
  EXPECT_EQ(dos.companionFileName(installed.program, "ins"), bin + "qlb.ins") << "missing: named beside the program";
  EXPECT_EQ(dos.companionFileName("", "prn"), "");
}

TEST(CompanionFilesTest, SettingsUnderTheConfigurationDirectoryWhenThereOrWhenTheProgramsCannotBeWritten) {
  Installed installed;
  const std::string beside = installed.root.dosPath() + "\\bin\\qlb.def";
  const std::string configured = installed.configHome + "/quillabel/qlb.def";
  VirtualClock clock;
  DriveMap drives;
  struct Case {
    std::vector<std::string> variables;
    bool writable;
    bool configuredExists;
    std::string expected;
  };
  const std::string home = installed.root.file("home");
  // The configured file is chosen if it already exists or if the program's directory cannot be
  // written; otherwise the settings stay beside the program. The configuration directory comes
  // from XDG_CONFIG_HOME, or from .config under HOME if the former is missing or has no value.
  for (const Case& c : std::vector<Case>{
           {{"XDG_CONFIG_HOME=" + installed.configHome}, true, false, beside},
           {{"XDG_CONFIG_HOME=" + installed.configHome}, false, false, configured},
           {{"XDG_CONFIG_HOME=" + installed.configHome}, true, true, configured},
           {{"HOME=" + home}, false, false, home + "/.config/quillabel/qlb.def"},
           {{"XDG_CONFIG_HOME=", "HOME=" + home}, false, false, home + "/.config/quillabel/qlb.def"},
           {{}, false, false, beside},  // nowhere else to go
       }) {
    SCOPED_TRACE(c.expected + (c.writable ? " writable" : " read-only"));
    if (c.configuredExists) installed.root.write("config/quillabel/qlb.def");
    FixedEnvironment environment(c.variables);
    posix::PosixFileSystem writable;
    UnwritableDirectories readOnly;
    // The cast gives both arms of the conditional the common base type, without which the two
    // unrelated classes would not compile together. Both objects live until the end of the round,
    // longer than the dos that uses one of them.
    FileSystem& files = c.writable ? static_cast<FileSystem&>(writable) : readOnly;
    DosServices dos(environment, clock, files, drives);
    EXPECT_EQ(dos.settingsFileName(installed.program), c.expected);
    // Clears a settings file made in this round, so that it cannot decide a later one. Removing a
    // directory that is not there is no error.
    fs::remove_all(installed.configHome);
  }
}

TEST(CompanionFilesTest, MakeDirectoryForMakesTheMissingDirectoriesOnce) {
  TempDirectory root;
  FixedEnvironment environment;
  VirtualClock clock;
  posix::PosixFileSystem files;
  DriveMap drives;
  DosServices dos(environment, clock, files, drives);
  // None of the three directories exists yet. The last part is the file's name, and no directory
  // is made for it.
  const std::string name = root.file("a/b/quillabel/qlb.def");
  dos.makeDirectoryFor(name);
  EXPECT_EQ(dos.takeIoResult(), 0);
  EXPECT_TRUE(fs::is_directory(root.file("a/b/quillabel")));
  // A new directory is open to its owner alone, with nothing for group or others. The mask leaves
  // just the nine permission bits in the comparison.
  EXPECT_EQ(fs::status(root.file("a/b/quillabel")).permissions() & fs::perms::all, fs::perms::owner_all);
  dos.makeDirectoryFor(name);
  EXPECT_EQ(dos.takeIoResult(), 0) << "a directory already there is no failure";
  // A plain file now has the name that the next call needs for a directory. The check asks for
  // some error and does not fix which one.
  root.write("file");
  dos.makeDirectoryFor(root.file("file/qlb.def"));
  EXPECT_NE(dos.takeIoResult(), 0) << "a file in the way";
}

}  // namespace
}  // namespace platform
