// Code page 437, the character set of every cell and typed character inside
// the program, and its Unicode glyphs on the terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::terminal {

// The glyph a cell with this character shows: 0 is a blank, 1-31 and 127 the
// PC's graphic glyphs (smileys, card suits, arrows, the house), 32-126 ASCII,
// 128-255 the accented letters, box drawing, Greek and mathematical signs of
// the PC character set, 255 a no-break space.
char32_t cp437ToUnicode(std::uint8_t character);

// The code page 437 character whose glyph is codePoint, or none. ASCII 32-126
// maps to itself, the glyphs of 1-31, 127 and 128-255 to their codes, and a
// few look-alikes to the character that shows them (Greek small beta to 225,
// Greek small mu to 230, the ohm sign to 234). Control code points (below 32
// and 127-159) have no character here.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

// A plain ASCII stand-in for the glyph, for a terminal that cannot show
// anything beyond ASCII: box-drawing lines become "-", "|" and "+", shades
// and blocks "#", accented letters their base letter where obvious, anything
// else "?". ASCII characters stand for themselves; 0 and 255 are blanks.
char asciiStandIn(std::uint8_t character);

// Appends codePoint (at most U+10FFFF) to out in UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform::terminal
