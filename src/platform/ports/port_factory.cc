/*
 * Turns a target string into a port object. portKind() matches the text as given and then the path
 * it resolves to, and openPort() builds the chosen class from the original target, not the
 * resolved one.
 */
#include "platform/ports/port_factory.h"

#include <filesystem>
#include <regex>

#include "platform/ports/file_port.h"
#include "platform/ports/parallel_device_port.h"
#include "platform/ports/pipe_port.h"
#include "platform/ports/serial_port.h"
#include "platform/ports/usb_printer_port.h"

namespace platform::ports {
namespace {

std::string resolved(const std::string& path) {
  std::error_code error;
  // The error_code overload reports a missing path or a dangling link here instead of throwing,
  // and the text is then used unchanged.
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  return error ? path : real.string();
}

}  // namespace

PortKind portKind(const std::string& target) {
  if (!target.empty() && target.front() == '|') return PortKind::Pipe;
  static const std::regex usb("/dev/(usb/lp|usblp)[0-9]+");
  static const std::regex parallel("/dev/lp[0-9]+");
  static const std::regex serial("/dev/(tty[A-Za-z]+[0-9]+|pts/[0-9]+|rfcomm[0-9]+)");
  // The given name goes first, so a device that is absent is still recognised. A link to
  // /dev/pts/3 matches nothing in the first pass and the serial pattern in the second.
  for (const std::string& name : {target, resolved(target)}) {
    if (std::regex_match(name, usb)) return PortKind::UsbPrinter;
    if (std::regex_match(name, parallel)) return PortKind::ParallelDevice;
    if (std::regex_match(name, serial)) return PortKind::SerialLine;
  }
  return PortKind::File;
}

std::unique_ptr<PrinterPort> openPort(int number, const std::string& target) {
  switch (portKind(target)) {
    case PortKind::Pipe:
      // Drops the leading bar; a lone "|" gives an empty command.
      return std::make_unique<PipePort>(target.substr(1));
    case PortKind::UsbPrinter:
      return std::make_unique<UsbPrinterPort>(target);
    case PortKind::ParallelDevice:
      return std::make_unique<ParallelDevicePort>(target);
    case PortKind::SerialLine:
      return std::make_unique<SerialPort>(
          target, PortMap::isSerial(number) ? SerialPort::Use::Serial : SerialPort::Use::Parallel);
    case PortKind::File:
      break;
  }
  return std::make_unique<FilePort>(target);
}

}  // namespace platform::ports
