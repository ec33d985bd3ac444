// The standard descriptors of a process, which it may have been started
// with closed, and standard output written so that a failure is known and
// can be told with its reason.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace platform::posix {

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed, so
// that no file the program opens takes its number (and a message meant
// for standard error is not written into a diskette image). closed tells
// which were. False when one could not be opened; the program must not go
// on then.
bool openStandardDescriptors(std::array<bool, 3>& closed);

// A stream buffer over an open descriptor, written in blocks of 64 KB,
// that keeps the reason of the first write that failed; every write after
// it fails too. The descriptor stays open.
class DescriptorOutput final : public std::streambuf {
 public:
  // closed: the descriptor was closed when the process started and
  // /dev/null only holds its place: any write fails with EBADF, as it
  // would have.
  DescriptorOutput(int descriptor, bool closed);
  ~DescriptorOutput() override;
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  // 0 while nothing failed; otherwise the errno of the failure.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();

  int descriptor_;
  bool closed_;
  int error_ = 0;
  std::vector<char> buffer_;
};

// Why writing to out failed, in the system's words ("No space left on
// device"), when its buffer is a DescriptorOutput that failed; empty
// otherwise.
std::string writeFailure(const std::ostream& out);

}  // namespace platform::posix
