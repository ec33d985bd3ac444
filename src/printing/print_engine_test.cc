/*
 * Runs the print engine against simulated printers on a virtual clock. Keys and printer changes
 * are scheduled ahead at given milliseconds, the engine calls then run through them, and the test
 * checks the printer's record, the shared PrintEngineState and the screen. The engine does not
 * return while its error dialog is open, so a test that expects a dialog must queue the answer
 * beforehand. An F1 queued before that answer makes the fixture's help recorder copy the window
 * rows, which is how the dialog's text is seen. Tests that need the screen during a wait put
 * WatchedPort between the engine and the printer.
 */
#include "printing/print_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "printing/print_engine_fixture.h"
#include "ui/key_codes.h"

namespace printing {
namespace {

using platform::testing::rowShows;
using platform::testing::SimulatedPrinter;
using testing::EngineFixture;
using testing::kWindowAttr;

// With the window attribute 0x1F this gives 0x9F: the same colours with the text-mode blink bit
// set.
constexpr std::uint8_t kBlinking = kWindowAttr | 0x80;

// A port that forwards to a simulated printer and notes, at every status
// request, what row 22 of the print window shows and in which attribute.
class WatchedPort final : public platform::PrinterPort {
 public:
  // Owns neither object; both must stay alive for as long as the engine may call this port.
  WatchedPort(SimulatedPrinter& printer, const platform::Screen& screen) : printer_(printer), screen_(screen) {}
  void startJob() override { printer_.startJob(); }
  bool endJob() override { return printer_.endJob(); }
  // The engine waits here at the end of a job, and in status or lineStatus before a byte. All
  // three therefore look at the screen before they forward the call; a wait that asked through
  // some other call would go unseen.
  bool handingOver() override {
    look();
    return printer_.handingOver();
  }
  void dropPending() override { printer_.dropPending(); }
  std::uint8_t status() override {
    look();
    return printer_.status();
  }
  std::uint8_t initialise() override { return printer_.initialise(); }
  std::uint8_t print(std::uint8_t byte) override { return printer_.print(byte); }
  std::uint8_t lineStatus() override {
    look();
    return printer_.lineStatus();
  }
  std::uint8_t receive(std::uint8_t& character) override { return printer_.receive(character); }
  std::uint8_t send(std::uint8_t byte) override { return printer_.send(byte); }

  bool sawIndicator() const { return sawIndicator_; }
  bool sawBlinking() const { return sawBlinking_; }

 private:
  // The waiting text is 19 characters long and sits centred between the borders, so it fills
  // columns 31 to 49. Both flags latch: a later blanking of the row does not clear them, so they
  // can be checked after the wait is over. The attribute is read from the first cell only.
  void look() {
    const platform::CellGrid& cells = screen_.image().cells;
    if (platform::testing::rowText(cells, 22, 31, 49) == kWaitingText) {
      sawIndicator_ = true;
      if (cells.at(22, 31).attribute == kBlinking) sawBlinking_ = true;
    }
  }
  SimulatedPrinter& printer_;
  const platform::Screen& screen_;
  bool sawIndicator_ = false;
  bool sawBlinking_ = false;
};

// The engine on LPT2, watched.
struct WatchedEngine : EngineFixture {
  WatchedEngine() {
    // The port map takes ownership of the port, so the raw pointer is fetched before the move and
    // stays good only while port 2 keeps this mapping.
    auto port = std::make_unique<WatchedPort>(simulated, screen);
    watched = port.get();
    tp.ports.map(2, std::move(port));
    settings.port = settings::PrinterPort::Lpt2;
  }
  // Shares the fixture's virtual clock, so busy times and key times are on one scale. As a member
  // of the derived struct it is destroyed before the base that holds the port, so WatchedPort must
  // not use its printer in a destructor.
  SimulatedPrinter simulated{tp.clock};
  WatchedPort* watched = nullptr;
};

// -- The print window ---------------------------------------------------------

TEST(PrintWindow, FramedOverRowsNineteenToTwentyFourAndPutBack) {
  EngineFixture f;
  // Fills all 2000 cells, so that both an overwritten neighbour and a cell not put back would show
  // up.
  f.screen.fastWrite(std::string(80 * 25, '#'), 1, 1, 0x07);
  const platform::CellGrid before = f.screen.image().cells;
  f.engine.openPrintWindow();
  // Columns 18 to 63 are 46 cells: two border characters and 44 between them.
  EXPECT_EQ(f.row(19, 18, 63), "\xD5" + std::string(44, '\xCD') + "\xB8");
  EXPECT_EQ(f.row(24, 18, 63), "\xD4" + std::string(44, '\xCD') + "\xBE");
  EXPECT_EQ(f.row(20, 18, 63), "\xB3" + std::string(44, ' ') + "\xB3");
  EXPECT_TRUE(rowShows(f.screen.image().cells, 21, 18, "\xB3      Press Esc to interrupt printing       \xB3", kWindowAttr));
  EXPECT_EQ(f.row(21, 1, 17), std::string(17, '#'));
  EXPECT_EQ(f.printer().jobsStarted(), 1);
  f.engine.closePrintWindow();
  EXPECT_TRUE(platform::testing::sameCells(f.screen.image().cells, before));
  EXPECT_EQ(f.printer().jobsEnded(), 1);
}

TEST(PrintWindow, WithoutMemoryForTheWindowPrintingGoesOn) {
  EngineFixture f;
  // With no heap budget the saved cells cannot be stored, so the window must not be drawn at all:
  // nothing could put the screen back. Row 21 staying full of # proves that.
  f.tp.heap.setBudget(0);
  f.screen.fastWrite(std::string(80 * 25, '#'), 1, 1, 0x07);
  f.engine.openPrintWindow();
  f.engine.sendText("AB");
  f.engine.closePrintWindow();
  EXPECT_EQ(f.row(21), std::string(80, '#'));
  EXPECT_EQ(f.printer().outputText(), "AB");
}

TEST(PrintWindow, AJobWhosePortReportsLostOutputSaysPrinterError) {
  EngineFixture f;
  // Every byte is accepted and only endJob reports the loss, so printError stays None and
  // closePrintWindow is the one place where the user can learn of it.
  f.printer().setJobResult(false);
  f.typeAt(10, ui::kEnter);
  f.engine.openPrintWindow();
  f.engine.sendText("A");
  f.engine.closePrintWindow();
  EXPECT_TRUE(f.box.errorShown);
}

// -- Parallel status ------------------------------------------------------------

// Before the byte: ready prints, busy waits, anything else is a failure
// reported by the dialog (answered here with Esc, after F1 shows it).
TEST(ParallelStatus, BeforeTheByte) {
  struct Case {
    std::uint8_t status;
    bool printed;            // without the dialog
    const char* dialogText;  // else the dialog's first line
  };
  // A clear 0x80 bit means busy, so 0x10 and 0x00 cost one waiting pass and then print. Of the
  // rest, 0x80 and 0x88 lack 0x10 and read off line, even with the error bit 0x08 in 0x88; 0xB0
  // has 0x20 for paper; 0x98 is left as a plain error. The extra bits 0x40 in 0xD0 and 0x01 in
  // 0x91 do not hold the byte back.
  const std::vector<Case> cases = {
      {0x90, true, nullptr},  {0x10, true, nullptr},  {0x00, true, nullptr},
      {0x80, false, "Printer off line"}, {0xB0, false, "Printer out of paper"}, {0x98, false, "Printer error"},
      {0xD0, true, nullptr},  {0x91, true, nullptr},  {0x88, false, "Printer off line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "status 0x" << std::hex << int(c.status));
    EngineFixture f;
    f.printer().scriptStatus({c.status});  // then ready
    // In the cases that print, the byte is gone before these keys fall due: a busy pass sleeps 5
    // ms and the next one finds the printer ready. That is why no help window is recorded for
    // them.
    f.typeAt(10, ui::kF1);
    f.typeAt(20, ui::kEsc);
    f.engine.openPrintWindow();
    f.engine.sendByte('X');
    if (c.printed) {
      EXPECT_EQ(f.printer().outputText(), "X");
      EXPECT_FALSE(f.state.failed());
      EXPECT_TRUE(f.help.windows.empty());
    } else {
      EXPECT_EQ(f.printer().outputText(), "");
      ASSERT_EQ(f.help.windows.size(), 1u);
      EXPECT_EQ(f.help.topics[0], kPrintErrorHelpTopic);
      const std::string first(c.dialogText);
      // The recorded rows start at screen row 19, so index 1 is row 20. Border, space, 43
      // characters of text and padding, and border make up the 46 columns.
      EXPECT_EQ(f.help.windows[0][1], "\xB3 " + first + std::string(43 - first.size(), ' ') + "\xB3");
      EXPECT_EQ(f.help.windows[0][2], "\xB3 Press <Esc> to cancel." + std::string(21, ' ') + "\xB3");
      EXPECT_EQ(f.help.windows[0][3], "\xB3 Press <F10> to resume." + std::string(21, ' ') + "\xB3");
      EXPECT_EQ(f.help.windows[0][4], "\xB3 Or enter starting label/page number:       \xB3");
      EXPECT_TRUE(f.state.failed());
      EXPECT_EQ(f.state.resumeNumber, 0);
      // The dialog is gone: the plain window is back.
      EXPECT_EQ(f.row(21, 19, 62), "      Press Esc to interrupt printing       ");
    }
    f.engine.closePrintWindow();
  }
}

// After the byte: acknowledge and time-out do not decide delivery; a byte
// not taken in time (the time-out bit on an error) reads "Printer timeout".
TEST(ParallelStatus, AfterTheByte) {
  struct Case {
    std::uint8_t answer;
    PrintErrorKind kind;
  };
  // 0x18 and 0x19 differ only in the time-out bit 0x01, which turns Failed into TimedOut. In 0x11
  // that bit stands without an error and is ignored, and in 0x01 the missing 0x10 is decided
  // first, giving OffLine. 0x00, which means waiting before the byte, is a failure after it.
  const std::vector<Case> cases = {
      {0x10, PrintErrorKind::None},     {0x90, PrintErrorKind::None},    {0xD0, PrintErrorKind::None},
      {0x11, PrintErrorKind::None},     {0x18, PrintErrorKind::Failed},  {0x00, PrintErrorKind::OffLine},
      {0xB0, PrintErrorKind::OutOfPaper}, {0x19, PrintErrorKind::TimedOut}, {0x01, PrintErrorKind::OffLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "answer 0x" << std::hex << int(c.answer));
    EngineFixture f;
    f.printer().scriptPrintStatus({c.answer});
    f.typeAt(10, ui::kF1);
    f.typeAt(20, ui::kEsc);
    f.engine.openPrintWindow();
    f.engine.sendByte('X');
    EXPECT_EQ(f.state.printError, c.kind);
    if (c.kind != PrintErrorKind::None) {
      ASSERT_EQ(f.help.windows.size(), 1u);
      EXPECT_EQ(f.help.windows[0][1].substr(2, printErrorText(c.kind).size()), printErrorText(c.kind));
    }
    EXPECT_EQ(f.printer().printCalls(), 1) << "a failure is never retried silently";
  }
}

TEST(ParallelStatus, NothingIsSentOncePrintErrorIsSet) {
  EngineFixture f;
  f.state.printError = PrintErrorKind::Escape;
  // No status call at all shows that printError is tested before the port is asked, for the text
  // and for the new line that would follow it.
  f.engine.sendText("ABC", true);
  EXPECT_EQ(f.printer().statusCalls(), 0);
  EXPECT_EQ(f.printer().outputText(), "");
}

// -- Waiting ----------------------------------------------------------------------

TEST(Waiting, IndicatorAfterOneSecondBlinkingThenBlanked) {
  struct Case {
    std::uint64_t busyMs;
    bool indicator;
  };
  // 990 and 1100 lie on either side of kWaitingIndicatorMs, with enough room for the 5 ms steps in
  // which the engine looks.
  const std::vector<Case> cases = {{0, false}, {300, false}, {990, false}, {1100, true}, {5000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.busyMs);
    WatchedEngine f;
    f.simulated.busyFor(c.busyMs);
    f.engine.openPrintWindow();
    f.engine.sendByte('X');
    EXPECT_EQ(f.simulated.outputText(), "X");
    EXPECT_GE(f.simulated.outputTimes().at(0), c.busyMs);
    EXPECT_EQ(f.watched->sawIndicator(), c.indicator);
    EXPECT_EQ(f.watched->sawBlinking(), c.indicator);
    EXPECT_TRUE(rowShows(f.screen.image().cells, 22, 19, std::string(44, ' '), kWindowAttr)) << "blanked";
    // The engine slept between looks instead of polling flat out.
    if (c.busyMs > 0) {
      // One look for each 5 ms sleep plus a few at the ends: 300 ms of waiting allows at most 63
      // status calls.
      EXPECT_LE(f.simulated.statusCalls(), static_cast<int>(c.busyMs / kWaitPollMs) + 3);
    }
  }
}

// The deadline past midnight is 1000 ms after midnight; read before
// midnight, the time of day has passed it, so the indicator comes at once.
TEST(Waiting, DeadlinePastMidnightBecomesOneSecondAfterMidnight) {
  WatchedEngine f;
  f.tp.clock.set(platform::DateTime{1990, 1, 1, 1, 23, 59, 59, 50});
  // The printer is busy for a tenth of the usual second, so only the wrapped deadline can bring
  // the indicator up.
  f.simulated.busyFor(100);
  f.engine.openPrintWindow();
  f.engine.sendByte('X');
  EXPECT_TRUE(f.watched->sawIndicator());
}

TEST(Waiting, BusyAndOffLineWaitsWithTheIndicatorUntilEsc) {
  WatchedEngine f;
  // Both busy and not selected. Busy has to be tested first, or the off-line dialog would open at
  // once instead of the wait that Esc ends here.
  f.simulated.setStatus(0x00);
  f.typeAt(3000, ui::kEsc);
  f.typeAt(3010, ui::kEsc);  // in the dialog
  f.engine.openPrintWindow();
  f.engine.sendByte('X');
  EXPECT_TRUE(f.watched->sawIndicator());
  EXPECT_EQ(f.state.printError, PrintErrorKind::Escape);
  EXPECT_EQ(f.simulated.outputText(), "");
}

TEST(Waiting, F1WhileWaitingOpensHelpOnPrin) {
  EngineFixture f;
  f.printer().busyFor(2000);
  f.typeAt(500, ui::kF1);
  f.engine.openPrintWindow();
  f.engine.sendByte('X');
  EXPECT_EQ(f.help.topics, std::vector<std::string>{"Prin"});
  EXPECT_EQ(f.printer().outputText(), "X");
}

// -- Esc and the dialog ---------------------------------------------------------

TEST(EscapeAndResume, F10ResumesWithThePendingByteNoneLostOrDoubled) {
  EngineFixture f;
  // Makes the printer busy once C has been taken, so D is the byte pending when Esc arrives. After
  // F10 at 700 ms the printer is still busy, and the engine goes back to waiting with that same D.
  f.printer().onByte([&](std::size_t count, std::uint8_t) {
    if (count == 3) f.printer().busyFor(2000);
  });
  f.typeAt(500, ui::kEsc);
  f.typeAt(600, ui::kF1);
  f.typeAt(700, ui::kF10);
  f.engine.openPrintWindow();
  f.engine.sendText("ABCDEF");
  f.engine.closePrintWindow();
  EXPECT_EQ(f.printer().outputText(), "ABCDEF");
  EXPECT_FALSE(f.state.failed());
  ASSERT_EQ(f.help.windows.size(), 1u);
  EXPECT_EQ(f.help.windows[0][1].substr(2, 14), "Escape pressed");
}

TEST(EscapeAndResume, F10OnAPrinterStillOffLineBringsTheDialogBack) {
  EngineFixture f;
  // Each F10 reads the status afresh: off line, off line again, then ready. That accounts for the
  // three status calls and for the two F10 keys.
  f.printer().scriptStatus({0x80, 0x80});
  f.typeAt(10, ui::kF10);
  f.typeAt(20, ui::kF10);
  f.engine.openPrintWindow();
  f.engine.sendByte('X');
  EXPECT_EQ(f.printer().outputText(), "X");
  EXPECT_EQ(f.printer().statusCalls(), 3);
}

// Empty, 0 and above highestNumber beep and keep the dialog; a number in
// range becomes resumeNumber and printError stays set.
TEST(ErrorDialog, RefusedAndAcceptedNumbers) {
  struct Case {
    std::vector<std::uint16_t> keys;
    int beeps;
    std::uint16_t resume;
  };
  const std::uint16_t bs = ui::kBackspace;
  const auto ch = ui::charKey;
  // Refused text stays in the field, so the cases that go on to a valid number must erase it
  // first, with two backspaces for "-1". The limit is inclusive: 4 is accepted and 5 is not. A
  // leading space before 2 does no harm. Esc after a refusal leaves resumeNumber at 0.
  const std::vector<Case> cases = {
      {{ui::kEnter, ch('3'), ui::kEnter}, 1, 3},
      {{ch('0'), ui::kEnter, bs, ch('4'), ui::kEnter}, 1, 4},
      {{ch('5'), ui::kEnter, bs, ch('1'), ui::kEnter}, 1, 1},
      {{ch('-'), ch('1'), ui::kEnter, bs, bs, ch(' '), ch('2'), ui::kEnter}, 1, 2},
      {{ch('x'), ui::kEnter, ui::kEsc}, 1, 0},
      {{ch('9'), ch('9'), ch('9'), ui::kEnter, ui::kEsc}, 1, 0},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    f.state.highestNumber = 4;
    f.printer().scriptStatus({0xB0});
    std::uint64_t at = 10;
    // The first key falls at 20 ms, after the dialog has opened and discarded earlier typing; a
    // key due at 0 could be lost.
    for (std::uint16_t key : c.keys) f.typeAt(at += 10, key);
    f.engine.openPrintWindow();
    f.engine.sendByte('X');
    EXPECT_EQ(f.tp.presenter.bells(), c.beeps);
    EXPECT_EQ(f.state.resumeNumber, c.resume);
    // The answer changes resumeNumber only; the original reason stays in printError and keeps
    // further bytes from being sent.
    EXPECT_EQ(f.state.printError, PrintErrorKind::OutOfPaper);
    EXPECT_EQ(f.printer().outputText(), "");
  }
}

// -- Serial ports ------------------------------------------------------------------

TEST(Serial, XoffHoldsTheOutputWithTheIndicatorUntilXon) {
  EngineFixture f;
  f.settings.port = settings::PrinterPort::Com1;
  SimulatedPrinter& com1 = f.printer(4);
  // XOFF (0x13) arrives right after B, so C, at index 2 of the output times, is the first byte
  // held back.
  com1.onByte([&](std::size_t count, std::uint8_t) {
    if (count == 2) {
      com1.sendAfter(0, 0x13);
      com1.sendAfter(3000, 0x91);  // XON with the top bit set
    }
  });
  f.engine.openPrintWindow();
  f.engine.sendText("ABCD");
  EXPECT_EQ(com1.outputText(), "ABCD");
  EXPECT_GE(com1.outputTimes().at(2), 3000u);
  EXPECT_EQ(f.printer(1).statusCalls(), 0) << "the parallel side is not asked";
}

TEST(Serial, AFullTransmitterHoldsTheByteUntilItEmpties) {
  EngineFixture f;
  f.settings.port = settings::PrinterPort::Com2;
  SimulatedPrinter& com2 = f.printer(5);
  com2.scriptLineStatus({0x00, 0x00, 0x00});
  // No print window is opened first: sendByte works outside a job as well. Three passes find the
  // transmitter full and the fourth sends, hence four line status calls.
  f.engine.sendByte('Z');
  EXPECT_EQ(com2.outputText(), "Z");
  EXPECT_EQ(com2.lineStatusCalls(), 4);
}

TEST(Serial, LineErrorsAndSendTimeOutArePrinterErrors) {
  struct Case {
    std::uint8_t receiveErrors;  // with a character received first; 0: none
    std::uint8_t sendAnswer;
  };
  // The first three rows pair a received line error with a send answer that would have succeeded,
  // so the empty output shows that the error stops the byte before it is sent. The last row
  // receives nothing and fails on the send answer itself, where 0xE0 is 0x60 with the time-out bit
  // 0x80 added.
  const std::vector<Case> cases = {{0x10, 0x60}, {0x08, 0x60}, {0x04, 0x60}, {0, 0xE0}};
  for (const Case& c : cases) {
    EngineFixture f;
    f.settings.port = settings::PrinterPort::Com1;
    if (c.receiveErrors != 0) f.printer(4).sendAfter(0, 'a', c.receiveErrors);
    f.printer(4).scriptSendStatus({c.sendAnswer});
    f.typeAt(10, ui::kEsc);
    f.engine.sendByte('Z');
    EXPECT_EQ(f.state.printError, PrintErrorKind::Failed);
    EXPECT_EQ(f.printer(4).outputText(), "");
  }
}

// -- The end of a job ----------------------------------------------------------------

TEST(EndOfJob, APortStillHandingTheJobOverIsWaitedForWithTheIndicator) {
  WatchedEngine f;
  f.simulated.handOverFor(4000);
  f.engine.openPrintWindow();
  f.engine.sendText("AB");
  // Taken after the last byte, so the difference below measures only the wait inside
  // closePrintWindow.
  const std::uint64_t sent = f.tp.clock.elapsedMs();
  f.engine.closePrintWindow();
  EXPECT_GE(f.tp.clock.elapsedMs() - sent, 4000u);
  EXPECT_TRUE(f.watched->sawIndicator());
  EXPECT_TRUE(f.watched->sawBlinking());
  EXPECT_EQ(f.simulated.drops(), 0);
  EXPECT_EQ(f.simulated.jobsEnded(), 1);
  EXPECT_FALSE(f.box.errorShown);
}

// Esc while the port hands the job over opens the dialog on "Escape
// pressed"; F10 waits on, Esc drops what is left and ends the job without
// a second box for what the user has just answered.
TEST(EndOfJob, EscOpensTheDialogF10WaitsOnEscDrops) {
  struct Case {
    std::uint16_t answer;
    int drops;
  };
  for (const Case c : {Case{ui::kF10, 0}, Case{ui::kEsc, 1}}) {
    EngineFixture f;
    f.printer().handOverFor(60'000);
    f.typeAt(2000, ui::kEsc);
    f.typeAt(2010, ui::kF1);
    f.typeAt(2020, c.answer);
    // Due only after the 60 seconds of handing over. Should a box open, this key would close it
    // and let the test fail on errorShown instead of leaving the box without an answer.
    f.typeAt(70'000, ui::kEnter);  // for a box, should one come
    f.engine.openPrintWindow();
    f.engine.sendText("AB");
    f.engine.closePrintWindow();
    ASSERT_EQ(f.help.windows.size(), 1u);
    EXPECT_EQ(f.help.windows[0][1].substr(2, 14), "Escape pressed");
    EXPECT_EQ(f.printer().drops(), c.drops);
    // The same in both cases, because dropping affects what the port still holds and not the bytes
    // the printer has already recorded.
    EXPECT_EQ(f.printer().outputText(), "AB");
    EXPECT_FALSE(f.box.errorShown);
    if (c.drops == 0) {
      EXPECT_GE(f.tp.clock.elapsedMs(), 60'000u);
    } else {
      EXPECT_LT(f.tp.clock.elapsedMs(), 60'000u);
    }
  }
}

TEST(EndOfJob, AFailureTheUserStoppedIsNotReportedTwice) {
  EngineFixture f;
  // Set for good rather than scripted once, so the printer never recovers. Together with the
  // failed job result there are two reasons to report, yet the user's Esc on the first must
  // silence the second.
  f.printer().setStatus(0x98);
  f.printer().setJobResult(false);
  f.typeAt(10, ui::kEsc);
  f.typeAt(20, ui::kEnter);  // for a second box, should one come
  f.engine.openPrintWindow();
  f.engine.sendText("AB");
  EXPECT_EQ(f.state.printError, PrintErrorKind::Failed);
  f.engine.closePrintWindow();
  EXPECT_FALSE(f.box.errorShown);
}

// -- Initialisation ---------------------------------------------------------------

TEST(InitPrinter, ResetAndDelayOncePerStartOrChangeOfPort) {
  EngineFixture f;
  ASSERT_TRUE(f.codes.selectPrinter(5));  // Diablo 635: "Initialize delay" 3
  // The reset and its delay belong inside the job, after the window is open and before the first
  // byte.
  const auto job = [&f] {
    f.engine.openPrintWindow();
    f.engine.initPrinter();
    f.engine.sendByte('X');
    f.engine.closePrintWindow();
  };
  job();
  EXPECT_EQ(f.printer(1).initialisations(), 1);
  EXPECT_GE(f.printer(1).outputTimes().at(0) - f.printer(1).initialiseTimes().at(0), 3000u);
  const std::uint64_t second = f.tp.clock.elapsedMs();
  job();
  EXPECT_EQ(f.printer(1).initialisations(), 1);
  // Exact equality works because virtual time moves only when something waits: a byte sent without
  // any delay carries the very time read before the job.
  EXPECT_EQ(f.printer(1).outputTimes().at(1), second) << "no wait the second time";
  // Choosing a port clears printerInitialised, so the next job resets the new printer and waits
  // the 3 seconds again.
  f.codes.selectPort(2);
  job();
  EXPECT_EQ(f.printer(2).initialisations(), 1);
  EXPECT_GE(f.printer(2).outputTimes().at(0) - f.printer(2).initialiseTimes().at(0), 3000u);
  f.codes.selectPort(4);
  job();
  EXPECT_EQ(f.printer(4).initialisations(), 0) << "a serial port is not initialised";
  // The flag is set even though the serial port had nothing to reset, so later calls return at
  // once there too.
  EXPECT_TRUE(f.state.printerInitialised);
}

TEST(InitPrinter, ModelsWithoutADelayDoNotWait) {
  EngineFixture f;
  // Called without an open job and with the default settings: the reset still goes out, and a
  // clock left at exactly 0 shows that no sleep took place.
  f.engine.initPrinter();
  EXPECT_EQ(f.printer(1).initialisations(), 1);
  EXPECT_EQ(f.tp.clock.elapsedMs(), 0u);
}

}  // namespace
}  // namespace printing
