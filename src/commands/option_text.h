// The texts given in options (a title, a filter, a printer's name) arrive
// from the terminal in UTF-8, while every text inside the program is code
// page 437: the conversion between the two, and the counting in characters.
#pragma once

#include <string>
#include <string_view>

namespace commands {

// text, UTF-8, as code page 437 in cp437 (one byte a character). False,
// with problem naming the first character that cannot be converted, when
// text is not UTF-8 ("is not UTF-8 text") or holds a character code page
// 437 lacks or has only as a control code ("'€' (U+20AC) is not in code
// page 437"); the problem is one phrase in UTF-8.
bool cp437FromUtf8(std::string_view text, std::string& cp437, std::string& problem);

}  // namespace commands
