// A printer port that appends each job to a file, written in large blocks.
// The interactive program's file port hands over every byte as it goes (a
// user may watch the file); a batch of a thousand labels is one job whose
// file is read once it is done, so its bytes are gathered and written
// together. A file takes every byte at once, so the status is ready until a
// write fails; then it is the failed status ("Printer error").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/printer_port.h"

namespace commands {

class BatchFilePort final : public platform::PrinterPort {
 public:
  explicit BatchFilePort(std::string path) : path_(std::move(path)) {}
  ~BatchFilePort() override;
  BatchFilePort(const BatchFilePort&) = delete;
  BatchFilePort& operator=(const BatchFilePort&) = delete;

  // Opens the file for appending (created with mode 0666 less the umask).
  void startJob() override;
  // Writes what is gathered and closes the file; true when all was written.
  bool endJob() override;
  std::uint8_t status() override;
  std::uint8_t initialise() override { return status(); }
  std::uint8_t print(std::uint8_t byte) override;
  std::uint8_t lineStatus() override;
  std::uint8_t receive(std::uint8_t& character) override;
  std::uint8_t send(std::uint8_t byte) override;

 private:
  bool open();
  bool flush();

  static constexpr std::size_t kBlock = 1 << 16;
  std::string path_;
  int descriptor_ = -1;
  bool failed_ = false;
  std::vector<std::uint8_t> pending_;
};

// Whether target (a port's target as the command line gives it) is a plain
// file, which BatchFilePort may stand in for: no "|COMMAND", no device
// under /dev, nothing the virtual printer renders (.pdf, .png).
bool batchFileTarget(const std::string& target);

}  // namespace commands
