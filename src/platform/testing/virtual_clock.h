// A clock whose time moves only when the program sleeps or a test advances it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/clock.h"

namespace platform::testing {

class VirtualClock final : public Clock {
 public:
  // Starts at start (default 1 January 1990, 12:00:00.00).
  explicit VirtualClock(DateTime start = DateTime{1990, 1, 1, 1, 12, 0, 0, 0});

  DateTime now() override;
  void sleep(std::uint32_t milliseconds) override;

  // Milliseconds of virtual time since the start.
  std::uint64_t elapsedMs() const { return elapsedMs_; }
  void advance(std::uint64_t milliseconds) { elapsedMs_ += milliseconds; }
  // Sets the wall time (the elapsed count is kept).
  void set(DateTime when);
  // How many sleeps the program made; elapsedMs counts their length together with advance().
  int sleepCount() const { return sleepCount_; }

  // Readings of now() return these in turn first, before the running time;
  // for tests of a clock read across midnight.
  void scriptReadings(std::initializer_list<DateTime> readings);

 private:
  std::int64_t startDay_ = 0;       // days since 1970-01-01 of the start
  std::int64_t startMs_ = 0;        // milliseconds into the start day
  std::uint64_t elapsedMs_ = 0;
  int sleepCount_ = 0;
  std::vector<DateTime> scripted_;
  std::size_t nextScripted_ = 0;
};

}  // namespace platform::testing
