#include "platform/posix/system_clock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace platform::posix {
namespace {

// Sets TZ for one test and puts the old value back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_.empty()) ::unsetenv("TZ"); else ::setenv("TZ", old_.c_str(), 1);
    ::tzset();
  }
 private:
  std::string old_;
};

std::time_t asLocalTime(const DateTime& t) {
  std::tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TEST(SystemClockTest, ReadsLocalTimeInTheProcessTimeZone) {
  TimeZone zone("QLB-9:30");  // nine and a half hours east of UTC, so UTC would show
  SystemClock clock;
  // The precise clock the system clock reads: time() may come from a coarse
  // clock a few milliseconds behind it, which would put "after" before "now".
  const auto wallSeconds = [] {
    timespec moment{};
    ::clock_gettime(CLOCK_REALTIME, &moment);
    return moment.tv_sec;
  };
  const std::time_t before = wallSeconds();
  const DateTime now = clock.now();
  const std::time_t after = wallSeconds();
  const std::time_t read = asLocalTime(now);
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
  std::tm local{};
  ::localtime_r(&read, &local);
  EXPECT_EQ(now.dayOfWeek, local.tm_wday);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LE(now.hundredths, 99);
}

extern "C" void ignoreAlarm(int) {}

TEST(SystemClockTest, ASignalDuringASleepDoesNotCutItShort) {
  struct sigaction action {};
  action.sa_handler = ignoreAlarm;  // no SA_RESTART: nanosleep returns EINTR
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
  itimerval timer{};
  timer.it_value.tv_usec = 10'000;
  timer.it_interval.tv_usec = 10'000;  // a signal every 10 ms during the sleep
  ASSERT_EQ(::setitimer(ITIMER_REAL, &timer, nullptr), 0);

  SystemClock clock;
  const auto start = std::chrono::steady_clock::now();
  clock.sleep(80);
  const auto slept = std::chrono::steady_clock::now() - start;

  timer = {};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
  ::sigaction(SIGALRM, &previous, nullptr);
  EXPECT_GE(slept, std::chrono::milliseconds(80));
}

TEST(SystemClockTest, ZeroReturnsAtOnce) {
  SystemClock clock;
  const auto start = std::chrono::steady_clock::now();
  clock.sleep(0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace platform::posix
