/*
 * Checks the buffered output against real descriptors: pipes, whose reading end shows which bytes
 * arrived, and /dev/full, where writing fails. Work that must close standard descriptors, or write
 * while another process reads, runs in a forked child that reports through its exit status. The
 * parent collects that status with waitpid.
 */
#include "platform/posix/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>

namespace platform::posix {
namespace {

// Everything a pipe's reading end has until the writing end is closed.
std::string drain(int descriptor) {
  std::string all;
  char block[4096];
  // read gives 0 only once every copy of the writing end is closed, so callers close their own
  // before calling this, or it would wait forever.
  for (ssize_t got; (got = ::read(descriptor, block, sizeof block)) > 0;) all.append(block, static_cast<std::size_t>(got));
  return all;
}

TEST(DescriptorOutputTest, WhatIsWrittenArrivesWholeInOrder) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // More than one block, written by a reader on the other end as it comes.
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) text += std::to_string(i) + ",";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ends[0]);
    {
      DescriptorOutput buffer(ends[1], false);
      std::ostream out(&buffer);
      // The early flush sends 10 bytes alone, so the rest starts again from an empty buffer and
      // then fills it several times.
      out << text.substr(0, 10) << std::flush << text.substr(10);
      // Needed here: _exit runs no destructors, so the last partly filled block would be lost.
      out.flush();
      ::_exit(out && buffer.error() == 0 ? 0 : 1);
    }
  }
  ::close(ends[1]);
  EXPECT_EQ(drain(ends[0]), text);
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(DescriptorOutputTest, AFullDeviceFailsTheStreamWithItsReason) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  DescriptorOutput buffer(full, false);
  std::ostream out(&buffer);
  out << "usage: qlb\n";
  EXPECT_EQ(buffer.error(), 0) << "nothing is written before the block is full or flushed";
  out.flush();
  EXPECT_FALSE(out);
  EXPECT_EQ(buffer.error(), ENOSPC);
  EXPECT_EQ(writeFailure(out), std::strerror(ENOSPC));
  // This resets the stream's state but not the buffer's error_, so the next write reaches the
  // buffer and is refused there.
  out.clear();
  // 100000 characters exceed the 65536 of the buffer, so it has to drain before the flush is
  // reached.
  out << std::string(100000, 'x') << std::flush;
  EXPECT_FALSE(out) << "a write after a failure fails too";
  ::close(full);
}

TEST(DescriptorOutputTest, ADescriptorClosedAtTheStartFailsAsClosedAndWritesNothing) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    // The pipe is really open; only the flag says closed. Bytes written in spite of it would
    // therefore show up at the reading end.
    DescriptorOutput buffer(ends[1], true);
    std::ostream out(&buffer);
    out.flush();
    EXPECT_TRUE(out) << "nothing written is no failure";
    out << "catalog" << std::flush;
    EXPECT_FALSE(out);
    EXPECT_EQ(writeFailure(out), std::strerror(EBADF));
  }
  ::close(ends[1]);
  EXPECT_EQ(drain(ends[0]), "");
  ::close(ends[0]);
  std::ostringstream plain;
  EXPECT_EQ(writeFailure(plain), "") << "a stream of another kind gives no reason";
}

// In a child, closes the descriptors named, opens the standard ones and
// then a file: the file must not take 0, 1 or 2, and each standard one
// must be open. The child's status says what went wrong.
TEST(OpenStandardDescriptorsTest, EachClosedOneIsOpenedSoNoFileTakesItsPlace) {
  // Standard error is closed in the first three cases, alone or with others, and the last closes
  // nothing, so no flag may be set.
  for (const std::array<bool, 3> shut : {std::array<bool, 3>{false, true, true}, std::array<bool, 3>{true, false, true},
                                         std::array<bool, 3>{true, true, true}, std::array<bool, 3>{false, false, false}}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int d = 0; d < 3; ++d)
        if (shut[static_cast<std::size_t>(d)]) ::close(d);
      std::array<bool, 3> closed{};
      // Exit codes tell the failures apart: 10 for a failed opening, 11 for wrong flags, 12 for a
      // descriptor still closed, 13 for a file numbered 2 or lower, which includes a failed open.
      if (!openStandardDescriptors(closed)) ::_exit(10);
      if (closed != shut) ::_exit(11);
      for (int d = 0; d < 3; ++d)
        if (::fcntl(d, F_GETFD) == -1) ::_exit(12);
      const int file = ::open("/dev/zero", O_RDONLY);
      ::_exit(file > 2 ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << shut[0] << shut[1] << shut[2];
  }
}

}  // namespace
}  // namespace platform::posix
