#include "shell/defaults_file.h"

#include "platform/dos_codes.h"
#include "platform/key_source.h"
#include "platform/text_routines.h"

namespace shell {
namespace {

namespace format = settings::defaults_format;

constexpr const char* kInvalidFile = "Invalid Default File -- Using standard defaults";
constexpr const char* kShortWrite = "Default file not completely written";

}  // namespace

DefaultsFile::DefaultsFile(platform::DosServices& dos, messages::MessageBox& messageBox, ui::CurrentColors& colors,
                           platform::ScreenState& screenState, const std::string& programPath,
                           RememberedChoices& choices, CustomCodeStore& codes,
                           std::array<std::uint8_t, format::kDriveCount>& driveDiskSizes)
    : dos_(dos), messageBox_(messageBox), colors_(colors), screenState_(screenState), programPath_(programPath),
      choices_(choices), codes_(codes), driveDiskSizes_(driveDiskSizes) {}

std::string DefaultsFile::fileName() const { return dos_.settingsFileName(programPath_); }

void DefaultsFile::loadDefaults() {
  // The bounds, from the item counts the lists have now.
  format::ListBytes counts{};
  for (int list = 1; list <= static_cast<int>(format::kListCount); ++list)
    counts[static_cast<std::size_t>(list - 1)] = choices_.itemCount(list);
  const format::Bounds bounds = format::validationBounds(counts);

  // Only beside a program that was found; the disks are reset first
  // (what the single-diskette fix does here).
  if (programPath_.empty()) return;
  dos_.resetDisks();
  const std::string name = fileName();

  // No file yet is no error; nor is no directory for it yet under the
  // configuration directory (an installed program before its first save),
  // nor a link to a file not written yet (the save at shutdown writes
  // through it). Beside the program the directory is there, so any other
  // "Path not found" is shown.
  platform::DosFile file = dos_.openForReading(name);
  const int opened = dos_.takeIoResult();
  const bool configured = name != platform::forceExtension(programPath_, "def");
  if (opened != 0) {
    const bool missing = opened == platform::dos::kFileNotFound ||
                         (opened == platform::dos::kPathNotFound && (configured || dos_.isLink(name)));
    if (!missing)
      messageBox_.showIoError(static_cast<std::uint16_t>(opened));
    messageBox_.errorShown = false;
    return;
  }

  // Exactly 512 bytes: a short read, or more still to come, refuses it.
  format::FileImage buffer{};
  const std::size_t count = dos_.readBytes(file, buffer);
  const bool wholeFile = count == format::kFileBytes && dos_.endOfFile(file);

  // Each byte is checked against its bounds, then the forced choices.
  std::optional<format::Contents> contents;
  if (wholeFile) contents = format::decode(buffer, bounds);

  // The printer codes judge their own area.
  if (contents && !codes_.loadCustomCodes(contents->choice(format::kPrinterList), contents->codeArea))
    contents.reset();

  // A valid file is taken over whole; any fault refuses all of it.
  if (contents)
    takeOver(*contents);
  else
    messageBox_.showMessage(kInvalidFile);

  // An error of the close is shown; errorShown is left clear.
  dos_.closeFile(file);
  messageBox_.checkIoResult();
  messageBox_.errorShown = false;
}

void DefaultsFile::takeOver(const format::Contents& contents) {
  for (int list = 1; list <= static_cast<int>(format::kListCount); ++list)
    choices_.setChoice(list, contents.choice(list));
  driveDiskSizes_ = contents.driveDiskSizes;
  colors_.selectColorSet(contents.choice(format::kColorSetList));
  screenState_.snowCheck = contents.choice(format::kScreenSpeedList) == 2;
}

void DefaultsFile::saveDefaults(SaveErrors errors) {
  // Only beside a program that was found; the disks are reset first.
  if (programPath_.empty()) return;
  dos_.resetDisks();
  const std::string name = fileName();

  // A temporary file beside the old one, which stays as it is until the
  // new one is complete on the disk. The settings directory under the
  // user's configuration directory is made on the first save.
  dos_.makeDirectoryFor(name);
  int result = dos_.takeIoResult();
  platform::DosFile file;
  if (result == 0) {
    file = dos_.createReplacement(name);
    result = dos_.takeIoResult();
  }
  bool shortWrite = false;

  if (result == 0) {
    // The remembered choices, the drive sizes and the custom codes (only
    // for the configured printer).
    format::ListBytes choices{};
    for (int list = 1; list <= static_cast<int>(format::kListCount); ++list)
      choices[static_cast<std::size_t>(list - 1)] = choices_.choice(list);
    format::CodeArea codes{};
    if (choices[format::kPrinterList - 1] == format::kConfiguredPrinter) codes_.storeCustomCodes(codes);
    const format::FileImage image = format::encode(choices, driveDiskSizes_, codes);

    // A failed or short write keeps the old file; otherwise the new
    // one is flushed, closed and renamed over it (or removed on failure).
    const std::size_t written = dos_.writeBytes(file, image);
    result = dos_.takeIoResult();
    shortWrite = result == 0 && written < format::kFileBytes;
    if (result != 0 || shortWrite) {
      dos_.abandonReplacement(file);
    } else {
      dos_.commitReplacement(file);
      result = dos_.takeIoResult();
    }
  }

  // The files are as they will stay before anything is shown, so a box
  // that never gets its key (the program told to end) loses nothing.
  if (errors == SaveErrors::Dropped || (result == 0 && !shortWrite)) return;
  try {
    if (result != 0) {
      messageBox_.lastIoError = static_cast<std::uint16_t>(result);
      messageBox_.showIoError(static_cast<std::uint16_t>(result));
    } else {
      messageBox_.showMessage(kShortWrite);
    }
  } catch (const platform::TerminationRequested&) {
    // Told to end while the box waited: the save is over either way and
    // shutdown goes on.
  }
}

}  // namespace shell
