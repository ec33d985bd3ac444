/*
 * Checks colour set selection against a real Screen on a test platform: the number, the contents
 * seen through an earlier reference and the text attribute must change together. A second test
 * compares the built-in tables with separately kept expected ones, so an accidental edit to a
 * colour or name fails here.
 */
#include "ui/current_colors.h"

#include <gtest/gtest.h>

#include "platform/testing/test_platform.h"
#include "ui/testing/expected_color_sets.h"

namespace ui {
namespace {

TEST(CurrentColorsTest, SelectColorSetMakesColourZeroTheTextAttribute) {
  platform::testing::TestPlatform test;
  platform::Screen screen(test.presenter, test.keys, test.clock, test.heap);
  CurrentColors colors(screen);
  EXPECT_EQ(colors.colorSetChoice(), kSingleColorSet);
  // Taken before the first selection, so the checks on it fail if selecting ever replaces the
  // object instead of overwriting its contents.
  const ColorSet& seen = colors.currentColors();
  colors.selectColorSet(3);
  EXPECT_EQ(colors.colorSetChoice(), 3);
  EXPECT_EQ(seen[1], 0x1E) << "the reference follows the set in force";
  EXPECT_EQ(screen.state().textAttr, 0x71);
  // 6 is one past the last set, so set 3 must stay in force.
  colors.selectColorSet(6);
  EXPECT_EQ(colors.colorSetChoice(), 3);
  EXPECT_EQ(seen[1], 0x1E);
}

// The built-in sets, byte for byte, and their names; and each one reached
// through selectColorSet with its colour 0 as the text attribute.
TEST(CurrentColorsTest, EveryBuiltInSetIsTheTablesSet) {
  for (int n = 1; n <= kColorSetCount; ++n) {
    const testing::ExpectedColorSet& expected = testing::expectedColorSets[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(colorSets[static_cast<std::size_t>(n - 1)].colors, expected.colors.colors) << "set " << n;
    EXPECT_EQ(colorSetNames[static_cast<std::size_t>(n - 1)], expected.name) << "set " << n;
  }
  platform::testing::TestPlatform test;
  platform::Screen screen(test.presenter, test.keys, test.clock, test.heap);
  CurrentColors colors(screen);
  // Has to come before the loop, whose first selection replaces the default.
  EXPECT_EQ(colors.currentColors(), testing::expectedColors(2)) << "\"Single color\" before any choice";
  for (int n = 1; n <= kColorSetCount; ++n) {
    colors.selectColorSet(n);
    EXPECT_EQ(colors.currentColors(), testing::expectedColors(n)) << "set " << n;
    EXPECT_EQ(screen.state().textAttr, testing::expectedColors(n)[0]) << "set " << n;
  }
}

}  // namespace
}  // namespace ui
