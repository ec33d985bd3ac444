// Name, date and number text: DOS file names split into their 8-character
// name and 3-character extension and joined again, today's date and time as
// label text in the national format, and numbers with thousands separators.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_services.h"
#include "platform/environment.h"

namespace catalog {

// The national format of dates and numbers.
struct CountryFormat {
  std::uint16_t dateFormat = 0;   // 0 month name first, 1 day first, any other value year first
  char dateSeparator = '-';       // between the numeric date parts
  char timeSeparator = ':';       // between hours and minutes
  char thousandsSeparator = ',';  // between groups of three digits
  friend bool operator==(const CountryFormat&, const CountryFormat&) = default;
};

// Indexed by month - 1; each ends with a blank, "May " has no period.
inline constexpr std::array<std::string_view, 12> monthAbbreviations = {
    "Jan. ", "Feb. ", "Mar. ", "Apr. ", "May ", "Jun. ", "Jul. ", "Aug. ", "Sep. ", "Oct. ", "Nov. ", "Dec. "};

// The format the country record gives under the operating system's version
// (major * 256 + minor): no record or major below 2, the defaults; 2 or
// above, the date format word at offset 0; with 2 exactly, the thousands
// separator at offset 4 and the date separator "." when the date format is
// 1; with 3 or above, the thousands, date and time separators at offsets
// 7, 11 and 13.
CountryFormat countryFormatFrom(const std::optional<platform::CountryRecord>& record, std::uint16_t dosVersion);

// Splits at the first ".": the text before it is the name, everything after
// it (further dots included) the extension; no dot, all name. When the name
// has at most 8 characters and the extension at most 3, stores both and
// answers true; otherwise answers false and leaves name and ext as they were.
bool splitFileName(std::string_view fullName, std::string& name, std::string& ext);

// name alone when ext is empty, else name + "." + ext; at most 12 characters.
std::string joinFileName(std::string_view name, std::string_view ext);

// Decimal digits (a leading "-" when negative) with separator between groups of three.
std::string formatThousands(std::int32_t value, char separator);

// The label's date text (at most 13 characters) for a date, by format.dateFormat:
// 0 "Jan. 5, 1989"; 1 "05.01.1989"; others "1989-01-05" (with the format's separator).
std::string dateTextFor(int year, int month, int day, const CountryFormat& format);
// "9:05", "13:45", "0:00": the hour without a leading zero, the separator, two minute digits.
std::string timeTextFor(int hour, int minute, const CountryFormat& format);

// The module's program-wide state: the country format and the date and time
// texts of the last makeDateTimeText. Lives for the whole run.
class NameDateText {
 public:
  // dos must outlive the module; the format starts at its defaults.
  explicit NameDateText(platform::DosServices& dos) : dos_(dos) {}

  // Start-up: the country format from the operating system's country record
  // (none keeps the defaults), by countryFormatFrom under dos.dosVersion().
  void fillCountryFormat(const std::optional<platform::CountryRecord>& record);

  // Reads the date, the time and the date again (all three once more when the
  // day changed between them, so a reading at midnight never pairs the old
  // date with the new time) and sets dateText and timeText.
  void makeDateTimeText();

  // formatThousands with the country's separator.
  std::string formatThousands(std::int32_t value) const { return catalog::formatThousands(value, country.thousandsSeparator); }

  CountryFormat country;
  std::string dateText;  // up to 13 characters
  std::string timeText;  // up to 5 characters

 private:
  platform::DosServices& dos_;
};

}  // namespace catalog
