// Makes the Drive for a host path given on the command line or in the environment.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/drives.h"

namespace platform::disk {

// Chooses the drive by what is at the path now: a directory gives a
// HostDirectoryDrive; anything else (an image file, a block device, or a path
// where nothing is yet) gives a FatImageDrive. Never null. Despite the name,
// no file is opened here: the drive opens the path at its first use and reads
// as an empty drive (capacity -1, readDirectory 152) while the path holds no
// image. clock stamps the volume labels an image drive writes; it must
// outlive the drive.
std::unique_ptr<Drive> openDrive(const std::string& hostPath, Clock& clock);

}  // namespace platform::disk
