// A whole Platform over test doubles: a grid presenter, scripted keys on a
// virtual clock, a budget heap, given environment values, real files, and
// drives a test maps.
#pragma once

#include "platform/platform.h"
#include "platform/posix/posix_file_system.h"
#include "platform/testing/budget_heap.h"
#include "platform/testing/fixed_environment.h"
#include "platform/testing/grid_presenter.h"
#include "platform/testing/scripted_keys.h"
#include "platform/testing/virtual_clock.h"

namespace platform::testing {

struct TestPlatform {
  explicit TestPlatform(bool monochromeDisplay = false) : presenter(monochromeDisplay) {}

  GridPresenter presenter;
  VirtualClock clock;
  ScriptedKeys keys{clock};
  FixedEnvironment environment;
  BudgetHeap heap;
  posix::PosixFileSystem files;
  DriveMap drives;
  Platform platform{presenter, keys, clock, environment, heap, files, drives};
};

}  // namespace platform::testing
