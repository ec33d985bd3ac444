#include "platform/disk/host_time.h"

#include <ctime>

#include "platform/dos_time.h"

namespace platform::disk {

std::uint32_t packedLocalTime(std::int64_t secondsSinceEpoch) {
  // Far outside the range DOS can hold either clamp gives the answer; keeping
  // the value in a safe range lets localtime_r never fail on it.
  constexpr std::int64_t kFarPast = -(std::int64_t{1} << 40);
  constexpr std::int64_t kFarFuture = std::int64_t{1} << 40;
  if (secondsSinceEpoch < kFarPast) secondsSinceEpoch = kFarPast;
  if (secondsSinceEpoch > kFarFuture) secondsSinceEpoch = kFarFuture;
  const auto moment = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  if (::localtime_r(&moment, &local) == nullptr) {
    return secondsSinceEpoch < 0 ? packTime(UnpackedTime{1980, 1, 1, 0, 0, 0})
                                 : packTime(UnpackedTime{2107, 12, 31, 23, 59, 58});
  }
  return packTime(UnpackedTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                               local.tm_sec});
}

}  // namespace platform::disk
