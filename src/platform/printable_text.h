// Text from outside the program (paths, arguments, names and lines read
// from files) made safe to show on a terminal, where a control character
// would move the cursor, ring the bell, change the window's title or begin
// an escape sequence; and the UTF-8 decoding that decides what is text.
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace platform {

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of
// bytes, with its code point; 0 when bytes is empty or begins with no such
// sequence (a stray continuation byte, an overlong form, a surrogate, a
// code point past U+10FFFF, a sequence cut short).
std::size_t utf8Sequence(std::string_view bytes, char32_t& codePoint);

// Whether codePoint is a control character: C0 (U+0000-U+001F), DEL
// (U+007F) or C1 (U+0080-U+009F).
bool controlCharacter(char32_t codePoint);

// text as one line for a terminal: each byte of a control character (C1 in
// UTF-8 is two bytes) and each byte that is not part of a well-formed
// UTF-8 sequence written as \xHH, two lower-case hex digits; all else as it
// is. Text that went through it once is not changed by a second time.
std::string printableText(std::string_view text);
// The same, with the line feeds kept: a message of several lines.
std::string printableLines(std::string_view text);
// A path as one line of a message: printableText, with each backslash
// written as \\ too, so that what looks like an escape is one.
std::string printablePath(std::string_view path);

// An output stream that passes what is written to it through
// printableLines to target, a line at a time: standard error for a command
// whose every message may quote outside text. What is left of a line is
// passed on by flush and at the end. target must outlive it.
class PrintableLinesStream final : public std::ostream {
 public:
  explicit PrintableLinesStream(std::ostream& target);
  ~PrintableLinesStream() override;
  PrintableLinesStream(const PrintableLinesStream&) = delete;
  PrintableLinesStream& operator=(const PrintableLinesStream&) = delete;

 private:
  class Buffer final : public std::streambuf {
   public:
    explicit Buffer(std::ostream& target) : target_(target) {}
    void passOn(bool wholeLinesOnly);

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    std::ostream& target_;
    std::string pending_;
  };
  Buffer buffer_;
};

}  // namespace platform
