// The operating-system services the program calls: drives, the directory
// search, disk space, the clock, volume labels, files with a pending result
// code, and the search for the program's own files.
//
// Drives are numbered 1 (A:) to 5 (E:); 0 names the current drive, C:.
// None of these calls shows a message: failures come back as results, as
// lastDosResult (directory search, disk and label queries) or as the pending
// file result that takeIoResult hands to the message box.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_codes.h"
#include "platform/dos_time.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text_routines.h"

namespace platform {

// What findFirst and findNext fill in, and the search they continue. Each
// record carries its own search, so searches on different records (one per
// directory level) do not disturb each other. The caller owns the record.
struct SearchResult {
  std::uint8_t attr = 0;
  std::uint32_t time = 0;  // packed date (high word) and time (low word)
  std::uint32_t size = 0;
  std::string name;        // NAME.EXT, up to 12 characters

 private:
  friend class DosServices;
  std::vector<DirectoryEntry> listing_;  // the directory as it was at findFirst
  std::size_t next_ = 0;
  std::array<char, 11> pattern_{};       // blank-padded 8 + 3, "?" for any character
  bool matchesAll_ = false;              // every character of pattern_ is "?" (as for *.*)
  std::uint8_t mask_ = 0;
  bool labelOnly_ = false;
};

struct DosDate {
  int year = 1980;
  int month = 1;
  int day = 1;
  int dayOfWeek = 0;  // 0 = Sunday
};

struct DosTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// An open file, or the remains of one whose open failed. Move-only; the
// holder owns it, and destroying an open DosFile closes it without a result.
class DosFile {
 public:
  DosFile() = default;
  DosFile(DosFile&&) noexcept = default;
  DosFile& operator=(DosFile&&) noexcept = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile() = default;

  bool isOpen() const { return file_ != nullptr; }

 private:
  friend class DosServices;
  std::unique_ptr<File> file_;
  std::vector<std::uint8_t> lookahead_;  // bytes readLine has read beyond its line
  std::uint64_t position_ = 0;           // where the reader stands, lookahead aside
};

class DosServices {
 public:
  // All references must outlive the services. The file-open mode starts as
  // read/write.
  DosServices(Environment& environment, Clock& clock, FileSystem& files, DriveMap& drives);

  // --- Results ----------------------------------------------------------

  // The result code of the last directory search, disk or label query (0 success).
  int lastDosResult() const { return lastDosResult_; }

  // Takes the pending result of the file operations since the last take,
  // clearing it. The first error stays pending: a later successful call does
  // not clear it and a later error does not replace it.
  int takeIoResult() {
    int result = ioResult_;
    ioResult_ = 0;
    return result;
  }

  // --- System and drives --------------------------------------------------

  // Version 3.30, as major * 256 + minor.
  std::uint16_t dosVersion() const { return 3 * 256 + 30; }
  // The number of logical drives: the highest mapped drive, at least 2.
  int numberOfDrives() const { return drives_.logicalDriveCount(); }
  // The current drive's letter: always 'C', the current directory.
  char activeDriveLetter() const { return 'C'; }
  // Resets every mapped drive, so the next access reads the medium afresh.
  void resetDisks();

  // Total and free bytes of the drive's disk; -1 when the drive number is
  // invalid (lastDosResult 15), the drive is unmapped or cannot be read (152).
  std::int32_t diskSize(int drive);
  std::int32_t diskFree(int drive);

  // Starts a directory search. pattern: an optional drive ("A:"), the
  // directories ("\DIR\SUB\", "\" or "/" between them, always from the
  // root), and a DOS wildcard pattern matched on the 8.3 name ("*" fills the
  // rest of its part with "?", "?" matches any character or the end). Normal
  // files are always returned; hidden, system and directory entries and the
  // volume label only when their bit is in attrMask (read-only and archive
  // never matter); 0xFF returns every kind. A mask of just the label bit
  // searches the root for the label alone (18 when there is none, as for
  // any search that finds nothing).
  // Fills result and sets lastDosResult: 0 found, 18 nothing (more) found,
  // 3 path not found or a drive beyond the logical drives, 152 an unmapped
  // drive, or the drive's hardware code (150-162).
  void findFirst(std::string_view pattern, std::uint8_t attrMask, SearchResult& result);
  // The next entry of result's search: 0 found, 18 no more entries.
  void findNext(SearchResult& result);

  // --- Volume labels ------------------------------------------------------
  // Each answers a DOS code and sets lastDosResult: 0 done, 18 no label
  // (find), 15 invalid drive, 152 unmapped drive, or the drive's code (150
  // write-protected ...). Labels are 11 characters, blank-padded, no dot;
  // a shorter text is padded, a longer one cut.
  int findVolumeLabel(int drive, std::string& label11);
  int createVolumeLabel(int drive, std::string_view label11);
  int renameVolumeLabel(int drive, std::string_view label11);
  int deleteVolumeLabel(int drive);

  // --- Clock ----------------------------------------------------------------

  DosDate getDate();
  DosTime getTime();
  // ((hours * 60 + minutes) * 60 + seconds) * 1000 + hundredths * 10.
  std::uint32_t timeOfDayMs();

  // --- Environment ------------------------------------------------------------

  // The operating system's country record, or none.
  std::optional<CountryRecord> countryInformation() { return environment_.countryRecord(); }

  // --- File names -------------------------------------------------------------

  // The host path of a DOS-form name (up to its first NUL, where a DOS name
  // ends): "\" becomes "/"; a leading "X:" for a
  // drive that stands for a host directory resolves against that directory
  // through the drive (Drive::hostPathFor: on a host directory drive a name
  // that matches a host file only in case names that file), and an unmapped
  // C: against the current directory, as typed (joinedHostPath: a name that
  // climbs above it answers 3); a leading "X:" on any other drive (an image,
  // a device, unmapped) answers 3 (path not found). A name without a drive
  // is a host path (relative or absolute). 0 done.
  int hostPathOf(std::string_view dosName, std::string& hostPath);

  // --- Files ------------------------------------------------------------------

  // The access mode fileExists opens with (the start-up search for the
  // program's files runs read-only, so a file that can only be read is found).
  void setFileOpenMode(FileAccess mode) { fileOpenMode_ = mode; }
  FileAccess fileOpenMode() const { return fileOpenMode_; }

  // False for an empty name; otherwise whether the file opens in the current
  // file-open mode (it is closed again at once). Leaves no pending result.
  bool fileExists(std::string_view name);
  // Whether name is a symbolic link on the host (whether or not what it
  // points to is there); for telling a dangling link from a bad path.
  bool isLink(std::string_view name);

  // Finds name in the current directory, then the program's own directory,
  // then each directory of PATH, taking them from the environment block
  // whatever its size. True with fullName the name found; false with
  // fullName = name (also when the block has no end of its variables).
  bool searchPath(std::string_view name, std::string& fullName);

  // The program's own file: the file the system started, as the environment
  // block names it after its variables, when that name ends within
  // kOwnFileNameLimit and the file opens in the current file-open mode.
  // Under DOS that is the file the search found when the program was
  // started from it; here a file of the same name in the current directory
  // or on PATH is some other program's, and its directory's settings and
  // companion files are not ours. True with fullName that name; when the
  // block names no such file, searchPath (name, fullName) answers.
  bool findOwnFile(std::string_view name, std::string& fullName);

  // The value of an environment variable as the block holds it, or none.
  std::optional<std::string> environmentVariable(std::string_view name);

  // The program's companion files, for the program whose own file is
  // programPath (as searchPath found it). Empty when programPath is empty.
  //
  // companionFileName: programPath with its extension replaced when that
  // file exists beside the program; otherwise the same name in
  // ..\share\quillabel\ beside the program's directory (an installed
  // program) when it exists there; otherwise the first, so a missing file
  // is reported by the name beside the program.
  std::string companionFileName(std::string_view programPath, std::string_view extension);
  // settingsFileName: "qlb.def" in $XDG_CONFIG_HOME/quillabel/
  // ($HOME/.config/quillabel/ when the variable is unset or empty, and
  // neither when both are unset) whenever that file exists or the
  // program's own directory cannot be written; otherwise the defaults file
  // beside the program, programPath with its extension replaced by "def".
  std::string settingsFileName(std::string_view programPath);
  // Makes the directory a file of that name lies in, and the directories
  // above it, when missing. The result is pending.
  void makeDirectoryFor(std::string_view name);

  // The program's own file name is taken from the environment block only
  // when it ends within this many bytes: the longest text the program keeps
  // (DOS paths were shorter; Linux install paths often pass 100 bytes).
  static constexpr std::size_t kOwnFileNameLimit = kMaxText;

  // Opens an existing file for reading (always read-only, whatever the
  // file-open mode: the program never writes through it, and a read-only
  // medium must still be readable). Creates a file for writing and reading,
  // replacing an existing one. On failure the result is pending and the
  // DosFile is not open.
  DosFile openForReading(std::string_view name);
  DosFile createFile(std::string_view name);

  // Reads up to buffer.size() bytes; answers how many arrived (fewer at the
  // end of the file, which is no error).
  std::size_t readBytes(DosFile& file, std::span<std::uint8_t> buffer);
  // Reads one record of record.size() bytes; a short record leaves 100
  // (read error) pending. Answers the bytes read.
  std::size_t readRecord(DosFile& file, std::span<std::uint8_t> record);
  // Writes the bytes; answers how many were written (fewer, with no error,
  // when the disk is full).
  std::size_t writeBytes(DosFile& file, std::span<const std::uint8_t> bytes);
  // Writes one record; a record written only in part leaves 101 (write
  // error) pending. Answers the bytes written.
  std::size_t writeRecord(DosFile& file, std::span<const std::uint8_t> record);
  // Reads the next line of a text file: the bytes up to the next line feed
  // (which is passed over), without a carriage return that ends them, at
  // most 255 kept (the rest of a longer line is skipped). False, with an
  // empty line, when the file has ended before the line began.
  bool readLine(DosFile& file, std::string& line);
  // True at or past the end of the file; also true (with the error pending)
  // when the file is not open or the test fails, so reading loops end.
  bool endOfFile(DosFile& file);
  // Moves to an absolute position.
  void seekFile(DosFile& file, std::uint64_t position);
  // Hands what was written to the disk itself (see File::flush).
  void flushFile(DosFile& file);
  // Closes the file; a file not open leaves 103 pending.
  void closeFile(DosFile& file);
  // Gives the file from the name to, replacing a file there in one step;
  // both in the same directory. The result is pending.
  void renameFile(std::string_view from, std::string_view to);
  // Removes the file. The result is pending.
  void eraseFile(std::string_view name);

  // Rewriting a file so that a failure or a kill at any moment leaves the
  // old file or the new one whole, never a part of either:
  //
  // createReplacement begins replacing the file name names through
  // FileSystem::replace (a temporary file with a name no one can plant,
  // beside the file symbolic links lead to; a link is kept and what it
  // names is replaced) and answers it open for writeBytes. An empty name
  // leaves 2 (file not found) pending; a file that may not be replaced
  // leaves its code (5 for a read-only file or a directory, 3 for a missing
  // directory) and nothing is created. The DosFile is then not open. The
  // old file is untouched until the commit.
  DosFile createReplacement(std::string_view name);
  // Puts the new content in the old file's place (synced to the disk,
  // then renamed over it; see ReplacementFile::commit). On a failure its
  // code is left pending, the new content is dropped and the old file stays
  // as it was; a replacement whose write failed or came back short leaves
  // 101 and replaces nothing. The DosFile is not open afterwards.
  void commitReplacement(DosFile& file);
  // Drops the new content, leaving the old file as it was, and leaves no
  // result pending of its own. A replacement neither committed nor
  // abandoned is abandoned when its DosFile is destroyed.
  void abandonReplacement(DosFile& file);

 private:
  Drive* driveFor(int number, int& code) const;
  bool readableFile(std::string_view name);
  // The own file name in an environment block whose variables end at
  // variablesEnd (its two zero bytes); none before DOS 3 or when it does
  // not end within kOwnFileNameLimit.
  std::optional<std::string_view> ownFileNameIn(std::string_view block, std::size_t variablesEnd) const;
  void setPending(int code) {
    if (ioResult_ == 0) ioResult_ = code;
  }
  void fillFromListing(SearchResult& result);

  Environment& environment_;
  Clock& clock_;
  FileSystem& files_;
  DriveMap& drives_;
  int lastDosResult_ = 0;
  int ioResult_ = 0;
  FileAccess fileOpenMode_ = FileAccess::ReadWrite;
};

}  // namespace platform
