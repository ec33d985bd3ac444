// A Drive over a directory of the host.
//
// Each directory lists its host entries sorted by name (byte order), the
// subdirectories' listings headed by "." and ".." as DOS has them. Host names
// are read as UTF-8 and listed in code page 437: ASCII names that are short
// DOS names in upper case stay, names short apart from case show in upper
// case ("café.txt" as "CAFÉ.TXT"), and every other name is listed under an
// alias (see shortNamesFor); a path given in listed names resolves back to
// the host entries. Attributes: 0x10 for a directory, 0x01 when the owner
// has no write permission, 0x02 for a name starting with "."; the packed time
// is the modification time in local time, clamped to the DOS range; sizes
// above 4 GB show as 4,294,967,295.
//
// A directory of more than kMaxListedEntries entries lists its first
// kMaxListedEntries + 1 by host name, the one more telling the reader that
// there are more. The cut is made while the directory is read: an entry is
// looked at only while it can still be among those, so a directory of any
// size takes no more memory than that many entries. Aliases are chosen
// among the entries listed.
//
// Symbolic links are followed, but DOS has no links: each host directory
// (by device and inode) is listed under one path only, the first it is met
// under since reset() (the root's under the root; in one listing, a real
// directory before a link to it). Under any other path (a link to a
// directory listed elsewhere, to the directory itself or back up the tree)
// it shows as a directory holding nothing but "." and "..", so a walk of
// the tree lists each directory once and never ends up in a loop. Entries
// that are neither regular files nor directories, and links that lead
// nowhere, are left out.
//
// Result codes of readDirectory: 0; 3 path not found (a name that lists no
// subdirectory, or one below a directory not listed under that path);
// 4 too many open files (no descriptor left to read a directory with);
// 5 access denied (a directory that cannot be read); 152 drive not ready
// (the root directory is gone). lastFault gives the code of the last such
// failure of the host since reset(), with the host's reason ("Too many
// open files"), and 152 when capacity or freeSpace answered -1.
//
// hostPathFor resolves a DOS path name by name, from the root down, so that
// the names the drive lists (and DOS-form names typed in any case) open the
// host entries they stand for. Each name, "\\" or "/" between them, is taken
// as:
//  1. the host entry of exactly that name, when there is one;
//  2. else the entry listed under that name in upper case (dosUpperCase): a
//     short name, the upper-case form of a name that is short apart from
//     case (of several such names folding to one form, the first in byte
//     order), or an alias NAME~N.EXT;
//  3. else the first entry in byte order whose code page 437 form (every
//     character of it in code page 437) equals it apart from case (a long
//     name typed in other case);
//  4. else the name as typed (a file still to be created).
// Rules 2 and 3 look among the entries a listing holds (the first 8001 of a
// huge directory).
// "." stays, ".." goes up one name; above the root answers 3. Listings are read afresh
// at every call; only where a listed path leads, and which path each
// directory is listed under, is kept (until reset), and checked before use.
// capacity and freeSpace come from the host file system's figures (free: the
// space an unprivileged user may take), each at most 2,147,483,647, -1 when
// the root cannot be queried; on a file system too large for that they are
// clamped so that capacity less free still gives the bytes used
// (clampedSpace). A host directory has no volume label: the find
// answers 18 and the writes refuse with 5.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace platform::disk {

namespace host_directory {
struct Identity {
  std::uint64_t device;
  std::uint64_t inode;
  friend auto operator<=>(const Identity&, const Identity&) = default;
};

// A host directory a listed path leads to.
struct Resolved {
  std::string hostPath;
  Identity identity;
  std::string parentPath;
};
}  // namespace host_directory

// Capacity and free space of a file system as a drive answers them, both
// at most 2,147,483,647 (C): used := min(real used, C), free := min(real
// free, C - used), capacity := used + free. Figures that fit stay as they are.
struct SpaceFigures {
  std::int32_t capacity;
  std::int32_t free;
  friend bool operator==(const SpaceFigures&, const SpaceFigures&) = default;
};
SpaceFigures clampedSpace(std::uint64_t capacityBytes, std::uint64_t freeBytes);

class HostDirectoryDrive final : public Drive {
 public:
  explicit HostDirectoryDrive(std::string hostRoot);

  // Forgets the host directories that listed names were resolved to.
  void reset() override;
  std::int32_t capacity() override;
  std::int32_t freeSpace() override;
  int readDirectory(const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries) override;
  int findVolumeLabel(std::string& label) override;
  int createVolumeLabel(std::string_view label) override;
  int renameVolumeLabel(std::string_view label) override;
  int deleteVolumeLabel() override;
  DriveFault lastFault() const override { return fault_; }
  std::string hostDirectory() const override { return root_; }
  int hostPathFor(std::string_view below, std::string& hostPath) override;

 private:
  using Key = std::vector<std::string>;  // a listed path, its names in upper case

  // Records code, with the host's error number error (0 for none), as the last fault; answers code.
  int failed(int code, int error);
  // The root's file system figures, clamped; none (the fault recorded) when
  // it cannot be queried.
  std::optional<SpaceFigures> spaceFigures();
  // Whether the directory is listed under key: the path it was met under
  // first (key, when it was met under none).
  bool listedUnder(const host_directory::Identity& directory, const Key& key);

  std::string root_;
  // The root's identity when the paths below were kept; another root (the
  // directory replaced) forgets them.
  std::optional<host_directory::Identity> rootIdentity_;
  // Where listed paths lead, kept until reset() so that a walk down the
  // tree does not list every directory above again. Each is checked against
  // the host (the same directory by device and inode) before it is used.
  std::map<Key, host_directory::Resolved> resolved_;
  // The path each host directory is listed under, until reset().
  std::map<host_directory::Identity, Key> listedUnder_;
  DriveFault fault_;
};

}  // namespace platform::disk
