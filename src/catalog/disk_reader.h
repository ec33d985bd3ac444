// Reading a drive into the catalogue, and the disk reset that comes before
// every disk access.
#pragma once

#include <cstdint>
#include <memory>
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
  // catalogue empty; so does a path longer than 255 characters ("Path not
  // found", as the operating system's path limit gives). A directory with
  // more than 8000 entries keeps its first 8000 in directory order, and
  // after an otherwise good read kTooManyEntriesMessage is shown; fileCount
  // stops at 65535. errorShown is cleared when the read begins (after the
  // drive check) and again before composing.
  void readDrive(int drive);

  static constexpr std::string_view kTooManyEntriesMessage =
      "A directory has over 8000 entries: only the first 8000 are listed";

  // Resets the disks before a disk access. A Linux machine has no single
  // diskette drive standing for both A: and B:, so nothing more is needed.
  void fixSingleFloppyDrive(std::string_view path);

 private:
  // Builds directory's list from the search of path, then reads its
  // subdirectories depth-first; path is extended in place and cut back.
  // Returns with errorShown set when the read is to be abandoned.
  void scanDirectory(FileEntry& directory, std::string& path);
  // A new entry for the search result, charged to the heap; null (and the
  // memory message shown) when it cannot be had.
  std::unique_ptr<FileEntry> newEntry(const platform::SearchResult& found);

  platform::DosServices& dos_;
  platform::Heap& heap_;
  messages::MessageBox& messageBox_;
  DiskCatalog& catalog_;
  settings::Settings& settings_;
  LabelRebuilder* rebuilder_ = nullptr;
  std::uint8_t* readMenuChoice_ = nullptr;
  bool directoryCut_ = false;  // this read left entries of a directory out
};

}  // namespace catalog
