/*
 * Loads a FAT volume in stages and keeps what it has read. loadLayout settles the geometry and
 * holds the FAT in memory, loadRoot then makes node 0, and find and checkTree add a node for each
 * lower directory they reach. A subdirectory passes through three steps: its chain is claimed in
 * the FAT, its clusters are read, and its slots are parsed into entries and child links. Each node
 * keeps its result, failures included, so no directory is tried twice. The claimed_ bits are
 * shared by all directories and are what exposes loops and shared clusters.
 */
#include "platform/disk/fat_volume.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/text_routines.h"

namespace platform::disk {
namespace {

// A directory holds at most 65,536 entries; a longer chain is damage.
constexpr std::uint64_t kMaxDirectoryBytes = 65536 * fat::kDirEntryBytes;

// Where the media byte of the formats without a BPB stands: the FAT's first
// byte, right after the one-sector boot record.
constexpr std::uint64_t kMediaByteOffset = 512;

// There is no bounds check: index must be below slotCount(slots).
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

// The bytes of [offset, offset + wanted) that the source holds.
std::size_t presentBytes(const ImageSource& source, std::uint64_t offset, std::size_t wanted) {
  // Without this test the unsigned subtraction below would wrap for an offset past the end. With a
  // 1000-byte source, offset 900 and 512 wanted, the result is 100.
  if (offset >= source.size()) return 0;
  return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, source.size() - offset));
}

}  // namespace

// The old directories are dropped before the first read, so a failed load cannot leave listings of
// the previous medium; find and checkTree refuse to work until loadRoot has run again.
int FatVolume::loadLayout(ImageSource& source) {
  nodes_.clear();
  rootSlots_.clear();
  std::array<std::uint8_t, fat::kBootSectorBytes> bootBytes{};
  if (const int result = source.read(0, bootBytes); result != 0) return result;
  boot_ = fat::decodeBootSector(bootBytes);
  fromMediaByte_ = false;
  if (fat::computeLayout(boot_, layout_) != fat::LayoutFault::None) {
    // No BPB: DOS takes the geometry from the media byte. The FAT's first
    // two entries are the media byte and an end mark (bytes M, FF, FF); a
    // boot sector of one repeated byte is a blank, unformatted one.
    const bool blank = std::all_of(bootBytes.begin(), bootBytes.end(), [&](std::uint8_t b) { return b == bootBytes[0]; });
    std::array<std::uint8_t, 3> fatStart{};
    // The blank test is needed because a medium filled with 0xFF would otherwise pass as media
    // byte 0xFF followed by two 0xFF bytes. A read that fails here is reported as unknown media,
    // not with the source's own code.
    if (blank || source.read(kMediaByteOffset, fatStart) != 0 || fatStart[1] != 0xFF || fatStart[2] != 0xFF) {
      return dos::kUnknownMedia;
    }
    const std::optional<fat::BootSector> standard = fat::standardBootSector(fatStart[0]);
    if (!standard || fat::computeLayout(*standard, layout_) != fat::LayoutFault::None) return dos::kUnknownMedia;
    // boot_ is replaced as well, so that boot() and layout() describe the same geometry.
    boot_ = *standard;
    fromMediaByte_ = true;
  }
  fat_.assign(layout_.usedFatBytes(), 0);
  return source.read(layout_.fatOffset, fat_);
}

std::uint64_t FatVolume::capacityBytes() const {
  return std::uint64_t{layout_.clusterCount} * layout_.clusterBytes();
}

std::uint64_t FatVolume::freeBytes() const {
  std::uint64_t freeClusters = 0;
  if (layout_.type == fat::FatType::Fat16) {
    // Each query counts the whole FAT, so FAT16's plain words are counted
    // without going through fatEntry.
    const std::size_t end = std::min<std::size_t>(std::size_t{layout_.clusterCount} + fat::kFirstCluster, fat_.size() / 2);
    const std::uint8_t* const bytes = fat_.data();
    // The OR of both bytes is zero only for a free entry, so their order does not matter.
    for (std::size_t cluster = fat::kFirstCluster; cluster < end; ++cluster)
      freeClusters += (bytes[2 * cluster] | bytes[2 * cluster + 1]) == 0 ? 1 : 0;
    return freeClusters * layout_.clusterBytes();
  }
  // FAT12 entries are 12 bits long and share bytes with their neighbours, so each one has to be
  // unpacked.
  for (std::uint32_t cluster = fat::kFirstCluster; layout_.isCluster(cluster); ++cluster) {
    if (fat::fatEntry(layout_.type, fat_, cluster) == 0) ++freeClusters;
  }
  return freeClusters * layout_.clusterBytes();
}

int FatVolume::loadRoot(ImageSource& source) {
  nodes_.clear();
  // Claims from an earlier load would make intact chains look shared, so they start afresh with
  // the nodes. The vector is indexed by cluster number, hence the extra places for the numbers
  // below the first cluster.
  claimed_.assign(std::size_t{layout_.clusterCount} + fat::kFirstCluster, false);
  const std::size_t wanted = std::size_t{layout_.rootEntries} * fat::kDirEntryBytes;
  // Rounded down to whole slots: if the image holds 100 bytes of the root, 96 are read, which is
  // three slots.
  const std::size_t present = presentBytes(source, layout_.rootOffset, wanted) / fat::kDirEntryBytes * fat::kDirEntryBytes;
  rootSlots_.assign(present, 0);
  Node& root = nodes_.emplace_back();
  if (const int result = source.read(layout_.rootOffset, rootSlots_); result != 0) {
    rootSlots_.clear();
    // The node stays in place with the failure code, so later calls to find and checkTree return
    // the same code.
    return root.result = result;
  }
  root.result = parseDirectory(rootSlots_, present, present < wanted, root);
  return root.result;
}

int FatVolume::find(ImageSource& source, const std::vector<std::string>& path, const Directory*& directory) {
  directory = nullptr;
  if (nodes_.empty()) return dos::kSectorNotFound;
  std::size_t index = 0;
  if (nodes_[0].result != 0) return nodes_[0].result;
  for (const std::string& component : path) {
    const std::vector<Subdirectory>& subdirectories = nodes_[index].subdirectories;
    const auto named = std::find_if(subdirectories.begin(), subdirectories.end(),
                                    [&](const Subdirectory& s) { return equalIgnoringCase(s.name, component); });
    if (named == subdirectories.end()) return dos::kPathNotFound;
    // Checked only for the name being followed, so a duplicated name elsewhere in this directory
    // does not stop the walk.
    if (named->ambiguous) return dos::kSectorNotFound;
    const auto child = static_cast<std::size_t>(named - subdirectories.begin());
    if (const int result = readSubdirectory(source, index, child); result != 0) return result;
    // readSubdirectory has returned 0, so the child's node number is set and can be used as an
    // index.
    index = static_cast<std::size_t>(nodes_[index].subdirectories[child].node);
  }
  directory = &nodes_[index].directory;
  return 0;
}

// Nodes are appended while the loop runs: a root with A and B gives nodes 1 and 2, and the
// children of A follow from 3. Stops at the first failure, though directories already read stay
// available to find.
int FatVolume::checkTree(ImageSource& source) {
  if (nodes_.empty()) return dos::kSectorNotFound;
  if (nodes_[0].result != 0) return nodes_[0].result;
  // Breadth first over the nodes as they are added, so a deep tree needs no
  // deep recursion; each directory is read once, so the walk ends.
  for (std::size_t index = 0; index < nodes_.size(); ++index) {
    for (std::size_t child = 0; child < nodes_[index].subdirectories.size(); ++child) {
      if (nodes_[index].subdirectories[child].ambiguous) return dos::kSectorNotFound;
      if (const int result = readSubdirectory(source, index, child); result != 0) return result;
    }
  }
  return 0;
}

int FatVolume::readSubdirectory(ImageSource& source, std::size_t parent, std::size_t child) {
  // Failures are replayed as well. A second attempt would find the directory's own clusters
  // already claimed and report a damaged chain in place of the real cause, such as a read fault.
  if (const int known = nodes_[parent].subdirectories[child].node; known >= 0) {
    return nodes_[static_cast<std::size_t>(known)].result;
  }
  const std::uint32_t first = nodes_[parent].subdirectories[child].firstCluster;
  // The current size is the index that emplace_back gives the new node. It is recorded before
  // anything can fail, so a failed attempt is remembered too.
  nodes_[parent].subdirectories[child].node = static_cast<int>(nodes_.size());
  Node& node = nodes_.emplace_back();
  std::vector<std::uint32_t> clusters;
  if ((node.result = claimDirectoryChain(first, clusters)) != 0) return node.result;
  std::vector<std::uint8_t> slots;
  std::size_t present = 0;
  if ((node.result = readClusters(source, clusters, slots, present)) != 0) return node.result;
  node.result = parseDirectory(slots, present, present < slots.size(), node);
  return node.result;
}

// Fills node from the first present bytes of slots. cut says that the directory continues past
// them, which matters only if no end mark turns up first.
int FatVolume::parseDirectory(const std::vector<std::uint8_t>& slots, std::size_t present, bool cut, Node& node) {
  std::map<std::string, std::size_t> byName;
  const std::size_t count = present / fat::kDirEntryBytes;
  node.directory.entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const fat::DirEntry slot = slotAt(slots, i);
    const fat::SlotKind kind = fat::classifySlot(slot);
    // Returns before cut is looked at, so a shortened image still lists a directory whose end mark
    // it holds.
    if (kind == fat::SlotKind::End) return 0;
    if (kind == fat::SlotKind::Deleted || kind == fat::SlotKind::LongName) continue;

    node.directory.entries.push_back(listed(slot, kind));
    // Dot entries are listed but never become children: they lead back to the directory itself or
    // its parent, whose clusters are already claimed.
    if (kind == fat::SlotKind::Label || fat::isDotEntry(slot) || (slot.attributes & attr::kDirectory) == 0) continue;
    const std::string& name = node.directory.entries.back().name;
    // byName maps a name to its place in subdirectories. If DATA occurs twice, the second emplace
    // finds the first one's index and marks it ambiguous; both remain in the listing, but only one
    // child is kept.
    const auto [at, added] = byName.emplace(name, node.subdirectories.size());
    if (!added) {
      node.subdirectories[at->second].ambiguous = true;
      continue;
    }
    node.subdirectories.push_back({name, slot.firstCluster, false, -1});
  }
  // The entries ran to the end of what the image holds, and the directory goes on beyond it.
  if (cut) {
    // Emptied so that a failed node holds no partial listing.
    node.directory.entries.clear();
    node.subdirectories.clear();
    return dos::kSectorNotFound;
  }
  return 0;
}

// Collects the chain from the FAT in memory, before any cluster is read. Claims made before a
// failure stay set.
int FatVolume::claimDirectoryChain(std::uint32_t first, std::vector<std::uint32_t>& clusters) {
  // Needed before the loop, which indexes claimed_ with the cluster number unchecked.
  if (!layout_.isCluster(first)) return dos::kSectorNotFound;
  for (std::uint32_t cluster = first;;) {
    if (claimed_[cluster]) return dos::kSectorNotFound;  // a loop, or a cluster of another directory
    claimed_[cluster] = true;
    clusters.push_back(cluster);
    // The limit is 65,536 * 32 = 2,097,152 bytes: with 2048-byte clusters, 1024 clusters pass and
    // the 1025th fails.
    if (clusters.size() * std::uint64_t{layout_.clusterBytes()} > kMaxDirectoryBytes) return dos::kSectorNotFound;
    const std::uint16_t link = fat::fatEntry(layout_.type, fat_, cluster);
    const fat::Link kind = fat::classifyLink(layout_, link);
    if (kind == fat::Link::EndOfChain) return 0;
    if (kind != fat::Link::Next) return dos::kSectorNotFound;
    cluster = link;
  }
}

// Reads the clusters into bytes, as far as the image holds them; present is
// how many bytes from the start that is.
int FatVolume::readClusters(ImageSource& source, const std::vector<std::uint32_t>& clusters,
                            std::vector<std::uint8_t>& bytes, std::size_t& present) const {
  const std::size_t clusterBytes = layout_.clusterBytes();
  bytes.assign(clusters.size() * clusterBytes, 0);
  present = 0;
  // One read per run of adjacent clusters.
  for (std::size_t start = 0; start < clusters.size();) {
    // Clusters 5, 6, 7, 10 make two runs, 5-7 and 10, and so two reads.
    std::size_t end = start + 1;
    while (end < clusters.size() && clusters[end] == clusters[end - 1] + 1) ++end;
    const std::uint64_t offset = layout_.clusterOffset(clusters[start]);
    const std::size_t wanted = (end - start) * clusterBytes;
    const std::size_t got = presentBytes(source, offset, wanted);
    const std::span<std::uint8_t> run(bytes.data() + start * clusterBytes, got);
    if (got > 0) {
      if (const int result = source.read(offset, run); result != 0) return result;
    }
    present += got;
    // Not an error here: the caller sees present below the buffer's size and passes that on as
    // cut. The rest of bytes stays zero.
    if (got < wanted) return 0;  // nothing after a gap counts
    start = end;
  }
  return 0;
}

// Works on the raw slots, because the parsed entries leave out deleted and long-name slots and
// their positions no longer match those on disk. Slots after the end mark are not in use, whatever
// they hold.
std::optional<std::size_t> FatVolume::labelSlot() const {
  for (std::size_t i = 0; i < slotCount(rootSlots_); ++i) {
    const fat::SlotKind kind = fat::classifySlot(slotAt(rootSlots_, i));
    if (kind == fat::SlotKind::End) break;
    if (kind == fat::SlotKind::Label) return i;
  }
  return std::nullopt;
}

// The end mark counts as free, unlike in labelSlot, where it only stops the search. nullopt means
// that no slot held by the image is free; the root of these formats has a fixed size and cannot
// grow.
std::optional<std::size_t> FatVolume::freeRootSlot() const {
  for (std::size_t i = 0; i < slotCount(rootSlots_); ++i) {
    const std::uint8_t first = rootSlots_[i * fat::kDirEntryBytes];
    if (first == fat::kEndMarker || first == fat::kDeletedMarker) return i;
  }
  return std::nullopt;
}

}  // namespace platform::disk
