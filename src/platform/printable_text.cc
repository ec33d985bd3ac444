/*
 * Turns outside bytes into text that a terminal shows without acting on it. The three public
 * functions differ only in the two flags they give printable, which walks the input one UTF-8
 * sequence at a time: utf8Sequence says how many bytes belong together, controlCharacter whether
 * they are escaped. PrintableLinesStream puts the same conversion behind an ostream, collecting
 * writes in pending_ until passOn converts and forwards them.
 */
#include "platform/printable_text.h"

namespace platform {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendEscaped(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

std::string printable(std::string_view text, bool keepLineFeeds, bool escapeBackslash) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t codePoint = 0;
    const std::size_t length = utf8Sequence(text, codePoint);
    // Only one byte is given up, so decoding starts again at the very next one: C3 41 comes out as
    // \xc3 followed by a plain A.
    if (length == 0) {
      appendEscaped(out, static_cast<unsigned char>(text.front()));
      text.remove_prefix(1);
      continue;
    }
    if (codePoint == '\n' && keepLineFeeds) {
      out += '\n';
    } else if (controlCharacter(codePoint)) {
      for (std::size_t i = 0; i < length; ++i) appendEscaped(out, static_cast<unsigned char>(text[i]));
    } else if (codePoint == '\\' && escapeBackslash) {
      out += "\\\\";
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace

std::size_t utf8Sequence(std::string_view bytes, char32_t& codePoint) {
  codePoint = 0;
  if (bytes.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t c = 0;
  // The least code point that needs this length; a smaller result is an overlong form.
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    c = (c << 6) | (byte(i) & 0x3F);
  }
  // C0 9B decodes to 0x1B, below the 0x80 a two-byte form must reach, so an ESC cannot hide in a
  // longer form.
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  codePoint = c;
  return length;
}

bool controlCharacter(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

std::string printableText(std::string_view text) { return printable(text, false, false); }
std::string printableLines(std::string_view text) { return printable(text, true, false); }
std::string printablePath(std::string_view path) { return printable(path, false, true); }

// The base is built before buffer_, so it starts without a buffer; rdbuf then installs the
// finished one and clears the error state the null buffer caused.
PrintableLinesStream::PrintableLinesStream(std::ostream& target) : std::ostream(nullptr), buffer_(target) {
  rdbuf(&buffer_);
}

PrintableLinesStream::~PrintableLinesStream() { buffer_.passOn(false); }

void PrintableLinesStream::Buffer::passOn(bool wholeLinesOnly) {
  // A line is passed on whole, so that a UTF-8 sequence written in two
  // pieces is still seen as one.
  const std::size_t end = wholeLinesOnly ? pending_.rfind('\n') : pending_.size();
  // Without a line feed rfind gives npos and everything waits. With "ab\ncd", end is 2, three
  // characters go out and "cd" stays pending.
  if (end == std::string::npos || pending_.empty()) return;
  const std::size_t taken = wholeLinesOnly ? end + 1 : end;
  target_ << printableLines(std::string_view(pending_).substr(0, taken));
  pending_.erase(0, taken);
}

PrintableLinesStream::Buffer::int_type PrintableLinesStream::Buffer::overflow(int_type c) {
  // An eof argument carries no character; not_eof reports success, since returning eof would mean
  // failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  if (traits_type::to_char_type(c) == '\n') passOn(true);
  return c;
}

std::streamsize PrintableLinesStream::Buffer::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  passOn(true);
  return count;
}

int PrintableLinesStream::Buffer::sync() {
  // This sends an unfinished line too, so a flush inside a UTF-8 sequence has its two parts
  // escaped separately.
  passOn(false);
  target_.flush();
  return target_ ? 0 : -1;
}

}  // namespace platform
