/*
 * Answers directory, space and label calls from a volume that is loaded in two stages, the layout
 * first and the root directory after it. Each stage keeps its result code, so later calls reuse
 * it, whether it was success or failure. A label write runs beginWrite(), then its own writes,
 * then finishWrite(), or refuse() if there is nothing to write. Writes go straight to the source
 * and not into the cached volume, which is why finishWrite() discards both results.
 */
#include "platform/disk/fat_image_drive.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/dos_codes.h"
#include "platform/dos_time.h"

namespace platform::disk {
namespace {

// Decodes from the cached root directory, so treeReady() must have succeeded. The slot number is
// not checked here; callers pass one that the volume itself supplied.
fat::DirEntry rootSlot(const FatVolume& volume, std::size_t slot) {
  const std::uint8_t* bytes = volume.rootSlots().data() + slot * fat::kDirEntryBytes;
  return fat::decodeDirEntry(std::span<const std::uint8_t, fat::kDirEntryBytes>(bytes, fat::kDirEntryBytes));
}

void stamp(fat::DirEntry& entry, const DateTime& now) {
  const std::uint32_t packed = packTime(UnpackedTime{now.year, now.month, now.day, now.hour, now.minute, now.second});
  entry.date = static_cast<std::uint16_t>(packed >> 16);
  entry.time = static_cast<std::uint16_t>(packed & 0xFFFF);
}

}  // namespace

FatImageDrive::FatImageDrive(std::unique_ptr<ImageSource> source, Clock& clock)
    : source_(std::move(source)), clock_(clock) {}

void FatImageDrive::reset() {
  source_->close();
  layoutResult_.reset();
  treeResult_.reset();
  fault_ = {};
}

// Success leaves an earlier fault in place, so lastFault() still reports it after later calls have
// worked.
int FatImageDrive::failed(int result) {
  if (result != 0) {
    const int error = source_->hostError();
    fault_ = DriveFault{result, error == 0 ? std::string() : std::system_category().message(error)};
  }
  return result;
}

int FatImageDrive::layoutReady() {
  // A failure is cached too: a medium that could not be opened is not tried again until reset() or
  // the end of a label write clears the result.
  if (!layoutResult_) {
    int result = source_->open();
    if (result == 0) result = volume_.loadLayout(*source_);
    layoutResult_ = failed(result);
  }
  return *layoutResult_;
}

int FatImageDrive::treeReady() {
  if (const int result = layoutReady(); result != 0) return result;
  if (!treeResult_) treeResult_ = failed(volume_.loadRoot(*source_));
  return *treeResult_;
}

std::int32_t FatImageDrive::capacity() {
  return layoutReady() == 0 ? clampedBytes(volume_.capacityBytes()) : -1;
}

std::int32_t FatImageDrive::freeSpace() {
  return layoutReady() == 0 ? clampedBytes(volume_.freeBytes()) : -1;
}

int FatImageDrive::readDirectory(const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  if (const int result = treeReady(); result != 0) return result;
  const FatVolume::Directory* directory = nullptr;
  if (const int result = failed(volume_.find(*source_, path, directory)); result != 0) return result;
  // Copied out, so the caller's list does not depend on the volume, which reset() or a label write
  // causes to be loaded again.
  entries = directory->entries;
  return 0;
}

int FatImageDrive::findVolumeLabel(std::string& label) {
  label.clear();
  if (const int result = treeReady(); result != 0) return result;
  const std::optional<std::size_t> slot = volume_.labelSlot();
  // Returned without failed(): a missing label is an ordinary answer and does not become the last
  // fault.
  if (!slot) return dos::kNoMoreFiles;
  label = fat::rawName(rootSlot(volume_, *slot));
  return 0;
}

int FatImageDrive::beginWrite() {
  if (const int result = treeReady(); result != 0) return result;
  // Comes before the source is opened for writing, so a damaged tree is turned down without
  // touching the medium's write access.
  if (const int result = failed(volume_.checkTree(*source_)); result != 0) return result;
  return failed(source_->beginWrite());
}

int FatImageDrive::refuse(int result) {
  source_->endWrite();  // nothing was written
  return result;
}

int FatImageDrive::createVolumeLabel(std::string_view label) {
  if (const int result = beginWrite(); result != 0) return result;
  const std::optional<std::size_t> slot = volume_.freeRootSlot();
  if (volume_.labelSlot() || !slot) return refuse(dos::kAccessDenied);

  fat::DirEntry entry;
  entry.name = fat::storedName(label);
  entry.attributes = attr::kVolumeLabel;
  stamp(entry, clock_.now());
  // Looks at the cached slot, which shows what the new entry replaces. A reused deleted slot lies
  // before the end marker, so nothing has to move.
  const bool overEndMarker = rootSlot(volume_, *slot).name[0] == fat::kEndMarker;
  int result = writeRootSlot(*slot, entry);
  if (result == 0 && overEndMarker) result = keepEndAfter(*slot);
  if (result == 0) result = writeBootLabel(label);
  return finishWrite(result);
}

// An entry written over the end marker must not bring stale slots after it
// into the directory, so the marker moves to the next slot when that is not
// unused already.
int FatImageDrive::keepEndAfter(std::size_t slot) {
  const std::size_t next = (slot + 1) * fat::kDirEntryBytes;
  const std::vector<std::uint8_t>& slots = volume_.rootSlots();
  // With 112 root entries the cache holds 3584 bytes. Slot 111 gives next = 3584, so the directory
  // is full and needs no marker.
  if (next >= slots.size() || slots[next] == fat::kEndMarker) return 0;
  const std::array<std::uint8_t, 1> end{fat::kEndMarker};
  return source_->write(volume_.layout().rootOffset + next, end);
}

int FatImageDrive::renameVolumeLabel(std::string_view label) {
  if (const int result = beginWrite(); result != 0) return result;
  const std::optional<std::size_t> slot = volume_.labelSlot();
  if (!slot) return refuse(dos::kNoMoreFiles);

  // Starts from the existing entry, so attributes and all other fields except name, date and time
  // keep their values.
  fat::DirEntry entry = rootSlot(volume_, *slot);
  entry.name = fat::storedName(label);
  stamp(entry, clock_.now());
  int result = writeRootSlot(*slot, entry);
  if (result == 0) result = writeBootLabel(label);
  return finishWrite(result);
}

int FatImageDrive::deleteVolumeLabel() {
  if (const int result = beginWrite(); result != 0) return result;
  const std::optional<std::size_t> slot = volume_.labelSlot();
  if (!slot) return refuse(dos::kNoMoreFiles);

  // One byte is enough to delete the entry; the other 31 stay as they are.
  const std::array<std::uint8_t, 1> deleted{fat::kDeletedMarker};
  int result = source_->write(volume_.layout().rootOffset + *slot * fat::kDirEntryBytes, deleted);
  if (result == 0) result = writeBootLabel(fat::kNoNameLabel);
  return finishWrite(result);
}

int FatImageDrive::writeRootSlot(std::size_t slot, const fat::DirEntry& entry) {
  std::array<std::uint8_t, fat::kDirEntryBytes> bytes{};
  fat::encodeDirEntry(entry, bytes);
  return source_->write(volume_.layout().rootOffset + slot * fat::kDirEntryBytes, bytes);
}

int FatImageDrive::writeBootLabel(std::string_view label) {
  if (volume_.fromMediaByte() || !volume_.boot().hasLabelField()) return 0;
  fat::Name11 field;
  field.fill(' ');
  // Takes the label as given, cut to 11 characters and padded with spaces. The 0x05 escape of
  // storedName() is not applied, since this field has no deleted marker to avoid.
  std::copy_n(label.begin(), std::min(label.size(), field.size()), field.begin());
  return source_->write(fat::kBootLabelOffset, field);
}

int FatImageDrive::finishWrite(int result) {
  // Recorded before endWrite(), so that the host error stored is the one belonging to the failed
  // write.
  failed(result);
  // Closed for writing whatever happened; a write that failed keeps its own code.
  if (const int ended = source_->endWrite(); result == 0) result = failed(ended);
  // What is cached no longer matches the medium; the next call reads it again.
  layoutResult_.reset();
  treeResult_.reset();
  return result;
}

}  // namespace platform::disk
