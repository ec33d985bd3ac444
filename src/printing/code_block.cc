/*
 * Measures a block by walking its length bytes, and allocates blocks against a heap budget.
 */
#include "printing/code_block.h"

#include <new>

namespace printing {

std::size_t usedBytes(const CodeBlock& block) {
  std::size_t position = 0;
  for (int code = 1; code <= kPrinterCodeCount; ++code) {
    // Tested before the read: a first length of 255 moves position to 256, and the answer is 257.
    if (position >= block.size()) return position + 1;  // this length byte lies past the end
    position += std::size_t{block[position]} + 1;
  }
  return position;
}

HeapCodeBlock allocateCodeBlock(platform::Heap& heap) {
  HeapCodeBlock owned;
  owned.charge = platform::HeapCharge::take(heap, kCodeBlockSize);
  if (!owned.charge) return owned;
  owned.block.reset(new (std::nothrow) CodeBlock{});
  // Without a block the charge must not stay taken.
  if (!owned.block) owned.charge.reset();
  return owned;
}

}  // namespace printing
