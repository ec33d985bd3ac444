// A small program over the real terminal layer, for the end-to-end tests:
// it draws a fixed screen (frame, colours, code page 437 glyphs) and shows
// the PC keys it receives on row 21 as "character,scan" pairs.
//   Ctrl-Q ends it normally; Ctrl-X crashes it (SIGSEGV), Ctrl-T throws an
//   exception nobody catches, Ctrl-E calls exit(3); Tab cycles the cursor
//   shape; a meaningless key (0,0) rings the bell.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>

#include "platform/cell_grid.h"
#include "platform/terminal/terminal.h"

namespace {

using platform::Cell;
using platform::CursorShape;
using platform::PcKey;
using platform::ScreenImage;

void put(ScreenImage& image, int row, int column, const std::string& text, std::uint8_t attribute) {
  for (std::size_t i = 0;
       i < text.size() && column + static_cast<int>(i) <= platform::kScreenColumns; ++i) {
    image.cells.at(row, column + static_cast<int>(i)) =
        Cell{static_cast<std::uint8_t>(text[i]), attribute};
  }
}

ScreenImage baseScreen() {
  ScreenImage image;
  for (int offset = 0; offset < platform::CellGrid::kCellCount; ++offset)
    image.cells[offset] = Cell{' ', 0x07};
  put(image, 1, 1, std::string(80, ' '), 0x1F);
  put(image, 1, 3, "Terminal probe", 0x1F);
  // A frame of the six frame characters, rows 3-6, columns 10-29.
  put(image, 3, 10, "\xd5" + std::string(18, '\xcd') + "\xb8", 0x0E);
  put(image, 4, 10, "\xb3", 0x0E);
  put(image, 4, 29, "\xb3", 0x0E);
  put(image, 4, 12, "caf\x82 \x9c \xe1 \xdb\xb1", 0x0E);  // é £ ß █▒
  put(image, 5, 10, "\xd4" + std::string(18, '\xcd') + "\xbe", 0x0E);
  // Foregrounds 0-15 on black (row 8), backgrounds 0-7 (row 9).
  for (int color = 0; color < 16; ++color) {
    put(image, 8, 1 + 3 * color, "X" + std::to_string(color % 10),
        static_cast<std::uint8_t>(color));
  }
  for (int color = 0; color < 8; ++color) {
    put(image, 9, 1 + 3 * color, " " + std::to_string(color) + " ",
        static_cast<std::uint8_t>(color << 4 | 0x0F));
  }
  put(image, 10, 1, "blink", 0x8F);
  put(image, 25, 80, "#", 0x4E);  // the bottom-right cell
  image.cursorRow = 23;
  image.cursorColumn = 1;
  image.cursorShape = CursorShape::Underline;
  return image;
}

int run() {
  platform::terminal::Terminal terminal;
  ScreenImage image = baseScreen();
  std::deque<std::string> seen;
  for (;;) {
    std::string line = "keys:";
    for (const auto& key : seen) line += " " + key;
    put(image, 21, 1, std::string(80, ' '), 0x07);
    put(image, 21, 1, line, 0x07);
    terminal.presenter().present(image);
    const PcKey key = terminal.keys().waitForKey();
    seen.push_back(std::to_string(key.character) + "," + std::to_string(key.scanCode));
    if (seen.size() > 10) seen.pop_front();
    switch (key.character) {
      case 17: return 0;  // Ctrl-Q
      case 24: std::raise(SIGSEGV); break;
      case 20: throw std::runtime_error("probe: thrown on purpose");
      case 5: std::exit(3);
      case 9:
        image.cursorShape = image.cursorShape == CursorShape::Underline ? CursorShape::Block
                            : image.cursorShape == CursorShape::Block   ? CursorShape::Hidden
                                                                        : CursorShape::Underline;
        break;
      default:
        if (key == PcKey{0, 0}) terminal.presenter().bell();
        break;
    }
  }
}

}  // namespace

int main() {
  try {
    const int code = run();
    std::fprintf(stderr, "probe: ended normally\n");
    return code;
  } catch (const platform::TerminationRequested&) {
    std::fprintf(stderr, "probe: ended by a termination signal\n");
    return 0;
  } catch (const platform::terminal::TerminalUnavailable& e) {
    std::fprintf(stderr, "probe: %s\n", e.what());
    return 1;
  }
}
