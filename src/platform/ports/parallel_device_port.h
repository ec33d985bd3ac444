// A printer on a parallel port, through the parport lp driver (/dev/lpN).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ports/descriptor.h"
#include "platform/ports/output_port.h"

namespace platform::ports {

class ParallelDevicePort final : public OutputPort {
 public:
  explicit ParallelDevicePort(std::string path) : path_(std::move(path)) {}

  // Opens the device for writing, non-blocking: a busy printer shows as
  // busy and never holds the program.
  void startJob() override;
  // Closes the device; false when closing failed.
  bool endJob() override;

  // The port's status register through LPGETSTATUS, as the PC service
  // answers it (pcStatusFromParport); the failed status (0x98) when the
  // device cannot be opened or asked.
  std::uint8_t status() override;
  // LPRESET (the init line pulsed), then the status.
  std::uint8_t initialise() override;
  // Writes the byte: ready (0x90) when the driver took it; when it refused
  // it, the register's status (with the I/O error bit added should the
  // register not show why); 0x19 (selected, I/O error, time-out) when the
  // printer did not take it within a second.
  std::uint8_t print(std::uint8_t byte) override;

 private:
  bool ensureOpen();

  std::string path_;
  Descriptor device_;
};

}  // namespace platform::ports
