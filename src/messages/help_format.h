// The help file and the instructions file: one format for both, all numbers
// little-endian.
//
//   offset  size             content
//   0       8                not read (the builder writes zeros)
//   8       2                number of entries, unsigned
//   10      2                not read (zeros)
//   12      4 x (entries+1)  entry offsets: 32-bit file offsets; entry n is
//                            the bytes from the offset at 12 + 4n up to, not
//                            including, the offset at 12 + 4(n + 1)
//   ...                      the entry texts
//
// An entry is text in lines, each ended by a line feed (a carriage return
// before it is dropped). Of a line only the first 80 characters are shown;
// a page shows at most the first 24 lines of its entry.
//
// Entry 0 of the help file is its index: one line per help key, "KEY FIRST"
// or "KEY FIRST COUNT" (one blank between the parts, COUNT 1 when absent):
// the key's pages are entries FIRST .. FIRST + COUNT - 1. The instructions
// file's pages are its entries 0 .. number of entries - 1.
//
// Nothing here touches a file: these are the constants, the decoding of the
// numbers and index lines, and the encoding the builder uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace messages::help {

inline constexpr std::uint32_t kEntryCountOffset = 8;
inline constexpr std::uint32_t kEntryOffsetsStart = 12;
inline constexpr std::uint32_t kOffsetBytes = 4;
// A page's text: the first 80 characters of each of its first 24 lines.
inline constexpr std::size_t kLineWidth = 80;
inline constexpr int kPageLines = 24;
// The largest number of entries the 16-bit count can give.
inline constexpr std::size_t kMaxEntries = 0xFFFF;

// The file offset at which entry n's start offset is kept (its end is the next one).
constexpr std::uint64_t entryOffsetPosition(std::uint32_t n) {
  return kEntryOffsetsStart + std::uint64_t{kOffsetBytes} * n;
}
// The first byte after the offsets of a file of count entries.
constexpr std::uint64_t offsetTableEnd(std::uint32_t count) { return entryOffsetPosition(count + 1); }

std::uint16_t decodeU16(std::span<const std::uint8_t, 2> bytes);
std::uint32_t decodeU32(std::span<const std::uint8_t, 4> bytes);

// What an index line says about a key.
enum class IndexLine {
  OtherKey,  // the line does not begin with the key and a blank
  Pages,     // it names the key's pages: first .. last
  Unusable,  // it begins with the key and a blank, but its numbers do not read
};

// Reads one index line for key. Keys compare exactly (case matters) with the
// start of the line and must be followed by a blank; an empty key matches no
// line. The rest of the line, trimmed, is "FIRST" or "FIRST COUNT", each a
// number as textToInteger reads it; a negative first entry or a count below
// 1 makes the line unusable. On Pages, first and
// last are the key's first and last entries.
IndexLine readIndexLine(std::string_view line, std::string_view key, std::uint32_t& first, std::uint32_t& last);

// The bytes of a file holding entries in order, its entry count being the
// number of entries. Throws std::length_error when there are more than
// kMaxEntries or the file would pass 4 GiB.
std::vector<std::uint8_t> encodeHelpFile(const std::vector<std::string>& entries);

}  // namespace messages::help
