/*
 * Starts a one-character run when print cannot extend the last one, and closes the build by
 * settling the remaining label tops.
 */
#include "render/emulated_stream_builder.h"

#include <string>
#include <utility>

namespace render {

void EmulatedStreamBuilder::startRun(std::uint8_t character, Units x, Units y, const CellStyle& style) {
  result_.runs.push_back(TextRun{x, y, style.pitch, std::string(1, static_cast<char>(character)), style.underline,
                                 style.emphasised, style.letterQuality});
}

EmulatedStream EmulatedStreamBuilder::finish(std::size_t streamSize, Units endY) {
  reach(streamSize, endY);
  result_.endY = endY;
  // Moves the result out, so reach has to append its tops first.
  return std::move(result_);
}

}  // namespace render
