/*
 * Tests the presenter by the bytes it writes to a pseudo-terminal. A test builds a Pty, a
 * CursesScreen of a chosen terminal type and a TerminalPresenter, in that order, then presents an
 * image and searches what takeOutput() returns. Where only the effect of a later call matters, the
 * output is drained first, so that bytes from the constructor and earlier paints do not count. Two
 * helpers parse the escape sequences, since colours show only there.
 */
#include "platform/terminal/terminal_presenter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/pty_fixture.h"

namespace platform::terminal {
namespace {

using testing::Pty;

// Each byte fills one cell, so text is code page 437, not UTF-8: \x82 is a single character.
void write(ScreenImage& image, int row, int column, std::string_view text, std::uint8_t attribute) {
  for (const char c : text)
    image.cells.at(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
}

// A screen with something different in every cell and many colours.
ScreenImage denseImage() {
  ScreenImage image;
  for (int offset = 0; offset < CellGrid::kCellCount; ++offset) {
    // Offset 85 gives 'H' with attribute 0x15. Neighbours in a row differ, so there are no runs of
    // equal cells to shorten, and backgrounds stay within 0 to 7, which keeps the blink bit clear.
    image.cells[offset] = Cell{static_cast<std::uint8_t>('A' + offset % 26),
                               static_cast<std::uint8_t>(0x10 * (offset / 80 % 8) + (offset % 16))};
  }
  return image;
}

// The SGR parameters (the numbers of ESC [ ... m) the output sends before
// the first occurrence of text.
std::set<std::string> sgrBefore(const std::string& out, const std::string& text) {
  // When text is missing, find() gives npos and the whole output is searched. The result gathers
  // all parameters sent, even ones a later sequence cancels.
  const std::string head = out.substr(0, out.find(text));
  std::set<std::string> parameters;
  for (std::size_t at = head.find("\x1b["); at != std::string::npos;
       at = head.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < head.size() && ((head[end] >= '0' && head[end] <= '9') || head[end] == ';')) ++end;
    // A sequence such as ESC [ ? 25 l stops at the '?' and is passed over.
    if (end >= head.size() || head[end] != 'm') continue;
    std::string field;
    for (std::size_t i = at + 2; i <= end; ++i) {
      // The pass with i == end stores the last field: ESC [ 1;37 m gives "1" and "37", and ESC [ m
      // gives "0".
      if (i == end || head[i] == ';') {
        parameters.insert(field.empty() ? "0" : field);
        field.clear();
      } else {
        field.push_back(head[i]);
      }
    }
  }
  return parameters;
}

// How many characters the output draws, or clears the screen or a line
// with, while the background is the terminal's default (after SGR 0 or 49,
// or before any colour).
int charactersInDefaultBackground(const std::string& out) {
  bool defaultBackground = true;
  int count = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7e)) ++end;
      if (end >= out.size()) break;
      const std::string parameters = out.substr(i + 2, end - i - 2);
      const char final = out[end];
      if (final == 'm') {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (;;) {
          const std::size_t semicolon = parameters.find(';', from);
          // For the last field semicolon is npos and substr() clips the length; an empty parameter
          // string yields one empty field, which counts as a reset.
          fields.push_back(parameters.substr(from, semicolon - from));
          if (semicolon == std::string::npos) break;
          from = semicolon + 1;
        }
        for (std::size_t f = 0; f < fields.size(); ++f) {
          const std::string& p = fields[f];
          if (p.empty() || p == "0" || p == "49") defaultBackground = true;
          if ((p.size() == 2 && p[0] == '4' && p[1] >= '0' && p[1] <= '7') ||
              (p.size() == 3 && p[0] == '1' && p[1] == '0')) {
            defaultBackground = false;
          }
          if (p == "48") {
            defaultBackground = false;
            // Skips the 5 and the colour number of 48;5;n, so that a number such as 0 is not taken
            // for a reset.
            f += 2;
          }
        }
      } else if ((final == 'J' || final == 'K') && defaultBackground) {
        ++count;
      }
      i = end;
    } else if (c == 0x1b) {
      // ESC ( and ESC ) carry one more byte, as in ESC ( B; the loop's own step passes the last
      // byte.
      i += (i + 1 < out.size() && (out[i + 1] == '(' || out[i + 1] == ')')) ? 2 : 1;
    } else if (c >= 0x20 && defaultBackground) {
      ++count;
    }
  }
  return count;
}

// The terminal is drawn in a UTF-8 locale, as the session arranges.
class PresenterTest : public ::testing::Test {
 protected:
  // Runs before a test constructs its presenter, which fills its glyph table from the locale once.
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(PresenterTest, FirstPaintSendsTheScreenThenOnlyWhatChanged) {
  Pty pty;
  CursesScreen screen({pty.input(), pty.output(), "xterm-256color"});
  TerminalPresenter presenter(screen);
  pty.takeOutput();
  ScreenImage image = denseImage();

  presenter.present(image);
  const std::string first = pty.takeOutput();
  EXPECT_GE(first.size(), static_cast<std::size_t>(CellGrid::kCellCount));

  // The same image again: no cell differs from shown_ and the cursor has not moved, so not a byte
  // goes out.
  presenter.present(image);
  EXPECT_EQ(pty.takeOutput(), "");

  // denseImage() draws only letters, so a '#' in the output comes from this cell.
  image.cells.at(12, 40) = Cell{'#', 0x1E};
  presenter.present(image);
  const std::string change = pty.takeOutput();
  EXPECT_NE(change.find('#'), std::string::npos);
  EXPECT_LT(change.size(), 48u) << "one cell should not repaint the screen";
}

TEST_F(PresenterTest, CharactersAppearAsTheirGlyphs) {
  Pty pty;
  CursesScreen screen({pty.input(), pty.output(), "xterm-256color"});
  TerminalPresenter presenter(screen);
  pty.takeOutput();
  ScreenImage image;
  // 0x18, 0x19 and 0x03 are control codes in ASCII but arrows and a heart in code page 437, and
  // have to arrive as those glyphs.
  write(image, 3, 10, "\xd5\xcd\xb8 caf\x82 \x18\x19 \x03", 0x07);
  presenter.present(image);
  const std::string out = pty.takeOutput();
  EXPECT_NE(out.find("\u2552\u2550\u2555"), std::string::npos);  // the top of a frame
  EXPECT_NE(out.find("caf\u00e9"), std::string::npos);
  EXPECT_NE(out.find("\u2191\u2193"), std::string::npos);
  EXPECT_NE(out.find("\u2665"), std::string::npos);
}

TEST_F(PresenterTest, WithoutAUtf8LocaleCharactersHaveAsciiStandIns) {
  // Undoes the fixture's locale before the presenter is built; later the glyph table would already
  // be filled.
  std::setlocale(LC_CTYPE, "C");
  Pty pty;
  CursesScreen screen({pty.input(), pty.output(), "xterm-256color"});
  TerminalPresenter presenter(screen);
  pty.takeOutput();
  ScreenImage image;
  write(image, 3, 10, "\xd5\xcd\xcd\xb8 caf\x82", 0x07);
  presenter.present(image);
  const std::string out = pty.takeOutput();
  EXPECT_NE(out.find("+==+ cafe"), std::string::npos);
}

struct ColourCase {
  const char* type;
  std::uint8_t attribute;
  std::vector<std::string> sgr;  // parameters that must come before the first cell
};

// GoogleTest finds this by name to describe a failing parameter; the unary + prints the attribute
// as a number, not a character.
void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.type << " attribute 0x" << std::hex << +c.attribute;
}

class PresenterColours : public PresenterTest, public ::testing::WithParamInterface<ColourCase> {};

// SGR codes of the standard colour terminals: 3x/4x the eight colours, 9x
// the bright foregrounds, 1 bold.
TEST_P(PresenterColours, AttributeBecomesTheTerminalsColours) {
  const ColourCase& c = GetParam();
  Pty pty;
  CursesScreen screen({pty.input(), pty.output(), c.type});
  TerminalPresenter presenter(screen);
  pty.takeOutput();
  ScreenImage image;
  // Filling every cell lets the last check catch a single one left in the default background.
  for (int offset = 0; offset < CellGrid::kCellCount; ++offset)
    image.cells[offset] = Cell{'x', c.attribute};
  presenter.present(image);
  const std::string out = pty.takeOutput();
  const std::set<std::string> sent = sgrBefore(out, "x");
  for (const std::string& parameter : c.sgr) {
    EXPECT_TRUE(sent.count(parameter) == 1)
        << "SGR " << parameter << " missing from "
        << ::testing::PrintToString(out.substr(0, out.find('x')));
  }
  // Not one cell in the terminal's default background: black stays black
  // on a light-themed terminal.
  EXPECT_EQ(charactersInDefaultBackground(out), 0);
}

// The high digit is the background, the low one the foreground, in PC order. 0x1F is bright white
// on blue: 97 and 44 with 16 colours or more, while the eight-colour screen type needs bold 1 with
// 37. In 0x8F the top bit is blink, so 5 is expected and the background stays black, 40.
INSTANTIATE_TEST_SUITE_P(Terminals, PresenterColours,
                         ::testing::Values(ColourCase{"xterm-256color", 0x07, {"37", "40"}},
                                           ColourCase{"screen", 0x07, {"37", "40"}},
                                           ColourCase{"xterm-256color", 0x1F, {"97", "44"}},
                                           ColourCase{"screen", 0x1F, {"1", "37", "44"}},
                                           ColourCase{"xterm-256color", 0x4E, {"93", "41"}},
                                           ColourCase{"screen", 0x4E, {"1", "33", "41"}},
                                           ColourCase{"xterm-256color", 0x30, {"30", "46"}},
                                           ColourCase{"xterm-256color", 0x8F, {"5", "97", "40"}}));

TEST_F(PresenterTest, TerminalWithoutColoursIsMonochrome) {
  Pty pty;
  CursesScreen screen({pty.input(), pty.output(), "vt100"});
  TerminalPresenter presenter(screen);
  EXPECT_TRUE(presenter.monochrome());
  EXPECT_EQ(presenter.initialAttribute(), 0x07);
  pty.takeOutput();
  ScreenImage image;
  // Dark text on a light background has no colours to show here, so reverse video, SGR 7, stands
  // for it.
  write(image, 1, 1, "reverse", 0x70);
  presenter.present(image);
  EXPECT_EQ(sgrBefore(pty.takeOutput(), "reverse").count("7"), 1u);
}

TEST_F(PresenterTest, ColourTerminalIsNotMonochrome) {
  Pty pty;
  CursesScreen screen({pty.input(), pty.output(), "screen"});
  TerminalPresenter presenter(screen);
  EXPECT_FALSE(presenter.monochrome());
  EXPECT_EQ(presenter.depth(), ColorDepth::Eight);
}

TEST_F(PresenterTest, CursorShapes) {
  struct Case {
    const char* type;
    CursorShape shape;
    const char* expected;
  } cases[] = {
      {"xterm-256color", CursorShape::Block, "\x1b[1 q"},      // DECSCUSR blinking block
      {"xterm-256color", CursorShape::Underline, "\x1b[3 q"},  // blinking underline
      {"xterm-256color", CursorShape::Hidden, "\x1b[?25l"},
      {"screen", CursorShape::Block, "\x1b[34l"},  // screen's "very visible" cursor
      {"screen", CursorShape::Hidden, "\x1b[?25l"},
  };
  for (const Case& c : cases) {
    Pty pty;
    CursesScreen screen({pty.input(), pty.output(), c.type});
    TerminalPresenter presenter(screen);
    ScreenImage image;
    // The first image has another shape than the one tested, because showCursor() sends a shape
    // only when it changes.
    image.cursorShape =
        c.shape == CursorShape::Hidden ? CursorShape::Underline : CursorShape::Hidden;
    presenter.present(image);
    pty.takeOutput();
    image.cursorShape = c.shape;
    // Image positions count from 1, as the terminal's own do, so row 5, column 7 appears unchanged
    // in the sequence.
    image.cursorRow = 5;
    image.cursorColumn = 7;
    presenter.present(image);
    const std::string out = pty.takeOutput();
    EXPECT_NE(out.find(c.expected), std::string::npos)
        << c.type << " shape " << static_cast<int>(c.shape) << ": "
        << ::testing::PrintToString(out);
    if (c.shape != CursorShape::Hidden) {
      EXPECT_NE(out.find("\x1b[5;7H"), std::string::npos) << "cursor to row 5, column 7";
    }
  }
}

TEST_F(PresenterTest, SmallTerminalShowsANoticeInstead) {
  // 79 columns and 24 rows each fall one short of the limit. The 40-column case breaks after
  // "this", since "terminal" would run past the edge.
  struct Case {
    int rows, columns;
    std::vector<std::string> lines;
  } cases[] = {
      {20, 60, {"Quillabel needs at least 80 x 25; this terminal is 60 x 20"}},
      {25, 79, {"Quillabel needs at least 80 x 25; this terminal is 79 x 25"}},
      {24, 80, {"Quillabel needs at least 80 x 25; this terminal is 80 x 24"}},
      {10, 40, {"Quillabel needs at least 80 x 25; this", "terminal is 40 x 10"}},
  };
  for (const Case& c : cases) {
    Pty pty(c.rows, c.columns);
    CursesScreen screen({pty.input(), pty.output(), "xterm-256color"});
    // The constructor already writes the notice, so the output is not drained before the check.
    TerminalPresenter presenter(screen);
    EXPECT_TRUE(presenter.tooSmall());
    ScreenImage image;
    write(image, 1, 1, "Drawn text", 0x07);
    presenter.present(image);
    const std::string out = pty.takeOutput();
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      at = out.find(line, at);
      EXPECT_NE(at, std::string::npos) << c.columns << " x " << c.rows << ": " << line;
    }
    EXPECT_EQ(out.find("Drawn text"), std::string::npos);
  }
}

TEST_F(PresenterTest, LargerTerminalIsLargeEnough) {
  Pty pty(40, 120);
  CursesScreen screen({pty.input(), pty.output(), "xterm-256color"});
  TerminalPresenter presenter(screen);
  EXPECT_FALSE(presenter.tooSmall());
  ScreenImage image;
  // Row 25 is the image's last, so the text must show although the terminal goes on below and to
  // the right.
  write(image, 25, 75, "LAST", 0x07);
  presenter.present(image);
  EXPECT_NE(pty.takeOutput().find("LAST"), std::string::npos);
}

TEST_F(PresenterTest, BellRings) {
  Pty pty;
  CursesScreen screen({pty.input(), pty.output(), "xterm-256color"});
  TerminalPresenter presenter(screen);
  pty.takeOutput();
  presenter.bell();
  EXPECT_NE(pty.takeOutput().find('\a'), std::string::npos);
}

}  // namespace
}  // namespace platform::terminal
