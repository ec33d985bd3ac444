// Reading a drive into the catalogue, and the disk reset that comes before
// every disk access.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/disk_catalog.h"
#include "catalog/label_rebuilder.h"
#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "platform/heap.h"
#include "settings/settings.h"

namespace catalog {

// Holds references to the DOS services, the heap entries are charged to,
// the message box, the catalogue it fills and the settings whose label size
// a read sets; all must outlive it.
class DiskReader {
 public:
  DiskReader(platform::DosServices& dos, platform::Heap& heap, messages::MessageBox& messageBox,
             DiskCatalog& catalog, settings::Settings& settings)
      : dos_(dos), heap_(heap), messageBox_(messageBox), catalog_(catalog), settings_(settings) {}
  DiskReader(const DiskReader&) = delete;
  DiskReader& operator=(const DiskReader&) = delete;

  // The composer, called at the end of every read that passed the drive
  // check (not owned; null composes nothing).
  void setLabelRebuilder(LabelRebuilder* rebuilder) { rebuilder_ = rebuilder; }
  // The Read menu's remembered choice, set to the drive being read (not
  // owned; null for none).
  void setReadMenuChoice(std::uint8_t* choice) { readMenuChoice_ = choice; }

  // Reads the disk in drive (1 = A: .. 5 = E:) into the catalogue and has
  // the label composed anew. A drive above the number of logical drives
  // shows "Invalid drive" and changes nothing. Otherwise the old label and
  // catalogue are discarded first; a failed space query shows "Disk read
  // error - drive X", a failed search its code's text, a refused entry
  // "Memory is full, operation cannot proceed", and each leaves the
  // catalogue empty. Clears errorShown before composing.
  void readDrive(int drive);

  // Resets the disks before a disk access. A Linux machine has no single
  // diskette drive standing for both A: and B:, so nothing more is needed.
  void fixSingleFloppyDrive(std::string_view path);

 private:
  void scanDirectory(FileEntry& directory, std::string& path);

  platform::DosServices& dos_;
  platform::Heap& heap_;
  messages::MessageBox& messageBox_;
  DiskCatalog& catalog_;
  settings::Settings& settings_;
  LabelRebuilder* rebuilder_ = nullptr;
  std::uint8_t* readMenuChoice_ = nullptr;
};

}  // namespace catalog
