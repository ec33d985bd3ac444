// Runs one piece of work per item on several threads and hands the results
// to the calling thread in item order, keeping only a bounded window of
// finished results waiting, so a run over thousands of items holds a few
// of them at a time.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace commands {

// work(i) runs on up to threads workers (at least 1) and must share no
// state with another item's work; deliver(i, result) runs on the calling
// thread for i = 0, 1, ... in order. The workers are those the system lets
// start: when a thread cannot be created the run goes on with the ones
// already started, and with none the calling thread works each item itself
// just before delivering it.
//
// When stop() answers true (checked before each item is started and
// delivered, and every 100 ms while the next result is awaited) no further
// item is started and delivery ends.
//
// again(result), when given, tells a result that lacked something the items
// in work hold (open files): the item is worked again as soon as another
// item's work has ended well since its attempt began, and its result is
// delivered as it is when no other item is in work and none has ended.
//
// An exception from work or deliver ends the run and is rethrown here once
// the workers have stopped.
template <typename Result>
void runInOrder(std::size_t count, unsigned threads, const std::function<Result(std::size_t)>& work,
                const std::function<void(std::size_t, Result&)>& deliver,
                const std::function<bool()>& stop = [] { return false; },
                const std::function<bool(const Result&)>& again = nullptr) {
  threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(count, 1))));

  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::size_t, Result> finished;
  std::size_t window = 4 * static_cast<std::size_t>(threads);
  std::size_t nextToStart = 0;
  std::size_t nextToDeliver = 0;
  std::size_t inWork = 0;     // items whose work is running now
  std::size_t endedWell = 0;  // works that ended without asking for another try
  bool ending = false;
  std::exception_ptr failure;

  // Works item until its result is one to deliver.
  const auto attempt = [&](std::size_t item) -> Result {
    for (;;) {
      std::size_t endedBefore = 0;
      {
        std::lock_guard lock(mutex);
        ++inWork;
        endedBefore = endedWell;
      }
      std::optional<Result> result;
      bool tryAgain = false;
      try {
        result.emplace(work(item));
        tryAgain = again && again(*result);
      } catch (...) {
        std::lock_guard lock(mutex);
        --inWork;
        changed.notify_all();
        throw;
      }
      std::unique_lock lock(mutex);
      --inWork;
      if (!tryAgain) ++endedWell;
      changed.notify_all();
      if (!tryAgain) return std::move(*result);
      changed.wait(lock, [&] { return ending || endedWell != endedBefore || inWork == 0; });
      if (ending || endedWell == endedBefore) return std::move(*result);
    }
  };

  const auto worker = [&] {
    for (;;) {
      std::size_t item = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ending || nextToStart >= count || nextToStart < nextToDeliver + window; });
        if (ending || nextToStart >= count) return;
        item = nextToStart++;
      }
      try {
        Result result = attempt(item);
        std::lock_guard lock(mutex);
        finished.emplace(item, std::move(result));
        changed.notify_all();
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        ending = true;
        changed.notify_all();
        return;
      }
    }
  };

  std::vector<std::thread> workers;
  try {
    workers.reserve(threads);
    while (workers.size() < threads) workers.emplace_back(worker);
  } catch (const std::exception&) {
    // No more threads (a process limit, no memory for a stack): the ones
    // started do the work, and keep fewer results waiting.
    std::lock_guard lock(mutex);
    window = 4 * std::max<std::size_t>(workers.size(), 1);
  }

  try {
    if (workers.empty()) {
      for (; nextToDeliver < count && !stop(); ++nextToDeliver) {
        Result result = attempt(nextToDeliver);
        deliver(nextToDeliver, result);
      }
    }
    while (!workers.empty() && nextToDeliver < count) {
      if (stop()) break;
      std::unique_lock lock(mutex);
      // Wakes now and then to look at stop() while a slow item is read.
      changed.wait_for(lock, std::chrono::milliseconds(100),
                       [&] { return ending || finished.contains(nextToDeliver); });
      if (ending) break;
      auto found = finished.find(nextToDeliver);
      if (found == finished.end()) continue;
      Result result = std::move(found->second);
      finished.erase(found);
      lock.unlock();
      deliver(nextToDeliver, result);
      lock.lock();
      ++nextToDeliver;
      changed.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(mutex);
    if (!failure) failure = std::current_exception();
  }
  {
    std::lock_guard lock(mutex);
    ending = true;
    changed.notify_all();
  }
  for (std::thread& t : workers) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace commands
