#include "platform/ports/pipe_port.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/testing/temp_directory.h"

namespace platform::ports {
namespace {

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string everyByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Prints as the engine does, waiting (up to ten seconds in all) while the
// port is busy; false when a status or print answered anything but ready or busy.
bool printAll(PrinterPort& port, const std::string& text, int* busyPasses = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (const char c : text) {
    for (;;) {
      const std::uint8_t status = port.status();
      if (status == 0x90) break;
      if (status != 0x10 || std::chrono::steady_clock::now() > deadline) return false;
      if (busyPasses != nullptr) ++*busyPasses;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (port.print(static_cast<std::uint8_t>(c)) != 0x90) return false;
  }
  return true;
}

// Polls status until it answers the failed status, for at most five seconds.
std::uint8_t statusOnceSettled(PrinterPort& port) {
  std::uint8_t status = port.status();
  for (int i = 0; i < 500 && status == 0x90; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = port.status();
  }
  return status;
}

class PipePortTest : public ::testing::Test {
 protected:
  platform::testing::TempDirectory temp;
};

TEST_F(PipePortTest, TheCommandReadsEveryByteOfEachJob) {
  const std::string out = temp.file("copy.bin");
  PipePort port("cat >> '" + out + "'");
  for (int job = 0; job < 2; ++job) {
    port.startJob();
    ASSERT_TRUE(printAll(port, everyByte()));
    EXPECT_TRUE(port.endJob()) << "job " << job;
  }
  EXPECT_EQ(contentOf(out), everyByte() + everyByte());
}

TEST_F(PipePortTest, AFullPipeIsBusyUntilTheCommandReads) {
  const std::string out = temp.file("slow.bin");
  const std::string go = temp.file("go");
  // The command reads nothing until the test lets it: the pipe fills.
  PipePort port("while [ ! -e '" + go + "' ]; do sleep 0.02; done; cat > '" + out + "'");
  port.startJob();
  std::string sent;
  while (sent.size() < 1'000'000 && port.status() == 0x90) {
    const char c = static_cast<char>('a' + sent.size() % 26);
    ASSERT_EQ(port.print(static_cast<std::uint8_t>(c)), 0x90);
    sent.push_back(c);
  }
  EXPECT_EQ(port.status(), 0x10) << "busy once the pipe is full";
  EXPECT_GE(sent.size(), 4096u);
  temp.write("go");
  const std::string rest(10'000, '!');
  ASSERT_TRUE(printAll(port, rest)) << "ready again once the command reads";
  EXPECT_TRUE(port.endJob());
  EXPECT_EQ(contentOf(out), sent + rest);
}

struct EarlyCase {
  std::string what;
  std::string command;
};

TEST_F(PipePortTest, ACommandThatEndsBeforeTheJobIsAPrinterError) {
  const std::vector<EarlyCase> cases = {
      {"exits at once", "exit 0"},
      {"fails at once", "exit 3"},
      {"cannot be found", "/nonexistent/qlb-spooler"},
      {"reads a little and stops", "head -c 1 >/dev/null"},
  };
  for (const EarlyCase& c : cases) {
    PipePort port(c.command);
    port.startJob();
    port.print('A');
    EXPECT_EQ(statusOnceSettled(port), 0x98) << c.what;
    EXPECT_FALSE(port.endJob()) << c.what;
  }
}

// After a reported failure the next call is a retry: a new command.
TEST_F(PipePortTest, ARetryAfterTheCommandHasExitedStartsItAgain) {
  const std::string starts = temp.file("starts");
  PipePort port("echo started >> '" + starts + "'; exit 1");
  port.startJob();
  EXPECT_EQ(statusOnceSettled(port), 0x98);
  EXPECT_EQ(statusOnceSettled(port), 0x98);
  EXPECT_FALSE(port.endJob());
  EXPECT_EQ(contentOf(starts), "started\nstarted\n");
}

// The end of the job waits for the command as long as it runs; ending it
// on purpose (the user gave up) says the job did not go through.
TEST_F(PipePortTest, TheHandOverLastsAsLongAsTheCommandRuns) {
  const std::string out = temp.file("out");
  PipePort port("sleep 0.5; cat > '" + out + "'");
  port.startJob();
  ASSERT_TRUE(printAll(port, "label"));
  EXPECT_TRUE(port.handingOver());
  while (port.handingOver()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(port.endJob());
  EXPECT_EQ(contentOf(out), "label");

  PipePort endless("cat > /dev/null; sleep 100");
  endless.startJob();
  ASSERT_TRUE(printAll(endless, "label"));
  EXPECT_TRUE(endless.handingOver());
  endless.dropPending();
  EXPECT_FALSE(endless.handingOver());
  EXPECT_FALSE(endless.endJob());
}

TEST_F(PipePortTest, TheEndOfTheJobSaysWhetherTheCommandTookItAll) {
  {
    // A command that fails after reading everything.
    PipePort port("cat >/dev/null; exit 4");
    port.startJob();
    ASSERT_TRUE(printAll(port, "label"));
    EXPECT_FALSE(port.endJob());
  }
  {
    // Bytes that fitted in the pipe of a command that never read them.
    PipePort port("exec 0<&-; sleep 0.2");
    port.startJob();
    port.print('A');
    EXPECT_FALSE(port.endJob());
  }
  {
    PipePort port("cat >/dev/null");
    port.startJob();
    ASSERT_TRUE(printAll(port, "label"));
    EXPECT_TRUE(port.endJob());
  }
}

TEST_F(PipePortTest, TheCommandHasTheDefaultSignalsAndStreamsOffTheScreen) {
  const std::string out = temp.file("report.txt");
  // The program ignores SIGPIPE (and may block signals); a shell pipeline
  // in the command needs the defaults. Its output would land on the screen.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  sigaction(SIGPIPE, &ignore, &before);
  PipePort port("cat >/dev/null; grep -E '^Sig(Ign|Blk)' /proc/self/status > '" + out +
                "'; exec 3>&1; readlink /proc/self/fd/3 /proc/self/fd/2 >> '" + out + "'; echo not on the screen");
  port.startJob();
  const bool printed = printAll(port, "x");
  const bool ended = port.endJob();
  sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(printed);
  EXPECT_TRUE(ended);
  unsigned long long blocked = ~0ull;
  unsigned long long ignored = ~0ull;
  char streams[2][64] = {};
  ASSERT_EQ(std::sscanf(contentOf(out).c_str(), "SigBlk: %llx SigIgn: %llx %63s %63s", &blocked, &ignored,
                        streams[0], streams[1]),
            4)
      << contentOf(out);
  EXPECT_EQ(blocked, 0u);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE has its default";
  EXPECT_STREQ(streams[0], "/dev/null") << "standard output";
  EXPECT_STREQ(streams[1], "/dev/null") << "standard error";
}

TEST_F(PipePortTest, EndingAPortInAJobWaitsForItsCommand) {
  const std::string out = temp.file("late.bin");
  {
    PipePort port("cat > '" + out + "'");
    port.startJob();
    ASSERT_TRUE(printAll(port, "end"));
  }
  EXPECT_EQ(contentOf(out), "end");
}

}  // namespace
}  // namespace platform::ports
