/*
 * Runs a shell command for a print job and feeds it the bytes through a non-blocking pipe. start()
 * spawns the command and keeps both ends of the pipe; status() and print() first pass through
 * ready(), which spawns a command when none is held, and failed() arms the retry that lets ready()
 * replace a dead one. running() reaps the child and records its exit status, so it has to be
 * called before exited_ or exitStatus_ means anything. When a job ends, the pipe is closed before
 * the wait, because a command that reads to the end of its input would otherwise never exit.
 */
#include "platform/ports/pipe_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform::ports {
namespace {

constexpr int kByteWaitMs = 1000;
constexpr std::int64_t kStopWaitMs = 2'000;
constexpr std::int64_t kLeaveWaitMs = 500;

}  // namespace

PipePort::~PipePort() {
  if (child_ <= 0) return;
  closeInput();
  waitUntil(steadyMs() + kLeaveWaitMs);
}

void PipePort::startJob() {
  if (!inJob_) start();
}

// Outside a job, status() and print() begin one (the interface's rule), so
// that endJob still ends what they started; a command that could not be
// started is tried again by the next call.
void PipePort::start() {
  inJob_ = true;
  int ends[2];
  // Close-on-exec keeps the write end out of the command, which would otherwise hold its own input
  // open and never read its end. The dup2 onto standard input clears the flag for that copy.
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  Descriptor readEnd(ends[0]);
  Descriptor writeEnd(ends[1]);
  ::fcntl(writeEnd.get(), F_SETFL, ::fcntl(writeEnd.get(), F_GETFL) | O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, readEnd.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The actions run in the order they were added, so standard error copies the /dev/null just
  // opened as standard output.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The program ignores SIGPIPE and may block signals; the command gets
  // the defaults a shell expects.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Group 0 makes the child the leader of a new group whose id is its pid, so dropPending() can
  // signal -child_ and reach the shell's own children too.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::string shell = "sh";
  std::string dashC = "-c";
  char* arguments[] = {shell.data(), dashC.data(), command_.data(), nullptr};
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, "/bin/sh", &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return;

  child_ = child;
  exited_ = false;
  exitStatus_ = 0;
  endedEarly_ = false;
  retry_ = false;
  dropped_ = false;
  input_ = std::move(writeEnd);
  unread_ = std::move(readEnd);
}

bool PipePort::running() {
  if (child_ <= 0 || exited_) return false;
  int status = 0;
  const pid_t reaped = ::waitpid(child_, &status, WNOHANG);
  // ECHILD means the child was already reaped elsewhere. Its exit status is lost, so -1 is stored
  // and endJob() counts the job as failed.
  if (reaped == child_ || (reaped < 0 && errno == ECHILD)) {
    exited_ = true;
    exitStatus_ = reaped == child_ ? status : -1;
    return false;
  }
  return true;
}

bool PipePort::waitUntil(std::int64_t deadlineMs) {
  while (running()) {
    if (steadyMs() >= deadlineMs) return false;
    sleepMs(5);
  }
  return true;
}

void PipePort::closeInput() {
  // A second call must not touch endedEarly_: once handingOver() has closed the pipe, a command
  // that then exits normally would be taken for one that left early.
  if (!input_.open()) return;
  endedEarly_ = !running();
  input_.reset();
}

void PipePort::forget() {
  input_.reset();
  unread_.reset();
  child_ = -1;
}

bool PipePort::handingOver() {
  if (child_ <= 0) return false;
  closeInput();
  return running();
}

void PipePort::dropPending() {
  if (child_ <= 0) return;
  closeInput();
  retry_ = true;
  // A command that has already ended is not marked as dropped, so endJob() still judges it by its
  // own exit.
  if (running()) {
    dropped_ = true;
    ::kill(-child_, SIGTERM);
    if (!waitUntil(steadyMs() + kStopWaitMs)) {
      ::kill(-child_, SIGKILL);
      int status = 0;
      while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
      }
      exited_ = true;
      exitStatus_ = status;
    }
  }
}

bool PipePort::endJob() {
  const bool hadJob = inJob_;
  inJob_ = false;
  const bool dropped = dropped_;
  dropped_ = false;
  retry_ = false;
  if (child_ <= 0) {
    // Not started (or started outside a job and never run): a job whose
    // command could not be started did not go through.
    forget();
    return !hadJob;
  }
  // Gone before its input ended: it did not take the whole job, however
  // it exited.
  closeInput();
  while (running()) sleepMs(5);
  // Has to be read before forget() closes the read end. A command that closes its input, sleeps
  // and exits with 0 after one printed byte leaves 1 here, and the job fails.
  int left = 0;
  if (::ioctl(unread_.get(), FIONREAD, &left) != 0) left = 0;
  forget();
  return !dropped && !endedEarly_ && left == 0 && exitStatus_ != -1 && WIFEXITED(exitStatus_) &&
         WEXITSTATUS(exitStatus_) == 0;
}

bool PipePort::ready() {
  if (child_ > 0 && retry_ && !running()) forget();
  if (child_ <= 0) start();
  return running() && input_.open();
}

std::uint8_t PipePort::failed() {
  retry_ = true;
  return printer_status::kFailed;
}

std::uint8_t PipePort::status() {
  if (!ready()) return failed();
  const short events = pollNow(input_.get(), POLLOUT);
  if ((events & (POLLERR | POLLNVAL)) != 0) return failed();
  return (events & POLLOUT) != 0 ? printer_status::kReady : printer_status::kBusy;
}

std::uint8_t PipePort::print(std::uint8_t byte) {
  if (!ready()) return failed();
  const int error = writeByte(input_.get(), byte, kByteWaitMs);
  if (error == 0) return printer_status::kReady;
  // A full pipe is a time-out only while the command lives; once it has gone nobody will empty the
  // pipe, so that is a failure.
  if (error == EAGAIN && running()) return printer_status::kNotTaken;
  return failed();
}

}  // namespace platform::ports
