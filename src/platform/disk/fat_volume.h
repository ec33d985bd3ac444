// A FAT12 or FAT16 volume read from an image source and checked: the layout,
// the first FAT, and the whole directory tree with the root's raw slots.
//
// Damage is found when the volume is loaded, so that no later walk can loop:
// every cluster of a directory or file chain is claimed once; a chain that
// comes back to a cluster it holds, a directory that shares a cluster with
// another chain (a directory inside itself or one of its ancestors), and a
// link that is free, reserved, bad or outside the volume make the tree
// damaged, and so do two subdirectories of the same name in one directory
// (a walk by names could not tell them apart). Files that share clusters with
// other files (cross-linked) are tolerated, as DOS lists them. The work is
// bounded by the cluster count.
//
// Codes: 157 unknown media type (a BPB that does not describe a FAT12 or FAT16
// medium), 158 sector not found (damage in the FAT or the directories, or a
// medium shorter than its layout), 161 read fault, 152 not ready (the source's).
#pragma once

#include <cstdint>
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
    // Per entry: the index of the subdirectory it names, or -1 (files, the
    // label, "." and "..").
    std::vector<int> subdirectories;
  };

  // Reads the boot sector and the first FAT: 0 or the failure code.
  int loadLayout(ImageSource& source);
  // After loadLayout: reads and checks the directory tree: 0 or the failure code.
  int loadTree(ImageSource& source);

  const fat::BootSector& boot() const { return boot_; }
  const fat::Layout& layout() const { return layout_; }
  std::uint64_t capacityBytes() const;
  std::uint64_t freeBytes() const;

  // After loadTree: the directory at path (names matched without regard to
  // case; "." and ".." are not followed), or null when there is none.
  const Directory* find(const std::vector<std::string>& path) const;

  // After loadTree: the root directory's slots as stored, and the index of the
  // first label slot (before the end marker), if any.
  const std::vector<std::uint8_t>& rootSlots() const { return rootSlots_; }
  std::optional<std::size_t> labelSlot() const;
  // The first slot that is unused (0x00) or deleted (0xE5), if any.
  std::optional<std::size_t> freeRootSlot() const;

 private:
  // A subdirectory found in a listing and not yet read.
  struct Pending {
    std::size_t parent;
    std::size_t entry;
    std::uint32_t firstCluster;
  };
  std::uint32_t newOwner(bool isDirectory);
  int claimDirectoryChain(std::uint32_t first, std::vector<std::uint32_t>& clusters);
  int claimFileChain(std::uint32_t first);
  int readClusters(ImageSource& source, const std::vector<std::uint32_t>& clusters,
                   std::vector<std::uint8_t>& bytes) const;
  int addDirectory(const std::vector<std::uint8_t>& slots, std::vector<Pending>& pending);

  fat::BootSector boot_;
  fat::Layout layout_;
  std::vector<std::uint8_t> fat_;
  std::vector<std::uint8_t> rootSlots_;
  std::vector<Directory> directories_;  // [0] is the root
  std::vector<std::uint32_t> owners_;   // per cluster: the chain holding it, 0 none
  std::vector<bool> ownerIsDirectory_;  // per chain number
};

}  // namespace platform::disk
