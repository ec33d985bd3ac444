#include "platform/testing/child_process.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>
#include <string_view>

namespace platform::testing {
namespace {

bool writeText(const char* path, std::string_view text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

}  // namespace

std::string inChildProcess(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) return std::string("child not started: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return std::string("child not started: ") + std::strerror(errno);
  }
  if (child == 0) {
    ::close(channel[0]);
    std::string answer;
    try {
      answer = body();
    } catch (const std::bad_alloc&) {
      answer = "child threw std::bad_alloc";
    } catch (const std::exception& e) {
      answer = std::string("child threw: ") + e.what();
    } catch (...) {
      ::_exit(3);
    }
    std::size_t sent = 0;
    while (sent < answer.size()) {
      const ssize_t put = ::write(channel[1], answer.data() + sent, answer.size() - sent);
      if (put <= 0) ::_exit(4);
      sent += static_cast<std::size_t>(put);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return "child killed by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child exited with status " + std::to_string(WEXITSTATUS(status));
  return answer;
}

bool mountPrivateTmpfs(const std::string& directory, std::size_t bytes) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWNS) != 0) {
    // Not privileged: a user namespace in which this user is root.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (!writeText("/proc/self/setgroups", "deny") ||
        !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  }
  // Nothing mounted here may reach the mounts of the rest of the system.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  return ::mount("qlb-test", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

bool limitDescriptors(int spare) {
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

bool limitAddressSpace(std::uint64_t bytes) {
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
