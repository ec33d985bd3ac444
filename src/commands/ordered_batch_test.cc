#include "commands/ordered_batch.h"

#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
}  // namespace commands
