/*
 * Applies one decoded command at a time to the head's state. perform() switches on the action and
 * changes position, spacing, pitch or attributes; nothing reaches the paper until the header's
 * print() reads that state for a character. Parameters become distances through scaled(), in whole
 * units. reset() serves both the constructor and the Reset action, so a new head and a reset one
 * print alike.
 */
#include "render/print_head.h"

#include <algorithm>

namespace render {
namespace {

// A form feed goes to the top of the next 11-inch form.
constexpr Units kFormLength = inches(11, 1);

// (n + offset) steps of num/den inch; never below none.
Units scaled(std::int64_t n, const Command& command) {
  // With an offset of -1 and steps of 1/48 inch, n = 7 gives 6/48 inch, and n = 0 gives 0 instead
  // of a feed backwards.
  const std::int64_t steps = std::max<std::int64_t>(0, n + command.offset);
  // Multiplies before it divides, to stay exact: 36 steps of 1/216 inch are 36 * 6132240 / 216 =
  // 1022040 units, which is 1/6 inch.
  return steps * command.num * kUnitsPerInch / command.den;
}

}  // namespace

PrintHead::PrintHead(const PrinterLanguage& language, EmulatedStreamBuilder& paper)
    : language_(language), paper_(paper) {
  reset();
}

void PrintHead::reset() {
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
  // y_ is left alone: a reset in mid-stream returns the head to the margin but does not move the
  // paper, so heights already given to labels stay in order.
  x_ = 0;
}

void PrintHead::lineFeed(Units distance) {
  y_ += distance;
  if (autoCr_) x_ = 0;
}

void PrintHead::perform(const Command& c, std::int64_t n, std::int64_t second) {
  switch (c.act) {
    case Act::Ignore:
    case Act::GraphicsData:
    case Act::PrintNext:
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
      // Returns the carriage whatever autoCr_ says, unlike LineFeed.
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
      // Leaves condensed_ as it is, so under compressed print the new pitch shows only once that
      // goes off.
      basePitch_ = inches(c.num, c.den);
      break;
    case Act::PitchParam:
      // A zero width would pile characters on one spot and make Tab divide by zero, so the old
      // pitch stays.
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
    // num is a selector here, not part of a fraction: 1 means double-strike, other values
    // emphasis, and in EmphasisOff 2 clears both.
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
      // Elite wins over compressed: n = 5 has both bits set and gives plain 1/12 inch cells.
      condensed_ = (n & 4) != 0 && (n & 1) == 0;
      emphasised_ = (n & 8) != 0;
      doubleStrike_ = (n & 16) != 0;
      underline_ = (n & 128) != 0;
      break;
    case Act::AbsoluteX:
      x_ = std::min(language_.carriage, n * c.num * kUnitsPerInch / c.den);
      break;
    case Act::RelativeX: {
      // Reads the parameter as a signed 16-bit number: 65476 becomes -60.
      const std::int64_t steps = n >= 32768 ? n - 65536 : n;
      x_ = std::clamp<Units>(x_ + steps * c.num * kUnitsPerInch / c.den, 0, language_.carriage);
      break;
    }
    case Act::RepeatChar:
      for (std::int64_t i = 0; i < n; ++i) print(static_cast<std::uint8_t>(second));
      break;
    case Act::AutoLfAfterCr:
      autoLf_ = (n & 1) != 0;
      break;
    case Act::StoreSpacing:
      storedSpacing_ = scaled(n, c);
      break;
    case Act::UseStoredSpacing:
      // With nothing stored, or a stored zero, the spacing falls back to 1/6 inch.
      spacing_ = storedSpacing_ > 0 ? storedSpacing_ : inches(1, 6);
      break;
  }
}

}  // namespace render
