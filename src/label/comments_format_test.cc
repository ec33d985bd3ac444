/*
 * Checks the comments record from both sides: bytes laid out by hand are read into a page, and a
 * page is written out and its bytes compared. The hand-made records use literal offsets instead of
 * the header's constants, so a constant moved by mistake fails here, where a plain round trip
 * would still pass. Most tests start from a good record, change a few bytes and look at the answer
 * of decodePage, both for a first record and for one that follows another.
 */
#include "label/comments_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace label::comments_format {
namespace {

using settings::LabelFormat;
using settings::LabelSize;

// A record written byte by byte at the offsets of the file's record table:
// 5.25 inch (10 lines of 64) or 3.5 inch (16 lines of 39), each line slot a
// length byte and the characters, the line's text being "L" and its number.
std::vector<std::uint8_t> handRecord(int size, int number, int format = 1, int fileLines = 3, int commentLines = 2) {
  std::vector<std::uint8_t> r(734, 0xEE);  // links and spare bytes: anything
  const int lines = size == 1 ? 10 : 16;
  const int width = size == 1 ? 64 : 39;
  r[0] = 1;
  r[9] = static_cast<std::uint8_t>(number & 0xFF);
  r[10] = static_cast<std::uint8_t>((number >> 8) & 0xFF);
  r[11] = static_cast<std::uint8_t>(lines);
  r[12] = static_cast<std::uint8_t>(width);
  r[13] = static_cast<std::uint8_t>(format);
  r[14] = static_cast<std::uint8_t>(size);
  // With the default 3 file lines and 2 comment lines the sum is 7 of 10 lines or 8 of 16, which
  // leaves the cases below room to raise a count.
  r[15] = size == 1 ? 2 : 3;
  r[16] = static_cast<std::uint8_t>(fileLines);
  r[17] = static_cast<std::uint8_t>(commentLines);
  r[18] = 2;
  for (int i = 0; i < lines; ++i) {
    const int at = 83 + i * (width + 1);
    r[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(width);
    std::string text = "L" + std::to_string(i);
    text.resize(static_cast<std::size_t>(width), '.');
    for (int c = 0; c < width; ++c) r[static_cast<std::size_t>(at + 1 + c)] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(c)]);
  }
  return r;
}

bool decode(const std::vector<std::uint8_t>& bytes, const LabelPage* previous, LabelPage& page) {
  // The span has a fixed extent and does not check the vector's size, so bytes must hold at least
  // kRecordBytes; handRecord returns exactly that many.
  return decodePage(std::span<const std::uint8_t, kRecordBytes>(bytes.data(), kRecordBytes), previous, page);
}

TEST(CommentsFormatTest, ReadsAHandWrittenRecordOfEachSize) {
  for (int size : {1, 2}) {
    SCOPED_TRACE(size);
    LabelPage page;
    // For the 5.25-inch size the counts add up to 2 + 3 + 4 = 9, the highest sum that 10 lines
    // allow.
    ASSERT_TRUE(decode(handRecord(size, 1, 3, 3, 4), nullptr, page));
    EXPECT_EQ(page.number, 1);
    EXPECT_EQ(page.lines, size == 1 ? 10 : 16);
    EXPECT_EQ(page.width, size == 1 ? 64 : 39);
    EXPECT_EQ(page.format, LabelFormat::SingleDatedColumn);
    EXPECT_EQ(static_cast<int>(page.size), size);
    EXPECT_EQ(page.headerLines, size == 1 ? 2 : 3);
    EXPECT_EQ(page.fileLines, 3);
    EXPECT_EQ(page.commentLines, 4);
    for (int i = 0; i < page.lines; ++i) {
      const std::string& line = page.text[static_cast<std::size_t>(i)];
      ASSERT_EQ(line.size(), static_cast<std::size_t>(page.width));
      EXPECT_EQ(line.substr(0, 3), ("L" + std::to_string(i) + ".").substr(0, 3));
    }
  }
}

TEST(CommentsFormatTest, TakesShortLengthBytesAsBlankFilledLinesAndNeverReadsPastTheSlot) {
  auto r = handRecord(2, 7);
  r[83] = 2;             // line 0 keeps "L0"
  r[83 + 40] = 200;      // line 1 claims more than its width: cut to 39
  LabelPage page;
  ASSERT_TRUE(decode(r, nullptr, page));
  EXPECT_EQ(page.text[0], "L0" + std::string(37, ' '));
  EXPECT_EQ(page.text[1], "L1" + std::string(37, '.'));
}

TEST(CommentsFormatTest, NumberIsLittleEndianAndSigned) {
  LabelPage page;
  ASSERT_TRUE(decode(handRecord(1, 0x1234), nullptr, page));
  EXPECT_EQ(page.number, 0x1234);
  // Read as unsigned, 0xFFFF would be 65535 and pass the check for at least 1.
  EXPECT_FALSE(decode(handRecord(1, 0xFFFF), nullptr, page)) << "-1 is below 1";
}

// Each case changes one byte of a good record and says whether the record
// is still accepted, as the first record of a file or after a first record
// numbered 1 of the same size.
struct RecordCase {
  const char* what;
  // Also picks the number the record has before the change, 1 for a first record and 2 for a later
  // one, so that an unchanged record is accepted in either place.
  bool first;
  std::function<void(std::vector<std::uint8_t>&)> change;
  bool accepted;
};

TEST(CommentsFormatTest, RecordsAcceptedAndRefused) {
  // The inner lambda copies at and value, since it runs long after this call has returned and its
  // parameters are gone.
  const auto set = [](std::size_t at, int value) {
    return [at, value](std::vector<std::uint8_t>& r) { r[at] = static_cast<std::uint8_t>(value); };
  };
  // The good record has 2 header, 3 file and 2 comment lines. Raising the file lines to 5 gives 9,
  // still below 10 lines; 3 comment lines then make 10, which is refused. A file count of 255
  // would pass if it were taken as a signed -1. The later record of another size has figures that
  // agree with each other, so only the comparison with the previous page can refuse it.
  const std::vector<RecordCase> cases = {
      {"good first record", true, [](auto&) {}, true},
      {"marker 0", true, set(0, 0), false},
      {"marker 2", true, set(0, 2), false},
      {"links ignored", true, [](auto& r) { for (int i = 1; i < 9; ++i) r[static_cast<std::size_t>(i)] = 0x55; }, true},
      {"number 0 first", true, set(9, 0), false},
      {"number 5 first", true, set(9, 5), true},
      {"size 0", true, set(14, 0), false},
      {"size 3", true, set(14, 3), false},
      {"format 0", true, set(13, 0), false},
      {"format 4", true, set(13, 4), false},
      {"lines not the layout's", true, set(11, 16), false},
      {"width not the layout's", true, set(12, 39), false},
      {"3.5-inch figures with size 1", true, [](auto& r) { r[11] = 16; r[12] = 39; }, false},
      {"header+file+comment = lines - 1", true, [](auto& r) { r[16] = 5; r[17] = 2; }, true},
      {"header+file+comment = lines", true, [](auto& r) { r[16] = 5; r[17] = 3; }, false},
      {"fileLines 255", true, set(16, 255), false},
      {"separator rows ignored", true, set(18, 9), true},
      {"line links ignored", true, [](auto& r) { for (int i = 19; i < 83; ++i) r[static_cast<std::size_t>(i)] = 0xAA; }, true},
      {"second record numbered 2", false, set(9, 2), true},
      {"second record numbered 3", false, set(9, 3), false},
      {"second record numbered 1", false, set(9, 1), false},
      {"second record of another format", false, set(13, 2), false},
      {"second record of another size", false, [](auto& r) { r[14] = 2; r[11] = 16; r[12] = 39; }, false},
      {"second record with more file lines", false, set(16, 5), true},
  };
  LabelPage previous;
  // One previous page serves the whole table, as decodePage takes it as const and fills a separate
  // page.
  ASSERT_TRUE(decode(handRecord(1, 1), nullptr, previous));
  for (const RecordCase& c : cases) {
    auto r = handRecord(1, c.first ? 1 : 2);
    c.change(r);
    LabelPage page;
    EXPECT_EQ(decode(r, c.first ? nullptr : &previous, page), c.accepted) << c.what;
  }
}

TEST(CommentsFormatTest, WritesTheRecordTable) {
  LabelPage page;
  // The two bytes differ, so writing them in the wrong order would show.
  page.number = 0x0102;
  page.lines = 16;
  page.width = 39;
  page.format = LabelFormat::SingleColumn;
  page.size = LabelSize::ThreeHalfInch;
  page.headerLines = 3;
  page.fileLines = 7;
  page.commentLines = 1;
  page.separatorRows = 2;
  // Lines get the letters 'a' to 'p', so a line written into another line's slot is noticed.
  for (int i = 0; i < 16; ++i) page.text[static_cast<std::size_t>(i)] = std::string(39, static_cast<char>('a' + i));
  const Record r = encodePage(page);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[9], 0x02);
  EXPECT_EQ(r[10], 0x01);
  EXPECT_EQ(r[11], 16);
  EXPECT_EQ(r[12], 39);
  EXPECT_EQ(r[13], 2);
  EXPECT_EQ(r[14], 2);
  EXPECT_EQ(r[15], 3);
  EXPECT_EQ(r[16], 7);
  EXPECT_EQ(r[17], 1);
  EXPECT_EQ(r[18], 2);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(r[static_cast<std::size_t>(83 + i * 40)], 39) << i;
    EXPECT_EQ(r[static_cast<std::size_t>(83 + i * 40 + 1)], 'a' + i) << i;
    // Offset 39 from the length byte is the last character of the slot; the next length byte
    // follows at 40.
    EXPECT_EQ(r[static_cast<std::size_t>(83 + i * 40 + 39)], 'a' + i) << i;
  }
  // Written back, the record reads as the page it came from.
  LabelPage back;
  // The page passes as a first record: its number is 258, its figures are the 3.5-inch ones, and 3
  // + 7 + 1 = 11 is below 16.
  ASSERT_TRUE(decodePage(r, nullptr, back));
  EXPECT_EQ(back.text[15], page.text[15]);
  EXPECT_EQ(back.fileLines, 7);
}

TEST(CommentsFormatTest, PlacementFollowsTheFirstRecord) {
  LabelPage page;
  page.format = LabelFormat::MultipleColumns;
  page.fileLines = 4;
  // Format 1 decides on its own here, although the page has file lines.
  EXPECT_TRUE(placesCommentsBelow(page));
  page.format = LabelFormat::SingleColumn;
  EXPECT_FALSE(placesCommentsBelow(page));
  page.fileLines = 0;
  EXPECT_TRUE(placesCommentsBelow(page)) << "no names: comments below";
}

}  // namespace
}  // namespace label::comments_format
