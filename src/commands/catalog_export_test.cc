/*
 * Pins the exact output of the export's text helpers and of both writers against hand-written
 * literals. The text cases call the free functions directly, one input to one expected string. The
 * writer cases pass catalogues built in memory through begin, disk and end into a string stream.
 * The JSON result is parsed again and checked value by value, so key order and spacing are not
 * tested here, while the CSV result is compared byte for byte, so column order, quoting and line
 * ends are.
 */
#include "commands/catalog_export.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/printable_text.h"

namespace commands {
namespace {

TEST(CatalogTextTest, HostBytesBecomeValidUtf8WithEachBadByteAndControlReplaced) {
  struct Case {
    std::string bytes;
    std::string expected;
    bool valid;
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  // The count of U+FFFD is one per bad byte, not one per bad sequence: E0 needs a second byte of
  // at least A0, so in E0 80 AF the E0 fails alone, then 80 and AF fail as stray continuation
  // bytes, giving three. Literals such as "a\xFF" "b" are split because a hex escape swallows
  // every hex digit after it, and the text with a NUL needs its length passed or it would end
  // there.
  for (const Case& c : std::vector<Case>{
           {"plain.img", "plain.img", true},
           {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xBE", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xBE", true},
           {"a\xFF" "b", "a" + r + "b", false},
           {"\x80", r, false},                         // a lone continuation byte
           {"\xC0\x80", r + r, false},                 // overlong NUL
           {"\xE0\x80\xAF", r + r + r, false},         // overlong "/"
           {"\xED\xA0\x80", r + r + r, false},         // a surrogate
           {"\xF4\x90\x80\x80", r + r + r + r, false}, // past U+10FFFF
           {"x\xE2\x82", "x" + r + r, false},          // cut short at the end
           {std::string("n\0l", 3), "n" + r + "l", false},
           {"\x1b]0;title\x07.img", r + "]0;title" + r + ".img", false},  // sets a terminal's title
           {"cr\rlf\ntab\tdel\x7f", "cr" + r + "lf" + r + "tab" + r + "del" + r, false},
           {"nel\xC2\x85" "csi\xC2\x9B", "nel" + r + "csi" + r, false},      // C1 in UTF-8: one character each
           {"nbsp\xC2\xA0", "nbsp\xC2\xA0", true},                          // U+00A0 is no control
       }) {
    bool valid = false;
    EXPECT_EQ(utf8FromHostBytes(c.bytes, valid), c.expected) << hexBytes(c.bytes);
    EXPECT_EQ(valid, c.valid) << hexBytes(c.bytes);
  }
  // FF is negative where char is signed, and 01 needs its leading zero; both must still give
  // exactly two digits.
  EXPECT_EQ(hexBytes("a\xFF\x01"), "61ff01");
}

TEST(CatalogTextTest, Cp437NamesAndLabelsBecomeUtf8) {
  EXPECT_EQ(utf8FromCp437("ABC~1"), "ABC~1");
  EXPECT_EQ(utf8FromCp437("\x82t\xE1"), "\xC3\xA9t\xC3\x9F");  // é, t, ß
  EXPECT_EQ(utf8FromCp437("\xC9\xCD"), "\xE2\x95\x94\xE2\x95\x90");  // ╔═
  EXPECT_EQ(utf8FromCp437(std::string("\x01", 1)), "\xE2\x98\xBA");  // ☺
}

TEST(CatalogTextTest, NoCp437CharacterBecomesAControlCharacter) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c) {
    const std::string text = utf8FromCp437(std::string(1, static_cast<char>(c)));
    char32_t codePoint = 0;
    // A length equal to the whole text means the character became exactly one UTF-8 sequence;
    // without that, codePoint would say nothing about the rest, so the test stops here.
    ASSERT_EQ(platform::utf8Sequence(text, codePoint), text.size()) << c;
    EXPECT_FALSE(platform::controlCharacter(codePoint)) << c << " became U+" << std::hex << static_cast<unsigned>(codePoint);
  }
}

TEST(CatalogTextTest, JsonTextGetsDelAndC1Escaped) {
  struct Case {
    std::string json;
    std::string escaped;
  };
  for (const Case& c : std::vector<Case>{
           {"{\"a\":\"x\x7fy\"}", "{\"a\":\"x\\u007fy\"}"},
           {"[\"\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F\"]", "[\"\\u0080\\u0085\\u009b\\u009f\"]"},
           {"[\"\xC2\xA0\xC3\xA9\\u001b\"]", "[\"\xC2\xA0\xC3\xA9\\u001b\"]"},  // no control, or escaped already
       }) {
    EXPECT_EQ(escapeJsonControls(c.json), c.escaped);
    // Escaping may change only the spelling: both texts must parse to the same value.
    EXPECT_EQ(nlohmann::json::parse(escapeJsonControls(c.json)), nlohmann::json::parse(c.json)) << c.escaped;
  }
}

TEST(CatalogTextTest, DatesAreIsoOrEmptyWhenNoDayOrTime) {
  // Nothing is masked, so bad values reach the function in their own bit fields: month 13 fits in
  // 4 bits, hour 24 in 5, minute 60 in 6 and 60 / 2 = 30 in 5. Seconds are stored halved, so only
  // even ones survive the round trip.
  const auto packed = [](unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s) {
    return static_cast<std::uint32_t>((((y - 1980) << 9 | mo << 5 | d) << 16) | (h << 11 | mi << 5 | s / 2));
  };
  EXPECT_EQ(isoDateTime(packed(1994, 3, 15, 10, 20, 30)), "1994-03-15T10:20:30");
  EXPECT_EQ(isoDateTime(packed(1980, 1, 1, 0, 0, 0)), "1980-01-01T00:00:00");
  // The last moment the format holds: 7 bits of year end at 1980 + 127, and 58 is the last even
  // second.
  EXPECT_EQ(isoDateTime(packed(2107, 12, 31, 23, 59, 58)), "2107-12-31T23:59:58");
  EXPECT_EQ(isoDateTime(packed(1984, 2, 29, 1, 2, 4)), "1984-02-29T01:02:04");
  EXPECT_EQ(isoDateTime(packed(2000, 2, 29, 1, 2, 4)), "2000-02-29T01:02:04");
  EXPECT_EQ(isoDateTime(packed(2100, 2, 29, 1, 2, 4)), "") << "2100 is no leap year";
  EXPECT_EQ(isoDateTime(packed(1983, 2, 29, 1, 2, 4)), "");
  EXPECT_EQ(isoDateTime(0), "") << "month 0, day 0: never set";
  EXPECT_EQ(isoDateTime(packed(1990, 13, 1, 0, 0, 0)), "");
  EXPECT_EQ(isoDateTime(packed(1990, 4, 31, 0, 0, 0)), "");
  EXPECT_EQ(isoDateTime(packed(1990, 4, 30, 24, 0, 0)), "");
  EXPECT_EQ(isoDateTime(packed(1990, 4, 30, 23, 60, 0)), "");
  EXPECT_EQ(isoDateTime(packed(1990, 4, 30, 23, 0, 60)), "") << "seconds/2 of 30";
  EXPECT_EQ(attributeLetters(0x3F), "RHSDA") << "the label bit has no letter";
  EXPECT_EQ(attributeLetters(0x21), "RA");
  EXPECT_EQ(attributeLetters(0), "");
}

// A small disk: a label, a file whose name needs quoting in CSV, and a
// directory with a file, to show the order and the escaping.
struct SmallDisk {
  catalog::DiskCatalog disk;
  SmallDisk() {
    disk.volumeLabel = "MY\x82" "DISK";
    disk.bytesUsed = 2048;
    disk.bytesFree = 1455616;
    // Deliberately differs from the three entries below, so the tests show that the count is taken
    // from this field and not from the number of entries.
    disk.fileCount = 2;
    disk.root.children.push_back(entry("A,\"B", "TXT", 0x20, 12));
    auto directory = entry("DIR", "", 0x10, 0);
    // The attribute bit 0x10 and this flag are separate fields, and entry() sets only the first.
    directory->isDirectory = true;
    directory->children.push_back(entry("INNER", "", 0x01, 7));
    // The move leaves directory null, so its children have to be added before this.
    disk.root.children.push_back(std::move(directory));
  }
  static std::unique_ptr<catalog::FileEntry> entry(std::string name, std::string ext, std::uint8_t attributes,
                                                   std::uint32_t size) {
    auto e = std::make_unique<catalog::FileEntry>();
    e->name = std::move(name);
    e->ext = std::move(ext);
    e->attributes = attributes;
    e->size = size;
    // High word 0x1C6F is 14 << 9 | 3 << 5 | 15, which is 1980 + 14, March, 15; low word 0x5A8F is
    // 11 << 11 | 20 << 5 | 15, with 15 * 2 = 30 seconds.
    e->packedTime = 0x1C6F5A8F;  // 1994-03-15 11:20:30
    return e;
  }
};

TEST(CatalogWriterTest, JsonIsOneDocumentOfDisksWithEntriesInReadingOrder) {
  SmallDisk small;
  std::ostringstream out;
  auto writer = makeCatalogWriter(CatalogFormat::Json, out);
  writer->begin();
  writer->disk("a\xFF.img", small.disk);
  writer->disk("b.img", small.disk);
  writer->end();
  const nlohmann::json document = nlohmann::json::parse(out.str());
  // Has to stop the test on a mismatch, as indexing a const JSON array past its end is undefined;
  // the entries check below does the same job.
  ASSERT_EQ(document["disks"].size(), 2u);
  const nlohmann::json& disk = document["disks"][0];
  EXPECT_EQ(disk["image"], "a\xEF\xBF\xBD.img");
  EXPECT_EQ(disk["image_hex"], "61ff2e696d67");
  EXPECT_FALSE(document["disks"][1].contains("image_hex"));
  EXPECT_EQ(disk["volume_label"], "MY\xC3\xA9" "DISK");
  EXPECT_EQ(disk["bytes_used"], 2048);
  EXPECT_EQ(disk["bytes_free"], 1455616);
  EXPECT_EQ(disk["file_count"], 2);
  ASSERT_EQ(disk["entries"].size(), 3u);
  EXPECT_EQ(disk["entries"][0]["path"], "\\A,\"B.TXT");
  EXPECT_EQ(disk["entries"][1]["path"], "\\DIR");
  EXPECT_EQ(disk["entries"][1]["attributes"], "D");
  EXPECT_EQ(disk["entries"][2]["path"], "\\DIR\\INNER");
  EXPECT_EQ(disk["entries"][2]["extension"], "");
  EXPECT_EQ(disk["entries"][2]["size"], 7);
  EXPECT_EQ(disk["entries"][2]["date"], "1994-03-15T11:20:30");
  EXPECT_EQ(disk["entries"][2]["attributes"], "R");
}

TEST(CatalogWriterTest, CsvQuotesPerRfc4180AndKeepsADiskWithoutEntries) {
  SmallDisk small;
  catalog::DiskCatalog empty;
  std::ostringstream out;
  auto writer = makeCatalogWriter(CatalogFormat::Csv, out);
  writer->begin();
  writer->disk("two\nlines \"q\".img", small.disk);
  // A catalogue without entries still yields one row, with the six entry columns left empty.
  writer->disk("empty.img", empty);
  writer->end();
  // The line feed is a control character: U+FFFD, and the raw bytes in hex.
  const std::string disk =
      "\"two\xEF\xBF\xBDlines \"\"q\"\".img\",74776f0a6c696e6573202271222e696d67,MY\xC3\xA9" "DISK,2048,1455616,2,";
  // The image is quoted for its double quotes alone, as the line feed is already replaced, yet its
  // hex still holds the 0a. Fields without a comma or quote, such as \DIR, stay bare.
  EXPECT_EQ(out.str(),
            "image,image_hex,volume_label,bytes_used,bytes_free,file_count,path,name,extension,size,date,attributes\r\n" +
                disk + "\"\\A,\"\"B.TXT\",\"A,\"\"B\",TXT,12,1994-03-15T11:20:30,A\r\n" +
                disk + "\\DIR,DIR,,0,1994-03-15T11:20:30,D\r\n" +
                disk + "\\DIR\\INNER,INNER,,7,1994-03-15T11:20:30,R\r\n" +
                "empty.img,,,0,0,0,,,,,,\r\n");
}

}  // namespace
}  // namespace commands
