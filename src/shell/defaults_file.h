// Loading the defaults file at start-up and saving it at shutdown: the
// user's choices from one run to the next, in qlb.def beside the program or
// in the user's configuration directory (byte layout in
// shell/defaults_format.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "platform/screen.h"
#include "settings/defaults_format.h"
#include "ui/current_colors.h"

namespace shell {

// What the defaults file needs of the seventeen pick lists: their item
// counts and their remembered choices (lists numbered 1..17, choices from 1).
class RememberedChoices {
 public:
  virtual ~RememberedChoices() = default;
  virtual std::uint8_t itemCount(int list) const = 0;
  virtual std::uint8_t choice(int list) const = 0;
  virtual void setChoice(int list, std::uint8_t choice) = 0;
};

// What the defaults file needs of the printer codes: the 256-byte area of
// the user-configured printer's code block.
class CustomCodeStore {
 public:
  virtual ~CustomCodeStore() = default;
  // Validates and adopts area for printerChoice. True when printerChoice is
  // not the configured printer (1), or when area is a sound code block and
  // memory was had for it; false otherwise (a malformed block, or no memory,
  // after its own "Memory is full" message).
  virtual bool loadCustomCodes(std::uint8_t printerChoice, std::span<const std::uint8_t, 256> area) = 0;
  // Copies the configured printer's code block into area.
  virtual void storeCustomCodes(std::span<std::uint8_t, 256> area) = 0;
};

// How saveDefaults reports a failure: in a message box that waits for a key,
// or not at all (the terminal is gone or the program was told to end, so no
// key would ever come).
enum class SaveErrors { Shown, Dropped };

// Holds references to all it is given, which must outlive it. programPath
// is read at each call (it is found during start-up, after construction);
// driveDiskSizes are the label sizes remembered for drives A..E.
class DefaultsFile {
 public:
  DefaultsFile(platform::DosServices& dos, messages::MessageBox& messageBox, ui::CurrentColors& colors,
               platform::ScreenState& screenState, const std::string& programPath, RememberedChoices& choices,
               CustomCodeStore& codes, std::array<std::uint8_t, settings::defaults_format::kDriveCount>& driveDiskSizes);
  DefaultsFile(const DefaultsFile&) = delete;
  DefaultsFile& operator=(const DefaultsFile&) = delete;

  // The file: DosServices::settingsFileName of programPath (beside the
  // program, or under the user's configuration directory for an installed
  // program). Asked anew at each load and save.
  std::string fileName() const;

  // Reads the file and, only when all of it is valid, takes it over: every
  // list's remembered choice (lists 5, 6 and 7 set to 1), the drive sizes,
  // the custom codes, the colour set of list 16 (selected) and snowCheck
  // (on for choice 2 of list 17). Nothing is read with an empty programPath
  // and nothing is shown when there is no file (nor, under the configuration
  // directory, a directory for it). Shows the error text of an
  // open that fails otherwise, "Invalid Default File -- Using standard
  // defaults" for a file of another size, a byte out of bounds or a code
  // block the printer codes refuse (and then changes nothing), and the text
  // of an error pending after the close. Leaves errorShown clear.
  void loadDefaults();

  // Writes the file from the remembered choices, the drive sizes and, when
  // the printer choice is 1, the custom codes (otherwise zeros). The bytes
  // go to a temporary file beside the file, which is flushed and renamed
  // over it only once all 512 were written, so the old file stays whole on
  // any failure and the temporary file is removed. Nothing is written with
  // an empty programPath. With errors Shown: the I/O error text of a failed
  // create (a read-only file or a directory gives "File access denied"),
  // write, flush, close or rename, or "Default file not completely written"
  // for a short write (a full disk), each in a box that waits for a key,
  // shown once the files are as they will stay; a termination request
  // while that box waits ends it and the call. With errors Dropped nothing
  // is shown and no key is waited for. Leaves no result pending.
  void saveDefaults(SaveErrors errors = SaveErrors::Shown);

 private:
  void takeOver(const settings::defaults_format::Contents& contents);

  platform::DosServices& dos_;
  messages::MessageBox& messageBox_;
  ui::CurrentColors& colors_;
  platform::ScreenState& screenState_;
  const std::string& programPath_;
  RememberedChoices& choices_;
  CustomCodeStore& codes_;
  std::array<std::uint8_t, settings::defaults_format::kDriveCount>& driveDiskSizes_;
};

}  // namespace shell
