// Test doubles for the defaults file's collaborators, and a rig that builds
// a DefaultsFile over the test platform with real files. Used by the tests
// and the fuzz target, so it needs nothing but the standard library.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "platform/platform.h"
#include "platform/posix/posix_file_system.h"
#include "platform/screen.h"
#include "platform/testing/budget_heap.h"
#include "platform/testing/faulty_file_system.h"
#include "platform/testing/fixed_environment.h"
#include "platform/testing/grid_presenter.h"
#include "platform/testing/virtual_clock.h"
#include "shell/defaults_file.h"
#include "ui/current_colors.h"
#include "ui/keyboard.h"

namespace shell::testing {

// The item counts of lists 1..17.
inline constexpr settings::defaults_format::ListBytes kItemCounts = {5, 6, 7, 5, 2, 11, 2, 1, 1, 2, 5, 18, 3, 4, 5, 5, 2};

// The pick lists' counts and remembered choices: every choice 1 but the
// printer's, 10, as at module initialisation.
class FakeChoices final : public RememberedChoices {
 public:
  FakeChoices() {
    choices.fill(1);
    choices[settings::defaults_format::kPrinterList - 1] = 10;
  }
  std::uint8_t itemCount(int list) const override { return counts[index(list)]; }
  std::uint8_t choice(int list) const override { return choices[index(list)]; }
  void setChoice(int list, std::uint8_t value) override { choices[index(list)] = value; }

  settings::defaults_format::ListBytes counts = kItemCounts;
  settings::defaults_format::ListBytes choices{};

 private:
  static std::size_t index(int list) { return static_cast<std::size_t>(list - 1); }
};

// The printer codes' part: for printer 1 a block whose first byte is 0xFF
// stands for a malformed one; outOfMemory refuses every block for printer 1.
class FakeCodes final : public CustomCodeStore {
 public:
  static constexpr std::uint8_t kMalformedMark = 0xFF;

  bool loadCustomCodes(std::uint8_t printerChoice, std::span<const std::uint8_t, 256> area) override {
    ++loads;
    if (printerChoice != settings::defaults_format::kConfiguredPrinter) return true;
    if (outOfMemory || area[0] == kMalformedMark) return false;
    std::copy(area.begin(), area.end(), block.begin());
    return true;
  }
  void storeCustomCodes(std::span<std::uint8_t, 256> area) override {
    ++stores;
    std::copy(block.begin(), block.end(), area.begin());
  }

  settings::defaults_format::CodeArea block{};
  bool outOfMemory = false;
  int loads = 0;
  int stores = 0;
};

// A key source that stands for the user at a message box: each time the
// program waits for a key it notes the text on row 21 of the screen shown
// (the box's text line) and answers Enter, or, once hungUp is set, throws
// platform::TerminationRequested as the terminal's keys do after a hang-up.
class MessageLog final : public platform::KeySource {
 public:
  explicit MessageLog(platform::testing::GridPresenter& presenter) : presenter_(presenter) {}
  bool keyWaiting() override { return false; }
  platform::PcKey waitForKey() override {
    std::string row;
    for (int column = 1; column <= platform::kScreenColumns; ++column)
      row += static_cast<char>(presenter_.shown().cells.at(21, column).character);
    const std::size_t first = row.find_first_not_of(" \xB3");
    const std::size_t last = row.find_last_not_of(" \xB3");
    texts.push_back(first == std::string::npos ? std::string() : row.substr(first, last - first + 1));
    if (hungUp) throw platform::TerminationRequested();
    return platform::PcKey{'\r', 0};
  }

  std::vector<std::string> texts;
  bool hungUp = false;

 private:
  platform::testing::GridPresenter& presenter_;
};

// A DefaultsFile with every collaborator, over real files through a
// fault-injecting file system. programPath starts empty; set it to a DOS-
// or host-form path of the program ("/tmp/x/qlb" makes "/tmp/x/qlb.def").
struct DefaultsRig {
  platform::testing::GridPresenter presenter;
  MessageLog messages{presenter};
  platform::testing::VirtualClock clock;
  platform::testing::FixedEnvironment environment;
  platform::testing::BudgetHeap heap;
  platform::posix::PosixFileSystem realFiles;
  platform::testing::FaultyFileSystem files{realFiles};
  platform::DriveMap drives;
  platform::DosServices dos{environment, clock, files, drives};
  platform::Screen screen{presenter, messages, clock, heap};
  ui::Keyboard keyboard{screen};
  ui::CurrentColors colors{screen};
  messages::MessageBox messageBox{screen, keyboard, dos, colors.currentColors()};
  FakeChoices choices;
  FakeCodes codes;
  std::array<std::uint8_t, settings::defaults_format::kDriveCount> driveDiskSizes{};
  std::string programPath;
  DefaultsFile defaults{dos, messageBox, colors, screen.state(), programPath, choices, codes, driveDiskSizes};
};

}  // namespace shell::testing
