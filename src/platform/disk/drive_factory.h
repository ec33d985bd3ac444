// Makes the Drive for a host path given on the command line or in the environment.
#pragma once

#include <memory>
#include <string>

#include "platform/drives.h"

namespace platform::disk {

// A directory gives a HostDirectoryDrive; anything else (an image file, a
// block device, or a path where nothing is yet) gives a FatImageDrive, which
// opens the path at its first use and reads as an empty drive (capacity -1,
// readDirectory 152) while the path holds no image. Never null; opens nothing.
std::unique_ptr<Drive> openDrive(const std::string& hostPath);

}  // namespace platform::disk
