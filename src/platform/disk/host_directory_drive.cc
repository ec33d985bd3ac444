#include "platform/disk/host_directory_drive.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/dos_codes.h"
#include "platform/disk/dos_names.h"
#include "platform/disk/fat_format.h"
#include "platform/disk/host_time.h"

namespace platform::disk {

namespace {

using host_directory::Identity;
using host_directory::Resolved;

struct HostEntry {
  std::string hostName;
  std::string dosName;
  struct stat status;
};

Identity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

std::string joined(const std::string& directory, const std::string& name) { return directory + "/" + name; }

int listingFailure(int error) { return error == ENOENT || error == ENOTDIR ? dos::kPathNotFound : dos::kAccessDenied; }

// The entries of the directory as they are listed, sorted by host name, with
// their DOS names. ancestors holds the identities of the directory and of
// every directory above it. Each entry is looked up relative to the open
// directory, so no path is resolved again per entry.
int listHost(const std::string& directory, const std::vector<Identity>& ancestors, std::vector<HostEntry>& entries) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) return listingFailure(errno);
  std::vector<std::string> names;
  int result = 0;
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(stream);
    if (item == nullptr) {
      if (errno != 0) result = dos::kAccessDenied;
      break;
    }
    const std::string_view name = item->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  const int descriptor = ::dirfd(stream);
  std::vector<std::string> kept;
  for (std::string& name : names) {
    HostEntry entry{std::move(name), {}, {}};
    if (::fstatat(descriptor, entry.hostName.c_str(), &entry.status, 0) != 0) continue;
    const bool isDirectory = S_ISDIR(entry.status.st_mode);
    if (!isDirectory && !S_ISREG(entry.status.st_mode)) continue;
    if (isDirectory && std::find(ancestors.begin(), ancestors.end(), identityOf(entry.status)) != ancestors.end()) {
      continue;
    }
    kept.push_back(entry.hostName);
    entries.push_back(std::move(entry));
  }
  ::closedir(stream);
  if (result != 0) return result;
  const std::vector<std::string> dosNames = shortNamesFor(kept);
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i].dosName = dosNames[i];
  return 0;
}

// The key a listed path is remembered by: its names in upper case.
std::vector<std::string> keyOf(const std::vector<std::string>& path, std::size_t length) {
  std::vector<std::string> key(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(length));
  for (std::string& name : key) name = dosUpperCase(name);
  return key;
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

// Remembers where the subdirectories in the listing of path[0, depth) lead.
void remember(std::map<std::vector<std::string>, Resolved>& resolved, const std::vector<std::string>& path,
              std::size_t depth, const Resolved& directory, const std::vector<HostEntry>& listing) {
  std::vector<std::string> key = keyOf(path, depth);
  for (const HostEntry& entry : listing) {
    if (!S_ISDIR(entry.status.st_mode)) continue;
    Resolved child{joined(directory.hostPath, entry.hostName), directory.ancestors, directory.hostPath};
    child.ancestors.push_back(identityOf(entry.status));
    key.push_back(entry.dosName);
    resolved[key] = std::move(child);
    key.pop_back();
  }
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

void HostDirectoryDrive::reset() { resolved_.clear(); }

int HostDirectoryDrive::readDirectory(const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  struct stat rootStatus {};
  if (::stat(root_.c_str(), &rootStatus) != 0 || !S_ISDIR(rootStatus.st_mode)) return dos::kDriveNotReady;

  // Start from the deepest directory on the path resolved before that is
  // still the same directory; walk down from there by the listed names, each
  // step listing the directory it leaves.
  Resolved here{root_, {identityOf(rootStatus)}, root_};
  struct stat status = rootStatus;
  std::size_t depth = path.size();
  for (; depth > 0; --depth) {
    const auto known = resolved_.find(keyOf(path, depth));
    if (known == resolved_.end()) continue;
    struct stat now {};
    if (::stat(known->second.hostPath.c_str(), &now) == 0 && S_ISDIR(now.st_mode) &&
        identityOf(now) == known->second.ancestors.back() && known->second.ancestors.front() == identityOf(rootStatus)) {
      here = known->second;
      status = now;
      break;
    }
    resolved_.erase(known);
  }
  std::vector<HostEntry> listing;
  for (std::size_t step = depth; step < path.size(); ++step) {
    listing.clear();
    if (const int result = listHost(here.hostPath, here.ancestors, listing); result != 0) return result;
    remember(resolved_, path, step, here, listing);
    const auto found = std::find_if(listing.begin(), listing.end(), [&](const HostEntry& e) {
      return S_ISDIR(e.status.st_mode) && e.dosName == dosUpperCase(path[step]);
    });
    if (found == listing.end()) return dos::kPathNotFound;
    here = resolved_.at(keyOf(path, step + 1));
    status = found->status;
  }

  listing.clear();
  if (const int result = listHost(here.hostPath, here.ancestors, listing); result != 0) return result;
  remember(resolved_, path, path.size(), here, listing);
  if (!path.empty()) {
    struct stat parent {};
    if (::stat(here.parentPath.c_str(), &parent) != 0) parent = status;
    for (DirectoryEntry dot : {listed(".", status, false), listed("..", parent, false)}) {
      dot.attributes = attr::kDirectory;
      entries.push_back(dot);
    }
  }
  entries.reserve(entries.size() + listing.size());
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

namespace {

// The host name the typed name stands for in directory (the rules in the header).
std::string hostNameIn(const std::string& directory, const std::string& typed) {
  struct stat status {};
  if (::stat(joined(directory, typed).c_str(), &status) == 0) return typed;
  std::vector<HostEntry> entries;
  if (listHost(directory, {}, entries) != 0) return typed;
  const std::string dosForm = dosUpperCase(typed);
  for (const HostEntry& entry : entries) {
    if (entry.dosName == dosForm) return entry.hostName;
  }
  for (const HostEntry& entry : entries) {
    bool exact = true;
    const std::string form = cp437FormOf(entry.hostName, exact);
    if (exact && form.size() == dosForm.size() && dosUpperCase(form) == dosForm) return entry.hostName;
  }
  return typed;
}

}  // namespace

int HostDirectoryDrive::hostPathFor(std::string_view below, std::string& hostPath) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= below.size(); ++i) {
    if (i < below.size() && below[i] != '\\' && below[i] != '/') continue;
    const std::string name(below.substr(start, i - start));
    start = i + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (names.empty()) return dos::kPathNotFound;
      names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  std::string path = root_;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (const std::string& name : names) path = joined(path, hostNameIn(path, name));
  hostPath = std::move(path);
  return 0;
}

}  // namespace platform::disk
