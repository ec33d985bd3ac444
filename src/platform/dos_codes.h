// DOS result codes and directory-entry attributes, shared by the drives, the
// files and the DOS services. The message box holds their texts.
#pragma once

#include <cstdint>

namespace platform {

namespace dos {
inline constexpr int kSuccess = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kReadError = 100;   // the run time's code for a failed read
inline constexpr int kWriteError = 101;  // and for a failed write
inline constexpr int kFileNotOpen = 103;
// Critical errors: the hardware's code plus 150.
inline constexpr int kWriteProtected = 150;
inline constexpr int kDriveNotReady = 152;
inline constexpr int kUnknownMedia = 157;
inline constexpr int kSectorNotFound = 158;
inline constexpr int kWriteFault = 160;
inline constexpr int kReadFault = 161;
}  // namespace dos

// Directory entry attributes.
namespace attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolumeLabel = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
inline constexpr std::uint8_t kAnyEntry = 0xFF;
}  // namespace attr

}  // namespace platform
