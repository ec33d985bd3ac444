/*
 * Turns catalogues already read into one JSON or CSV document on a stream. The caller takes a
 * writer from makeCatalogWriter and calls begin once, disk for each image and end once, in that
 * order, as each call only appends its piece. For a disk, walk hands each entry and its path to
 * the writer's visitor, which puts the fields through the text helpers. Neither writer checks the
 * stream, so that is left to the caller.
 */
#include "commands/catalog_export.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "catalog/name_date_text.h"
#include "platform/printable_text.h"
#include "platform/terminal/cp437.h"

namespace commands {
namespace {

// One disk's entries in the order they were read: each directory's own
// listing, then its subdirectories depth-first.
template <typename Visit>
void walk(const catalog::FileEntry& directory, const std::string& path, Visit& visit) {
  // A directory's entries are all visited before its first subdirectory is entered: a root with
  // WORK (holding PLAN.DOC) and README.TXT gives \WORK, \README.TXT, \WORK\PLAN.DOC. The root
  // itself is not visited, and its empty path makes each path start with a backslash.
  for (const auto& entry : directory.children) visit(*entry, path + '\\' + catalog::joinFileName(entry->name, entry->ext));
  for (const auto& entry : directory.children)
    if (entry->isDirectory) walk(*entry, path + '\\' + catalog::joinFileName(entry->name, entry->ext), visit);
}

// The image path in UTF-8, and its raw bytes in hex when they were not
// valid or held a control character.
struct ImageText {
  explicit ImageText(std::string_view image) : text(utf8FromHostBytes(image, valid)) {
    if (!valid) hex = hexBytes(image);
  }
  // This has to stay declared before text: members are built in order, and text's initializer
  // writes its verdict here, which a later default of true would overwrite.
  bool valid = true;
  std::string text;
  std::string hex;
};

// Builds one disk's document in memory at a time and writes the outer array by hand, so memory
// follows the largest disk, not the whole run.
class JsonWriter final : public CatalogWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  void begin() override { out_ << "{\"disks\":["; }

  void disk(std::string_view image, const catalog::DiskCatalog& catalog) override {
    const ImageText path(image);
    nlohmann::ordered_json disk;
    disk["image"] = path.text;
    if (!path.valid) disk["image_hex"] = path.hex;
    disk["volume_label"] = utf8FromCp437(catalog.volumeLabel);
    disk["bytes_used"] = catalog.bytesUsed;
    disk["bytes_free"] = catalog.bytesFree;
    disk["file_count"] = catalog.fileCount;
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    auto visit = [&](const catalog::FileEntry& entry, const std::string& entryPath) {
      nlohmann::ordered_json item;
      item["path"] = utf8FromCp437(entryPath);
      item["name"] = utf8FromCp437(entry.name);
      item["extension"] = utf8FromCp437(entry.ext);
      item["size"] = entry.size;
      const std::string date = isoDateTime(entry.packedTime);
      item["date"] = date.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(date);
      item["attributes"] = attributeLetters(entry.attributes);
      entries.push_back(std::move(item));
    };
    walk(catalog.root, "", visit);
    disk["entries"] = std::move(entries);
    out_ << (first_ ? "\n" : ",\n") << escapeJsonControls(disk.dump());
    first_ = false;
  }

  void end() override { out_ << "\n]}\n"; }

 private:
  std::ostream& out_;
  bool first_ = true;
};

class CsvWriter final : public CatalogWriter {
 public:
  explicit CsvWriter(std::ostream& out) : out_(out) {}

  void begin() override {
    // Rows match these 12 columns by position alone, and row does not count its fields, so a
    // column added here has to be added to both calls in disk.
    row({"image", "image_hex", "volume_label", "bytes_used", "bytes_free", "file_count", "path", "name", "extension",
         "size", "date", "attributes"});
  }

  void disk(std::string_view image, const catalog::DiskCatalog& catalog) override {
    const ImageText path(image);
    const std::array<std::string, 6> diskFields = {path.text,
                                                   path.hex,
                                                   utf8FromCp437(catalog.volumeLabel),
                                                   std::to_string(catalog.bytesUsed),
                                                   std::to_string(catalog.bytesFree),
                                                   std::to_string(catalog.fileCount)};
    bool any = false;
    auto visit = [&](const catalog::FileEntry& entry, const std::string& entryPath) {
      any = true;
      row({diskFields[0], diskFields[1], diskFields[2], diskFields[3], diskFields[4], diskFields[5],
           utf8FromCp437(entryPath), utf8FromCp437(entry.name), utf8FromCp437(entry.ext), std::to_string(entry.size),
           isoDateTime(entry.packedTime), attributeLetters(entry.attributes)});
    };
    walk(catalog.root, "", visit);
    // A disk with no entries still has its row, with the entry fields empty.
    if (!any) row({diskFields[0], diskFields[1], diskFields[2], diskFields[3], diskFields[4], diskFields[5], "", "", "", "", "", ""});
  }

  void end() override { out_.flush(); }

 private:
  // One record: fields holding a comma, a quote, a carriage return or a
  // line feed are quoted, quotes doubled; records end in CR LF.
  void row(std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& field : fields) {
      if (!first) out_ << ',';
      first = false;
      // The field 5" disk goes out as "5"" disk"; one with none of these characters goes out as it
      // is.
      if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out_ << field;
        continue;
      }
      out_ << '"';
      for (const char c : field) {
        if (c == '"') out_ << '"';
        out_ << c;
      }
      out_ << '"';
    }
    out_ << "\r\n";
  }

  std::ostream& out_;
};

}  // namespace

std::string utf8FromCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    platform::terminal::appendUtf8(out, platform::terminal::cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::string utf8FromHostBytes(std::string_view bytes, bool& valid) {
  valid = true;
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t codePoint = 0;
    const std::size_t length = platform::utf8Sequence(bytes, codePoint);
    if (length == 0 || platform::controlCharacter(codePoint)) {
      valid = false;
      platform::terminal::appendUtf8(out, U'\uFFFD');
      // Length 0 means no valid sequence starts here, and one byte is dropped so that the loop
      // moves on; a control character goes whole. The bytes a, 0xFF, b thus give a, U+FFFD, b and
      // valid false.
      bytes.remove_prefix(std::max<std::size_t>(length, 1));
    } else {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
  return out;
}

// Works on finished JSON, whose syntax outside strings is plain ASCII, so what is replaced lies
// inside a string, where an escape is allowed.
std::string escapeJsonControls(std::string_view json) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto byte = static_cast<unsigned char>(json[i]);
    unsigned control = 0x100;
    if (byte == 0x7F) {
      control = byte;
    } else if (byte == 0xC2 && i + 1 < json.size()) {
      const auto next = static_cast<unsigned char>(json[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        control = next;
        ++i;
      }
    }
    if (control == 0x100) {
      out += json[i];
      continue;
    }
    out += "\\u00";
    out += kDigits[control >> 4];
    out += kDigits[control & 0x0F];
  }
  return out;
}

std::string hexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
  return out;
}

// The upper half holds 7 bits of years since 1980, 4 of month and 5 of day; the lower half 5 bits
// of hour, 6 of minute and 5 of halved seconds. So 0x1C6F6DAF is 1994-03-15T13:45:30.
std::string isoDateTime(std::uint32_t packed) {
  const unsigned date = packed >> 16;
  const unsigned time = packed & 0xFFFF;
  const unsigned year = 1980 + (date >> 9);
  const unsigned month = (date >> 5) & 0x0F;
  const unsigned day = date & 0x1F;
  const unsigned hour = time >> 11;
  const unsigned minute = (time >> 5) & 0x3F;
  const unsigned second = (time & 0x1F) * 2;
  static constexpr std::array<unsigned, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is tested first because it indexes kDays; a packed value of 0 has month 0 and stops
  // there. The table grants February 29 days, and the leap test takes the last one back in years
  // such as 2100.
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return {};
  // The seconds field can hold 30 and 31, which double to 60 and 62 and are refused.
  if (hour > 23 || minute > 59 || second > 59) return {};
  char text[20];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", year, month, day, hour, minute, second);
  return text;
}

std::string attributeLetters(std::uint8_t attributes) {
  // Letters come out in table order, so 0x21 gives RA; a bit not listed, such as 0x08, adds none.
  static constexpr std::array<std::pair<std::uint8_t, char>, 5> kLetters = {
      {{0x01, 'R'}, {0x02, 'H'}, {0x04, 'S'}, {0x10, 'D'}, {0x20, 'A'}}};
  std::string letters;
  for (const auto& [bit, letter] : kLetters)
    if ((attributes & bit) != 0) letters += letter;
  return letters;
}

std::unique_ptr<CatalogWriter> makeCatalogWriter(CatalogFormat format, std::ostream& out) {
  // The writer keeps a reference to out, which has to outlive it.
  if (format == CatalogFormat::Csv) return std::make_unique<CsvWriter>(out);
  return std::make_unique<JsonWriter>(out);
}

}  // namespace commands
