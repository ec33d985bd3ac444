// Characters per second through the print engine to real ports: a job of
// 200 KB to a file, to /dev/null (both on LPT1 and on COM1), and to a
// pseudo-terminal set raw at 9600 baud on COM1 while a thread drains the
// other side. Reports chars_per_s; figures only, no goal.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "platform/ports/file_port.h"
#include "platform/ports/serial_port.h"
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
constexpr std::size_t kJobBytes = 200 * 1024;

// The benchmark has nobody to answer a prompt, so an attempt to block for a key throws
// TerminationRequested instead of hanging the run.
class NoKeys final : public platform::KeySource {
 public:
  bool keyWaiting() override { return false; }
  platform::PcKey waitForKey() override { throw platform::TerminationRequested(); }
};

// Each 80-byte stretch is 79 letters and a line feed. The letter follows the overall index, so
// lines do not start alike: byte 0 is 'A', byte 80 is 'C' (80 % 26 = 2). The 204,800 bytes make
// exactly 2,560 whole lines.
std::vector<std::uint8_t> jobBytes() {
  std::vector<std::uint8_t> bytes(kJobBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 80 == 79 ? '\n' : 'A' + i % 26);
  return bytes;
}

// Sends one job of kJobBytes through an engine on port `number` and
// reports characters per second.
void runJob(benchmark::State& state, int number, std::unique_ptr<platform::PrinterPort> printer) {
  // The order of these declarations matters: each object is built from ones above it, and
  // destruction runs in reverse, so the engine goes before what it was given.
  platform::testing::TestPlatform tp;
  platform::posix::SystemClock clock;
  NoKeys keys;
  platform::Screen screen{tp.presenter, keys, clock, tp.heap};
  ui::Keyboard keyboard{screen};
  ui::LineEditor lineEditor{screen, keyboard};
  platform::DosServices dos{tp.environment, clock, tp.files, tp.drives};
  const ui::ColorSet& colors = ui::colorSets[1];
  messages::MessageBox box{screen, keyboard, dos, colors};
  settings::Settings settings;
  // The same number picks the port in the settings and the slot mapped below; if the two differed,
  // the job would not go to `printer`.
  settings.port = static_cast<settings::PrinterPort>(number);
  printing::PrintEngineState engineState;
  printing::PrinterCodes codes{settings, engineState, box, tp.heap};
  printing::PrintEngine engine{screen, keyboard, lineEditor, colors, box, dos, clock, settings, codes, engineState, tp.ports};
  tp.ports.map(number, std::move(printer));
  const std::vector<std::uint8_t> bytes = jobBytes();
  for (auto _ : state) {
    // Opening and closing the print window are timed with the sending, so the rate is that of a
    // whole job.
    const auto before = Steady::now();
    engine.openPrintWindow();
    engine.sendText(bytes);
    engine.closePrintWindow();
    const double wall = std::chrono::duration<double>(Steady::now() - before).count();
    // The full job size is divided by the time even if the job failed, so the rate means something
    // only when "failed" is 0. A clean job of 2 seconds gives 102,400.
    state.counters["chars_per_s"] = static_cast<double>(bytes.size()) / wall;
    state.counters["failed"] = engineState.failed() ? 1 : 0;
  }
}

// mkstemp writes the chosen name over the X's, hence a writable array. It also creates the file,
// which reserves the name once the descriptor is closed.
std::string tempFile() {
  char name[] = "/tmp/qlb-throughput-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd >= 0) ::close(fd);
  return name;
}

void BM_File(benchmark::State& state) {
  const std::string path = tempFile();
  runJob(state, static_cast<int>(state.range(0)), std::make_unique<platform::ports::FilePort>(path));
  std::remove(path.c_str());
}
BENCHMARK(BM_File)->ArgName("port")->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_DevNull(benchmark::State& state) {
  runJob(state, static_cast<int>(state.range(0)), std::make_unique<platform::ports::FilePort>("/dev/null"));
}
BENCHMARK(BM_DevNull)->ArgName("port")->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// COM1 on the slave of a pseudo-terminal pair set raw at 9600 baud; a
// thread reads the master until the job is over.
void BM_Pty9600(benchmark::State& state) {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    state.SkipWithError("openpty failed");
    return;
  }
  // Raw mode turns off output processing. With line feeds expanded to CR LF, the 2,560 lines would
  // reach the master as 207,360 bytes instead of 204,800.
  termios modes{};
  ::tcgetattr(slave, &modes);
  ::cfmakeraw(&modes);
  ::cfsetispeed(&modes, B9600);
  ::cfsetospeed(&modes, B9600);
  ::tcsetattr(slave, TCSANOW, &modes);
  // The port gets the slave by path, while `slave` itself stays open until the end, so the master
  // sees no hang-up when the port closes its own descriptor.
  const std::string path = ::ttyname(slave);
  std::atomic<bool> done{false};
  std::atomic<std::size_t> received{0};
  // Without a reader the pseudo-terminal's small buffer would fill and stall the job. The 50 ms
  // poll limit lets the thread notice `done` even when no bytes arrive.
  std::thread reader([&] {
    std::vector<char> buffer(65536);
    while (!done.load()) {
      pollfd entry{master, POLLIN, 0};
      if (::poll(&entry, 1, 50) <= 0) continue;
      const ssize_t got = ::read(master, buffer.data(), buffer.size());
      if (got > 0) received += static_cast<std::size_t>(got);
    }
  });
  runJob(state, 4, std::make_unique<platform::ports::SerialPort>(path, platform::ports::SerialPort::Use::Serial));
  done = true;
  // The join comes before the count is reported and before `master` is closed, since the thread
  // uses both.
  reader.join();
  state.counters["received"] = static_cast<double>(received.load());
  ::close(slave);
  ::close(master);
}
BENCHMARK(BM_Pty9600)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
