#include "platform/dos_time.h"

namespace platform {

UnpackedTime unpackTime(std::uint32_t packed) {
  const std::uint32_t date = packed >> 16;
  const std::uint32_t time = packed & 0xFFFF;
  UnpackedTime t;
  t.year = 1980 + static_cast<int>(date >> 9);
  t.month = static_cast<int>((date >> 5) & 0x0F);
  t.day = static_cast<int>(date & 0x1F);
  t.hour = static_cast<int>(time >> 11);
  t.minute = static_cast<int>((time >> 5) & 0x3F);
  t.second = 2 * static_cast<int>(time & 0x1F);
  return t;
}

std::uint32_t packTime(const UnpackedTime& t) {
  // Masking a year outside 1980..2107 would wrap it into the range; the
  // nearest end is what a file of that moment is given.
  if (t.year < 1980) return packTime(UnpackedTime{1980, 1, 1, 0, 0, 0});
  if (t.year > 2107) return packTime(UnpackedTime{2107, 12, 31, 23, 59, 58});
  const auto field = [](int value, std::uint32_t mask) { return static_cast<std::uint32_t>(value) & mask; };
  const std::uint32_t date = field(t.year - 1980, 0x7F) << 9 | field(t.month, 0x0F) << 5 | field(t.day, 0x1F);
  const std::uint32_t time = field(t.hour, 0x1F) << 11 | field(t.minute, 0x3F) << 5 | field(t.second / 2, 0x1F);
  return date << 16 | time;
}

}  // namespace platform
