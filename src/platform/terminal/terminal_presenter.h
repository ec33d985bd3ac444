// Shows the program's 80 x 25 screen image on a terminal through ncursesw.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/presenter.h"
#include "platform/terminal/cell_style.h"
#include "platform/terminal/curses_screen.h"

namespace platform::terminal {

// The image sits at the top left of the terminal. present() hands ncurses
// only the cells that changed since the last paint and refreshes once, so
// the terminal receives just the difference. A terminal smaller than 80 x 25
// shows one notice instead ("Quillabel needs at least 80 x 25; this
// terminal is W x H", broken between words when it is narrower than that)
// until repaintAll() finds it large enough.
//
// Characters are code page 437, drawn as their Unicode glyphs (as ASCII
// stand-ins when the locale cannot encode them). Attributes map as
// styleFor() says: one colour pair per foreground/background combination,
// bright foregrounds as colours 8-15 with 16 colours or more and as bold
// with 8, blink where the terminal has it; no colours at all, or NO_COLOR
// set and not empty, makes the presenter monochrome. Cursor shapes: hidden, underline and block (block
// and underline look alike on a terminal that has neither a cursor-style
// control nor a "very visible" cursor).
class TerminalPresenter final : public Presenter {
 public:
  // screen outlives the presenter. Starts the terminal's colours and
  // defines the colour pairs; clears the terminal on the first paint.
  explicit TerminalPresenter(CursesScreen& screen);

  bool monochrome() const override { return depth_ == ColorDepth::Monochrome; }
  std::uint8_t initialAttribute() const override { return 0x07; }
  void present(const ScreenImage& image) override;
  void bell() override;

  // Asks the terminal's size again and paints everything anew: the image
  // last presented, or the notice when the terminal is too small. The key
  // source calls it when the terminal has been resized.
  void repaintAll();

  ColorDepth depth() const { return depth_; }
  bool tooSmall() const { return tooSmall_; }
  // The notice for a terminal of rows x columns.
  static std::string sizeNotice(int rows, int columns);

 private:
  void paintCell(int offset, Cell cell);
  // Sets the cursor's visibility and position; answers the cursor style
  // to send after the refresh, if it changed and the terminal has styles.
  std::optional<CursorShape> showCursor(const ScreenImage& image);
  void showNotice(int rows, int columns);

  CursesScreen& screen_;
  ColorDepth depth_ = ColorDepth::Monochrome;
  bool blinkAvailable_ = false;
  bool cursorStyles_ = false;  // the terminal has a cursor-style control (Ss and Se)
  std::array<wchar_t, 256> glyphs_{};
  ScreenImage wanted_;  // the image last presented
  bool haveImage_ = false;
  ScreenImage shown_;  // what the terminal shows when painted_
  bool painted_ = false;
  bool tooSmall_ = false;
  std::optional<CursorShape> cursorShape_;  // the shape the terminal shows now
};

}  // namespace platform::terminal
