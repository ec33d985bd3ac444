// The printer status byte of the PC printer service, made from what the
// Linux printer drivers report.
#pragma once

#include <cerrno>
#include <cstdint>

namespace platform::ports {

// From the parport lp driver's LPGETSTATUS, the parallel port's status
// register: bit 7 not busy (the register inverts the busy line), bit 6
// acknowledge (active low), bit 5 paper out, bit 4 selected, bit 3 error
// (active low). The PC service turns the two active-low lines round and
// leaves bits 2-0 out: (raw XOR 0x48) AND 0xF8.
std::uint8_t pcStatusFromParport(int raw);

// From the usblp driver's LPGETSTATUS, the printer's IEEE 1284 port status:
// bit 5 paper empty, bit 4 selected, bit 3 not error; the driver says
// nothing of busy or acknowledge, so not busy comes from the device taking
// a write now (writable).
std::uint8_t pcStatusFromUsb(int raw, bool writable);

// The status a failed write answers: out of paper for a full disk or quota,
// the I/O error for anything else.
std::uint8_t pcStatusFromWriteError(int error);

}  // namespace platform::ports
