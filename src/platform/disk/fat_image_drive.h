// A Drive over a FAT12 or FAT16 medium: an image file, a block device (a
// floppy drive reads like an image) or an image in memory.
//
// Nothing is opened until the first call. The boot sector and the FAT are then
// read for the space figures, the root directory at the first directory or
// label call, and each subdirectory when it is first listed (see FatVolume);
// all of it is kept until reset(), which closes the medium so that the next
// call reads it afresh.
//
// Result codes:
//   readDirectory   0; 3 path not found (no such subdirectory); 4 too many
//                   open files (no descriptor left to open the medium); 152
//                   drive not ready (the medium is missing or cannot be opened);
//                   157 unknown media type (a boot sector whose BPB does not
//                   describe a FAT12/FAT16 medium and no known media byte);
//                   158 sector not found (a damaged directory on the path, or
//                   one that lies past the end of a cut image); 161 device
//                   read fault (the host read failed). Damage in files' chains
//                   is no error: listings never follow them.
//   capacity, freeSpace   bytes, at most 2,147,483,647; -1 whenever the boot
//                   sector or the FAT cannot be had (any of the codes above).
//   findVolumeLabel 0 and the label's 11 characters; 18 when there is none;
//                   the codes of readDirectory.
//   create/rename/deleteVolumeLabel   0; 150 write-protected (the medium
//                   cannot be opened for writing, see ImageSource); 5 access denied for create when the
//                   root directory has no free slot or already holds a label;
//                   18 for rename and delete when there is no label; 160 device
//                   write fault; 4 too many open files; the codes of
//                   readDirectory for any directory of the tree (a disk whose
//                   directories are damaged is not written). A refusal writes
//                   nothing.
//   lastFault       the code of the last of these failures since reset(), with
//                   the host's words when a host call failed ("Too many open
//                   files" for an open that found no descriptor left).
//
// The medium is opened for reading only. A label write opens it for writing
// as well once every directory of the tree has been read, and closes it for
// writing when it is done (see ImageSource).
//
// A label is written in place: the root-directory entry (attribute 0x08, the
// 11 characters as given, cluster 0, the clock's date and time), and the
// boot sector's label field when its extended signature says it has one (a
// disk read by its media byte has no such field);
// deleting marks the entry deleted and sets the boot field to "NO NAME    ".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/disk/fat_volume.h"
#include "platform/disk/image_source.h"
#include "platform/drives.h"

namespace platform::disk {

class FatImageDrive final : public Drive {
 public:
  // Owns the source. clock gives the date and time a written label is
  // stamped with (read at each write); it must outlive the drive.
  FatImageDrive(std::unique_ptr<ImageSource> source, Clock& clock);

  void reset() override;
  std::int32_t capacity() override;
  std::int32_t freeSpace() override;
  int readDirectory(const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries) override;
  int findVolumeLabel(std::string& label) override;
  int createVolumeLabel(std::string_view label) override;
  int renameVolumeLabel(std::string_view label) override;
  int deleteVolumeLabel() override;
  DriveFault lastFault() const override { return fault_; }

 private:
  // Records a failure as the last fault, with the source's host error; answers result.
  int failed(int result);
  int layoutReady();
  int treeReady();
  // What every label write does first: every directory of the tree is read,
  // and the medium is opened for writing.
  int beginWrite();
  // Closes the medium for writing after a refusal that wrote nothing; answers result.
  int refuse(int result);
  int writeRootSlot(std::size_t slot, const fat::DirEntry& entry);
  int keepEndAfter(std::size_t slot);
  int writeBootLabel(std::string_view label);
  int finishWrite(int result);

  std::unique_ptr<ImageSource> source_;
  Clock& clock_;
  std::optional<int> layoutResult_;
  std::optional<int> treeResult_;
  DriveFault fault_;
  FatVolume volume_;
};

}  // namespace platform::disk
