/*
 * Converts between code page 437 characters and Unicode, and provides an ASCII substitute and
 * UTF-8 encoding for output. Two glyph tables and one constant drive the forward direction, and a
 * table sorted by code point is built from them at compile time for the way back, so a glyph is
 * edited in one place only. The functions keep no changing state and can be called in any order.
 */
#include "platform/terminal/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform::terminal {
namespace {

// Glyphs of the control range 0-31 as the PC's display adapter draws them.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',     U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Characters 128-255.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    // 128-143
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 144-159
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 160-175
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 176-191
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 192-207
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 208-223
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 224-239
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 240-255
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// Kept apart because 127 lies between the ranges of the two glyph tables.
constexpr char32_t kHouse = U'\u2302';  // character 127

// Look-alikes typed from other alphabets that the PC set shows with one glyph.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 3> kLookAlikes = {{
    {U'\u03B2', 225},  // Greek small beta: the PC's sharp s doubles as beta
    {U'\u03BC', 230},  // Greek small mu: the micro sign
    {U'\u2126', 234},  // ohm sign: capital omega
}};

// One row of the reverse lookup: codePoint is the search key, character the result.
struct ReverseEntry {
  char32_t codePoint;
  std::uint8_t character;
};

// Every glyph of 1-31, 127 and 128-255 with its code, sorted by code point.
constexpr std::array<ReverseEntry, 31 + 1 + 128> makeReverseTable() {
  std::array<ReverseEntry, 31 + 1 + 128> table{};
  std::size_t n = 0;
  // Starts at 1 because character 0 shows a space, and a space must map back to 32.
  for (std::size_t c = 1; c < kLowGlyphs.size(); ++c) {
    table[n++] = {kLowGlyphs[c], static_cast<std::uint8_t>(c)};
  }
  table[n++] = {kHouse, 127};
  for (std::size_t c = 0; c < kHighGlyphs.size(); ++c) {
    // The table index is the character less 128, so the offset is added back. Rows written are 31
    // + 1 + 128 = 160, exactly the size of the table.
    table[n++] = {kHighGlyphs[c], static_cast<std::uint8_t>(128 + c)};
  }
  // unicodeToCp437 searches by halving, which works only on rows in code point order. Glyphs must
  // also be distinct, or one code point would have two candidate characters.
  std::sort(table.begin(), table.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.codePoint < b.codePoint; });
  return table;
}

// Built by the compiler, so no initialisation at start-up is needed before the first lookup.
constexpr auto kReverse = makeReverseTable();

}  // namespace

// The tests run upwards, so the last line sees only 128-255 and its index stays within 0-127. For
// example, 130 reads entry 2, U+00E9.
char32_t cp437ToUnicode(std::uint8_t character) {
  if (character < 32) return kLowGlyphs[character];
  if (character < 127) return character;
  if (character == 127) return kHouse;
  return kHighGlyphs[character - 128];
}

std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
  // ASCII has no rows in kReverse and has to be answered here. 127 is excluded: as a code point it
  // is a control code, while character 127 is found under U+2302.
  if (codePoint >= 32 && codePoint < 127) return static_cast<std::uint8_t>(codePoint);
  // Finds the first row whose code point is not below the one sought, or the end if there is none.
  const auto* found = std::lower_bound(
      kReverse.begin(), kReverse.end(), codePoint,
      [](const ReverseEntry& entry, char32_t value) { return entry.codePoint < value; });
  // Both checks are needed, since the search also stops at a neighbour: U+00E3 is absent and lands
  // on U+00E4, which must not count as a match.
  if (found != kReverse.end() && found->codePoint == codePoint) return found->character;
  // These stay out of kReverse because they work one way only: U+03B2 gives 225, but 225 gives
  // back U+00DF.
  for (const auto& [alike, character] : kLookAlikes) {
    if (alike == codePoint) return character;
  }
  return std::nullopt;
}

// Single characters are decided before ranges. The switch must come first because 186, 196 and 205
// lie within 180-218 and would otherwise turn into "+".
char asciiStandIn(std::uint8_t character) {
  if (character >= 32 && character < 127) return static_cast<char>(character);
  switch (character) {
    case 0:
    case 255:
      return ' ';
    case 16: case 26: return '>';
    case 17: case 27: return '<';
    case 24: case 30: return '^';
    case 25: case 31: return 'v';
    case 18: case 23: case 29: return '|';
    case 7: case 4: case 249: case 250: return '.';
    case 179: case 186: return '|';
    case 196: return '-';
    case 205: return '=';
    case 176: case 177: case 178: case 219: case 220: case 221: case 222: case 223: case 254:
      return '#';
    default:
      break;
  }
  if (character >= 180 && character <= 218) return '+';  // corners, tees and crossings
  // Accented letters 128-165 by their base letter.
  constexpr char kLetters[] = "CueaaaaceeeiiiAAEaAooouuyOU?????aiounN";
  // The string holds 38 letters, one for each of 128-165, so the index runs from 0 to 37: 130
  // gives entry 2, "e", and 165 the last, "N". Its "?" entries cover 155-159, which are not
  // letters. Changing the range means changing the string with it.
  if (character >= 128 && character <= 165) {
    const char base = kLetters[character - 128];
    return base;
  }
  // Reached by characters with no rule above, such as the smileys, the house and the Greek
  // letters.
  return '?';
}

// The size of the code point picks one to four bytes. The first byte's high bits tell the length,
// and each further byte carries six bits under the prefix 0x80.
void appendUtf8(std::string& out, char32_t codePoint) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (codePoint < 0x80) {
    out += byte(codePoint);
  } else if (codePoint < 0x800) {
    // U+00E9 becomes 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    out += byte(0xC0 | (codePoint >> 6));
    out += byte(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    // U+2502 becomes 0xE2 0x94 0x82. The glyphs from the tables here need at most this length.
    out += byte(0xE0 | (codePoint >> 12));
    out += byte(0x80 | ((codePoint >> 6) & 0x3F));
    out += byte(0x80 | (codePoint & 0x3F));
  } else {
    // Code points from U+10000 up: U+1F600 becomes 0xF0 0x9F 0x98 0x80.
    out += byte(0xF0 | (codePoint >> 18));
    out += byte(0x80 | ((codePoint >> 12) & 0x3F));
    out += byte(0x80 | ((codePoint >> 6) & 0x3F));
    out += byte(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace platform::terminal
