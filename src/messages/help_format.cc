/*
 * Converts the help format's little-endian numbers, parses index lines and builds a whole file in
 * memory. The builder appends header, offset table and texts in one pass, since each offset
 * follows from the entry sizes alone. No state is kept between calls.
 */
#include "messages/help_format.h"

#include <stdexcept>

#include "platform/text_routines.h"

namespace messages::help {
namespace {

void appendU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
}

}  // namespace

std::uint16_t decodeU16(std::span<const std::uint8_t, 2> bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t decodeU32(std::span<const std::uint8_t, 4> bytes) {
  // Each byte is widened to unsigned before its shift; as an int, a top byte of 0x80 or more would
  // not fit after a shift by 24.
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

IndexLine readIndexLine(std::string_view line, std::string_view key, std::uint32_t& first, std::uint32_t& last) {
  // The size test must come before line[key.size()] is read; a line equal to the key has no blank
  // after it and is OtherKey.
  if (key.empty() || line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
    return IndexLine::OtherKey;
  const std::string rest = platform::trim(line.substr(key.size() + 1));
  const std::size_t blank = rest.find(' ');
  int firstEntry = 0;
  int count = 1;
  if (blank == std::string::npos) {
    if (!platform::textToInteger(rest, firstEntry)) return IndexLine::Unusable;
  } else {
    if (!platform::textToInteger(std::string_view(rest).substr(0, blank), firstEntry) ||
        !platform::textToInteger(std::string_view(rest).substr(blank + 1), count))
      return IndexLine::Unusable;
  }
  // Offsets are kept for entries from 0 up; a count of 0 or less names no page.
  if (firstEntry < 0 || count < 1) return IndexLine::Unusable;
  first = static_cast<std::uint32_t>(firstEntry);
  // First 41 with count 2 gives 42; as count is at least 1 here, last is not below first.
  last = first + static_cast<std::uint32_t>(count) - 1;
  return IndexLine::Pages;
}

std::vector<std::uint8_t> encodeHelpFile(const std::vector<std::string>& entries) {
  if (entries.size() > kMaxEntries) throw std::length_error("too many help entries");
  const auto count = static_cast<std::uint32_t>(entries.size());
  std::uint64_t position = offsetTableEnd(count);
  std::vector<std::uint8_t> out(8, 0);
  appendU16(out, static_cast<std::uint16_t>(count));
  appendU16(out, 0);
  // Runs once more than there are entries, because the final offset marks the end of the last
  // text: sizes 16 and 20 give 24, 40 and 60.
  for (std::size_t n = 0; n <= entries.size(); ++n) {
    // The 64-bit position is tested before the cast below could cut it to 32 bits.
    if (position > 0xFFFFFFFFu) throw std::length_error("help file over 4 GiB");
    appendU32(out, static_cast<std::uint32_t>(position));
    if (n < entries.size()) position += entries[n].size();
  }
  for (const std::string& text : entries) out.insert(out.end(), text.begin(), text.end());
  return out;
}

}  // namespace messages::help
