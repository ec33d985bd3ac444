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

// work(i) runs on any of threads workers (at least 1) and must share no
// state with another item's work; deliver(i, result) runs on the calling
// thread for i = 0, 1, ... in order. When stop() answers true (checked
// before each item is started and delivered) no further item is started
// and delivery ends. An exception from work or deliver ends the run and is
// rethrown here once the workers have stopped.
template <typename Result>
void runInOrder(std::size_t count, unsigned threads, const std::function<Result(std::size_t)>& work,
                const std::function<void(std::size_t, Result&)>& deliver,
                const std::function<bool()>& stop = [] { return false; }) {
  threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(count, 1))));
  const std::size_t window = 4 * static_cast<std::size_t>(threads);

  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::size_t, Result> finished;
  std::size_t nextToStart = 0;
  std::size_t nextToDeliver = 0;
  bool ending = false;
  std::exception_ptr failure;

  auto worker = [&] {
    for (;;) {
      std::size_t item = 0;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ending || nextToStart >= count || nextToStart < nextToDeliver + window; });
        if (ending || nextToStart >= count) return;
        item = nextToStart++;
      }
      std::optional<Result> result;
      try {
        result.emplace(work(item));
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        ending = true;
        changed.notify_all();
        return;
      }
      std::lock_guard lock(mutex);
      finished.emplace(item, std::move(*result));
      changed.notify_all();
    }
  };

  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(worker);

  try {
    while (nextToDeliver < count) {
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
