// The print engine over the real ports: a serial line that cannot be opened,
// a pseudo-terminal standing for a serial printer whose reader stops, and
// commands behind a pipe port that read slowly, never end, or fail once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "platform/ports/pipe_port.h"
#include "platform/ports/serial_port.h"
#include "platform/terminal/pty_fixture.h"
#include "platform/testing/temp_directory.h"
#include "printing/print_engine.h"
#include "printing/print_engine_fixture.h"
#include "ui/key_codes.h"

namespace printing {
namespace {

using platform::ports::PipePort;
using platform::ports::SerialPort;
using platform::terminal::testing::Pty;
using testing::EngineFixture;

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The engine with a real port on LPT1 or COM1.
struct RealPortEngine : EngineFixture {
  void onLpt1(std::unique_ptr<platform::PrinterPort> port) {
    tp.ports.map(1, std::move(port));
    settings.port = settings::PrinterPort::Lpt1;
  }
  void onCom1(std::unique_ptr<platform::PrinterPort> port) {
    tp.ports.map(4, std::move(port));
    settings.port = settings::PrinterPort::Com1;
  }
  // The first line of the error dialog each time F1 was pressed in it.
  std::string dialogLine(std::size_t time) const {
    return help.windows.at(time).at(1).substr(2, 20);
  }
  platform::testing::TempDirectory temp;
};

TEST(RealSerialLine, ALineThatCannotBeOpenedIsAPrinterErrorAtOnce) {
  RealPortEngine f;
  f.onCom1(std::make_unique<SerialPort>("/dev/ttyUSB-qlb-none", SerialPort::Use::Serial));
  f.typeAt(5000, ui::kF1);
  f.typeAt(5010, ui::kEsc);
  f.engine.openPrintWindow();
  f.engine.sendByte('X');
  ASSERT_EQ(f.help.topics, std::vector<std::string>{"PErr"}) << "the dialog, not the wait";
  EXPECT_EQ(f.dialogLine(0), "Printer error       ");
  f.engine.closePrintWindow();
}

// The printer stops reading: the line fills and the engine waits for it
// (until Esc here) instead of failing the byte it cannot write.
TEST(RealSerialLine, APrinterThatStopsReadingKeepsTheEngineWaiting) {
  Pty printer(25, 80, Pty::Reading::ByHand);
  RealPortEngine f;
  f.onCom1(std::make_unique<SerialPort>(ptsname(printer.master()), SerialPort::Use::Serial));
  f.typeAt(3000, ui::kEsc);
  f.typeAt(3010, ui::kF1);
  f.typeAt(3020, ui::kEsc);
  f.engine.openPrintWindow();
  f.engine.sendText(std::string(255, 'x'));
  for (int i = 0; i < 2000 && !f.state.failed(); ++i) f.engine.sendText(std::string(100, 'y'));
  ASSERT_EQ(f.help.windows.size(), 1u);
  EXPECT_EQ(f.dialogLine(0), "Escape pressed      ");
  EXPECT_EQ(f.help.windows[0][3].substr(2, 22), "Press <F10> to resume.");
  f.engine.closePrintWindow();
}

// A command that reads only after a while: the engine waits for it with
// the indicator, reading keys, and every byte reaches it.
TEST(RealPipe, ASlowCommandIsWaitedForWithTheIndicatorAndGetsEveryByte) {
  RealPortEngine f;
  const std::string out = f.temp.file("out");
  f.onLpt1(std::make_unique<PipePort>("sleep 1; cat > '" + out + "'"));
  f.typeAt(1500, ui::kF1);
  const std::string job(832, 'L');
  f.engine.openPrintWindow();
  f.engine.sendText(job);
  f.engine.closePrintWindow();
  ASSERT_EQ(f.help.topics, std::vector<std::string>{"Prin"});
  EXPECT_EQ(f.help.windows[0][3].substr(13, 19), kWaitingText);
  EXPECT_EQ(contentOf(out), job);
  EXPECT_FALSE(f.box.errorShown);
}

// A command that never ends: Esc, then Esc in the dialog, ends it, and the
// user, who has just answered, gets no second box.
TEST(RealPipe, EscEndsACommandThatNeverEnds) {
  RealPortEngine f;
  f.onLpt1(std::make_unique<PipePort>("sleep 100"));
  f.typeAt(2000, ui::kEsc);
  f.typeAt(2010, ui::kF1);
  f.typeAt(2020, ui::kEsc);
  f.typeAt(2030, ui::kEnter);  // for a box, should one come
  f.engine.openPrintWindow();
  f.engine.sendText("label");
  const auto before = std::chrono::steady_clock::now();
  f.engine.closePrintWindow();
  ASSERT_EQ(f.help.windows.size(), 1u);
  EXPECT_EQ(f.dialogLine(0), "Escape pressed      ");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  EXPECT_FALSE(f.box.errorShown);
}

// A command that has exited is started again for the retry: F10 after
// "Printer error" prints the job through the new one.
TEST(RealPipe, F10AfterACommandHasExitedStartsItAgain) {
  RealPortEngine f;
  const std::string out = f.temp.file("out");
  const std::string once = f.temp.file("once");
  f.onLpt1(std::make_unique<PipePort>("if [ -e '" + once + "' ]; then cat > '" + out + "'; else touch '" + once +
                                      "'; exit 1; fi"));
  f.typeAt(10, ui::kF1);
  f.typeAt(20, ui::kF10);
  f.engine.openPrintWindow();
  for (int i = 0; i < 200 && !std::ifstream(once).good(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  f.engine.sendText("the label");
  f.engine.closePrintWindow();
  ASSERT_EQ(f.help.windows.size(), 1u);
  EXPECT_EQ(f.dialogLine(0), "Printer error       ");
  EXPECT_FALSE(f.state.failed());
  EXPECT_EQ(contentOf(out), "the label");
  EXPECT_FALSE(f.box.errorShown);
}

}  // namespace
}  // namespace printing
