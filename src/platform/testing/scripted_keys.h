// Keys typed by a test script, each arriving at a moment of virtual time.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>

#include "platform/key_source.h"
#include "platform/testing/virtual_clock.h"

namespace platform::testing {

// Thrown when the program waits for a key and the script has none left, so a
// test can stop the program where it wants to look at it.
class KeyScriptExhausted : public std::runtime_error {
 public:
  KeyScriptExhausted() : std::runtime_error("the key script has no more keys") {}
};

class ScriptedKeys final : public KeySource {
 public:
  explicit ScriptedKeys(VirtualClock& clock) : clock_(clock) {}

  // Adds a key that arrives atMs milliseconds of virtual time after the
  // start (or at once when that moment has passed when it is waited for).
  void add(PcKey key, std::uint64_t atMs = 0);
  // Ordinary character / extended key, arriving at once.
  void type(std::uint8_t character) { add(PcKey{character, 0}); }
  void extended(std::uint8_t scanCode) { add(PcKey{0, scanCode}); }
  // A 16-bit key code as the program's lastKey holds it: 256 + character, or a scan code.
  void code(std::uint16_t keyCode);
  void text(std::string_view characters);

  bool keyWaiting() override;
  // Waits (advancing the virtual clock) for the next key; throws
  // KeyScriptExhausted when none is left.
  PcKey waitForKey() override;
  // Sleeps until the next key arrives when that is within milliseconds
  // (then answers true), else sleeps milliseconds and answers false.
  bool keyArrivesWithin(std::uint32_t milliseconds, Clock& clock) override;

  std::size_t remaining() const { return keys_.size(); }

 private:
  struct Timed {
    PcKey key;
    std::uint64_t atMs;
  };
  VirtualClock& clock_;
  std::deque<Timed> keys_;
};

}  // namespace platform::testing
