#include "platform/disk/fat_test_images.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace platform::disk::testing {
namespace {

std::string trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::uint64_t number(const std::string& digits) { return std::stoull(digits); }

}  // namespace

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qlb-disk-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // Permissions a test took away would stop the removal.
  runShell("chmod -R u+rwx " + shellQuoted(path_) + " 2>/dev/null");
  std::filesystem::remove_all(path_, ignored);
}

ToolRun runShell(const std::string& commandLine) {
  ToolRun run;
  const std::string full = "export MTOOLS_SKIP_CHECK=1 LC_ALL=C; " +
                           commandLine + " 2>&1";
  FILE* pipe = ::popen(full.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string shellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string missingTools() {
  std::string missing;
  for (const char* tool : {"mformat", "mcopy", "mmd", "mattrib", "mlabel", "mdel", "mdir", "minfo", "fsck.fat",
                           "mkfs.fat", "touch"}) {
    if (runShell(std::string("command -v ") + tool + " >/dev/null").exitCode != 0) missing += std::string(" ") + tool;
  }
  return missing;
}

ToolRun mtools(const std::string& tool, const std::string& image, const std::string& arguments) {
  return runShell(tool + " -i " + shellQuoted(image) + " " + arguments);
}

ToolRun formatImage(const std::string& image, int sizeInKilobytes) {
  return runShell("mformat -C -i " + shellQuoted(image) + " -f " + std::to_string(sizeInKilobytes) + " ::");
}

void writeHostFile(const std::string& path, std::string_view contents, const std::string& touchDate) {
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
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

void patchFile(const std::string& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::size_t findSlot(const std::vector<std::uint8_t>& image, std::string_view name11, std::size_t from) {
  for (std::size_t offset = (from + 31) / 32 * 32; offset + 32 <= image.size(); offset += 32) {
    const auto sameByte = [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; };
    if (std::equal(name11.begin(), name11.end(), image.begin() + static_cast<std::ptrdiff_t>(offset), sameByte)) {
      return offset;
    }
  }
  return std::string::npos;
}

MdirListing parseMdir(const std::string& output) {
  static const std::regex labelLine(R"(^ Volume in drive . is (.*?)( \(abbr=.*\))?$)");
  static const std::regex entryLine(
      R"(^(.{8}) (.{3}) +(<DIR>|\d+) +(\d{4})-(\d\d)-(\d\d) +(\d+):(\d\d) ?(.*)$)");
  static const std::regex freeLine(R"(^ +([\d ]+) bytes free$)");
  MdirListing listing;
  std::istringstream lines(output);
  std::smatch match;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, match, labelLine)) {
      listing.hasLabel = true;
      listing.label = match[1];
      while (!listing.label.empty() && listing.label.back() == ' ') listing.label.pop_back();
    } else if (std::regex_match(line, match, entryLine)) {
      MdirEntry entry;
      entry.name = trimmed(match[1]);
      const std::string extension = trimmed(match[2]);
      if (!extension.empty()) entry.name += "." + extension;
      entry.isDirectory = match[3] == "<DIR>";
      entry.size = entry.isDirectory ? 0 : static_cast<std::uint32_t>(number(match[3]));
      entry.year = std::stoi(match[4]);
      entry.month = std::stoi(match[5]);
      entry.day = std::stoi(match[6]);
      entry.hour = std::stoi(match[7]);
      entry.minute = std::stoi(match[8]);
      entry.longName = trimmed(match[9]);
      listing.entries.push_back(entry);
    } else if (std::regex_match(line, match, freeLine)) {
      std::string digits = match[1];
      std::erase(digits, ' ');
      listing.bytesFree = static_cast<std::int64_t>(number(digits));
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
    if (equals != std::string::npos && (colon == std::string::npos || equals < colon)) {
      std::string value = line.substr(equals + 1);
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
  std::smatch match;
  int seen = 0;
  auto find = [&](const char* pattern, std::uint64_t& value, std::uint64_t* second = nullptr) {
    if (std::regex_search(output, match, std::regex(pattern))) {
      value = number(match[1]);
      if (second != nullptr) *second = number(match[2]);
      ++seen;
    }
  };
  find(R"(First FAT starts at byte (\d+))", figures.fatOffset);
  find(R"(Root directory starts at byte (\d+))", figures.rootOffset);
  find(R"(Data area starts at byte (\d+))", figures.dataOffset);
  find(R"((\d+) bytes per cluster)", figures.clusterBytes);
  find(R"((\d+) data clusters \((\d+) bytes\))", figures.dataClusters, &figures.dataBytes);
  find(R"(: \d+ files?, (\d+)/\d+ clusters)", figures.usedClusters);
  figures.found = seen == 6;
  return figures;
}

std::uint32_t packed(int year, int month, int day, int hour, int minute, int second) {
  const auto date = static_cast<std::uint32_t>((year - 1980) * 512 + month * 32 + day);
  const auto time = static_cast<std::uint32_t>(hour * 2048 + minute * 32 + second / 2);
  return date * 65536 + time;
}

void FatToolsTest::SetUp() {
  const std::string missing = missingTools();
  ASSERT_TRUE(missing.empty()) << "These drive tests make FAT images with mtools and dosfstools; missing:" << missing
                               << " (install the Debian packages mtools and dosfstools)";
}

}  // namespace platform::disk::testing
