#include "platform/ports/file_port.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/temp_directory.h"

namespace platform::ports {
namespace {

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Prints text as the engine does: status first, then the byte.
void printAll(PrinterPort& port, const std::string& text) {
  for (const char c : text) {
    ASSERT_EQ(port.status(), 0x90);
    ASSERT_EQ(port.print(static_cast<std::uint8_t>(c)), 0x90);
  }
}

class FilePortTest : public ::testing::Test {
 protected:
  platform::testing::TempDirectory temp;
};

TEST_F(FilePortTest, EachJobIsAppendedToTheFile) {
  const std::string path = temp.write("LPT1.PRN", "earlier\n");
  FilePort port(path);
  port.startJob();
  printAll(port, std::string("\x1b@first\r\n\x00\xff", 11));
  EXPECT_TRUE(port.endJob());
  port.startJob();
  printAll(port, "second");
  EXPECT_TRUE(port.endJob());
  EXPECT_EQ(contentOf(path), std::string("earlier\n\x1b@first\r\n\x00\xff", 19) + "second");
}

// A job far longer than any buffer arrives whole and in order, and bytes
// printed outside a job reach the file when the port ends without endJob.
TEST_F(FilePortTest, ALongJobArrivesWholeAndNothingIsLeftBehindAtThePortsEnd) {
  std::string text;
  for (int i = 0; i < 300'000; ++i) text += static_cast<char>(i % 251);
  const std::string path = temp.file("LONG.PRN");
  {
    FilePort port(path);
    port.startJob();
    printAll(port, text);
    EXPECT_TRUE(port.endJob());
    printAll(port, "tail");
  }
  EXPECT_EQ(contentOf(path), text + "tail");
}

// A file that stops growing (here the file size limit) answers "Printer
// error" at a byte, not later; after the cause is cured the retried byte and
// everything before it are in the file, nothing lost or doubled.
TEST_F(FilePortTest, AWriteErrorStopsAByteAndTheRetryLosesNothing) {
  const std::string path = temp.file("LIMIT.PRN");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  FilePort port(path);
  port.startJob();
  std::string sent;
  std::uint8_t answer = 0x90;
  for (int i = 0; i < 1'000'000 && answer == 0x90; ++i) {
    const auto byte = static_cast<std::uint8_t>('a' + i % 26);
    answer = port.print(byte);
    if (answer == 0x90) sent += static_cast<char>(byte);
  }
  EXPECT_EQ(answer, 0x98) << "EFBIG";
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, oldHandler);
  const auto retried = static_cast<std::uint8_t>('a' + sent.size() % 26);
  EXPECT_EQ(port.print(retried), 0x90);
  EXPECT_TRUE(port.endJob());
  EXPECT_EQ(contentOf(path), sent + static_cast<char>(retried));
}

TEST_F(FilePortTest, AMissingFileIsCreatedAndNothingIsWrittenWithoutBytes) {
  const std::string path = temp.file("LPT2.PRN");
  FilePort port(path);
  port.startJob();
  EXPECT_TRUE(port.endJob());
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(FilePortTest, AFullDiskIsOutOfPaper) {
  FilePort port("/dev/full");
  port.startJob();
  EXPECT_EQ(port.status(), 0x90);
  EXPECT_EQ(port.print('A'), 0xB0) << "ENOSPC";
  // The engine retries the byte after F10: the disk is still full.
  EXPECT_EQ(port.print('A'), 0xB0);
  EXPECT_TRUE(port.endJob());
}

TEST_F(FilePortTest, AFileThatCannotBeOpenedIsAPrinterErrorUntilItCan) {
  const std::string path = temp.file("missing/LPT1.PRN");
  FilePort port(path);
  port.startJob();
  EXPECT_EQ(port.status(), 0x98);
  EXPECT_EQ(port.print('A'), 0x98);
  // The user makes the directory and resumes: the same job goes on.
  std::filesystem::create_directory(temp.file("missing"));
  EXPECT_EQ(port.status(), 0x90);
  EXPECT_EQ(port.print('A'), 0x90);
  EXPECT_TRUE(port.endJob());
  EXPECT_EQ(contentOf(path), "A");
}

TEST_F(FilePortTest, ADirectoryOrAPipeWithoutReaderIsAPrinterError) {
  std::filesystem::create_directory(temp.file("dir"));
  FilePort directory(temp.file("dir"));
  directory.startJob();
  EXPECT_EQ(directory.status(), 0x98);
  directory.endJob();

  const std::string fifo = temp.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FilePort pipe(fifo);
  pipe.startJob();  // must not wait for a reader
  EXPECT_EQ(pipe.status(), 0x98);
  pipe.endJob();
}

TEST_F(FilePortTest, TheSerialSideNeverHasDataAndItsTransmitterIsEmpty) {
  const std::string path = temp.file("COM1.PRN");
  FilePort port(path);
  port.startJob();
  EXPECT_EQ(port.lineStatus(), 0x60);
  std::uint8_t character = 0xAA;
  EXPECT_EQ(port.receive(character) & 0x81, 0x80) << "time-out, no data";
  EXPECT_EQ(character, 0);
  EXPECT_EQ(port.send('Z'), 0x60);
  EXPECT_TRUE(port.endJob());
  EXPECT_EQ(contentOf(path), "Z");

  FilePort full("/dev/full");
  full.startJob();
  EXPECT_EQ(full.lineStatus(), 0x60);
  EXPECT_NE(full.send('Z') & 0x80, 0) << "a full disk times the byte out";
  full.endJob();
}

}  // namespace
}  // namespace platform::ports
