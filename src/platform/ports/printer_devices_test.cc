// The parallel and USB printer devices, where this machine has them. Each
// test says why it is skipped when the device is not there.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ports/parallel_device_port.h"
#include "platform/ports/usb_printer_port.h"

namespace platform::ports {
namespace {

// Why the device cannot be used here, or empty when it can.
std::string unusable(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string(path) + " cannot be opened here: " + std::strerror(errno);
  ::close(fd);
  return {};
}

// The PC status byte must be one the engine can classify: bits 2-0 clear,
// and whatever the printer's state, the port answers without blocking.
void expectAStatusByte(std::uint8_t status) { EXPECT_EQ(status & 0x07, 0) << std::hex << int{status}; }

TEST(ParallelDevice, AnswersThePrintersStatusAndResets) {
  if (const std::string why = unusable("/dev/lp0"); !why.empty()) GTEST_SKIP() << why;
  ParallelDevicePort port("/dev/lp0");
  port.startJob();
  const std::uint8_t status = port.status();
  expectAStatusByte(status);
  EXPECT_NE(status, 0x98) << "LPGETSTATUS answered";
  expectAStatusByte(port.initialise());
  RecordProperty("lp0_status", status);
  std::cout << "/dev/lp0 status 0x" << std::hex << int{status} << std::dec << "\n";
  EXPECT_TRUE(port.endJob());
}

TEST(UsbPrinter, AnswersThePrintersStatus) {
  if (const std::string why = unusable("/dev/usb/lp0"); !why.empty()) GTEST_SKIP() << why;
  UsbPrinterPort port("/dev/usb/lp0");
  port.startJob();
  const std::uint8_t status = port.status();
  expectAStatusByte(status);
  EXPECT_EQ(status & 0x40, 0) << "a USB printer has no acknowledge line";
  EXPECT_NE(status, 0x98) << "LPGETSTATUS answered";
  EXPECT_EQ(port.initialise(), port.status()) << "no reset on USB";
  std::cout << "/dev/usb/lp0 status 0x" << std::hex << int{status} << std::dec << "\n";
  EXPECT_TRUE(port.endJob());
}

TEST(PrinterDevices, AnAbsentDeviceIsAPrinterError) {
  ParallelDevicePort parallel("/dev/lp-qlb-none");
  parallel.startJob();
  EXPECT_EQ(parallel.status(), 0x98);
  EXPECT_EQ(parallel.initialise(), 0x98);
  EXPECT_EQ(parallel.print('A'), 0x98);
  EXPECT_TRUE(parallel.endJob());
  UsbPrinterPort usb("/dev/usb/lp-qlb-none");
  usb.startJob();
  EXPECT_EQ(usb.status(), 0x98);
  EXPECT_EQ(usb.print('A'), 0x98);
  EXPECT_EQ(usb.lineStatus() & 0x20, 0x20) << "no wait for a device that is not there";
  EXPECT_NE(usb.send('A') & 0x80, 0) << "the serial side times out";
  EXPECT_TRUE(usb.endJob());
}

TEST(PrinterDevices, ANonPrinterDeviceIsAPrinterError) {
  // /dev/null takes writes but answers no LPGETSTATUS.
  ParallelDevicePort parallel("/dev/null");
  EXPECT_EQ(parallel.status(), 0x98);
  UsbPrinterPort usb("/dev/null");
  EXPECT_EQ(usb.status(), 0x98);
  parallel.endJob();
  usb.endJob();
}

}  // namespace
}  // namespace platform::ports
