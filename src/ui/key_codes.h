// The 16-bit key codes the program compares lastKey with: an ordinary
// character k (1..255) is 256 + k, an extended key is its scan code (0..255).
#pragma once

#include <cstdint>

namespace ui {

// The code of the ordinary character c.
constexpr std::uint16_t charKey(char c) { return static_cast<std::uint16_t>(256 + static_cast<unsigned char>(c)); }

// Ordinary characters.
inline constexpr std::uint16_t kBackspace = 264;
inline constexpr std::uint16_t kEnter = 269;
inline constexpr std::uint16_t kCtrlY = 281;
inline constexpr std::uint16_t kEsc = 283;
inline constexpr std::uint16_t kSpace = 288;
// The printable characters "!" .. "~".
inline constexpr std::uint16_t kFirstPrintable = 289;
inline constexpr std::uint16_t kLastPrintable = 382;
inline constexpr std::uint16_t kUpperN = 334;
inline constexpr std::uint16_t kLowerN = 366;
inline constexpr std::uint16_t kUpperY = 345;
inline constexpr std::uint16_t kLowerY = 377;

// Function keys.
inline constexpr std::uint16_t kF1 = 59;
inline constexpr std::uint16_t kF2 = 60;
inline constexpr std::uint16_t kF3 = 61;
inline constexpr std::uint16_t kF4 = 62;
inline constexpr std::uint16_t kF5 = 63;
inline constexpr std::uint16_t kF6 = 64;
inline constexpr std::uint16_t kF7 = 65;
inline constexpr std::uint16_t kF8 = 66;
inline constexpr std::uint16_t kF9 = 67;
inline constexpr std::uint16_t kF10 = 68;

// Cursor and editing keys.
inline constexpr std::uint16_t kHome = 71;
inline constexpr std::uint16_t kUp = 72;
inline constexpr std::uint16_t kPgUp = 73;
inline constexpr std::uint16_t kLeft = 75;
inline constexpr std::uint16_t kRight = 77;
inline constexpr std::uint16_t kEnd = 79;
inline constexpr std::uint16_t kDown = 80;
inline constexpr std::uint16_t kPgDn = 81;
inline constexpr std::uint16_t kIns = 82;
inline constexpr std::uint16_t kDel = 83;

// Alt combinations.
inline constexpr std::uint16_t kAltE = 18;
inline constexpr std::uint16_t kAltT = 20;
inline constexpr std::uint16_t kAltP = 25;
inline constexpr std::uint16_t kAltA = 30;
inline constexpr std::uint16_t kAltD = 32;
inline constexpr std::uint16_t kAltZ = 44;
inline constexpr std::uint16_t kAltC = 46;
inline constexpr std::uint16_t kAltB = 48;
// Swallowed by Keyboard::getKey; no caller ever sees it.
inline constexpr std::uint16_t kAltEquals = 131;

}  // namespace ui
