#include "render/emulation_decoder.h"

#include <algorithm>
#include <string_view>

namespace render {
namespace {

constexpr std::size_t kMaxListBytes = 64;
constexpr std::size_t kMaxDollarBytes = 8;

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The value of count ASCII digits; a byte that is not a digit counts as 0,
// as the printers read only the low four bits of digits they expect.
int digitsValue(std::span<const std::uint8_t> digits) {
  int value = 0;
  for (std::uint8_t c : digits) value = value * 10 + (isDigit(c) ? c - '0' : 0);
  return value;
}

// Reads command's parameter, which starts at at, into piece (value, second,
// dataBytes and end). False when the stream ends inside it.
bool readParam(const Command& command, std::span<const std::uint8_t> s, std::size_t at, DecodedPiece& piece) {
  const std::size_t size = s.size();
  auto need = [&](std::size_t count) { return at + count <= size; };
  switch (command.param) {
    case Param::None:
      piece.end = at;
      return true;
    case Param::Byte:
      if (!need(1)) return false;
      piece.value = s[at] & command.mask;
      piece.end = at + 1;
      return true;
    case Param::TwoBytes:
      if (!need(2)) return false;
      piece.value = s[at] + 256 * s[at + 1];
      piece.end = at + 2;
      return true;
    case Param::Digits1:
    case Param::Digits2:
    case Param::Digits3:
    case Param::Digits4: {
      const std::size_t count = 1 + static_cast<std::size_t>(command.param) - static_cast<std::size_t>(Param::Digits1);
      if (!need(count)) return false;
      piece.value = digitsValue(s.subspan(at, count));
      piece.end = at + count;
      return true;
    }
    case Param::ToDollar: {
      std::size_t i = at;
      while (i < size && i - at < kMaxDollarBytes && s[i] != '$') ++i;
      if (i == size) return false;
      piece.value = digitsValue(s.subspan(at, i - at));
      piece.end = s[i] == '$' ? i + 1 : i;
      return true;
    }
    case Param::ToNul:
    case Param::ToPeriod: {
      const std::uint8_t stop = command.param == Param::ToNul ? 0 : '.';
      std::size_t i = at;
      while (i < size && i - at < kMaxListBytes && s[i] != stop) ++i;
      if (i == size) return false;
      piece.end = s[i] == stop ? i + 1 : i;
      return true;
    }
    case Param::Word2Data:
      if (!need(2)) return false;
      piece.dataBytes = s[at] + 256 * s[at + 1];
      piece.end = at + 2;
      break;
    case Param::EpsonStarData: {
      if (!need(3)) return false;
      const std::uint8_t m = s[at];
      const int perColumn = (m >= 32 && m < 64) ? 3 : (m >= 64 ? 6 : 1);
      piece.dataBytes = static_cast<std::int64_t>(s[at + 1] + 256 * s[at + 2]) * perColumn;
      piece.end = at + 3;
      break;
    }
    case Param::Digits4Data:
      if (!need(4)) return false;
      piece.dataBytes = digitsValue(s.subspan(at, 4));
      piece.end = at + 4;
      break;
    case Param::Digits3Char:
      if (!need(4)) return false;
      piece.value = digitsValue(s.subspan(at, 3));
      piece.second = s[at + 3];
      piece.end = at + 4;
      return true;
    case Param::UntilEtxStx: {
      std::size_t i = at;
      while (i + 1 < size && !(s[i] == 0x03 && s[i + 1] == 0x02)) ++i;
      if (i + 1 >= size) return false;
      piece.dataBytes = static_cast<std::int64_t>(i - at);
      piece.end = i + 2;
      return true;
    }
  }
  // A data block of dataBytes after the count.
  if (static_cast<std::size_t>(piece.dataBytes) > size - piece.end) return false;
  piece.end += static_cast<std::size_t>(piece.dataBytes);
  return true;
}

// The longest of candidates (the commands that start with here[0]) whose
// fixed bytes stand at here, left bytes before the end of the stream
// (left > 0); cutOff when one could have matched had the stream gone on.
// Among commands of the same length the first in the table wins.
struct Match {
  const Command* command = nullptr;
  bool cutOff = false;
};

Match longestMatch(std::span<const Command* const> candidates, const std::uint8_t* here, std::size_t left) {
  Match found;
  for (const Command* candidate : candidates) {
    const Command& command = *candidate;
    const std::string_view bytes = command.bytes;
    const std::size_t compared = std::min(bytes.size(), left);
    bool same = true;
    for (std::size_t i = 1; i < compared && same; ++i) same = static_cast<std::uint8_t>(bytes[i]) == here[i];
    if (!same) continue;
    if (bytes.size() > left) {
      found.cutOff = true;  // could be this one, but the stream ends first
      continue;
    }
    if (found.command == nullptr || bytes.size() > found.command->bytes.size()) found.command = &command;
  }
  return found;
}

}  // namespace

CommandDecoder::CommandDecoder(const PrinterLanguage& language, std::span<const std::uint8_t> stream)
    : stream_(stream) {
  // A counting sort on the first byte, which keeps the table's order.
  auto firstByte = [](const Command& command) { return static_cast<std::uint8_t>(command.bytes[0]); };
  for (const Command& command : language.commands) {
    if (!command.bytes.empty()) ++firstAt_[firstByte(command) + 1];
  }
  for (std::size_t b = 0; b < 256; ++b) firstAt_[b + 1] += firstAt_[b];
  byFirst_.resize(firstAt_[256]);
  std::array<std::size_t, 256> placed{};
  for (const Command& command : language.commands) {
    if (!command.bytes.empty()) {
      const std::uint8_t b = firstByte(command);
      byFirst_[firstAt_[b] + placed[b]++] = &command;
    }
  }
}

DecodedPiece CommandDecoder::command() {
  using Kind = DecodedPiece::Kind;
  DecodedPiece piece;
  piece.begin = at_;
  const std::uint8_t first = stream_[at_];
  const std::span<const Command* const> candidates(byFirst_.data() + firstAt_[first],
                                                   byFirst_.data() + firstAt_[first + 1]);
  const auto [found, cutOff] = longestMatch(candidates, stream_.data() + at_, stream_.size() - at_);
  if (found == nullptr && !cutOff) {
    // A one-byte command always matches, so this byte starts only longer
    // ones: an escape sequence the language does not have. Its code letter
    // goes with it, never onto the paper.
    piece.kind = Kind::UnknownSequence;
    piece.end = std::min(stream_.size(), at_ + 2);
  } else if (found == nullptr || !readParam(*found, stream_, at_ + found->bytes.size(), piece)) {
    piece = DecodedPiece{};
    piece.kind = Kind::CutOff;
    piece.begin = at_;
    piece.end = stream_.size();
  } else {
    piece.kind = Kind::Command;
    piece.command = found;
    if (found->act == Act::PrintNext) printNext_ = true;
  }
  at_ = piece.end;
  return piece;
}

}  // namespace render
