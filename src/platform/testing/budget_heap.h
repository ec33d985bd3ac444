// A heap with a byte budget, so tests can reach every "Memory is full" path.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "platform/heap.h"

namespace platform::testing {

class BudgetHeap final : public Heap {
 public:
  explicit BudgetHeap(std::size_t budget = std::numeric_limits<std::size_t>::max()) : budget_(budget) {}

  // One allocation as recorded: the bytes in use before it and its size.
  // A budget of usedBefore + bytes - 1 is the one at which it is the first
  // to fail.
  struct Allocation {
    std::size_t usedBefore;
    std::size_t bytes;
  };

  bool allocate(std::size_t bytes) override {
    if (used_ > budget_ || bytes > budget_ - used_) return false;
    if (recording_) recorded_.push_back({used_, bytes});
    used_ += bytes;
    return true;
  }
  void release(std::size_t bytes) override { used_ -= bytes; }

  void setBudget(std::size_t budget) { budget_ = budget; }
  std::size_t used() const { return used_; }

  // From now on every granted allocation is recorded, in order (earlier
  // records dropped), until stopRecording.
  void startRecording() {
    recorded_.clear();
    recording_ = true;
  }
  void stopRecording() { recording_ = false; }
  const std::vector<Allocation>& recorded() const { return recorded_; }

 private:
  std::size_t budget_;
  std::size_t used_ = 0;
  bool recording_ = false;
  std::vector<Allocation> recorded_;
};

}  // namespace platform::testing
