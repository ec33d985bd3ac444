// A port whose target only takes bytes (a file, a parallel or USB printer, a
// command): its serial side is made from its parallel side, so a COM port
// can be mapped to one as well.
#pragma once

#include <cstdint>

#include "platform/printer_port.h"

namespace platform::ports {

class OutputPort : public PrinterPort {
 public:
  // The transmitter is empty while the printer is not busy; nothing is
  // ever received. A failed target is not busy: the send that follows
  // fails with the time-out bit ("Printer error") instead of waiting.
  std::uint8_t lineStatus() override {
    const std::uint8_t parallel = status();
    return (parallel & printer_status::kNotBusy) != 0 ? line_status::kTransmitterEmpty : 0;
  }
  std::uint8_t receive(std::uint8_t& character) override {
    character = 0;
    return line_status::kTimeOut | lineStatus();
  }
  // Sent when the byte was printed; otherwise the time-out bit.
  std::uint8_t send(std::uint8_t byte) override {
    return taken(print(byte)) ? line_status::kTransmitterEmpty
                              : static_cast<std::uint8_t>(line_status::kTimeOut | line_status::kTransmitterEmpty);
  }

  // The answer of print() says the byte was taken.
  static bool taken(std::uint8_t printStatus) {
    using namespace printer_status;
    return (printStatus & (kOutOfPaper | kSelected | kIoError)) == kSelected;
  }
};

}  // namespace platform::ports
