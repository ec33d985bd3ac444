/*
 * Runs SerialPort against a pseudo-terminal whose far end the test holds, so that each byte,
 * status bit and terminal mode can be seen from outside the port. A job goes from startJob()
 * through send(), receive() or print() to endJob(), and the modes are compared with a copy taken
 * before it. The same comparison follows a port destroyed in mid-job and a forked child that
 * leaves by a signal, an abort, an exception or exit(). Status bytes are checked as plain numbers,
 * so a changed constant shows up here.
 */
#include "platform/ports/serial_port.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/ports/serial_line_guard.h"
#include "platform/terminal/pty_fixture.h"
#include "platform/terminal/terminal_session.h"

namespace platform::ports {
namespace {

using platform::terminal::testing::Pty;
using platform::terminal::testing::sameModes;

// A pseudo-terminal standing for a serial printer: the port uses the slave
// side as its line, the test plays the printer on the master. The line
// starts as the system leaves a serial port: canonical input, echo, output
// processing and XON/XOFF on, here at 2400 baud, 7 bits, even parity.
class SerialPrinter {
 public:
  SerialPrinter() : pty_(25, 80, Pty::Reading::ByHand) {
    termios modes = pty_.modes();
    cfsetispeed(&modes, B2400);
    cfsetospeed(&modes, B2400);
    // CSIZE is a field of more than one bit, so it is cleared first: CS7 put over a CS8 left there
    // would still read as CS8.
    modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB;
    modes.c_iflag |= IXON | IXOFF | ICRNL;
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_lflag |= ICANON | ECHO | ISIG;
    tcsetattr(pty_.slave(), TCSANOW, &modes);
    // Read back instead of kept from the request: tcsetattr() succeeds if even one change was
    // made, so the terminal may hold other values than those asked for.
    before_ = pty_.modes();
  }

  // ptsname() answers in a static buffer that the next call overwrites; the string keeps this
  // printer's name.
  std::string path() const { return ptsname(pty_.master()); }
  termios modes() const { return pty_.modes(); }
  const termios& before() const { return before_; }

  // The printer sends bytes back (XOFF, XON).
  void answer(std::string_view bytes) { pty_.type(bytes); }
  // What reached the printer so far.
  std::string received() {
    // Ends when a read brings nothing or the master has no input at the moment. The bytes add up
    // over calls, so a later result starts with the earlier ones.
    while (pty_.readSome(50)) {
      if (pollNow(pty_.master(), POLLIN) == 0) break;
    }
    return pty_.received();
  }
  Pty& pty() { return pty_; }

 private:
  Pty pty_;
  termios before_{};
};

// Waits (up to two seconds) until the line reports data ready.
std::uint8_t statusWithData(SerialPort& port) {
  std::uint8_t status = port.lineStatus();
  // 200 rounds of 10 ms. After the last one the status comes back without bit 0x01, so the
  // caller's check fails instead of hanging.
  for (int i = 0; i < 200 && (status & 0x01) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = port.lineStatus();
  }
  return status;
}

TEST(SerialPort, AJobRunsTheLineRawAndGivesItsModesBack) {
  SerialPrinter printer;
  SerialPort port(printer.path(), SerialPort::Use::Serial);
  port.startJob();
  // Modes belong to the terminal, not to a descriptor, so what the port sets through its own
  // descriptor shows here.
  const termios during = printer.modes();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(during.c_cflag, printer.before().c_cflag) << "speed and format as the system has them";
  EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B2400));
  EXPECT_EQ(heldLineCount(), 1);
  EXPECT_TRUE(port.endJob());
  EXPECT_TRUE(sameModes(printer.modes(), printer.before()));
  EXPECT_EQ(heldLineCount(), 0);
}

TEST(SerialPort, TheEngineSeesTheBytesAndThePrintersXoffAndXon) {
  SerialPrinter printer;
  SerialPort port(printer.path(), SerialPort::Use::Serial);
  port.startJob();
  // The pseudo-terminal reports 0 queued bytes: fewer than 16 sets one transmitter bit, exactly 0
  // the other, together 0x60.
  EXPECT_EQ(port.lineStatus(), 0x60) << "nothing received, transmitter empty";
  for (const char c : std::string("AB\n\r\x13", 5)) EXPECT_EQ(port.send(static_cast<std::uint8_t>(c)) & 0x80, 0);
  EXPECT_EQ(printer.received(), std::string("AB\n\r\x13", 5)) << "no CR LF for LF, nothing held back";

  // The printer's buffer is full: XOFF. The line does not act on it or echo
  // it: the engine receives it.
  printer.answer("\x13");
  // 0x61 is data ready with both transmitter bits. With IXON off, the XOFF is an ordinary input
  // byte and leaves the output running.
  EXPECT_EQ(statusWithData(port) & 0x61, 0x61);
  std::uint8_t character = 0;
  const std::uint8_t withIt = port.receive(character);
  EXPECT_EQ(character, 0x13);
  // 0x9C joins time-out (0x80), break (0x10), framing (0x08) and parity (0x04).
  EXPECT_EQ(withIt & 0x9C, 0) << "no error with the character";
  EXPECT_EQ(port.lineStatus() & 0x01, 0) << "nothing more received";
  EXPECT_EQ(port.send('C') & 0x80, 0) << "output is not held by the system";
  printer.answer("\x11");
  EXPECT_EQ(statusWithData(port) & 0x01, 0x01);
  EXPECT_EQ(port.receive(character) & 0x80, 0);
  EXPECT_EQ(character, 0x11);
  EXPECT_EQ(port.receive(character) & 0x80, 0x80) << "nothing left: time-out";
  // receive() clears the character when nothing was read, so the 0x11 of the call before cannot be
  // taken for a new one.
  EXPECT_EQ(character, 0);
  EXPECT_TRUE(port.endJob());
  // The literal is in two parts because a hex escape takes in every hex digit that follows:
  // "\x13C" would be one character.
  EXPECT_EQ(printer.received(), std::string("AB\n\r\x13" "C", 6)) << "no echo of the printer's characters";
}

TEST(SerialPort, APrinterThatGoesAwayTimesTheLineOut) {
  SerialPrinter printer;
  SerialPort port(printer.path(), SerialPort::Use::Serial);
  port.startJob();
  EXPECT_EQ(port.send('A') & 0x80, 0);
  printer.pty().hangUp();
  EXPECT_EQ(port.send('B') & 0x80, 0x80);
  EXPECT_EQ(port.lineStatus() & 0x80, 0x80);
  // The job must still end on a hung-up line; the result depends on what the queue answers then
  // and is not checked.
  port.endJob();
}

TEST(SerialPort, ALineOnAParallelPortKeepsTheSystemsFlowControl) {
  SerialPrinter printer;
  SerialPort port(printer.path(), SerialPort::Use::Parallel);
  port.startJob();
  const termios during = printer.modes();
  // jobModes() clears IXON with the other input flags and then sets it again for Parallel alone,
  // whatever the saved modes held.
  EXPECT_NE(during.c_iflag & IXON, 0u) << "the parallel side does not look for XOFF";
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(port.status(), 0x90);
  EXPECT_EQ(port.print('P'), 0x90);
  EXPECT_TRUE(port.endJob());
  EXPECT_EQ(printer.received(), "P");
  EXPECT_TRUE(sameModes(printer.modes(), printer.before()));
}

TEST(SerialPort, ALineThatCannotBeOpenedFails) {
  SerialPort port("/dev/ttyS-qlb-none", SerialPort::Use::Serial);
  port.startJob();
  // 0x80 for the time-out plus 0x60 for the transmitter. The open failed in startJob(), which
  // reports nothing, and each call here tries it again.
  EXPECT_EQ(port.lineStatus(), 0xE0) << "time-out with the transmitter empty: the send fails, nothing waits";
  EXPECT_EQ(port.send('A') & 0x80, 0x80);
  EXPECT_EQ(port.status(), 0x98);
  // With no line open there is nothing to drain or drop, so the job ends well.
  EXPECT_TRUE(port.endJob());
}

TEST(SerialPort, EndingThePortInAJobGivesTheLineBack) {
  SerialPrinter printer;
  {
    SerialPort port(printer.path(), SerialPort::Use::Serial);
    port.startJob();
    // Shows that the job did change the modes; without it the comparison after the block could
    // pass with nothing put back.
    EXPECT_FALSE(sameModes(printer.modes(), printer.before()));
  }
  EXPECT_TRUE(sameModes(printer.modes(), printer.before()));
}

// Every way out of the program in the middle of a job: a child process
// opens the line, starts a job and leaves; the line must be as it was.
class SerialWayOut : public ::testing::TestWithParam<const char*> {};

TEST_P(SerialWayOut, GivesTheLineBack) {
  const std::string way = GetParam();
  SerialPrinter printer;
  Pty screen(25, 80, Pty::Reading::ByHand);
  const termios screenBefore = screen.modes();
  // Buffered output would be copied into the child by fork() and could be written a second time
  // when the child exits.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // As main() does: the ports first, then the terminal session.
    SerialPort port(printer.path(), SerialPort::Use::Serial);
    std::unique_ptr<terminal::TerminalSession> session;
    if (way.find("under the terminal session") != std::string::npos)
      session = std::make_unique<terminal::TerminalSession>(
          terminal::TerminalStreams{screen.input(), screen.output(), "xterm-256color"});
    port.startJob();
    port.send('A');
    // starts_with() lets the names ending in "under the terminal session" take the same way out as
    // the plain ones.
    if (way.starts_with("abort")) std::abort();
    if (way.starts_with("segmentation fault")) std::raise(SIGSEGV);
    // An exception that leaves a thread's function calls std::terminate(). Thrown in the test
    // body, it could be caught by the test framework, and the child would carry on as a second
    // test run.
    if (way == "uncaught exception") std::thread([] { throw std::runtime_error("not caught"); }).join();
    // std::exit() does not destroy local objects, so ~SerialPort() does not run and cannot be what
    // gives the line back.
    if (way == "exit") std::exit(3);
    if (way == "termination signal") std::raise(SIGTERM);
    if (way == "hang-up signal") std::raise(SIGHUP);
    // Reached only if the way out did not end the process. _exit() keeps the child from returning
    // into the test runner, and 99 tells the parent.
    _exit(99);
  }
  int status = 0;
  // waitpid() gives 0 while the child runs. Both masters are read meanwhile, because a child
  // waiting for its output to be taken might otherwise never finish.
  while (waitpid(child, &status, WNOHANG) == 0) {
    printer.pty().readSome(20);
    screen.readSome(20);
  }
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << way << " did not end the child";
  EXPECT_TRUE(sameModes(printer.modes(), printer.before())) << way;
  EXPECT_TRUE(sameModes(screen.modes(), screenBefore)) << way;
  if (way == "termination signal") {
    // Giving the line back must not swallow the signal: the parent still sees a death by SIGTERM,
    // not an ordinary exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  }
  if (way == "exit") {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, SerialWayOut,
                         ::testing::Values("abort", "segmentation fault", "uncaught exception", "exit",
                                           "termination signal", "hang-up signal",
                                           "segmentation fault under the terminal session",
                                           "abort under the terminal session"));

TEST(LineGuard, TheHandlersAreThereWhileAPortIsAndGoneAfter) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  {
    // No job is started, so the handler found below comes with the port object itself, not with an
    // open line.
    SerialPort port("/dev/ttyS-qlb-none", SerialPort::Use::Serial);
    struct sigaction during {};
    sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace platform::ports
