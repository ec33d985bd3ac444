// Makes the PrinterPort for a target given on the command line or in the
// environment.
#pragma once

#include <memory>
#include <string>

#include "platform/printer_port.h"

namespace platform::ports {

enum class PortKind { File, ParallelDevice, UsbPrinter, SerialLine, Pipe };

// What a target stands for, by its name (a symbolic link is followed
// first, so /dev/serial/by-id/... names the tty it points to):
//   "|COMMAND"                              Pipe: COMMAND run by /bin/sh -c
//   /dev/usb/lpN, /dev/usblpN               UsbPrinter (usblp)
//   /dev/lpN                                ParallelDevice (parport lp)
//   /dev/ttyXXN (ttyS0, ttyUSB0, ttyACM0,
//   ttyAMA0, ...), /dev/pts/N, /dev/rfcommN SerialLine
//   anything else                           File (appended per job)
PortKind portKind(const std::string& target);

// The port for target on port number 1..5 (PortMap numbering: a serial
// line on LPT1-LPT3 is driven as a parallel port). Never null; nothing is
// opened here: the port opens its target at the start of a job.
std::unique_ptr<PrinterPort> openPort(int number, const std::string& target);

}  // namespace platform::ports
