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
// Symbolic links are followed. A directory that is the listed directory itself
// or one of its ancestors (a link back up the tree, found by device and inode)
// is left out of the listing, so the tree is never endless. Entries that are
// neither regular files nor directories, and links that lead nowhere, are
// left out as well.
//
// Result codes of readDirectory: 0; 3 path not found (a name that lists no
// subdirectory); 5 access denied (a directory that cannot be read);
// 152 drive not ready (the root directory is gone).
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
// "." stays, ".." goes up one name; above the root answers 3. Listings are read afresh
// at every call; only where a listed path leads is kept (until reset), and
// checked before use.
// capacity and freeSpace come from the host file system's figures (free: the
// space an unprivileged user may take), at most 2,147,483,647, -1 when the
// root cannot be queried. A host directory has no volume label: the find
// answers 18 and the writes refuse with 5.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace platform::disk {

namespace host_directory {
struct Identity {
  std::uint64_t device;
  std::uint64_t inode;
  friend bool operator==(const Identity&, const Identity&) = default;
};

// A host directory a listed path leads to.
struct Resolved {
  std::string hostPath;
  std::vector<Identity> ancestors;  // the root's first, the directory's own last
  std::string parentPath;
};
}  // namespace host_directory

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
  std::string hostDirectory() const override { return root_; }
  int hostPathFor(std::string_view below, std::string& hostPath) override;

 private:
  std::string root_;
  // Where listed paths (by their names in upper case) lead, kept until reset()
  // so that a walk down the tree does not list every directory above again.
  // Each is checked against the host (the same directory by device and
  // inode, under the same root) before it is used.
  std::map<std::vector<std::string>, host_directory::Resolved> resolved_;
};

}  // namespace platform::disk
