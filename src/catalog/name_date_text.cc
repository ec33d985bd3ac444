/*
 * Turns dates, times, numbers and DOS file names into label text and back into parts. The free
 * functions work only on their arguments; NameDateText feeds them the stored country format and
 * the readings of its DosServices. The format has to be filled before the texts are made, because
 * a later change of country leaves dateText and timeText as they were.
 */
#include "catalog/name_date_text.h"

#include "platform/text_routines.h"

namespace catalog {
namespace {

constexpr std::size_t kMaxDateText = 13;
constexpr std::size_t kMaxTimeText = 5;
constexpr std::size_t kMaxJoinedName = 12;

std::string cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

std::string twoDigits(int value) { return platform::padLeftWith(std::to_string(value), '0', 2); }

}  // namespace

CountryFormat countryFormatFrom(const std::optional<platform::CountryRecord>& record, std::uint16_t dosVersion) {
  CountryFormat format;
  const int major = dosVersion >> 8;
  // For version 3 * 256 + 30 major is 3; below 2 the record is ignored even when present.
  if (!record || major < 2) return format;
  const platform::CountryRecord& r = *record;
  // Low byte first: bytes 2 and 1 give 0x0102.
  format.dateFormat = static_cast<std::uint16_t>(r[0] | r[1] << 8);
  if (major == 2) {
    format.thousandsSeparator = static_cast<char>(r[4]);
    if (format.dateFormat == 1) format.dateSeparator = '.';
  } else {
    format.thousandsSeparator = static_cast<char>(r[7]);
    format.dateSeparator = static_cast<char>(r[11]);
    format.timeSeparator = static_cast<char>(r[13]);
  }
  return format;
}

bool splitFileName(std::string_view fullName, std::string& name, std::string& ext) {
  const std::size_t dot = fullName.find('.');
  const std::string_view namePart = fullName.substr(0, dot);
  // Without the npos test, dot + 1 would wrap to 0 and a name without a dot would become its own
  // extension.
  const std::string_view extPart = dot == std::string_view::npos ? std::string_view() : fullName.substr(dot + 1);
  if (namePart.size() > 8 || extPart.size() > 3) return false;
  name = namePart;
  ext = extPart;
  return true;
}

std::string joinFileName(std::string_view name, std::string_view ext) {
  std::string joined(name);
  if (!ext.empty()) {
    joined += '.';
    joined += ext;
  }
  return cut(std::move(joined), kMaxJoinedName);
}

std::string formatThousands(std::int32_t value, char separator) {
  std::string text = std::to_string(value);
  // Positions count from 1: a separator goes in front of the character at p.
  int p = static_cast<int>(text.size()) - 2;
  // Works leftwards, so an insertion never shifts a position still to come. 1457664 has 7 digits:
  // p = 5 gives 1457,664, p = 2 gives 1,457,664, p = -1 ends. At p = 2 a leading minus stops it,
  // so -123 does not become -,123.
  while (p > 2 || (p == 2 && text[0] != '-')) {
    text.insert(static_cast<std::size_t>(p - 1), 1, separator);
    p -= 3;
  }
  return text;
}

std::string dateTextFor(int year, int month, int day, const CountryFormat& format) {
  const std::string yearText = std::to_string(year);
  std::string text;
  if (format.dateFormat == 0) {
    // A month outside 1 to 12 gives no month text rather than an index outside the table.
    const std::string_view monthText = month >= 1 && month <= 12 ? monthAbbreviations[month - 1] : "";
    text = std::string(monthText) + std::to_string(day) + ", " + yearText;
  } else if (format.dateFormat == 1) {
    text = twoDigits(day) + format.dateSeparator + twoDigits(month) + format.dateSeparator + yearText;
  } else {
    text = yearText + format.dateSeparator + twoDigits(month) + format.dateSeparator + twoDigits(day);
  }
  return cut(std::move(text), kMaxDateText);
}

std::string timeTextFor(int hour, int minute, const CountryFormat& format) {
  return cut(std::to_string(hour) + format.timeSeparator + twoDigits(minute), kMaxTimeText);
}

void NameDateText::fillCountryFormat(const std::optional<platform::CountryRecord>& record) {
  country = countryFormatFrom(record, dos_.dosVersion());
}

void NameDateText::makeDateTimeText() {
  platform::DosDate first;
  platform::DosTime time;
  platform::DosDate second;
  // Comparing the day is enough for midnight, since neighbouring dates never share a day number.
  do {
    first = dos_.getDate();
    time = dos_.getTime();
    second = dos_.getDate();
  } while (first.day != second.day);
  dateText = dateTextFor(second.year, second.month, second.day, country);
  timeText = timeTextFor(time.hour, time.minute, country);
}

}  // namespace catalog
