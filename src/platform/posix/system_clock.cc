/*
 * Reads the real-time clock into a local DateTime, and sleeps by calling nanosleep again with
 * whatever time a signal left over.
 */
#include "platform/posix/system_clock.h"

#include <time.h>

#include <cerrno>

namespace platform::posix {

DateTime SystemClock::now() {
  timespec moment{};
  ::clock_gettime(CLOCK_REALTIME, &moment);
  tm local{};
  ::localtime_r(&moment.tv_sec, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.dayOfWeek = local.tm_wday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  // Cut off, not rounded: 987,654,321 ns gives 98, and the result never reaches 100.
  t.hundredths = static_cast<int>(moment.tv_nsec / 10'000'000);
  return t;
}

void SystemClock::sleep(std::uint32_t milliseconds) {
  // 1500 ms becomes 1 s and 500,000,000 ns, since tv_nsec must stay below one second.
  timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000L};
  while (remaining.tv_sec > 0 || remaining.tv_nsec > 0) {
    timespec left{};
    if (::nanosleep(&remaining, &left) == 0) break;
    if (errno != EINTR) break;
    remaining = left;
  }
}

}  // namespace platform::posix
