#include "commands/batch_session.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "catalog/disk_reader.h"
#include "catalog/name_date_text.h"
#include "label/comment_carrier.h"
#include "label/comments_file.h"
#include "label/composer.h"
#include "messages/message_box.h"
#include "platform/disk/drive_factory.h"
#include "platform/dos_services.h"
#include "platform/drives.h"
#include "platform/heap.h"
#include "platform/presenter.h"
#include "platform/screen.h"
#include "platform/text_routines.h"
#include "ui/current_colors.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"

namespace commands {
namespace {

constexpr int kImageDrive = 1;  // every image is read as A:
constexpr std::string_view kDiskReadError = "Disk read error - drive ";
constexpr std::string_view kMemoryFull = "Memory is full";

// The screen of a session is painted nowhere.
class NoDisplay final : public platform::Presenter {
 public:
  bool monochrome() const override { return false; }
  std::uint8_t initialAttribute() const override { return 0x07; }
  void present(const platform::ScreenImage&) override {}
  void bell() override {}
};

// No key is ever typed ahead, and a wait (a message box) ends at once with
// Enter, so a box records its text and closes.
class EnterAtOnce final : public platform::KeySource {
 public:
  bool keyWaiting() override { return false; }
  platform::PcKey waitForKey() override { return {0x0D, 0x1C}; }
};

// The process's surroundings as the run took them once: no variables, the
// current directory and the country record.
class GivenEnvironment final : public platform::Environment {
 public:
  explicit GivenEnvironment(const BatchHost& host) : host_(host) {}
  std::string environmentBlock() override { return std::string("\0\0\x01\0\0", 5); }
  std::string currentDirectory() override { return host_.currentDirectory; }
  std::optional<platform::CountryRecord> countryRecord() override { return host_.country; }

 private:
  const BatchHost& host_;
};

}  // namespace

struct BatchSession::Parts {
  Parts(const BatchHost& host, const settings::Settings& given)
      : environment(host),
        dos(environment, host.clock, host.files, drives),
        screen(display, keys, host.clock, heap),
        keyboard(screen),
        nameDateText(dos),
        colors(screen),
        messageBox(screen, keyboard, dos, colors.currentColors()),
        settings(given),
        labels(heap, messageBox, catalog, settings, nameDateText),
        composer(labels, catalog, settings, nameDateText, heap),
        reader(dos, heap, messageBox, catalog, settings),
        lineEditor(screen, keyboard),
        carrier(labels, catalog),
        commentsFile(screen, keyboard, lineEditor, colors.currentColors(), messageBox, dos, reader, labels, heap,
                     carrier) {
    nameDateText.fillCountryFormat(dos.countryInformation());
  }

  NoDisplay display;
  EnterAtOnce keys;
  platform::UnlimitedHeap heap;
  GivenEnvironment environment;
  platform::DriveMap drives;
  platform::DosServices dos;
  platform::Screen screen;
  ui::Keyboard keyboard;
  catalog::NameDateText nameDateText;
  ui::CurrentColors colors;
  messages::MessageBox messageBox;
  settings::Settings settings;
  catalog::DiskCatalog catalog;
  label::LabelList labels;
  label::Composer composer;
  catalog::DiskReader reader;
  ui::LineEditor lineEditor;
  label::CommentCarrier carrier;
  label::CommentsFile commentsFile;
  platform::Clock* clock = nullptr;
};

BatchSession::BatchSession(const BatchHost& host, const settings::Settings& settings, std::uint8_t knownSize)
    : parts_(std::make_unique<Parts>(host, settings)) {
  parts_->clock = &host.clock;
  parts_->catalog.driveDiskSizes[0] = knownSize;
}

BatchSession::~BatchSession() = default;

void BatchSession::setFilters(const std::vector<std::string>& patterns) {
  catalog::DosFilters& filters = parts_->catalog.dosFilters;
  filters.filterCount = 0;
  for (const std::string& pattern : patterns) {
    if (filters.filterCount >= catalog::DosFilters::kMaxFilters) break;
    catalog::FileEntry& filter = filters.filters[filters.filterCount++];
    filter.name.clear();
    filter.ext.clear();
    catalog::splitFileName(platform::trim(pattern), filter.name, filter.ext);
  }
}

void BatchSession::setTitle(std::string_view title) {
  parts_->catalog.labelTitle = std::string(title.substr(0, catalog::kLabelTitleLength));
  parts_->labels.refreshLabelTexts();
}

bool BatchSession::restoreComments(const std::string& hostPath) {
  Parts& p = *parts_;
  p.messageBox.errorShown = false;
  platform::DosFile file = p.dos.openForReading(hostPath);
  if (!p.messageBox.checkIoResult()) p.commentsFile.restoreCommentsFrom(file);
  if (!p.messageBox.errorShown) return true;
  error_ = p.messageBox.lastMessage();
  p.messageBox.errorShown = false;
  return false;
}

const catalog::DiskCatalog& BatchSession::catalog() const { return parts_->catalog; }
label::LabelList& BatchSession::labels() { return parts_->labels; }
const settings::Settings& BatchSession::settings() const { return parts_->settings; }

std::string memoryFullText(std::string_view image) { return std::string(kMemoryFull) + " - " + std::string(image); }

std::string failureText(const std::exception& error) {
  return dynamic_cast<const std::bad_alloc*>(&error) != nullptr ? std::string(kMemoryFull) : error.what();
}

bool BatchSession::read(const std::string& hostPath, bool compose) {
  // A path where nothing is reads as an empty drive; the host's own reason
  // says more than the drive's.
  struct stat status {};
  if (::stat(hostPath.c_str(), &status) != 0) {
    if (used_) throw std::logic_error("BatchSession::read called twice");
    used_ = true;
    error_ = std::strerror(errno);
    return false;
  }
  // The drive opens the image during the read; a descriptor it could not
  // have leaves the system's reason in errno.
  errno = 0;
  const bool ok = read(platform::disk::openDrive(hostPath, *parts_->clock), hostPath, compose);
  const int reason = errno;
  if (!ok && (reason == EMFILE || reason == ENFILE)) {
    error_ = std::strerror(reason);
    lackedResources_ = true;
  }
  return ok;
}

bool BatchSession::read(std::unique_ptr<platform::Drive> drive, const std::string& name, bool compose) {
  if (used_) throw std::logic_error("BatchSession::read called twice");
  used_ = true;
  parts_->drives.map(kImageDrive, std::move(drive));

  // Every box the read shows closes at once; the last one before the
  // composition is its failure (the session's box has shown nothing before).
  struct Watch final : catalog::LabelRebuilder {
    explicit Watch(Parts& p, bool c) : parts(p), composeToo(c) {}
    void discardLabel() override {
      if (composeToo) parts.composer.discardLabel();
    }
    void composeLabel() override {
      boxAtCompose = !parts.messageBox.lastMessage().empty();
      if (!composeToo) return;
      // A composition that shows a box (no memory for a page) is cut short.
      parts.messageBox.errorShown = false;
      parts.composer.composeLabel();
      composeFailed = parts.messageBox.errorShown;
    }
    Parts& parts;
    bool composeToo;
    bool boxAtCompose = false;
    bool composeFailed = false;
  } watch(*parts_, compose);
  parts_->reader.setLabelRebuilder(&watch);
  parts_->reader.readDrive(kImageDrive);
  parts_->reader.setLabelRebuilder(nullptr);
  // What the read gave is in the catalogue and the label: the image is
  // closed, so a run over many images holds only those in work open.
  parts_->drives.map(kImageDrive, nullptr);

  if (!watch.boxAtCompose && !watch.composeFailed) return true;
  std::string text = parts_->messageBox.lastMessage();
  if (text == catalog::DiskReader::kTooManyEntriesMessage) {
    warning_ = std::move(text);
    return true;
  }
  if (text.starts_with(kDiskReadError)) text = "Disk read error - " + name;
  if (text.starts_with(kMemoryFull)) {
    text = memoryFullText(name);
    lackedResources_ = true;
  }
  error_ = std::move(text);
  return false;
}

}  // namespace commands
