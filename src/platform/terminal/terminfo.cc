/*
 * Reads and sends the current terminal's string capabilities. Both entry points share one lookup
 * that turns tigetstr's two failure values into null, so neither handles the (char*)-1 marker
 * itself.
 */
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstring>

namespace platform::terminal {
namespace {

const char* rawCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

}  // namespace

std::string stringCapability(const char* name) {
  const char* value = rawCapability(name);
  if (value == nullptr) return {};
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    // For "a$<5>b", p jumps to '>' and the loop's ++p moves on to 'b', giving "ab"; a "$<" with no
    // '>' is copied as text.
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text.push_back(*p);
  }
  return text;
}

bool writeCapability(int descriptor, const char* name, int parameter) {
  const char* value = rawCapability(name);
  if (value == nullptr) return false;
  const char* text = tiparm(value, parameter);
  if (text == nullptr) return false;
  const std::size_t length = std::strlen(text);
  return write(descriptor, text, length) == static_cast<ssize_t>(length);
}

}  // namespace platform::terminal
