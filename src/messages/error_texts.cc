/*
 * Turns a numeric result code into display text by a linear search of a constant table, with a
 * numbered fallback, so a lookup has no failure result.
 */
#include "messages/error_texts.h"

#include <array>
#include <string_view>

namespace messages {
namespace {

struct ErrorText {
  std::uint16_t code;
  std::string_view text;
};

// The size is fixed at the 18 rows: one more row without raising it does not compile, and a larger
// size than rows would add entries with code 0 and empty text, which code 0 would then match.
constexpr std::array<ErrorText, 18> errorTexts = {{
    {2, "File not found"},
    {3, "Path not found"},
    {5, "File access denied"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {150, "Disk is write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
}};

}  // namespace

std::string errorText(std::uint16_t code) {
  for (const ErrorText& entry : errorTexts)
    if (entry.code == code) return std::string(entry.text);
  return "Runtime Error # " + std::to_string(code);
}

}  // namespace messages
