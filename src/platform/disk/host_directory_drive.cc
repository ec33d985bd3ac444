#include "platform/disk/host_directory_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>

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
  bool link;  // a symbolic link (to a file or directory)
};

Identity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

std::string joined(const std::string& directory, const std::string& name) { return directory + "/" + name; }

int listingFailure(int error) {
  if (error == ENOENT || error == ENOTDIR) return dos::kPathNotFound;
  return error == EMFILE || error == ENFILE ? dos::kTooManyOpenFiles : dos::kAccessDenied;
}

// What a directory entry's type, as readdir gives it, leaves possible: a
// device, pipe or socket is never listed, so it is not even looked up.
bool mayBeListed(unsigned char type) {
  return type != DT_FIFO && type != DT_CHR && type != DT_BLK && type != DT_SOCK;
}

// The entries of the directory as they are listed: its regular files and
// directories (links followed), the first `most` of them by host name,
// sorted by it, with their DOS names. While the directory is read, entries
// is a heap with the last name at its top, which a name before it pushes
// out once there are most; an entry is looked up (relative to the open
// directory, so no path is resolved again) only when its name could still
// be listed. error is the host's errno when the answer is not 0.
int listHost(const std::string& directory, std::size_t most, std::vector<HostEntry>& entries, int& error) {
  entries.clear();
  error = 0;
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) {
    error = errno;
    return listingFailure(error);
  }
  const int descriptor = ::dirfd(stream);
  const auto byName = [](const HostEntry& a, const HostEntry& b) { return a.hostName < b.hostName; };
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(stream);
    if (item == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = item->d_name;
    if (name == "." || name == ".." || !mayBeListed(item->d_type)) continue;
    if (entries.size() >= most && (most == 0 || !(name < entries.front().hostName))) continue;
    HostEntry entry{std::string(name), {}, {}, item->d_type == DT_LNK};
    if (::fstatat(descriptor, entry.hostName.c_str(), &entry.status, 0) != 0) continue;
    const bool isDirectory = S_ISDIR(entry.status.st_mode);
    if (!isDirectory && !S_ISREG(entry.status.st_mode)) continue;
    if (isDirectory && item->d_type == DT_UNKNOWN) {
      struct stat own {};
      entry.link = ::fstatat(descriptor, entry.hostName.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
    }
    entries.push_back(std::move(entry));
    std::push_heap(entries.begin(), entries.end(), byName);
    if (entries.size() > most) {
      std::pop_heap(entries.begin(), entries.end(), byName);
      entries.pop_back();
    }
  }
  ::closedir(stream);
  if (error != 0) {
    entries.clear();
    return dos::kAccessDenied;
  }
  std::sort_heap(entries.begin(), entries.end(), byName);
  std::vector<std::string> hostNames;
  hostNames.reserve(entries.size());
  for (const HostEntry& entry : entries) hostNames.push_back(entry.hostName);
  const std::vector<std::string> dosNames = shortNamesFor(hostNames);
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

// Remembers where the subdirectories in the listing of key lead, and lists
// each directory met for the first time under its path below key: the real
// directories first, then the links, so that a link does not take a
// directory from the name it has beside it.
void remember(std::map<std::vector<std::string>, Resolved>& resolved, std::map<Identity, std::vector<std::string>>& listedUnder,
              const std::vector<std::string>& key, const Resolved& directory, const std::vector<HostEntry>& listing) {
  std::vector<std::string> childKey = key;
  for (const bool links : {false, true}) {
    for (const HostEntry& entry : listing) {
      if (!S_ISDIR(entry.status.st_mode) || entry.link != links) continue;
      childKey.push_back(entry.dosName);
      resolved[childKey] = Resolved{joined(directory.hostPath, entry.hostName), identityOf(entry.status), directory.hostPath};
      listedUnder.try_emplace(identityOf(entry.status), childKey);
      childKey.pop_back();
    }
  }
}

}  // namespace

HostDirectoryDrive::HostDirectoryDrive(std::string hostRoot) : root_(std::move(hostRoot)) {}

SpaceFigures clampedSpace(std::uint64_t capacityBytes, std::uint64_t freeBytes) {
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  freeBytes = std::min(freeBytes, capacityBytes);
  const std::uint64_t used = std::min(capacityBytes - freeBytes, kLargest);
  const std::uint64_t free = std::min(freeBytes, kLargest - used);
  return {static_cast<std::int32_t>(used + free), static_cast<std::int32_t>(free)};
}

std::optional<SpaceFigures> HostDirectoryDrive::spaceFigures() {
  struct statvfs figures {};
  if (::statvfs(root_.c_str(), &figures) != 0) {
    failed(dos::kDriveNotReady, errno);
    return std::nullopt;
  }
  return clampedSpace(std::uint64_t{figures.f_blocks} * figures.f_frsize, std::uint64_t{figures.f_bavail} * figures.f_frsize);
}

std::int32_t HostDirectoryDrive::capacity() {
  const std::optional<SpaceFigures> space = spaceFigures();
  return space ? space->capacity : -1;
}

std::int32_t HostDirectoryDrive::freeSpace() {
  const std::optional<SpaceFigures> space = spaceFigures();
  return space ? space->free : -1;
}

void HostDirectoryDrive::reset() {
  resolved_.clear();
  listedUnder_.clear();
  fault_ = {};
}

int HostDirectoryDrive::failed(int code, int error) {
  fault_ = DriveFault{code, error == 0 ? std::string() : std::system_category().message(error)};
  return code;
}

bool HostDirectoryDrive::listedUnder(const Identity& directory, const Key& key) {
  return listedUnder_.try_emplace(directory, key).first->second == key;
}

int HostDirectoryDrive::readDirectory(const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  struct stat rootStatus {};
  if (::stat(root_.c_str(), &rootStatus) != 0) return failed(dos::kDriveNotReady, errno);
  if (!S_ISDIR(rootStatus.st_mode)) return failed(dos::kDriveNotReady, ENOTDIR);
  if (rootIdentity_ != identityOf(rootStatus)) {
    resolved_.clear();
    listedUnder_.clear();
    rootIdentity_ = identityOf(rootStatus);
  }
  listedUnder_.try_emplace(identityOf(rootStatus), Key{});

  // Start from the deepest directory on the path resolved before that is
  // still the same directory; walk down from there by the listed names, each
  // step listing the directory it leaves.
  Resolved here{root_, identityOf(rootStatus), root_};
  struct stat status = rootStatus;
  std::size_t depth = path.size();
  for (; depth > 0; --depth) {
    const auto known = resolved_.find(keyOf(path, depth));
    if (known == resolved_.end()) continue;
    struct stat now {};
    if (::stat(known->second.hostPath.c_str(), &now) == 0 && S_ISDIR(now.st_mode) &&
        identityOf(now) == known->second.identity) {
      here = known->second;
      status = now;
      break;
    }
    resolved_.erase(known);
  }
  std::vector<HostEntry> listing;
  int error = 0;
  for (std::size_t step = depth; step < path.size(); ++step) {
    const Key key = keyOf(path, step);
    // A directory listed under another path holds nothing here.
    if (!listedUnder(here.identity, key)) return dos::kPathNotFound;
    if (const int result = listHost(here.hostPath, kMaxListedEntries + 1, listing, error); result != 0) {
      return failed(result, error);
    }
    remember(resolved_, listedUnder_, key, here, listing);
    const auto found = std::find_if(listing.begin(), listing.end(), [&](const HostEntry& e) {
      return S_ISDIR(e.status.st_mode) && e.dosName == dosUpperCase(path[step]);
    });
    if (found == listing.end()) return dos::kPathNotFound;
    here = resolved_.at(keyOf(path, step + 1));
    status = found->status;
  }

  listing.clear();
  if (listedUnder(here.identity, keyOf(path, path.size()))) {
    if (const int result = listHost(here.hostPath, kMaxListedEntries + 1, listing, error); result != 0) {
      return failed(result, error);
    }
    remember(resolved_, listedUnder_, keyOf(path, path.size()), here, listing);
  }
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
  int error = 0;
  if (listHost(directory, kMaxListedEntries + 1, entries, error) != 0) return typed;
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
  const std::optional<std::vector<std::string_view>> names = normalNames(below);
  if (!names) return dos::kPathNotFound;
  std::string path = root_;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (const std::string_view name : *names) path = joined(path, hostNameIn(path, std::string(name)));
  hostPath = std::move(path);
  return 0;
}

}  // namespace platform::disk
