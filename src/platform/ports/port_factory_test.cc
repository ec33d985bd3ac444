/*
 * Checks how targets are classified, first from plain names and then through symbolic links made
 * in a temporary directory, and that a port object comes back for a target of each kind on port
 * numbers 1 to 5.
 */
#include "platform/ports/port_factory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/pty_fixture.h"
#include "platform/testing/temp_directory.h"

namespace platform::ports {
namespace {

struct KindCase {
  std::string target;
  PortKind kind;
};

TEST(PortFactory, TheTargetsNameChoosesTheKindOfPort) {
  // The File rows include near misses: /dev/lp lacks the number, /dev/tty lacks both letters and
  // number after "tty", and /tmp/x|y has its bar somewhere other than the front.
  const std::vector<KindCase> cases = {
      {"|lp -d labels -o raw", PortKind::Pipe},
      {"|", PortKind::Pipe},
      {"/dev/usb/lp0", PortKind::UsbPrinter},
      {"/dev/usb/lp12", PortKind::UsbPrinter},
      {"/dev/usblp1", PortKind::UsbPrinter},
      {"/dev/lp0", PortKind::ParallelDevice},
      {"/dev/lp3", PortKind::ParallelDevice},
      {"/dev/ttyS0", PortKind::SerialLine},
      {"/dev/ttyUSB1", PortKind::SerialLine},
      {"/dev/ttyACM0", PortKind::SerialLine},
      {"/dev/ttyAMA0", PortKind::SerialLine},
      {"/dev/pts/3", PortKind::SerialLine},
      {"/dev/rfcomm0", PortKind::SerialLine},
      {"/dev/tty", PortKind::File},
      {"/dev/null", PortKind::File},
      {"/dev/lp", PortKind::File},
      {"LPT1.PRN", PortKind::File},
      {"/home/user/labels.prn", PortKind::File},
      {"/tmp/x|y", PortKind::File},
      {"labels.pdf", PortKind::File},
  };
  for (const KindCase& c : cases) EXPECT_EQ(portKind(c.target), c.kind) << c.target;
}

TEST(PortFactory, ALinkIsTakenForWhatItNames) {
  platform::testing::TempDirectory temp;
  // The link needs a terminal that exists, since resolving a path fails when its end is missing.
  platform::terminal::testing::Pty line(25, 80, platform::terminal::testing::Pty::Reading::ByHand);
  const std::string byId = temp.file("usb-FTDI_FT232R-if00-port0");
  std::filesystem::create_symlink(ptsname(line.master()), byId);
  EXPECT_EQ(portKind(byId), PortKind::SerialLine);
  // Resolving this link fails, so its own path is matched again, fits no device pattern and falls
  // through to File.
  const std::string dangling = temp.file("gone");
  std::filesystem::create_symlink(temp.file("nothing"), dangling);
  EXPECT_EQ(portKind(dangling), PortKind::File);
}

TEST(PortFactory, EveryTargetGivesAPort) {
  for (const std::string target : {"|cat", "/dev/usb/lp0", "/dev/lp0", "/dev/ttyS0", "LPT1.PRN"}) {
    // The number affects only the serial target, where it selects serial or parallel use.
    for (int number = 1; number <= 5; ++number) EXPECT_NE(openPort(number, target), nullptr) << target;
  }
}

}  // namespace
}  // namespace platform::ports
