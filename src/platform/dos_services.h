// The operating-system services the program calls: drives, the directory
// search, disk space, the clock, files with a pending result code, and the
// search for the program's own files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace platform {

class DosServices {
 public:
  DosServices(Environment& environment, Clock& clock, FileSystem& files, DriveMap& drives);

  // The result code of the last directory search or disk query (0 success).
  int lastDosResult() const { return lastDosResult_; }

  // Takes the pending result of the last file operation, clearing it.
  int takeIoResult() {
    int result = ioResult_;
    ioResult_ = 0;
    return result;
  }

 private:
  Environment& environment_;
  Clock& clock_;
  FileSystem& files_;
  DriveMap& drives_;
  int lastDosResult_ = 0;
  int ioResult_ = 0;
};

}  // namespace platform
