/*
 * Implements padding, trimming, path splitting, byte search and number parsing on strings that are
 * taken as views and returned as new texts. Text results pass through cut() or are built at a
 * width that widthOf() has limited, which keeps them within kMaxText. Positions handed to callers
 * count from 1 while the code indexes from 0, so conversions by one recur; findBytes alone answers
 * an offset from 0.
 */
#include "platform/text_routines.h"

#include <algorithm>

namespace platform {
namespace {

std::string cut(std::string text) {
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

// Negative widths must be caught before the conversion to size_t, where -2 would become a huge
// number; 300 becomes 255.
std::size_t widthOf(int width) { return width <= 0 ? 0 : std::min<std::size_t>(width, kMaxText); }

bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string charString(char character, int count) { return std::string(widthOf(count), character); }

std::string padRightWith(std::string_view text, char character, int width) {
  std::string result(text);
  if (result.size() < widthOf(width)) result.append(widthOf(width) - result.size(), character);
  // The width only ever adds characters, so cut() matters just for a text that was itself longer
  // than 255.
  return cut(std::move(result));
}

std::string padRight(std::string_view text, int width) { return padRightWith(text, ' ', width); }

std::string padLeftWith(std::string_view text, char character, int width) {
  std::string result(text);
  if (result.size() < widthOf(width)) result.insert(0, widthOf(width) - result.size(), character);
  return cut(std::move(result));
}

std::string padLeft(std::string_view text, int width) { return padLeftWith(text, ' ', width); }

std::string trimLeading(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && isBlankOrControl(text[start])) ++start;
  return cut(std::string(text.substr(start)));
}

std::string trimTrailing(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && isBlankOrControl(text[end - 1])) --end;
  return cut(std::string(text.substr(0, end)));
}

// The inner call's temporary string lives until the whole expression ends, so the view trimLeading
// takes of it stays valid.
std::string trim(std::string_view text) { return trimLeading(trimTrailing(text)); }

std::string centreWith(std::string_view text, char character, int width) {
  const std::size_t w = widthOf(width);
  if (text.size() >= w) return cut(std::string(text));
  std::string result(w, character);
  // The division rounds down, so an odd spare character goes to the right: "ab" in width 5 starts
  // at index 1, with one fill character before it and two after.
  result.replace((w - text.size()) / 2, text.size(), text);
  return result;
}

std::string centre(std::string_view text, int width) { return centreWith(text, ' ', width); }

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upperCaseChar(c);
  return cut(std::move(result));
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upperCaseChar(x) == upperCaseChar(y); });
}

bool hasExtension(std::string_view fileName, int& dotPosition) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) {
    dotPosition = 0;
    return false;
  }
  // Set even when the answer is false: C:\X.Y\QLB gives 5, though the dot belongs to a directory.
  // Callers must go by the result, not by a position above 0.
  dotPosition = static_cast<int>(dot + 1);
  return std::none_of(fileName.begin() + static_cast<std::ptrdiff_t>(dot), fileName.end(), isPathSeparator);
}

std::string forceExtension(std::string_view fileName, std::string_view extension) {
  int dotPosition = 0;
  std::string result;
  if (hasExtension(fileName, dotPosition)) {
    // A position counted from 1 is also the length up to and including the dot: QLB.EXE gives 4,
    // which keeps "QLB.".
    result = fileName.substr(0, static_cast<std::size_t>(dotPosition));
  } else {
    result = fileName;
    result += '.';
  }
  result += extension;
  return cut(std::move(result));
}

std::string justPathname(std::string_view path) {
  std::size_t i = path.size();
  // Afterwards i is the length of the path up to and including the last separator, colon or zero
  // byte, or 0 when none was found.
  while (i > 0) {
    const char c = path[i - 1];
    if (isPathSeparator(c) || c == ':' || c == '\0') break;
    --i;
  }
  if (i == 0) return "";                                // no separator at all
  if (i == 1) return cut(std::string(path.substr(0, 1)));  // "\FILE" gives "\"
  const char found = path[i - 1];
  if (isPathSeparator(found)) {
    // i is at least 2 here, so i - 2 is a valid index. For A:\FILE i is 3 and the colon before the
    // separator keeps it; for C:\DIR\FILE i is 7 and the separator is dropped.
    if (path[i - 2] == ':') return cut(std::string(path.substr(0, i)));  // keep the root's "\"
    return cut(std::string(path.substr(0, i - 1)));
  }
  return cut(std::string(path.substr(0, i)));  // ":" (or a zero byte) stays
}

std::string addBackslash(std::string_view text) {
  std::string result(text);
  if (!result.empty() && !isPathSeparator(result.back()) && result.back() != ':') result += '\\';
  return cut(std::move(result));
}

std::uint16_t findBytes(const std::uint8_t* buffer, std::size_t bufferLength, const std::uint8_t* pattern,
                        std::size_t patternLength) {
  constexpr std::uint16_t kNone = 0xFFFF;
  // std::search would report an empty pattern as found at offset 0, so that case has to be turned
  // away first.
  if (patternLength == 0 || patternLength > bufferLength || buffer == nullptr || pattern == nullptr) return kNone;
  const auto* end = buffer + bufferLength;
  const auto* found = std::search(buffer, end, pattern, pattern + patternLength);
  if (found == end) return kNone;
  const auto offset = static_cast<std::size_t>(found - buffer);
  // Offset 65,535 equals the marker for no match, and 65,536 would wrap to 0 in sixteen bits.
  return offset >= kNone ? kNone : static_cast<std::uint16_t>(offset);
}

bool textToInteger(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const auto position = [](std::size_t index) { return static_cast<int>(index + 1); };

  bool negative = false;
  int base = 10;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  } else if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) {
    value = position(i);
    return false;
  }

  // The negative side reaches one further, so the sign has to be known before the digits are
  // checked.
  const long limit = negative ? 32768L : 32767L;
  long magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    // hexDigit also accepts A to F, which the base test refuses in decimal. A "$" after a sign
    // fails here too, as only one of the two prefixes is taken: "-$10" stops at position 2.
    if (digit < 0 || digit >= base) {
      value = position(i);
      return false;
    }
    magnitude = magnitude * base + digit;
    // Checking after each digit keeps magnitude small however long the text is. 70000 passes at
    // 7000 and fails on its fifth digit, giving position 5.
    if (magnitude > limit) {
      value = position(i);
      return false;
    }
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace platform
