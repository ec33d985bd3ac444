// The middle stage of the virtual printer: the print head, where it stands
// and what it prints with (pitch, line spacing, underline, emphasis,
// quality). It carries out the actions of the commands the decoder finds,
// in exact physical units, and hands each character it prints, in its
// cell, to the builder.
#pragma once

#include <cstdint>

#include "render/emulated_stream_builder.h"
#include "render/emulation_language.h"

namespace render {

class PrintHead {
 public:
  // The head in language's power-on state at the left margin of the first
  // line (x = y = 0). Holds references to both, which must outlive it.
  PrintHead(const PrinterLanguage& language, EmulatedStreamBuilder& paper);

  // Prints character in the cell at the head and moves one cell right. A
  // character that would pass the carriage, with the head not at the left
  // margin, goes at the start of the next line (one line spacing down).
  void print(std::uint8_t character) {
    const Units width = pitch();
    if (x_ > 0 && x_ + width > language_.carriage) {
      x_ = 0;
      y_ += spacing_;
    }
    paper_.print(character, x_, y_, CellStyle{width, underline_, emphasised_ || doubleStrike_, quality_});
    x_ += width;
  }

  // Carries out command's action with its parameter value, and for
  // RepeatChar the character second. PrintNext does nothing here: the
  // decoder gives the byte after it as a character.
  void perform(const Command& command, std::int64_t value, std::int64_t second);

  // x from the left margin, never negative (a tab may take it past the
  // carriage; the next character then starts a new line); y from the top
  // of the first line, never decreasing (no command feeds backwards).
  Units x() const { return x_; }
  Units y() const { return y_; }
  // The width of the next character's cell.
  Units pitch() const { return condensed_ ? language_.condensedPitch : basePitch_; }

 private:
  void reset();
  void lineFeed(Units distance);

  const PrinterLanguage& language_;
  EmulatedStreamBuilder& paper_;

  Units x_ = 0;
  Units y_ = 0;
  Units basePitch_ = 0;  // the pitch chosen, compressed print aside
  Units spacing_ = 0;
  bool condensed_ = false;
  bool underline_ = false;
  bool emphasised_ = false;
  bool doubleStrike_ = false;
  bool quality_ = false;
  bool autoCr_ = false;  // a line feed also returns the carriage
  bool autoLf_ = false;  // a carriage return also feeds a line
  Units storedSpacing_ = 0;
};

}  // namespace render
