// The last stage of the virtual printer: gathers what lands on the paper
// (each character in its cell, the vertical position of each label start,
// the counts of bytes that were not text) into the EmulatedStream that
// emulate() answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "render/printer_emulation.h"

namespace render {

// How one character cell is printed: its width and attributes.
struct CellStyle {
  Units pitch = 0;
  bool underline = false;
  bool emphasised = false;
  bool letterQuality = false;

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

class EmulatedStreamBuilder {
 public:
  // labelStarts: byte offsets, ascending, whose vertical positions are
  // wanted; the builder holds the span, which must outlive it.
  explicit EmulatedStreamBuilder(std::span<const std::size_t> labelStarts) : starts_(labelStarts) {}

  // Puts character in the cell whose left edge is x on the line whose top
  // is y. It joins the last run when it continues it (the same line and
  // style, and x where that run's last cell ends); otherwise it starts a
  // new run. So overprinting, a step back or a gap starts a new run.
  void print(std::uint8_t character, Units x, Units y, const CellStyle& style) {
    if (!result_.runs.empty()) {
      TextRun& last = result_.runs.back();
      if (last.y == y && last.pitch == style.pitch && last.underline == style.underline &&
          last.emphasised == style.emphasised && last.letterQuality == style.letterQuality &&
          last.x + static_cast<Units>(last.text.size()) * style.pitch == x) {
        last.text.push_back(static_cast<char>(character));
        return;
      }
    }
    startRun(character, x, y, style);
  }

  // The stream has been read up to offset (ascending from call to call) and
  // the head is at y: each label start at or before offset not yet given a
  // top gets y.
  void reach(std::size_t offset, Units y) {
    while (nextStart_ < starts_.size() && starts_[nextStart_] <= offset) {
      result_.labelTops.push_back(y);
      ++nextStart_;
    }
  }

  void countUnknownSequence() { ++result_.unknownSequences; }
  void countCutOffSequence() { ++result_.truncatedSequences; }
  void countDataBytes(std::int64_t count) { result_.skippedDataBytes += count; }

  // The stream of streamSize bytes is read and the head ends at endY: label
  // starts not yet reached, up to streamSize, get endY (those past the end
  // get no top). Answers everything gathered; call once, last.
  EmulatedStream finish(std::size_t streamSize, Units endY);

 private:
  void startRun(std::uint8_t character, Units x, Units y, const CellStyle& style);

  std::span<const std::size_t> starts_;
  std::size_t nextStart_ = 0;
  EmulatedStream result_;
};

}  // namespace render
