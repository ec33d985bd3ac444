// libFuzzer target for the terminal key decoder: any run of terminal bytes,
// ncurses key codes and Esc-delay timeouts must decode to PC keys the
// program knows (a character with scan code 0, or character 0 with the
// scan code of a key the decoder makes), at most two keys a unit, without
// a partial sequence left once the delay has passed. A printable ASCII byte
// that arrives outside a sequence is that character, alone. Keys taken as
// they come are the keys taken at the end. And after whatever came before
// and a delay, the keys that tmux sends decode exactly: no state of a
// broken or unknown sequence reaches past the delay.
//
// Input: each byte is a byte from the terminal, except 0xFE (the Esc delay
// passes) and 0xFF A B (the ncurses key code 256 + (A * 256 + B) % 512).
// Both stand for themselves nowhere in UTF-8, and 0xF5..0xFD still reach
// the decoder as bytes that no UTF-8 character uses.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target key_decoder_fuzzer
//   mkdir -p build-fuzz/key_decoder_corpus
//   build-fuzz/src/platform/terminal/key_decoder_fuzzer -max_total_time=600 \
//       build-fuzz/key_decoder_corpus src/platform/terminal/key_decoder_fuzz_seeds
#include <curses.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/pc_keys.h"
#include "platform/terminal/key_decoder.h"

namespace {

using platform::PcKey;
using platform::terminal::KeyDecoder;

constexpr int kDelay = -1;

// Every scan code the decoder makes for a key with character 0.
bool knownScanCode(std::uint8_t code) {
  namespace scan = platform::scan;
  if (code >= scan::kF1 && code <= scan::kF10) return true;
  if (std::find(scan::kAltLetters.begin(), scan::kAltLetters.end(), code) != scan::kAltLetters.end()) return true;
  for (std::uint8_t known : {scan::kCtrlAt, scan::kShiftTab, scan::kF11, scan::kF12, scan::kHome, scan::kUp,
                             scan::kPageUp, scan::kLeft, scan::kRight, scan::kEnd, scan::kDown, scan::kPageDown,
                             scan::kInsert, scan::kDelete, scan::kAltEquals})
    if (code == known) return true;
  return false;
}

void checkKey(const PcKey& key) {
  if (key.character != 0 && key.scanCode != 0) std::abort();
  if (key.character == 0 && key.scanCode != 0 && !knownScanCode(key.scanCode)) std::abort();
}

void feed(KeyDecoder& decoder, int unit) {
  if (unit == kDelay) {
    decoder.escapeDelayPassed();
  } else {
    decoder.feed(unit);
  }
}

std::vector<PcKey> drain(KeyDecoder& decoder) {
  std::vector<PcKey> keys;
  while (decoder.hasKey()) keys.push_back(decoder.takeKey());
  return keys;
}

bool sameKeys(const std::vector<PcKey>& a, const std::vector<PcKey>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PcKey& x, const PcKey& y) {
    return x.character == y.character && x.scanCode == y.scanCode;
  });
}

// What tmux sends for a few keys (F1, F5, Alt-x, Esc, é, Up through
// ncurses, Home, a letter, Esc), and the keys they are.
const std::vector<int> kProbe = {0x1B, 'O', 'P', 0x1B, '[', '1', '5', '~', 0x1B, 'x', 0x1B, kDelay,
                                 0xC3, 0xA9, KEY_UP, 0x1B, '[', '1', '~', 'q', 0x1B, kDelay};
const std::vector<PcKey> kProbeKeys = {{0, platform::scan::kF1}, {0, platform::scan::kF5},
                                       {0, platform::scan::altLetter('X')}, {27, 0},
                                       {130, 0}, {0, platform::scan::kUp},
                                       {0, platform::scan::kHome}, {'q', 0}, {27, 0}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<int> units;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE) {
      units.push_back(kDelay);
    } else if (data[i] == 0xFF && i + 2 < size) {
      units.push_back(KeyDecoder::kFirstCursesKey + (data[i + 1] * 256 + data[i + 2]) % 512);
      i += 2;
    } else {
      units.push_back(data[i]);
    }
  }

  // One decoder whose keys are taken after every unit, one whose keys
  // wait to the end.
  KeyDecoder eager;
  KeyDecoder patient;
  std::vector<PcKey> taken;
  for (const int unit : units) {
    const bool wasPending = eager.pending();
    const std::size_t before = taken.size();
    feed(eager, unit);
    feed(patient, unit);
    const std::vector<PcKey> fresh = drain(eager);
    if (fresh.size() > 2) std::abort();
    for (const PcKey& key : fresh) checkKey(key);
    taken.insert(taken.end(), fresh.begin(), fresh.end());
    if (unit == kDelay && eager.pending()) std::abort();
    if (!wasPending && unit >= 0x20 && unit <= 0x7E) {
      if (taken.size() != before + 1 || taken.back().character != unit || taken.back().scanCode != 0) std::abort();
    }
  }
  if (!sameKeys(drain(patient), taken)) std::abort();

  // The delay ends whatever was pending; then the probe decodes exactly.
  eager.escapeDelayPassed();
  for (const PcKey& key : drain(eager)) checkKey(key);
  if (eager.pending()) std::abort();
  for (const int unit : kProbe) feed(eager, unit);
  if (!sameKeys(drain(eager), kProbeKeys) || eager.pending()) std::abort();
  return 0;
}
