/*
 * Holds the fixed data of the pick lists: positions and sizes, window templates, item texts and
 * the cells to recolour. Templates pass through lines and toCp437, item texts through itemTexts,
 * while the vectors are initialised at program start; initialisers of globals in other source
 * files must not rely on them being ready. The tables depend on each other by position and size: a
 * definition's height and width must fit its template, and its count must not exceed the number of
 * item strings, since drawing indexes them without a check.
 */
#include "ui/pick_list_data.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "ui/key_codes.h"

namespace ui {
namespace {

// The templates are kept here as they are drawn, in UTF-8, and turned into
// code page 437 once at start: the box-drawing characters they use and the
// two arrows (characters 24 and 25).
constexpr std::pair<std::string_view, char> kGlyphs[] = {
    {"│", '\xB3'}, {"└", '\xC0'}, {"─", '\xC4'}, {"┐", '\xBF'}, {"┘", '\xD9'}, {"╒", '\xD5'}, {"═", '\xCD'},
    {"╕", '\xB8'}, {"╞", '\xC6'}, {"╤", '\xD1'}, {"╡", '\xB5'}, {"╧", '\xCF'}, {"╘", '\xD4'}, {"╛", '\xBE'},
    {"↑", '\x18'}, {"↓", '\x19'},
};

// Turns each three-byte glyph into one byte, so that a byte offset in a template is also a screen
// column, as the drawing code assumes. The line with \"No\" in the Quit menu goes from 17 bytes to
// 13, the width of its window.
std::string toCp437(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    // The cast matters where char is signed: the bytes of a glyph would be negative there and pass
    // for ASCII.
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool known = false;
    for (auto [glyph, code] : kGlyphs) {
      if (utf8.substr(i, glyph.size()) == glyph) {
        out += code;
        i += glyph.size();
        known = true;
        break;
      }
    }
    // Thrown while a global is being initialised, this ends the program through std::terminate, so
    // a new glyph in a template needs an entry in kGlyphs first.
    if (!known) throw std::logic_error("template character without a code page 437 form");
  }
  return out;
}

std::vector<std::string> lines(std::initializer_list<std::string_view> utf8Lines) {
  std::vector<std::string> out;
  for (std::string_view line : utf8Lines) out.push_back(toCp437(line));
  return out;
}

// One blank, the words, blanks to 23 characters.
std::vector<std::string> itemTexts(std::initializer_list<std::string_view> words) {
  // Equals the item width of the lists that use these texts and the inner width of the dialog's
  // left column. With the leading blank, 22 characters of text fit; resize cuts the rest.
  constexpr std::size_t kItemTextWidth = 23;
  std::vector<std::string> out;
  for (std::string_view w : words) {
    std::string text = " " + std::string(w);
    text.resize(kItemTextWidth, ' ');
    out.push_back(std::move(text));
  }
  return out;
}

}  // namespace

// row, column, height, width, first item line, item column, item rows, item
// width, help key, first-character selection, accept key, menu style, count,
// first choice.
const std::array<PickListDefinition, kPickListCount> pickListDefinitions = {{
    {2, 11, 7, 33, 1, 1, 5, 31, "RdM", true, kEnter, true, 5, 1},     // 1 Read menu
    {2, 20, 8, 34, 1, 1, 6, 32, "PrM", true, kEnter, true, 6, 1},     // 2 Print menu
    {2, 30, 9, 26, 1, 1, 7, 24, "SetM", true, kEnter, true, 7, 1},    // 3 Settings menu
    {2, 43, 7, 23, 1, 1, 5, 21, "OthM", true, kEnter, true, 5, 1},    // 4 Other menu
    {2, 53, 4, 13, 1, 1, 2, 11, "Quit", true, kEnter, true, 2, 1},    // 5 Quit menu
    {4, 26, 17, 42, 3, 1, 11, 16, "", false, kF10, false, 11, 1},     // 6 DOS filters dialog
    {4, 26, 17, 42, 3, 1, 2, 23, "NamM", true, kF10, false, 2, 1},    // 7 file names on label
    {4, 26, 17, 42, 3, 1, 1, 11, "", false, kF10, false, 1, 1},       // 8 volume label field
    {4, 26, 17, 42, 3, 1, 1, 23, "", false, kF10, false, 1, 1},       // 9 title field
    {4, 26, 17, 42, 3, 1, 2, 23, "DSzM", false, kF10, false, 2, 1},   // 10 disk size
    {4, 26, 17, 42, 3, 1, 5, 23, "Port", false, kF10, false, 5, 1},   // 11 port
    {4, 26, 17, 42, 3, 1, 11, 23, "Pntr", false, kF10, false, 18, 10},  // 12 printer
    {4, 26, 17, 42, 3, 1, 3, 23, "Fmt", false, kF10, false, 3, 1},    // 13 label format
    {4, 26, 17, 42, 3, 1, 4, 23, "Sort", false, kF10, false, 4, 1},   // 14 sort method
    {7, 10, 11, 61, 3, 19, 5, 23, "", false, kF10, false, 5, 1},      // 15 sequence form
    {4, 26, 17, 42, 3, 1, 5, 23, "Colr", false, kF10, false, 5, 1},   // 16 colour set
    {4, 26, 17, 42, 3, 1, 2, 23, "Snow", true, kF10, false, 2, 1},    // 17 screen speed
}};

// Seven lines of 33 characters, as in definition 1. A further item needs a line here and one more
// in the height, item rows and count there.
const std::vector<std::string> readMenuTemplate = lines({
    "│     └─────────────────────────┐",
    "│ 1. Read from Drive A  <Alt-A> │",
    "│ 2. Read from Drive B  <Alt-B> │",
    "│ 3. Read from Drive C  <Alt-C> │",
    "│ 4. Read from Drive D  <Alt-D> │",
    "│ 5. Read from Drive E  <Alt-E> │",
    "└───────────────────────────────┘",
});

// The Alt keys shown are in menuExitKeys: pressed here, they end runPickList with 0 and are left
// to the caller.
const std::vector<std::string> printMenuTemplate = lines({
    "│      └─────────────────────────┐",
    "│ 1. Print test label    <Alt-T> │",
    "│ 2. Print labels        <Alt-P> │",
    "│ 3. Print current label         │",
    "│ 4. Print user manual           │",
    "│ 5. Select printer              │",
    "│ 6. Select port                 │",
    "└────────────────────────────────┘",
});

// Item rows and count are both 7. They must agree in a menu, because words that stand in the
// template cannot scroll.
const std::vector<std::string> settingsMenuTemplate = lines({
    "│         └──────────────┐",
    "│ 1. Set DOS filters     │",
    "│ 2. Display file names  │",
    "│ 3. Select format       │",
    "│ 4. Select sort method  │",
    "│ 5. Select disk size    │",
    "│ 6. Select colors       │",
    "│ 7. Select screen speed │",
    "└────────────────────────┘",
});

const std::vector<std::string> otherMenuTemplate = lines({
    "│      └──────────────┐",
    "│ 1. Enter title      │",
    "│ 2. Rename volume    │",
    "│ 3. Save comments    │",
    "│ 4. Restore comments │",
    "│ 5. Make sequence    │",
    "└─────────────────────┘",
});

// The answer is the position of the line, 1 for No and 2 for Yes, and the highlight starts on No.
const std::vector<std::string> quitMenuTemplate = lines({
    "│     └─────┐",
    "│ No        │",
    "│ Yes       │",
    "└───────────┘",
});

const std::vector<std::string> dialogTemplate = lines({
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

// The labels end at column 17, so the 23-character fields start at column 19 and stop at 41, just
// short of the divider at 43.
const std::vector<std::string> sequenceTemplate = lines({
    "╒═══════════════════════════════════════════════════════════╕",
    "│                       Make sequence                       │",
    "╞══════════════════════════════════════════╤════════════════╡",
    "│           Title:                         │                │",
    "│ Starting number:                         │                │",
    "│   Ending number:                         │ <Esc> - Cancel │",
    "│            Date:                         │ <F10> - Accept │",
    "│            Time:                         │                │",
    "╞══════════════════════════════════════════╧════════════════╡",
    "│                Use ↑ and ↓ to move cursor                 │",
    "╘═══════════════════════════════════════════════════════════╛",
});

const std::array<Spot, 3> dialogSpots = {{{15, 12, 1}, {15, 18, 1}, {0, 0, 0}}};
const std::array<Spot, 3> sequenceSpots = {{{9, 21, 1}, {9, 27, 1}, {0, 0, 0}}};

const std::vector<std::string> fileNameItems = itemTexts({"Yes", "No"});
const std::vector<std::string> diskSizeItems = itemTexts({"5.25 inch disk", "3.5 inch disk"});
const std::vector<std::string> portItems = itemTexts({"LPT1", "LPT2", "LPT3", "COM1", "COM2"});
// With 18 entries for 11 rows, this is the list that scrolls. Its first choice is 10, so inserting
// an entry above that shifts the default as well as remembered choices.
const std::vector<std::string> printerItems = itemTexts({
    "<CONFIGURE>",
    "Apple Imagewriter",
    "C.Itoh Prowriter 8510",
    "Dataproducts 8050",
    "Diablo 635 Daisywheel",
    "Epson EX,FX,JX,LX,RX",
    "Epson MX",
    "Epson LQ",
    "IBM Graphics",
    "IBM Proprinter",
    "IDS Prism",
    "NEC P5, P6, P7",
    "NEC 8023",
    "Okidata 84, 92, 93",
    "Okidata 182, 192",
    "Panasonics",
    "Tandy DMP",
    "Toshiba P321, P351",
});
// Two entries begin with S, and this list has first-character selection off.
const std::vector<std::string> formatItems = itemTexts({"Multiple columns", "Single column", "Single dated column"});
const std::vector<std::string> sortItems = itemTexts({"By name", "By extension", "By date", "Don't sort"});
const std::vector<std::string> colorSetItems = itemTexts(
    {"Monochrome monitor", "Single color", "Blue color set", "Turquoise color set", "Magenta color set"});
const std::vector<std::string> speedItems = itemTexts({"Fast", "Slow"});
// One string for each of the five rows of the form, padded to the item width of 23.
const std::vector<std::string> initialSequenceFields = {
    std::string(23, ' '), "1" + std::string(22, ' '), "1" + std::string(22, ' '), std::string(23, ' '),
    std::string(23, ' ')};

}  // namespace ui
