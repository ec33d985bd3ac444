/*
 * Checks that choices already in the lists when they are registered reach the matching settings,
 * and that invalid ones fall back to item 1.
 */
#include "shell/pick_list_settings.h"

#include <gtest/gtest.h>

#include "platform/testing/test_platform.h"
#include "ui/testing/expected_color_sets.h"

namespace shell {
namespace {

TEST(RegisterPickListsTest, TheChoicesOfListsSevenAndTenToFourteenBecomeTheSettings) {
  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  ui::Keyboard keyboard{screen};
  ui::PickLists lists{screen, keyboard, ui::testing::expectedColors(2)};
  // As a defaults file would have left them.
  const std::pair<int, std::uint8_t> choices[] = {{7, 2}, {10, 2}, {11, 4}, {12, 1}, {13, 3}, {14, 4}, {1, 5}};
  // Set before the call, because registration has to carry these choices over rather than reset
  // them. List 1 is among them although it feeds no setting.
  for (auto [k, c] : choices) lists.list(k).choice = c;
  settings::Settings s;
  registerPickLists(lists, s);
  // Choice 2 is not item 1, so the flag turns false.
  EXPECT_FALSE(s.showFileNames);
  EXPECT_EQ(s.labelSize, settings::LabelSize::ThreeHalfInch);
  EXPECT_EQ(s.port, settings::PrinterPort::Com1);
  EXPECT_EQ(s.printer, settings::kConfiguredPrinter);
  EXPECT_EQ(s.labelFormat, settings::LabelFormat::SingleDatedColumn);
  EXPECT_EQ(s.sortMethod, settings::SortMethod::Unsorted);

  lists.list(12).choice = 19;  // out of range: the first item
  lists.list(14).choice = 0;
  // Registering again overwrites the same settings: sortMethod goes from item 4 back to item 1.
  registerPickLists(lists, s);
  EXPECT_EQ(s.printer, 1);
  EXPECT_EQ(s.sortMethod, settings::SortMethod::ByName);
}

}  // namespace
}  // namespace shell
