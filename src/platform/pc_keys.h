// The PC scan codes of the extended keys: what a PcKey with character 0
// carries, and what the program's key codes use for an extended key.
#pragma once

#include <array>
#include <cstdint>

namespace platform::scan {

inline constexpr std::uint8_t kCtrlAt = 3;  // the PC's NUL key
inline constexpr std::uint8_t kShiftTab = 15;

// Function keys: F1-F10 are 59-68; F11 and F12 came later and sit apart.
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kF2 = 60;
inline constexpr std::uint8_t kF3 = 61;
inline constexpr std::uint8_t kF4 = 62;
inline constexpr std::uint8_t kF5 = 63;
inline constexpr std::uint8_t kF6 = 64;
inline constexpr std::uint8_t kF7 = 65;
inline constexpr std::uint8_t kF8 = 66;
inline constexpr std::uint8_t kF9 = 67;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;

// Cursor and editing keys.
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;

inline constexpr std::uint8_t kAltEquals = 131;

// Alt-A .. Alt-Z: the scan codes of the letter keys, in the keyboard's rows.
inline constexpr std::array<std::uint8_t, 26> kAltLetters = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};

// The scan code of Alt with the letter 'A'..'Z'.
constexpr std::uint8_t altLetter(char upperCaseLetter) {
  return kAltLetters[static_cast<std::size_t>(upperCaseLetter - 'A')];
}

}  // namespace platform::scan
