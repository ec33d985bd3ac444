/*
 * Runs mtools and dosfstools commands through the shell to make and inspect FAT images, and turns
 * the text they print into structs and maps that tests can compare with a drive's own answers.
 * Commands go through runShell, which hands back exit code and output; the caller passes that
 * output to the parser for the tool. The parsers skip lines they do not recognise and leave absent
 * figures at their defaults. Other helpers read, write and patch file bytes directly, walk a
 * drive's tree, or look at this process's open descriptors. Nothing is remembered between calls,
 * so what lasts is in the files on disk.
 */
#include "platform/disk/fat_test_images.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace platform::disk::testing {
namespace {

std::string trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// stoull throws on text without a number and on values beyond 64 bits, so the callers here make
// sure of the digits first.
std::uint64_t number(const std::string& digits) { return std::stoull(digits); }

// Empty text is not a number, which keeps a missing field from reaching stoull and throwing.
bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The decimal number written right after the first phrase in text.
std::optional<std::uint64_t> numberAfter(const std::string& text, const std::string& phrase) {
  const std::size_t at = text.find(phrase);
  if (at == std::string::npos) return std::nullopt;
  const std::size_t start = at + phrase.size();
  const std::size_t end = text.find_first_not_of("0123456789", start);
  // When the digits run to the end of the text, end is npos and substr takes the rest. A phrase
  // followed by anything but a digit leaves digits empty, which gives nullopt.
  const std::string digits = text.substr(start, end - start);
  if (!isDigits(digits)) return std::nullopt;
  return number(digits);
}

// The decimal number written right before the first phrase in text.
std::optional<std::uint64_t> numberBefore(const std::string& text, const std::string& phrase) {
  const std::size_t at = text.find(phrase);
  if (at == std::string::npos) return std::nullopt;
  // Steps back over the digits: in "12/2847 clusters" with the phrase "/2847 clusters", start
  // moves from 2 to 0 and the result is 12.
  std::size_t start = at;
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  if (start == at) return std::nullopt;
  return number(text.substr(start, at - start));
}

// "NAME     EXT      size yyyy-mm-dd  hh:mm  long name", size or <DIR>.
bool parseMdirEntry(const std::string& line, MdirEntry& entry) {
  // The 8.3 name is in fixed columns: 0-7 the name, 8 a blank, 9-11 the extension, 12 a blank. The
  // length test comes first so that both columns can be indexed. The fields after column 12 are
  // split at blanks instead, so their padding does not matter.
  if (line.size() < 13 || line[8] != ' ' || line[12] != ' ') return false;
  std::istringstream fields(line.substr(12));
  std::string size, date, time;
  if (!(fields >> size >> date >> time)) return false;
  if (size != "<DIR>" && !isDigits(size)) return false;
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  if (!isDigits(date.substr(0, 4)) || !isDigits(date.substr(5, 2)) || !isDigits(date.substr(8, 2))) return false;
  const std::size_t colon = time.find(':');
  if (colon == std::string::npos || !isDigits(time.substr(0, colon)) || !isDigits(time.substr(colon + 1))) return false;

  // Nothing is stored in entry until the whole line has passed the checks, so headings and totals
  // leave it untouched. "README  " with "TXT" becomes README.TXT; a blank extension adds no dot.
  entry.name = trimmed(line.substr(0, 8));
  const std::string extension = trimmed(line.substr(9, 3));
  if (!extension.empty()) entry.name += "." + extension;
  entry.isDirectory = size == "<DIR>";
  entry.size = entry.isDirectory ? 0 : static_cast<std::uint32_t>(number(size));
  entry.year = std::stoi(date.substr(0, 4));
  entry.month = std::stoi(date.substr(5, 2));
  entry.day = std::stoi(date.substr(8, 2));
  entry.hour = std::stoi(time.substr(0, colon));
  entry.minute = std::stoi(time.substr(colon + 1));
  std::string rest;
  std::getline(fields, rest);
  entry.longName = trimmed(rest);
  return true;
}

}  // namespace

ToolRun runShell(const std::string& commandLine) {
  ToolRun run;
  // The export covers each command of a compound line, not just the first. LC_ALL=C keeps the
  // tools' messages in the untranslated wording that the parsers search for.
  const std::string full = "export MTOOLS_SKIP_CHECK=1 LC_ALL=C; " +
                           commandLine + " 2>&1";
  FILE* pipe = ::popen(full.c_str(), "r");
  // The caller then sees the defaults: exit code -1 and no output.
  if (pipe == nullptr) return run;
  char buffer[4096];
  // The pipe is drained to its end before pclose, so a tool with much to print is neither blocked
  // on a full pipe nor cut off by its closing.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  // A shell ended by a signal has no exit status of its own and is reported as -1, which no normal
  // exit can give.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string missingTools() {
  std::string missing;
  for (const char* tool : {"mformat", "mcopy", "mmd", "mattrib", "mlabel", "mdel", "mdir", "minfo", "fsck.fat",
                           "mkfs.fat", "touch"}) {
    // Only the exit status of command -v counts. Each missing name is added with a blank before
    // it, so SetUp can print the result straight after its colon.
    if (runShell(std::string("command -v ") + tool + " >/dev/null").exitCode != 0) missing += std::string(" ") + tool;
  }
  return missing;
}

// Only the image path is quoted here. The caller quotes whatever in arguments needs it, for
// instance host paths with blanks.
ToolRun mtools(const std::string& tool, const std::string& image, const std::string& arguments) {
  return runShell(tool + " -i " + shellQuoted(image) + " " + arguments);
}

namespace {

// The recursive part: path is shared by all levels and holds the names from the root to the
// current directory, while calls runs on over the whole walk.
int walkTree(Drive& drive, std::vector<std::string>& path, int& calls, std::vector<DirectoryEntry>* listed) {
  if (++calls > 10000 || path.size() > 64) {
    ADD_FAILURE() << "the tree does not end";
    return -1;
  }
  std::vector<DirectoryEntry> entries;
  if (const int result = drive.readDirectory(path, entries); result != 0) return result;
  for (const DirectoryEntry& entry : entries) {
    // This loop finishes before the descent starts, so a directory's entries stand together in
    // listed, ahead of those of its subdirectories. Bit 0x08 marks a label.
    if (listed != nullptr && (entry.attributes & 0x08) == 0) listed->push_back(entry);
  }
  for (const DirectoryEntry& entry : entries) {
    if ((entry.attributes & 0x10) == 0 || (entry.attributes & 0x08) != 0 || entry.name.starts_with(".")) continue;
    path.push_back(entry.name);
    const int result = walkTree(drive, path, calls, listed);
    // Popped before the result is looked at, so path is back to the parent's on failure as well.
    path.pop_back();
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace

int walkTree(Drive& drive, std::vector<DirectoryEntry>* listed, int* listings) {
  std::vector<std::string> path;
  int calls = 0;
  const int result = walkTree(drive, path, calls, listed);
  // Set on failure too; the count then includes the directory whose listing failed.
  if (listings != nullptr) *listings = calls;
  return result;
}

std::vector<int> accessModesOn(const std::string& path) {
  std::vector<int> modes;
  // The links in /proc/self/fd give resolved absolute paths, so a relative path or one through a
  // symbolic link must be resolved before comparing. canonical throws when the file does not
  // exist.
  const std::filesystem::path file = std::filesystem::canonical(path);
  for (const auto& link : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code failed;
    const std::filesystem::path target = std::filesystem::read_symlink(link.path(), failed);
    if (failed || target != file) continue;
    // The link's file name is the descriptor number. The status flags hold more than the access
    // mode, hence the mask below.
    const int flags = ::fcntl(std::stoi(link.path().filename().string()), F_GETFL);
    if (flags >= 0) modes.push_back(flags & O_ACCMODE);
  }
  return modes;
}

ToolRun formatImage(const std::string& image, int sizeInKilobytes) {
  return runShell("mformat -C -i " + shellQuoted(image) + " -f " + std::to_string(sizeInKilobytes) + " ::");
}

void writeHostFile(const std::string& path, std::string_view contents, const std::string& touchDate) {
  // The temporary stream is flushed and closed at the end of this statement. That must come before
  // touch, since a later write would set the modification time anew.
  std::ofstream(path, std::ios::binary) << contents;
  if (!touchDate.empty()) runShell("touch -d " + shellQuoted(touchDate) + " " + shellQuoted(path));
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> readFileBytes(const std::string& path, std::uint64_t offset, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::vector<std::uint8_t> bytes(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  // Cut to what was really read: asking for 512 bytes at offset 1000 of a 1200-byte file returns
  // 200, and an offset past the end returns none.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

void patchFile(const std::string& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
  // Opening for both input and output keeps the existing contents, where an ofstream would empty
  // the file. It does not create a file, so path must exist.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::size_t findSlot(const std::vector<std::uint8_t>& image, std::string_view name11, std::size_t from) {
  // Rounds from up to a slot boundary: 32 stays 32, while 33 becomes 64. A partial slot at the end
  // of the image is not examined.
  for (std::size_t offset = (from + 31) / 32 * 32; offset + 32 <= image.size(); offset += 32) {
    const auto sameByte = [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; };
    if (std::equal(name11.begin(), name11.end(), image.begin() + static_cast<std::ptrdiff_t>(offset), sameByte)) {
      return offset;
    }
  }
  return std::string::npos;
}

MdirListing parseMdir(const std::string& output) {
  MdirListing listing;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(" Volume in drive ")) {
      const std::size_t is = line.find(" is ");
      if (is == std::string::npos) continue;  // "has no label"
      listing.hasLabel = true;
      // The label starts 4 characters after the match, past " is ". Without an " (abbr=" part the
      // length becomes huge and substr takes the rest of the line.
      listing.label = line.substr(is + 4, line.find(" (abbr=") - is - 4);
      while (!listing.label.empty() && listing.label.back() == ' ') listing.label.pop_back();
    } else if (line.ends_with(" bytes free")) {
      // The 11 characters dropped are " bytes free". The blanks that group the digits go next, so
      // "1 457 664" gives 1457664.
      std::string digits = line.substr(0, line.size() - 11);
      std::erase(digits, ' ');
      if (!digits.empty() && isDigits(digits)) listing.bytesFree = static_cast<std::int64_t>(number(digits));
    } else if (MdirEntry entry; parseMdirEntry(line, entry)) {
      listing.entries.push_back(entry);
    }
  }
  return listing;
}

std::map<std::string, std::uint8_t> parseMattrib(const std::string& output) {
  // "  A  S H R    ::/PATH": one column per attribute.
  std::map<std::string, std::uint8_t> attributes;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t path = line.find("::");
    // A path at column 8 or later guarantees that the columns read below exist and lie before it.
    if (path == std::string::npos || path < 8) continue;
    std::uint8_t flags = 0;
    if (line[2] == 'A') flags |= 0x20;
    if (line[5] == 'S') flags |= 0x04;
    if (line[6] == 'H') flags |= 0x02;
    if (line[7] == 'R') flags |= 0x01;
    attributes[line.substr(path)] = flags;
  }
  return attributes;
}

std::map<std::string, std::string> parseMinfo(const std::string& output) {
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(": ");
    const std::size_t equals = line.find('=');
    // Whichever separator comes first splits the line, so a value may contain the other: label="A:
    // B" splits at the equals sign. A key seen twice keeps its last value.
    if (equals != std::string::npos && (colon == std::string::npos || equals < colon)) {
      std::string value = line.substr(equals + 1);
      // The length test keeps a lone quote from serving as both the opening and the closing one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      values[trimmed(line.substr(0, equals))] = value;
    } else if (colon != std::string::npos) {
      values[trimmed(line.substr(0, colon))] = trimmed(line.substr(colon + 2));
    }
  }
  return values;
}

FsckFigures parseFsck(const std::string& output) {
  FsckFigures figures;
  // The last figure needs the fifth: with 2847 data clusters it looks for "/2847 clusters" and
  // takes the number before it. If the count is absent, 0 stands in for the search, and found is
  // false anyway because the fifth value is empty.
  const std::optional<std::uint64_t> values[] = {
      numberAfter(output, "First FAT starts at byte "),   numberAfter(output, "Root directory starts at byte "),
      numberAfter(output, "Data area starts at byte "),   numberBefore(output, " bytes per cluster"),
      numberBefore(output, " data clusters ("),           numberAfter(output, " data clusters ("),
      numberBefore(output, "/" + std::to_string(numberBefore(output, " data clusters (").value_or(0)) + " clusters"),
  };
  figures.found = std::all_of(std::begin(values), std::end(values), [](const auto& v) { return v.has_value(); });
  if (!figures.found) return figures;
  figures.fatOffset = *values[0];
  figures.rootOffset = *values[1];
  figures.dataOffset = *values[2];
  figures.clusterBytes = *values[3];
  figures.dataClusters = *values[4];
  figures.dataBytes = *values[5];
  figures.usedClusters = *values[6];
  return figures;
}

std::uint32_t packed(int year, int month, int day, int hour, int minute, int second) {
  // Fields are combined by multiplying: 2001-02-03 04:05:06 gives date 21 * 512 + 2 * 32 + 3 =
  // 10819 and time 4 * 2048 + 5 * 32 + 3 = 8355. An odd second is rounded down to the even one.
  const auto date = static_cast<std::uint32_t>((year - 1980) * 512 + month * 32 + day);
  const auto time = static_cast<std::uint32_t>(hour * 2048 + minute * 32 + second / 2);
  return date * 65536 + time;
}

void FatToolsTest::SetUp() {
  const std::string missing = missingTools();
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against images
  // that could not be made.
  ASSERT_TRUE(missing.empty()) << "These drive tests make FAT images with mtools and dosfstools; missing:" << missing
                               << " (install the Debian packages mtools and dosfstools)";
}

bool isAliasOf(const std::string& name, std::string_view form) {
  const std::size_t mark = form.find('#');
  if (mark == std::string_view::npos) return name == form;
  const std::string_view head = form.substr(0, mark), tail = form.substr(mark + 1);
  // The strict size test leaves at least one character for the number and keeps head and tail from
  // overlapping. For "LONGFI~#.TXT", the name LONGFI~12.TXT has 13 characters against 7 + 4, which
  // leaves "12".
  if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return false;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  return digits[0] != '0' && digits.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace platform::disk::testing
