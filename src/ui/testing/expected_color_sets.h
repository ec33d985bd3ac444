// The five colour sets as the table of colour sets gives them: the text of
// each set's item in the colour pick list and its ten attribute bytes,
// colour 0 first. Tests take the colours they draw with and expect from
// here, not from the program's own table, so a wrong byte there shows as a
// wrong screen. Header-only and free of GoogleTest.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "ui/color_sets.h"

namespace ui::testing {

struct ExpectedColorSet {
  std::string_view name;
  ColorSet colors;
};

// Sets 1..5 in order (entry n - 1 is set n).
inline constexpr std::array<ExpectedColorSet, 5> expectedColorSets = {{
    {"Monochrome monitor", {{0x07, 0x07, 0x70, 0x70, 0x07, 0x70, 0x07, 0x70, 0x07, 0x07}}},
    {"Single color", {{0x0A, 0x0A, 0x20, 0x20, 0x0A, 0x20, 0x0A, 0x20, 0x0A, 0x0A}}},
    {"Blue color set", {{0x71, 0x1E, 0x5E, 0x17, 0x31, 0x17, 0x31, 0x57, 0x0A, 0x47}}},
    {"Turquoise color set", {{0x0B, 0x0B, 0x4F, 0x17, 0x0B, 0x30, 0x0B, 0x4F, 0x0A, 0x47}}},
    {"Magenta color set", {{0x0D, 0x0D, 0x5F, 0x5B, 0x0B, 0x30, 0x0B, 0x3F, 0x0A, 0x47}}},
}};

// The colours of set n (1..5).
constexpr const ColorSet& expectedColors(int n) { return expectedColorSets.at(static_cast<std::size_t>(n - 1)).colors; }

}  // namespace ui::testing
