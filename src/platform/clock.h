// The system clock and sleeping.
#pragma once

#include <cstdint>

namespace platform {

struct DateTime {
  int year = 1980;
  int month = 1;       // 1..12
  int day = 1;         // 1..31
  int dayOfWeek = 2;   // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // The local date and time.
  virtual DateTime now() = 0;

  // Waits about milliseconds; 0 returns at once.
  virtual void sleep(std::uint32_t milliseconds) = 0;
};

}  // namespace platform
