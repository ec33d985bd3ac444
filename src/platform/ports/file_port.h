// A port that appends each job to a file: a regular file, a path where
// nothing is yet, or any other file that takes writes (/dev/null, a named
// pipe with a reader).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ports/descriptor.h"
#include "platform/ports/output_port.h"

namespace platform::ports {

class FilePort final : public OutputPort {
 public:
  explicit FilePort(std::string path) : path_(std::move(path)) {}
  // Writes what is still buffered.
  ~FilePort() override;
  FilePort(const FilePort&) = delete;
  FilePort& operator=(const FilePort&) = delete;

  // Opens the file for appending, creating it (mode 0666 less the umask)
  // when it is not there.
  void startJob() override;
  // Writes what is still buffered and closes the file; false when that
  // write or closing failed (a write error the file system reports only
  // then). Bytes refused during the job were reported by print() already.
  bool endJob() override;

  // Ready (0x90) while the file is open and takes writes; busy while a
  // pipe or device behind the name has no room; the failed status (0x98,
  // "Printer error") when it cannot be opened. Each call outside an open
  // file tries to open it again, so a failure can be cured and resumed.
  std::uint8_t status() override;
  // Nothing to reset: the status.
  std::uint8_t initialise() override { return status(); }
  // Ready when written; a full disk or quota answers 0xB0 ("Printer out of
  // paper"), any other write error 0x98 ("Printer error"). A regular file
  // and /dev/null, which never hold a byte back, take bytes into a buffer
  // written whenever it is full: a write error shows at the byte that found
  // the buffer full, and the bytes not written stay buffered for the retry.
  // Every other target (a pipe, a device) is written byte by byte, so it
  // answers busy or failed at the byte where it does.
  std::uint8_t print(std::uint8_t byte) override;

 private:
  bool ensureOpen();
  // Writes the buffer; 0 when it is all written, else the write's errno
  // with what was not written still in the buffer.
  int flush();

  std::string path_;
  Descriptor file_;
  bool buffered_ = false;  // the open file takes bytes into buffer_
  std::vector<std::uint8_t> buffer_;
};

}  // namespace platform::ports
