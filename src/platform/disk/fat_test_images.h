// Test support for the drive tests: temporary directories, host files with
// given times, FAT images made and inspected with mtools and dosfstools, and
// readers of what those tools print.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/testing/temp_directory.h"

namespace platform::disk::testing {

using platform::testing::TempDirectory;

struct ToolRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs commandLine with /bin/sh, MTOOLS_SKIP_CHECK=1 in its environment.
ToolRun runShell(const std::string& commandLine);
std::string shellQuoted(std::string_view text);

// The tools the drive tests need that cannot be found; empty when all are there.
std::string missingTools();

// Runs "tool -i image arguments" (arguments are passed to the shell as written).
ToolRun mtools(const std::string& tool, const std::string& image, const std::string& arguments);
// mformat -C -i image -f size :: (size 160, 180, 320, 360, 720, 1200, 1440, 2880).
ToolRun formatImage(const std::string& image, int sizeInKilobytes);

// A host file with the contents; its modification time set to touchDate
// ("2001-02-03 04:05:06", local time) unless that is empty.
void writeHostFile(const std::string& path, std::string_view contents, const std::string& touchDate = "");

std::vector<std::uint8_t> readFileBytes(const std::string& path);
std::vector<std::uint8_t> readFileBytes(const std::string& path, std::uint64_t offset, std::size_t count);
void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void patchFile(const std::string& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes);

// The offset of the first 32-byte directory slot at or after from (on a 32-byte
// boundary) whose 11 name bytes are name11; npos when there is none.
std::size_t findSlot(const std::vector<std::uint8_t>& image, std::string_view name11, std::size_t from = 0);

// One line of `mdir -a`.
struct MdirEntry {
  std::string name;  // NAME.EXT as DOS would write it
  bool isDirectory = false;
  std::uint32_t size = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  std::string longName;
};

struct MdirListing {
  bool hasLabel = false;
  std::string label;  // as mdir prints it: the 11 characters, trailing blanks dropped
  std::vector<MdirEntry> entries;
  std::int64_t bytesFree = -1;
};
MdirListing parseMdir(const std::string& output);

// The attributes `mattrib` prints, by the path it prints ("::/DIR/FILE.TXT"):
// 0x20 archive, 0x04 system, 0x02 hidden, 0x01 read-only.
std::map<std::string, std::uint8_t> parseMattrib(const std::string& output);

// The "key: value" and key=value lines of `minfo`.
std::map<std::string, std::string> parseMinfo(const std::string& output);

// What `fsck.fat -n -v` reports of the layout, in bytes.
struct FsckFigures {
  std::uint64_t fatOffset = 0;
  std::uint64_t rootOffset = 0;
  std::uint64_t dataOffset = 0;
  std::uint64_t clusterBytes = 0;
  std::uint64_t dataClusters = 0;
  std::uint64_t dataBytes = 0;
  std::uint64_t usedClusters = 0;
  bool found = false;  // all the figures above were printed
};
FsckFigures parseFsck(const std::string& output);

// The packed DOS date and time of a moment, worked out independently of the
// code under test: date (year - 1980) << 9 | month << 5 | day in the high
// word, time hour << 11 | minute << 5 | second / 2 in the low word.
std::uint32_t packed(int year, int month, int day, int hour, int minute, int second);

// Whether name is an alias of the form given, where "#" stands for the
// number: one or more digits, the first not 0 ("LONGFI~#.TXT").
bool isAliasOf(const std::string& name, std::string_view form);

// Walks the tree as the catalogue does and as `mdir -/` lists it: each
// directory's listing whole (the label left out), then down the subdirectory
// names it returned (names starting with "." skipped). The first non-zero
// code, or 0; listed collects the entries when given, listings counts the
// directories listed. The walk has a bound of its own (10,000 listings, 64
// levels) so that a fault in the drive fails the test instead of hanging it.
int walkTree(Drive& drive, std::vector<DirectoryEntry>* listed = nullptr, int* listings = nullptr);

// The access modes (O_RDONLY, O_WRONLY or O_RDWR) of this process's open
// descriptors on the file at path, in descriptor order.
std::vector<int> accessModesOn(const std::string& path);

// Fails the test that uses it when a tool is missing, naming the tools.
class FatToolsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  TempDirectory temp_;
};

}  // namespace platform::disk::testing
