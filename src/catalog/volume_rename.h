// Renaming the volume label of the disk last read: the label typed over the
// old one in the one-field window of pick list 8, checked against the
// characters DOS refuses, and written through the drive's volume-label
// services (find, then delete, rename or create).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "catalog/disk_catalog.h"
#include "catalog/disk_reader.h"
#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "ui/color_sets.h"
#include "ui/key_set.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"

namespace catalog {

// Keys that end the editing of the label field: Enter, Esc, F1, F10.
extern const ui::KeySet volumeEditKeys;

inline constexpr int kVolumeList = 8;
inline constexpr std::string_view kVolumeTitle = "Rename volume";
inline constexpr std::string_view kVolumeHelpTopic = "Vol";
inline constexpr std::string_view kIllegalVolumeCharMessage = "Illegal character in volumename";
// Followed by the drive letter.
inline constexpr std::string_view kDiskErrorMessage = "Disk Error - Drive ";

// The label field inside pick list 8's window.
inline constexpr int kVolumeFieldRow = 7;
inline constexpr int kVolumeFieldColumn = 27;

// The label the field stands for: letters a-z upper-cased, characters with
// codes 0..32 trimmed from both ends. Answers false when it holds a
// character DOS refuses in names other than the blank; label is set either way.
bool newVolumeLabel(std::string_view field, std::string& label);

// Holds references to its collaborators, all of which must outlive it.
// The disk reader gives the disk reset that comes before a disk access.
class VolumeRename {
 public:
  VolumeRename(platform::DosServices& dos, ui::Keyboard& keyboard, ui::LineEditor& lineEditor,
               const ui::ColorSet& currentColors, messages::MessageBox& messageBox, DiskCatalog& catalog,
               DiskReader& diskReader)
      : dos_(dos),
        keyboard_(keyboard),
        lineEditor_(lineEditor),
        colors_(currentColors),
        messageBox_(messageBox),
        catalog_(catalog),
        diskReader_(diskReader) {}
  VolumeRename(const VolumeRename&) = delete;
  VolumeRename& operator=(const VolumeRename&) = delete;

  // F1 opens help through opener (not owned; null for none).
  void setHelpOpener(messages::HelpOpener* opener) { helpOpener_ = opener; }
  // Rewrites the title and the volume field on every label page (the label
  // list lives above the catalogue); empty for none.
  void setLabelTextsRefresher(std::function<void()> refresh) { refreshLabelTexts_ = std::move(refresh); }

  // The whole command, inside pick list 8's window (open) for the drive in
  // catalogDrive (1..5; the caller has refused 0). Esc writes and changes
  // nothing. Enter or F10 takes the field as newVolumeLabel gives it; a
  // refused character shows kIllegalVolumeCharMessage and the editor comes
  // back with the upper-cased, trimmed text. Then the label is found and
  // deleted (an empty new label; nothing to do when there is none), renamed
  // or created. On success the disks are reset, volumeLabel becomes the new
  // label without trailing blanks, an empty label title takes it, and the
  // label texts are refreshed. When the drive refuses the write, or the
  // label cannot be looked for (an unreadable or missing disk),
  // "Disk Error - Drive " and the letter are shown and nothing changes; a
  // file error left pending shows its own text. Either sets errorShown.
  void renameVolume();

 private:
  // The answer of one volume-label call: true when the drive answered 0 and
  // no file error is pending (a pending one is shown).
  bool volumeLabelCall(int dosResult);
  void showDiskError();

  platform::DosServices& dos_;
  ui::Keyboard& keyboard_;
  ui::LineEditor& lineEditor_;
  const ui::ColorSet& colors_;
  messages::MessageBox& messageBox_;
  DiskCatalog& catalog_;
  DiskReader& diskReader_;
  messages::HelpOpener* helpOpener_ = nullptr;
  std::function<void()> refreshLabelTexts_;
};

}  // namespace catalog
