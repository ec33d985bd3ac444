/*
 * Opens an ncurses screen on the given streams, falling back to the standard ones and to TERM, and
 * changes input modes only once the terminal is known to move its cursor. A constructor that
 * returns leaves the screen current; calls that follow act on whichever screen was last made
 * current, so shutdown selects its own again before endwin.
 */
#include "platform/terminal/curses_screen.h"

#include <curses.h>

#include <cstdlib>

#include "platform/terminal/terminfo.h"

namespace platform::terminal {
namespace {

constexpr int kDefaultEscapeDelay = 25;

}  // namespace

CursesScreen::CursesScreen(const TerminalStreams& streams) {
  std::FILE* input = streams.input != nullptr ? streams.input : stdin;
  std::FILE* output = streams.output != nullptr ? streams.output : stdout;
  const char* type = streams.type.empty() ? nullptr : streams.type.c_str();
  if (type == nullptr) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') throw TerminalUnavailable("TERM is not set");
  }
  screen_ = newterm(type, output, input);
  if (screen_ == nullptr) {
    // With no explicit type, getenv cannot give null here: TERM was checked above.
    const std::string name = type != nullptr ? type : std::getenv("TERM");
    throw TerminalUnavailable("unknown terminal type \"" + name + "\"");
  }
  // A terminal that cannot move the cursor ("dumb") cannot show the
  // screen; refused before anything is sent to it.
  set_term(screen_);
  if (stringCapability("cup").empty()) {
    const std::string name = type != nullptr ? type : std::getenv("TERM");
    // The destructor does not run when a constructor throws, so the screen is freed here.
    delscreen(screen_);
    screen_ = nullptr;
    throw TerminalUnavailable("terminal type \"" + name + "\" cannot move the cursor");
  }
  inputFd_ = fileno(input);
  outputFd_ = fileno(output);
  set_term(screen_);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  // ncurses reads ESCDELAY itself; only without it do we choose.
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kDefaultEscapeDelay);
  escapeDelay_ = get_escdelay();
  if (streams.rows > 0 && streams.columns > 0) resizeterm(streams.rows, streams.columns);
}

CursesScreen::~CursesScreen() {
  end();
  delscreen(screen_);
}

void CursesScreen::makeCurrent() { set_term(screen_); }

void CursesScreen::end() {
  if (ended_) return;
  // Set before endwin, so that the destructor's call after an explicit end() returns at once.
  ended_ = true;
  set_term(screen_);
  endwin();
}

}  // namespace platform::terminal
