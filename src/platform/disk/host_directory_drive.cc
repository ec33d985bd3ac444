#include "platform/disk/host_directory_drive.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/dos_codes.h"
#include "platform/text_routines.h"
#include "platform/disk/dos_names.h"
#include "platform/disk/fat_format.h"
#include "platform/disk/host_time.h"

namespace platform::disk {
namespace {

struct HostEntry {
  std::string hostName;
  std::string dosName;
  struct stat status;
};

struct Identity {
  dev_t device;
  ino_t inode;
  friend bool operator==(const Identity&, const Identity&) = default;
};

Identity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

std::string joined(const std::string& directory, const std::string& name) { return directory + "/" + name; }

int listingFailure(int error) { return error == ENOENT || error == ENOTDIR ? dos::kPathNotFound : dos::kAccessDenied; }

// The names in the directory other than "." and "..", sorted by bytes.
int readNames(const std::string& directory, std::vector<std::string>& names) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) return listingFailure(errno);
  int result = 0;
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(stream);
    if (item == nullptr) {
      if (errno != 0) result = dos::kAccessDenied;
      break;
    }
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(stream);
  std::sort(names.begin(), names.end());
  return result;
}

// The entries of the directory as they are listed, with their DOS names.
// ancestors holds the identities of the directory and of every directory above it.
int listHost(const std::string& directory, const std::vector<Identity>& ancestors, std::vector<HostEntry>& entries) {
  std::vector<std::string> names;
  if (const int result = readNames(directory, names); result != 0) return result;
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    HostEntry entry{name, {}, {}};
    if (::stat(joined(directory, name).c_str(), &entry.status) != 0) continue;
    const bool isDirectory = S_ISDIR(entry.status.st_mode);
    if (!isDirectory && !S_ISREG(entry.status.st_mode)) continue;
    if (isDirectory && std::find(ancestors.begin(), ancestors.end(), identityOf(entry.status)) != ancestors.end()) {
      continue;
    }
    entries.push_back(std::move(entry));
    kept.push_back(name);
  }
  const std::vector<std::string> dosNames = shortNamesFor(kept);
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].dosName = dosNames[i];
  return 0;
}

DirectoryEntry listed(const std::string& name, const struct stat& status, bool hidden) {
  DirectoryEntry entry;
  entry.name = name;
  const bool isDirectory = S_ISDIR(status.st_mode);
  if (isDirectory) entry.attributes |= attr::kDirectory;
  if ((status.st_mode & S_IWUSR) == 0) entry.attributes |= attr::kReadOnly;
  if (hidden) entry.attributes |= attr::kHidden;
  entry.packedTime = packedLocalTime(static_cast<std::int64_t>(status.st_mtime));
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::uint32_t>::max());
  entry.size = isDirectory ? 0 : static_cast<std::uint32_t>(std::min(static_cast<std::uint64_t>(status.st_size), kLargest));
  return entry;
}

}  // namespace

HostDirectoryDrive::HostDirectoryDrive(std::string hostRoot) : root_(std::move(hostRoot)) {}

std::int32_t HostDirectoryDrive::capacity() {
  struct statvfs figures {};
  if (::statvfs(root_.c_str(), &figures) != 0) return -1;
  return clampedBytes(std::uint64_t{figures.f_blocks} * figures.f_frsize);
}

std::int32_t HostDirectoryDrive::freeSpace() {
  struct statvfs figures {};
  if (::statvfs(root_.c_str(), &figures) != 0) return -1;
  return clampedBytes(std::uint64_t{figures.f_bavail} * figures.f_frsize);
}

int HostDirectoryDrive::readDirectory(const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  struct stat status {};
  if (::stat(root_.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return dos::kDriveNotReady;

  // Walk down by the listed names; each step lists the directory it leaves.
  std::string directory = root_;
  std::vector<Identity> ancestors{identityOf(status)};
  struct stat parent = status;
  std::vector<HostEntry> listing;
  for (const std::string& component : path) {
    listing.clear();
    if (const int result = listHost(directory, ancestors, listing); result != 0) return result;
    const auto found = std::find_if(listing.begin(), listing.end(), [&](const HostEntry& e) {
      return S_ISDIR(e.status.st_mode) && equalIgnoringCase(e.dosName, component);
    });
    if (found == listing.end()) return dos::kPathNotFound;
    directory = joined(directory, found->hostName);
    parent = status;
    status = found->status;
    ancestors.push_back(identityOf(status));
  }

  listing.clear();
  if (const int result = listHost(directory, ancestors, listing); result != 0) return result;
  if (!path.empty()) {
    for (DirectoryEntry dot : {listed(".", status, false), listed("..", parent, false)}) {
      dot.attributes = attr::kDirectory;
      entries.push_back(dot);
    }
  }
  for (const HostEntry& entry : listing) entries.push_back(listed(entry.dosName, entry.status, entry.hostName[0] == '.'));
  return 0;
}

int HostDirectoryDrive::findVolumeLabel(std::string& label) {
  label.clear();
  return dos::kNoMoreFiles;
}

int HostDirectoryDrive::createVolumeLabel(std::string_view) { return dos::kAccessDenied; }
int HostDirectoryDrive::renameVolumeLabel(std::string_view) { return dos::kAccessDenied; }
int HostDirectoryDrive::deleteVolumeLabel() { return dos::kAccessDenied; }

}  // namespace platform::disk
