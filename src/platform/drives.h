// Drives A: to E:, each a FAT image, a block device or a host directory.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One entry of a directory, as the DOS directory search reports it.
struct DirectoryEntry {
  std::string name;            // NAME.EXT, upper case; a volume label by its own rule
  std::uint8_t attributes = 0; // 0x01 read-only, 0x02 hidden, 0x04 system, 0x08 label, 0x10 directory, 0x20 archive
  std::uint32_t packedTime = 0;  // high word date, low word time, DOS packing
  std::uint32_t size = 0;
  friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

// The names of below (separated by "\\" or "/", leading separators
// allowed) as they are typed, "." and empty names left out and ".." taking
// back the name before it. None when ".." climbs above the start, so no
// path built from them leaves the directory it starts in.
inline std::optional<std::vector<std::string_view>> normalNames(std::string_view below) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= below.size(); ++i) {
    if (i < below.size() && below[i] != '\\' && below[i] != '/') continue;
    const std::string_view name = below.substr(start, i - start);
    start = i + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (names.empty()) return std::nullopt;
      names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  return names;
}

// The host path of below inside the host directory base: its normalNames
// joined to base; base itself when below names nothing. None when ".."
// climbs above base.
inline std::optional<std::string> joinedHostPath(std::string base, std::string_view below) {
  const std::optional<std::vector<std::string_view>> names = normalNames(below);
  if (!names) return std::nullopt;
  for (const std::string_view name : *names) {
    if (!base.ends_with('/')) base += '/';
    base += name;
  }
  return base;
}

// Why a call failed on the medium: the DOS code it answered and the host's
// own words for the cause.
struct DriveFault {
  int code = 0;        // 0: nothing failed
  std::string reason;  // "Too many open files", "Permission denied"; empty when
                       // the host gave none (damage in the medium's own data)
  friend bool operator==(const DriveFault&, const DriveFault&) = default;
};

// The most entries a drive lists of one directory, and the one more that
// tells a reader the directory holds more than that: a host directory may
// hold any number, and its listing is cut while it is read, so that a
// directory of a million names costs no more than one of 8001.
inline constexpr std::size_t kMaxListedEntries = 8000;

// Result codes are DOS codes: 0 success, 2 file not found, 3 path not found,
// 4 too many open files (the process or the system has no descriptor left),
// 5 access denied, 18 no more files / nothing found, 150-162 hardware failures.
class Drive {
 public:
  virtual ~Drive() = default;

  // Closes and reopens the medium, so a changed image or diskette is read afresh.
  virtual void reset() = 0;

  // Data clusters x cluster size, and free clusters x cluster size, in bytes;
  // -1 when the medium is missing or unreadable.
  virtual std::int32_t capacity() = 0;
  virtual std::int32_t freeSpace() = 0;

  // The entries of the directory named by path (the names of the directories
  // below the root, as an earlier listing returned them; case does not
  // matter), in directory order. The root lists the volume label;
  // subdirectories list "." and "..". 3 when a name on the path is no
  // subdirectory; 4 when no descriptor is left to read it; 150-162 when the
  // medium is missing (152) or damaged; entries is empty after a failure. A
  // directory of more entries than kMaxListedEntries may be listed cut to
  // its first kMaxListedEntries + 1, "." and ".." not counted.
  virtual int readDirectory(const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries) = 0;

  // The volume label's 11 characters, blank-padded, no dot: 0 found, 18 none.
  virtual int findVolumeLabel(std::string& label) = 0;
  // Writes a label where there is none, replaces the existing one, or removes it.
  // label is 11 characters, blank-padded, written as given. A medium that cannot
  // be written refuses and stays as it was: 150 write-protected; 5 for a create
  // when a label exists already or there is no room; 18 for a rename or delete
  // when there is no label.
  virtual int createVolumeLabel(std::string_view label) = 0;
  virtual int renameVolumeLabel(std::string_view label) = 0;
  virtual int deleteVolumeLabel() = 0;

  // The last failure on the medium since reset(): what a -1 of capacity or
  // freeSpace stood for, or the code a listing, a label find or a label write
  // answered when the medium failed it (a refusal for what the disk holds,
  // 5 for a create with no room or 18 with no label, is no fault). code 0
  // when nothing failed. A reader that shows only "Disk read error" or a
  // code's number learns from it that the drive ran out of descriptors
  // (code 4, "Too many open files") and may try again.
  virtual DriveFault lastFault() const { return {}; }

  // The host directory the drive stands for, so that the program's files
  // can be named on it ("D:\\NOTES.CMT"); empty for an image or a device.
  virtual std::string hostDirectory() const { return {}; }

  // The host path of a file named on the drive. below is the path from the
  // root without the drive, its names separated by "\\" or "/" (leading
  // separators allowed); empty names the host directory itself. This joins
  // the names to hostDirectory() as they are typed; a drive whose names
  // differ from the host's (case, short aliases) resolves them to the host
  // entries they stand for. 3 (path not found) when the drive has no host
  // directory or the path leaves it.
  virtual int hostPathFor(std::string_view below, std::string& hostPath) {
    std::string base = hostDirectory();
    if (base.empty()) return 3;
    std::optional<std::string> joined = joinedHostPath(std::move(base), below);
    if (!joined) return 3;
    hostPath = std::move(*joined);
    return 0;
  }
};

// A byte count as the space figures answer it: counts past 2,147,483,647
// (a host directory on a large disk) answer 2,147,483,647.
inline std::int32_t clampedBytes(std::uint64_t bytes) {
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::min(bytes, kLargest));
}

// The drives the program sees, numbered 1 (A:) to 5 (E:).
class DriveMap {
 public:
  static constexpr int kMaxDrives = 5;

  // Maps drive number 1..5; an empty mapping reads as an empty drive.
  void map(int number, std::unique_ptr<Drive> drive) {
    drives_.at(number - 1) = std::move(drive);
    if (number > highestMapped_) highestMapped_ = number;
  }
  // The drive, or null when it is unmapped or out of range.
  Drive* drive(int number) const {
    if (number < 1 || number > kMaxDrives) return nullptr;
    return drives_[number - 1].get();
  }
  // The number of logical drives: the highest mapped one, at least 2.
  int logicalDriveCount() const { return highestMapped_ < 2 ? 2 : highestMapped_; }

 private:
  std::array<std::unique_ptr<Drive>, kMaxDrives> drives_;
  int highestMapped_ = 0;
};

}  // namespace platform
