/*
 * Runs framed windows holding a vertical list of items: it draws them, moves a highlight through
 * them and answers the number of the item accepted. registerAllPickLists attaches templates and
 * items first; openPickList then saves the covered cells and draws, runPickList loops on keys, and
 * closePickList puts the cells back. Item numbers start at 1, so 0 from runPickList can mean that
 * an exit key ended it. Scrolling rests on firstShown, from which computeVisibleRange derives
 * lastShown and firstItemRow; moving, paging and character search read these, so a list must be
 * drawn before its highlight moves.
 */
#include "ui/pick_list.h"

#include <algorithm>

#include "platform/text_routines.h"
#include "ui/key_codes.h"

namespace ui {
namespace {

constexpr char kUpArrow = '\x18';
constexpr char kDownArrow = '\x19';

}  // namespace

const KeySet menuExitKeys{kF2,   kF3,   kF4,   kF5,   kF6,   kLeft, kRight, kAltA,
                          kAltB, kAltC, kAltD, kAltE, kAltT, kAltP, kAltZ, kEsc};
const KeySet pickListExitKeys{kF10, kEnter, kEsc};

// The sequence fields and the dialog template are copied, so edits to them leave the built-in
// vectors as they were. The template needs its ui:: prefix because the member function
// dialogTemplate() would otherwise hide the vector.
PickLists::PickLists(platform::Screen& screen, Keyboard& keyboard, const ColorSet& currentColors)
    : sequenceFields(initialSequenceFields),
      screen_(screen),
      keyboard_(keyboard),
      colors_(currentColors),
      dialogTemplate_(ui::dialogTemplate) {
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    const PickListDefinition& d = pickListDefinitions[i];
    PickList& l = lists_[i];
    l.row = d.row;
    l.column = d.column;
    l.height = d.height;
    l.width = d.width;
    l.firstItemLine = d.firstItemLine;
    l.itemColumn = d.itemColumn;
    l.itemRows = d.itemRows;
    l.itemWidth = d.itemWidth;
    l.helpKey = d.helpKey;
    l.selectByFirstChar = d.selectByFirstChar;
    l.acceptKey = d.acceptKey;
    l.menuStyle = d.menuStyle;
    l.count = d.count;
    l.choice = d.initialChoice;
  }
}

// Stores views, not copies: the strings must outlive the list, and their vectors may be edited in
// place but not resized, which could leave the spans dangling.
std::uint8_t PickLists::registerPickList(int k, std::span<const std::string> frameTemplate, const Spot* spots,
                                         std::span<const std::string> items) {
  PickList& l = list(k);
  l.frameTemplate = frameTemplate;
  l.spots = spots;
  l.items = items;
  return l.choice;
}

bool PickLists::openPickList(PickList& l) {
  const int right = l.column + l.width - 1;
  const int bottom = l.row + l.height - 1;
  if (!screen_.saveWindow(l.column, l.row, right, bottom, true, l.savedScreen)) {
    if (services_ != nullptr) services_->memoryFull();
    return false;
  }
  if (l.choice < 1 || l.choice > l.count) l.choice = 1;
  l.highlight = l.choice;

  // A menu's frame takes colour 0's background as its background and colour
  // 2's background as its foreground, so it reads as hanging from the
  // highlighted bar item.
  const std::uint8_t frame = l.menuStyle ? static_cast<std::uint8_t>((colors_[0] & 0xF0) | (colors_[2] >> 4))
                                         : colors_[4];
  // A template line exactly the window's width (a missing or short line draws blanks).
  const auto lineOrBlank = [&](int i) {
    std::string text;
    if (static_cast<std::size_t>(i) < l.frameTemplate.size()) text = l.frameTemplate[static_cast<std::size_t>(i)];
    text.resize(l.width, ' ');
    return text;
  };

  screen_.fastWrite(lineOrBlank(0), l.row, l.column, frame);
  // The inner lines go out in three pieces, because a menu's side edges take the frame colour
  // while the cells between them take colour 4.
  for (int i = 1; i < l.height - 1; ++i) {
    const std::string text = lineOrBlank(i);
    const int r = l.row + i;
    screen_.fastWrite(text.substr(0, 1), r, l.column, frame);
    screen_.fastWrite(std::string_view(text).substr(1, static_cast<std::size_t>(l.width - 2)), r, l.column + 1,
                      colors_[4]);
    screen_.fastWrite(text.substr(static_cast<std::size_t>(l.width - 1), 1), r, right, frame);
  }
  screen_.fastWrite(lineOrBlank(l.height - 1), bottom, l.column, frame);

  // The table has no length; the entry with a count of 0 is what stops the loop.
  for (const Spot* s = l.spots; s != nullptr && s->count != 0; ++s)
    screen_.changeAttribute(s->count, l.row + s->rowOffset, l.column + s->columnOffset, colors_[5]);

  drawPickListItems(l);
  return true;
}

bool PickLists::openDialogList(int k, std::string_view title) {
  std::string& titleLine = dialogTemplate_[1];
  titleLine = titleLine.substr(0, 1) + platform::centre(title, 40) + titleLine.substr(titleLine.size() - 1);

  // The left column: a separator under the last item, blanks elsewhere; the
  // right column stays as it is.
  const std::string separator = "\xC6" + std::string(23, '\xCD') + "\xB5";
  const std::string blank = "\xB3" + std::string(23, ' ') + "\xB3";
  for (int i = 0; i <= 10; ++i) {
    std::string& line = dialogTemplate_[static_cast<std::size_t>(list(k).firstItemLine + i)];
    line = (i == list(k).count ? separator : blank) + line.substr(25);
  }
  return openPickList(list(k));
}

void PickLists::closePickList(PickList& l) {
  if (!l.savedScreen.allocated()) return;
  screen_.restoreWindow(l.column, l.row, l.column + l.width - 1, l.row + l.height - 1, true, l.savedScreen);
}

int PickLists::computeVisibleRange(PickList& l) const {
  int first = l.row + l.firstItemLine;
  int last = first + l.itemRows - 1;
  if (l.itemRows < l.count) {  // the list scrolls: a row for each indicator
    ++first;
    --last;
  }
  l.firstItemRow = static_cast<std::uint8_t>(first);
  l.lastShown = static_cast<std::int16_t>(l.firstShown + (last - first));
  if (l.lastShown > l.count) {
    last -= l.lastShown - l.count;
    l.lastShown = l.count;
  }
  return last;
}

void PickLists::drawPickListItems(PickList& l) {
  // Keeps the page of the previous drawing or opening as long as the highlight is still on it;
  // otherwise 0 asks for a new one.
  if (l.firstShown != 0) {
    computeVisibleRange(l);
    if (l.highlight < l.firstShown || l.highlight > l.lastShown) l.firstShown = 0;
  }
  if (l.firstShown == 0) {
    // A full page of a scrolling list holds itemRows - 2 items. With 11 rows and 18 items,
    // highlights up to 9 show the page from 1, and from 10 on the last page, 10 to 18. In longer
    // lists a highlight between the two becomes the top item.
    if (l.itemRows >= l.count || l.highlight <= l.itemRows - 2)
      l.firstShown = 1;
    else if (l.count - (l.itemRows - 3) <= l.highlight)
      l.firstShown = static_cast<std::int16_t>(l.count - (l.itemRows - 3));  // the last page
    else
      l.firstShown = l.highlight;
  }
  const int lastItemRow = computeVisibleRange(l);

  const int column = l.column + l.itemColumn;
  const auto indicator = [&](char arrow) {
    return platform::centre(std::string("...more ") + arrow + "...", l.itemWidth);
  };
  const std::string blanks(l.itemWidth, ' ');
  const int firstRow = l.row + l.firstItemLine;
  for (int r = firstRow; r < firstRow + l.itemRows; ++r) {
    if (r < l.firstItemRow) {
      screen_.fastWrite(l.firstShown > 1 ? indicator(kUpArrow) : blanks, r, column, colors_[6]);
    } else if (r > lastItemRow) {
      screen_.fastWrite(l.lastShown < l.count ? indicator(kDownArrow) : blanks, r, column, colors_[6]);
    } else {
      const int item = l.firstShown + (r - l.firstItemRow);
      const std::uint8_t attr = item == l.highlight ? colors_[7] : colors_[6];
      // The words are already on the screen as part of the template, so only the colour of the row
      // changes.
      if (l.items.empty()) {
        screen_.changeAttribute(l.itemWidth, r, column, attr);
      } else {
        std::string text(l.items[static_cast<std::size_t>(item - 1)]);
        text.resize(l.itemWidth, ' ');
        screen_.fastWrite(text, r, column, attr);
      }
    }
  }
}

// Past the last item n wraps to 1, and below 1 to the last. In the 18-item list, going up from 1
// gives n = 18: firstShown becomes 2, the range 2 to 10 misses 18, and the redraw settles on 10 to
// 18.
void PickLists::moveHighlight(PickList& l, int n) {
  if (n < 1) n = l.count;
  if (n > l.count) n = 1;
  if (n < l.firstShown) {
    l.firstShown = static_cast<std::int16_t>(n);
    l.highlight = static_cast<std::int16_t>(n);
    drawPickListItems(l);
  } else if (n > l.lastShown) {
    // One row down; the redraw finds a new first item when n is still not
    // visible, as after a wrap to the last item.
    ++l.firstShown;
    l.highlight = static_cast<std::int16_t>(n);
    drawPickListItems(l);
  } else {
    const int column = l.column + l.itemColumn;
    // The old row is reset before the new one is set, so a move to the item already highlighted
    // leaves it highlighted.
    screen_.changeAttribute(l.itemWidth, l.firstItemRow + l.highlight - l.firstShown, column, colors_[6]);
    screen_.changeAttribute(l.itemWidth, l.firstItemRow + n - l.firstShown, column, colors_[7]);
    l.highlight = static_cast<std::int16_t>(n);
  }
}

std::string_view PickLists::itemText(const PickList& l, int n) const {
  if (!l.items.empty()) return l.items[static_cast<std::size_t>(n - 1)];
  // Items in the template: the list does not scroll, so item n stands on
  // template line firstItemLine + n - 1, from the item column on.
  const std::size_t lineIndex = static_cast<std::size_t>(l.firstItemLine + n - 1);
  if (lineIndex >= l.frameTemplate.size()) return {};
  std::string_view line = l.frameTemplate[lineIndex];
  if (line.size() <= l.itemColumn) return {};
  return line.substr(l.itemColumn, l.itemWidth);
}

bool PickLists::selectByCharacter(PickList& l, std::uint16_t key) {
  if (!l.selectByFirstChar) return false;
  const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  // Character keys are numbered from 256 up: 321 - 256 = 65, which is 'A'.
  const char typed = upper(static_cast<char>(key - 256));
  const auto matches = [&](int n) {
    // Leading blanks are skipped and the first other character decides, so a menu line such as \"
    // 3. Read\" answers to 3, not to R. An empty text matches nothing.
    for (char c : itemText(l, n))
      if (static_cast<unsigned char>(c) > ' ') return upper(c) == typed;
    return false;
  };
  int found = 0;
  // Looks at the visible items alone, from the highlight down and then from the top to the
  // highlight. The highlighted item is tried first, so it wins over a later one with the same
  // character.
  for (int n = l.highlight; n <= l.lastShown && found == 0; ++n)
    if (matches(n)) found = n;
  for (int n = l.firstShown; n < l.highlight && found == 0; ++n)
    if (matches(n)) found = n;
  if (found == 0) return false;
  moveHighlight(l, found);
  l.choice = static_cast<std::uint8_t>(found);
  return true;
}

void PickLists::pageUp(PickList& l) {
  if (l.highlight == 1) {
    keyboard_.beep();
  } else if (l.firstShown == 1) {
    moveHighlight(l, 1);
  } else {
    // Page and highlight move by the same step, so the highlight keeps its place on the page
    // unless the top stops them: with 11 rows, page 10 and highlight 12 become 1 and 3.
    const int step = l.itemRows - 2;
    l.firstShown = static_cast<std::int16_t>(std::max(1, l.firstShown - step));
    l.highlight = static_cast<std::int16_t>(std::max(1, l.highlight - step));
    drawPickListItems(l);
  }
}

void PickLists::pageDown(PickList& l) {
  if (l.highlight == l.count) {
    keyboard_.beep();
  } else if (l.lastShown == l.count) {
    moveHighlight(l, l.count);
  } else {
    const int step = l.itemRows - 2;
    // The limit is the start of the last full page, 18 - 8 = 10 in the printer list, so paging
    // down leaves no empty rows.
    l.firstShown = static_cast<std::int16_t>(std::min(l.count - (l.itemRows - 3), l.firstShown + step));
    l.highlight = static_cast<std::int16_t>(std::min<int>(l.count, l.highlight + step));
    drawPickListItems(l);
  }
}

std::int16_t PickLists::runPickList(PickList& l, const KeySet& exitKeys) {
  l.highlight = l.choice;
  for (;;) {
    const std::uint16_t key = keyboard_.getKey();
    // Must come before the test of exitKeys: pickListExitKeys also holds Enter and F10, and in a
    // dialog whose accept key is F10 both would otherwise answer 0 instead of the item.
    if (key == kEnter || key == l.acceptKey) {
      l.choice = static_cast<std::uint8_t>(l.highlight);
      return l.highlight;
    }
    if (exitKeys.contains(key)) return 0;
    if (key >= kFirstPrintable && key <= kLastPrintable) {
      if (selectByCharacter(l, key)) return l.choice;
      keyboard_.beep();
      continue;
    }
    switch (key) {
      case kUp: moveHighlight(l, l.highlight - 1); break;
      case kDown: moveHighlight(l, l.highlight + 1); break;
      case kHome: moveHighlight(l, 1); break;
      case kEnd: moveHighlight(l, l.count); break;
      case kPgUp: pageUp(l); break;
      case kPgDn: pageDown(l); break;
      case kF1:
        if (services_ != nullptr) services_->showHelp(l.helpKey);
        break;
      default: keyboard_.beep(); break;
    }
  }
}

std::array<std::uint8_t, kPickListCount> registerAllPickLists(PickLists& pickLists) {
  const std::span<const std::string> none;
  const std::span<const std::string> dialog = pickLists.dialogTemplate();
  const Spot* arrows = dialogSpots.data();
  struct Parts {
    std::span<const std::string> frameTemplate;
    const Spot* spots;
    std::span<const std::string> items;
  };
  // The position decides the list number, so the rows must stay in the order of
  // pickListDefinitions. The dialog rows share one template, which is why openDialogList rewrites
  // it before each opening.
  const std::array<Parts, kPickListCount> parts = {{
      {readMenuTemplate, nullptr, none},
      {printMenuTemplate, nullptr, none},
      {settingsMenuTemplate, nullptr, none},
      {otherMenuTemplate, nullptr, none},
      {quitMenuTemplate, nullptr, none},
      {dialog, arrows, none},
      {dialog, arrows, fileNameItems},
      {dialog, arrows, none},
      {dialog, arrows, none},
      {dialog, arrows, diskSizeItems},
      {dialog, arrows, portItems},
      {dialog, arrows, printerItems},
      {dialog, arrows, formatItems},
      {dialog, arrows, sortItems},
      {sequenceTemplate, sequenceSpots.data(), pickLists.sequenceFields},
      {dialog, arrows, colorSetItems},
      {dialog, arrows, speedItems},
  }};
  std::array<std::uint8_t, kPickListCount> choices{};
  for (int k = 1; k <= kPickListCount; ++k) {
    const Parts& p = parts[static_cast<std::size_t>(k - 1)];
    choices[static_cast<std::size_t>(k - 1)] = pickLists.registerPickList(k, p.frameTemplate, p.spots, p.items);
  }
  return choices;
}

}  // namespace ui
