#include "commands/ordered_batch.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace commands {
namespace {

// Items finish out of order (the early ones slowest); delivery is still in
// order, on the calling thread, with no more finished results waiting than
// the window allows.
TEST(OrderedBatchTest, DeliversInItemOrderWhateverOrderTheWorkEnds) {
  constexpr std::size_t kCount = 200;
  std::atomic<int> running{0};
  std::atomic<int> mostRunning{0};
  std::vector<std::size_t> delivered;
  const std::thread::id caller = std::this_thread::get_id();
  runInOrder<std::size_t>(
      kCount, 8,
      [&](std::size_t item) {
        const int now = ++running;
        int seen = mostRunning.load();
        while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds((kCount - item) % 7 * 200));
        --running;
        return item * 3;
      },
      [&](std::size_t item, std::size_t& result) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_EQ(result, item * 3);
        delivered.push_back(item);
      });
  ASSERT_EQ(delivered.size(), kCount);
  for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(delivered[i], i);
  EXPECT_LE(mostRunning.load(), 8);
  EXPECT_GT(mostRunning.load(), 1) << "the work ran on several threads";
}

TEST(OrderedBatchTest, StopEndsDeliveryAndAFailureIsRethrownAfterTheWorkersStop) {
  std::size_t delivered = 0;
  runInOrder<int>(
      1000, 4, [](std::size_t) { return 1; }, [&](std::size_t, int&) { ++delivered; },
      [&] { return delivered == 10; });
  EXPECT_EQ(delivered, 10u);

  EXPECT_THROW(runInOrder<int>(
                   100, 4,
                   [](std::size_t item) {
                     if (item == 42) throw std::runtime_error("bad item");
                     return 0;
                   },
                   [](std::size_t, int&) {}),
               std::runtime_error);
  std::size_t none = 0;
  runInOrder<int>(0, 4, [](std::size_t) { return 0; }, [&](std::size_t, int&) { ++none; });
  EXPECT_EQ(none, 0u);
}

// In a child process whose address space has room for at most `stacks`
// thread stacks more: 64 workers are asked for and the run still delivers
// every item in order, on the threads that could be started or, with none,
// on the calling thread alone. Exits 0 when all held, 1 when some did not.
[[noreturn]] void runWithRoomFor(double stacks, unsigned mostThreads) {
  pthread_attr_t attributes;
  std::size_t stackBytes = 0;
  if (pthread_getattr_default_np(&attributes) != 0 || pthread_attr_getstacksize(&attributes, &stackBytes) != 0)
    std::_Exit(2);
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  const rlim_t mapped = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
  const rlimit limit{mapped + static_cast<rlim_t>(stacks * static_cast<double>(stackBytes)) + (2 << 20),
                     RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);

  constexpr std::size_t kCount = 200;
  std::mutex mutex;
  std::set<std::thread::id> workers;
  std::size_t next = 0;
  bool inOrder = true;
  runInOrder<std::size_t>(
      kCount, 64,
      [&](std::size_t item) {
        std::lock_guard lock(mutex);
        workers.insert(std::this_thread::get_id());
        return item;
      },
      [&](std::size_t item, std::size_t& result) { inOrder = inOrder && item == next++ && result == item; });
  const bool callerAlone = workers.size() == 1 && workers.contains(std::this_thread::get_id());
  const bool fewer = mostThreads == 0 ? callerAlone : !workers.contains(std::this_thread::get_id()) &&
                                                          workers.size() >= 1 && workers.size() <= mostThreads;
  std::_Exit(inOrder && next == kCount && fewer ? 0 : 1);
}

TEST(OrderedBatchTest, WhenThreadsCannotBeMadeTheRunGoesOnWithFewerOrTheCallingThreadAlone) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory leaves no address-space limit to set";
#endif
  // A fresh process: stacks of threads ended earlier are kept for reuse and
  // would need no new room.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(runWithRoomFor(0, 0), ::testing::ExitedWithCode(0), "") << "no room for any thread";
  EXPECT_EXIT(runWithRoomFor(3.5, 4), ::testing::ExitedWithCode(0), "") << "room for three";
}

// Eight workers share two of something each item needs (as open files):
// an item that found none free is worked again once another has ended
// well, so every item gets through; with none at all to be had, each is
// delivered as it came back and the run still ends.
TEST(OrderedBatchTest, AnItemShortOfWhatOthersHoldIsWorkedAgainOnceOneHasEnded) {
  for (const int pool : {2, 0}) {
    SCOPED_TRACE(pool);
    std::atomic<int> available{pool};
    std::atomic<int> shortTries{0};
    std::size_t delivered = 0;
    std::size_t deliveredShort = 0;
    runInOrder<bool>(
        100, 8,
        [&](std::size_t) {
          int seen = available.load();
          while (seen > 0 && !available.compare_exchange_weak(seen, seen - 1)) {
          }
          if (seen <= 0) {
            ++shortTries;
            return false;
          }
          std::this_thread::sleep_for(std::chrono::microseconds(300));
          ++available;
          return true;
        },
        [&](std::size_t, bool& got) {
          ++delivered;
          if (!got) ++deliveredShort;
        },
        [] { return false; }, [](const bool& got) { return !got; });
    EXPECT_EQ(delivered, 100u);
    if (pool > 0) {
      EXPECT_EQ(deliveredShort, 0u);
      EXPECT_GT(shortTries.load(), 0) << "the pool was never short, so nothing was tried again";
    } else {
      EXPECT_EQ(deliveredShort, 100u);
    }
  }
}

}  // namespace
}  // namespace commands
