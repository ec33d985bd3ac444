// How a CGA attribute looks on a terminal: curses colours and video attributes.
#pragma once

#include <cstdint>

namespace platform::terminal {

// What the terminal can show.
enum class ColorDepth {
  Monochrome,  // no colours: normal, bold, underline, reverse
  Eight,       // the eight ANSI colours; bright foregrounds as bold
  Sixteen,     // sixteen colours or more; bright foregrounds as colours 8-15
};

// The look of a cell. Colours are curses colour numbers (COLOR_BLACK 0,
// COLOR_RED 1, ... COLOR_WHITE 7, bright 8-15); they are never -1, the
// terminal's default, so black stays black on a light-themed terminal.
// Under Monochrome the colour numbers are meaningless (0).
struct CellStyle {
  short foreground = 7;
  short background = 0;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  // Faint: dark grey on black with eight colours, which cannot be bold
  // black on black because that pair would be pair 0.
  bool dim = false;
  // The character cannot be seen (foreground as background, as on a PC):
  // the presenter draws a blank.
  bool blank = false;
  // The colour pair that shows foreground on background; pair 0 (the
  // terminal's defaults) is never used. 0 under Monochrome.
  short pair = 0;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The curses colour of CGA colour 0-15 (CGA order: black, blue, green, cyan,
// red, magenta, brown, light grey, then the bright ones).
short cursesColor(int cgaColor);

// The style of a CGA attribute (bits 0-3 foreground, 4-6 background, 7 blink).
// blinkAvailable: whether the terminal can blink; without it the blink bit
// is ignored. Colour pairs need ColorPairsNeeded(depth) pairs.
CellStyle styleFor(std::uint8_t attribute, ColorDepth depth, bool blinkAvailable);

// The colour pair for foreground on background (curses colour numbers) and
// the number of pairs the mapping uses (pairs 1 .. count - 1).
short colorPair(short foreground, short background, ColorDepth depth);
int colorPairsNeeded(ColorDepth depth);

// The depth to use on a terminal with this many colours and colour pairs.
ColorDepth depthFor(int colors, int colorPairs);

}  // namespace platform::terminal
