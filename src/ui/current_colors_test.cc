#include "ui/current_colors.h"

#include <gtest/gtest.h>

#include "platform/testing/test_platform.h"

namespace ui {
namespace {

TEST(CurrentColorsTest, SelectColorSetMakesColourZeroTheTextAttribute) {
  platform::testing::TestPlatform test;
  platform::Screen screen(test.presenter, test.keys, test.clock, test.heap);
  CurrentColors colors(screen);
  EXPECT_EQ(colors.colorSetChoice(), kSingleColorSet);
  const ColorSet& seen = colors.currentColors();
  colors.selectColorSet(3);
  EXPECT_EQ(colors.colorSetChoice(), 3);
  EXPECT_EQ(seen[1], 0x1E) << "the reference follows the set in force";
  EXPECT_EQ(screen.state().textAttr, 0x71);
  colors.selectColorSet(6);
  EXPECT_EQ(colors.colorSetChoice(), 3);
  EXPECT_EQ(seen[1], 0x1E);
}

}  // namespace
}  // namespace ui
