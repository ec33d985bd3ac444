#include "catalog/disk_reader.h"

#include <limits>
#include <new>
#include <utility>

#include "catalog/name_date_text.h"
#include "platform/dos_codes.h"

namespace catalog {
namespace {

// Capacities of the 720K and 1.44M diskettes: the drives that take them are
// 3.5-inch drives; any other capacity is taken for a 5.25-inch one.
constexpr std::int32_t k720KCapacity = 730'112;
constexpr std::int32_t k144MCapacity = 1'457'664;
constexpr std::uint8_t kFiveQuarterInch = 1;
constexpr std::uint8_t kThreeHalfInch = 2;

constexpr std::string_view kAllEntries = "\\*.*";

char driveLetter(int drive) { return static_cast<char>('A' + drive - 1); }

// A name the search returned as NAME.EXT that does not split into 8 and 3
// (only a damaged or foreign directory gives one): cut each part to fit.
void splitCut(std::string_view fullName, std::string& name, std::string& ext) {
  const std::size_t dot = fullName.find('.');
  name = std::string(fullName.substr(0, std::min<std::size_t>(dot, 8)));
  ext = dot == std::string_view::npos ? std::string() : std::string(fullName.substr(dot + 1, 3));
}

// The volume label as the catalogue keeps it: the name part, padded to 8 and
// followed by the extension part when there is one, at most 11 characters.
std::string volumeLabelOf(std::string_view found) {
  std::string name;
  std::string ext;
  // The search joins the label's first 8 and last 3 characters with the last
  // dot, so a label that holds a dot of its own splits there instead.
  if (!splitFileName(found, name, ext)) {
    const std::size_t dot = found.rfind('.');
    name = std::string(found.substr(0, std::min<std::size_t>(dot, 8)));
    ext = dot == std::string_view::npos ? std::string() : std::string(found.substr(dot + 1, 3));
  }
  if (ext.empty()) return name;
  name.resize(8, ' ');
  return (name + ext).substr(0, kVolumeLabelLength);
}

}  // namespace

void DiskReader::readDrive(int drive) {
  // A refused drive changes nothing at all.
  if (drive < 1 || drive > kCatalogDrives || drive > dos_.numberOfDrives()) {
    messageBox_.showMessage("Invalid drive");
    return;
  }
  // The Read menu opens on this drive next time.
  if (readMenuChoice_ != nullptr) *readMenuChoice_ = static_cast<std::uint8_t>(drive);
  // The old catalogue and label go. Whatever a caller left in errorShown,
  // this read tests it only for its own boxes.
  messageBox_.errorShown = false;
  directoryCut_ = false;
  if (rebuilder_ != nullptr) rebuilder_->discardLabel();
  catalog_.clearCatalog();
  catalog_.sequenceMode = false;

  // The disks are reset before the drive is read.
  const std::string driveText{driveLetter(drive), ':'};
  fixSingleFloppyDrive(driveText);

  // Capacity and free space; the first good read of a drive tells its
  // diskette size.
  const std::int32_t capacity = dos_.diskSize(drive);
  catalog_.bytesFree = dos_.diskFree(drive);
  std::uint8_t& diskSize = catalog_.driveDiskSizes[static_cast<std::size_t>(drive - 1)];
  if (capacity < 0 || catalog_.bytesFree < 0) {
    messageBox_.showMessage(std::string("Disk read error - drive ") + driveLetter(drive));
  } else if (diskSize == 0) {
    diskSize = capacity == k720KCapacity || capacity == k144MCapacity ? kThreeHalfInch : kFiveQuarterInch;
  }

  // A drive whose size is still unknown (a failed first read) leaves
  // catalogDrive and the label size as they were.
  if (diskSize != 0) {
    catalog_.catalogDrive = static_cast<std::uint8_t>(drive);
    settings_.labelSize = static_cast<settings::LabelSize>(diskSize);
  }

  // The directory tree is listed, and the label takes the volume label
  // for its title.
  if (!messageBox_.errorShown) {
    catalog_.bytesUsed = capacity - catalog_.bytesFree;
    std::string path = driveText;
    catalog_.fileCount = 0;
    scanDirectory(catalog_.root, path);
    catalog_.labelTitle = catalog_.volumeLabel.substr(0, kLabelTitleLength);
  }

  // A read ends with a complete catalogue or an empty one.
  if (messageBox_.errorShown)
    catalog_.clearCatalog();
  else if (directoryCut_)
    messageBox_.showMessage(kTooManyEntriesMessage);

  // The label is composed anew from what the read left.
  messageBox_.errorShown = false;
  if (rebuilder_ != nullptr) rebuilder_->composeLabel();
}

void DiskReader::fixSingleFloppyDrive(std::string_view) {
  // The equipment word of a Linux machine reports no single diskette drive
  // standing for both A: and B:, so the reset is all there is to do.
  dos_.resetDisks();
}

std::unique_ptr<FileEntry> DiskReader::newEntry(const platform::SearchResult& found) {
  platform::HeapCharge charge = platform::HeapCharge::take(heap_, FileEntry::kRecordBytes);
  std::unique_ptr<FileEntry> entry;
  if (charge) {
    try {
      entry = std::make_unique<FileEntry>();
    } catch (const std::bad_alloc&) {
      entry.reset();
    }
  }
  if (entry == nullptr) {
    messageBox_.memoryFull();
    return nullptr;
  }
  entry->charge = std::move(charge);
  if (!splitFileName(found.name, entry->name, entry->ext)) splitCut(found.name, entry->name, entry->ext);
  entry->isDirectory = (found.attr & platform::attr::kDirectory) != 0;
  if (!entry->isDirectory) entry->timestamp = found.time;
  entry->attributes = found.attr;
  entry->packedTime = found.time;
  entry->size = entry->isDirectory ? 0 : found.size;
  return entry;
}

void DiskReader::scanDirectory(FileEntry& directory, std::string& path) {
  // The path is cut back to this length after each subdirectory.
  const std::size_t pathLength = path.size();
  const bool isRoot = pathLength == 2;  // "A:"

  // Every entry of this directory is listed before any subdirectory is
  // entered. Each level keeps its own search, so the searches of the levels
  // above stay where they were.
  platform::SearchResult found;
  dos_.findFirst(path + std::string(kAllEntries), platform::attr::kAnyEntry, found);
  while (dos_.lastDosResult() != platform::dos::kNoMoreFiles) {
    if (messageBox_.checkDosError()) return;
    if (found.name.starts_with('.')) {
      // ".", ".." and every other dot name are never stored.
    } else if ((found.attr & platform::attr::kVolumeLabel) != 0) {
      if (isRoot) catalog_.volumeLabel = volumeLabelOf(found.name);
    } else if (directory.children.size() >= kMaxDirectoryEntries) {
      // Only a host directory holds this many; the rest of it is left out,
      // but the search goes on to its end as it would for a label.
      directoryCut_ = true;
    } else {
      std::unique_ptr<FileEntry> entry = newEntry(found);
      if (entry == nullptr) return;
      entry->order = static_cast<std::uint16_t>(directory.children.size() + 1);
      const bool isFile = !entry->isDirectory;
      try {
        directory.children.push_back(std::move(entry));
      } catch (const std::bad_alloc&) {
        messageBox_.memoryFull();
        return;
      }
      if (isFile && catalog_.fileCount < std::numeric_limits<std::uint16_t>::max()) ++catalog_.fileCount;
    }
    dos_.findNext(found);
  }

  // The listing is complete; now the subdirectories, depth-first in
  // list order.
  for (const std::unique_ptr<FileEntry>& entry : directory.children) {
    if (!entry->isDirectory) continue;
    path += '\\';
    path += joinFileName(entry->name, entry->ext);
    if (path.size() > kMaxPathLength) {
      // The operating system's path limit: the directory cannot be searched.
      messageBox_.showIoError(platform::dos::kPathNotFound);
      return;
    }
    scanDirectory(*entry, path);
    if (messageBox_.errorShown) return;
    path.resize(pathLength);
  }
}

}  // namespace catalog
