// The host's file times as packed DOS dates and times (local time).
#pragma once

#include <cstdint>

namespace platform::disk {

// The moment secondsSinceEpoch in the host's local time zone, packed as DOS
// keeps it (date in the high word), clamped to 1980-01-01 00:00:00 ..
// 2107-12-31 23:59:58.
std::uint32_t packedLocalTime(std::int64_t secondsSinceEpoch);

}  // namespace platform::disk
