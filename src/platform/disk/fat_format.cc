/*
 * Converts between raw little-endian FAT12/FAT16 bytes and plain structs, and works out from the
 * boot sector where things lie on the medium. A boot sector, decoded or taken from the table of
 * standard diskettes, goes through computeLayout, whose Layout then gives the FAT type and cluster
 * count that the FAT entry functions and classifyLink depend on. Directory slots take a separate
 * path: decode, classify, then form a name. The functions keep no state and do no input or output;
 * they work on buffers the caller supplies and sizes.
 */
#include "platform/disk/fat_format.h"

#include <algorithm>

#include "platform/text_routines.h"

namespace platform::disk::fat {
namespace {

// The offset is not checked here: the caller must make sure that offset + 1 lies inside the span.
std::uint16_t get16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  // Both halves are widened before the shift, so a high word of 0x8000 or more stays unsigned.
  return std::uint32_t{get16(bytes, offset)} | std::uint32_t{get16(bytes, offset + 2)} << 16;
}

void put16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  put16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
  put16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

template <std::size_t N>
void getArray(std::span<const std::uint8_t> bytes, std::size_t offset, std::array<std::uint8_t, N>& out) {
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
}

template <std::size_t N>
void putArray(std::span<std::uint8_t> bytes, std::size_t offset, const std::array<std::uint8_t, N>& in) {
  std::copy(in.begin(), in.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Clearing the lowest set bit leaves 0 only for a power of two: 512 & 511 is 0, 768 & 767 is 512.
// Zero would pass that test, so it is excluded first.
bool isPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Control characters count as blanks too. Without the cast, bytes from 0x80 up would be negative
// where char is signed and would be trimmed as blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::uint16_t endOfChainFrom(FatType type) { return type == FatType::Fat12 ? 0xFF8 : 0xFFF8; }
std::uint16_t badMark(FatType type) { return type == FatType::Fat12 ? 0xFF7 : 0xFFF7; }

}  // namespace

BootSector decodeBootSector(std::span<const std::uint8_t, kBootSectorBytes> bytes) {
  BootSector boot;
  boot.bytesPerSector = get16(bytes, 0x0B);
  boot.sectorsPerCluster = bytes[0x0D];
  boot.reservedSectors = get16(bytes, 0x0E);
  boot.fatCount = bytes[0x10];
  boot.rootEntries = get16(bytes, 0x11);
  boot.totalSectors16 = get16(bytes, 0x13);
  boot.mediaDescriptor = bytes[0x15];
  boot.sectorsPerFat = get16(bytes, 0x16);
  boot.sectorsPerTrack = get16(bytes, 0x18);
  boot.heads = get16(bytes, 0x1A);
  boot.hiddenSectors = get32(bytes, 0x1C);
  boot.totalSectors32 = get32(bytes, 0x20);
  boot.driveNumber = bytes[0x24];
  // The serial number, label and type text are decoded whatever this byte holds; hasLabelField
  // tells whether they mean anything.
  boot.extendedSignature = bytes[kExtendedSignatureOffset];
  boot.serialNumber = get32(bytes, 0x27);
  getArray(bytes, kBootLabelOffset, boot.label);
  getArray(bytes, 0x36, boot.fileSystemType);
  return boot;
}

void encodeBootSector(const BootSector& boot, std::span<std::uint8_t, kBootSectorBytes> bytes) {
  put16(bytes, 0x0B, boot.bytesPerSector);
  bytes[0x0D] = boot.sectorsPerCluster;
  put16(bytes, 0x0E, boot.reservedSectors);
  bytes[0x10] = boot.fatCount;
  put16(bytes, 0x11, boot.rootEntries);
  put16(bytes, 0x13, boot.totalSectors16);
  bytes[0x15] = boot.mediaDescriptor;
  put16(bytes, 0x16, boot.sectorsPerFat);
  put16(bytes, 0x18, boot.sectorsPerTrack);
  put16(bytes, 0x1A, boot.heads);
  put32(bytes, 0x1C, boot.hiddenSectors);
  put32(bytes, 0x20, boot.totalSectors32);
  bytes[0x24] = boot.driveNumber;
  // BootSector has no member for this byte, so a decode and encode round trip sets it to 0.
  bytes[0x25] = 0;
  bytes[kExtendedSignatureOffset] = boot.extendedSignature;
  put32(bytes, 0x27, boot.serialNumber);
  putArray(bytes, kBootLabelOffset, boot.label);
  putArray(bytes, 0x36, boot.fileSystemType);
}

std::optional<BootSector> standardBootSector(std::uint8_t mediaByte) {
  struct Geometry {
    std::uint8_t media;
    std::uint16_t sectors, sectorsPerTrack, heads;
    std::uint8_t sectorsPerCluster;
    std::uint16_t rootEntries, sectorsPerFat;
  };
  static constexpr Geometry kFormats[] = {
      {0xFE, 320, 8, 1, 1, 64, 1},
      {0xFC, 360, 9, 1, 1, 64, 2},
      {0xFF, 640, 8, 2, 2, 112, 1},
      {0xFD, 720, 9, 2, 2, 112, 2},
  };
  for (const Geometry& g : kFormats) {
    if (g.media != mediaByte) continue;
    // Fields not set below keep their zero defaults, so hasLabelField is false for these formats
    // and totalSectors uses the 16-bit count.
    BootSector boot;
    boot.bytesPerSector = 512;
    boot.sectorsPerCluster = g.sectorsPerCluster;
    boot.reservedSectors = 1;
    boot.fatCount = 2;
    boot.rootEntries = g.rootEntries;
    boot.totalSectors16 = g.sectors;
    boot.mediaDescriptor = g.media;
    boot.sectorsPerFat = g.sectorsPerFat;
    boot.sectorsPerTrack = g.sectorsPerTrack;
    boot.heads = g.heads;
    return boot;
  }
  return std::nullopt;
}

std::uint64_t Layout::usedFatBytes() const {
  // Entries 0 and 1 belong to no cluster but still take up room in the FAT.
  const std::uint64_t entries = std::uint64_t{clusterCount} + kFirstCluster;
  // FAT12 rounds up to a whole byte: 3 entries need 5 bytes, since entry 2 ends halfway through
  // byte 4.
  return type == FatType::Fat12 ? (entries * 3 + 1) / 2 : entries * 2;
}

// On a fault, layout keeps its previous contents, because the result is built aside and assigned
// last. The zero and power-of-two tests come first since the divisions below rely on them.
LayoutFault computeLayout(const BootSector& boot, Layout& layout) {
  const std::uint32_t bytesPerSector = boot.bytesPerSector;
  if (!isPowerOfTwo(bytesPerSector) || bytesPerSector < 128 || bytesPerSector > 4096) {
    return LayoutFault::BytesPerSector;
  }
  if (!isPowerOfTwo(boot.sectorsPerCluster)) return LayoutFault::SectorsPerCluster;
  if (boot.reservedSectors == 0) return LayoutFault::ReservedSectors;
  if (boot.fatCount == 0) return LayoutFault::FatCount;
  if (boot.rootEntries == 0) return LayoutFault::RootEntries;

  // Rounded up to whole sectors: 112 entries take 3584 bytes, exactly 7 sectors of 512; 100
  // entries take 3200 bytes and also 7.
  const std::uint64_t rootSectors =
      (std::uint64_t{boot.rootEntries} * kDirEntryBytes + bytesPerSector - 1) / bytesPerSector;
  const std::uint64_t dataSector =
      std::uint64_t{boot.reservedSectors} + std::uint64_t{boot.fatCount} * boot.sectorsPerFat + rootSectors;
  const std::uint64_t totalSectors = boot.totalSectors();
  // Comparing sums before subtracting keeps the unsigned difference below from wrapping, and
  // guarantees at least one cluster.
  if (totalSectors < dataSector + boot.sectorsPerCluster) return LayoutFault::TotalSectors;
  // Sectors left over at the end that do not fill a cluster belong to none. For media byte 0xFD
  // the data starts at sector 1 + 2 * 2 + 7 = 12, giving (720 - 12) / 2 = 354 clusters.
  const std::uint64_t clusters = (totalSectors - dataSector) / boot.sectorsPerCluster;
  // This limit also makes the narrowing to 32 bits lossless and keeps the highest cluster number,
  // 65525 (0xFFF5), below the bad mark.
  if (clusters > kMaxFat16Clusters) return LayoutFault::TooManyClusters;

  Layout result;
  result.bytesPerSector = bytesPerSector;
  result.sectorsPerCluster = boot.sectorsPerCluster;
  result.fatCount = boot.fatCount;
  result.fatOffset = std::uint64_t{boot.reservedSectors} * bytesPerSector;
  result.fatBytes = std::uint64_t{boot.sectorsPerFat} * bytesPerSector;
  result.rootOffset = result.fatOffset + result.fatCount * result.fatBytes;
  result.rootEntries = boot.rootEntries;
  result.dataOffset = dataSector * bytesPerSector;
  result.clusterCount = static_cast<std::uint32_t>(clusters);
  result.mediumBytes = totalSectors * bytesPerSector;
  // The cluster count alone decides the type: 4084 is FAT12, 4085 is FAT16. The boot sector's type
  // text is not consulted.
  result.type = clusters <= kMaxFat12Clusters ? FatType::Fat12 : FatType::Fat16;
  // Needs type and clusterCount already set. It also catches a sectorsPerFat of 0, which has no
  // test of its own.
  if (result.usedFatBytes() > result.fatBytes) return LayoutFault::FatTooSmall;
  layout = result;
  return LayoutFault::None;
}

std::uint16_t fatEntry(FatType type, std::span<const std::uint8_t> fat, std::uint32_t cluster) {
  if (type == FatType::Fat16) return get16(fat, std::size_t{cluster} * 2);
  // With bytes 3 to 5 holding 03 40 00, cluster 2 reads word 0x4003 at byte 3 and gives 0x003;
  // cluster 3 reads word 0x0040 at byte 4 and gives 0x004.
  const std::uint16_t pair = get16(fat, std::size_t{cluster} * 3 / 2);
  return cluster % 2 == 0 ? pair & 0x0FFF : static_cast<std::uint16_t>(pair >> 4);
}

// Changes only the FAT image passed in; further copies on the medium are up to the caller.
void setFatEntry(FatType type, std::span<std::uint8_t> fat, std::uint32_t cluster, std::uint16_t value) {
  if (type == FatType::Fat16) {
    put16(fat, std::size_t{cluster} * 2, value);
    return;
  }
  const std::size_t offset = std::size_t{cluster} * 3 / 2;
  const std::uint16_t pair = get16(fat, offset);
  // Extra high bits are dropped so that they cannot spill into the neighbouring entry.
  const auto twelve = static_cast<std::uint16_t>(value & 0x0FFF);
  // Setting cluster 3 to 0xFFF over the word 0x0040 gives 0xFFF0: the low four bits, which belong
  // to cluster 2, are kept.
  const std::uint16_t merged = cluster % 2 == 0 ? static_cast<std::uint16_t>((pair & 0xF000) | twelve)
                                                : static_cast<std::uint16_t>((pair & 0x000F) | twelve << 4);
  put16(fat, offset, merged);
}

Link classifyLink(const Layout& layout, std::uint16_t value) {
  if (value == 0) return Link::Free;
  // Tested against this volume's size, so a link past the end is not followed: with 354 clusters,
  // 355 is Next but 356 falls through to Reserved, as does the value 1.
  if (layout.isCluster(value)) return Link::Next;
  if (value >= endOfChainFrom(layout.type)) return Link::EndOfChain;
  if (value == badMark(layout.type)) return Link::Bad;
  return Link::Reserved;
}

DirEntry decodeDirEntry(std::span<const std::uint8_t, kDirEntryBytes> bytes) {
  DirEntry entry;
  getArray(bytes, 0x00, entry.name);
  entry.attributes = bytes[0x0B];
  getArray(bytes, 0x0C, entry.reserved);
  entry.time = get16(bytes, 0x16);
  entry.date = get16(bytes, 0x18);
  entry.firstCluster = get16(bytes, 0x1A);
  entry.size = get32(bytes, 0x1C);
  return entry;
}

void encodeDirEntry(const DirEntry& entry, std::span<std::uint8_t, kDirEntryBytes> bytes) {
  putArray(bytes, 0x00, entry.name);
  bytes[0x0B] = entry.attributes;
  putArray(bytes, 0x0C, entry.reserved);
  put16(bytes, 0x16, entry.time);
  put16(bytes, 0x18, entry.date);
  put16(bytes, 0x1A, entry.firstCluster);
  put32(bytes, 0x1C, entry.size);
}

// A directory also comes out as File; callers tell it apart by its attributes.
SlotKind classifySlot(const DirEntry& entry) {
  if (entry.name[0] == kEndMarker) return SlotKind::End;
  if (entry.name[0] == kDeletedMarker) return SlotKind::Deleted;
  // The top two attribute bits are ignored, but the archive bit is not: 0x2F fails this test and
  // is taken for a label.
  if ((entry.attributes & 0x3F) == kLongNameAttributes) return SlotKind::LongName;
  if ((entry.attributes & attr::kVolumeLabel) != 0) return SlotKind::Label;
  return SlotKind::File;
}

bool isDotEntry(const DirEntry& entry) {
  // "." or ".." blank-padded to 11 characters.
  constexpr std::string_view kDot = ".          ";
  constexpr std::string_view kDotDot = "..         ";
  // All 11 characters are compared, so a name that merely starts with a dot does not match.
  // Attributes are not looked at.
  const std::string_view name(reinterpret_cast<const char*>(entry.name.data()), entry.name.size());
  return name == kDot || name == kDotDot;
}

// The result is always 11 characters, trailing blanks included, which is the form storedName takes
// back.
std::string rawName(const DirEntry& entry) {
  std::string name(entry.name.begin(), entry.name.end());
  if (entry.name[0] == kEscapedE5) name[0] = static_cast<char>(kDeletedMarker);
  return name;
}

// Built in a buffer and made a string once: the name part and the
// extension part without their trailing blanks, joined by a dot when the
// extension is not empty. Every listing forms every entry's name this way.
std::string labelName(const DirEntry& entry) {
  // Answers the trimmed length of one part, 0 if it is all blank. The 0x05 exception is needed
  // because isBlank would otherwise trim that byte as a control character.
  const auto part = [&](std::size_t from, std::size_t length) {
    // A leading 0x05 stands for 0xE5, which is no blank.
    while (length > 0 && !(from + length == 1 && entry.name[0] == kEscapedE5) &&
           isBlank(static_cast<char>(entry.name[from + length - 1])))
      --length;
    return length;
  };
  const std::size_t nameLength = part(0, 8);
  const std::size_t extLength = part(8, 3);
  // Room for 8 + 1 + 3 characters; no terminator is needed because the length is passed on.
  // "README  TXT" gives lengths 6 and 3 and becomes "README.TXT".
  char text[12];
  std::size_t size = 0;
  for (std::size_t i = 0; i < nameLength; ++i) text[size++] = static_cast<char>(entry.name[i]);
  if (nameLength > 0 && entry.name[0] == kEscapedE5) text[0] = static_cast<char>(kDeletedMarker);
  if (extLength > 0) {
    text[size++] = '.';
    for (std::size_t i = 8; i < 8 + extLength; ++i) text[size++] = static_cast<char>(entry.name[i]);
  }
  return std::string(text, size);
}

// A file's name is formed like a label's, then upper-cased (a label keeps its case).
std::string shortName(const DirEntry& entry) {
  std::string name = labelName(entry);
  for (char& c : name) c = upperCaseChar(c);
  return name;
}

// Expects the name already laid out in 8 + 3 columns: a dot is stored as an ordinary character and
// the case is kept. An empty name gives 11 blanks.
Name11 storedName(std::string_view name) {
  Name11 stored;
  stored.fill(' ');
  std::copy_n(name.begin(), std::min(name.size(), kNameBytes), stored.begin());
  // Left as 0xE5, the first byte would make classifySlot report the entry as deleted.
  if (stored[0] == kDeletedMarker) stored[0] = kEscapedE5;
  return stored;
}

}  // namespace platform::disk::fat
