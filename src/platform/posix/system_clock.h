// The host's clock: local time, and sleeping.
#pragma once

#include "platform/clock.h"

namespace platform::posix {

class SystemClock final : public Clock {
 public:
  // The local date and time of the real-time clock; a leap second reads as 59.
  DateTime now() override;

  // Sleeps the whole time: a signal that interrupts the sleep only shortens
  // one step, the rest is slept afterwards. (A pending termination is seen by
  // the key source, where the program waits for keys.)
  void sleep(std::uint32_t milliseconds) override;
};

}  // namespace platform::posix
