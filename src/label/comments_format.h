// The comments file: one fixed-size record per label page, first page
// first, nothing before or after them. Multi-byte numbers are little-endian.
//
//   offset size field
//        0    1 marker          always 1
//        1    4 next link       no meaning in the file; written 0, ignored
//        5    4 previous link   no meaning in the file; written 0, ignored
//        9    2 number          signed: the page's number
//       11    1 lines           10 (5.25 inch) or 16 (3.5 inch)
//       12    1 width           64 or 39
//       13    1 format          1 multiple columns, 2 single column, 3 single dated column
//       14    1 size            1 5.25 inch, 2 3.5 inch
//       15    1 headerLines     2 or 3
//       16    1 fileLines
//       17    1 commentLines
//       18    1 separatorRows   1 or 2; ignored when read
//       19   64 16 line links   no meaning in the file; written 0, ignored
//       83  651 line slots      line i at 83 + i * (width + 1): a length byte
//                               and width characters (10 x 65 = 650 bytes
//                               of a 5.25-inch record, 16 x 40 = 640 of a
//                               3.5-inch one; the rest is written 0, ignored)
//
// A record is accepted when:
//   marker is 1;
//   size is 1..2 and format 1..3, and lines and width are those of the
//     layout of that size (first record), or all four equal the previous
//     record's (later records);
//   number is at least 1 (first record) or the previous record's + 1;
//   headerLines + fileLines + commentLines is below lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "label/label_model.h"

namespace label::comments_format {

inline constexpr std::size_t kRecordBytes = 734;
inline constexpr std::size_t kMarkerAt = 0;
inline constexpr std::size_t kNextAt = 1;
inline constexpr std::size_t kPreviousAt = 5;
inline constexpr std::size_t kNumberAt = 9;
inline constexpr std::size_t kLinesAt = 11;
inline constexpr std::size_t kWidthAt = 12;
inline constexpr std::size_t kFormatAt = 13;
inline constexpr std::size_t kSizeAt = 14;
inline constexpr std::size_t kHeaderLinesAt = 15;
inline constexpr std::size_t kFileLinesAt = 16;
inline constexpr std::size_t kCommentLinesAt = 17;
inline constexpr std::size_t kSeparatorRowsAt = 18;
inline constexpr std::size_t kLineLinksAt = 19;
inline constexpr std::size_t kLineSlotsAt = 83;
inline constexpr std::uint8_t kMarker = 1;

using Record = std::array<std::uint8_t, kRecordBytes>;

// Where line i of a page of that width starts in a record (its length byte).
constexpr std::size_t lineSlotAt(int width, int line) {
  return kLineSlotsAt + static_cast<std::size_t>(line) * (static_cast<std::size_t>(width) + 1);
}

// The record of page: marker 1, the page's figures, lines 0..lines-1 each
// with the length byte width and the line's first width characters (blank-
// filled when a line is shorter); links and unused bytes 0.
Record encodePage(const LabelPage& page);

// Checks record by the rules above, previous being the page made from the
// record before it (null for the first record of a file). When accepted,
// fills the figures and lines 0..lines-1 of page and answers true; a line
// takes as many characters as its length byte says, at most width, blank-
// filled to width, so every line is exactly width long. Links, marker and
// the heap charge of page are left alone. When refused answers false and
// page may be partly filled.
bool decodePage(std::span<const std::uint8_t, kRecordBytes> record, const LabelPage* previous, LabelPage& page);

// Whether pages made from a file place comments below the names: the first
// record has format 1 or no file lines.
bool placesCommentsBelow(const LabelPage& firstPage);

}  // namespace label::comments_format
