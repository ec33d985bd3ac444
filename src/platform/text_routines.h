// Small text routines over code page 437 byte strings. Texts hold up to 255
// characters; longer results are cut to 255. Positions count from 1.
//
// Paths are DOS-form ("\" between directories). Because DOS accepts "/" as
// well, and the program's own path on Linux arrives with either, the path
// routines (hasExtension, justPathname, addBackslash) treat "/" like "\".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kMaxText = 255;

// The character repeated count times; empty for count 0 or below, at most 255.
std::string charString(char character, int count);

// The text followed by the character up to width characters. A text already
// width or longer comes back unchanged (never cut below 255).
std::string padRightWith(std::string_view text, char character, int width);
std::string padRight(std::string_view text, int width);

// The character in front of the text up to width characters; unchanged when
// the text is already that long.
std::string padLeftWith(std::string_view text, char character, int width);
std::string padLeft(std::string_view text, int width);

// Remove characters with codes 0 to 32 from the start, the end, or both.
std::string trimLeading(std::string_view text);
std::string trimTrailing(std::string_view text);
std::string trim(std::string_view text);

// width copies of the character with the text placed from position
// (width - length) div 2 + 1; a text width or longer comes back unchanged.
std::string centreWith(std::string_view text, char character, int width);
std::string centre(std::string_view text, int width);

// Letters a-z become A-Z; every other byte, accented letters included, stays.
std::string upperCase(std::string_view text);
// The same for one character.
inline char upperCaseChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// True when the texts have the same length and agree once both are upper-cased
// as upperCase does (so "readme.txt" and "README.TXT" are the same name).
bool equalIgnoringCase(std::string_view a, std::string_view b);

// dotPosition becomes the position of the last "." (0 when there is none);
// true when there is such a dot and no "\" or "/" follows it.
bool hasExtension(std::string_view fileName, int& dotPosition);

// With an extension: the name up to and including its dot, then extension;
// without: name + "." + extension. C:\TOOLS\QLB.EXE with DEF gives C:\TOOLS\QLB.DEF.
std::string forceExtension(std::string_view fileName, std::string_view extension);

// The directory part of a path: C:\DIR\FILE gives C:\DIR, A:\FILE gives A:\,
// A:FILE gives A:, \FILE gives \, a bare name gives the empty text.
std::string justPathname(std::string_view path);

// Appends "\" unless the text is empty or ends in "\", "/" or ":".
std::string addBackslash(std::string_view text);

// Offset (from 0) of the first occurrence of the pattern in the buffer, or
// 0xFFFF when there is none, the pattern is empty or longer than the buffer.
// Only the first 65,535 bytes of a buffer can be reported, so a match that
// starts at 65,535 or later also answers 0xFFFF.
std::uint16_t findBytes(const std::uint8_t* buffer, std::size_t bufferLength, const std::uint8_t* pattern,
                        std::size_t patternLength);

// Leading blanks are skipped; then an optional "+" or "-" and decimal digits,
// or "$" and hexadecimal digits. True and the value when the whole rest of the
// text is such a number within -32768..32767. Otherwise false, and value is
// the position of the offending character: the first character that does not
// belong, the digit that makes the number too large, or length + 1 when the
// text ends before a digit (the empty text gives 1).
bool textToInteger(std::string_view text, int& value);

}  // namespace platform
