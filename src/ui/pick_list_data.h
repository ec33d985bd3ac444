// The built-in data of the seventeen pick lists: their fixed fields, the
// window templates, the spots and the item texts. Text is code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr int kPickListCount = 17;

// Cells of a window drawn in colour 5: offsets from the window's top-left
// corner (0, 0) and the number of cells. A spot with count 0 ends a list.
struct Spot {
  std::uint8_t rowOffset = 0;
  std::uint8_t columnOffset = 0;
  std::uint8_t count = 0;
};

// The fields of one list that never change, as the table of lists gives them.
struct PickListDefinition {
  std::uint8_t row, column;
  std::uint8_t height, width;
  std::uint8_t firstItemLine, itemColumn;
  std::uint8_t itemRows, itemWidth;
  std::string_view helpKey;
  bool selectByFirstChar;
  std::uint16_t acceptKey;
  bool menuStyle;
  std::int16_t count;
  std::uint8_t initialChoice;
};

// Lists 1..17 in order (entry k - 1 is list k).
extern const std::array<PickListDefinition, kPickListCount> pickListDefinitions;

// Window templates, each line exactly its window's width. The menus' first
// lines connect the window to its menu-bar item on row 1.
extern const std::vector<std::string> readMenuTemplate;
extern const std::vector<std::string> printMenuTemplate;
extern const std::vector<std::string> settingsMenuTemplate;
extern const std::vector<std::string> otherMenuTemplate;
extern const std::vector<std::string> quitMenuTemplate;
// Shared by lists 6 to 14, 16 and 17; line 2 takes a dialog's title.
extern const std::vector<std::string> dialogTemplate;
extern const std::vector<std::string> sequenceTemplate;

// The two arrows of the "Use ... to move cursor" lines, each list ended by a count of 0.
extern const std::array<Spot, 3> dialogSpots;
extern const std::array<Spot, 3> sequenceSpots;

// Item texts, 23 characters each: one blank, the words, blanks.
extern const std::vector<std::string> fileNameItems;   // list 7
extern const std::vector<std::string> diskSizeItems;   // list 10
extern const std::vector<std::string> portItems;       // list 11
extern const std::vector<std::string> printerItems;    // list 12
extern const std::vector<std::string> formatItems;     // list 13
extern const std::vector<std::string> sortItems;       // list 14
extern const std::vector<std::string> colorSetItems;   // list 16
extern const std::vector<std::string> speedItems;      // list 17
// List 15's field texts at start: title, starting number, ending number, date, time.
extern const std::vector<std::string> initialSequenceFields;

}  // namespace ui
