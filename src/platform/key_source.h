// Delivers the keys the user types, as the PC keyboard reports them.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "platform/clock.h"

namespace platform {

// A PC key: an ordinary character (character != 0, scanCode unused), or an
// extended key (character 0 and its scan code).
struct PcKey {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// Thrown out of a key wait when the program must end (a termination signal);
// the shell catches it and shuts down normally.
class TerminationRequested : public std::runtime_error {
 public:
  TerminationRequested() : std::runtime_error("termination requested") {}
};

class KeySource {
 public:
  virtual ~KeySource() = default;

  // True when a key waits; never waits and consumes nothing.
  virtual bool keyWaiting() = 0;

  // Waits for the next key and takes it.
  virtual PcKey waitForKey() = 0;

  // Waits at most milliseconds for a key and answers whether one waits,
  // consuming nothing; a key source that can wake on a key returns as soon
  // as it arrives. This fallback sleeps the whole time and then looks.
  virtual bool keyArrivesWithin(std::uint32_t milliseconds, Clock& clock) {
    if (keyWaiting()) return true;
    clock.sleep(milliseconds);
    return keyWaiting();
  }
};

}  // namespace platform
