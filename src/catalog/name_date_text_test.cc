/*
 * Checks the text functions with tables of inputs and expected results, then the module that joins
 * them to a clock. The table tests call the free functions directly and need no platform objects.
 * The fixture tests build a DosServices over a virtual clock, so dates and times come from set or
 * scripted readings, never from the real time. The midnight test scripts single readings to place
 * a change of date between two calls of one makeDateTimeText.
 */
#include "catalog/name_date_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "platform/testing/fixed_environment.h"
#include "platform/testing/virtual_clock.h"

namespace catalog {
namespace {

using platform::CountryRecord;
using platform::DateTime;

// One name to split and what must come out; for a refused name, name and ext hold the starting
// values that the loop sets, "kept" and "old".
struct SplitCase {
  std::string fullName;
  bool ok;
  std::string name;
  std::string ext;
};

TEST(SplitFileNameTest, SplitsAtTheFirstDotWithinEightAndThree) {
  const std::vector<SplitCase> cases = {
      {"COMMAND.COM", true, "COMMAND", "COM"},
      {"README", true, "README", ""},
      {"TOOLONGNAME.TXT", false, "kept", "old"},
      {"A.B.C", true, "A", "B.C"},
      {"", true, "", ""},
      {"NAME.", true, "NAME", ""},
      {".PROFILE", false, "kept", "old"},
      {".EX", true, "", "EX"},
      {"12345678.123", true, "12345678", "123"},
      {"123456789", false, "kept", "old"},
      {"A.1234", false, "kept", "old"},
      {"my file.t*", true, "my file", "t*"},  // no character checks, no upper-casing
      {"A.B.CD", false, "kept", "old"},
  };
  for (const auto& c : cases) {
    // Set afresh for each case, so a refusal that stored even one part would show up as a changed
    // value, and no case sees the result of the one before.
    std::string name = "kept";
    std::string ext = "old";
    EXPECT_EQ(splitFileName(c.fullName, name, ext), c.ok) << c.fullName;
    EXPECT_EQ(name, c.name) << c.fullName;
    EXPECT_EQ(ext, c.ext) << c.fullName;
  }
}

TEST(JoinFileNameTest, ADotOnlyWithAnExtension) {
  EXPECT_EQ(joinFileName("README", ""), "README");
  EXPECT_EQ(joinFileName("COMMAND", "COM"), "COMMAND.COM");
  EXPECT_EQ(joinFileName("", "EX"), ".EX");
  // 8 + 1 + 4 makes 13 characters, so the last one of the extension goes.
  EXPECT_EQ(joinFileName("12345678", "1234"), "12345678.123") << "cut to 12";
}

TEST(FormatThousandsTest, GroupsOfThreeWithTheSeparator) {
  // The negative values with three or six digits matter most: there the next group would start
  // right after the minus, and -100000 must not become -,100,000. The two limits show that the
  // sign and all ten digits survive without the value ever being negated.
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {123, "123"},
      {1234, "1,234"},
      {100000, "100,000"},
      {1457664, "1,457,664"},
      {-1234, "-1,234"},
      {-123, "-123"},
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {-100000, "-100,000"},
      {-999999, "-999,999"},
      {std::numeric_limits<std::int32_t>::max(), "2,147,483,647"},
      {std::numeric_limits<std::int32_t>::min(), "-2,147,483,648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(formatThousands(value, ','), text) << value;
  EXPECT_EQ(formatThousands(1457664, '.'), "1.457.664");
  // The literal is in two pieces because a hex escape takes every hex digit after it; in one
  // piece, 496 would be read as part of the escape. The separator itself is a byte above 127,
  // which must pass through unchanged.
  EXPECT_EQ(formatThousands(362496, '\xFF'), "362\xFF" "496");
}

// A format, a date and the text expected; the text also names the case when it fails.
struct DateCase {
  CountryFormat format;
  int year, month, day;
  std::string text;
};

TEST(DateTextTest, EachDateFormat) {
  const CountryFormat usa{};
  const CountryFormat german{1, '.', ':', '.'};
  const CountryFormat iso{2, '-', ':', ','};
  const CountryFormat slashes{2, '/', ':', ','};
  const CountryFormat odd{7, '.', ':', ','};
  // "Sep. 30, 1989" fills the 13 characters exactly. The five-digit year makes 14, "Dec. 25,
  // 12345", and so loses its last digit.
  const std::vector<DateCase> cases = {
      {usa, 1989, 1, 5, "Jan. 5, 1989"},
      {usa, 1989, 5, 12, "May 12, 1989"},
      {usa, 1989, 9, 30, "Sep. 30, 1989"},
      {CountryFormat{0, '/', ':', ','}, 1989, 1, 5, "Jan. 5, 1989"},  // format 0 ignores the separator
      {german, 1989, 1, 5, "05.01.1989"},
      {german, 2024, 12, 31, "31.12.2024"},
      {iso, 1989, 1, 5, "1989-01-05"},
      {slashes, 1989, 1, 5, "1989/01/05"},
      {odd, 1989, 1, 5, "1989.01.05"},  // any other value: year first
      {usa, 12345, 12, 25, "Dec. 25, 1234"},  // cut to 13
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dateTextFor(c.year, c.month, c.day, c.format), c.text) << c.text;
  }
}

TEST(TimeTextTest, HourWithoutLeadingZeroMinutesWithOne) {
  const CountryFormat colon{};
  const CountryFormat dot{1, '.', '.', '.'};
  EXPECT_EQ(timeTextFor(9, 5, colon), "9:05");
  EXPECT_EQ(timeTextFor(13, 45, colon), "13:45");
  EXPECT_EQ(timeTextFor(0, 0, colon), "0:00");
  EXPECT_EQ(timeTextFor(23, 59, dot), "23.59");
}

// Builds a country record with just the bytes countryFormatFrom reads, named by their offsets; the
// rest stay zero. The date format is stored low byte first, so 0x0102 becomes 2 at offset 0 and 1
// at offset 1.
CountryRecord record(std::uint16_t dateFormat, std::uint8_t at4, std::uint8_t at7, std::uint8_t at11,
                     std::uint8_t at13) {
  CountryRecord r{};
  r[0] = static_cast<std::uint8_t>(dateFormat & 0xFF);
  r[1] = static_cast<std::uint8_t>(dateFormat >> 8);
  r[4] = at4;
  r[7] = at7;
  r[11] = at11;
  r[13] = at13;
  return r;
}

// A record and a DOS version, major * 256 + minor, with the format they must give; what labels a
// failure.
struct CountryCase {
  std::string what;
  std::optional<CountryRecord> record;
  std::uint16_t version;
  CountryFormat format;
};

TEST(CountryFormatTest, FilledByTheOperatingSystemsMajorVersion) {
  // The apostrophe at offset 4 and the period at offset 7 differ on purpose: the thousands
  // separator in the result tells which offset was read, 4 under DOS 2 and 7 from DOS 3 on.
  const CountryRecord german = record(1, '\'', '.', '.', ':');
  // The period at offset 13 is the time separator only from DOS 3 on; under DOS 2 the default
  // colon must remain.
  const CountryRecord swedish = record(2, ' ', ' ', '-', '.');
  const std::vector<CountryCase> cases = {
      {"no record", std::nullopt, 3 * 256 + 30, CountryFormat{}},
      {"DOS 1", german, 1 * 256 + 25, CountryFormat{}},
      {"DOS 2, day first", german, 2 * 256 + 11, CountryFormat{1, '.', ':', '\''}},
      {"DOS 2, year first", swedish, 2 * 256, CountryFormat{2, '-', ':', ' '}},
      {"DOS 3.30, day first", german, 3 * 256 + 30, CountryFormat{1, '.', ':', '.'}},
      {"DOS 3.30, year first", swedish, 3 * 256 + 30, CountryFormat{2, '-', '.', ' '}},
      {"DOS 5", record(0, 0, ',', '/', ':'), 5 * 256, CountryFormat{0, '/', ':', ','}},
      {"a wide date format word", record(0x0102, 0, ',', '/', ':'), 3 * 256, CountryFormat{0x0102, '/', ':', ','}},
  };
  for (const auto& c : cases) EXPECT_EQ(countryFormatFrom(c.record, c.version), c.format) << c.what;
}

// The module over a DosServices on a virtual clock.
class NameDateTextTest : public ::testing::Test {
 protected:
  // The order of these members matters: dos is built from the four above it and text keeps a
  // reference to dos, so each must exist before, and be destroyed after, what uses it.
  platform::testing::FixedEnvironment environment;
  platform::testing::VirtualClock clock;
  platform::posix::PosixFileSystem files;
  platform::DriveMap drives;
  platform::DosServices dos{environment, clock, files, drives};
  NameDateText text{dos};
};

TEST_F(NameDateTextTest, StartsWithTheDefaultsAndFillsFromTheRecord) {
  EXPECT_EQ(text.country, CountryFormat{});
  text.fillCountryFormat(std::nullopt);
  EXPECT_EQ(text.country, CountryFormat{});
  // Offset 4 is zero here, so the expected period between thousands can only come from offset 7,
  // which needs an environment reporting DOS 3 or above.
  text.fillCountryFormat(record(1, 0, '.', '.', ':'));
  EXPECT_EQ(text.country, (CountryFormat{1, '.', ':', '.'}));
  EXPECT_EQ(text.formatThousands(1457664), "1.457.664");
}

TEST_F(NameDateTextTest, MakesTheTextsFromTheClock) {
  clock.set(DateTime{1989, 1, 5, 4, 9, 5, 30, 0});
  text.makeDateTimeText();
  EXPECT_EQ(text.dateText, "Jan. 5, 1989");
  EXPECT_EQ(text.timeText, "9:05");
  // Assigned directly, without a record; the texts take up the new format only at the next
  // makeDateTimeText.
  text.country = CountryFormat{1, '.', '.', ','};
  text.makeDateTimeText();
  EXPECT_EQ(text.dateText, "05.01.1989");
  EXPECT_EQ(text.timeText, "9.05");
}

TEST_F(NameDateTextTest, AReadingAcrossMidnightIsTakenAgain) {
  // Three moments around one midnight; the last is a little after the second, and its time text is
  // 0:00 as well.
  const DateTime lastMoment{1989, 12, 31, 0, 23, 59, 59, 99};
  const DateTime newYear{1990, 1, 1, 1, 0, 0, 0, 0};
  const DateTime later{1990, 1, 1, 1, 0, 0, 0, 5};
  // Readings in turn: date, time, date, and all three again when the day changed.
  const auto texts = [&](std::initializer_list<DateTime> readings) {
    clock.scriptReadings(readings);
    clock.set(later);  // what the running clock shows once the script is used up
    text.makeDateTimeText();
    return text.dateText + " " + text.timeText;
  };
  EXPECT_EQ(texts({lastMoment, newYear, newYear, later, later, later}), "Jan. 1, 1990 0:00")
      << "the time read after midnight";
  // Here the first pass pairs 23:59 with January 1. Days 31 and 1 differ, so it is dropped and the
  // three later readings give 0:00; without the repeat the text would be "Jan. 1, 1990 23:59".
  EXPECT_EQ(texts({lastMoment, lastMoment, newYear, later, later, later}), "Jan. 1, 1990 0:00")
      << "the second date read after midnight";
  EXPECT_EQ(texts({lastMoment, lastMoment, lastMoment}), "Dec. 31, 1989 23:59") << "all before midnight";
  // Both dates have day 5, so one pass is enough although year and month differ. Text made from
  // the first date would read "Jan. 5, 1989".
  EXPECT_EQ(texts({DateTime{1989, 1, 5, 4, 12, 0, 0, 0}, DateTime{1989, 1, 5, 4, 12, 0, 0, 0},
                   DateTime{1990, 2, 5, 1, 12, 0, 0, 0}}),
            "Feb. 5, 1990 12:00")
      << "year and month from the second reading";
}

}  // namespace
}  // namespace catalog
