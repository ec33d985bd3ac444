/*
 * Runs CommandDecoder over short byte streams in several printer languages and compares the pieces
 * it cuts with hand-written lists. Each test passes its cases to expectCases, where decode runs a
 * fresh decoder per case and turns its pieces into Piece values, which spell a command out as
 * bytes instead of pointing into a table. On the way decode also checks that the pieces join
 * without gaps and reach the stream's end. When the lists differ, show prints both.
 */
#include "render/emulation_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace render {
namespace {

using namespace std::string_view_literals;
using Kind = DecodedPiece::Kind;

// A piece as the cases write it: the command by its fixed bytes, and where
// the piece ends (each begins where the one before it ended).
struct Piece {
  Kind kind;
  std::string command;  // Command: the table entry's fixed bytes
  std::int64_t value = 0;
  std::int64_t second = 0;
  std::int64_t data = 0;
  std::uint8_t character = 0;  // Character
  std::size_t end = 0;

  friend bool operator==(const Piece&, const Piece&) = default;
};

Piece text(std::uint8_t c, std::size_t end) { return {Kind::Character, {}, 0, 0, 0, c, end}; }
Piece ignored(std::size_t end) { return {Kind::IgnoredByte, {}, 0, 0, 0, 0, end}; }
Piece unknown(std::size_t end) { return {Kind::UnknownSequence, {}, 0, 0, 0, 0, end}; }
Piece cutOff(std::size_t end) { return {Kind::CutOff, {}, 0, 0, 0, 0, end}; }
// Bytes that contain a NUL, as in ESC C NUL, need the sv suffix at the call; a plain literal would
// end at the NUL and name ESC C instead.
Piece command(std::string_view bytes, std::size_t end, std::int64_t value = 0) {
  return {Kind::Command, std::string(bytes), value, 0, 0, 0, end};
}
Piece withData(std::string_view bytes, std::size_t end, std::int64_t data) {
  return {Kind::Command, std::string(bytes), 0, 0, data, 0, end};
}
// A Digits3Char parameter puts its count in value and the character in second, so the character
// field stays 0 here.
Piece repeat(std::string_view bytes, std::size_t end, std::int64_t count, std::uint8_t c) {
  return {Kind::Command, std::string(bytes), count, c, 0, 0, end};
}

struct Case {
  const char* what;
  int codeSet;
  std::string_view stream;
  std::vector<Piece> pieces;
};

// Every piece of stream; fails the test if a piece does not begin where the
// one before it ended.
std::vector<Piece> decode(int codeSet, std::string_view stream, const char* what) {
  // The decoder keeps only a span, so this copy has to live as long as the decoder does.
  const std::vector<std::uint8_t> bytes(stream.begin(), stream.end());
  CommandDecoder decoder(printerLanguage(codeSet), bytes);
  std::vector<Piece> pieces;
  std::size_t at = 0;
  // n bytes give at most n pieces, so the size bound ends the loop if the decoder stops advancing,
  // and the test fails instead of hanging.
  while (!decoder.done() && pieces.size() <= bytes.size()) {
    EXPECT_EQ(decoder.position(), at) << what;
    const DecodedPiece p = decoder.next();
    EXPECT_EQ(p.begin, at) << what;
    EXPECT_GT(p.end, p.begin) << what;
    at = p.end;
    // The numbers are copied for every kind, so a parameter left behind in a CutOff piece would
    // show up as a mismatch.
    Piece piece{p.kind, {}, p.value, p.second, p.dataBytes, 0, p.end};
    if (p.kind == Kind::Command) piece.command = std::string(p.command->bytes);
    // The decoder fills character for an IgnoredByte too; copying it only for Character lets
    // ignored() expect 0.
    if (p.kind == Kind::Character) piece.character = p.character;
    pieces.push_back(piece);
  }
  EXPECT_EQ(at, bytes.size()) << what;
  return pieces;
}

std::string show(const std::vector<Piece>& pieces) {
  // Indexed by Kind, so the order must follow the enum's.
  static constexpr const char* kKinds[] = {"text", "command", "ignored", "unknown", "cut-off"};
  std::string out;
  for (const Piece& p : pieces) {
    out += kKinds[static_cast<int>(p.kind)];
    char hex[4];
    for (const char c : p.command) {
      // Without the cast a byte from 0x80 up could be sign-extended and overflow the two digits
      // that hex has room for.
      std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
      out += hex;
    }
    if (p.kind == Kind::Character) out += " " + std::to_string(p.character);
    out += " v" + std::to_string(p.value) + " s" + std::to_string(p.second) + " d" + std::to_string(p.data) +
           " end " + std::to_string(p.end) + "; ";
  }
  return out;
}

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::vector<Piece> pieces = decode(c.codeSet, c.stream, c.what);
    EXPECT_EQ(pieces, c.pieces) << c.what << "\n  got  " << show(pieces) << "\n  want " << show(c.pieces);
  }
}

// Sets 4 (Epson FX), 6 (Epson LQ), 7 (IBM Proprinter), 8 (NEC P6), 0 (Apple
// ImageWriter), 3 (Diablo 630), 10 (Okidata Microline 92), 12 (Tandy DMP).
TEST(CommandDecoder, ParametersAreReadAsTheManualsGiveThem) {
  // Literals are split after \x1B where the next character is a hex digit, which would otherwise
  // join the escape. Two-byte values are low byte first: 2C 01 is 44 + 256 = 300. F6 FF stays
  // 65526, not -10, as the decoder applies no sign.
  expectCases({
      {"FX-85 ESC 3 n: one byte of n/216 inch", 4, "\x1B" "3\x24" "A"sv,
       {command("\x1B" "3", 3, 36), text('A', 4)}},
      {"FX-85 ESC ! n: the master select byte, every bit kept", 4, "\x1B!\x85"sv, {command("\x1B!", 3, 0x85)}},
      {"FX-85 ESC $ n1 n2: absolute position n1 + 256 n2", 4, "\x1B$\x2C\x01"sv, {command("\x1B$", 4, 300)}},
      {"FX-85 ESC \\ n1 n2: relative position, n1 + 256 n2 as sent", 4, "\x1B\\\xF6\xFF"sv,
       {command("\x1B\\", 4, 65526)}},
      {"FX-85 ESC D: tab stops up to NUL, then text", 4, "\x1B" "D\x08\x10\x00" "A"sv,
       {command("\x1B" "D", 5), text('A', 6)}},
      {"NEC P6 FS 3 n", 8, "\x1C" "3\x08"sv, {command("\x1C" "3", 3, 8)}},
      {"ImageWriter II ESC T nn: two ASCII digits", 0, "\x1BT16"sv, {command("\x1BT", 4, 16)}},
      {"ImageWriter II ESC R nnn c: c printed nnn times", 0, "\x1BR012*"sv, {repeat("\x1BR", 6, 12, '*')}},
      {"ImageWriter II ESC ( : tab stops up to the period, then text", 0, "\x1B(10,20.A"sv,
       {command("\x1B(", 8), text('A', 9)}},
      {"Diablo 630 ESC RS n: the vertical motion index", 3, "\x1B\x1E\x09"sv, {command("\x1B\x1E", 3, 9)}},
      {"Diablo 630 ESC HT n: three bytes", 3, "\x1B\x09\x20" "A"sv, {command("\x1B\x09", 3, 32), text('A', 4)}},
      {"Microline ESC % 5 n: the eighth bit of n ignored", 10, "\x1B%5\x8C"sv, {command("\x1B%5", 4, 12)}},
      {"DMP-130 BS n: a backspace of n dot columns takes its n", 12, "\x08\x05" "A"sv,
       {command("\x08", 2, 5), text('A', 3)}},
  });
}

// The letter after each block shows that the skip ends exactly: for ESC * 39 with a count of 2,
// the end is 2 + 3 + 2 * 3 = 11, and Z is the next piece.
TEST(CommandDecoder, GraphicsDataIsCarriedPastAsItsCountSays) {
  expectCases({
      {"FX-85 ESC K n1 n2: n1 + 256 n2 bytes of dot columns", 4, "\x1BK\x03\x00" "abc" "D"sv,
       {withData("\x1BK", 7, 3), text('D', 8)}},
      {"FX-85 ESC * m n1 n2: a byte a column at a 9-pin density", 4, "\x1B*\x04\x02\x00" "xy" "Z"sv,
       {withData("\x1B*", 7, 2), text('Z', 8)}},
      {"LQ-850 ESC * 39 n1 n2: three bytes a column at a 24-pin density", 6,
       "\x1B*\x27\x02\x00" "abcdef" "Z"sv, {withData("\x1B*", 11, 6), text('Z', 12)}},
      {"ESC/P 2 ESC ( U nL nH: the length of what follows", 6, "\x1B(U\x01\x00\x0A" "A"sv,
       {withData("\x1B(U", 6, 1), text('A', 7)}},
      {"ImageWriter II ESC G nnnn: nnnn bytes of dot columns", 0, "\x1BG0003" "abc" "D"sv,
       {withData("\x1BG", 9, 3), text('D', 10)}},
      {"Microline ETX: dot graphics up to ETX STX", 10, "\x03" "abc" "\x03\x02" "D"sv,
       {withData("\x03", 6, 3), text('D', 7)}},
  });
}

// ETX STX must win over plain ETX, which would take STX as graphics data, search for a closing ETX
// STX and end as CutOff.
TEST(CommandDecoder, TheLongestCommandWins) {
  expectCases({
      // ESC C NUL n is the form length in inches; read as ESC C n, the 11
      // would be a line feed.
      {"FX-85 ESC C NUL n over ESC C n", 4, "\x1B" "C\x00\x0B" "A"sv, {command("\x1B" "C\0"sv, 4, 11), text('A', 5)}},
      {"FX-85 ESC C n alone", 4, "\x1B" "C\x42" "A"sv, {command("\x1B" "C", 3, 0x42), text('A', 4)}},
      {"Diablo 630 ESC CR P: remote reset, three bytes", 3, "\x1B\x0DP" "A"sv, {command("\x1B\x0DP", 3), text('A', 4)}},
      {"Microline ETX STX alone ends graphics that never began", 10, "\x03\x02" "A"sv,
       {command("\x03\x02", 2), text('A', 3)}},
  });
}

// An unknown sequence takes two bytes even when the second is a command by itself, such as the CR
// after ESC. After ESC ^ the print-next flag is tested before the table and covers one byte only.
TEST(CommandDecoder, BytesThatAreNoCommand) {
  expectCases({
      {"FX-85: CR and LF are commands, SOH is not, 128 and 255 print", 4, "\x0D\x0A\x01\x80\xFF"sv,
       {command("\x0D", 1), command("\x0A", 2), ignored(3), text(0x80, 4), text(0xFF, 5)}},
      {"FX-85: an escape it lacks goes with its letter", 4, "\x1B~A"sv, {unknown(2), text('A', 3)}},
      {"Diablo 630: ESC CR without its P is no command", 3, "\x1B\x0D" "A"sv, {unknown(2), text('A', 3)}},
      {"Proprinter ESC ^: the next byte prints, even ESC", 7, "\x1B^\x1B" "A"sv,
       {command("\x1B^", 2), text(0x1B, 3), text('A', 4)}},
  });
}

// For ESC K the count 5 exceeds the 6 - 4 = 2 bytes left, so the whole rest becomes one CutOff
// piece with its numbers back at 0.
TEST(CommandDecoder, TheEndOfTheStreamCutsACommandOff) {
  expectCases({
      {"FX-85 ESC 3 without its n", 4, "A\x1B" "3"sv, {text('A', 1), cutOff(3)}},
      {"FX-85 ESC alone", 4, "\x1B"sv, {cutOff(1)}},
      {"FX-85 ESC K with fewer columns than its count", 4, "\x1BK\x05\x00" "ab"sv, {cutOff(6)}},
      {"ImageWriter II ESC R with two of its three digits", 0, "\x1BR01"sv, {cutOff(4)}},
      {"Microline ETX graphics with no ETX STX", 10, "\x03" "ab\x03"sv, {cutOff(4)}},
  });
}

}  // namespace
}  // namespace render
