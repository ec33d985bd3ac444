#include "platform/disk/host_directory_drive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/disk/fat_test_images.h"
#include "platform/testing/child_process.h"

namespace platform::disk {
namespace {

using testing::packed;
using testing::writeHostFile;

class HostDirectoryDriveTest : public ::testing::Test {
 protected:
  std::string at(const std::string& relative) const { return temp_.file(relative); }
  void makeDirectory(const std::string& relative) { std::filesystem::create_directories(at(relative)); }
  void touch(const std::string& relative, const std::string& date) {
    ASSERT_EQ(testing::runShell("touch -d '" + date + "' " + testing::shellQuoted(at(relative))).exitCode, 0);
  }

  std::vector<DirectoryEntry> list(const std::vector<std::string>& path) {
    std::vector<DirectoryEntry> entries;
    EXPECT_EQ(drive_.readDirectory(path, entries), 0);
    return entries;
  }

  static std::vector<std::string> names(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> result;
    for (const DirectoryEntry& e : entries) result.push_back(e.name);
    return result;
  }

  testing::TempDirectory temp_;
  HostDirectoryDrive drive_{temp_.path()};
};

TEST_F(HostDirectoryDriveTest, ListsByHostNameWithAliasesForWhatIsNoShortName) {
  for (const char* name : {"README.TXT", "readme.txt", "Long File Name.text", "a.b.c", ".hidden", "NOEXT",
                           "UPPER.TOOLONG"}) {
    writeHostFile(at(name), "x");
  }
  makeDirectory("Sub Dir");
  const std::vector<DirectoryEntry> root = list({});
  // Byte order of the host names: ".hidden" "Long..." "NOEXT" "README.TXT" "Sub Dir" "UPPER..." "a.b.c" "readme.txt";
  // "readme.txt" cannot show as README.TXT, which is taken.
  const char* forms[] = {"HIDDEN~#", "LONGFI~#.TEX", "NOEXT", "README.TXT", "SUBDIR~#", "UPPER~#.TOO", "AB~#.C", "README~#.TXT"};
  ASSERT_EQ(root.size(), std::size(forms));
  for (std::size_t i = 0; i < root.size(); ++i) EXPECT_TRUE(testing::isAliasOf(root[i].name, forms[i])) << root[i].name;
  EXPECT_EQ(root[0].attributes, 0x02) << "a name starting with a dot is hidden";
  EXPECT_EQ(root[3].attributes, 0x00);
  EXPECT_EQ(root[4].attributes, 0x10);
  EXPECT_EQ(root[3].size, 1u);
  EXPECT_EQ(root[4].size, 0u);
}

// Host names are UTF-8; the listing shows them in code page 437 ("#" for an
// alias's number). Each listed name, and its lower case, leads back to the
// host file.
TEST_F(HostDirectoryDriveTest, ListsHostNamesByCharacterInCodePage437) {
  struct Case {
    std::vector<std::string> host;  // made in an empty root, listed in byte order
    std::vector<std::string> dos;
  };
  const std::vector<Case> cases = {
      {{"caf\xC3\xA9.txt"}, {"CAF\x90.TXT"}},                    // café.txt: CAFÉ.TXT
      {{"\xC3\xBC" "ber.doc"}, {"\x9A" "BER.DOC"}},                // über.doc: ÜBER.DOC
      {{"Cr\xC3\xA8me.txt"}, {"CR\x8A" "ME.TXT"}},                 // Crème: è has no capital there
      {{"\xCE\xA3.txt"}, {"\xE4.TXT"}},                           // Σ.txt
      {{"\xE6\x97\xA5\xE6\x9C\xAC.txt"}, {"__~#.TXT"}},           // 日本.txt: no such characters
      {{"caf\xE9.txt"}, {"CAF_~#.TXT"}},                          // Latin-1 é: not UTF-8
      {{"\xC3\xA9t\xC3\xA9 2024.txt"}, {"\x90T\x90" "202~#.TXT"}},  // été 2024.txt: too long
      // café.txt and CAFÉ.TXT fold to one name: the first in byte order
      // takes it, the other gets an alias.
      {{"CAF\xC3\x89.TXT", "caf\xC3\xA9.txt"}, {"CAF\x90.TXT", "CAF\x90~#.TXT"}},
      {{"Caf\xC3\xA9.txt", "caf\xC3\xA9.TXT"}, {"CAF\x90.TXT", "CAF\x90~#.TXT"}},
      // Plain CAFE.TXT is another name.
      {{"CAFE.TXT", "caf\xC3\xA9.txt"}, {"CAFE.TXT", "CAF\x90.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host.front());
    std::filesystem::remove_all(temp_.path());
    std::filesystem::create_directory(temp_.path());
    for (const std::string& name : c.host) writeHostFile(at(name), name);
    const std::vector<DirectoryEntry> root = list({});
    ASSERT_EQ(root.size(), c.dos.size());
    for (std::size_t i = 0; i < root.size(); ++i) {
      EXPECT_TRUE(testing::isAliasOf(root[i].name, c.dos[i])) << root[i].name;
      std::string lower = root[i].name;
      for (char& ch : lower) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch == '\x90') ch = '\x82';  // É, é
      }
      for (const std::string& typed : {root[i].name, lower}) {
        std::string host;
        ASSERT_EQ(drive_.hostPathFor("\\" + typed, host), 0);
        EXPECT_EQ(host, at(c.host[i])) << typed;
      }
    }
  }
}

// A directory of an accented name is listed, and entered, by its code page
// 437 name in either case.
TEST_F(HostDirectoryDriveTest, ADirectoryOfAnAccentedNameIsEnteredByItsListedName) {
  makeDirectory("Caf\xC3\xA9/\xC3\x9C" "bersicht");
  writeHostFile(at("Caf\xC3\xA9/\xC3\x9C" "bersicht/men\xC3\xBC.txt"), "x");
  EXPECT_EQ(names(list({})), (std::vector<std::string>{"CAF\x90"}));
  for (const char* typed : {"CAF\x90", "caf\x82"}) {
    const std::vector<std::string> cafe = names(list({typed}));
    ASSERT_EQ(cafe.size(), 3u) << typed;
    EXPECT_TRUE(testing::isAliasOf(cafe[2], "\x9A" "BERSI~#")) << cafe[2];
  }
  const std::string inner = names(list({"CAF\x90"}))[2];
  EXPECT_EQ(names(list({"caf\x82", inner})), (std::vector<std::string>{".", "..", "MEN\x9A.TXT"}));
  std::string host;
  ASSERT_EQ(drive_.hostPathFor("\\CAF\x90\\" + inner + "\\men\x81.txt", host), 0);
  EXPECT_EQ(host, at("Caf\xC3\xA9/\xC3\x9C" "bersicht/men\xC3\xBC.txt"));
}

TEST_F(HostDirectoryDriveTest, SubdirectoriesStartWithDotEntriesAndResolveByAlias) {
  makeDirectory("Sub Dir/inner");
  writeHostFile(at("Sub Dir/inner/file.txt"), "abc");
  writeHostFile(at("Sub Dir/inner/long name.txt"), "abc");
  const std::string sub = list({})[0].name;
  ASSERT_TRUE(testing::isAliasOf(sub, "SUBDIR~#")) << sub;
  std::string lower = sub;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::vector<std::string>& path : {std::vector<std::string>{sub, "INNER"}, std::vector<std::string>{lower, "Inner"}}) {
    const std::vector<DirectoryEntry> inner = list(path);
    ASSERT_EQ(inner.size(), 4u);
    EXPECT_EQ(names(inner)[0], ".");
    EXPECT_EQ(names(inner)[1], "..");
    EXPECT_EQ(names(inner)[2], "FILE.TXT");
    EXPECT_TRUE(testing::isAliasOf(inner[3].name, "LONGNA~#.TXT")) << inner[3].name;
    EXPECT_EQ(inner[0].attributes, 0x10);
    EXPECT_EQ(inner[1].attributes, 0x10);
  }
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive_.readDirectory({"Sub Dir"}, entries), 3) << "the host name is not the listed name";
  EXPECT_EQ(drive_.readDirectory({"NOWHERE"}, entries), 3);
  EXPECT_EQ(drive_.readDirectory({sub, "INNER", "FILE.TXT"}, entries), 3) << "a file is no directory";
}

TEST_F(HostDirectoryDriveTest, EveryListingIsFreshAndAReplacedDirectoryIsFoundAgain) {
  makeDirectory("docs/old");
  writeHostFile(at("docs/readme.txt"), "");
  EXPECT_EQ(names(list({"DOCS"})), (std::vector<std::string>{".", "..", "OLD", "README.TXT"}));
  EXPECT_EQ(names(list({"DOCS", "OLD"})), (std::vector<std::string>{".", ".."}));

  writeHostFile(at("docs/NEW.TXT"), "");
  std::filesystem::remove_all(at("docs/old"));
  makeDirectory("docs/old");  // another directory of the same name
  writeHostFile(at("docs/old/IN.TXT"), "");
  EXPECT_EQ(names(list({"DOCS"})), (std::vector<std::string>{".", "..", "NEW.TXT", "OLD", "README.TXT"}));
  EXPECT_EQ(names(list({"DOCS", "OLD"})), (std::vector<std::string>{".", "..", "IN.TXT"}));
  std::filesystem::remove_all(at("docs"));
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive_.readDirectory({"DOCS", "OLD"}, entries), 3);
}

TEST_F(HostDirectoryDriveTest, TimesArePackedInLocalTimeAndClampedToTheDosRange) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"2001-02-03 04:05:06", packed(2001, 2, 3, 4, 5, 6)},
      {"2001-02-03 04:05:07", packed(2001, 2, 3, 4, 5, 6)},
      {"1980-01-01 00:00:00", packed(1980, 1, 1, 0, 0, 0)},
      {"1970-01-01 00:00:00", packed(1980, 1, 1, 0, 0, 0)},
      {"1901-12-14 00:00:00", packed(1980, 1, 1, 0, 0, 0)},
      {"2107-12-31 23:59:58", packed(2107, 12, 31, 23, 59, 58)},
      {"2200-06-01 12:00:00", packed(2107, 12, 31, 23, 59, 58)},
  };
  for (const auto& [date, time] : cases) {
    SCOPED_TRACE(date);
    writeHostFile(at("DATED"), "");
    touch("DATED", date);
    const std::vector<DirectoryEntry> root = list({});
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].packedTime, time);
  }
}

TEST_F(HostDirectoryDriveTest, ReadOnlyComesFromTheOwnersWriteBit) {
  writeHostFile(at("LOCKED"), "");
  writeHostFile(at("OPEN"), "");
  ASSERT_EQ(::chmod(at("LOCKED").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(at("OPEN").c_str(), 0244), 0);
  const std::vector<DirectoryEntry> root = list({});
  EXPECT_EQ(root[0].attributes, 0x01);
  EXPECT_EQ(root[1].attributes, 0x00);
}

TEST_F(HostDirectoryDriveTest, LinksAreFollowedAndEachDirectoryIsListedUnderOnePath) {
  testing::TempDirectory outside;
  writeHostFile(outside.file("FAR.TXT"), "");
  makeDirectory("A/B");
  makeDirectory("OTHER");
  writeHostFile(at("OTHER/IN.TXT"), "");
  writeHostFile(at("TARGET.TXT"), "12345");
  ASSERT_EQ(::symlink("../TARGET.TXT", at("A/FILE.LNK").c_str()), 0);
  ASSERT_EQ(::symlink("..", at("A/B/UP").c_str()), 0);         // back to A
  ASSERT_EQ(::symlink(".", at("A/SELF").c_str()), 0);          // A itself
  ASSERT_EQ(::symlink("../../", at("A/B/ROOT").c_str()), 0);   // the drive's root
  ASSERT_EQ(::symlink("../OTHER", at("A/SIDE").c_str()), 0);   // a sibling, listed as OTHER
  ASSERT_EQ(::symlink(outside.path().c_str(), at("A/AWAY").c_str()), 0);  // met under this path only
  ASSERT_EQ(::symlink("nowhere", at("A/DANGLING").c_str()), 0);
  ASSERT_EQ(::mkfifo(at("A/FIFO").c_str(), 0644), 0);

  const std::vector<DirectoryEntry> a = list({"A"});
  ASSERT_EQ(names(a), (std::vector<std::string>{".", "..", "AWAY", "B", "FILE.LNK", "SELF", "SIDE"}));
  EXPECT_EQ(a[4].size, 5u) << "a link to a file reads as the file";
  for (const std::size_t link : {2u, 5u, 6u}) EXPECT_EQ(a[link].attributes, 0x10) << a[link].name << " shows as a directory";
  EXPECT_EQ(names(list({"A", "AWAY"})), (std::vector<std::string>{".", "..", "FAR.TXT"}));
  EXPECT_EQ(names(list({"A", "B"})), (std::vector<std::string>{".", "..", "ROOT", "UP"}));
  for (const std::vector<std::string>& second : {std::vector<std::string>{"A", "B", "UP"}, {"A", "B", "ROOT"},
                                                 {"A", "SELF"}, {"A", "SIDE"}}) {
    SCOPED_TRACE(second.back());
    EXPECT_EQ(names(list(second)), (std::vector<std::string>{".", ".."})) << "listed under another path";
  }
  EXPECT_EQ(names(list({"OTHER"})), (std::vector<std::string>{".", "..", "IN.TXT"}));
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(drive_.readDirectory({"A", "SELF", "B"}, entries), 3) << "nothing lies below a second path";

  // The whole tree is walked, each directory listed once.
  drive_.reset();
  std::vector<DirectoryEntry> walked;
  int listings = 0;
  ASSERT_EQ(testing::walkTree(drive_, &walked, &listings), 0);
  EXPECT_EQ(listings, 9);  // the root, A, AWAY, B, ROOT, UP, SELF, SIDE and OTHER
  EXPECT_EQ(std::count_if(walked.begin(), walked.end(), [](const DirectoryEntry& e) { return e.name == "IN.TXT"; }), 1);
}

// Of a directory and a link to it in one listing, the directory keeps the
// listing whichever is read first and whichever comes first by name.
TEST_F(HostDirectoryDriveTest, ARealDirectoryKeepsItsListingFromALinkBesideIt) {
  makeDirectory("ZREAL");
  writeHostFile(at("ZREAL/IN.TXT"), "");
  ASSERT_EQ(::symlink("ZREAL", at("ALINK").c_str()), 0);
  EXPECT_EQ(names(list({})), (std::vector<std::string>{"ALINK", "ZREAL"}));
  EXPECT_EQ(names(list({"ALINK"})), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(names(list({"ZREAL"})), (std::vector<std::string>{".", "..", "IN.TXT"}));
  drive_.reset();
  EXPECT_EQ(names(list({"ALINK"})), (std::vector<std::string>{".", ".."})) << "after a reset too";
}

// Nine sibling directories, each holding a file and links to all the
// others: a walk lists the nine once each, and the 72 links as directories
// not entered, where following every path would list 986,409 directories.
TEST_F(HostDirectoryDriveTest, AMeshOfLinksBetweenSiblingsListsEachDirectoryOnce) {
  constexpr int kSiblings = 9;
  for (int i = 1; i <= kSiblings; ++i) {
    makeDirectory("D" + std::to_string(i));
    writeHostFile(at("D" + std::to_string(i) + "/FILE" + std::to_string(i) + ".TXT"), "x");
    for (int j = 1; j <= kSiblings; ++j) {
      if (j == i) continue;
      const std::string link = "D" + std::to_string(i) + "/L" + std::to_string(j);
      ASSERT_EQ(::symlink(("../D" + std::to_string(j)).c_str(), at(link).c_str()), 0);
    }
  }
  for (int read = 0; read < 2; ++read) {
    SCOPED_TRACE(read == 0 ? "first read" : "after a reset");
    drive_.reset();
    std::vector<DirectoryEntry> walked;
    int listings = 0;
    ASSERT_EQ(testing::walkTree(drive_, &walked, &listings), 0);
    EXPECT_EQ(listings, 1 + kSiblings + kSiblings * (kSiblings - 1));
    std::vector<std::string> files;
    int links = 0;
    for (const DirectoryEntry& e : walked) {
      if (e.name.starts_with("FILE")) files.push_back(e.name);
      if (e.name.starts_with("L")) {
        ++links;
        EXPECT_EQ(e.attributes, 0x10) << e.name;
      }
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"FILE1.TXT", "FILE2.TXT", "FILE3.TXT", "FILE4.TXT", "FILE5.TXT",
                                               "FILE6.TXT", "FILE7.TXT", "FILE8.TXT", "FILE9.TXT"}));
    EXPECT_EQ(links, kSiblings * (kSiblings - 1));
  }
}

// Makes count empty files in the directory at relative, named by
// name(i), in an order that is not the order of their names.
template <typename Name>
void makeFiles(const std::string& directory, int count, Name name) {
  std::filesystem::create_directories(directory);
  constexpr int kStride = 7919;  // a prime: every i is met once
  for (int k = 0; k < count; ++k) {
    const int i = static_cast<int>((static_cast<long long>(k) * kStride) % count);
    writeHostFile(directory + "/" + name(i), "");
  }
}

std::string numbered(const char* prefix, int i, const char* suffix) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%05d%s", prefix, i, suffix);
  return text;
}

// A directory of more than 8000 entries lists its first 8001 by name, what
// is not listed (a pipe, a link to nothing) not counted; a subdirectory's
// "." and ".." come on top.
TEST_F(HostDirectoryDriveTest, AHugeDirectoryListsItsFirstEntriesAndOneMore) {
  ASSERT_EQ(kMaxListedEntries, 8000u);
  struct Case {
    int files;
    std::size_t listed;
  };
  for (const Case c : {Case{8000, 8000}, Case{8001, 8001}, Case{20000, 8001}}) {
    SCOPED_TRACE(c.files);
    std::filesystem::remove_all(temp_.path());
    makeFiles(at("SUB"), c.files, [](int i) { return numbered("F", i, ".TXT"); });
    ASSERT_EQ(::mkfifo(at("SUB/A.FIFO").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("nowhere", at("SUB/B.LNK").c_str()), 0);
    drive_.reset();
    const std::vector<DirectoryEntry> sub = list({"SUB"});
    ASSERT_EQ(sub.size(), 2 + c.listed);
    for (std::size_t i = 0; i < c.listed; ++i) {
      if (sub[2 + i].name != numbered("F", static_cast<int>(i), ".TXT")) {
        ADD_FAILURE() << "entry " << i << " is " << sub[2 + i].name;
        break;
      }
    }
  }
  // A file left out of the listing still opens by its own name.
  std::string host;
  ASSERT_EQ(drive_.hostPathFor("\\sub\\F19999.TXT", host), 0);
  EXPECT_EQ(host, at("SUB/F19999.TXT"));
}

// Long names that need aliases get them among the names listed: the same
// as in a directory of just those names, and each leads back to its file.
TEST_F(HostDirectoryDriveTest, AliasesInAHugeDirectoryAreChosenAmongTheNamesListed) {
  const auto name = [](int i) { return numbered("Quarterly report ", i, ".text"); };
  makeFiles(at("ALL"), 20000, name);
  makeFiles(at("FIRST"), 8001, name);
  const std::vector<DirectoryEntry> all = list({"ALL"});
  ASSERT_EQ(all.size(), 8003u);
  EXPECT_EQ(names(all), names(list({"FIRST"})));
  for (std::size_t i : {2u, 5000u, 8002u}) {
    std::string host;
    ASSERT_EQ(drive_.hostPathFor("\\ALL\\" + all[i].name, host), 0);
    EXPECT_EQ(host, at("ALL/" + name(static_cast<int>(i - 2)))) << all[i].name;
  }
}

// A directory of 20,000 files of long names is read in a process whose
// address space may grow by 8 MB: room for the 8001 entries listed (some
// 5 MB here), not for the whole directory held at once (some 14).
TEST_F(HostDirectoryDriveTest, AHugeDirectoryIsReadInTheMemoryItsListingNeeds) {
  makeFiles(at("BIG"), 20000, [](int i) { return numbered("a file with a long name, number ", i, ".txt"); });
  const std::string report = platform::testing::inChildProcess([&] {
    if (!platform::testing::limitAddressSpace(std::size_t{8} << 20)) return std::string("no limit");
    std::vector<DirectoryEntry> entries;
    const int result = drive_.readDirectory({"BIG"}, entries);
    return "read " + std::to_string(result) + ", " + std::to_string(entries.size()) + " entries";
  });
  EXPECT_EQ(report, "read 0, 8003 entries");
}

TEST_F(HostDirectoryDriveTest, AnUnreadableDirectoryIsAccessDenied) {
  makeDirectory("OPEN/SHUT");
  ASSERT_EQ(::chmod(temp_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(at("OPEN").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(at("OPEN/SHUT").c_str(), 0000), 0);
  // Root reads every directory, so the drive runs in a child that has given up root.
  EXPECT_EXIT(
      {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(99);
        std::vector<DirectoryEntry> entries;
        const int open = drive_.readDirectory({"OPEN"}, entries);
        const int shut = drive_.readDirectory({"OPEN", "SHUT"}, entries);
        std::_Exit(open == 0 && shut == 5 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(HostDirectoryDriveTest, AVanishedRootIsNotReady) {
  HostDirectoryDrive gone(at("gone"));
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(gone.readDirectory({}, entries), 152);
  EXPECT_EQ(gone.lastFault(), (DriveFault{152, "No such file or directory"}));
  gone.reset();
  EXPECT_EQ(gone.lastFault(), DriveFault{});
  EXPECT_EQ(gone.capacity(), -1);
  EXPECT_EQ(gone.lastFault(), (DriveFault{152, "No such file or directory"}));
  EXPECT_EQ(gone.freeSpace(), -1);
}

// With no descriptor left a directory cannot be opened: code 4 and the
// host's reason; the space figures need none.
TEST_F(HostDirectoryDriveTest, RunningOutOfDescriptorsIsTooManyOpenFiles) {
  if (platform::testing::kSanitizerChecksNeedDescriptors)
    GTEST_SKIP() << "the sanitizers' own checks need descriptors of their own";
  makeDirectory("SUB");
  const std::string report = platform::testing::inChildProcess([&] {
    if (!platform::testing::limitDescriptors(0)) return std::string("no limit");
    std::vector<DirectoryEntry> entries;
    const int root = drive_.readDirectory({}, entries);
    const DriveFault fault = drive_.lastFault();
    return "read " + std::to_string(root) + ": " + std::to_string(fault.code) + " " + fault.reason +
           "; capacity " + (drive_.capacity() > 0 ? "known" : "unknown");
  });
  EXPECT_EQ(report, "read 4: 4 Too many open files; capacity known");
}

// The figures of the file system the test directory is on, as df gives
// them; the bytes used are close to the real ones even when the file system
// is larger than the figures can hold (other tests write to it meanwhile).
TEST_F(HostDirectoryDriveTest, SpaceFiguresAreTheFileSystemsClampedToDos) {
  const testing::ToolRun df =
      testing::runShell("df -B1 --output=size,avail " + testing::shellQuoted(temp_.path()) + " | tail -1");
  ASSERT_EQ(df.exitCode, 0);
  std::istringstream figures(df.output);
  std::uint64_t size = 0;
  std::uint64_t avail = 0;
  ASSERT_TRUE(figures >> size >> avail);
  constexpr std::uint64_t kLargest = 2147483647;
  const std::int64_t capacity = drive_.capacity();
  const std::int64_t free = drive_.freeSpace();
  EXPECT_GE(free, 0);
  EXPECT_LE(free, capacity);
  if (size <= kLargest) {
    EXPECT_EQ(capacity, static_cast<std::int64_t>(size));
  }
  const auto used = static_cast<std::int64_t>(std::min(size - avail, kLargest));
  EXPECT_NEAR(static_cast<double>(capacity - free), static_cast<double>(used), 64.0 * 1024 * 1024);
}

// Used stays right while both figures fit in 2,147,483,647 (C): used is
// the real one up to C, free what is left of C after it.
TEST(ClampedSpaceTest, KeepsTheBytesUsed) {
  constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
  constexpr std::int32_t kC = 2147483647;
  struct Case {
    std::uint64_t capacity, free;
    SpaceFigures expected;
  };
  const Case cases[] = {
      {1457664, 1024, {1457664, 1024}},                                  // a diskette: unchanged
      {kC, 0, {kC, 0}},                                                  // exactly the largest
      {100 * kGiB, 99 * kGiB, {kC, kC - static_cast<std::int32_t>(kGiB)}},  // 1 GiB used on a large disk
      {100 * kGiB, 1 * kGiB, {kC, 0}},                                   // more used than C: nothing free
      {3 * kGiB, 2 * kGiB, {kC, kC - static_cast<std::int32_t>(kGiB)}},
      {100 * kGiB, 100 * kGiB, {kC, kC}},                                // nothing used
      {kC + 1ull, 1, {kC, 0}},                                           // just past C, all but a byte used
  };
  for (const Case& c : cases) {
    const SpaceFigures got = clampedSpace(c.capacity, c.free);
    EXPECT_EQ(got, c.expected) << c.capacity << " " << c.free;
    EXPECT_EQ(static_cast<std::uint64_t>(got.capacity - got.free), std::min<std::uint64_t>(c.capacity - c.free, kC));
  }
}

TEST_F(HostDirectoryDriveTest, HasNoVolumeLabel) {
  std::string label = "x";
  EXPECT_EQ(drive_.findVolumeLabel(label), 18);
  EXPECT_EQ(label, "");
  EXPECT_EQ(drive_.createVolumeLabel("NEW        "), 5);
  EXPECT_EQ(drive_.renameVolumeLabel("NEW        "), 5);
  EXPECT_EQ(drive_.deleteVolumeLabel(), 5);
}

// DOS-form names typed in any case name the host file they stand for.
TEST_F(HostDirectoryDriveTest, HostPathsResolveDosNamesExactFirstThenTheListedNameThenAnyCase) {
  struct Case {
    std::vector<std::string> files;  // made in the root (a "/" makes a subdirectory)
    std::string typed;
    std::string host;  // expected, relative to the root
  };
  const std::vector<Case> cases = {
      {{"comments.txt"}, "\\COMMENTS.TXT", "comments.txt"},
      {{"comments.txt"}, "Comments.Txt", "comments.txt"},
      {{"COMMENTS.TXT", "comments.txt"}, "\\comments.txt", "comments.txt"},
      {{"COMMENTS.TXT", "comments.txt"}, "\\COMMENTS.TXT", "COMMENTS.TXT"},
      {{"COMMENTS.TXT", "comments.txt"}, "\\Comments.txt", "COMMENTS.TXT"},
      // Of two names that differ only in case the first in byte order is
      // the one the listing shows as COMMENTS.TXT.
      {{"comments.txt", "Comments.txt"}, "\\COMMENTS.TXT", "Comments.txt"},
      {{"Meeting Notes.comments"}, "\\MEETING NOTES.COMMENTS", "Meeting Notes.comments"},
      {{"Work/Notes.cmt"}, "\\WORK\\NOTES.CMT", "Work/Notes.cmt"},
      {{"Work/Notes.cmt"}, "work/notes.CMT", "Work/Notes.cmt"},
      {{"Work/Notes.cmt"}, "\\WORK\\NEW.CMT", "Work/NEW.CMT"},
      {{}, "\\NEW.CMT", "NEW.CMT"},
      {{"Work/Notes.cmt"}, "\\WORK\\..\\WORK\\.\\NOTES.CMT", "Work/Notes.cmt"},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::filesystem::remove_all(temp_.path());
    std::filesystem::create_directory(temp_.path());
    for (const std::string& file : c.files) {
      if (file.find('/') != std::string::npos) makeDirectory(file.substr(0, file.find('/')));
      writeHostFile(at(file), "x");
    }
    std::string host;
    ASSERT_EQ(drive_.hostPathFor(c.typed, host), 0);
    EXPECT_EQ(host, c.host.empty() ? temp_.path() : at(c.host));
  }
  // A long name's alias, as the listing shows it, opens the long name.
  writeHostFile(at("Long File Name.text"), "x");
  std::string alias;
  for (const DirectoryEntry& e : list({}))
    if (e.name.find('~') != std::string::npos) alias = e.name;
  std::string host;
  ASSERT_EQ(drive_.hostPathFor("\\" + alias, host), 0);
  EXPECT_EQ(host, at("Long File Name.text"));
  EXPECT_EQ(drive_.hostPathFor("\\..\\X", host), 3) << "nothing above the root";
}

}  // namespace
}  // namespace platform::disk
