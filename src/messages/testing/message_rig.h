// The screen, keyboard and DOS services over the test platform, and a
// message box over them, for the tests of the modules that show messages.
// Header-only and free of GoogleTest, so fuzzers and benchmarks use it too.
#pragma once

#include <cstdint>
#include <string>

#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "platform/screen.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/test_platform.h"
#include "ui/color_sets.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/testing/expected_color_sets.h"

namespace messages::testing {

// The test platform and over it the screen, keyboard and line editor and the
// DOS services, their files through a FaultyFileSystem that forwards every
// call until a test makes one fail. Everything lives as long as the rig.
struct ScreenRig {
  // The screen reads keys, which must outlive the rig; without it, the test
  // platform's scripted keys.
  explicit ScreenRig(platform::KeySource* keys = nullptr)
      : screen(tp.presenter, keys != nullptr ? *keys : static_cast<platform::KeySource&>(tp.keys), tp.clock, tp.heap) {}
  ScreenRig(const ScreenRig&) = delete;
  ScreenRig& operator=(const ScreenRig&) = delete;

  // Every cell in attribute different from its neighbours, so a wrong
  // restore shows; then text attribute 0x2C and the normal cursor.
  void paintPattern(std::uint8_t attribute) {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        screen.fastWrite(std::string(1, static_cast<char>('a' + (row * 7 + column) % 26)), row, column, attribute);
    screen.state().textAttr = 0x2C;
    screen.normalCursor();
  }

  platform::testing::TestPlatform tp;
  platform::testing::FaultyFileSystem faultyFiles{tp.files};
  platform::Screen screen;
  ui::Keyboard keyboard{screen};
  ui::LineEditor lineEditor{screen, keyboard};
  platform::DosServices dos{tp.environment, tp.clock, faultyFiles, tp.drives};
};

// The screen rig with colour set 3, the blue one (colour 0 0x71 for the
// main screen, colour 9 0x47 for message boxes), and a message box.
struct MessageRig : ScreenRig {
  using ScreenRig::ScreenRig;

  ui::ColorSet colors = ui::testing::expectedColors(3);
  MessageBox box{screen, keyboard, dos, colors};
};

}  // namespace messages::testing
