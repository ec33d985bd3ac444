/*
 * Checks the simulated printer's answers, captured bytes and timing. Each test starts with a new
 * clock at moment 0 and a new printer, and time moves only where the test advances the clock, so
 * the expected moments are exact. Scripted answers are used up one per call, which makes the order
 * of the calls part of each test.
 */
#include "platform/testing/simulated_printer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform::testing {
namespace {

class SimulatedPrinterTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  // Declared after clock because it keeps a reference to it; members are built in this order and
  // destroyed in reverse.
  SimulatedPrinter printer{clock};
};

TEST_F(SimulatedPrinterTest, StatusAnswersTheScriptThenABusySpanThenTheSteadyStatus) {
  printer.scriptStatus({0x10, 0x00});
  // The span ends at moment 1500, however many scripted answers are used up first.
  printer.busyFor(1500);
  EXPECT_EQ(printer.status(), 0x10);
  EXPECT_EQ(printer.status(), 0x00);
  EXPECT_EQ(printer.status(), 0x10) << "busy span";
  clock.advance(1499);
  EXPECT_EQ(printer.status(), 0x10);
  // At 1500 the moment is no longer below the end of the span, so the steady status returns.
  clock.advance(1);
  EXPECT_EQ(printer.status(), 0x90);
  printer.setStatus(0xB0);
  EXPECT_EQ(printer.status(), 0xB0);
  EXPECT_EQ(printer.statusCalls(), 6);
}

TEST_F(SimulatedPrinterTest, OnlyTakenBytesAreCapturedWithTheirMoments) {
  printer.scriptPrintStatus({0x18, 0x00, 0xD0, 0x11});
  // A braced list is evaluated from left to right, so the three bytes meet the first three answers
  // in order.
  const std::vector<std::uint8_t> answers = {printer.print('a'), printer.print('b'), printer.print('c')};
  clock.advance(250);
  const std::uint8_t fourth = printer.print('d');
  // The script is used up by now, so this call gets the steady 0x90.
  const std::uint8_t fifth = printer.print('e');
  EXPECT_EQ(answers, (std::vector<std::uint8_t>{0x18, 0x00, 0xD0}));
  EXPECT_EQ(fourth, 0x11);
  EXPECT_EQ(fifth, 0x90);
  EXPECT_EQ(printer.outputText(), "cde") << "0x18 and 0x00 refuse the byte; 0xD0 and 0x11 take it";
  EXPECT_EQ(printer.outputTimes(), (std::vector<std::uint64_t>{0, 250, 250}));
}

TEST_F(SimulatedPrinterTest, CharactersArriveAtTheirMomentsInOrder) {
  // Added out of order on purpose: the queue sorts them to moments 0, 500 and 2000.
  printer.sendAfter(2000, 0x11);
  printer.sendAfter(0, 0x13);
  printer.sendAfter(500, 'x', line_status::kFramingError);
  std::uint8_t character = 0xFF;
  // 0x60 with the data-ready bit 0x01, since the character sent with no delay is already there.
  EXPECT_EQ(printer.lineStatus(), 0x61);
  EXPECT_EQ(printer.receive(character), 0x60);
  EXPECT_EQ(character, 0x13);
  EXPECT_EQ(printer.lineStatus(), 0x60) << "the next comes later";
  EXPECT_EQ(printer.receive(character), 0xE0) << "time-out, nothing there";
  // receive clears the character even when nothing has come, so the earlier 0x13 is gone.
  EXPECT_EQ(character, 0);
  // Both remaining characters are now due, so the first receive still reports data ready and the
  // second does not.
  clock.advance(2000);
  EXPECT_EQ(printer.receive(character), 0x60 | 0x08 | 0x01) << "framing error, and XON waiting";
  EXPECT_EQ(character, 'x');
  EXPECT_EQ(printer.receive(character), 0x60);
  EXPECT_EQ(character, 0x11);
}

TEST_F(SimulatedPrinterTest, APrinterReactsToWhatItHasTaken) {
  printer.onByte([this](std::size_t count, std::uint8_t) {
    // The count covers taken bytes only, so the reaction comes on the third send, after the
    // timed-out one.
    if (count == 2) printer.sendAfter(0, 0x13);
    if (count == 2) printer.sendAfter(3000, 0x11);
  });
  printer.scriptSendStatus({0x60, 0xE0});
  EXPECT_EQ(printer.send('1'), 0x60);
  EXPECT_EQ(printer.send('2'), 0xE0) << "timed out: not taken";
  EXPECT_EQ(printer.send('2'), 0x60);
  // The character sent with no delay is waiting; the other is due only at 3000.
  EXPECT_EQ(printer.lineStatus() & 0x01, 0x01);
  EXPECT_EQ(printer.outputText(), "12");
  EXPECT_EQ(printer.sendCalls(), 3);
}

TEST_F(SimulatedPrinterTest, JobsAndInitialisationsAreCounted) {
  printer.startJob();
  EXPECT_TRUE(printer.inJob());
  clock.advance(40);
  // The answer comes through status(), here the steady one.
  EXPECT_EQ(printer.initialise(), 0x90);
  printer.setJobResult(false);
  EXPECT_FALSE(printer.endJob());
  EXPECT_FALSE(printer.inJob());
  EXPECT_EQ(printer.jobsStarted(), 1);
  EXPECT_EQ(printer.initialisations(), 1);
  EXPECT_EQ(printer.initialiseTimes(), (std::vector<std::uint64_t>{40}));
}

}  // namespace
}  // namespace platform::testing
