// The 14 built-in code sets behind the built-in printer models.
#pragma once

#include "printing/code_block.h"

namespace printing {

inline constexpr int kBuiltInCodeSetCount = 14;

// Code set n (0..13) in the CodeBlock form. Read-only, part of the program.
const CodeBlock& builtInCodeSet(int n);

}  // namespace printing
