// A USB printer through the usblp driver (/dev/usb/lpN).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ports/descriptor.h"
#include "platform/ports/output_port.h"

namespace platform::ports {

class UsbPrinterPort final : public OutputPort {
 public:
  explicit UsbPrinterPort(std::string path) : path_(std::move(path)) {}

  // Opens the device for writing, non-blocking.
  void startJob() override;
  // Closes the device; false when closing failed.
  bool endJob() override;

  // Paper empty, selected and error from LPGETSTATUS, not busy while the
  // device takes a write (poll) (pcStatusFromUsb); the failed status (0x98)
  // when the device cannot be opened or asked (a printer unplugged).
  std::uint8_t status() override;
  // A USB printer has no reset line: the status.
  std::uint8_t initialise() override { return status(); }
  // Writes the byte: the status when taken; 0x19 (selected, I/O error,
  // time-out) when the device did not take it within a second; 0x98 when
  // the write failed.
  std::uint8_t print(std::uint8_t byte) override;

 private:
  bool ensureOpen();

  std::string path_;
  Descriptor device_;
};

}  // namespace platform::ports
