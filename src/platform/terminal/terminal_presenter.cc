/*
 * Draws the 80 x 25 image through curses. The constructor fixes what the terminal can do (colour
 * depth, blink, cursor styles, a glyph for each of the 256 characters) and ends in repaintAll(),
 * which measures the terminal and clears it. present() then compares each image with shown_, the
 * last one painted, and paints the cells that differ; painted_ being false forces all of them.
 * While tooSmall_ is set, images are only kept in wanted_, and repaintAll() presents the latest
 * once there is room.
 */
#include "platform/terminal/terminal_presenter.h"

#include <curses.h>
#include <langinfo.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/terminal/cp437.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminfo.h"

namespace platform::terminal {
namespace {

// Ss parameters: blinking block and blinking underline, as a PC cursor blinks.
constexpr int kBlockStyle = 1;
constexpr int kUnderlineStyle = 3;

// Reads the locale in force now, so LC_CTYPE has to be set before the presenter is constructed.
bool localeIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

attr_t videoAttributes(const CellStyle& style) {
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.dim) attrs |= A_DIM;
  if (style.underline) attrs |= A_UNDERLINE;
  if (style.reverse) attrs |= A_REVERSE;
  if (style.blink) attrs |= A_BLINK;
  return attrs;
}

}  // namespace

std::string TerminalPresenter::sizeNotice(int rows, int columns) {
  return "Quillabel needs at least 80 x 25; this terminal is " + std::to_string(columns) + " x " +
         std::to_string(rows);
}

TerminalPresenter::TerminalPresenter(CursesScreen& screen) : screen_(screen) {
  screen_.makeCurrent();
  // NO_COLOR set and not empty: the user wants no colours from any program.
  const char* noColor = std::getenv("NO_COLOR");
  const bool coloursRefused = noColor != nullptr && *noColor != '\0';
  if (!coloursRefused && has_colors() && start_color() == OK) {
    depth_ = depthFor(COLORS, COLOR_PAIRS);
    const int perBackground = depth_ == ColorDepth::Sixteen ? 16 : 8;
    // Pair = background * perBackground + foreground: with 16 foregrounds, pair 31 is colour 15 on
    // colour 1. paintCell() uses styleFor()'s pair numbers as they come, so both must number
    // alike. Pair 0 is curses' own default, which init_pair() cannot set.
    for (int pair = 1; pair < colorPairsNeeded(depth_); ++pair) {
      init_pair(static_cast<short>(pair), static_cast<short>(pair % perBackground),
                static_cast<short>(pair / perBackground));
    }
  }
  blinkAvailable_ = (termattrs() & A_BLINK) != 0;
  cursorStyles_ = !stringCapability("Ss").empty() && !stringCapability("Se").empty();

  // A glyph is drawn only where the locale can encode it and it takes one
  // column; anything else would shift the rest of its row.
  const bool unicode = localeIsUtf8();
  for (int c = 0; c < 256; ++c) {
    const auto character = static_cast<std::uint8_t>(c);
    const auto glyph = static_cast<wchar_t>(cp437ToUnicode(character));
    glyphs_[character] =
        unicode && wcwidth(glyph) == 1 ? glyph : static_cast<wchar_t>(asciiStandIn(character));
  }
  // Without scrolling, drawing the bottom right cell of an 80 x 25 terminal cannot push the screen
  // up.
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  repaintAll();
}

void TerminalPresenter::present(const ScreenImage& image) {
  screen_.makeCurrent();
  wanted_ = image;
  haveImage_ = true;
  if (tooSmall_) return;
  for (int offset = 0; offset < CellGrid::kCellCount; ++offset) {
    const Cell cell = image.cells[offset];
    if (!painted_ || cell != shown_.cells[offset]) paintCell(offset, cell);
  }
  const std::optional<CursorShape> styleToSend = showCursor(image);
  wnoutrefresh(stdscr);
  doupdate();
  // The style goes straight to the descriptor, past curses, so it waits until doupdate() has sent
  // curses' own output.
  if (styleToSend) {
    noteCursorStyleSent();
    writeCapability(screen_.outputDescriptor(), "Ss",
                    *styleToSend == CursorShape::Block ? kBlockStyle : kUnderlineStyle);
  }
  shown_ = image;
  painted_ = true;
}

void TerminalPresenter::paintCell(int offset, Cell cell) {
  const CellStyle style = styleFor(cell.attribute, depth_, blinkAvailable_);
  const wchar_t text[2] = {style.blank ? L' ' : glyphs_[cell.character], L'\0'};
  cchar_t shown;
  setcchar(&shown, text, videoAttributes(style), style.pair, nullptr);
  // Offset 162 is row 2, column 2, both counted from 0.
  mvwadd_wch(stdscr, offset / kScreenColumns, offset % kScreenColumns, &shown);
}

std::optional<CursorShape> TerminalPresenter::showCursor(const ScreenImage& image) {
  const int row = image.cursorRow - 1;
  const int column = image.cursorColumn - 1;
  const bool onScreen = row >= 0 && row < kScreenRows && column >= 0 && column < kScreenColumns;
  const CursorShape shape = onScreen ? image.cursorShape : CursorShape::Hidden;
  std::optional<CursorShape> styleToSend;
  // cursorShape_ is empty at first, so the first call sets the cursor whatever its shape.
  if (shape != cursorShape_) {
    if (shape == CursorShape::Hidden) {
      curs_set(0);
    } else if (cursorStyles_) {
      curs_set(1);
      styleToSend = shape;
    } else if (shape == CursorShape::Block) {
      if (curs_set(2) == ERR) curs_set(1);
    } else {
      curs_set(1);
    }
    cursorShape_ = shape;
  }
  wmove(stdscr, onScreen ? row : 0, onScreen ? column : 0);
  return styleToSend;
}

void TerminalPresenter::bell() {
  screen_.makeCurrent();
  beep();
}

void TerminalPresenter::repaintAll() {
  screen_.makeCurrent();
  const int rows = getmaxy(stdscr);
  const int columns = getmaxx(stdscr);
  tooSmall_ = rows < kScreenRows || columns < kScreenColumns;
  wattrset(stdscr, A_NORMAL);
  wclear(stdscr);  // the next refresh clears the terminal and sends every cell
  // shown_ no longer matches the cleared terminal, so the next present() has to paint every cell.
  painted_ = false;
  if (tooSmall_) {
    showNotice(rows, columns);
    return;
  }
  if (haveImage_) present(wanted_);
}

void TerminalPresenter::showNotice(int rows, int columns) {
  if (cursorShape_ != CursorShape::Hidden) {
    curs_set(0);
    cursorShape_ = CursorShape::Hidden;
  }
  // Broken between words where the terminal is narrower than the notice.
  const std::string notice = sizeNotice(rows, columns);
  int row = 0;
  std::size_t start = 0;
  while (start < notice.size() && row < rows) {
    std::size_t end = notice.size();
    if (end - start > static_cast<std::size_t>(columns)) {
      // At 40 columns the search starts at index 40 and finds the space at 38, so the first row
      // ends with "this" and the next starts at 39. A word longer than the row is cut at its edge.
      end = notice.rfind(' ', start + static_cast<std::size_t>(columns));
      if (end == std::string::npos || end <= start) end = start + static_cast<std::size_t>(columns);
    }
    mvwaddnstr(stdscr, row++, 0, notice.c_str() + start, static_cast<int>(end - start));
    start = end;
    while (start < notice.size() && notice[start] == ' ') ++start;
  }
  wmove(stdscr, 0, 0);
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace platform::terminal
