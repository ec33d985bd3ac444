// The ten numbered screen attributes and the five built-in colour sets.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ui {

// Attributes by use: 0 main screen, 1 menu bar, 2 highlighted bar item,
// 3 label preview and title band, 4 window frames, 5 marked spots, 6 list
// items and fields, 7 highlighted item and field being edited, 8 help
// viewer, 9 message boxes.
struct ColorSet {
  std::array<std::uint8_t, 10> colors{};
  constexpr std::uint8_t operator[](int use) const { return colors[static_cast<std::size_t>(use)]; }
  friend constexpr bool operator==(const ColorSet&, const ColorSet&) = default;
};

inline constexpr int kColorSetCount = 5;
// The set chosen at start-up for a monochrome display, and for any other.
inline constexpr int kMonochromeSet = 1;
inline constexpr int kSingleColorSet = 2;

// Numbered 1..5 as the items of the colour pick list.
inline constexpr std::array<ColorSet, kColorSetCount> colorSets = {{
    {{0x07, 0x07, 0x70, 0x70, 0x07, 0x70, 0x07, 0x70, 0x07, 0x07}},  // 1 monochrome monitor
    {{0x0A, 0x0A, 0x20, 0x20, 0x0A, 0x20, 0x0A, 0x20, 0x0A, 0x0A}},  // 2 single color
    {{0x71, 0x1E, 0x5E, 0x17, 0x31, 0x17, 0x31, 0x57, 0x0A, 0x47}},  // 3 blue
    {{0x0B, 0x0B, 0x4F, 0x17, 0x0B, 0x30, 0x0B, 0x4F, 0x0A, 0x47}},  // 4 turquoise
    {{0x0D, 0x0D, 0x5F, 0x5B, 0x0B, 0x30, 0x0B, 0x3F, 0x0A, 0x47}},  // 5 magenta
}};

inline constexpr std::array<std::string_view, kColorSetCount> colorSetNames = {
    "Monochrome monitor", "Single color", "Blue color set", "Turquoise color set", "Magenta color set"};

}  // namespace ui
