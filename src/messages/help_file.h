// Reading a help or instructions file (messages/help_format.h) through a
// 512-byte block buffer, every read checked against the file's end.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "messages/message_box.h"
#include "platform/dos_services.h"

namespace messages {

// Holds references to the DOS services and the message box, which must
// outlive it; owns the open file and its block buffer. Every call that
// fails has shown its message (the operating system's text for a failed
// open, seek, read or close; kBadFileMessage for damage) and set errorShown,
// and answers false; the caller then closes the file and stops.
class HelpFileReader {
 public:
  HelpFileReader(platform::DosServices& dos, MessageBox& messageBox) : dos_(dos), messageBox_(messageBox) {}
  HelpFileReader(const HelpFileReader&) = delete;
  HelpFileReader& operator=(const HelpFileReader&) = delete;

  static constexpr std::string_view kBadFileMessage = "Bad help or instructions file";

  // How a file's entry count is used. The instructions file's pages are its
  // entries 0 to count - 1. The help file's count is read but not used: its
  // index names the entries it has, and an entry is damaged only when its
  // offsets or its text lie past the end of the file.
  enum class Count { Used, Ignored };

  // Opens name for reading, marks the buffer empty and reads the entry count
  // at offset 8. Damage: a file too short for the count; and when the count
  // is used, a count of 0 or an offset table for it that does not fit in the
  // file.
  bool open(std::string_view name, Count count);
  bool isOpen() const { return file_.isOpen(); }
  // Closes the file when it is open; true when nothing failed.
  bool close();
  // Drops the file without a result or a message (for leaving on an exception).
  void abandon() { file_ = platform::DosFile(); }

  // The entry count read by open.
  std::uint32_t entryCount() const { return entryCount_; }

  // Makes entry n current: reads its two offsets and moves to its start.
  // Damage: offsets past the end of the file, an end below the start, an end
  // past the end of the file; and when the count is used, n not below it or
  // a start inside the header or the offset table.
  bool seekEntry(std::uint32_t n);
  // True when the current entry has no more bytes.
  bool atEntryEnd() const { return position_ >= end_; }
  // Reads the current entry's next line: its bytes up to the line feed (or
  // the entry's end, for a last line without one), keeping the first 80,
  // without a carriage return that ends the kept text. Moves past the line
  // feed.
  bool readLine(std::string& line);

 private:
  // Fills bytes from file position p across blocks; damage when the file
  // ends first.
  bool readAt(std::uint64_t p, std::span<std::uint8_t> bytes);
  // The bytes of the buffer from p on (its block read in first), at least
  // one; damage when there are none.
  bool available(std::uint64_t p, std::span<const std::uint8_t>& bytes);
  bool damaged();

  static constexpr std::uint64_t kBlockBytes = 512;
  static constexpr std::uint64_t kNoBlock = ~std::uint64_t{0};

  platform::DosServices& dos_;
  MessageBox& messageBox_;
  platform::DosFile file_;
  std::array<std::uint8_t, kBlockBytes> block_{};
  std::uint64_t blockStart_ = kNoBlock;
  std::size_t blockBytes_ = 0;
  std::uint32_t entryCount_ = 0;
  bool countUsed_ = true;
  std::uint64_t position_ = 0;
  std::uint64_t end_ = 0;
};

}  // namespace messages
