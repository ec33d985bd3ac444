#include "render/printer_emulation.h"

#include <algorithm>
#include <array>
#include <optional>

#include "render/emulation_language.h"

namespace render {
namespace {

constexpr std::size_t kMaxListBytes = 64;
constexpr std::size_t kMaxDollarBytes = 8;
// A form feed goes to the top of the next 11-inch form.
constexpr Units kFormLength = inches(11, 1);

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The value of count ASCII digits; a byte that is not a digit counts as 0,
// as the printers read only the low four bits of digits they expect.
int digitsValue(std::span<const std::uint8_t> digits) {
  int value = 0;
  for (std::uint8_t c : digits) value = value * 10 + (isDigit(c) ? c - '0' : 0);
  return value;
}

Units scaled(std::int64_t n, const Command& command) {
  const std::int64_t steps = std::max<std::int64_t>(0, n + command.offset);
  return steps * command.num * kUnitsPerInch / command.den;
}

// How the parameter of one command was read: its value and where the
// command ends. none when the stream ends inside it.
struct Parsed {
  std::int64_t value = 0;
  std::int64_t second = 0;  // the character of RepeatChar
  std::size_t end = 0;
  std::int64_t dataBytes = 0;
};

std::optional<Parsed> parseParam(const Command& command, std::span<const std::uint8_t> s, std::size_t at) {
  Parsed p;
  const std::size_t size = s.size();
  auto need = [&](std::size_t count) { return at + count <= size; };
  switch (command.param) {
    case Param::None:
      p.end = at;
      return p;
    case Param::Byte:
      if (!need(1)) return std::nullopt;
      p.value = s[at] & command.mask;
      p.end = at + 1;
      return p;
    case Param::TwoBytes:
      if (!need(2)) return std::nullopt;
      p.value = s[at] + 256 * s[at + 1];
      p.end = at + 2;
      return p;
    case Param::Digits1:
    case Param::Digits2:
    case Param::Digits3:
    case Param::Digits4: {
      const std::size_t count = 1 + static_cast<std::size_t>(command.param) - static_cast<std::size_t>(Param::Digits1);
      if (!need(count)) return std::nullopt;
      p.value = digitsValue(s.subspan(at, count));
      p.end = at + count;
      return p;
    }
    case Param::ToDollar: {
      std::size_t i = at;
      while (i < size && i - at < kMaxDollarBytes && s[i] != '$') ++i;
      if (i == size) return std::nullopt;
      p.value = digitsValue(s.subspan(at, i - at));
      p.end = s[i] == '$' ? i + 1 : i;
      return p;
    }
    case Param::ToNul:
    case Param::ToPeriod: {
      const std::uint8_t stop = command.param == Param::ToNul ? 0 : '.';
      std::size_t i = at;
      while (i < size && i - at < kMaxListBytes && s[i] != stop) ++i;
      if (i == size) return std::nullopt;
      p.end = s[i] == stop ? i + 1 : i;
      return p;
    }
    case Param::Word2Data: {
      if (!need(2)) return std::nullopt;
      p.dataBytes = s[at] + 256 * s[at + 1];
      p.end = at + 2;
      break;
    }
    case Param::EpsonStarData: {
      if (!need(3)) return std::nullopt;
      const std::uint8_t m = s[at];
      const int perColumn = (m >= 32 && m < 64) ? 3 : (m >= 64 ? 6 : 1);
      p.dataBytes = static_cast<std::int64_t>(s[at + 1] + 256 * s[at + 2]) * perColumn;
      p.end = at + 3;
      break;
    }
    case Param::Digits4Data: {
      if (!need(4)) return std::nullopt;
      p.dataBytes = digitsValue(s.subspan(at, 4));
      p.end = at + 4;
      break;
    }
    case Param::Digits3Char:
      if (!need(4)) return std::nullopt;
      p.value = digitsValue(s.subspan(at, 3));
      p.second = s[at + 3];
      p.end = at + 4;
      return p;
    case Param::UntilEtxStx: {
      std::size_t i = at;
      while (i + 1 < size && !(s[i] == 0x03 && s[i + 1] == 0x02)) ++i;
      if (i + 1 >= size) return std::nullopt;
      p.dataBytes = static_cast<std::int64_t>(i - at);
      p.end = i + 2;
      return p;
    }
  }
  // A data block of dataBytes after the count.
  if (static_cast<std::size_t>(p.dataBytes) > size - p.end) return std::nullopt;
  p.end += static_cast<std::size_t>(p.dataBytes);
  return p;
}

class Emulator {
 public:
  Emulator(const PrinterLanguage& language, std::span<const std::uint8_t> stream, std::span<const std::size_t> starts)
      : language_(language), stream_(stream), starts_(starts) {
    for (const Command& command : language.commands) {
      if (!command.bytes.empty()) {
        const auto first = static_cast<std::uint8_t>(command.bytes[0]);
        begins_[first] = true;
        if (command.bytes.size() > 1) prefix_[first] = true;
      }
    }
    reset();
  }

  EmulatedStream run() {
    std::size_t at = 0;
    const std::size_t size = stream_.size();
    while (at < size) {
      markLabels(at);
      const std::uint8_t byte = stream_[at];
      if (printNext_) {
        printNext_ = false;
        print(byte);
        ++at;
        continue;
      }
      if (!begins_[byte]) {
        if (byte >= 32 && byte != 127) print(byte);
        ++at;  // a control byte the language does not use is skipped
        continue;
      }
      at = command(at);
    }
    markLabels(size);
    result_.endY = y_;
    return std::move(result_);
  }

 private:
  void reset() {
    basePitch_ = language_.pitch;
    condensed_ = false;
    spacing_ = language_.spacing;
    underline_ = false;
    emphasised_ = false;
    doubleStrike_ = false;
    quality_ = language_.letterQualityOnly;
    autoCr_ = language_.lineFeedReturns;
    autoLf_ = false;
    storedSpacing_ = 0;
    x_ = 0;
  }

  void markLabels(std::size_t at) {
    while (nextStart_ < starts_.size() && starts_[nextStart_] <= at) {
      result_.labelTops.push_back(y_);
      ++nextStart_;
    }
  }

  Units pitch() const { return condensed_ ? language_.condensedPitch : basePitch_; }

  void lineFeed(Units distance) {
    y_ += distance;
    if (autoCr_) x_ = 0;
  }

  void print(std::uint8_t character) {
    const Units width = pitch();
    if (x_ > 0 && x_ + width > language_.carriage) {
      x_ = 0;
      y_ += spacing_;
    }
    const bool bold = emphasised_ || doubleStrike_;
    if (!result_.runs.empty()) {
      TextRun& last = result_.runs.back();
      if (last.y == y_ && last.pitch == width && last.underline == underline_ && last.emphasised == bold &&
          last.letterQuality == quality_ && last.x + static_cast<Units>(last.text.size()) * width == x_) {
        last.text.push_back(static_cast<char>(character));
        x_ += width;
        return;
      }
    }
    result_.runs.push_back(TextRun{x_, y_, width, std::string(1, static_cast<char>(character)), underline_, bold,
                                   quality_});
    x_ += width;
  }

  // The longest command of the language whose bytes stand at at.
  const Command* match(std::size_t at, bool& cutOff) const {
    const Command* best = nullptr;
    cutOff = false;
    const std::size_t left = stream_.size() - at;
    for (const Command& command : language_.commands) {
      const std::string_view bytes = command.bytes;
      if (bytes.empty() || static_cast<std::uint8_t>(bytes[0]) != stream_[at]) continue;
      const std::size_t compared = std::min(bytes.size(), left);
      bool same = true;
      for (std::size_t i = 1; i < compared && same; ++i) same = static_cast<std::uint8_t>(bytes[i]) == stream_[at + i];
      if (!same) continue;
      if (bytes.size() > left) {
        cutOff = true;  // could be this one, but the stream ends first
        continue;
      }
      if (best == nullptr || bytes.size() > best->bytes.size()) best = &command;
    }
    return best;
  }

  // Carries out the command at at; answers where the next byte is.
  std::size_t command(std::size_t at) {
    bool cutOff = false;
    const Command* found = match(at, cutOff);
    const std::size_t size = stream_.size();
    if (found == nullptr) {
      if (cutOff) {
        ++result_.truncatedSequences;
        return size;
      }
      const std::uint8_t byte = stream_[at];
      if (prefix_[byte]) {
        // An escape sequence the language does not have: its code letter
        // goes with it, never onto the paper.
        ++result_.unknownSequences;
        return std::min(size, at + 2);
      }
      if (byte >= 32 && byte != 127) print(byte);
      return at + 1;
    }
    const std::optional<Parsed> parsed = parseParam(*found, stream_, at + found->bytes.size());
    if (!parsed) {
      ++result_.truncatedSequences;
      return size;
    }
    result_.skippedDataBytes += parsed->dataBytes;
    perform(*found, *parsed);
    return parsed->end;
  }

  void perform(const Command& c, const Parsed& p) {
    const std::int64_t n = p.value;
    switch (c.act) {
      case Act::Ignore:
      case Act::GraphicsData:
        break;
      case Act::Reset:
        reset();
        break;
      case Act::CarriageReturn:
        x_ = 0;
        if (autoLf_) y_ += spacing_;
        break;
      case Act::LineFeed:
        lineFeed(spacing_);
        break;
      case Act::NewLine:
        x_ = 0;
        y_ += spacing_;
        break;
      case Act::FormFeed:
        y_ = (y_ / kFormLength + 1) * kFormLength;
        x_ = 0;
        break;
      case Act::Backspace:
        x_ = std::max<Units>(0, x_ - pitch());
        break;
      case Act::Tab: {
        const Units stop = 8 * pitch();
        x_ = (x_ / stop + 1) * stop;
        break;
      }
      case Act::Spacing:
        spacing_ = inches(c.num, c.den);
        break;
      case Act::SpacingParam:
        spacing_ = scaled(n, c);
        break;
      case Act::FeedParam:
        y_ += scaled(n, c);
        break;
      case Act::FeedParamCr:
        y_ += scaled(n, c);
        x_ = 0;
        break;
      case Act::Pitch:
        basePitch_ = inches(c.num, c.den);
        break;
      case Act::PitchParam:
        if (const Units width = scaled(n, c); width > 0) basePitch_ = width;
        condensed_ = false;
        break;
      case Act::PitchPlusCondensed:
        basePitch_ = inches(c.num, c.den);
        condensed_ = false;
        break;
      case Act::Condensed:
        condensed_ = true;
        break;
      case Act::CondensedOff:
        condensed_ = false;
        break;
      case Act::UnderlineOn:
        underline_ = true;
        break;
      case Act::UnderlineOff:
        underline_ = false;
        break;
      case Act::UnderlineSwitch:
        underline_ = (n & 1) != 0;
        break;
      case Act::EmphasisOn:
        (c.num == 1 ? doubleStrike_ : emphasised_) = true;
        break;
      case Act::EmphasisOff:
        if (c.num == 2) {
          doubleStrike_ = emphasised_ = false;
        } else {
          (c.num == 1 ? doubleStrike_ : emphasised_) = false;
        }
        break;
      case Act::EmphasisSwitch:
        (c.num == 1 ? doubleStrike_ : emphasised_) = (n & 1) != 0;
        break;
      case Act::QualityOn:
        quality_ = true;
        break;
      case Act::QualityOff:
        quality_ = language_.letterQualityOnly;
        break;
      case Act::QualitySwitch:
        quality_ = language_.letterQualityOnly || (n & 1) != 0;
        break;
      case Act::QualityIs:
        quality_ = language_.letterQualityOnly || n == c.num;
        break;
      case Act::MasterSelect:
        basePitch_ = (n & 1) != 0 ? inches(1, 12) : inches(1, 10);
        condensed_ = (n & 4) != 0 && (n & 1) == 0;
        emphasised_ = (n & 8) != 0;
        doubleStrike_ = (n & 16) != 0;
        underline_ = (n & 128) != 0;
        break;
      case Act::AbsoluteX:
        x_ = std::min(language_.carriage, n * c.num * kUnitsPerInch / c.den);
        break;
      case Act::RelativeX: {
        const std::int64_t steps = n >= 32768 ? n - 65536 : n;
        x_ = std::clamp<Units>(x_ + steps * c.num * kUnitsPerInch / c.den, 0, language_.carriage);
        break;
      }
      case Act::PrintNext:
        printNext_ = true;
        break;
      case Act::RepeatChar:
        for (std::int64_t i = 0; i < n; ++i) print(static_cast<std::uint8_t>(p.second));
        break;
      case Act::AutoLfAfterCr:
        autoLf_ = (n & 1) != 0;
        break;
      case Act::StoreSpacing:
        storedSpacing_ = scaled(n, c);
        break;
      case Act::UseStoredSpacing:
        spacing_ = storedSpacing_ > 0 ? storedSpacing_ : inches(1, 6);
        break;
    }
  }

  const PrinterLanguage& language_;
  std::span<const std::uint8_t> stream_;
  std::span<const std::size_t> starts_;
  std::size_t nextStart_ = 0;
  std::array<bool, 256> begins_{};
  std::array<bool, 256> prefix_{};
  EmulatedStream result_;

  Units x_ = 0;
  Units y_ = 0;
  Units basePitch_ = 0;
  Units spacing_ = 0;
  bool condensed_ = false;
  bool underline_ = false;
  bool emphasised_ = false;
  bool doubleStrike_ = false;
  bool quality_ = false;
  bool autoCr_ = false;
  bool autoLf_ = false;
  bool printNext_ = false;
  Units storedSpacing_ = 0;
};

}  // namespace

std::string_view languageName(const PrinterLanguage& language) { return language.name; }

EmulatedStream emulate(const PrinterLanguage& language, std::span<const std::uint8_t> stream,
                       std::span<const std::size_t> labelStarts) {
  return Emulator(language, stream, labelStarts).run();
}

std::vector<std::size_t> findLabelStarts(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> reset,
                                         std::span<const std::uint8_t> eightLpi) {
  std::vector<std::size_t> starts;
  if (reset.empty()) return starts;
  const std::size_t length = reset.size() + eightLpi.size();
  if (stream.size() < length) return starts;
  for (std::size_t at = 0; at + length <= stream.size(); ++at) {
    if (std::equal(reset.begin(), reset.end(), stream.begin() + static_cast<std::ptrdiff_t>(at)) &&
        std::equal(eightLpi.begin(), eightLpi.end(),
                   stream.begin() + static_cast<std::ptrdiff_t>(at + reset.size()))) {
      starts.push_back(at);
      at += length - 1;
    }
  }
  return starts;
}

}  // namespace render

namespace render {

const PrinterLanguage& printerLanguage(int codeSet) {
  switch (codeSet) {
    case 0: return imageWriterLanguage;
    case 1: return prowriterLanguage;
    case 2: return idsLanguage;
    case 3: return diabloLanguage;
    case 4: return epsonFxLanguage;
    case 5: return epsonFxLanguage;
    case 6: return epsonLqLanguage;
    case 7: return ibmProprinterLanguage;
    case 8: return necPinwriterLanguage;
    case 9: return nec8023Language;
    case 10: return okidataLanguage;
    case 11: return okidataLanguage;
    case 12: return tandyLanguage;
    case 13: return toshibaLanguage;
    default: return epsonFxLanguage;
  }
}

}  // namespace render
