// The catalogue of each image as a document: JSON (one document, an array
// of disks) or CSV (RFC 4180, a header row and one row per entry). All text
// is UTF-8 without a raw control character, which would act on a terminal
// the document is shown on: names and labels come from code page 437
// (whose 1-31 and 127 are glyphs), and a host path that is not valid UTF-8
// or holds a control character is written with each bad byte and each
// control character replaced by U+FFFD and its raw bytes kept in hex
// beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "catalog/disk_catalog.h"

namespace commands {

// Code page 437 text as UTF-8 (0 as a blank, 1-31 and 127 as the PC's glyphs).
std::string utf8FromCp437(std::string_view text);
// bytes as UTF-8 text: itself when it is valid UTF-8 without a control
// character, otherwise with every byte that does not belong to a
// well-formed sequence (overlong forms, surrogates and code points past
// U+10FFFF included) and every control character (C0, DEL, C1) replaced by
// U+FFFD. valid says which.
std::string utf8FromHostBytes(std::string_view bytes, bool& valid);
// A JSON text with DEL and the C1 controls (U+007F-U+009F), which JSON
// lets stand raw, written as \u00XX escapes; the C0 ones are escaped by
// every JSON writer already.
std::string escapeJsonControls(std::string_view json);
// Two lower-case hex digits per byte.
std::string hexBytes(std::string_view bytes);
// The packed DOS date (high word) and time (low word) as ISO 8601,
// "1994-03-15T10:20:30"; empty when the date is no day of the calendar or
// the time no time of day (a damaged or never-set entry).
std::string isoDateTime(std::uint32_t packed);
// The attribute byte as letters, in this order: R read-only, H hidden,
// S system, D directory, A archive; empty when none is set.
std::string attributeLetters(std::uint8_t attributes);

// Writes disks one at a time, so a run over thousands of images keeps one
// disk in memory. begin, then disk for each image, then end.
class CatalogWriter {
 public:
  virtual ~CatalogWriter() = default;
  virtual void begin() = 0;
  // image: the host path as given; entries are written in the order the
  // disk was read (each directory's listing, then its subdirectories).
  virtual void disk(std::string_view image, const catalog::DiskCatalog& catalog) = 0;
  virtual void end() = 0;
};

enum class CatalogFormat { Json, Csv };

// The writer for format over out, which must outlive it.
std::unique_ptr<CatalogWriter> makeCatalogWriter(CatalogFormat format, std::ostream& out);

}  // namespace commands
