// A whole Platform over test doubles: a grid presenter, scripted keys on a
// virtual clock, a budget heap, given environment values, real files,
// drives a test maps, and a simulated printer on each of the five ports.
#pragma once

#include <array>
#include <memory>

#include "platform/platform.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/budget_heap.h"
#include "platform/testing/fixed_environment.h"
#include "platform/testing/grid_presenter.h"
#include "platform/testing/scripted_keys.h"
#include "platform/testing/simulated_printer.h"
#include "platform/testing/virtual_clock.h"

namespace platform::testing {

struct TestPlatform {
  explicit TestPlatform(bool monochromeDisplay = false) : presenter(monochromeDisplay) {
    for (int number = 1; number <= PortMap::kPorts; ++number) {
      auto printer = std::make_unique<SimulatedPrinter>(clock);
      printers[number - 1] = printer.get();
      ports.map(number, std::move(printer));
    }
  }

  // The simulated printer on port number 1..5 (LPT1..COM2), until a test
  // maps another port there.
  SimulatedPrinter& printer(int number) { return *printers.at(number - 1); }

  GridPresenter presenter;
  VirtualClock clock;
  ScriptedKeys keys{clock};
  FixedEnvironment environment;
  BudgetHeap heap;
  posix::PosixFileSystem files;
  DriveMap drives;
  PortMap ports;
  std::array<SimulatedPrinter*, PortMap::kPorts> printers{};
  Platform platform{presenter, keys, clock, environment, heap, files, drives, ports};
};

}  // namespace platform::testing
