/*
 * Carries out DOS-style requests through the drive map, the host file system, the clock and the
 * environment block, and answers in DOS codes. Disk, label and directory calls record their
 * outcome in lastDosResult_, while operations on files go through setPending, which keeps the
 * first non-zero code in ioResult_ until it is taken. Names become host paths in hostPathOf before
 * a file is opened, created, renamed or removed. findFirst reads a whole directory into the
 * caller's record, and fillFromListing then hands out its entries for findFirst and findNext
 * alike. Since readLine reads ahead, reading, writing and seeking must keep a DosFile's lookahead_
 * and position_ in step.
 */
#include "platform/dos_services.h"

#include <algorithm>

#include "platform/text_routines.h"

namespace platform {
namespace {

// These bits are masked out before attributes are compared, so a file marked 0x21 counts as a
// plain file and a label marked 0x28 still counts as a label.
constexpr std::uint8_t kIgnoredAttributes = attr::kReadOnly | attr::kArchive;
// Read-only, hidden, system and label all set at once, the combination that marks a long-name slot
// on FAT. It has to be tested as a whole, because each bit alone has its ordinary meaning.
constexpr std::uint8_t kLongNameSlot = 0x0F;
constexpr int kCurrentDrive = 3;  // C:

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A drive prefix "X:" at the start of a name: its number (1 = A), else 0.
int drivePrefix(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return 0;
  const char letter = upperCaseChar(name[0]);
  // A colon after something other than a letter, as in "1:", gives -1 rather than 0, so callers
  // can refuse it instead of treating the name as one without a drive.
  if (letter < 'A' || letter > 'Z') return -1;
  return letter - 'A' + 1;
}

// One part of a DOS name pattern, blank-padded to width: "*" fills the rest with "?".
void fillPatternPart(std::string_view part, char* out, std::size_t width) {
  std::size_t i = 0;
  for (; i < width && i < part.size() && part[i] != '*'; ++i) out[i] = upperCaseChar(part[i]);
  const char fill = i < part.size() && part[i] == '*' ? '?' : ' ';
  for (; i < width; ++i) out[i] = fill;
}

// "*.*" gives eleven "?", while "*" alone gives eight "?" and three blanks, so it matches only
// names without an extension. An empty text gives eleven blanks.
std::array<char, 11> patternOf(std::string_view text) {
  std::array<char, 11> pattern{};
  const std::size_t dot = text.find('.');
  const std::string_view name = text.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  fillPatternPart(name, pattern.data(), 8);
  // The extension stops at a second dot: "A.B.C" yields the extension "B".
  fillPatternPart(ext.substr(0, ext.find('.')), pattern.data() + 8, 3);
  return pattern;
}

// An entry's name as the 11 blank-padded characters of a directory slot.
std::array<char, 11> slotOf(std::string_view name) {
  std::array<char, 11> slot;
  slot.fill(' ');
  std::string_view base = name;
  std::string_view ext;
  // The dot entries stay whole in the name part; split at their first dot, they would both lose
  // their name.
  if (name != "." && name != "..") {
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
      base = name.substr(0, dot);
      ext = name.substr(dot + 1);
    }
  }
  for (std::size_t i = 0; i < 8 && i < base.size(); ++i) slot[i] = upperCaseChar(base[i]);
  for (std::size_t i = 0; i < 3 && i < ext.size(); ++i) slot[8 + i] = upperCaseChar(ext[i]);
  return slot;
}

// A "?" also accepts the padding blank, so "A?" matches "A" as well as "AB". Both sides are in
// upper case by now, which makes the comparison blind to case.
bool matches(const std::array<char, 11>& pattern, std::string_view name) {
  const auto slot = slotOf(name);
  for (std::size_t i = 0; i < slot.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != slot[i]) return false;
  }
  return true;
}

// True only when the label bit stands alone once the ignored bits are gone: 0x08 and 0x09 qualify,
// 0x18 and 0xFF do not. The same test serves for search masks and for entries.
bool isLabel(std::uint8_t attributes) {
  return (attributes & ~kIgnoredAttributes) == attr::kVolumeLabel;
}

std::string label11(std::string_view label) { return padRight(label.substr(0, 11), 11); }

}  // namespace

DosServices::DosServices(Environment& environment, Clock& clock, FileSystem& files, DriveMap& drives)
    : environment_(environment), clock_(clock), files_(files), drives_(drives) {}

// --- System and drives -------------------------------------------------------

void DosServices::resetDisks() {
  for (int number = 1; number <= DriveMap::kMaxDrives; ++number) {
    if (Drive* drive = drives_.drive(number)) drive->reset();
  }
}

// Sets code on every path, and callers pass lastDosResult_ for it, so a null answer is already
// recorded. The range is checked first: with three logical drives, number 4 gives 15, whereas an
// unmapped number 2 gives 152.
Drive* DosServices::driveFor(int number, int& code) const {
  if (number == 0) number = kCurrentDrive;
  if (number < 1 || number > numberOfDrives()) {
    code = dos::kInvalidDrive;
    return nullptr;
  }
  Drive* drive = drives_.drive(number);
  code = drive == nullptr ? dos::kDriveNotReady : 0;
  return drive;
}

std::int32_t DosServices::diskSize(int drive) {
  Drive* d = driveFor(drive, lastDosResult_);
  if (d == nullptr) return -1;
  const std::int32_t bytes = d->capacity();
  // A negative size from the drive means the disk could not be read; it becomes 152 here and a
  // plain -1 for the caller.
  lastDosResult_ = bytes < 0 ? dos::kDriveNotReady : 0;
  return bytes < 0 ? -1 : bytes;
}

std::int32_t DosServices::diskFree(int drive) {
  Drive* d = driveFor(drive, lastDosResult_);
  if (d == nullptr) return -1;
  const std::int32_t bytes = d->freeSpace();
  lastDosResult_ = bytes < 0 ? dos::kDriveNotReady : 0;
  return bytes < 0 ? -1 : bytes;
}

void DosServices::findFirst(std::string_view pattern, std::uint8_t attrMask, SearchResult& result) {
  // Emptying the old search first means that after any failure below, findNext on this record
  // answers 18 instead of continuing the earlier search.
  result.listing_.clear();
  result.next_ = 0;

  int number = drivePrefix(pattern);
  if (number != 0) pattern.remove_prefix(2);
  if (number == 0) number = kCurrentDrive;
  // An invalid drive letter (-1) and a number past the logical drives both count as a bad path
  // here, code 3, not as the invalid drive code 15 that driveFor gives.
  if (number < 0 || number > numberOfDrives()) {
    lastDosResult_ = dos::kPathNotFound;
    return;
  }
  Drive* drive = drives_.drive(number);
  if (drive == nullptr) {
    lastDosResult_ = dos::kDriveNotReady;
    return;
  }

  // The directories, then the name pattern after the last separator. Two
  // separators in a row (a directory whose name is blank) name no
  // directory: path not found, so such a name never lists its parent again.
  std::vector<std::string> directories;
  // For "\DIR\*.COM" the separator at 0 yields an empty part that is skipped, the one at 4 yields
  // "DIR", and start ends at 5, leaving "*.COM" as the name pattern.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size() && !isSeparator(pattern[i])) continue;
    // The text after the last separator is not a directory, so the loop ends without adding it;
    // "\DIR\" therefore leaves an empty name pattern.
    if (i == pattern.size()) break;
    if (i > 0 && i == start) {
      lastDosResult_ = dos::kPathNotFound;
      return;
    }
    const std::string part = upperCase(pattern.substr(start, i - start));
    if (part == "..") {
      // At the root there is nothing to remove, so extra ".." parts stay at the root.
      if (!directories.empty()) directories.pop_back();
    } else if (!part.empty() && part != ".") {
      directories.push_back(part);
    }
    start = i + 1;
  }
  const std::string_view namePattern = pattern.substr(start);

  // The criteria must be in the record before fillFromListing runs, as it and every later findNext
  // read them from there.
  result.mask_ = attrMask;
  result.labelOnly_ = isLabel(attrMask);
  result.pattern_ = patternOf(namePattern);
  // Eleven "?" accept every name, so fillFromListing can skip building and comparing a slot for
  // each entry.
  result.matchesAll_ = std::all_of(result.pattern_.begin(), result.pattern_.end(), [](char c) { return c == '?'; });
  if (result.labelOnly_) directories.clear();  // the label lives in the root alone

  const int code = drive->readDirectory(directories, result.listing_);
  if (code != 0) {
    result.listing_.clear();
    lastDosResult_ = code;
    return;
  }
  fillFromListing(result);
}

void DosServices::findNext(SearchResult& result) { fillFromListing(result); }

// Moves next_ past each entry before testing it, so rejected entries are not looked at again by
// the next call. The caller's public fields change only when an entry is accepted.
void DosServices::fillFromListing(SearchResult& result) {
  while (result.next_ < result.listing_.size()) {
    const DirectoryEntry& entry = result.listing_[result.next_++];
    // This must come before the mask test: a mask of 0xFF would otherwise let these slots through.
    if ((entry.attributes & kLongNameSlot) == kLongNameSlot) continue;  // never reported by DOS
    bool wanted = false;
    // A label search goes by attributes alone; the name pattern plays no part.
    if (result.labelOnly_) {
      wanted = isLabel(entry.attributes);
    } else {
      const std::uint8_t kind = entry.attributes & static_cast<std::uint8_t>(~kIgnoredAttributes);
      // Every special bit of the entry must be in the mask. With mask 0x10 a directory (0x10) and
      // a plain file (0x20, kind 0) pass, but a hidden directory (0x12) does not, because bit 0x02
      // is left over.
      wanted = (kind & ~result.mask_) == 0 && (result.matchesAll_ || matches(result.pattern_, entry.name));
    }
    if (!wanted) continue;
    result.attr = entry.attributes;
    result.time = entry.packedTime;
    result.size = entry.size;
    // Twelve characters hold a full 8.3 name: eight, the dot and three.
    result.name.assign(entry.name, 0, 12);  // reuses the result's buffer
    if (result.labelOnly_) result.next_ = result.listing_.size();  // one label per search
    lastDosResult_ = 0;
    return;
  }
  // The search is over, so the listing's memory is offered back as well, which clear alone would
  // not do. With the listing empty and next_ at 0, further calls keep answering 18.
  result.listing_.clear();
  result.listing_.shrink_to_fit();
  result.next_ = 0;
  lastDosResult_ = dos::kNoMoreFiles;
}

// --- Volume labels -------------------------------------------------------------

int DosServices::findVolumeLabel(int drive, std::string& label) {
  Drive* d = driveFor(drive, lastDosResult_);
  if (d == nullptr) return lastDosResult_;
  // The drive fills a local string, so the caller's label stays unchanged when the search fails.
  std::string found;
  lastDosResult_ = d->findVolumeLabel(found);
  if (lastDosResult_ == 0) label = label11(found);
  return lastDosResult_;
}

int DosServices::createVolumeLabel(int drive, std::string_view label) {
  Drive* d = driveFor(drive, lastDosResult_);
  if (d == nullptr) return lastDosResult_;
  return lastDosResult_ = d->createVolumeLabel(label11(label));
}

int DosServices::renameVolumeLabel(int drive, std::string_view label) {
  Drive* d = driveFor(drive, lastDosResult_);
  if (d == nullptr) return lastDosResult_;
  return lastDosResult_ = d->renameVolumeLabel(label11(label));
}

int DosServices::deleteVolumeLabel(int drive) {
  Drive* d = driveFor(drive, lastDosResult_);
  if (d == nullptr) return lastDosResult_;
  return lastDosResult_ = d->deleteVolumeLabel();
}

// --- Clock -----------------------------------------------------------------------

DosDate DosServices::getDate() {
  // The clock is read once for all fields, so a change of day between two readings cannot mix two
  // dates.
  const DateTime now = clock_.now();
  return DosDate{now.year, now.month, now.day, now.dayOfWeek};
}

DosTime DosServices::getTime() {
  const DateTime now = clock_.now();
  return DosTime{now.hour, now.minute, now.second, now.hundredths};
}

std::uint32_t DosServices::timeOfDayMs() {
  const DosTime t = getTime();
  // The largest value, at 23:59:59.99, is 86,399,990, which fits easily in 32 bits. The count
  // moves in steps of 10 ms and starts again at midnight, so a difference taken across midnight
  // needs care.
  return static_cast<std::uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.hundredths * 10);
}

// --- File names --------------------------------------------------------------------

int DosServices::hostPathOf(std::string_view dosName, std::string& hostPath) {
  // A DOS name ends at its first NUL, as the system would cut the host path
  // there too; cut first, "..\0" would pass as a name and then read as "..".
  dosName = dosName.substr(0, dosName.find('\0'));
  const int number = drivePrefix(dosName);
  // A name without a drive that is no host path from the root is a DOS name
  // on the current drive, found as the drive finds its names (in any case).
  if (number == 0 && !dosName.empty() && dosName.front() != '/' && dosName.front() != '\\' &&
      drives_.drive(kCurrentDrive) != nullptr) {
    // The path is built in a local string and moved over only on success, leaving hostPath as it
    // was on a failure.
    std::string resolved;
    const int result = drives_.drive(kCurrentDrive)->hostPathFor(dosName, resolved);
    if (result == 0) hostPath = std::move(resolved);
    return result;
  }
  // Reached by an empty name, a name that starts with a separator, or any name without a drive
  // while C: is unmapped. Only the separators change; nothing checks that the path exists.
  if (number == 0) {
    hostPath = std::string(dosName);
    std::replace(hostPath.begin(), hostPath.end(), '\\', '/');
    return 0;
  }
  // Refuses both a prefix that is no letter (-1) and a letter beyond the drive map before the map
  // is asked.
  if (number < 0 || number > DriveMap::kMaxDrives) return dos::kPathNotFound;
  dosName.remove_prefix(2);
  if (Drive* drive = drives_.drive(number)) {
    std::string resolved;
    const int result = drive->hostPathFor(dosName, resolved);
    if (result == 0) hostPath = std::move(resolved);
    return result;
  }
  // Only C: has a fallback when unmapped, since it stands for the current directory.
  if (number != kCurrentDrive) return dos::kPathNotFound;
  std::string base = environment_.currentDirectory();
  if (base.empty()) return dos::kPathNotFound;
  std::optional<std::string> joined = joinedHostPath(std::move(base), dosName);
  if (!joined) return dos::kPathNotFound;
  hostPath = std::move(*joined);
  return 0;
}

// --- Files -------------------------------------------------------------------------

std::optional<std::string> DosServices::environmentVariable(std::string_view name) {
  const std::string block = environment_.environmentBlock();
  // Variables are NUL-terminated and a second NUL ends the list. The length 2 is given because a
  // plain "\0\0" literal would convert to an empty text.
  const std::size_t end = std::string_view(block).find(std::string_view("\0\0", 2));
  // For "A=1\0B=2\0\0" end is 7 and eight characters are kept, so the last variable still has its
  // own NUL. A block without the double NUL counts as having no variables.
  const std::string_view variables = std::string_view(block).substr(0, end == std::string_view::npos ? 0 : end + 1);
  std::size_t at = 0;
  while (at < variables.size()) {
    const std::size_t stop = variables.find('\0', at);
    const std::string_view variable = variables.substr(at, stop - at);
    // The "=" must follow directly, so "HOME" does not match "HOMEPATH=...". Case matters, and a
    // variable with an empty value gives an empty string, not none.
    if (variable.size() > name.size() && variable.starts_with(name) && variable[name.size()] == '=')
      return std::string(variable.substr(name.size() + 1));
    if (stop == std::string_view::npos) break;
    at = stop + 1;
  }
  return std::nullopt;
}

// Whether the file opens for reading, whatever the file-open mode: an
// installed program's files are only readable to the user who runs it.
bool DosServices::readableFile(std::string_view name) {
  // fileExists takes its mode from the member, so the mode is switched for the one call and then
  // put back for later callers.
  const FileAccess mode = fileOpenMode_;
  fileOpenMode_ = FileAccess::ReadOnly;
  const bool found = fileExists(name);
  fileOpenMode_ = mode;
  return found;
}

std::string DosServices::companionFileName(std::string_view programPath, std::string_view extension) {
  if (programPath.empty()) return {};
  const std::string beside = forceExtension(programPath, extension);
  if (readableFile(beside)) return beside;
  const std::string directory = justPathname(programPath);
  // Relies on forceExtension leaving the directory part as it was, so that its length marks where
  // the file name begins.
  const std::string file = beside.substr(directory.size());  // "\qlb.hlp" or "qlb.hlp"
  std::string shared = addBackslash(directory) + "..\\share\\quillabel\\";
  // addBackslash has already ended the directory with a separator, so a leading one on the file
  // name is dropped to avoid two in a row.
  shared += file.starts_with('\\') || file.starts_with('/') ? file.substr(1) : file;
  return readableFile(shared) ? shared : beside;
}

std::string DosServices::settingsFileName(std::string_view programPath) {
  if (programPath.empty()) return {};
  const std::string beside = forceExtension(programPath, "def");
  std::string configHome;
  if (const auto xdg = environmentVariable("XDG_CONFIG_HOME"); xdg && !xdg->empty()) {
    configHome = *xdg;
  } else if (const auto home = environmentVariable("HOME"); home && !home->empty()) {
    configHome = *home + "/.config";
  } else {
    return beside;
  }
  std::string configured = configHome;
  if (!configured.ends_with('/')) configured += '/';
  configured += "quillabel/qlb.def";
  std::string directory = justPathname(programPath);
  std::string hostDirectory;
  // A program path without a directory means the current one. It is asked for directly because
  // hostPathOf would turn an empty name into an empty path.
  if (directory.empty()) {
    hostDirectory = environment_.currentDirectory();
  } else if (hostPathOf(directory, hostDirectory) != 0) {
    return beside;
  }
  const bool configuredExists = readableFile(configured);
  // An existing configured file wins without the directory being tested. Otherwise the file beside
  // the program is chosen only if its directory can be written, so that settings can be saved
  // there.
  return configuredExists || !files_.directoryWritable(hostDirectory) ? configured : beside;
}

void DosServices::makeDirectoryFor(std::string_view name) {
  const std::string directory = justPathname(name);
  // A bare file name has no directory to make, and nothing is left pending.
  if (directory.empty()) return;
  std::string host;
  int result = hostPathOf(directory, host);
  if (result == 0) result = files_.makeDirectories(host);
  setPending(result);
}

bool DosServices::isLink(std::string_view name) {
  std::string host;
  if (name.empty() || hostPathOf(name, host) != 0) return false;
  // A link shows itself by resolving to a path other than its own. A name that has no host path
  // was already answered with false.
  return files_.resolveLinks(host) != host;
}

bool DosServices::fileExists(std::string_view name) {
  if (name.empty()) return false;
  std::string host;
  if (hostPathOf(name, host) != 0) return false;
  // The open's code stays in this local and never reaches setPending; otherwise each miss during a
  // search would leave an error pending.
  int result = 0;
  auto file = files_.open(host, fileOpenMode_, result);
  if (file == nullptr || result != 0) return false;
  file->close();
  return true;
}

bool DosServices::searchPath(std::string_view name, std::string& fullName) {
  fullName = name;
  if (fileExists(name)) return true;

  // The whole block is searched for its end: DOS kept environments below
  // 32,767 bytes, a Linux process's may be much larger.
  const std::string block = environment_.environmentBlock();
  const std::size_t end = std::string_view(block).find(std::string_view("\0\0", 2));
  if (end == std::string_view::npos) {
    fullName = name;
    return false;
  }

  if (const std::optional<std::string_view> own = ownFileNameIn(block, end)) {
    // The name is tried beside the program's own file, before any PATH directory.
    fullName = addBackslash(justPathname(*own)) + std::string(name);
    if (fileExists(fullName)) return true;
  }

  const std::string_view variables = std::string_view(block).substr(0, end + 1);
  // A hit counts only at the start of the block or just after a NUL, so the tail of "CLASSPATH="
  // is passed over and the search goes on.
  std::size_t at = variables.find("PATH=");
  while (at != std::string_view::npos && at != 0 && variables[at - 1] != '\0') at = variables.find("PATH=", at + 1);
  if (at != std::string_view::npos) {
    std::size_t piece = at + 5;
    // Pieces end at ";" or at the variable's NUL. In "C:\DOS;;D:\BIN" the empty middle piece is
    // skipped, not read as the current directory.
    while (piece < variables.size()) {
      std::size_t stop = piece;
      while (stop < variables.size() && variables[stop] != ';' && variables[stop] != '\0') ++stop;
      if (stop > piece) {
        fullName = addBackslash(variables.substr(piece, stop - piece)) + std::string(name);
        if (fileExists(fullName)) return true;
      }
      if (stop >= variables.size() || variables[stop] == '\0') break;
      piece = stop + 1;
    }
  }
  // fullName may still hold the last candidate tried, so the plain name is put back.
  fullName = name;
  return false;
}

std::optional<std::string_view> DosServices::ownFileNameIn(std::string_view block, std::size_t variablesEnd) const {
  if (dosVersion() < 3 * 256) return std::nullopt;
  // In a block starting "A=1\0\0" variablesEnd is 3: the zero bytes are at 3 and 4, the count word
  // at 5 and 6, and the name begins at 7. The answer is a view into the block, so the block must
  // outlive it.
  const std::size_t ownStart = variablesEnd + 4;  // the two zero bytes and the count word
  if (ownStart >= block.size()) return std::nullopt;
  const std::size_t ownEnd = block.find('\0', ownStart);
  if (ownEnd == std::string_view::npos || ownEnd - ownStart >= kOwnFileNameLimit) return std::nullopt;
  return block.substr(ownStart, ownEnd - ownStart);
}

bool DosServices::findOwnFile(std::string_view name, std::string& fullName) {
  const std::string block = environment_.environmentBlock();
  const std::size_t end = std::string_view(block).find(std::string_view("\0\0", 2));
  if (end != std::string_view::npos) {
    const std::optional<std::string_view> own = ownFileNameIn(block, end);
    // An own name that is empty or does not open falls through to searchPath; name is used only
    // there.
    if (own && !own->empty() && fileExists(*own)) {
      fullName = *own;
      return true;
    }
  }
  return searchPath(name, fullName);
}

DosFile DosServices::openForReading(std::string_view name) {
  DosFile file;
  std::string host;
  int result = hostPathOf(name, host);
  if (result == 0) file.file_ = files_.open(host, FileAccess::ReadOnly, result);
  // Any error code drops the file object, so isOpen is true only when the open reported success.
  if (result != 0) file.file_.reset();
  setPending(result);
  return file;
}

DosFile DosServices::createFile(std::string_view name) {
  DosFile file;
  std::string host;
  int result = hostPathOf(name, host);
  if (result == 0) file.file_ = files_.create(host, result);
  if (result != 0) file.file_.reset();
  setPending(result);
  return file;
}

std::size_t DosServices::readBytes(DosFile& file, std::span<std::uint8_t> buffer) {
  if (!file.isOpen()) {
    setPending(dos::kFileNotOpen);
    return 0;
  }
  // Bytes readLine left over come before the host file's own position, so they go out first. With
  // 100 waiting and room for 300, 100 are copied and up to 200 read; if the waiting bytes suffice,
  // the host file is not touched.
  const std::size_t taken = std::min(buffer.size(), file.lookahead_.size());
  std::copy_n(file.lookahead_.begin(), taken, buffer.begin());
  file.lookahead_.erase(file.lookahead_.begin(), file.lookahead_.begin() + static_cast<std::ptrdiff_t>(taken));
  std::size_t count = 0;
  if (taken < buffer.size()) setPending(file.file_->read(buffer.subspan(taken), count));
  file.position_ += taken + count;
  return taken + count;
}

std::size_t DosServices::readRecord(DosFile& file, std::span<std::uint8_t> record) {
  const int before = ioResult_;
  const std::size_t count = readBytes(file, record);
  // An unchanged ioResult_ means readBytes recorded no new error. If an older error was already
  // pending, setPending keeps it and the 100 has no effect.
  if (count < record.size() && ioResult_ == before) setPending(dos::kReadError);
  return count;
}

std::size_t DosServices::writeBytes(DosFile& file, std::span<const std::uint8_t> bytes) {
  if (!file.isOpen()) {
    setPending(dos::kFileNotOpen);
    return 0;
  }
  if (!file.lookahead_.empty()) {
    // readLine has read past the reader's position: write where the reader stands.
    file.lookahead_.clear();
    // After readLine took a 20-byte line from a 512-byte read, the host file stands at 512 but
    // position_ is 20; without this seek the bytes would land 492 too far on.
    const int result = file.file_->seek(file.position_);
    if (result != 0) {
      setPending(result);
      return 0;
    }
  }
  std::size_t count = 0;
  setPending(file.file_->write(bytes, count));
  file.position_ += count;
  return count;
}

std::size_t DosServices::writeRecord(DosFile& file, std::span<const std::uint8_t> record) {
  const int before = ioResult_;
  const std::size_t count = writeBytes(file, record);
  // As in readRecord, a more exact code from the write itself, or an older pending one, takes
  // precedence over 101.
  if (count < record.size() && ioResult_ == before) setPending(dos::kWriteError);
  return count;
}

bool DosServices::readLine(DosFile& file, std::string& line) {
  line.clear();
  if (!file.isOpen()) {
    setPending(dos::kFileNotOpen);
    return false;
  }
  bool any = false;
  bool cr = false;  // the last byte kept was a carriage return
  while (true) {
    if (file.lookahead_.empty()) {
      // The buffer is opened to full size for the read and then cut to what arrived, so its size
      // is always the number of unread bytes.
      file.lookahead_.resize(512);
      std::size_t count = 0;
      const int result = file.file_->read(file.lookahead_, count);
      file.lookahead_.resize(count);
      // An error ends the line early: what was gathered from earlier reads stays in line, and the
      // answer is true if there was any.
      if (result != 0) {
        setPending(result);
        file.lookahead_.clear();
        break;
      }
      if (count == 0) break;
    }
    // Set even when the chunk begins with the line feed, so an empty line answers true and differs
    // from the end of the file.
    any = true;
    auto lf = std::find(file.lookahead_.begin(), file.lookahead_.end(), std::uint8_t{'\n'});
    for (auto it = file.lookahead_.begin(); it != lf; ++it) {
      if (line.size() < kMaxText) line += static_cast<char>(*it);
      // Followed for bytes beyond the kept length too, and carried from one chunk to the next, so
      // a carriage return that ends one read is still known when the line feed opens the following
      // one.
      cr = *it == '\r';
    }
    const bool ended = lf != file.lookahead_.end();
    const auto consumed = ended ? lf + 1 : lf;
    // For "AB\r\nCD" four bytes are consumed, line feed included: position_ grows by 4 and "CD"
    // waits for the next call.
    file.position_ += static_cast<std::uint64_t>(consumed - file.lookahead_.begin());
    file.lookahead_.erase(file.lookahead_.begin(), consumed);
    if (ended) break;
  }
  // Both tests are needed: the return that ended an overlong line was never stored, so the last
  // kept character may be ordinary text.
  if (cr && !line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool DosServices::endOfFile(DosFile& file) {
  if (!file.isOpen()) {
    setPending(dos::kFileNotOpen);
    return true;
  }
  // Waiting bytes are still unread by the caller, even if the host file itself has reached its
  // end.
  if (!file.lookahead_.empty()) return false;
  bool end = true;
  const int result = file.file_->atEnd(end);
  setPending(result);
  return result != 0 || end;
}

void DosServices::seekFile(DosFile& file, std::uint64_t position) {
  if (!file.isOpen()) {
    setPending(dos::kFileNotOpen);
    return;
  }
  // The waiting bytes belong to the old position and would otherwise be handed out after the move.
  file.lookahead_.clear();
  const int result = file.file_->seek(position);
  if (result == 0) file.position_ = position;
  setPending(result);
}

void DosServices::closeFile(DosFile& file) {
  if (!file.isOpen()) {
    setPending(dos::kFileNotOpen);
    return;
  }
  setPending(file.file_->close());
  // The file is dropped even when closing reported an error, so a second closeFile leaves 103
  // unless an earlier code is pending.
  file.file_.reset();
  file.lookahead_.clear();
}

void DosServices::flushFile(DosFile& file) {
  if (!file.isOpen()) {
    setPending(dos::kFileNotOpen);
    return;
  }
  setPending(file.file_->flush());
}

void DosServices::renameFile(std::string_view from, std::string_view to) {
  std::string hostFrom;
  std::string hostTo;
  // Each step runs only if the one before succeeded, so the first failure is what becomes pending.
  // Passing 0 to setPending changes nothing.
  int result = hostPathOf(from, hostFrom);
  if (result == 0) result = hostPathOf(to, hostTo);
  if (result == 0) result = files_.rename(hostFrom, hostTo);
  setPending(result);
}

void DosServices::eraseFile(std::string_view name) {
  std::string host;
  int result = hostPathOf(name, host);
  if (result == 0) result = files_.remove(host);
  setPending(result);
}

DosFile DosServices::createReplacement(std::string_view name) {
  DosFile file;
  std::string host;
  // An empty name names no file (a create of it would make one with no name).
  int result = name.empty() ? dos::kFileNotFound : hostPathOf(name, host);
  if (result == 0) file.file_ = files_.replace(host, result);
  if (result != 0) file.file_.reset();
  setPending(result);
  return file;
}

void DosServices::commitReplacement(DosFile& file) {
  // The cast gives null both for a DosFile that is not open and for an ordinary file, so both are
  // answered with 103; an ordinary file stays open.
  auto* replacement = dynamic_cast<ReplacementFile*>(file.file_.get());
  if (replacement == nullptr) {
    setPending(dos::kFileNotOpen);
    return;
  }
  // The code is kept before the reset, which destroys the object replacement points to.
  const int result = replacement->commit();
  file.file_.reset();
  file.lookahead_.clear();
  setPending(result);
}

void DosServices::abandonReplacement(DosFile& file) {
  // An ordinary open file is simply closed, its result ignored, and a DosFile that is not open
  // passes through unharmed, so cleanup code can call this whatever state the file is in.
  if (auto* replacement = dynamic_cast<ReplacementFile*>(file.file_.get())) {
    replacement->abandon();
  } else if (file.isOpen()) {
    file.file_->close();
  }
  file.file_.reset();
  file.lookahead_.clear();
}

}  // namespace platform
