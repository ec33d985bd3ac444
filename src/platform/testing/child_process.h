// Runs a piece of a test in a forked child, so that it can run short of
// descriptors or address space without the test binary itself doing so, and
// brings back what the child reports.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <new>
#include <string>

namespace platform::testing {

// Runs work in a child process and answers the text it returned; when the
// child does not get that far, what ended it instead: "threw std::bad_alloc",
// "threw: <what>", "killed by signal N" or "ended with status N". The child
// leaves with _exit, so nothing of the parent's is flushed or destroyed twice.
inline std::string inChild(const std::function<std::string()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(channel[0]);
    std::string report;
    try {
      report = work();
    } catch (const std::bad_alloc&) {
      report = "threw std::bad_alloc";
    } catch (const std::exception& e) {
      report = std::string("threw: ") + e.what();
    }
    for (std::size_t done = 0; done < report.size();) {
      const ssize_t put = ::write(channel[1], report.data() + done, report.size() - done);
      if (put <= 0) ::_exit(3);
      done += static_cast<std::size_t>(put);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "ended with status " + std::to_string(WEXITSTATUS(status));
  return report;
}

// In the child: lets the process open spare more descriptors and no more
// (RLIMIT_NOFILE's soft limit just above the spare-th free descriptor
// number). False when the limit cannot be set.
inline bool limitDescriptors(int spare) {
  int limit = 0;
  for (int free = 0; free < spare; ++limit) {
    if (::fcntl(limit, F_GETFD) < 0 && errno == EBADF) ++free;
  }
  // Only the soft limit, so that a later call may raise it again.
  rlimit descriptors{};
  if (::getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || static_cast<rlim_t>(limit) > descriptors.rlim_max) return false;
  descriptors.rlim_cur = static_cast<rlim_t>(limit);
  return ::setrlimit(RLIMIT_NOFILE, &descriptors) == 0;
}

// In the child: lets the address space grow by at most bytes beyond what it
// takes now (RLIMIT_AS's soft limit over the VmSize of /proc/self/status).
// False when the limit cannot be set.
inline bool limitAddressSpace(std::uint64_t bytes) {
  // What the heap holds free from the parent's earlier work would be taken
  // without growing the address space: the free blocks inside it are used
  // up first (and never given back: the child ends soon), its free top is
  // returned, and blocks from 128 KB up are mapped afresh as a new process
  // maps them.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const auto freeInside = [] {
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.fordblks - heap.keepcost;
  };
  for (const std::size_t block : {std::size_t{65536}, std::size_t{4096}, std::size_t{256}, std::size_t{32}}) {
    // A block taken from the top, not from inside, ends the round.
    for (std::size_t before = freeInside(); before >= block;) {
      if (::malloc(block) == nullptr) return false;
      const std::size_t after = freeInside();
      if (after >= before) break;
      before = after;
    }
  }
  ::malloc_trim(0);
  std::ifstream status("/proc/self/status");
  std::string word;
  std::uint64_t kilobytes = 0;
  while (status >> word) {
    if (word == "VmSize:" && status >> kilobytes) break;
  }
  if (kilobytes == 0) return false;
  rlimit space{};
  const auto most = static_cast<rlim_t>(kilobytes * 1024 + bytes);
  if (::getrlimit(RLIMIT_AS, &space) != 0 || most > space.rlim_max) return false;
  space.rlim_cur = most;
  return ::setrlimit(RLIMIT_AS, &space) == 0;
}

}  // namespace platform::testing
