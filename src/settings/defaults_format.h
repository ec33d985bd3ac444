// The defaults file, qlb.def: the remembered choices of the seventeen pick
// lists, the label size remembered per drive and the custom printer codes,
// in exactly 512 bytes. Every number is one unsigned byte.
//
//   offset  length  content                                   valid on loading
//     0       1     format mark                               exactly 1
//     1      17     choice of pick list k at offset k         1 .. item count of list k
//    18      15     reserved (room for lists 18 .. 32)        exactly 0
//    33       5     label size of drives A .. E               0 .. 2 (0 not known yet,
//                                                             1 = 5 1/4 inch, 2 = 3 1/2 inch)
//    38     256     custom printer code block when the        checked by the printer codes,
//                   printer choice (offset 12) is 1,          only when offset 12 is 1
//                   zero otherwise
//   294     218     zero                                      ignored
//
// Nothing here touches a file or a pick list: decode checks bytes against
// bounds made from the item counts it is given, encode lays out the values
// it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace settings::defaults_format {

inline constexpr std::size_t kFileBytes = 512;
inline constexpr std::size_t kListCount = 17;
inline constexpr std::size_t kDriveCount = 5;
inline constexpr std::size_t kCodeAreaBytes = 256;

inline constexpr std::size_t kFormatMarkOffset = 0;
inline constexpr std::size_t kChoicesOffset = 1;  // list k at offset k
inline constexpr std::size_t kReservedOffset = 18;
inline constexpr std::size_t kReservedBytes = 15;
inline constexpr std::size_t kDriveSizesOffset = 33;
inline constexpr std::size_t kCodeAreaOffset = 38;
inline constexpr std::size_t kTailOffset = 294;
// Offsets 0 .. 37 are checked against bounds; the code area by its owner.
inline constexpr std::size_t kCheckedBytes = 38;

inline constexpr std::uint8_t kFormatMark = 1;
inline constexpr std::uint8_t kLargestDriveSize = 2;

// Pick lists with a meaning here (numbered from 1).
inline constexpr int kQuitList = 5;        // always opens on "No" at start
inline constexpr int kFilterRowList = 6;   // the DOS-filter dialog always opens on its first row
inline constexpr int kFileNamesList = 7;   // file names are always shown at start
inline constexpr int kPrinterList = 12;    // 1 is the user-configured printer
inline constexpr int kColorSetList = 16;   // the colour-set number
inline constexpr int kScreenSpeedList = 17;  // 2 "Slow" switches snowCheck on

inline constexpr std::uint8_t kConfiguredPrinter = 1;

// Index list - 1 holds list's value.
using ListBytes = std::array<std::uint8_t, kListCount>;
using DriveSizes = std::array<std::uint8_t, kDriveCount>;
using CodeArea = std::array<std::uint8_t, kCodeAreaBytes>;
using FileImage = std::array<std::uint8_t, kFileBytes>;

// One lower and one upper bound for each of the offsets 0 .. 37.
struct Bounds {
  std::array<std::uint8_t, kCheckedBytes> lower{};
  std::array<std::uint8_t, kCheckedBytes> upper{};
};

// The bounds for lists with the given item counts: offset 0 1..1; offset k
// (lists 1..17) 1..count of list k; 18..32 0..0; 33..37 0..2. A list with
// no items admits no file at all.
Bounds validationBounds(const ListBytes& itemCounts);

// What a valid file holds, the forced choices already applied.
struct Contents {
  ListBytes choices{};
  DriveSizes driveDiskSizes{};
  CodeArea codeArea{};  // as in the file; the printer codes decide whether it is sound

  std::uint8_t choice(int list) const { return choices[static_cast<std::size_t>(list - 1)]; }
};

// The contents of bytes when they are exactly kFileBytes long and each of
// offsets 0 .. 37 lies within its bounds; the choices of lists 5, 6 and 7
// are then set to 1. Nothing (the file is refused whole) for any other
// length or any byte out of bounds. Offsets 294 .. 511 are not looked at.
std::optional<Contents> decode(std::span<const std::uint8_t> bytes, const Bounds& bounds);

// The file for these values: the format mark, the choices, the drive sizes,
// the code area at 38 .. 293 when the printer choice (list 12) is 1 and
// zeros there otherwise, zeros everywhere else.
FileImage encode(const ListBytes& choices, const DriveSizes& driveDiskSizes, const CodeArea& codeArea);

}  // namespace settings::defaults_format
