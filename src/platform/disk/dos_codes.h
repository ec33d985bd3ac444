// The DOS result codes the drives answer.
#pragma once

namespace platform::disk {

inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kWriteProtected = 150;
inline constexpr int kDriveNotReady = 152;
inline constexpr int kUnknownMedia = 157;
inline constexpr int kSectorNotFound = 158;
inline constexpr int kWriteFault = 160;
inline constexpr int kReadFault = 161;

}  // namespace platform::disk
