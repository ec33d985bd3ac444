// The one mechanism behind every pull-down menu, one-of-N dialog and input
// dialog window: a framed window drawn from a template, with a vertical list
// of items of which one is highlighted.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "ui/color_sets.h"
#include "ui/key_set.h"
#include "ui/keyboard.h"
#include "ui/pick_list_data.h"

namespace ui {

// Keys that end a pull-down menu and go back to the dispatcher: F2-F6,
// Left, Right, Alt-A..Alt-E, Alt-T, Alt-P, Alt-Z and Esc.
extern const KeySet menuExitKeys;
// Keys that end a one-of-N dialog: F10, Enter and Esc.
extern const KeySet pickListExitKeys;

// What a pick list needs of the message box and the help viewer, which live
// above it: handed over after all exist.
class PickListServices {
 public:
  virtual ~PickListServices() = default;
  // Shows "Memory is full, operation cannot proceed" and sets errorShown.
  virtual void memoryFull() = 0;
  // Shows help on topic until the user leaves it (nothing while there is no viewer).
  virtual void showHelp(std::string_view topic) = 0;
};

// One list. The fixed fields come from pickListDefinitions; registration
// attaches the template, the spots and the items.
struct PickList {
  std::uint8_t row = 1, column = 1;        // the window's top-left corner
  std::uint8_t height = 0, width = 0;      // frame included
  std::uint8_t firstItemLine = 0;          // window line (0 = top) of the first item row
  std::uint8_t itemColumn = 0;             // column offset of the item texts
  std::uint8_t itemRows = 0;               // rows for items, scroll indicators included
  std::uint8_t itemWidth = 0;
  std::string_view helpKey;                // may be empty
  bool selectByFirstChar = false;
  std::uint16_t acceptKey = 0;             // accepts like Enter
  std::span<const std::string> frameTemplate;  // height lines of width characters
  const Spot* spots = nullptr;             // ended by a count of 0; null for none
  bool menuStyle = false;
  std::int16_t firstShown = 0;             // 0 = not yet computed; kept between openings
  std::int16_t lastShown = 0;
  std::uint8_t firstItemRow = 0;           // screen row of the first visible item
  // The remembered item, 1..count. A byte, as the defaults file keeps it and
  // as the disk reader sets the Read menu's.
  std::uint8_t choice = 1;
  std::int16_t highlight = 1;              // meaningful only while open
  std::span<const std::string> items;      // empty: the item texts are in the template
  std::int16_t count = 0;
  platform::SavedWindow savedScreen;       // the covered cells while open
};

// Owns the seventeen lists and the dialog template that openDialogList
// rewrites. Holds references to the screen layer, the keyboard and the
// colour set in force (read at each drawing); all must outlive it.
class PickLists {
 public:
  PickLists(platform::Screen& screen, Keyboard& keyboard, const ColorSet& currentColors);
  PickLists(const PickLists&) = delete;
  PickLists& operator=(const PickLists&) = delete;

  // Not owned; null shows nothing on lack of memory and no help on F1.
  void setServices(PickListServices* services) { services_ = services; }

  // List k, 1..17.
  PickList& list(int k) { return lists_.at(static_cast<std::size_t>(k - 1)); }
  const PickList& list(int k) const { return lists_.at(static_cast<std::size_t>(k - 1)); }

  // The dialog template as openDialogList left it, and the field texts of
  // the sequence form (list 15's items), which the form edits.
  std::span<const std::string> dialogTemplate() const { return dialogTemplate_; }
  std::vector<std::string> sequenceFields;

  // Attaches the template, spots and items (each may be empty or null) to
  // list k and answers its choice.
  std::uint8_t registerPickList(int k, std::span<const std::string> frameTemplate, const Spot* spots,
                                std::span<const std::string> items);

  // Saves the cells the window covers (charged to the heap), draws the
  // window and the items and answers true. When the heap cannot take the
  // cells: shows the memory message (errorShown set), draws nothing and
  // answers false; the caller then neither runs nor closes the list. A
  // choice outside 1..count becomes 1; the highlight starts on the choice.
  bool openPickList(PickList& list);
  // Puts the title, centred, on line 2 of the dialog template and a
  // separator under list k's last item (blanking the rest of the left
  // column), then openPickList on list k.
  bool openDialogList(int k, std::string_view title);
  // The key loop. Answers the item accepted (also stored in choice), or 0
  // when a key of exitKeys ended it (choice unchanged). The key that ended
  // it is in keyboard.lastKey.
  std::int16_t runPickList(PickList& list, const KeySet& exitKeys);
  // Restores the covered cells and frees the buffer.
  void closePickList(PickList& list);
  // Recomputes the visible range when needed; draws the item rows and the
  // scroll-indicator rows.
  void drawPickListItems(PickList& list);
  // Moves the highlight to item n (wrapping past either end), scrolling when needed.
  void moveHighlight(PickList& list, int n);

 private:
  // The visible range from firstShown; answers the screen row of the last item shown.
  int computeVisibleRange(PickList& list) const;
  // The text whose first non-blank character selects item n.
  std::string_view itemText(const PickList& list, int n) const;
  bool selectByCharacter(PickList& list, std::uint16_t key);
  void pageUp(PickList& list);
  void pageDown(PickList& list);

  platform::Screen& screen_;
  Keyboard& keyboard_;
  const ColorSet& colors_;
  PickListServices* services_ = nullptr;
  std::array<PickList, kPickListCount> lists_;
  std::vector<std::string> dialogTemplate_;
};

// Registers lists 1..17 in order with their built-in templates, spots and
// items (the dialog lists with the PickLists' own dialog template, list 15
// with its sequenceFields) and answers the choices registration returned,
// entry k - 1 for list k.
std::array<std::uint8_t, kPickListCount> registerAllPickLists(PickLists& pickLists);

}  // namespace ui
