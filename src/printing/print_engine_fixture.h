// The print engine over the test platform, with the simulated printer on
// every port, for the engine's and the print jobs' tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "messages/message_box.h"
#include "messages/testing/message_rig.h"
#include "platform/screen.h"
#include "platform/testing/screen_assertions.h"
#include "printing/print_engine.h"
#include "printing/printer_codes.h"
#include "settings/settings.h"

namespace printing::testing {

// Colour 0 of this set is what the print window is drawn in.
inline const ui::ColorSet kPrintColors{{0x1F, 0x21, 0x32, 0x43, 0x1E, 0x65, 0x2F, 0x4E, 0x18, 0x47}};
inline constexpr std::uint8_t kWindowAttr = 0x1F;

// Records the screen rows of the print window each time help is asked for,
// so a test sees the dialog while it waits.
class RecordingHelp final : public messages::HelpOpener {
 public:
  explicit RecordingHelp(const platform::Screen& screen) : screen_(screen) {}
  bool helpActive() const override { return false; }
  void showHelp(std::string_view topic) override {
    topics.emplace_back(topic);
    std::vector<std::string> rows;
    for (int row = 19; row <= 24; ++row) rows.push_back(platform::testing::rowText(screen_.image().cells, row, 18, 63));
    windows.push_back(rows);
  }
  std::vector<std::string> topics;
  std::vector<std::vector<std::string>> windows;

 private:
  const platform::Screen& screen_;
};

struct EngineFixture : messages::testing::ScreenRig {
  EngineFixture() { engine.setHelpOpener(&help); }

  platform::testing::SimulatedPrinter& printer(int port = 1) { return tp.printer(port); }
  // Keys typed at moments of virtual time (after the dialog has opened and
  // thrown away what was typed before it).
  void typeAt(std::uint64_t atMs, std::uint16_t code) {
    if (code >= 256)
      tp.keys.add(platform::PcKey{static_cast<std::uint8_t>(code - 256), 0}, atMs);
    else
      tp.keys.add(platform::PcKey{0, static_cast<std::uint8_t>(code)}, atMs);
  }
  std::string row(int r, int first = 1, int last = 80) const {
    return platform::testing::rowText(screen.image().cells, r, first, last);
  }

  messages::MessageBox box{screen, keyboard, dos, kPrintColors};
  settings::Settings settings;
  PrintEngineState state;
  PrinterCodes codes{settings, state, box, tp.heap};
  PrintEngine engine{screen, keyboard, lineEditor, kPrintColors, box, dos, tp.clock, settings, codes, state, tp.ports};
  RecordingHelp help{screen};
};

}  // namespace printing::testing
