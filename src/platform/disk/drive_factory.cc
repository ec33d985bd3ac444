/*
 * One stat call picks the kind of drive: it follows symbolic links, so a link to a directory
 * counts as one, and its failure just means an image drive.
 */
#include "platform/disk/drive_factory.h"

#include <sys/stat.h>

#include "platform/disk/fat_image_drive.h"
#include "platform/disk/host_directory_drive.h"
#include "platform/disk/image_source.h"

namespace platform::disk {

std::unique_ptr<Drive> openDrive(const std::string& hostPath, Clock& clock) {
  struct stat status {};
  if (::stat(hostPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return std::make_unique<HostDirectoryDrive>(hostPath);
  }
  return std::make_unique<FatImageDrive>(std::make_unique<FileImageSource>(hostPath), clock);
}

}  // namespace platform::disk
