// The 16-bit key codes the program compares lastKey with: an ordinary
// character k (1..255) is 256 + k, an extended key is its scan code (0..255,
// platform/pc_keys.h).
#pragma once

#include <cstdint>

#include "platform/pc_keys.h"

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
inline constexpr std::uint16_t kF1 = platform::scan::kF1;
inline constexpr std::uint16_t kF2 = platform::scan::kF2;
inline constexpr std::uint16_t kF3 = platform::scan::kF3;
inline constexpr std::uint16_t kF4 = platform::scan::kF4;
inline constexpr std::uint16_t kF5 = platform::scan::kF5;
inline constexpr std::uint16_t kF6 = platform::scan::kF6;
inline constexpr std::uint16_t kF7 = platform::scan::kF7;
inline constexpr std::uint16_t kF8 = platform::scan::kF8;
inline constexpr std::uint16_t kF9 = platform::scan::kF9;
inline constexpr std::uint16_t kF10 = platform::scan::kF10;

// Cursor and editing keys.
inline constexpr std::uint16_t kHome = platform::scan::kHome;
inline constexpr std::uint16_t kUp = platform::scan::kUp;
inline constexpr std::uint16_t kPgUp = platform::scan::kPageUp;
inline constexpr std::uint16_t kLeft = platform::scan::kLeft;
inline constexpr std::uint16_t kRight = platform::scan::kRight;
inline constexpr std::uint16_t kEnd = platform::scan::kEnd;
inline constexpr std::uint16_t kDown = platform::scan::kDown;
inline constexpr std::uint16_t kPgDn = platform::scan::kPageDown;
inline constexpr std::uint16_t kIns = platform::scan::kInsert;
inline constexpr std::uint16_t kDel = platform::scan::kDelete;

// Alt combinations.
inline constexpr std::uint16_t kAltA = platform::scan::altLetter('A');
inline constexpr std::uint16_t kAltB = platform::scan::altLetter('B');
inline constexpr std::uint16_t kAltC = platform::scan::altLetter('C');
inline constexpr std::uint16_t kAltD = platform::scan::altLetter('D');
inline constexpr std::uint16_t kAltE = platform::scan::altLetter('E');
inline constexpr std::uint16_t kAltP = platform::scan::altLetter('P');
inline constexpr std::uint16_t kAltT = platform::scan::altLetter('T');
inline constexpr std::uint16_t kAltZ = platform::scan::altLetter('Z');
// Swallowed by Keyboard::getKey; no caller ever sees it.
inline constexpr std::uint16_t kAltEquals = platform::scan::kAltEquals;

}  // namespace ui
