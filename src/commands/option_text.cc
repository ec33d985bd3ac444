#include "commands/option_text.h"

#include <cstdio>
#include <optional>

#include "platform/printable_text.h"
#include "platform/terminal/cp437.h"

namespace commands {
namespace {

// "'€' (U+20AC)", the character itself left out when it is a control code.
std::string characterName(char32_t c) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return number;
  std::string name = "'";
  platform::terminal::appendUtf8(name, c);
  return name + "' (" + number + ")";
}

}  // namespace

bool cp437FromUtf8(std::string_view text, std::string& cp437, std::string& problem) {
  std::string converted;
  converted.reserve(text.size());
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t length = platform::utf8Sequence(text, c);
    if (length == 0) {
      problem = "is not UTF-8 text";
      return false;
    }
    const std::optional<std::uint8_t> character = platform::terminal::unicodeToCp437(c);
    // The PC's glyphs of 1-31 and 127 are control codes to a printer.
    if (!character || *character < 0x20 || *character == 0x7F) {
      problem = characterName(c) + " is not in code page 437";
      return false;
    }
    converted += static_cast<char>(*character);
    text.remove_prefix(length);
  }
  cp437 = std::move(converted);
  return true;
}

}  // namespace commands
