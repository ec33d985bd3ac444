/*
 * Decodes terminal input one unit at a time with a state machine and queues the resulting PC keys.
 * Each unit goes to the handler of the current state, which consumes it, finishes a sequence, or
 * gives up and hands the unit to the ground state, so a broken sequence does not cost the key
 * after it. ncurses key codes are translated directly, and end whatever sequence they interrupt. A
 * timeout resolves what is still partial and returns to the ground state.
 */
#include "platform/terminal/key_decoder.h"

#include <curses.h>

#include <array>

#include "platform/pc_keys.h"
#include "platform/terminal/cp437.h"

namespace platform::terminal {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr PcKey kMeaningless{0, 0};

constexpr PcKey character(std::uint8_t c) { return PcKey{c, 0}; }
constexpr PcKey extended(std::uint8_t scanCode) { return PcKey{0, scanCode}; }

// Takes n from 1 to 12. F1 to F10 have consecutive scan codes, so F5 is kF1 + 4; F11 and F12 lie
// outside that run and are picked by name.
constexpr PcKey functionKey(int n) {
  if (n <= 10) return extended(static_cast<std::uint8_t>(scan::kF1 + n - 1));
  return extended(n == 11 ? scan::kF11 : scan::kF12);
}

// Parameter bytes kept of a CSI sequence; longer ones are none we know.
constexpr std::size_t kParameterLimit = 8;

bool isParameterByte(int b) { return b >= 0x30 && b <= 0x3F; }
bool isIntermediateByte(int b) { return b >= 0x20 && b <= 0x2F; }
bool isFinalByte(int b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

PcKey KeyDecoder::takeKey() {
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

// One unit can queue no key, one or two: a unit that breaks off a UTF-8 character gives the
// meaningless key and then possibly its own.
void KeyDecoder::feed(int unit) {
  switch (state_) {
    case State::Ground: feedGround(unit); break;
    case State::Escape: feedEscape(unit); break;
    case State::Csi: feedCsi(unit); break;
    case State::LinuxFunction: feedLinuxFunction(unit); break;
    case State::Ss3: feedSs3(unit); break;
    case State::Utf8: feedUtf8(unit); break;
  }
}

void KeyDecoder::escapeDelayPassed() {
  switch (state_) {
    case State::Ground: return;
    case State::Escape: emit(character(kEsc)); break;
    case State::Csi:
      // "ESC [" alone is Alt-[, which has no PC code; a cut-off sequence is dropped.
      if (parameters_.empty() && !unknownSequence_) emit(kMeaningless);
      break;
    case State::Ss3:
      // ESC O with nothing after it was Alt-O, which does have a PC code, unlike Alt-[.
      if (parameters_.empty() && !unknownSequence_) emit(extended(scan::altLetter('O')));
      break;
    case State::LinuxFunction: break;
    case State::Utf8: emit(kMeaningless); break;
  }
  state_ = State::Ground;
}

// The tests run from special to general: Esc, Backspace and NUL must be caught before the plain
// ASCII branch. Other control bytes pass as they are, so Ctrl-Y arrives as 25 and comes out as
// character 25.
void KeyDecoder::feedGround(int unit) {
  if (unit >= kFirstCursesKey) {
    emitCursesKey(unit);
    return;
  }
  const auto byte = static_cast<std::uint8_t>(unit);
  if (byte == kEsc) {
    state_ = State::Escape;
  } else if (byte == 0x7F || byte == 0x08) {
    emit(character(8));  // Backspace, whichever byte the terminal sends for it
  } else if (byte == 0) {
    emit(extended(scan::kCtrlAt));
  } else if (byte < 0x80) {
    emit(character(byte));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so they are
    // not accepted as lead bytes.
    startUtf8(byte, false);
  } else {
    emit(kMeaningless);  // a continuation byte or a lead byte UTF-8 never uses
  }
}

void KeyDecoder::feedEscape(int unit) {
  if (unit >= kFirstCursesKey) {
    // ncurses has already decoded a whole key, so the Esc before it was a key of its own and comes
    // out first.
    emit(character(kEsc));
    state_ = State::Ground;
    emitCursesKey(unit);
    return;
  }
  const auto byte = static_cast<std::uint8_t>(unit);
  // CSI and SS3 share these two fields and are entered only from here, so clearing them now keeps
  // the remains of an earlier sequence out of the next.
  parameters_.clear();
  unknownSequence_ = false;
  // Ground is the default outcome; the branches that start something longer overwrite it.
  state_ = State::Ground;
  if (byte == kEsc) {
    emit(character(kEsc));  // Esc pressed twice: the first is Esc, the second may start more
    state_ = State::Escape;
  } else if (byte == '[') {
    state_ = State::Csi;
  } else if (byte == 'O') {
    state_ = State::Ss3;
  } else if (byte >= 'a' && byte <= 'z') {
    emit(extended(scan::kAltLetters[byte - 'a']));
  } else if (byte >= 'A' && byte <= 'Z') {
    // Both cases of a letter give the same Alt code. A capital O does not get this far, because it
    // may open an SS3 sequence; it becomes Alt-O only when the delay passes.
    emit(extended(scan::kAltLetters[byte - 'A']));
  } else if (byte == '=') {
    emit(extended(scan::kAltEquals));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    startUtf8(byte, true);
  } else {
    emit(kMeaningless);
  }
}

void KeyDecoder::feedCsi(int unit) {
  // This must come before the final-byte test, since '[' is itself in the final-byte range.
  // Otherwise ESC [ [ E would end at the second '[' and the E would come out as typed text.
  if (parameters_.empty() && !unknownSequence_ && unit == '[') {
    state_ = State::LinuxFunction;  // the Linux console's F1-F5: ESC [ [ A..E
    return;
  }
  if (isParameterByte(unit)) {
    if (parameters_.size() < kParameterLimit) {
      parameters_.push_back(static_cast<char>(unit));
    } else {
      // The byte is dropped but the state stays, so the rest of an overlong sequence is still
      // consumed up to its final byte instead of appearing as text.
      unknownSequence_ = true;
    }
    return;
  }
  if (isIntermediateByte(unit)) {
    unknownSequence_ = true;
    return;
  }
  // The state is reset before the unit is handled, because feedGround may set a new one, as when
  // an Esc breaks the sequence off.
  state_ = State::Ground;
  if (isFinalByte(unit)) {
    finishCsi(static_cast<std::uint8_t>(unit));
    return;
  }
  // Anything else breaks the sequence off: drop what came so far and take
  // the unit afresh.
  feedGround(unit);
}

// Exactly one unit is taken after ESC [ [. 'E' gives 'E' - 'A' + 1 = 5, so F5; other final bytes
// are swallowed, and anything else is decoded afresh.
void KeyDecoder::feedLinuxFunction(int unit) {
  state_ = State::Ground;
  if (unit >= 'A' && unit <= 'E') {
    emit(functionKey(unit - 'A' + 1));
  } else if (!isFinalByte(unit)) {
    feedGround(unit);
  }
}

void KeyDecoder::finishCsi(std::uint8_t final) {
  if (unknownSequence_) return;
  if (parameters_.empty()) {
    switch (final) {
      case 'A': emit(extended(scan::kUp)); return;
      case 'B': emit(extended(scan::kDown)); return;
      case 'C': emit(extended(scan::kRight)); return;
      case 'D': emit(extended(scan::kLeft)); return;
      case 'H': emit(extended(scan::kHome)); return;
      case 'F': emit(extended(scan::kEnd)); return;
      case 'Z': emit(extended(scan::kShiftTab)); return;
      default: return;
    }
  }
  // The known numbers have at most two digits. Longer parameters, such as the "1;5" of a modified
  // key, are therefore rejected here, and a two-byte one with a semicolon fails the digit test
  // below.
  if (final != '~' || parameters_.size() > 2) return;
  int number = 0;
  for (const char c : parameters_) {
    if (c < '0' || c > '9') return;
    number = number * 10 + (c - '0');
  }
  // F1-F5 as 11-15, F6-F10 as 17-21, F11 and F12 as 23 and 24.
  if (number >= 11 && number <= 15) return emit(functionKey(number - 10));
  if (number >= 17 && number <= 21) return emit(functionKey(number - 11));
  if (number == 23 || number == 24) return emit(functionKey(number - 12));
  switch (number) {
    case 1:
    case 7: emit(extended(scan::kHome)); return;
    case 2: emit(extended(scan::kInsert)); return;
    case 3: emit(extended(scan::kDelete)); return;
    case 4:
    case 8: emit(extended(scan::kEnd)); return;
    case 5: emit(extended(scan::kPageUp)); return;
    case 6: emit(extended(scan::kPageDown)); return;
    default: return;
  }
}

void KeyDecoder::feedSs3(int unit) {
  if (isParameterByte(unit)) {
    // Marking the sequence unknown makes its final byte be swallowed too. Without that, ESC O 2 P
    // would come out as F1, as though no modifier had been held.
    unknownSequence_ = true;  // modifiers, as in ESC O 2 P
    parameters_.push_back(static_cast<char>(unit));
    if (parameters_.size() > kParameterLimit) parameters_.resize(kParameterLimit);
    return;
  }
  state_ = State::Ground;
  if (isFinalByte(unit)) {
    if (!unknownSequence_) finishSs3(static_cast<std::uint8_t>(unit));
    return;
  }
  feedGround(unit);
}

void KeyDecoder::finishSs3(std::uint8_t final) {
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S': emit(functionKey(final - 'P' + 1)); return;
    case 'A': emit(extended(scan::kUp)); return;
    case 'B': emit(extended(scan::kDown)); return;
    case 'C': emit(extended(scan::kRight)); return;
    case 'D': emit(extended(scan::kLeft)); return;
    case 'H': emit(extended(scan::kHome)); return;
    case 'F': emit(extended(scan::kEnd)); return;
    case 'M': emit(character(13)); return;  // keypad Enter
    case 'X': emit(character('=')); return;
    default: break;
  }
  // The keypad in application mode: ESC O j..y are * + , - . / and 0-9.
  if (final >= 'j' && final <= 'y') {
    // The letters run parallel to ASCII from '*' on: 'w' is 13 past 'j', and 42 + 13 = 55 is '7'.
    emit(character(static_cast<std::uint8_t>('*' + (final - 'j'))));
  }
}

// Keeps the payload bits of the lead byte and sets how many bytes must follow. The narrowed range
// holds for the first continuation byte only; feedUtf8 widens it again afterwards. That one byte
// is enough to detect overlong forms, surrogates and values that are too large.
void KeyDecoder::startUtf8(std::uint8_t lead, bool withAlt) {
  utf8WithAlt_ = withAlt;
  nextLow_ = 0x80;
  nextHigh_ = 0xBF;
  if (lead < 0xE0) {
    continuationsLeft_ = 1;
    codePoint_ = lead & 0x1Fu;
  } else if (lead < 0xF0) {
    continuationsLeft_ = 2;
    codePoint_ = lead & 0x0Fu;
    if (lead == 0xE0) nextLow_ = 0xA0;   // no overlong forms
    if (lead == 0xED) nextHigh_ = 0x9F;  // no surrogates
  } else {
    continuationsLeft_ = 3;
    codePoint_ = lead & 0x07u;
    if (lead == 0xF0) nextLow_ = 0x90;
    if (lead == 0xF4) nextHigh_ = 0x8F;  // nothing past U+10FFFF
  }
  state_ = State::Utf8;
}

void KeyDecoder::feedUtf8(int unit) {
  // ncurses codes are 256 or more and so fail this range test as well, which sends them on to
  // feedGround.
  if (unit < nextLow_ || unit > nextHigh_) {
    // A broken character: it means nothing, and the unit starts afresh.
    emit(kMeaningless);
    state_ = State::Ground;
    feedGround(unit);
    return;
  }
  // Each continuation byte adds six bits. C3 A9 starts with 3, and 3 * 64 + 0x29 = 0xE9, which is
  // e acute.
  codePoint_ = (codePoint_ << 6) | static_cast<char32_t>(unit & 0x3F);
  nextLow_ = 0x80;
  nextHigh_ = 0xBF;
  if (--continuationsLeft_ > 0) return;
  state_ = State::Ground;
  // Only the upper half of the PC set is typed as UTF-8; the glyphs of the
  // control characters (an arrow is Ctrl-X) must not act as control keys.
  const auto mapped = unicodeToCp437(codePoint_);
  // Alt with such a character has no PC code. It is refused only after all its bytes are consumed,
  // so the user gets one meaningless key and not one for each byte.
  if (utf8WithAlt_ || !mapped || *mapped < 128) {
    emit(kMeaningless);
  } else {
    emit(character(*mapped));
  }
}

// Codes without a case queue nothing at all, in contrast to unmappable characters, which queue the
// meaningless key.
void KeyDecoder::emitCursesKey(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(12)) {
    emit(functionKey(code - KEY_F0));
    return;
  }
  switch (code) {
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: emit(extended(scan::kHome)); return;
    case KEY_UP: emit(extended(scan::kUp)); return;
    case KEY_PPAGE:
    case KEY_A3: emit(extended(scan::kPageUp)); return;
    case KEY_LEFT: emit(extended(scan::kLeft)); return;
    case KEY_RIGHT: emit(extended(scan::kRight)); return;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT: emit(extended(scan::kEnd)); return;
    case KEY_DOWN: emit(extended(scan::kDown)); return;
    case KEY_NPAGE:
    case KEY_C3: emit(extended(scan::kPageDown)); return;
    case KEY_IC: emit(extended(scan::kInsert)); return;
    case KEY_DC: emit(extended(scan::kDelete)); return;
    case KEY_BTAB: emit(extended(scan::kShiftTab)); return;
    case KEY_BACKSPACE: emit(character(8)); return;
    case KEY_ENTER: emit(character(13)); return;
    default: return;  // a key with no PC counterpart (Shift-F1, the keypad centre, ...)
  }
}

}  // namespace platform::terminal
