#include "commands/option_text.h"

#include <cstdio>
#include <optional>

#include "platform/terminal/cp437.h"

namespace commands {
namespace {

// The code point of the well-formed UTF-8 sequence at the start of text and
// its length, or none (a stray byte, an overlong form, a surrogate, a code
// point past U+10FFFF).
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  char32_t c = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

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
    std::size_t length = 0;
    const std::optional<char32_t> c = nextCodePoint(text, length);
    if (!c) {
      problem = "is not UTF-8 text";
      return false;
    }
    const std::optional<std::uint8_t> character = platform::terminal::unicodeToCp437(*c);
    // The PC's glyphs of 1-31 and 127 are control codes to a printer.
    if (!character || *character < 0x20 || *character == 0x7F) {
      problem = characterName(*c) + " is not in code page 437";
      return false;
    }
    converted += static_cast<char>(*character);
    text.remove_prefix(length);
  }
  cp437 = std::move(converted);
  return true;
}

}  // namespace commands
