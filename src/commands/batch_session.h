// Reading one image with no screen: the disk reader, the composer and the
// message box of the interactive program over a platform of its own, whose
// screen is shown nowhere and whose keyboard answers every wait with Enter.
// A failure the interactive program shows in a box comes back as text.
// Sessions share nothing but what BatchHost gives them (all of it safe to
// use from several threads), so images can be read in parallel.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/disk_catalog.h"
#include "label/label_list.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace commands {

// What every session of a run shares; the caller owns it and keeps it for
// the whole run.
struct BatchHost {
  platform::Clock& clock;
  platform::FileSystem& files;
  std::string currentDirectory;
  // The operating system's country record, taken once for the run.
  std::optional<platform::CountryRecord> country;
};

class BatchSession {
 public:
  // settings: the label settings in force (label size, format, sort, names
  // shown); a read sets labelSize from the image as the interactive program
  // does when knownSize is 0.
  BatchSession(const BatchHost& host, const settings::Settings& settings, std::uint8_t knownSize = 0);
  ~BatchSession();
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;

  // Reads the image (a FAT image, a block device or a directory) at
  // hostPath as drive A:, and with compose also composes its label. False
  // with error() set when the interactive program would have shown a box:
  // its text, with "Disk read error - " followed by hostPath in place of
  // the drive ("Disk read error - drive A"); a path where nothing is says
  // so instead. A read that gives a box but keeps the catalogue (a
  // directory cut at 8000 entries) answers true with the text in warning().
  // A box for lack of memory reads "Memory is full - " and hostPath; when
  // the image could not be opened because the process has too many files
  // open, error() is the system's reason ("Too many open files"). Either
  // way lackedResources() is true: a new session may read the same image
  // once fewer are in work. The image is closed before read returns. A
  // session reads once.
  bool read(const std::string& hostPath, bool compose);
  // The same over a drive made elsewhere (a test's fault-injecting drive);
  // name stands for the drive in the error texts.
  bool read(std::unique_ptr<platform::Drive> drive, const std::string& name, bool compose);

  // The DOS filters the composition collapses files with (up to 11, each
  // as validFilterText accepts it); set before read.
  void setFilters(const std::vector<std::string>& patterns);
  // Gives every page of the composed label this title (cut to 23
  // characters), in place of the volume label.
  void setTitle(std::string_view title);

  // Carries the comments of the comments file at hostPath into the
  // composed label, as "Restore comments" does. False, with the text the
  // program would show in error(), when they could not be (the label then
  // stays as composed).
  bool restoreComments(const std::string& hostPath);

  const std::string& error() const { return error_; }
  const std::string& warning() const { return warning_; }
  bool lackedResources() const { return lackedResources_; }
  const catalog::DiskCatalog& catalog() const;
  label::LabelList& labels();
  const settings::Settings& settings() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::string error_;
  std::string warning_;
  bool lackedResources_ = false;
  bool used_ = false;
};

// The text for an image that did not fit in memory: "Memory is full - " and
// its name.
std::string memoryFullText(std::string_view image);
// What an exception nothing expected says: "Memory is full" for lack of
// memory, its own text otherwise.
std::string failureText(const std::exception& error);

}  // namespace commands
