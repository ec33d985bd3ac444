// A FAT12 or FAT16 volume read from an image source: the layout, the first
// FAT, and the directories, each read from the medium when it is first listed
// and kept until the volume is loaded again.
//
// Reading follows what DOS reads. The layout comes from the boot sector's BPB;
// when that does not describe a FAT12 or FAT16 medium, from the media byte
// (the FAT's first byte, at offset 512) of the four formats from before DOS 2,
// which carry no BPB: 0xFE 160K, 0xFC 180K, 0xFF 320K, 0xFD 360K, with the
// standard DOS geometries (see fat::standardBootSector). The FAT must start
// with the media byte and two 0xFF bytes, and a boot sector of one repeated
// byte (a blank medium) is never read so.
//
// Listing a directory walks that directory's own cluster chain and nothing
// else: files' chains are never followed, so damage in a file (a chain that
// loops, runs into a free, reserved or bad cluster, leaves the volume, or
// shares clusters) leaves every listing whole. A directory's chain is checked
// as it is walked: a link that is free, reserved, bad or outside the volume,
// a chain longer than 65,536 entries, and a cluster that the chain itself or
// another directory read before it holds (a loop, a directory inside itself
// or one of its ancestors) make that directory unreadable. Since a path is
// read from the root down, a cycle is always found at its lower end, and the
// directories above it still list. The work of a listing is bounded by the
// cluster count.
//
// An image may be shorter than the BPB says (image tools cut the unused tail):
// what is there is read, and a directory fails only when it needs a sector
// beyond the end, that is when its entries run to the end of the image
// without the end-of-directory mark. The FAT itself must be whole.
//
// Codes: 3 path not found (a name that is no subdirectory); 157 unknown media
// type (neither a usable BPB nor a known media byte); 158 sector not found
// (a damaged directory chain, a directory past the end of the image, or a
// name that two subdirectories of one directory share, which a walk by names
// cannot tell apart); 161 read fault and 152 not ready (the source's).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_codes.h"
#include "platform/disk/fat_format.h"
#include "platform/disk/image_source.h"
#include "platform/drives.h"

namespace platform::disk {

class FatVolume {
 public:
  // One directory's entries, in on-disk order, without deleted and long-name slots.
  struct Directory {
    std::vector<DirectoryEntry> entries;
  };

  // Reads the boot sector and the first FAT, and forgets every directory read
  // before: 0 or the failure code.
  int loadLayout(ImageSource& source);
  // After loadLayout: reads the root directory: 0 or the failure code.
  int loadRoot(ImageSource& source);

  const fat::BootSector& boot() const { return boot_; }
  const fat::Layout& layout() const { return layout_; }
  // True when the layout came from the media byte (the boot sector has no BPB).
  bool fromMediaByte() const { return fromMediaByte_; }
  std::uint64_t capacityBytes() const;
  std::uint64_t freeBytes() const;

  // After loadRoot: the directory at path (names matched without regard to
  // case; "." and ".." are not followed), reading the directories on the way
  // that were not read yet. 0 with directory set, or the failure code of the
  // first directory on the path that cannot be read. directory stays valid
  // until the next load.
  int find(ImageSource& source, const std::vector<std::string>& path, const Directory*& directory);
  // After loadRoot: reads every directory of the tree: 0 when all can be
  // read, or the first failure code.
  int checkTree(ImageSource& source);

  // After loadRoot: the root directory's slots as stored (those the image
  // holds), and the index of the first label slot (before the end marker), if any.
  const std::vector<std::uint8_t>& rootSlots() const { return rootSlots_; }
  std::optional<std::size_t> labelSlot() const;
  // The first slot that is unused (0x00) or deleted (0xE5), if any.
  std::optional<std::size_t> freeRootSlot() const;

 private:
  // A subdirectory named in a listing, and what became of reading it.
  struct Subdirectory {
    std::string name;
    std::uint32_t firstCluster = 0;
    bool ambiguous = false;  // another subdirectory of the same directory has this name
    int node = -1;           // its node once read (or tried)
  };
  struct Node {
    int result = 0;
    Directory directory;
    std::vector<Subdirectory> subdirectories;
  };

  int readSubdirectory(ImageSource& source, std::size_t parent, std::size_t child);
  int claimDirectoryChain(std::uint32_t first, std::vector<std::uint32_t>& clusters);
  int readClusters(ImageSource& source, const std::vector<std::uint32_t>& clusters, std::vector<std::uint8_t>& bytes,
                   std::size_t& present) const;
  static int parseDirectory(const std::vector<std::uint8_t>& slots, std::size_t present, bool cut, Node& node);

  fat::BootSector boot_;
  fat::Layout layout_;
  bool fromMediaByte_ = false;
  std::vector<std::uint8_t> fat_;
  std::vector<std::uint8_t> rootSlots_;
  std::deque<Node> nodes_;     // [0] is the root once loadRoot has run; a deque keeps them in place
  std::vector<bool> claimed_;  // per cluster: a directory read so far holds it
};

}  // namespace platform::disk
