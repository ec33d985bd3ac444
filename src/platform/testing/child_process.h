// Running part of a test in a child process: to kill it at a chosen moment,
// to give it limits or a mount of its own that the test process must not
// keep, or to run it as another user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::testing {

// Runs body in a child process made with fork and answers the text body
// returned (by convention empty when all was well). A child that ends
// otherwise answers a text that says so, starting with "child ": "child
// threw std::bad_alloc", "child threw: WHAT", "child killed by signal N",
// "child exited with status N". Only body runs in the child; it
// ends with _exit, so nothing of the test process is flushed or destroyed
// twice.
std::string inChildProcess(const std::function<std::string()>& body);

// Mounts a tmpfs of bytes at directory (which must exist), seen by this
// process alone: the process enters a mount namespace of its own (inside a
// user namespace of its own when it is not privileged) and keeps it for
// the rest of its life, so call it only in a child (inChildProcess). False
// when the system allows neither.
bool mountPrivateTmpfs(const std::string& directory, std::size_t bytes);

// Whether this build's sanitizers check objects through descriptors of their
// own (the undefined-behaviour sanitizer's type checks read the process's
// maps), so that a test that leaves no descriptor free would see them report
// sound objects as broken.
constexpr bool kSanitizerChecksNeedDescriptors =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// In the child: lets the process open spare more descriptors and no more
// (RLIMIT_NOFILE's soft limit just above the spare-th free descriptor
// number). False when the limit cannot be set.
bool limitDescriptors(int spare);

// In the child: lets the address space grow by at most bytes beyond what it
// takes now (RLIMIT_AS's soft limit over the VmSize of /proc/self/status).
// False when the limit cannot be set.
bool limitAddressSpace(std::uint64_t bytes);

}  // namespace platform::testing
