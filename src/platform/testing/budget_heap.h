// A heap with a byte budget, so tests can reach every "Memory is full" path.
#pragma once

#include <cstddef>
#include <limits>

#include "platform/heap.h"

namespace platform::testing {

class BudgetHeap final : public Heap {
 public:
  explicit BudgetHeap(std::size_t budget = std::numeric_limits<std::size_t>::max()) : budget_(budget) {}

  bool allocate(std::size_t bytes) override {
    if (used_ > budget_ || bytes > budget_ - used_) return false;
    used_ += bytes;
    return true;
  }
  void release(std::size_t bytes) override { used_ -= bytes; }

  void setBudget(std::size_t budget) { budget_ = budget; }
  std::size_t used() const { return used_; }

 private:
  std::size_t budget_;
  std::size_t used_ = 0;
};

}  // namespace platform::testing
