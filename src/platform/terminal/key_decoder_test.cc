/*
 * Runs the decoder over tables that pair input units with the exact keys they must give. Each row
 * starts with a fresh decoder, so rows do not affect one another, and the whole key list is
 * compared, so a surplus key fails as surely as a missing one. Timeouts are written into the input
 * as a special unit, which makes the Esc delay testable without a clock. The last test drives a
 * decoder by hand to check what it reports between units.
 */
#include "platform/terminal/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::terminal {
namespace {

// A unit of input in the table: a byte, an ncurses key, or the Esc delay passing.
constexpr int kTimeout = -1;

// One table row. The name appears in the failure message; an empty expected list means the input
// must give no key.
struct Case {
  const char* name;
  std::vector<int> units;
  std::vector<PcKey> expected;
};

// The cast to unsigned char matters: where char is signed, byte C3 would turn negative, and FF
// would become -1, the timeout marker. A literal converted to string_view ends at its first NUL,
// so the row for Ctrl-@ builds its vector directly.
std::vector<int> bytes(std::string_view text) {
  std::vector<int> units;
  for (const char c : text) units.push_back(static_cast<unsigned char>(c));
  return units;
}

// Lets a row append what a string cannot hold, a timeout or an ncurses code, to its bytes.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Takes keys after every unit, in the order they come. No timeout is added at the end, so a
// sequence the row leaves unfinished shows up as missing keys; the row with a bare Esc relies on
// this to expect nothing.
std::vector<PcKey> decode(const std::vector<int>& units) {
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  for (const int unit : units) {
    if (unit == kTimeout) {
      decoder.escapeDelayPassed();
    } else {
      decoder.feed(unit);
    }
    while (decoder.hasKey()) keys.push_back(decoder.takeKey());
  }
  return keys;
}

PcKey ch(int c) { return PcKey{static_cast<std::uint8_t>(c), 0}; }
PcKey ext(int scan) { return PcKey{0, static_cast<std::uint8_t>(scan)}; }
const PcKey kMeaningless{0, 0};

// Prints character and scan code as numbers, since many of the characters are control codes or lie
// above ASCII.
std::string show(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& k : keys) {
    text += "{" + std::to_string(k.character) + "," + std::to_string(k.scanCode) + "} ";
  }
  return text;
}

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const auto keys = decode(c.units);
    // EXPECT rather than ASSERT lets the remaining rows run after a failure. Every failure is
    // reported at this same line, so only the name tells which row it was.
    EXPECT_EQ(keys, c.expected) << c.name << ": got " << show(keys) << ", want "
                                << show(c.expected);
  }
}

// The expected scan codes are plain numbers and not the constants the decoder uses, so a wrong
// constant fails here too. Several keys appear in more than one encoding, as Home does in "1~",
// "7~", "H" and SS3 "H", and all of them must agree. The last row checks that each sequence ends
// exactly where the next begins.
TEST(KeyDecoder, FunctionAndCursorKeysAsTmuxSendsThem) {
  expectCases({
      {"F1", bytes("\x1bOP"), {ext(59)}},
      {"F2", bytes("\x1bOQ"), {ext(60)}},
      {"F3", bytes("\x1bOR"), {ext(61)}},
      {"F4", bytes("\x1bOS"), {ext(62)}},
      {"F5", bytes("\x1b[15~"), {ext(63)}},
      {"F6", bytes("\x1b[17~"), {ext(64)}},
      {"F7", bytes("\x1b[18~"), {ext(65)}},
      {"F8", bytes("\x1b[19~"), {ext(66)}},
      {"F9", bytes("\x1b[20~"), {ext(67)}},
      {"F10", bytes("\x1b[21~"), {ext(68)}},
      {"Up (SS3)", bytes("\x1bOA"), {ext(72)}},
      {"Down (SS3)", bytes("\x1bOB"), {ext(80)}},
      {"Right (SS3)", bytes("\x1bOC"), {ext(77)}},
      {"Left (SS3)", bytes("\x1bOD"), {ext(75)}},
      {"Up (CSI)", bytes("\x1b[A"), {ext(72)}},
      {"Down (CSI)", bytes("\x1b[B"), {ext(80)}},
      {"Right (CSI)", bytes("\x1b[C"), {ext(77)}},
      {"Left (CSI)", bytes("\x1b[D"), {ext(75)}},
      {"Home 1~", bytes("\x1b[1~"), {ext(71)}},
      {"End 4~", bytes("\x1b[4~"), {ext(79)}},
      {"Home H", bytes("\x1b[H"), {ext(71)}},
      {"End F", bytes("\x1b[F"), {ext(79)}},
      {"Home OH", bytes("\x1bOH"), {ext(71)}},
      {"End OF", bytes("\x1bOF"), {ext(79)}},
      {"Home 7~", bytes("\x1b[7~"), {ext(71)}},
      {"End 8~", bytes("\x1b[8~"), {ext(79)}},
      {"PgUp", bytes("\x1b[5~"), {ext(73)}},
      {"PgDn", bytes("\x1b[6~"), {ext(81)}},
      {"Ins", bytes("\x1b[2~"), {ext(82)}},
      {"Del", bytes("\x1b[3~"), {ext(83)}},
      {"F1 (rxvt)", bytes("\x1b[11~"), {ext(59)}},
      {"F5 (Linux console)", bytes("\x1b[[E"), {ext(63)}},
      {"F11", bytes("\x1b[23~"), {ext(133)}},
      {"F12", bytes("\x1b[24~"), {ext(134)}},
      {"Shift-Tab", bytes("\x1b[Z"), {ext(15)}},
      {"keypad Enter", bytes("\x1bOM"), {ch(13)}},
      {"keypad 7 and +", bytes("\x1bOw\x1bOk"), {ch('7'), ch('+')}},
      {"keys in a row", bytes("\x1bOP\x1b[B\x1b[21~x"), {ext(59), ext(80), ext(68), ch('x')}},
  });
}

// Some literals are split after \x1b because a hex escape takes in every hex digit that follows:
// "\x1ba" would be one oversized escape, not Esc and 'a'. In "Esc twice" the first Esc comes out
// when the second arrives, and the second only at the timeout.
TEST(KeyDecoder, EscAndAlt) {
  expectCases({
      {"lone Esc", bytes("\x1b") + std::vector{kTimeout}, {ch(27)}},
      {"Esc waits for the delay", bytes("\x1b"), {}},
      {"Alt-a",
       bytes("\x1b"
             "a"),
       {ext(30)}},
      {"Alt-A",
       bytes("\x1b"
             "A"),
       {ext(30)}},
      {"Alt-q", bytes("\x1bq"), {ext(16)}},
      {"Alt-z", bytes("\x1bz"), {ext(44)}},
      {"Alt-m", bytes("\x1bm"), {ext(50)}},
      {"Alt-e, Alt-t, Alt-p",
       bytes("\x1b"
             "e\x1bt\x1bp"),
       {ext(18), ext(20), ext(25)}},
      {"Alt-d, Alt-c, Alt-b",
       bytes("\x1b"
             "d\x1b"
             "c\x1b"
             "b"),
       {ext(32), ext(46), ext(48)}},
      {"Alt-=", bytes("\x1b="), {ext(131)}},
      {"Alt-O alone", bytes("\x1bO") + std::vector{kTimeout}, {ext(24)}},
      {"Alt-[ alone", bytes("\x1b[") + std::vector{kTimeout}, {kMeaningless}},
      {"Alt with a digit",
       bytes("\x1b"
             "1"),
       {kMeaningless}},
      {"Alt with a UTF-8 letter", bytes("\x1b\xc3\xa9"), {kMeaningless}},
      {"Esc twice", bytes("\x1b\x1b") + std::vector{kTimeout}, {ch(27), ch(27)}},
      {"Esc then a sequence", bytes("\x1b\x1bOP"), {ch(27), ext(59)}},
      {"Esc then a decoded key", bytes("\x1b") + std::vector{KEY_UP}, {ch(27), ext(72)}},
      {"timeout with nothing pending", std::vector{kTimeout}, {}},
  });
}

// Control bytes are keys in their own right and come through unchanged, apart from DEL, which
// joins BS as 8, and NUL, which becomes an extended key.
TEST(KeyDecoder, OrdinaryCharacters) {
  expectCases({
      {"Enter", bytes("\r"), {ch(13)}},
      {"Backspace as DEL", bytes("\x7f"), {ch(8)}},
      {"Backspace as BS", bytes("\x08"), {ch(8)}},
      {"Tab", bytes("\t"), {ch(9)}},
      {"Ctrl-Y", bytes("\x19"), {ch(25)}},
      {"Ctrl-C", bytes("\x03"), {ch(3)}},
      {"Ctrl-@", std::vector{0}, {ext(3)}},
      {"text", bytes(" Az~!"), {ch(' '), ch('A'), ch('z'), ch('~'), ch('!')}},
  });
  // Covers printable ASCII from 32 to 126; 127 is left out because it decodes as Backspace.
  for (int c = 32; c < 127; ++c) {
    EXPECT_EQ(decode({c}), std::vector{ch(c)}) << "character " << c;
  }
}

// The number of meaningless keys is part of the check. A well-formed character outside the set,
// such as the euro sign, gives one for its three bytes. The overlong E0 80 AF gives three: 80 is
// below the A0 that E0 requires, which ends the character, and then 80 and AF each fail alone as
// stray continuation bytes.
TEST(KeyDecoder, Utf8) {
  expectCases({
      {"e acute", bytes("\xc3\xa9"), {ch(130)}},
      {"C cedilla", bytes("\xc3\x87"), {ch(128)}},
      {"no-break space", bytes("\xc2\xa0"), {ch(255)}},
      {"double horizontal line", bytes("\xe2\x95\x90"), {ch(205)}},
      {"euro sign, not in the set", bytes("\xe2\x82\xac"), {kMeaningless}},
      {"emoji, four bytes", bytes("\xf0\x9f\x98\x80"), {kMeaningless}},
      {"up arrow glyph is not Ctrl-X", bytes("\xe2\x86\x91"), {kMeaningless}},
      {"down arrow glyph is not Ctrl-Y", bytes("\xe2\x86\x93"), {kMeaningless}},
      {"lone continuation byte", bytes("\xa9"), {kMeaningless}},
      {"overlong slash", bytes("\xc0\xaf"), {kMeaningless, kMeaningless}},
      {"overlong three-byte", bytes("\xe0\x80\xaf"), {kMeaningless, kMeaningless, kMeaningless}},
      {"surrogate", bytes("\xed\xa0\x80"), {kMeaningless, kMeaningless, kMeaningless}},
      {"cut off by a letter",
       bytes("\xc3"
             "a"),
       {kMeaningless, ch('a')}},
      {"cut off by Esc", bytes("\xc3\x1bOP"), {kMeaningless, ext(59)}},
      {"cut off by the delay", bytes("\xe2\x95") + std::vector{kTimeout}, {kMeaningless}},
      {"characters in a row", bytes("\xc3\xa9t\xc3\xa9"), {ch(130), ch('t'), ch(130)}},
  });
}

// An empty result alone would not show where a sequence ended, so some rows add input behind it:
// the "ab" after "1;2P" must arrive whole, without the P. A byte that breaks a sequence off must
// still count as itself, so the carriage return gives 13 and the Esc opens a new sequence that
// gives F2.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  expectCases({
      {"Shift-F1 (CSI 1;2P)", bytes("\x1b[1;2P"), {}},
      {"F13 (25~)", bytes("\x1b[25~"), {}},
      {"Ctrl-Up", bytes("\x1b[1;5A"), {}},
      {"Shift-F1 (SS3 2P)", bytes("\x1bO2P"), {}},
      {"keypad centre", bytes("\x1b[E"), {}},
      {"intermediate byte", bytes("\x1b[1 q"), {}},
      {"very long parameters", bytes("\x1b[1111111111111111111111~"), {}},
      {"followed by text", bytes("\x1b[1;2Pab"), {ch('a'), ch('b')}},
      {"cut off by the delay", bytes("\x1b[1;2") + std::vector{kTimeout} + bytes("x"), {ch('x')}},
      {"broken off by a control byte", bytes("\x1b[1\r"), {ch(13)}},
      {"broken off by Esc", bytes("\x1b[1\x1bOQ"), {ext(60)}},
  });
}

// The codes are fed as single units, as wgetch returns them with keypad on. The last two rows
// interrupt something partial: a cut-off CSI sequence vanishes silently, while a cut-off UTF-8
// character first gives the meaningless key.
TEST(KeyDecoder, KeysNcursesHasDecoded) {
  expectCases({
      {"F1", {KEY_F(1)}, {ext(59)}},
      {"F6", {KEY_F(6)}, {ext(64)}},
      {"F10", {KEY_F(10)}, {ext(68)}},
      {"F12", {KEY_F(12)}, {ext(134)}},
      {"Home", {KEY_HOME}, {ext(71)}},
      {"Up", {KEY_UP}, {ext(72)}},
      {"PgUp", {KEY_PPAGE}, {ext(73)}},
      {"Left", {KEY_LEFT}, {ext(75)}},
      {"Right", {KEY_RIGHT}, {ext(77)}},
      {"End", {KEY_END}, {ext(79)}},
      {"Down", {KEY_DOWN}, {ext(80)}},
      {"PgDn", {KEY_NPAGE}, {ext(81)}},
      {"Ins", {KEY_IC}, {ext(82)}},
      {"Del", {KEY_DC}, {ext(83)}},
      {"Home as Find (vt220)", {KEY_FIND}, {ext(71)}},
      {"End as Select (vt220)", {KEY_SELECT}, {ext(79)}},
      {"Backspace", {KEY_BACKSPACE}, {ch(8)}},
      {"keypad Enter", {KEY_ENTER}, {ch(13)}},
      {"Shift-F1 has no PC code", {KEY_F(13)}, {}},
      {"mid-sequence", bytes("\x1b[1") + std::vector{KEY_F(2)}, {ext(60)}},
      {"mid-character", bytes("\xc3") + std::vector{KEY_DC}, {kMeaningless, ext(83)}},
  });
}

TEST(KeyDecoder, PendingTellsTheCallerToWaitForTheDelay) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.pending());
  decoder.feed(0x1b);
  EXPECT_TRUE(decoder.pending());
  // Pending without a key is the state in which the caller has to time the delay, since this Esc
  // may be a key or the start of one.
  EXPECT_FALSE(decoder.hasKey());
  decoder.feed('[');
  decoder.feed('1');
  EXPECT_TRUE(decoder.pending());
  decoder.feed('~');
  // The final byte settles the sequence at once, so no delay is needed before the key can be
  // taken.
  EXPECT_FALSE(decoder.pending());
  ASSERT_TRUE(decoder.hasKey());
  EXPECT_EQ(decoder.takeKey(), ext(71));
  // A UTF-8 lead byte has to count as pending too, or a cut-off character would wait for the next
  // key press.
  decoder.feed(0xc3);
  EXPECT_TRUE(decoder.pending());
  decoder.feed(0xa9);
  EXPECT_FALSE(decoder.pending());
}

}  // namespace
}  // namespace platform::terminal
