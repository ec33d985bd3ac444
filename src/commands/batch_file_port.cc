/*
 * Gathers a job's bytes in pending_ and appends them to the file whenever 65536 are held, and
 * again when the job ends. print() opens the file on demand and send() goes through it, so both
 * fill one buffer. A failed open or write sets failed_, which turns the statuses to failure until
 * startJob() or endJob() clears it.
 */
#include "commands/batch_file_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace commands {

namespace ps = platform::printer_status;
namespace ls = platform::line_status;

BatchFilePort::~BatchFilePort() { endJob(); }

bool BatchFilePort::open() {
  if (descriptor_ >= 0) return true;
  if (failed_) return false;
  descriptor_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor_ < 0) failed_ = true;
  return descriptor_ >= 0;
}

bool BatchFilePort::flush() {
  std::size_t done = 0;
  while (done < pending_.size() && !failed_) {
    const ssize_t wrote = ::write(descriptor_, pending_.data() + done, pending_.size() - done);
    // A signal that came before any byte was written is no failure; the same range is tried again.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) failed_ = true;
    else done += static_cast<std::size_t>(wrote);
  }
  // Emptied even after a failure, so a partly written block is not appended twice.
  pending_.clear();
  return !failed_;
}

void BatchFilePort::startJob() {
  failed_ = false;
  open();
}

bool BatchFilePort::endJob() {
  if (descriptor_ < 0) {
    // Without a descriptor the job succeeds if nothing was opened, and fails if opening did.
    const bool ok = !failed_;
    failed_ = false;
    return ok;
  }
  flush();
  if (::close(descriptor_) != 0) failed_ = true;
  descriptor_ = -1;
  const bool ok = !failed_;
  failed_ = false;
  return ok;
}

std::uint8_t BatchFilePort::status() { return open() && !failed_ ? ps::kReady : ps::kFailed; }

std::uint8_t BatchFilePort::print(std::uint8_t byte) {
  if (!open() || failed_) return ps::kFailed;
  pending_.push_back(byte);
  if (pending_.size() >= kBlock && !flush()) return ps::kFailed;
  return ps::kReady;
}

std::uint8_t BatchFilePort::lineStatus() { return open() && !failed_ ? ls::kTransmitterEmpty : ls::kTimeOut; }

std::uint8_t BatchFilePort::receive(std::uint8_t& character) {
  character = 0;
  return ls::kTimeOut | lineStatus();
}

std::uint8_t BatchFilePort::send(std::uint8_t byte) {
  return print(byte) == ps::kReady ? ls::kTransmitterEmpty : ls::kTimeOut;
}

bool batchFileTarget(const std::string& target) {
  if (target.empty() || target.starts_with('|') || target.starts_with("/dev/")) return false;
  const auto endsWith = [&](std::string_view suffix) {
    // Keeps the unsigned subtraction below from wrapping, which would make substr throw.
    if (target.size() < suffix.size()) return false;
    std::string tail = target.substr(target.size() - suffix.size());
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == suffix;
  };
  if (endsWith(".pdf") || endsWith(".png")) return false;
  // A link or a name that stands for a device or a pipe keeps the port
  // that knows it.
  struct stat status {};
  // A target that stat cannot find passes, since open() creates the file.
  if (::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return false;
  return true;
}

}  // namespace commands
