/*
 * Turns a driver's raw status bits, or the errno of a failed write, into the printer status byte,
 * keeping no state.
 */
#include "platform/ports/status_translation.h"

#include "platform/printer_port.h"

namespace platform::ports {

using namespace printer_status;

// For example, 0xDF XOR 0x48 is 0x97, and the mask leaves 0x90.
std::uint8_t pcStatusFromParport(int raw) { return static_cast<std::uint8_t>((raw ^ 0x48) & 0xF8); }

std::uint8_t pcStatusFromUsb(int raw, bool writable) {
  constexpr int kPaperEmpty = 0x20;
  constexpr int kSelect = 0x10;
  constexpr int kNotError = 0x08;
  std::uint8_t status = 0;
  if (writable) status |= kNotBusy;
  if ((raw & kPaperEmpty) != 0) status |= kOutOfPaper;
  if ((raw & kSelect) != 0) status |= kSelected;
  // Active low: raw 0x10 on a writable device gives 0x80 + 0x10 + 0x08 = 0x98.
  if ((raw & kNotError) == 0) status |= kIoError;
  return status;
}

std::uint8_t pcStatusFromWriteError(int error) {
  return error == ENOSPC || error == EDQUOT ? kPaperOut : kFailed;
}

}  // namespace platform::ports
