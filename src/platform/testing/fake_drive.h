// An in-memory Drive whose directories, space figures, volume label and
// result codes a test sets, and which records what was asked of it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_codes.h"
#include "platform/drives.h"

namespace platform::testing {

class FakeDrive final : public Drive {
 public:
  using Path = std::vector<std::string>;

  void reset() override { ++resets; }
  std::int32_t capacity() override { return capacityBytes; }
  std::int32_t freeSpace() override { return freeBytes; }

  // The listing stored for path, in the order it was given; `failure` when
  // that is set, 3 when no listing is stored. Names on the path are matched
  // exactly as stored.
  int readDirectory(const Path& path, std::vector<DirectoryEntry>& entries) override {
    readPaths.push_back(path);
    entries.clear();
    if (failure != 0) return failure;
    const auto found = directories.find(path);
    if (found == directories.end()) return dos::kPathNotFound;
    entries = found->second;
    return dos::kSuccess;
  }

  // `label` as it stands: 18 when it is empty.
  int findVolumeLabel(std::string& found) override {
    if (label.empty()) return dos::kNoMoreFiles;
    found = label;
    return dos::kSuccess;
  }
  // Each write is recorded in labelCalls as "create:TEXT", "rename:TEXT" or
  // "delete:"; it answers labelFailure and changes `label` only when that is 0.
  int createVolumeLabel(std::string_view text) override { return writeLabel("create", text); }
  int renameVolumeLabel(std::string_view text) override { return writeLabel("rename", text); }
  int deleteVolumeLabel() override { return writeLabel("delete", ""); }
  std::string hostDirectory() const override { return directory; }

  // Adds a file or directory entry to the listing at path (made when there
  // is none). A directory also gets its own listing holding "." and "..".
  DirectoryEntry& add(const Path& path, DirectoryEntry entry) {
    if ((entry.attributes & attr::kDirectory) != 0 && entry.name != "." && entry.name != "..") {
      Path inner = path;
      inner.push_back(entry.name);
      auto& listing = directories[inner];
      if (listing.empty()) {
        listing.push_back(DirectoryEntry{".", attr::kDirectory, entry.packedTime, 0});
        listing.push_back(DirectoryEntry{"..", attr::kDirectory, entry.packedTime, 0});
      }
    }
    auto& listing = directories[path];
    listing.push_back(std::move(entry));
    return listing.back();
  }

  int resets = 0;
  std::int32_t capacityBytes = 362'496;  // a 360 KB diskette
  std::int32_t freeBytes = 100'352;
  int failure = 0;       // when not 0, every readDirectory answers it
  int labelFailure = 0;  // when not 0, every label write answers it
  std::string label;     // 11 characters, blank-padded; empty: no label
  std::string directory;  // the host directory it stands for; none when empty
  std::vector<std::string> labelCalls;
  // The listings by path; the root is the empty path. The root's label entry
  // (attribute 0x08), if a test wants one listed, is an entry like any other.
  std::map<Path, std::vector<DirectoryEntry>> directories;
  std::vector<Path> readPaths;

 private:
  int writeLabel(const std::string& what, std::string_view text) {
    labelCalls.push_back(what + ":" + std::string(text));
    if (labelFailure == 0) label = text;
    return labelFailure;
  }
};

}  // namespace platform::testing
