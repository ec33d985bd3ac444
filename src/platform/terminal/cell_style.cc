#include "platform/terminal/cell_style.h"

#include <array>

namespace platform::terminal {
namespace {

// curses numbers the colours black, red, green, yellow, blue, magenta, cyan,
// white; CGA black, blue, green, cyan, red, magenta, brown, light grey.
constexpr std::array<short, 8> kCursesOfCga = {0, 4, 2, 6, 1, 5, 3, 7};

// How light CGA colours 0-7 look, for choosing reverse video on a terminal
// without colours: black, blue, red, magenta, green, cyan, brown, grey.
constexpr std::array<int, 8> kLightness = {0, 1, 4, 5, 2, 3, 6, 7};

int pairsPerBackground(ColorDepth depth) { return depth == ColorDepth::Sixteen ? 16 : 8; }

}  // namespace

short cursesColor(int cgaColor) {
  const short base = kCursesOfCga[static_cast<std::size_t>(cgaColor & 7)];
  return static_cast<short>((cgaColor & 8) != 0 ? base + 8 : base);
}

short colorPair(short foreground, short background, ColorDepth depth) {
  if (depth == ColorDepth::Monochrome) return 0;
  return static_cast<short>(background * pairsPerBackground(depth) + foreground);
}

int colorPairsNeeded(ColorDepth depth) {
  if (depth == ColorDepth::Monochrome) return 0;
  return 8 * pairsPerBackground(depth);
}

ColorDepth depthFor(int colors, int colorPairs) {
  if (colors >= 16 && colorPairs >= colorPairsNeeded(ColorDepth::Sixteen))
    return ColorDepth::Sixteen;
  if (colors >= 8 && colorPairs >= colorPairsNeeded(ColorDepth::Eight)) return ColorDepth::Eight;
  return ColorDepth::Monochrome;
}

CellStyle styleFor(std::uint8_t attribute, ColorDepth depth, bool blinkAvailable) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool bright = (foreground & 8) != 0;
  CellStyle style;
  style.blink = blinkAvailable && (attribute & 0x80) != 0;
  // As on a PC, a character in its own background colour cannot be seen;
  // a bright one on the same dark colour can.
  style.blank = foreground == background;

  if (depth == ColorDepth::Monochrome) {
    style.foreground = 0;
    style.background = 0;
    if (style.blank) {
      style.reverse = background == 7;
      return style;
    }
    // A background at least as light as the text shows as reverse video.
    // So does one lighter than blue under bright text: bold alone would
    // make a bright item on such a background look like the same item on
    // black or blue, and the colour sets highlight exactly that way (a
    // bright item moving onto red, magenta or cyan).
    const int dim = foreground & 7;
    const int backgroundLightness = kLightness[static_cast<std::size_t>(background)];
    style.reverse = background != 0 && (backgroundLightness >= kLightness[static_cast<std::size_t>(dim)] ||
                                         (bright && backgroundLightness > kLightness[1]));
    style.underline = !style.reverse && dim == 1;  // the monochrome adapter's underline colour
    style.bold = bright;
    return style;
  }

  style.background = cursesColor(background);
  if (style.blank) {
    // Any other colour keeps the pair away from pair 0; nothing is drawn in it.
    style.foreground = static_cast<short>(style.background ^ 7);
  } else if (depth == ColorDepth::Sixteen) {
    style.foreground = cursesColor(foreground);
  } else if (foreground == 8 && background == 0) {
    // Black on black is pair 0, the terminal's default colours; faint light
    // grey looks like the dark grey meant.
    style.foreground = cursesColor(7);
    style.dim = true;
  } else {
    style.foreground = cursesColor(foreground & 7);
    style.bold = bright;
  }
  style.pair = colorPair(style.foreground, style.background, depth);
  return style;
}

}  // namespace platform::terminal
