// A print job that waits 10 seconds of real time for a busy printer on
// LPT1, over the system clock: reports the CPU time the wait used, as a
// share of one core (the goal is under 5%). The printer answers busy
// (selected, not "not busy") until its 10 seconds are up, then takes the byte.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>

#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "platform/posix/system_clock.h"
#include "platform/printer_port.h"
#include "platform/screen.h"
#include "platform/testing/test_platform.h"
#include "printing/print_engine.h"
#include "printing/printer_codes.h"
#include "ui/color_sets.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"

namespace {

using Steady = std::chrono::steady_clock;

// The busy period is a deadline fixed at construction, not at the first status call, so a printer
// has to be created right before the job that is to wait for it.
class BusyPrinter final : public platform::PrinterPort {
 public:
  explicit BusyPrinter(Steady::duration busy) : readyAt_(Steady::now() + busy) {}
  void startJob() override {}
  bool endJob() override { return true; }
  std::uint8_t status() override {
    return Steady::now() < readyAt_ ? platform::printer_status::kBusy : platform::printer_status::kReady;
  }
  // Initialising answers like status(), so it reports busy as well until the deadline and cannot
  // cut the wait short.
  std::uint8_t initialise() override { return status(); }
  // Accepts a byte at any time without looking at the deadline; the wait therefore comes from the
  // engine heeding the status.
  std::uint8_t print(std::uint8_t) override { return platform::printer_status::kReady; }
  std::uint8_t lineStatus() override { return platform::line_status::kTransmitterEmpty; }
  std::uint8_t receive(std::uint8_t& character) override {
    character = 0;
    return platform::line_status::kTimeOut;
  }
  std::uint8_t send(std::uint8_t) override { return platform::line_status::kTransmitterEmpty; }

 private:
  Steady::time_point readyAt_;
};

// No key is ever typed.
class NoKeys final : public platform::KeySource {
 public:
  bool keyWaiting() override { return false; }
  platform::PcKey waitForKey() override { throw platform::TerminationRequested(); }
};

// User plus system time of the whole process, all threads included. A timeval of 1 s and 250,000
// µs counts as 1.25.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_WaitTenSecondsOnABusyPrinter(benchmark::State& state) {
  platform::testing::TestPlatform tp;
  platform::posix::SystemClock clock;
  NoKeys keys;
  platform::Screen screen{tp.presenter, keys, clock, tp.heap};
  ui::Keyboard keyboard{screen};
  ui::LineEditor lineEditor{screen, keyboard};
  platform::DosServices dos{tp.environment, clock, tp.files, tp.drives};
  const ui::ColorSet& colors = ui::colorSets[1];
  messages::MessageBox box{screen, keyboard, dos, colors};
  // The settings keep their defaults, so the default port has to be number 1, the slot the busy
  // printer is mapped to below.
  settings::Settings settings;
  printing::PrintEngineState engineState;
  printing::PrinterCodes codes{settings, engineState, box, tp.heap};
  printing::PrintEngine engine{screen, keyboard, lineEditor, colors, box, dos, clock, settings, codes, engineState, tp.ports};
  for (auto _ : state) {
    // Each iteration needs a new printer, because the deadline of a used one has passed and the
    // job would not wait at all.
    tp.ports.map(1, std::make_unique<BusyPrinter>(std::chrono::seconds(10)));
    // CPU time is read first here and last below, so its interval encloses the wall interval and
    // the share errs on the high side.
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = Steady::now();
    engine.openPrintWindow();
    engine.sendByte('X');
    engine.closePrintWindow();
    const double wall = std::chrono::duration<double>(Steady::now() - wallBefore).count();
    const double cpu = cpuSeconds() - cpuBefore;
    state.counters["wall_s"] = wall;
    state.counters["cpu_s"] = cpu;
    // For example, 0.5 s of CPU over 10 s of wall time gives 5, the limit of the goal. The figure
    // is only reported, not checked.
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
  }
}
// One iteration already lasts about ten seconds. Real time is used because a job that mostly
// sleeps would show next to nothing in CPU time.
BENCHMARK(BM_WaitTenSecondsOnABusyPrinter)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
