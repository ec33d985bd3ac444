/*
 * Plays queued keys against the virtual clock. Keys leave in the order they were added and only
 * the front one's moment is looked at, so a key added later with an earlier moment waits behind
 * it.
 */
#include "platform/testing/scripted_keys.h"

namespace platform::testing {

void ScriptedKeys::add(PcKey key, std::uint64_t atMs) { keys_.push_back({key, atMs}); }

void ScriptedKeys::code(std::uint16_t keyCode) {
  // 321 becomes character 65; 72 becomes extended key 72.
  if (keyCode >= 256)
    type(static_cast<std::uint8_t>(keyCode - 256));
  else
    extended(static_cast<std::uint8_t>(keyCode));
}

void ScriptedKeys::text(std::string_view characters) {
  for (char c : characters) type(static_cast<std::uint8_t>(c));
}

bool ScriptedKeys::keyWaiting() { return !keys_.empty() && keys_.front().atMs <= clock_.elapsedMs(); }

PcKey ScriptedKeys::waitForKey() {
  if (keys_.empty()) throw KeyScriptExhausted();
  const Timed next = keys_.front();
  keys_.pop_front();
  // The test keeps the unsigned subtraction from wrapping when the key's moment has passed.
  if (next.atMs > clock_.elapsedMs()) clock_.advance(next.atMs - clock_.elapsedMs());
  return next.key;
}

bool ScriptedKeys::keyArrivesWithin(std::uint32_t milliseconds, Clock& clock) {
  const std::uint64_t now = clock_.elapsedMs();
  if (!keys_.empty() && keys_.front().atMs <= now + milliseconds) {
    if (keys_.front().atMs > now) clock.sleep(static_cast<std::uint32_t>(keys_.front().atMs - now));
    // The key stays queued for waitForKey to take.
    return true;
  }
  clock.sleep(milliseconds);
  return false;
}

}  // namespace platform::testing
