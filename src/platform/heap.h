// The budget that allocations the program lets fail are charged to.
#pragma once

#include <cstddef>
#include <utility>

namespace platform {

class Heap {
 public:
  virtual ~Heap() = default;

  // Charges bytes to the budget; false, and nothing charged, when they do not fit.
  virtual bool allocate(std::size_t bytes) = 0;

  // Gives back bytes charged earlier.
  virtual void release(std::size_t bytes) = 0;
};

// A charge against a Heap, released when the charge ends. Move-only.
class HeapCharge {
 public:
  HeapCharge() = default;
  HeapCharge(const HeapCharge&) = delete;
  HeapCharge& operator=(const HeapCharge&) = delete;
  HeapCharge(HeapCharge&& other) noexcept
      : heap_(std::exchange(other.heap_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
  HeapCharge& operator=(HeapCharge&& other) noexcept {
    if (this != &other) {
      reset();
      heap_ = std::exchange(other.heap_, nullptr);
      bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
  }
  ~HeapCharge() { reset(); }

  // Charges bytes to heap; an empty charge (false) when they do not fit.
  static HeapCharge take(Heap& heap, std::size_t bytes) {
    HeapCharge charge;
    if (heap.allocate(bytes)) {
      charge.heap_ = &heap;
      charge.bytes_ = bytes;
    }
    return charge;
  }

  explicit operator bool() const { return heap_ != nullptr; }
  std::size_t bytes() const { return bytes_; }

  void reset() {
    if (heap_ != nullptr) heap_->release(bytes_);
    heap_ = nullptr;
    bytes_ = 0;
  }

 private:
  Heap* heap_ = nullptr;
  std::size_t bytes_ = 0;
};

// The real program's heap: no budget of its own; allocation failures show up
// as std::bad_alloc where the memory is actually taken.
class UnlimitedHeap final : public Heap {
 public:
  bool allocate(std::size_t) override { return true; }
  void release(std::size_t) override {}
};

}  // namespace platform
