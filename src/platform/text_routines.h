// Small text routines over code page 437 byte strings. Texts hold up to 255
// characters; longer results are cut to 255.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kMaxText = 255;

std::string charString(char character, int count);
std::string padRightWith(std::string_view text, char character, int width);
std::string padRight(std::string_view text, int width);
std::string padLeftWith(std::string_view text, char character, int width);
std::string padLeft(std::string_view text, int width);
std::string trimLeading(std::string_view text);
std::string trimTrailing(std::string_view text);
std::string trim(std::string_view text);
std::string centreWith(std::string_view text, char character, int width);
std::string centre(std::string_view text, int width);
std::string upperCase(std::string_view text);
bool hasExtension(std::string_view fileName, int& dotPosition);
std::string forceExtension(std::string_view fileName, std::string_view extension);
std::string justPathname(std::string_view path);
std::string addBackslash(std::string_view text);
std::uint16_t findBytes(const std::uint8_t* buffer, std::size_t bufferLength, const std::uint8_t* pattern,
                        std::size_t patternLength);
bool textToInteger(std::string_view text, int& value);

}  // namespace platform
