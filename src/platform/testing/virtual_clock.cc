/*
 * Computes the wall time as a start day and offset plus an elapsed count that sleep() and
 * advance() increase. now() first hands out scripted readings, then turns the sum into a date
 * through day numbers.
 */
#include "platform/testing/virtual_clock.h"

namespace platform::testing {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
  // Years begin in March here, so a leap day falls at the year's end: 1 January 1970 counts as
  // year 1969, day 306, and gives 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400) + (m <= 2);
}

}  // namespace

VirtualClock::VirtualClock(DateTime start) { set(start); }

void VirtualClock::set(DateTime when) {
  startDay_ = daysFromCivil(when.year, when.month, when.day);
  startMs_ = ((when.hour * 60 + when.minute) * 60 + when.second) * 1000LL + when.hundredths * 10LL;
  // Cancels the time already elapsed, which now() adds again: setting 00:00:01 after 5000 ms
  // stores -4000.
  startMs_ -= static_cast<std::int64_t>(elapsedMs_);
}

DateTime VirtualClock::now() {
  // A scripted reading is returned as given and moves no time.
  if (nextScripted_ < scripted_.size()) return scripted_[nextScripted_++];
  const std::int64_t total = startMs_ + static_cast<std::int64_t>(elapsedMs_);
  std::int64_t day = startDay_ + total / 86'400'000;
  std::int64_t ms = total % 86'400'000;
  // Division truncates toward zero, so a remainder of -1 becomes 86,399,999 of the day before.
  if (ms < 0) {
    ms += 86'400'000;
    --day;
  }
  DateTime t;
  civilFromDays(day, t.year, t.month, t.day);
  // day % 7 lies in -6..6; adding 11 keeps it positive, so day -1 gives 3.
  t.dayOfWeek = static_cast<int>(((day % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.hundredths = static_cast<int>(ms % 1000 / 10);
  return t;
}

void VirtualClock::sleep(std::uint32_t milliseconds) {
  ++sleepCount_;
  elapsedMs_ += milliseconds;
}

void VirtualClock::scriptReadings(std::initializer_list<DateTime> readings) {
  scripted_.assign(readings);
  nextScripted_ = 0;
}

}  // namespace platform::testing
