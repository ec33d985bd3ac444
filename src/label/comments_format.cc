/*
 * Turns one label page into the fixed-size record of the comments file, and checks such a record
 * and reads it back. Writing takes the page's figures as they are and keeps their low bytes, while
 * reading makes its checks before it changes the page. The records of a file have to be read in
 * order: the first is held to a layout, a later one to the page made from the record before it. No
 * state is kept here, so the caller carries that previous page along.
 */
#include "label/comments_format.h"

#include <algorithm>
#include <string>

namespace label::comments_format {
namespace {

void putU16(Record& record, std::size_t at, std::uint16_t value) {
  record[at] = static_cast<std::uint8_t>(value & 0xFF);
  record[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::int16_t getI16(std::span<const std::uint8_t, kRecordBytes> record, std::size_t at) {
  // Bytes 0xFF 0xFF join to 0xFFFF, which the signed cast below turns into -1.
  const auto raw = static_cast<std::uint16_t>(record[at] | (record[at + 1] << 8));
  return static_cast<std::int16_t>(raw);
}

std::uint8_t byteOf(int value) { return static_cast<std::uint8_t>(value); }

}  // namespace

Record encodePage(const LabelPage& page) {
  Record record{};
  record[kMarkerAt] = kMarker;
  putU16(record, kNumberAt, static_cast<std::uint16_t>(page.number));
  record[kLinesAt] = byteOf(page.lines);
  record[kWidthAt] = byteOf(page.width);
  record[kFormatAt] = static_cast<std::uint8_t>(page.format);
  record[kSizeAt] = static_cast<std::uint8_t>(page.size);
  record[kHeaderLinesAt] = byteOf(page.headerLines);
  record[kFileLinesAt] = byteOf(page.fileLines);
  record[kCommentLinesAt] = byteOf(page.commentLines);
  record[kSeparatorRowsAt] = byteOf(page.separatorRows);
  const int lines = std::min(page.lines, kMaxLabelLines);
  const auto width = static_cast<std::size_t>(std::clamp(page.width, 0, kMaxLabelWidth));
  for (int i = 0; i < lines; ++i) {
    const std::size_t at = lineSlotAt(page.width, i);
    if (at + 1 + width > kRecordBytes) break;
    record[at] = byteOf(page.width);
    const std::string& line = page.text[static_cast<std::size_t>(i)];
    for (std::size_t c = 0; c < width; ++c)
      record[at + 1 + c] = c < line.size() ? static_cast<std::uint8_t>(line[c]) : std::uint8_t{' '};
  }
  return record;
}

bool decodePage(std::span<const std::uint8_t, kRecordBytes> record, const LabelPage* previous, LabelPage& page) {
  if (record[kMarkerAt] != kMarker) return false;
  const int number = getI16(record, kNumberAt);
  const int lines = record[kLinesAt];
  const int width = record[kWidthAt];
  const int format = record[kFormatAt];
  const int size = record[kSizeAt];
  const int headerLines = record[kHeaderLinesAt];
  const int fileLines = record[kFileLinesAt];
  const int commentLines = record[kCommentLinesAt];

  if (previous == nullptr) {
    if (number < 1) return false;
    if (size < 1 || size > 2 || format < 1 || format > 3) return false;
    // The range check above comes first, so layoutFor is asked only about sizes 1 and 2.
    const LabelLayout& layout = layoutFor(static_cast<settings::LabelSize>(size));
    if (lines != layout.lines || width != layout.width) return false;
  } else {
    // After page 32767 no record can follow, as getI16 yields nothing higher.
    if (number != previous->number + 1) return false;
    if (lines != previous->lines || width != previous->width || format != static_cast<int>(previous->format) ||
        size != static_cast<int>(previous->size))
      return false;
  }
  // The sum is made in int, so a count of 255 cannot wrap round to a small total.
  if (headerLines + fileLines + commentLines >= lines) return false;

  page.number = static_cast<std::int16_t>(number);
  page.lines = lines;
  page.width = width;
  page.format = static_cast<settings::LabelFormat>(format);
  page.size = static_cast<settings::LabelSize>(size);
  page.headerLines = headerLines;
  page.fileLines = fileLines;
  page.commentLines = commentLines;
  page.separatorRows = record[kSeparatorRowsAt];
  // Lines and width are a layout's here, so every slot lies inside the record.
  for (int i = 0; i < lines; ++i) {
    const std::size_t at = lineSlotAt(width, i);
    const std::size_t length = std::min<std::size_t>(record[at], static_cast<std::size_t>(width));
    std::string& line = page.text[static_cast<std::size_t>(i)];
    line.assign(reinterpret_cast<const char*>(record.data() + at + 1), length);
    line.resize(static_cast<std::size_t>(width), ' ');
  }
  for (int i = lines; i < kMaxLabelLines; ++i) page.text[static_cast<std::size_t>(i)].clear();
  return true;
}

bool placesCommentsBelow(const LabelPage& firstPage) {
  // composeLabel puts the same question to the old label's first page before it reflows that
  // label's comments.
  return firstPage.format == settings::LabelFormat::MultipleColumns || firstPage.fileLines == 0;
}

}  // namespace label::comments_format
