#include "platform/ports/file_port.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
