#include "messages/help_viewer.h"

#include <algorithm>

#include "messages/help_format.h"
#include "platform/text_routines.h"
#include "ui/key_codes.h"
#include "ui/key_set.h"

namespace messages {
namespace {

constexpr int kBottomRow = 25;
constexpr int kFieldColumn = 16;
constexpr int kFieldWidth = 3;

// The page-number field ends on these; F1 is not among them, so the editor
// beeps at it.
constexpr ui::KeySet kPageFieldKeys{ui::kHome, ui::kPgUp, ui::kPgDn, ui::kEnter, ui::kEsc};

// A PC remembers, in its system data, which drive letter a lone diskette
// drive last answered to, and opening a file on the other letter changes
// it; the viewer puts it back on leaving. Linux has no such setting, so
// remembering it keeps nothing and restoring it does nothing.
struct SingleFloppySetting {
  static SingleFloppySetting remember() { return {}; }
  void restore() const {}
};

}  // namespace

HelpViewer::HelpViewer(platform::Screen& screen, ui::Keyboard& keyboard, ui::LineEditor& lineEditor,
                       platform::DosServices& dos, MessageBox& messageBox, const ui::ColorSet& currentColors)
    : screen_(screen),
      keyboard_(keyboard),
      lineEditor_(lineEditor),
      messageBox_(messageBox),
      colors_(currentColors),
      reader_(dos, messageBox),
      dos_(dos) {
  whole_.cells.resize(platform::CellGrid::kCellCount);
}

void HelpViewer::showHelp(std::string_view topic) {
  if (active_) {
    keyboard_.beep();
    return;
  }
  // Everything the viewer changes is kept, to be put back when it leaves.
  active_ = true;
  const SingleFloppySetting floppy = SingleFloppySetting::remember();
  const bool errorShownBefore = messageBox_.errorShown;
  const std::uint16_t lastKey = keyboard_.lastKey;
  messageBox_.errorShown = false;
  platform::ScreenState& state = screen_.state();
  const std::uint8_t textAttr = state.textAttr;
  const platform::ScreenImage& image = screen_.image();
  const platform::CursorShape cursorShape = image.cursorShape;
  const int cursorRow = image.cursorRow;
  const int cursorColumn = image.cursorColumn;
  screen_.saveWindow(1, 1, platform::kScreenColumns, platform::kScreenRows, false, whole_);

  // When a key read is cut short by a request to end the program, the file
  // is dropped and the flag cleared; the program is leaving anyway.
  struct Leave {
    HelpViewer& viewer;
    ~Leave() {
      viewer.reader_.abandon();
      viewer.active_ = false;
    }
  } leave{*this};

  state.textAttr = color();
  keyboard_.clearRect(1, 1, platform::kScreenRows, platform::kScreenColumns);
  screen_.hiddenCursor();
  run(topic);

  // Leaving, after Esc or after any failure's message box has closed.
  reader_.close();
  messageBox_.errorShown = errorShownBefore;
  keyboard_.lastKey = lastKey;  // the caller may still look at the key that asked for help
  state.textAttr = textAttr;
  screen_.restoreWindow(1, 1, platform::kScreenColumns, platform::kScreenRows, false, whole_);
  switch (cursorShape) {
    case platform::CursorShape::Hidden: screen_.hiddenCursor(); break;
    case platform::CursorShape::Underline: screen_.normalCursor(); break;
    case platform::CursorShape::Block: screen_.blockCursor(); break;
  }
  screen_.placeCursor(cursorRow, cursorColumn);
  floppy.restore();
}

// Looks the topic up, then shows pages and reads keys until Esc; any
// failure has shown its message and ends the run.
void HelpViewer::run(std::string_view topic) {
  if (programPath_.empty()) {
    messageBox_.showMessage(kNoDirectoryMessage);
    return;
  }
  const Lookup found = lookUp(topic);
  if (found == Lookup::Failed) return;
  if (found == Lookup::NotFound && !openInstructions()) return;

  while (true) {
    if (!showEntry()) return;
    drawBottomRow();
    std::string field(kFieldWidth, ' ');
    int cursor = 1;
    bool redraw = false;
    while (!redraw) {
      std::uint16_t key = 0;
      if (mode_ == Mode::Help) {
        key = keyboard_.getKey();
      } else {
        lineEditor_.editLine(field, true, false, cursor, kBottomRow, kFieldColumn, kPageFieldKeys, color());
        key = keyboard_.lastKey;
      }
      int page = 0;
      if (key == ui::kEsc) {
        return;
      } else if (key == ui::kPgUp && current_ > first_) {
        --current_;
        redraw = true;
      } else if (key == ui::kPgDn && current_ < last_) {
        ++current_;
        redraw = true;
      } else if (key == ui::kF1 && mode_ == Mode::Help) {
        if (!openInstructions()) return;
        redraw = true;
      } else if (key == ui::kEnter && mode_ == Mode::Instructions &&
                 platform::textToInteger(platform::trim(field), page) && page >= 0) {
        current_ = std::min(static_cast<std::uint32_t>(page), last_);
        redraw = true;
      } else if (key == ui::kHome && mode_ == Mode::Instructions) {
        current_ = 0;
        redraw = true;
      } else {
        keyboard_.beep();
      }
    }
  }
}

// The first index line that begins with the topic and a blank decides.
HelpViewer::Lookup HelpViewer::lookUp(std::string_view topic) {
  if (!reader_.open(helpFileName_, HelpFileReader::Count::Ignored)) return Lookup::Failed;
  if (!reader_.seekEntry(0)) return Lookup::Failed;
  std::string line;
  while (!reader_.atEntryEnd()) {
    if (!reader_.readLine(line)) return Lookup::Failed;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    switch (help::readIndexLine(line, topic, first, last)) {
      case help::IndexLine::OtherKey:
        continue;
      case help::IndexLine::Unusable:
        return Lookup::NotFound;
      case help::IndexLine::Pages:
        // The help file's entry count is not used: an entry the file lacks
        // is found damaged when it is shown.
        mode_ = Mode::Help;
        first_ = first;
        last_ = last;
        current_ = first;
        return Lookup::Found;
    }
  }
  return Lookup::NotFound;
}

// Reached when the index has no usable line for the topic, and by F1 in help.
bool HelpViewer::openInstructions() {
  if (!reader_.close()) return false;
  if (!reader_.open(instructionsFileName_, HelpFileReader::Count::Used)) return false;
  mode_ = Mode::Instructions;
  first_ = 0;
  last_ = reader_.entryCount() - 1;  // open refuses a count of 0
  current_ = 0;
  return true;
}

bool HelpViewer::showEntry() {
  if (!reader_.seekEntry(current_)) return false;
  keyboard_.clearRect(1, 1, platform::kScreenRows, platform::kScreenColumns);
  std::string line;
  for (int row = 1; row <= help::kPageLines && !reader_.atEntryEnd(); ++row) {
    if (!reader_.readLine(line)) return false;
    screen_.fastWrite(line, row, 1, color());
  }
  return true;
}

// The page-number field is drawn by the line editor.
void HelpViewer::drawBottomRow() {
  const std::uint8_t attr = color();
  if (mode_ == Mode::Help)
    screen_.fastWrite("<F1> Instructions", kBottomRow, 3, attr);
  else
    screen_.fastWrite("Page number:", kBottomRow, 3, attr);
  if (current_ > first_) screen_.fastWrite("<PgUp> Previous page", kBottomRow, 24, attr);
  if (current_ < last_) screen_.fastWrite("<PgDn> Next page", kBottomRow, 48, attr);
  screen_.fastWrite("<Esc> Exit", kBottomRow, 68, attr);
}

}  // namespace messages
