// A port that pipes each job to a command, such as a print queue's client:
// "|lp -d labels -o raw".
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/ports/descriptor.h"
#include "platform/ports/output_port.h"

namespace platform::ports {

class PipePort final : public OutputPort {
 public:
  // command is run by /bin/sh -c, once per job, and again for a retry
  // after it has failed.
  explicit PipePort(std::string command) : command_(std::move(command)) {}
  // A command still running is given the end of its input and a moment to
  // finish; then it is left to finish on its own (it has the rest of the
  // job in its pipe), so that the program's own end never waits for it.
  ~PipePort() override;
  PipePort(const PipePort&) = delete;
  PipePort& operator=(const PipePort&) = delete;

  // Starts the command, its standard input a pipe from this port, its
  // standard output and error /dev/null (they would write over the
  // screen), in a process group of its own with the default signal
  // handling. A command that cannot be started shows in the status.
  void startJob() override;
  // Closes the pipe, so the command reads its end; true while the command
  // still runs.
  bool handingOver() override;
  // Ends the command (SIGTERM to its group, SIGKILL two seconds later).
  void dropPending() override;
  // Closes the pipe and waits for the command for as long as it runs
  // (the engine has waited in handingOver first). true when it ran until
  // its input ended, read every byte and exited with 0.
  bool endJob() override;

  // Ready (0x90) while the command runs and the pipe has room; busy (0x10)
  // while the pipe is full; the failed status (0x98, "Printer error") when
  // the command could not be started or has exited before the end of the
  // job, whatever its exit status. The call after such a failure (the
  // user's retry) starts the command again.
  std::uint8_t status() override;
  // Nothing to reset: the status.
  std::uint8_t initialise() override { return status(); }
  // Ready when the byte is in the pipe; 0x98 when the command is gone or
  // the write failed; 0x19 when the pipe stayed full for a second.
  std::uint8_t print(std::uint8_t byte) override;

 private:
  bool running();
  void start();
  // A command is there to take bytes: started when there is none, started
  // afresh when the last one failed and the failure was reported.
  bool ready();
  // The answer for a command that is gone; the next call starts a new one.
  std::uint8_t failed();
  // Closes the write end, noting whether the command was still there to read it.
  void closeInput();
  // Forgets an ended command and its pipe.
  void forget();
  // Waits for the command until deadlineMs of the steady clock; true when it ended.
  bool waitUntil(std::int64_t deadlineMs);

  std::string command_;
  bool inJob_ = false;
  pid_t child_ = -1;
  bool exited_ = false;
  int exitStatus_ = 0;   // waitpid's status once exited_
  bool endedEarly_ = false;  // gone before its input was closed
  bool retry_ = false;       // its failure was reported: the next byte starts a new one
  bool dropped_ = false;     // ended by dropPending
  Descriptor input_;     // the write end: the command's standard input
  // The read end, kept here too: bytes left in the pipe when the command
  // has gone were never read; and a write never meets a pipe without a
  // reader (no SIGPIPE, no EPIPE): a command that is gone shows in the
  // status instead.
  Descriptor unread_;
};

}  // namespace platform::ports
