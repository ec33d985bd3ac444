// The pick lists' texts as the table of lists gives them: the five menus
// with their window positions and templates, the dialog template, and the
// item texts of the lists that have them. Tests build the screens they
// expect from here, not from the program's own tables, so a wrong line or
// item there shows. Templates are typed as they are drawn, in UTF-8, and
// turned into code page 437 by cp437(). Header-only and free of GoogleTest.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/testing/expected_color_sets.h"
#include "ui/testing/expected_printer_models.h"

namespace ui::testing {

// A template line in code page 437: ASCII as it is, and the box-drawing
// characters and the two arrows (characters 24 and 25) the templates use.
inline std::string cp437(std::string_view utf8) {
  static constexpr std::pair<std::string_view, char> kGlyphs[] = {
      {"│", '\xB3'}, {"┐", '\xBF'}, {"└", '\xC0'}, {"─", '\xC4'}, {"┘", '\xD9'}, {"═", '\xCD'},
      {"╒", '\xD5'}, {"╕", '\xB8'}, {"╘", '\xD4'}, {"╛", '\xBE'}, {"╞", '\xC6'}, {"╡", '\xB5'},
      {"╤", '\xD1'}, {"╧", '\xCF'}, {"↑", '\x18'}, {"↓", '\x19'},
  };
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    std::size_t before = i;
    for (auto [glyph, code] : kGlyphs)
      if (utf8.compare(i, glyph.size(), glyph) == 0) {
        out += code;
        i += glyph.size();
        break;
      }
    if (i == before) throw std::invalid_argument("no code page 437 form for a character of a typed template");
  }
  return out;
}

inline std::vector<std::string> cp437Lines(const std::vector<std::string_view>& utf8Lines) {
  std::vector<std::string> lines;
  for (std::string_view line : utf8Lines) lines.push_back(cp437(line));
  return lines;
}

// A menu window: its top-left corner on the screen, the width of each item
// (the highlight runs from the window's column 1 on, rows 1.. of the window
// hold items 1..), and its lines.
struct ExpectedMenu {
  int row;
  int column;
  int itemWidth;
  std::vector<std::string> lines;  // code page 437
  int height() const { return static_cast<int>(lines.size()); }
  int width() const { return static_cast<int>(lines.front().size()); }
  int itemCount() const { return height() - 2; }
};

// Menu k (1 Read, 2 Print, 3 Settings, 4 Other, 5 Quit), pick list k.
inline const ExpectedMenu& expectedMenu(int k) {
  static const std::array<ExpectedMenu, 5> menus = {{
      {2, 11, 31,
       cp437Lines({
           "│     └─────────────────────────┐",
           "│ 1. Read from Drive A  <Alt-A> │",
           "│ 2. Read from Drive B  <Alt-B> │",
           "│ 3. Read from Drive C  <Alt-C> │",
           "│ 4. Read from Drive D  <Alt-D> │",
           "│ 5. Read from Drive E  <Alt-E> │",
           "└───────────────────────────────┘",
       })},
      {2, 20, 32,
       cp437Lines({
           "│      └─────────────────────────┐",
           "│ 1. Print test label    <Alt-T> │",
           "│ 2. Print labels        <Alt-P> │",
           "│ 3. Print current label         │",
           "│ 4. Print user manual           │",
           "│ 5. Select printer              │",
           "│ 6. Select port                 │",
           "└────────────────────────────────┘",
       })},
      {2, 30, 24,
       cp437Lines({
           "│         └──────────────┐",
           "│ 1. Set DOS filters     │",
           "│ 2. Display file names  │",
           "│ 3. Select format       │",
           "│ 4. Select sort method  │",
           "│ 5. Select disk size    │",
           "│ 6. Select colors       │",
           "│ 7. Select screen speed │",
           "└────────────────────────┘",
       })},
      {2, 43, 21,
       cp437Lines({
           "│      └──────────────┐",
           "│ 1. Enter title      │",
           "│ 2. Rename volume    │",
           "│ 3. Save comments    │",
           "│ 4. Restore comments │",
           "│ 5. Make sequence    │",
           "└─────────────────────┘",
       })},
      {2, 53, 11,
       cp437Lines({
           "│     └─────┐",
           "│ No        │",
           "│ Yes       │",
           "└───────────┘",
       })},
  }};
  return menus.at(static_cast<std::size_t>(k - 1));
}

// The template of the dialogs (lists 6 to 14, 16 and 17) before any dialog
// has put its title on line 2 or its separator into the left column. Its
// window stands at row 4, column 26; the arrows of line 16 are its spots.
inline const std::vector<std::string>& expectedDialogTemplate() {
  static const std::vector<std::string> lines = cp437Lines({
      "╒════════════════════════════════════════╕",
      "│                                        │",
      "╞═══════════════════════╤════════════════╡",
      "│                       │                │",
      "│                       │                │",
      "│                       │                │",
      "│                       │                │",
      "│                       │ <Esc> - Cancel │",
      "│                       │ <F10> - Accept │",
      "│                       │                │",
      "│                       │                │",
      "│                       │                │",
      "│                       │                │",
      "│                       │                │",
      "╞═══════════════════════╧════════════════╡",
      "│       Use ↑ and ↓ to move cursor       │",
      "╘════════════════════════════════════════╛",
  });
  return lines;
}

// An item text: one blank, the words, blanks to 23 characters.
inline std::string itemText(std::string_view words) {
  std::string text = " " + std::string(words);
  text.resize(23, ' ');
  return text;
}

// The item texts of list k in order; empty for a list whose items are in
// its template or drawn by its dialog (1 to 6, 8, 9 and 15).
inline std::vector<std::string> expectedItems(int k) {
  std::vector<std::string_view> words;
  switch (k) {
    case 7: words = {"Yes", "No"}; break;
    case 10: words = {"5.25 inch disk", "3.5 inch disk"}; break;
    case 11: words = {"LPT1", "LPT2", "LPT3", "COM1", "COM2"}; break;
    case 12:
      for (const ExpectedPrinterModel& model : expectedPrinterModels) words.push_back(model.name);
      break;
    case 13: words = {"Multiple columns", "Single column", "Single dated column"}; break;
    case 14: words = {"By name", "By extension", "By date", "Don't sort"}; break;
    case 16:
      for (const ExpectedColorSet& set : expectedColorSets) words.push_back(set.name);
      break;
    case 17: words = {"Fast", "Slow"}; break;
    default: break;
  }
  std::vector<std::string> items;
  for (std::string_view w : words) items.push_back(itemText(w));
  return items;
}

}  // namespace ui::testing
