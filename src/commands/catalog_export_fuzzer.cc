// libFuzzer target for the catalogue export: catalogues the input builds
// (host paths of any bytes, labels and names of any code page 437
// characters, any attributes, dates, sizes and figures, trees of any
// shape) are written as JSON and as CSV, and each document must parse back
// to the same disks: JSON with nlohmann-json (which also refuses text that
// is not UTF-8), CSV with the strict RFC 4180 reader here (every field
// quoted where it must be, every record ended by CR LF, twelve fields to a
// record). Texts must come back as their code page 437 characters (0 shows
// as a blank), host paths as themselves when they are UTF-8 and otherwise
// with U+FFFD for each bad byte and the raw bytes in hex, dates as the
// packed date and time they were or absent when those are no moment of the
// calendar, attributes as their letters.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target catalog_export_fuzzer
//   mkdir -p build-fuzz/catalog_export_corpus
//   build-fuzz/src/commands/catalog_export_fuzzer -max_total_time=600 \
//       build-fuzz/catalog_export_corpus src/commands/catalog_export_fuzz_seeds
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/disk_catalog.h"
#include "catalog/name_date_text.h"
#include "commands/catalog_export.h"
#include "platform/terminal/cp437.h"

namespace {

using catalog::DiskCatalog;
using catalog::FileEntry;
using Json = nlohmann::ordered_json;

constexpr std::size_t kMaxDepth = 24;

struct Disk {
  std::string image;
  std::unique_ptr<DiskCatalog> catalog = std::make_unique<DiskCatalog>();
};

// One entry as the documents must give it back.
struct Expected {
  std::string path;  // code page 437, "\DIR\NAME.EXT"
  const FileEntry* entry;
};

// --- What the documents must hold ----------------------------------------

// The code points of well-formed UTF-8, or none.
std::optional<std::u32string> decodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = b(i);
    std::size_t length = 0;
    char32_t c = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // The well-formed byte sequences of the Unicode standard, table 3-7.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return std::nullopt;
    }
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = b(i + k);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return std::nullopt;
      c = c << 6 | (next & 0x3F);
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

// C0, DEL and C1: written as U+FFFD, as a bad byte is.
bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Whether a host path is written as it is: well-formed UTF-8 without a
// control character; otherwise its hex goes beside it.
bool plainHostText(std::string_view bytes) {
  const auto points = decodeUtf8(bytes);
  return points && std::none_of(points->begin(), points->end(), control);
}

// The host bytes with every byte outside a well-formed sequence, and every
// control character, as U+FFFD.
std::string replacedHostText(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    bool whole = false;
    for (std::size_t length = 1; length <= 4 && i + length <= bytes.size() && !whole; ++length) {
      const auto points = decodeUtf8(bytes.substr(i, length));
      if (points && points->size() == 1) {
        if (control(points->front()))
          out += "\xEF\xBF\xBD";
        else
          out.append(bytes.substr(i, length));
        i += length;
        whole = true;
      }
    }
    if (!whole) {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// UTF-8 text read back into code page 437; none when a character has no
// place there.
std::optional<std::string> cp437Of(std::string_view utf8) {
  const auto points = decodeUtf8(utf8);
  if (!points) return std::nullopt;
  std::string out;
  for (const char32_t c : *points) {
    const auto character = platform::terminal::unicodeToCp437(c);
    if (!character) return std::nullopt;
    out += static_cast<char>(*character);
  }
  return out;
}

// The text as it must come back: 0 shows as a blank.
std::string shown(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out)
    if (c == '\0') c = ' ';
  return out;
}

void checkText(std::string_view utf8, std::string_view cp437) {
  const auto back = cp437Of(utf8);
  if (!back || *back != shown(cp437)) std::abort();
}

bool isMoment(std::uint32_t packed) {
  using namespace std::chrono;
  const unsigned date = packed >> 16;
  const unsigned time = packed & 0xFFFF;
  const year_month_day day{year{static_cast<int>(1980 + (date >> 9))}, month{(date >> 5) & 0x0F},
                           std::chrono::day{date & 0x1F}};
  return day.ok() && (time >> 11) < 24 && ((time >> 5) & 0x3F) < 60 && (time & 0x1F) * 2 < 60;
}

// "YYYY-MM-DDTHH:MM:SS" back to the packed form; none when it is not so.
std::optional<std::uint32_t> packedOf(const std::string& iso) {
  if (iso.size() != 19 || iso[4] != '-' || iso[7] != '-' || iso[10] != 'T' || iso[13] != ':' || iso[16] != ':')
    return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t digits) -> std::optional<unsigned> {
    unsigned value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      if (iso[i] < '0' || iso[i] > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(iso[i] - '0');
    }
    return value;
  };
  const auto y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2),
             s = number(17, 2);
  if (!y || !mo || !d || !h || !mi || !s || *y < 1980 || *s % 2 != 0) return std::nullopt;
  return (*y - 1980) << 25 | *mo << 21 | *d << 16 | *h << 11 | *mi << 5 | *s / 2;
}

void checkDate(const std::optional<std::string>& iso, std::uint32_t packed) {
  if (!iso) {
    if (isMoment(packed)) std::abort();
    return;
  }
  const auto back = packedOf(*iso);
  if (!back || *back != packed || !isMoment(packed)) std::abort();
}

std::string letters(std::uint8_t attributes) {
  std::string out;
  if (attributes & 0x01) out += 'R';
  if (attributes & 0x02) out += 'H';
  if (attributes & 0x04) out += 'S';
  if (attributes & 0x10) out += 'D';
  if (attributes & 0x20) out += 'A';
  return out;
}

std::optional<std::string> fromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high << 4 | low);
  }
  return out;
}

// The image path and its hex as written for image.
void checkImage(const std::string& text, const std::optional<std::string>& hex, const std::string& image) {
  if (plainHostText(image)) {
    if (text != image || hex) std::abort();
    return;
  }
  if (!hex || fromHex(*hex) != image || text != replacedHostText(image)) std::abort();
}

// Each directory's own entries, then its subdirectories, depth-first.
void listInOrder(const FileEntry& directory, const std::string& path, std::vector<Expected>& out) {
  for (const auto& child : directory.children)
    out.push_back({path + "\\" + catalog::joinFileName(child->name, child->ext), child.get()});
  for (const auto& child : directory.children)
    if (child->isDirectory) listInOrder(*child, path + "\\" + catalog::joinFileName(child->name, child->ext), out);
}

// --- The catalogues the input builds ---------------------------------------

// Reads the input front to back; past its end every value is 0.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool ended() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t word() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{byte()} << (8 * i);
    return value;
  }
  // A length byte (taken modulo longest + 1), then that many bytes.
  std::string text(std::size_t longest) {
    const std::size_t length = std::min<std::size_t>(byte() % (longest + 1), size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Input: the number of disks (byte mod 4); for each disk the image path
// (up to 40 bytes), the volume label (up to 11), bytes used, bytes free
// (32 bits, little-endian), the file count (16 bits) and the number of
// entries (byte); for each entry a step (byte mod 4: 0 a file, 1 a
// directory, 2 a directory that the next entries go into, 3 up one level
// before a file), the name (up to 8 bytes), the extension (up to 3), the
// attribute byte, the packed date and time and the size (32 bits each).
Disk makeDisk(Input& in) {
  Disk disk;
  disk.image = in.text(40);
  DiskCatalog& c = *disk.catalog;
  c.volumeLabel = in.text(catalog::kVolumeLabelLength);
  c.bytesUsed = static_cast<std::int32_t>(in.word());
  c.bytesFree = static_cast<std::int32_t>(in.word());
  c.fileCount = static_cast<std::uint16_t>(in.byte() | in.byte() << 8);
  std::vector<FileEntry*> open = {&c.root};
  const std::size_t count = in.byte();
  for (std::size_t i = 0; i < count && !in.ended(); ++i) {
    const int step = in.byte() % 4;
    if (step == 3 && open.size() > 1) open.pop_back();
    auto entry = std::make_unique<FileEntry>();
    entry->name = in.text(8);
    entry->ext = in.text(3);
    entry->isDirectory = step == 1 || step == 2;
    entry->attributes = in.byte();
    entry->packedTime = in.word();
    entry->size = in.word();
    entry->order = static_cast<std::uint16_t>(open.back()->children.size() + 1);
    FileEntry* added = entry.get();
    open.back()->children.push_back(std::move(entry));
    if (step == 2 && open.size() < kMaxDepth) open.push_back(added);
  }
  return disk;
}

std::string written(commands::CatalogFormat format, const std::vector<Disk>& disks) {
  std::ostringstream out;
  const auto writer = commands::makeCatalogWriter(format, out);
  writer->begin();
  for (const Disk& disk : disks) writer->disk(disk.image, *disk.catalog);
  writer->end();
  return out.str();
}

// --- JSON --------------------------------------------------------------------

const std::string& textAt(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) std::abort();
  return found->get_ref<const std::string&>();
}

template <typename Number>
void numberAt(const Json& object, const char* key, Number expected) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer() || found->get<std::int64_t>() != std::int64_t{expected})
    std::abort();
}

void checkKeys(const Json& object, const std::vector<std::string>& keys) {
  if (!object.is_object() || object.size() != keys.size()) std::abort();
  std::size_t i = 0;
  for (const auto& [key, value] : object.items())
    if (key != keys[i++]) std::abort();
}

void checkJson(const std::string& document, const std::vector<Disk>& disks) {
  Json parsed;
  try {
    parsed = Json::parse(document);
  } catch (const Json::exception&) {
    std::abort();
  }
  checkKeys(parsed, {"disks"});
  const Json& all = parsed["disks"];
  if (!all.is_array() || all.size() != disks.size()) std::abort();
  for (std::size_t d = 0; d < disks.size(); ++d) {
    const Json& disk = all[d];
    const DiskCatalog& c = *disks[d].catalog;
    const bool hexed = !plainHostText(disks[d].image);
    checkKeys(disk, hexed ? std::vector<std::string>{"image", "image_hex", "volume_label", "bytes_used", "bytes_free",
                                                     "file_count", "entries"}
                          : std::vector<std::string>{"image", "volume_label", "bytes_used", "bytes_free", "file_count",
                                                     "entries"});
    checkImage(textAt(disk, "image"), hexed ? std::optional(textAt(disk, "image_hex")) : std::nullopt, disks[d].image);
    checkText(textAt(disk, "volume_label"), c.volumeLabel);
    numberAt(disk, "bytes_used", c.bytesUsed);
    numberAt(disk, "bytes_free", c.bytesFree);
    numberAt(disk, "file_count", c.fileCount);
    std::vector<Expected> expected;
    listInOrder(c.root, "", expected);
    const Json& entries = disk["entries"];
    if (!entries.is_array() || entries.size() != expected.size()) std::abort();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Json& item = entries[i];
      const FileEntry& e = *expected[i].entry;
      checkKeys(item, {"path", "name", "extension", "size", "date", "attributes"});
      checkText(textAt(item, "path"), expected[i].path);
      checkText(textAt(item, "name"), e.name);
      checkText(textAt(item, "extension"), e.ext);
      numberAt(item, "size", e.size);
      const Json& date = item["date"];
      if (!date.is_null() && !date.is_string()) std::abort();
      checkDate(date.is_null() ? std::nullopt : std::optional(date.get<std::string>()), e.packedTime);
      if (textAt(item, "attributes") != letters(e.attributes)) std::abort();
    }
  }
}

// --- CSV ---------------------------------------------------------------------

// RFC 4180 records, each ended by CR LF; none when the text is not so.
std::optional<std::vector<std::vector<std::string>>> readCsv(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::size_t at = 0;
  while (at < text.size()) {
    std::vector<std::string> record;
    for (;;) {
      std::string field;
      if (at < text.size() && text[at] == '"') {
        ++at;
        for (;;) {
          if (at >= text.size()) return std::nullopt;
          if (text[at] == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              field += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          field += text[at++];
        }
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\r') {
          if (text[at] == '"' || text[at] == '\n') return std::nullopt;
          field += text[at++];
        }
      }
      record.push_back(std::move(field));
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (text.substr(at, 2) != "\r\n") return std::nullopt;
      at += 2;
      break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

void checkCsv(const std::string& document, const std::vector<Disk>& disks) {
  const auto records = readCsv(document);
  if (!records || records->empty()) std::abort();
  const std::vector<std::string> header = {"image",      "image_hex",  "volume_label", "bytes_used",
                                           "bytes_free", "file_count", "path",         "name",
                                           "extension",  "size",       "date",         "attributes"};
  if ((*records)[0] != header) std::abort();
  std::size_t row = 1;
  for (const Disk& disk : disks) {
    const DiskCatalog& c = *disk.catalog;
    std::vector<Expected> expected;
    listInOrder(c.root, "", expected);
    const std::size_t rows = expected.empty() ? 1 : expected.size();
    for (std::size_t i = 0; i < rows; ++i, ++row) {
      if (row >= records->size()) std::abort();
      const std::vector<std::string>& r = (*records)[row];
      if (r.size() != header.size()) std::abort();
      for (const std::string& field : r)
        if (!decodeUtf8(field)) std::abort();
      const bool hexed = !plainHostText(disk.image);
      if (!hexed && !r[1].empty()) std::abort();
      checkImage(r[0], hexed ? std::optional(r[1]) : std::nullopt, disk.image);
      checkText(r[2], c.volumeLabel);
      if (r[3] != std::to_string(c.bytesUsed) || r[4] != std::to_string(c.bytesFree) ||
          r[5] != std::to_string(c.fileCount))
        std::abort();
      if (expected.empty()) {
        for (std::size_t f = 6; f < r.size(); ++f)
          if (!r[f].empty()) std::abort();
        continue;
      }
      const FileEntry& e = *expected[i].entry;
      checkText(r[6], expected[i].path);
      checkText(r[7], e.name);
      checkText(r[8], e.ext);
      if (r[9] != std::to_string(e.size)) std::abort();
      checkDate(r[10].empty() ? std::nullopt : std::optional(r[10]), e.packedTime);
      if (r[11] != letters(e.attributes)) std::abort();
    }
  }
  if (row != records->size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  std::vector<Disk> disks(in.byte() % 4);
  for (Disk& disk : disks) disk = makeDisk(in);
  checkJson(written(commands::CatalogFormat::Json, disks), disks);
  checkCsv(written(commands::CatalogFormat::Csv, disks), disks);
  return 0;
}
