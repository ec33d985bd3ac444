/*
 * Checks the code page 437 conversions against two references, a hand-written chart and the C
 * library's iconv, and then against each other by sending characters to Unicode and back. Tables
 * of single cases cover the look-alikes, the code points without a character and the ASCII
 * substitutes. Comparing with outside references matters because the reverse table is built from
 * the forward ones, so a wrong glyph would still survive the round trip.
 */
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <set>

namespace platform::terminal {
namespace {

// character is an int so that failure messages show a number; the tests narrow it to a byte for
// the call.
struct Glyph {
  int character;
  char32_t codePoint;
};

// From the IBM code page 437 chart.
constexpr Glyph kChart[] = {
    {0, U' '},        {1, U'\u263A'},   {2, U'\u263B'},   {3, U'\u2665'},   {4, U'\u2666'},
    {5, U'\u2663'},   {6, U'\u2660'},   {7, U'\u2022'},   {8, U'\u25D8'},   {9, U'\u25CB'},
    {10, U'\u25D9'},  {11, U'\u2642'},  {12, U'\u2640'},  {13, U'\u266A'},  {14, U'\u266B'},
    {15, U'\u263C'},  {16, U'\u25BA'},  {17, U'\u25C4'},  {18, U'\u2195'},  {19, U'\u203C'},
    {20, U'\u00B6'},  {21, U'\u00A7'},  {22, U'\u25AC'},  {23, U'\u21A8'},  {24, U'\u2191'},
    {25, U'\u2193'},  {26, U'\u2192'},  {27, U'\u2190'},  {28, U'\u221F'},  {29, U'\u2194'},
    {30, U'\u25B2'},  {31, U'\u25BC'},  {32, U' '},       {48, U'0'},       {65, U'A'},
    {97, U'a'},       {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'}, {129, U'\u00FC'},
    {130, U'\u00E9'}, {142, U'\u00C4'}, {153, U'\u00D6'}, {154, U'\u00DC'}, {156, U'\u00A3'},
    {158, U'\u20A7'}, {159, U'\u0192'}, {164, U'\u00F1'}, {168, U'\u00BF'}, {169, U'\u2310'},
    {176, U'\u2591'}, {177, U'\u2592'}, {178, U'\u2593'}, {179, U'\u2502'}, {180, U'\u2524'},
    {184, U'\u2555'}, {186, U'\u2551'}, {187, U'\u2557'}, {188, U'\u255D'}, {190, U'\u255B'},
    {191, U'\u2510'}, {192, U'\u2514'}, {196, U'\u2500'}, {197, U'\u253C'}, {201, U'\u2554'},
    {205, U'\u2550'}, {206, U'\u256C'}, {212, U'\u2558'}, {213, U'\u2552'}, {217, U'\u2518'},
    {218, U'\u250C'}, {219, U'\u2588'}, {220, U'\u2584'}, {223, U'\u2580'}, {224, U'\u03B1'},
    {225, U'\u00DF'}, {227, U'\u03C0'}, {230, U'\u00B5'}, {234, U'\u03A9'}, {236, U'\u221E'},
    {240, U'\u2261'}, {241, U'\u00B1'}, {248, U'\u00B0'}, {249, U'\u2219'}, {250, U'\u00B7'},
    {251, U'\u221A'}, {252, U'\u207F'}, {253, U'\u00B2'}, {254, U'\u25A0'}, {255, U'\u00A0'},
};

// The chart lists all of 0-31 but only a selection of the higher characters; the tests below cover
// ASCII and the upper half in full.
TEST(Cp437, GlyphsFollowTheChart) {
  for (const Glyph& g : kChart) {
    EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(g.character)), g.codePoint)
        << "character " << g.character;
  }
}

// Stops before 127, which shows the house glyph and not its own code point.
TEST(Cp437, PrintableAsciiIsItself) {
  for (int c = 32; c < 127; ++c) {
    EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(c)), static_cast<char32_t>(c));
  }
}

// The C library's own IBM437 converter is an independent copy of the chart
// for 128-255 (it treats 0-31 and 127 as control codes, so only the upper half).
TEST(Cp437, UpperHalfAgreesWithTheCLibraryConverter) {
  // Naming the byte order keeps iconv from writing a byte order mark, so one character yields
  // exactly four bytes. They can be read directly as a char32_t on a little-endian machine.
  iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  // iconv_open signals failure with -1 cast to its handle type, not with null. A system without
  // this converter skips the test, as that says nothing about the tables.
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter";
  for (int c = 128; c < 256; ++c) {
    char in = static_cast<char>(c);
    char32_t out = 0;
    // iconv advances both pointers and counts down both lengths, so they are set afresh for each
    // character.
    char* inPtr = &in;
    char* outPtr = reinterpret_cast<char*>(&out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    // A return of -1 means the conversion failed and out holds no glyph to compare, so the test
    // stops here.
    ASSERT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
    EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(c)), out) << "character " << c;
  }
  iconv_close(converter);
}

// Distinct glyphs are what make the reverse lookup unambiguous; the round trip then shows that
// each row leads back to its own character.
TEST(Cp437, EveryNonBlankCharacterHasItsOwnGlyphAndMapsBack) {
  std::set<char32_t> seen;
  // Starts at 1 because 0 and 32 both show a space: with 0 included, 32 would be reported as a
  // repeat, and 0 would map back to 32.
  for (int c = 1; c < 256; ++c) {
    const char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(c));
    // The second member of insert's result is false when the glyph was already in the set.
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << c << " repeats";
    EXPECT_EQ(unicodeToCp437(glyph), std::optional<std::uint8_t>(static_cast<std::uint8_t>(c)));
  }
}

// The empty results cover different ways to miss: control codes, including 0x7F although character
// 127 has a glyph; U+00E3, which falls between code points that are present; and U+1F600, which
// lies beyond the last row.
TEST(Cp437, UnicodeToCp437) {
  struct Case {
    char32_t codePoint;
    std::optional<std::uint8_t> expected;
  } cases[] = {
      {U'\u00E9', 130},
      {U'\u00C7', 128},
      {U'\u00FF', 152},
      {U'\u00A0', 255},
      {U'\u2550', 205},
      {U'\u03B2', 225},
      {U'\u03BC', 230},
      {U'\u2126', 234},
      {U' ', 32},
      {U'~', 126},
      {U'\0', std::nullopt},
      {U'\x1B', std::nullopt},
      {U'\x7F', std::nullopt},
      {U'\u0085', std::nullopt},
      {U'\u20AC', std::nullopt},
      {U'\u00E3', std::nullopt},
      {U'\U0001F600', std::nullopt},
  };
  for (const Case& c : cases) {
    // The unary plus promotes the code point to a plain integer, so it prints as a hexadecimal
    // number.
    EXPECT_EQ(unicodeToCp437(c.codePoint), c.expected) << "U+" << std::hex << +c.codePoint;
  }
}

// 213 and 190 get "+" from the range rule, while 205 and 196 lie in the same range and must keep
// their own line signs. 165 reads the last entry of the letter string, and 1 and 227 fall through
// to "?".
TEST(Cp437, AsciiStandIns) {
  struct Case {
    int character;
    char expected;
  } cases[] = {{0, ' '},   {255, ' '}, {'A', 'A'}, {179, '|'}, {205, '='}, {196, '-'}, {213, '+'},
               {190, '+'}, {219, '#'}, {130, 'e'}, {165, 'N'}, {24, '^'},  {1, '?'},   {227, '?'}};
  for (const Case& c : cases) {
    EXPECT_EQ(asciiStandIn(static_cast<std::uint8_t>(c.character)), c.expected)
        << "character " << c.character;
  }
}

}  // namespace
}  // namespace platform::terminal
