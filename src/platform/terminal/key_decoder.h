// Turns what the terminal sends when a key is pressed into PC keys.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/key_source.h"

namespace platform::terminal {

// A pure, incremental decoder. Its input units are the values wgetch answers
// with keypad on: bytes 0-255 (escape sequences and UTF-8 arrive byte by
// byte when the terminal description does not know them) and ncurses KEY_*
// codes (256 and above) for keys ncurses has decoded itself. The caller adds
// escapeDelayPassed() when no unit followed within the Esc delay while
// pending() is true; that is what tells a lone Esc from Alt and a sequence.
//
// Keys out are PC keys: ordinary characters in code page 437 (scanCode 0),
// or character 0 with the PC scan code of an extended key. A key that means
// nothing on a PC (a character outside code page 437, Alt with a character
// that has no Alt code) comes out as PcKey{0, 0}, which the program beeps at.
// An escape sequence it does not know (Shift-F1 "ESC [1;2P", "ESC [25~")
// is swallowed whole: nothing comes out for it.
class KeyDecoder {
 public:
  // Smallest unit that is an ncurses KEY_* code rather than a byte.
  static constexpr int kFirstCursesKey = 256;

  void feed(int unit);
  void escapeDelayPassed();

  // True while a partial sequence (Esc, a CSI or SS3 sequence, a UTF-8
  // character) waits for more units.
  bool pending() const { return state_ != State::Ground; }

  bool hasKey() const { return !keys_.empty(); }
  // The oldest decoded key; only when hasKey().
  PcKey takeKey();

 private:
  enum class State { Ground, Escape, Csi, LinuxFunction, Ss3, Utf8 };

  void feedGround(int unit);
  void feedEscape(int unit);
  void feedCsi(int unit);
  void feedLinuxFunction(int unit);
  void feedSs3(int unit);
  void feedUtf8(int unit);
  void startUtf8(std::uint8_t lead, bool withAlt);
  void finishCsi(std::uint8_t final);
  void finishSs3(std::uint8_t final);
  void emit(PcKey key) { keys_.push_back(key); }
  void emitCursesKey(int code);

  State state_ = State::Ground;
  // CSI and SS3: parameter bytes so far (kept up to a small limit) and
  // whether the sequence has anything that makes it one we do not know.
  std::string parameters_;
  bool unknownSequence_ = false;
  // UTF-8: code point so far, continuation bytes still expected, the range
  // the next one must lie in, and whether Esc came first (Alt).
  char32_t codePoint_ = 0;
  int continuationsLeft_ = 0;
  std::uint8_t nextLow_ = 0x80;
  std::uint8_t nextHigh_ = 0xBF;
  bool utf8WithAlt_ = false;
  std::deque<PcKey> keys_;
};

}  // namespace platform::terminal
