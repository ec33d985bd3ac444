#include "platform/ports/status_translation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::ports {
namespace {

struct RawCase {
  std::string what;
  int raw;
  std::uint8_t pc;
};

// Raw register: bit 7 not busy, bit 6 nAck (low while acknowledging), bit 5
// paper out, bit 4 selected, bit 3 nError (low on error), bits 2-0 unused.
// PC byte: bit 7 not busy, bit 6 acknowledge, bit 5 out of paper, bit 4
// selected, bit 3 I/O error, bits 2-0 clear.
TEST(StatusTranslation, ParallelRegisterBecomesThePcStatusByte) {
  const std::vector<RawCase> cases = {
      {"ready: not busy, no ack, selected, no error", 0xD8, 0x90},
      {"ready, with the unused low bits set", 0xDF, 0x90},
      {"busy, selected", 0x58, 0x10},
      {"acknowledging", 0x98, 0xD0},
      {"out of paper", 0xF8, 0xB0},
      {"off line (not selected)", 0xC8, 0x80},
      {"error line low", 0xD0, 0x98},
      {"printer off: busy, not selected, error", 0x40, 0x08},
      {"nothing attached: every line high", 0xFF, 0xB0},
      {"every line low", 0x00, 0x48},
      {"busy and out of paper", 0x78, 0x30},
  };
  for (const RawCase& c : cases) {
    EXPECT_EQ(pcStatusFromParport(c.raw), c.pc) << c.what << std::hex << ": raw 0x" << c.raw;
  }
}

struct UsbCase {
  std::string what;
  int raw;
  bool writable;
  std::uint8_t pc;
};

// usblp's byte: bit 5 paper empty, bit 4 select, bit 3 not error.
TEST(StatusTranslation, UsbPortStatusAndWritabilityBecomeThePcStatusByte) {
  const std::vector<UsbCase> cases = {
      {"ready", 0x18, true, 0x90},
      {"ready, other bits ignored", 0xDF & ~0x20, true, 0x90},
      {"selected, a write in flight", 0x18, false, 0x10},
      {"paper empty", 0x38, true, 0xB0},
      {"not selected", 0x08, true, 0x80},
      {"error", 0x10, true, 0x98},
      {"nothing good", 0x20, false, 0x28},
  };
  for (const UsbCase& c : cases) {
    EXPECT_EQ(pcStatusFromUsb(c.raw, c.writable), c.pc) << c.what;
  }
}

TEST(StatusTranslation, FullDiskIsOutOfPaperAndOtherWriteErrorsArePrinterErrors) {
  EXPECT_EQ(pcStatusFromWriteError(ENOSPC), 0xB0);
  EXPECT_EQ(pcStatusFromWriteError(EDQUOT), 0xB0);
  for (const int error : {EIO, EBADF, EPIPE, EROFS, EACCES, ENXIO})
    EXPECT_EQ(pcStatusFromWriteError(error), 0x98) << error;
}

}  // namespace
}  // namespace platform::ports
