#include "catalog/volume_rename.h"

#include "catalog/illegal_name_chars.h"
#include "platform/dos_codes.h"
#include "platform/text_routines.h"
#include "ui/key_codes.h"

namespace catalog {
namespace {

constexpr int kLabelWidth = static_cast<int>(kVolumeLabelLength);

char driveLetter(int drive) { return static_cast<char>('A' + drive - 1); }

}  // namespace

const ui::KeySet volumeEditKeys{ui::kEnter, ui::kEsc, ui::kF1, ui::kF10};

bool newVolumeLabel(std::string_view field, std::string& label) {
  label = platform::trim(platform::upperCase(field));
  for (const char c : label)
    if (c != ' ' && isIllegalNameChar(c)) return false;
  return true;
}

void VolumeRename::renameVolume() {
  const int drive = catalog_.catalogDrive;
  // The disks are reset before the label is looked at.
  diskReader_.fixSingleFloppyDrive(std::string{driveLetter(drive), ':'});

  // The new label is edited until it holds only legal characters, or Esc
  // abandons the rename. The cursor stays where it was across help and a
  // refused label.
  std::string field = platform::padRight(catalog_.volumeLabel.substr(0, kVolumeLabelLength), kLabelWidth);
  int cursor = 1;
  std::string label;
  for (;;) {
    lineEditor_.editLine(field, true, false, cursor, kVolumeFieldRow, kVolumeFieldColumn, volumeEditKeys,
                         colors_[7]);
    const std::uint16_t key = keyboard_.lastKey;
    if (key == ui::kF1) {
      if (helpOpener_ != nullptr) helpOpener_->showHelp(kVolumeHelpTopic);
      continue;
    }
    if (key != ui::kEnter && key != ui::kF10) return;  // Esc
    if (newVolumeLabel(field, label)) break;
    messageBox_.showMessage(kIllegalVolumeCharMessage);
    messageBox_.errorShown = false;
    field = platform::padRight(label, kLabelWidth);
  }

  // The drive's find answers 18 when the disk has no label; any other
  // failure means the disk could not be looked at, and writing to it blind
  // (or reporting a removed label that was never seen) would be wrong.
  std::string oldLabel;
  const int findResult = dos_.findVolumeLabel(drive, oldLabel);
  if (messageBox_.checkIoResult()) return;
  if (findResult != 0 && findResult != platform::dos::kNoMoreFiles) {
    showDiskError();
    return;
  }
  const bool found = findResult == 0;

  // The label is deleted, renamed or created. The drive layer names the
  // existing label itself, so the old name needs no passing on.
  bool success = true;
  if (label.empty()) {
    if (found) success = volumeLabelCall(dos_.deleteVolumeLabel(drive));
  } else {
    const std::string padded = platform::padRight(label, kLabelWidth);
    success = found ? volumeLabelCall(dos_.renameVolumeLabel(drive, padded))
                    : volumeLabelCall(dos_.createVolumeLabel(drive, padded));
  }
  // A failure shown already ends the rename.
  if (messageBox_.errorShown) return;

  // A refused call shows the disk error; a done one resets the disks and
  // shows the new label on the label, and in its title when it has none.
  if (!success) {
    showDiskError();
    return;
  }
  dos_.resetDisks();
  catalog_.volumeLabel = platform::trimTrailing(label);
  if (catalog_.labelTitle.empty()) catalog_.labelTitle = catalog_.volumeLabel;
  if (refreshLabelTexts_) refreshLabelTexts_();
}

bool VolumeRename::volumeLabelCall(int dosResult) { return !messageBox_.checkIoResult() && dosResult == 0; }

void VolumeRename::showDiskError() {
  messageBox_.showMessage(std::string(kDiskErrorMessage) + driveLetter(catalog_.catalogDrive));
}

}  // namespace catalog
