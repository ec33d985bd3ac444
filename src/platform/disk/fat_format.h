// The on-disk structures of FAT12 and FAT16 media: the boot sector with its
// BIOS parameter block (BPB), the FAT entries and the 32-byte directory
// entries. Every multi-byte value is little-endian.
//
// Boot sector, the first sector of the medium (the fields decoded here):
//   0x00  3  jump instruction          0x03  8  OEM name
//   0x0B  2  bytes per sector          0x0D  1  sectors per cluster
//   0x0E  2  reserved sectors          0x10  1  number of FATs
//   0x11  2  root directory entries    0x13  2  total sectors (0: see 0x20)
//   0x15  1  media descriptor          0x16  2  sectors per FAT
//   0x18  2  sectors per track         0x1A  2  heads
//   0x1C  4  hidden sectors            0x20  4  total sectors, when 0x13 is 0
//   0x24  1  drive number              0x25  1  reserved
//   0x26  1  extended signature; 0x29 says the three fields below are valid
//   0x27  4  volume serial number      0x2B 11  volume label, blank-padded
//   0x36  8  file system type text
//
// Layout of the medium, in sectors from 0: the reserved sectors (the boot
// sector first), the FATs one after another, the root directory (root
// entries x 32 bytes, rounded up to whole sectors), then the data area, whose
// clusters are numbered from 2. A volume with fewer than 4085 clusters is
// FAT12, otherwise FAT16 (65525 clusters and more would be FAT32).
//
// FAT entries: FAT12 packs two 12-bit entries into three bytes (entry n starts
// at byte n * 3 / 2; the low 12 bits of that word for even n, the high 12 for
// odd n); FAT16 entries are 16-bit words. Values: 0 free; 2 .. clusters + 1
// the next cluster of the chain; 0xFF7 (FAT16 0xFFF7) bad; 0xFF8 .. 0xFFF
// (0xFFF8 .. 0xFFFF) end of chain; every other value is reserved.
//
// Directory entry, 32 bytes:
//   0x00  8  name, blank-padded. First byte 0x00: this slot and all after it
//            are unused; 0xE5: a deleted entry; 0x05: a real 0xE5
//   0x08  3  extension, blank-padded
//   0x0B  1  attributes: 0x01 read-only, 0x02 hidden, 0x04 system,
//            0x08 volume label, 0x10 directory, 0x20 archive;
//            0x0F marks a long-file-name slot
//   0x0C 10  reserved here (later systems keep creation times in it)
//   0x16  2  time: bits 0-4 seconds / 2, bits 5-10 minutes, bits 11-15 hours
//   0x18  2  date: bits 0-4 day, bits 5-8 month, bits 9-15 years since 1980
//   0x1A  2  first cluster (0 for an empty file, the label and a ".." of the root)
//   0x1C  4  size in bytes
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_codes.h"

namespace platform::disk::fat {

inline constexpr std::size_t kBootSectorBytes = 62;  // 0x00 .. 0x3D
inline constexpr std::size_t kExtendedSignatureOffset = 0x26;
inline constexpr std::uint8_t kExtendedSignature = 0x29;
inline constexpr std::size_t kBootLabelOffset = 0x2B;
inline constexpr std::size_t kNameBytes = 11;
inline constexpr std::size_t kDirEntryBytes = 32;
inline constexpr std::uint32_t kFirstCluster = 2;
inline constexpr std::uint32_t kMaxFat12Clusters = 4084;
inline constexpr std::uint32_t kMaxFat16Clusters = 65524;

// The boot sector's label field when a volume has no label.
inline constexpr std::string_view kNoNameLabel = "NO NAME    ";

// The attribute of a long-name slot; the other bits are the DOS attributes
// of platform/dos_codes.h.
inline constexpr std::uint8_t kLongNameAttributes = 0x0F;

inline constexpr std::uint8_t kEndMarker = 0x00;
inline constexpr std::uint8_t kDeletedMarker = 0xE5;
inline constexpr std::uint8_t kEscapedE5 = 0x05;

using Name11 = std::array<std::uint8_t, kNameBytes>;

struct BootSector {
  std::uint16_t bytesPerSector = 0;
  std::uint8_t sectorsPerCluster = 0;
  std::uint16_t reservedSectors = 0;
  std::uint8_t fatCount = 0;
  std::uint16_t rootEntries = 0;
  std::uint16_t totalSectors16 = 0;
  std::uint8_t mediaDescriptor = 0;
  std::uint16_t sectorsPerFat = 0;
  std::uint16_t sectorsPerTrack = 0;
  std::uint16_t heads = 0;
  std::uint32_t hiddenSectors = 0;
  std::uint32_t totalSectors32 = 0;
  std::uint8_t driveNumber = 0;
  std::uint8_t extendedSignature = 0;
  std::uint32_t serialNumber = 0;
  Name11 label{};
  std::array<std::uint8_t, 8> fileSystemType{};

  std::uint32_t totalSectors() const { return totalSectors16 != 0 ? totalSectors16 : totalSectors32; }
  bool hasLabelField() const { return extendedSignature == kExtendedSignature; }
  friend bool operator==(const BootSector&, const BootSector&) = default;
};

// Decodes the fields at 0x0B .. 0x3D; the jump and the OEM name are not kept.
BootSector decodeBootSector(std::span<const std::uint8_t, kBootSectorBytes> bytes);
// Writes the fields at 0x0B .. 0x3D; bytes 0x00 .. 0x0A stay as they are.
void encodeBootSector(const BootSector& boot, std::span<std::uint8_t, kBootSectorBytes> bytes);

enum class FatType { Fat12, Fat16 };

// Where everything lies on the medium, in bytes, as a checked BPB gives it.
struct Layout {
  std::uint32_t bytesPerSector = 0;
  std::uint32_t sectorsPerCluster = 0;
  std::uint32_t fatCount = 0;
  std::uint64_t fatOffset = 0;     // the first FAT
  std::uint64_t fatBytes = 0;      // one FAT as the BPB sizes it
  std::uint64_t rootOffset = 0;
  std::uint32_t rootEntries = 0;
  std::uint64_t dataOffset = 0;    // cluster 2
  std::uint32_t clusterCount = 0;  // data clusters, numbered 2 .. clusterCount + 1
  std::uint64_t mediumBytes = 0;   // total sectors x bytes per sector
  FatType type = FatType::Fat12;

  std::uint32_t clusterBytes() const { return bytesPerSector * sectorsPerCluster; }
  std::uint64_t clusterOffset(std::uint32_t cluster) const {
    return dataOffset + std::uint64_t{cluster - kFirstCluster} * clusterBytes();
  }
  // The bytes of the FAT that hold the entries of clusters 0 .. clusterCount + 1.
  std::uint64_t usedFatBytes() const;
  bool isCluster(std::uint32_t value) const {
    return value >= kFirstCluster && value < clusterCount + kFirstCluster;
  }
};

// Why a BPB cannot describe a FAT12 or FAT16 medium.
enum class LayoutFault {
  None,
  BytesPerSector,     // not a power of two in 128 .. 4096
  SectorsPerCluster,  // 0 or not a power of two
  ReservedSectors,    // 0: there would be no room for the boot sector
  FatCount,           // 0
  RootEntries,        // 0
  TotalSectors,       // no data cluster after the reserved sectors, FATs and root
  FatTooSmall,        // the FAT cannot hold an entry for every cluster
  TooManyClusters,    // 65525 clusters or more: FAT32, not read here
};

// The BPB DOS assumes for a diskette without one (the formats from before
// DOS 2), by its media byte: 0xFE 160K (8 sectors a track, one side, 1
// sector per cluster, 64 root entries, 1 sector per FAT), 0xFC 180K (9
// sectors, one side, 1, 64, 2), 0xFF 320K (8 sectors, two sides, 2, 112, 1),
// 0xFD 360K (9 sectors, two sides, 2, 112, 2); 512-byte sectors, one reserved
// sector and two FATs in all four. None for any other byte.
std::optional<BootSector> standardBootSector(std::uint8_t mediaByte);

// Checks the BPB and, when it is sound, fills layout. Answers the first fault found.
LayoutFault computeLayout(const BootSector& boot, Layout& layout);

// The entry of cluster in a FAT image; fat must hold it (Layout::usedFatBytes).
std::uint16_t fatEntry(FatType type, std::span<const std::uint8_t> fat, std::uint32_t cluster);
// Sets the entry of cluster, keeping the other half of a shared FAT12 byte.
void setFatEntry(FatType type, std::span<std::uint8_t> fat, std::uint32_t cluster, std::uint16_t value);

enum class Link { Free, Next, EndOfChain, Bad, Reserved };
// What a FAT entry's value means on a volume of layout's size; Next only for
// a value that is a cluster of the volume.
Link classifyLink(const Layout& layout, std::uint16_t value);

struct DirEntry {
  Name11 name{};  // name and extension as stored, 0x05 escape included
  std::uint8_t attributes = 0;
  std::array<std::uint8_t, 10> reserved{};
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint16_t firstCluster = 0;
  std::uint32_t size = 0;

  std::uint32_t packedTime() const { return std::uint32_t{date} << 16 | time; }
  friend bool operator==(const DirEntry&, const DirEntry&) = default;
};

DirEntry decodeDirEntry(std::span<const std::uint8_t, kDirEntryBytes> bytes);
void encodeDirEntry(const DirEntry& entry, std::span<std::uint8_t, kDirEntryBytes> bytes);

// What a directory slot holds. The tests go in this order: a long-name slot
// also carries the label bit, so it is recognised before a label.
enum class SlotKind { End, Deleted, LongName, Label, File };
SlotKind classifySlot(const DirEntry& entry);

// True for the "." and ".." entries of a subdirectory.
bool isDotEntry(const DirEntry& entry);

// The 11 name characters with the 0x05 escape undone.
std::string rawName(const DirEntry& entry);
// NAME.EXT: the name and the extension without trailing blanks, joined by "."
// when there is an extension, letters a-z upper-cased.
std::string shortName(const DirEntry& entry);
// A volume label's name: its first 8 characters and its last 3, each without
// trailing blanks, joined by "." when the last 3 are not all blank. Blanks
// inside the first part stay; the case stays as stored.
std::string labelName(const DirEntry& entry);
// The 11 bytes to store for a name of 11 characters (a first 0xE5 becomes 0x05);
// a shorter name is blank-padded, a longer one cut.
Name11 storedName(std::string_view name);

}  // namespace platform::disk::fat
