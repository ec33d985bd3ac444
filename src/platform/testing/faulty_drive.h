// A Drive that forwards every call to a real one, and on a test's word makes
// chosen calls fail as a diskette does: a directory read that fails at the
// Nth call with a given code, a medium taken out in the middle of a scan,
// a write-protected medium. It can also add entries at the end of the
// root's listing and answer listings the real drive does not hold, for
// names and sizes no image tool makes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_codes.h"
#include "platform/drives.h"

namespace platform::testing {

class FaultyDrive final : public Drive {
 public:
  // Forwards to real, which must outlive this drive.
  explicit FaultyDrive(Drive& real) : real_(&real) {}
  // Forwards to a drive it owns, for a DriveMap to hold.
  explicit FaultyDrive(std::unique_ptr<Drive> owned) : owned_(std::move(owned)), real_(owned_.get()) {}

  // The nth directory read from now (1 = the next) answers code without
  // reaching the real drive, its entries empty; the reads around it succeed.
  void failDirectoryRead(int nth, int code) {
    failAt_ = directoryReads_ + nth;
    failCode_ = code;
  }
  // After reads more directory reads have succeeded (0: at once) the medium
  // is gone: every later call answers as a drive without a diskette, and
  // nothing reaches the real drive; a reset does not bring it back.
  void removeMediumAfter(int reads, int code = dos::kDriveNotReady) {
    removeAt_ = directoryReads_ + reads;
    removedCode_ = code;
  }
  // The medium is back: calls reach the real drive again.
  void insertMedium() { removeAt_ = -1; }
  // Every later successful listing of the root ends with entries.
  void setExtraRootEntries(std::vector<DirectoryEntry> entries) { extraRootEntries_ = std::move(entries); }
  // Each later directory read that reaches the drive asks listing first:
  // when it answers true it has filled entries for path and the read
  // succeeds with them; when false the real drive answers. An empty
  // function gives every read back to the real drive.
  using Listing = std::function<bool(const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries)>;
  void setListing(Listing listing) { listing_ = std::move(listing); }
  // Label writes answer 150 and leave the medium as it was.
  void setWriteProtected(bool on) { writeProtected_ = on; }

  // Calls made so far, failed ones included.
  int directoryReads() const { return directoryReads_; }
  int labelWrites() const { return labelWrites_; }

  void reset() override {
    if (!removed()) real_->reset();
  }
  std::int32_t capacity() override { return removed() ? -1 : real_->capacity(); }
  std::int32_t freeSpace() override { return removed() ? -1 : real_->freeSpace(); }

  int readDirectory(const std::vector<std::string>& path, std::vector<DirectoryEntry>& entries) override {
    entries.clear();
    // The read counted now is removed already if the medium went after the earlier ones.
    if (removed()) {
      ++directoryReads_;
      return removedCode_;
    }
    if (++directoryReads_ == failAt_) return failCode_;
    if (listing_ && listing_(path, entries)) return 0;
    const int result = real_->readDirectory(path, entries);
    if (result == 0 && path.empty()) entries.insert(entries.end(), extraRootEntries_.begin(), extraRootEntries_.end());
    return result;
  }

  int findVolumeLabel(std::string& label) override { return removed() ? removedCode_ : real_->findVolumeLabel(label); }
  int createVolumeLabel(std::string_view label) override {
    const int refused = refusedWrite();
    return refused != 0 ? refused : real_->createVolumeLabel(label);
  }
  int renameVolumeLabel(std::string_view label) override {
    const int refused = refusedWrite();
    return refused != 0 ? refused : real_->renameVolumeLabel(label);
  }
  int deleteVolumeLabel() override {
    const int refused = refusedWrite();
    return refused != 0 ? refused : real_->deleteVolumeLabel();
  }
  DriveFault lastFault() const override { return removed() ? DriveFault{removedCode_, {}} : real_->lastFault(); }
  std::string hostDirectory() const override { return real_->hostDirectory(); }
  int hostPathFor(std::string_view below, std::string& hostPath) override {
    return real_->hostPathFor(below, hostPath);
  }

 private:
  bool removed() const { return removeAt_ >= 0 && directoryReads_ >= removeAt_; }

  // Counts a label write; the code that refuses it, or 0 when it may go on.
  int refusedWrite() {
    ++labelWrites_;
    if (removed()) return removedCode_;
    if (writeProtected_) return dos::kWriteProtected;
    return 0;
  }

  std::unique_ptr<Drive> owned_;
  Drive* real_;
  int directoryReads_ = 0;
  int failAt_ = -1;
  int failCode_ = 0;
  int removeAt_ = -1;
  int removedCode_ = dos::kDriveNotReady;
  bool writeProtected_ = false;
  int labelWrites_ = 0;
  std::vector<DirectoryEntry> extraRootEntries_;
  Listing listing_;
};

}  // namespace platform::testing
