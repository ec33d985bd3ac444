/*
 * Holds the loop that turns a byte stream into runs, and the two lookups a caller needs before it:
 * code set to language, and label starts from the stream. The builder is fed from two sides, by
 * the head with characters and by the loop with label heights and counts, so it is created before
 * the head and outlives it.
 */
#include "render/printer_emulation.h"

#include <algorithm>

#include "render/emulated_stream_builder.h"
#include "render/emulation_decoder.h"
#include "render/emulation_language.h"
#include "render/print_head.h"

namespace render {

std::string_view languageName(const PrinterLanguage& language) { return language.name; }

// Decoder, head and builder in a row: each piece the decoder cuts off goes
// to the head (characters and commands) or is counted (what is not text);
// each label start gets the head's height as the stream reaches it.
EmulatedStream emulate(const PrinterLanguage& language, std::span<const std::uint8_t> stream,
                       std::span<const std::size_t> labelStarts) {
  CommandDecoder decoder(language, stream);
  EmulatedStreamBuilder paper(labelStarts);
  PrintHead head(language, paper);
  while (!decoder.done()) {
    // Must come before next() and perform(): a label whose first command feeds paper begins at the
    // height before that feed, not after it.
    paper.reach(decoder.position(), head.y());
    const DecodedPiece piece = decoder.next();
    switch (piece.kind) {
      case DecodedPiece::Kind::Character:
        head.print(piece.character);
        break;
      case DecodedPiece::Kind::Command:
        paper.countDataBytes(piece.dataBytes);
        head.perform(*piece.command, piece.value, piece.second);
        break;
      case DecodedPiece::Kind::IgnoredByte:
        break;
      case DecodedPiece::Kind::UnknownSequence:
        paper.countUnknownSequence();
        break;
      case DecodedPiece::Kind::CutOff:
        paper.countCutOffSequence();
        break;
    }
  }
  return paper.finish(stream.size(), head.y());
}

std::vector<std::size_t> findLabelStarts(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> reset,
                                         std::span<const std::uint8_t> eightLpi) {
  std::vector<std::size_t> starts;
  // An empty reset would match anywhere, and with eightLpi empty as well length would be 0 and the
  // search would never advance. An empty eightLpi alone is fine: reset by itself then marks a
  // label.
  if (reset.empty()) return starts;
  const std::size_t length = reset.size() + eightLpi.size();
  if (stream.size() < length) return starts;
  for (std::size_t at = 0; at + length <= stream.size(); ++at) {
    if (std::equal(reset.begin(), reset.end(), stream.begin() + static_cast<std::ptrdiff_t>(at)) &&
        std::equal(eightLpi.begin(), eightLpi.end(),
                   stream.begin() + static_cast<std::ptrdiff_t>(at + reset.size()))) {
      starts.push_back(at);
      // The loop's ++at adds the last step, so matches never overlap: a 4-byte match at 0
      // continues the search at 4.
      at += length - 1;
    }
  }
  return starts;
}

const PrinterLanguage& printerLanguage(int codeSet) {
  // Sets 4 and 5 share one table, and so do 10 and 11, so an edit to such a table changes both
  // sets.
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
