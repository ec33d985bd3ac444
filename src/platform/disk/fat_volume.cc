#include "platform/disk/fat_volume.h"

#include <algorithm>
#include <array>
#include <set>

#include "platform/text_routines.h"

namespace platform::disk {
namespace {

// A directory holds at most 65,536 entries; a longer chain is damage.
constexpr std::uint64_t kMaxDirectoryBytes = 65536 * fat::kDirEntryBytes;

fat::DirEntry slotAt(const std::vector<std::uint8_t>& slots, std::size_t index) {
  return fat::decodeDirEntry(
      std::span<const std::uint8_t, fat::kDirEntryBytes>(slots.data() + index * fat::kDirEntryBytes,
                                                         fat::kDirEntryBytes));
}

std::size_t slotCount(const std::vector<std::uint8_t>& slots) { return slots.size() / fat::kDirEntryBytes; }

DirectoryEntry listed(const fat::DirEntry& slot, fat::SlotKind kind) {
  DirectoryEntry entry;
  entry.name = kind == fat::SlotKind::Label ? fat::labelName(slot) : fat::shortName(slot);
  entry.attributes = slot.attributes;
  entry.packedTime = slot.packedTime();
  entry.size = slot.size;
  return entry;
}

}  // namespace

int FatVolume::loadLayout(ImageSource& source) {
  std::array<std::uint8_t, fat::kBootSectorBytes> bootBytes{};
  if (const int result = source.read(0, bootBytes); result != 0) return result;
  boot_ = fat::decodeBootSector(bootBytes);
  if (fat::computeLayout(boot_, layout_) != fat::LayoutFault::None) return dos::kUnknownMedia;
  if (source.size() < layout_.mediumBytes) return dos::kSectorNotFound;
  fat_.assign(layout_.usedFatBytes(), 0);
  return source.read(layout_.fatOffset, fat_);
}

std::uint64_t FatVolume::capacityBytes() const {
  return std::uint64_t{layout_.clusterCount} * layout_.clusterBytes();
}

std::uint64_t FatVolume::freeBytes() const {
  std::uint64_t freeClusters = 0;
  for (std::uint32_t cluster = fat::kFirstCluster; layout_.isCluster(cluster); ++cluster) {
    if (fat::fatEntry(layout_.type, fat_, cluster) == 0) ++freeClusters;
  }
  return freeClusters * layout_.clusterBytes();
}

int FatVolume::loadTree(ImageSource& source) {
  rootSlots_.assign(std::size_t{layout_.rootEntries} * fat::kDirEntryBytes, 0);
  if (const int result = source.read(layout_.rootOffset, rootSlots_); result != 0) return result;
  directories_.clear();
  owners_.assign(std::size_t{layout_.clusterCount} + fat::kFirstCluster, 0);
  ownerIsDirectory_.assign(1, false);  // chain number 0 stands for "no owner"

  std::vector<Pending> pending;
  if (const int result = addDirectory(rootSlots_, pending); result != 0) return result;
  // Breadth first, so that a deep tree needs no deep recursion.
  for (std::size_t next = 0; next < pending.size(); ++next) {
    const Pending subdirectory = pending[next];
    std::vector<std::uint32_t> clusters;
    if (const int result = claimDirectoryChain(subdirectory.firstCluster, clusters); result != 0) return result;
    std::vector<std::uint8_t> slots;
    if (const int result = readClusters(source, clusters, slots); result != 0) return result;
    directories_[subdirectory.parent].subdirectories[subdirectory.entry] = static_cast<int>(directories_.size());
    if (const int result = addDirectory(slots, pending); result != 0) return result;
  }
  return 0;
}

int FatVolume::addDirectory(const std::vector<std::uint8_t>& slots, std::vector<Pending>& pending) {
  const std::size_t index = directories_.size();
  directories_.emplace_back();
  std::set<std::string> subdirectoryNames;
  for (std::size_t i = 0; i < slotCount(slots); ++i) {
    const fat::DirEntry slot = slotAt(slots, i);
    const fat::SlotKind kind = fat::classifySlot(slot);
    if (kind == fat::SlotKind::End) break;
    if (kind == fat::SlotKind::Deleted || kind == fat::SlotKind::LongName) continue;

    Directory& directory = directories_[index];
    directory.entries.push_back(listed(slot, kind));
    directory.subdirectories.push_back(-1);
    if (kind == fat::SlotKind::Label || fat::isDotEntry(slot)) continue;
    if ((slot.attributes & attr::kDirectory) != 0) {
      // Two subdirectories of one name: a walk by names would read the first
      // twice, and so on down, without end in sight.
      if (!subdirectoryNames.insert(directory.entries.back().name).second) return dos::kSectorNotFound;
      pending.push_back({index, directory.entries.size() - 1, slot.firstCluster});
    } else if (const int result = claimFileChain(slot.firstCluster); result != 0) {
      return result;
    }
  }
  return 0;
}

std::uint32_t FatVolume::newOwner(bool isDirectory) {
  ownerIsDirectory_.push_back(isDirectory);
  return static_cast<std::uint32_t>(ownerIsDirectory_.size() - 1);
}

int FatVolume::claimDirectoryChain(std::uint32_t first, std::vector<std::uint32_t>& clusters) {
  if (!layout_.isCluster(first)) return dos::kSectorNotFound;
  const std::uint32_t owner = newOwner(true);
  for (std::uint32_t cluster = first;;) {
    if (owners_[cluster] != 0) return dos::kSectorNotFound;  // a loop, or a cluster of another chain
    owners_[cluster] = owner;
    clusters.push_back(cluster);
    if (clusters.size() * std::uint64_t{layout_.clusterBytes()} > kMaxDirectoryBytes) return dos::kSectorNotFound;
    const std::uint16_t link = fat::fatEntry(layout_.type, fat_, cluster);
    const fat::Link kind = fat::classifyLink(layout_, link);
    if (kind == fat::Link::EndOfChain) return 0;
    if (kind != fat::Link::Next) return dos::kSectorNotFound;
    cluster = link;
  }
}

int FatVolume::claimFileChain(std::uint32_t first) {
  if (first == 0) return 0;  // an empty file
  if (!layout_.isCluster(first)) return dos::kSectorNotFound;
  const std::uint32_t owner = newOwner(false);
  for (std::uint32_t cluster = first;;) {
    const std::uint32_t holder = owners_[cluster];
    if (holder == owner || (holder != 0 && ownerIsDirectory_[holder])) return dos::kSectorNotFound;
    if (holder != 0) return 0;  // joins another file's chain, which was checked to its end
    owners_[cluster] = owner;
    const std::uint16_t link = fat::fatEntry(layout_.type, fat_, cluster);
    const fat::Link kind = fat::classifyLink(layout_, link);
    if (kind == fat::Link::EndOfChain) return 0;
    if (kind != fat::Link::Next) return dos::kSectorNotFound;
    cluster = link;
  }
}

int FatVolume::readClusters(ImageSource& source, const std::vector<std::uint32_t>& clusters,
                            std::vector<std::uint8_t>& bytes) const {
  const std::size_t clusterBytes = layout_.clusterBytes();
  bytes.assign(clusters.size() * clusterBytes, 0);
  // One read per run of adjacent clusters.
  for (std::size_t start = 0; start < clusters.size();) {
    std::size_t end = start + 1;
    while (end < clusters.size() && clusters[end] == clusters[end - 1] + 1) ++end;
    const std::span<std::uint8_t> run(bytes.data() + start * clusterBytes, (end - start) * clusterBytes);
    if (const int result = source.read(layout_.clusterOffset(clusters[start]), run); result != 0) return result;
    start = end;
  }
  return 0;
}

const FatVolume::Directory* FatVolume::find(const std::vector<std::string>& path) const {
  if (directories_.empty()) return nullptr;
  std::size_t index = 0;
  for (const std::string& component : path) {
    const Directory& directory = directories_[index];
    int next = -1;
    for (std::size_t i = 0; i < directory.entries.size() && next < 0; ++i) {
      if (directory.subdirectories[i] >= 0 && equalIgnoringCase(directory.entries[i].name, component)) {
        next = directory.subdirectories[i];
      }
    }
    if (next < 0) return nullptr;
    index = static_cast<std::size_t>(next);
  }
  return &directories_[index];
}

std::optional<std::size_t> FatVolume::labelSlot() const {
  for (std::size_t i = 0; i < slotCount(rootSlots_); ++i) {
    const fat::SlotKind kind = fat::classifySlot(slotAt(rootSlots_, i));
    if (kind == fat::SlotKind::End) break;
    if (kind == fat::SlotKind::Label) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> FatVolume::freeRootSlot() const {
  for (std::size_t i = 0; i < slotCount(rootSlots_); ++i) {
    const std::uint8_t first = rootSlots_[i * fat::kDirEntryBytes];
    if (first == fat::kEndMarker || first == fat::kDeletedMarker) return i;
  }
  return std::nullopt;
}

}  // namespace platform::disk
