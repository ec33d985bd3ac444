// The few terminfo calls the terminal code makes beyond curses: reading a
// string capability and sending one.
#pragma once

#include <string>

namespace platform::terminal {

// The current terminal's string capability name (a terminfo name such as
// "sgr0", or an extended one such as "Ss"), with padding ("$<5>") removed;
// empty when the terminal does not have it.
std::string stringCapability(const char* name);

// Writes the current terminal's capability name with one parameter
// (tiparm) straight to the descriptor: call it after a refresh, when curses
// has sent everything it had. False when the terminal lacks it.
bool writeCapability(int descriptor, const char* name, int parameter);

}  // namespace platform::terminal
