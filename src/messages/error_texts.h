// The texts shown for operating-system and input/output result codes.
#pragma once

#include <cstdint>
#include <string>

namespace messages {

// The text for code: the fixed texts of the DOS codes 2, 3, 5, the run
// time's 100 and 101 and the critical-error codes 150-162; for any other
// code "Runtime Error # " followed by the code in decimal.
std::string errorText(std::uint16_t code);

}  // namespace messages
