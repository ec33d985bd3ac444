/*
 * Translates between the 512 bytes of the defaults file and the choices, drive sizes and code area
 * they hold. Loading takes two steps: the bounds are built from the item counts, then the decoder
 * tests the leading bytes against them before it copies anything. Encoding checks nothing, so a
 * choice outside its list is written as it stands and would be refused on loading.
 */
#include "settings/defaults_format.h"

#include <algorithm>

namespace settings::defaults_format {

Bounds validationBounds(const ListBytes& itemCounts) {
  Bounds bounds;
  bounds.lower[kFormatMarkOffset] = kFormatMark;
  bounds.upper[kFormatMarkOffset] = kFormatMark;
  for (std::size_t list = 0; list < kListCount; ++list) {
    // A count of 0 gives the bounds 1..0, which no byte meets.
    bounds.lower[kChoicesOffset + list] = 1;
    bounds.upper[kChoicesOffset + list] = itemCounts[list];
  }
  for (std::size_t i = 0; i < kReservedBytes; ++i) {
    bounds.lower[kReservedOffset + i] = 0;
    bounds.upper[kReservedOffset + i] = 0;
  }
  for (std::size_t drive = 0; drive < kDriveCount; ++drive) {
    bounds.lower[kDriveSizesOffset + drive] = 0;
    bounds.upper[kDriveSizesOffset + drive] = kLargestDriveSize;
  }
  return bounds;
}

std::optional<Contents> decode(std::span<const std::uint8_t> bytes, const Bounds& bounds) {
  if (bytes.size() != kFileBytes) return std::nullopt;
  // The length test above keeps these indexes inside bytes. The check must also come before the
  // forced choices below: a Quit menu choice of 0 refuses the file instead of being turned into 1.
  for (std::size_t offset = 0; offset < kCheckedBytes; ++offset) {
    if (bytes[offset] < bounds.lower[offset] || bytes[offset] > bounds.upper[offset]) return std::nullopt;
  }
  Contents contents;
  std::copy_n(bytes.begin() + kChoicesOffset, kListCount, contents.choices.begin());
  std::copy_n(bytes.begin() + kDriveSizesOffset, kDriveCount, contents.driveDiskSizes.begin());
  std::copy_n(bytes.begin() + kCodeAreaOffset, kCodeAreaBytes, contents.codeArea.begin());
  // Whatever the last run left, the next one starts with the Quit menu on
  // "No", the filter dialog on its first row and the file names shown.
  for (const int list : {kQuitList, kFilterRowList, kFileNamesList}) contents.choices[list - 1] = 1;
  return contents;
}

FileImage encode(const ListBytes& choices, const DriveSizes& driveDiskSizes, const CodeArea& codeArea) {
  FileImage image{};
  image[kFormatMarkOffset] = kFormatMark;
  std::copy(choices.begin(), choices.end(), image.begin() + kChoicesOffset);
  std::copy(driveDiskSizes.begin(), driveDiskSizes.end(), image.begin() + kDriveSizesOffset);
  // The image starts as zeros, so with printer 10 the codes passed in are dropped.
  if (choices[kPrinterList - 1] == kConfiguredPrinter)
    std::copy(codeArea.begin(), codeArea.end(), image.begin() + kCodeAreaOffset);
  return image;
}

}  // namespace settings::defaults_format
