// The first stage of the virtual printer: cuts the byte stream sent to a
// printer into what its language's tables make of it (characters, commands
// with their parameters read, and bytes the language has no use for). It
// knows nothing of the paper: what a command does is the print head's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "render/emulation_language.h"

namespace render {

// One piece of the stream, bytes [begin, end).
struct DecodedPiece {
  enum class Kind : std::uint8_t {
    Character,        // a byte printed as a character: 32..126 and 128..255 that
                      // start no command, or any byte after a PrintNext command
    Command,          // a command of the table, its parameter read
    IgnoredByte,      // a control byte (0..31, 127) that starts no command
    UnknownSequence,  // a byte that starts only longer commands (ESC, FS, ...) and
                      // the byte after it, which no command of the table matches
    CutOff,           // a command, or what could still become one, that the end of
                      // the stream cuts short; it runs to the end
  };

  Kind kind = Kind::IgnoredByte;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::uint8_t character = 0;       // Character: the byte
  const Command* command = nullptr;  // Command: its table entry
  std::int64_t value = 0;           // Command: the parameter (Byte, TwoBytes as n1 + 256 n2, digits)
  std::int64_t second = 0;          // Command: the character of a Digits3Char parameter
  std::int64_t dataBytes = 0;       // Command: graphics or download bytes it carries
};

// Reads stream in language, one piece at a time, front to back. Holds the
// stream and pointers into the language's table, which must outlive it. Every byte belongs to exactly
// one piece; a piece is never empty, so a stream of n bytes gives at most n
// pieces, and each next() costs one look through the table and the bytes
// the piece holds.
//
// Where several commands match, the longest wins ("ESC C NUL n" over
// "ESC C n"). A parameter is read as its Param says; one that runs past
// its limit (8 bytes to "$", 64 to a NUL or ".") ends there, and the bytes
// after it are read afresh. The byte after a PrintNext command comes out as
// a Character whatever it is.
class CommandDecoder {
 public:
  CommandDecoder(const PrinterLanguage& language, std::span<const std::uint8_t> stream);

  bool done() const { return at_ == stream_.size(); }
  // The offset of the next piece's first byte (the stream's size when done).
  std::size_t position() const { return at_; }
  // The piece at position(); only when !done(). (Inline, as the head's and
  // the builder's print are: they run once a byte.)
  DecodedPiece next() {
    const std::uint8_t byte = stream_[at_];
    if (printNext_) {
      printNext_ = false;
      return single(DecodedPiece::Kind::Character);
    }
    if (firstAt_[byte] != firstAt_[byte + 1]) return command();
    return single(printable(byte) ? DecodedPiece::Kind::Character : DecodedPiece::Kind::IgnoredByte);
  }

 private:
  // Bytes 0..31 and 127 never print; everything else is a code page 437
  // character unless the table makes it a command.
  static bool printable(std::uint8_t c) { return c >= 32 && c != 127; }
  // The piece at a byte that starts a command of the table.
  DecodedPiece command();
  // A piece of the one byte at position().
  DecodedPiece single(DecodedPiece::Kind kind) {
    DecodedPiece piece;
    piece.kind = kind;
    piece.begin = at_;
    piece.end = at_ + 1;
    piece.character = stream_[at_];
    at_ = piece.end;
    return piece;
  }

  std::span<const std::uint8_t> stream_;
  std::size_t at_ = 0;
  bool printNext_ = false;
  // The table's commands by their first byte, each byte's in table order:
  // those starting with b are byFirst_[firstAt_[b] .. firstAt_[b + 1]).
  std::vector<const Command*> byFirst_;
  std::array<std::size_t, 257> firstAt_{};
};

}  // namespace render
