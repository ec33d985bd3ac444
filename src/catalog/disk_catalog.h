// The catalogue of the disk last read, and the program-wide values the disk
// reader, the sequence form, the composer and the settings dialogs share:
// the label title, the DOS filters, the sequence description, the drive last
// read and the label size remembered per drive.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/heap.h"

namespace catalog {

// One directory entry as the directory search returned it. Each entry is its
// own heap record, charged to the heap budget through `charge`; a directory
// owns the entries of its own list through `children`.
struct FileEntry {
  // What one entry is charged to the heap budget: the record as the program
  // lays it out (name 9, ext 4, order 2, next 4, flag 1, children/timestamp 4).
  static constexpr std::size_t kRecordBytes = 24;

  std::string name;          // up to 8 characters, upper case, no trailing blanks
  std::string ext;           // up to 3 characters, no dot; empty when the name has none
  std::uint16_t order = 0;   // position in its directory as read, from 1
  bool isDirectory = false;
  // Files only: packed date (high 16 bits) and time (low 16 bits), as read.
  std::uint32_t timestamp = 0;
  // Directories only: the directory's own list, in the order read.
  std::vector<std::unique_ptr<FileEntry>> children;
  platform::HeapCharge charge;
  // What the catalogue export lists and the label never shows: every
  // entry's attribute byte and packed date and time, and a file's size, as
  // the search returned them. Not part of the charged record.
  std::uint8_t attributes = 0;
  std::uint32_t packedTime = 0;
  std::uint32_t size = 0;
};

inline constexpr std::size_t kVolumeLabelLength = 11;
inline constexpr std::size_t kLabelTitleLength = 23;
inline constexpr int kCatalogDrives = 5;  // A: to E:
// The most entries one directory contributes; the composer's reference array
// holds no more. A read keeps the first ones in directory order. A drive
// lists no more than that of a directory (and the one more that tells the
// read there are others).
inline constexpr std::size_t kMaxDirectoryEntries = platform::kMaxListedEntries;
// The longest path text a read builds ("A:\DIR\SUB").
inline constexpr std::size_t kMaxPathLength = 255;

// The wildcard filters that collapse matching files into one line on the
// label. Each filter is shaped as a file entry: name and ext hold the
// pattern's two parts in upper case, everything else zero.
struct DosFilters {
  static constexpr std::size_t kMaxFilters = 11;
  std::uint8_t filterCount = 0;
  std::array<FileEntry, kMaxFilters> filters;
};

// A run of numbered labels that describe no disk. Not saved.
struct SequenceSpec {
  static constexpr std::size_t kTextLength = 23;
  std::string seqTitle;  // each text up to 23 characters
  std::string seqDate;
  std::string seqTime;
  std::uint8_t firstNumber = 1;  // 1..255
  std::uint8_t lastNumber = 1;   // 1..255, not below firstNumber
};

// The one catalogue of the run, emptied and refilled by each read.
struct DiskCatalog {
  DiskCatalog() { root.order = 1, root.isDirectory = true; }
  DiskCatalog(const DiskCatalog&) = delete;
  DiskCatalog& operator=(const DiskCatalog&) = delete;

  // Name part padded to 8 when an extension part follows, then the
  // extension without a dot; empty when the disk has no label.
  std::string volumeLabel;
  std::int32_t bytesUsed = 0;  // capacity minus free space, as the drive reports them
  std::int32_t bytesFree = 0;
  std::uint16_t fileCount = 0;  // files in all directories; directories and the label not counted
  // Stands for the root directory: no name, order 1, a directory.
  FileEntry root;

  // The label's first line; emptied with the catalogue. Not saved.
  std::string labelTitle;
  // 1 = A: .. 5 = E: for the disk last read; 0 before any read.
  std::uint8_t catalogDrive = 0;
  // Label size per drive A:..E: 0 not yet known, 1 5.25-inch, 2 3.5-inch. Saved.
  std::array<std::uint8_t, kCatalogDrives> driveDiskSizes{};
  // True while the label is a sequence label; every read sets it false.
  bool sequenceMode = false;
  SequenceSpec sequence;
  DosFilters dosFilters;

  // Frees every entry (their charges go back to the heap), empties the
  // volume label and the label title, and sets the figures to 0.
  void clearCatalog() {
    root.children.clear();
    volumeLabel.clear();
    labelTitle.clear();
    bytesUsed = bytesFree = 0;
    fileCount = 0;
  }
};

}  // namespace catalog
