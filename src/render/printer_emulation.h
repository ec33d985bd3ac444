// A virtual dot-matrix or daisy-wheel printer: reads the byte stream sent to
// one of the built-in printer models and answers where on the paper each
// character lands, in exact physical units.
//
// Every model speaks a printer language (Epson ESC/P, the IBM Proprinter's,
// the C.Itoh/Apple/NEC 8023 family's, Diablo's, Okidata's, ...). The same
// bytes mean different things in different languages, so each language is a
// table of its own (emulation_tables_*.cc): the bytes that start a command,
// how many parameter bytes follow and of which kind, and what the command
// does to the paper. Nothing is shared between two languages' tables except
// the kinds of parameters and actions.
//
// emulate() runs three pieces in a row: the decoder (emulation_decoder.h)
// cuts the stream into the table's commands and characters, the print head
// (print_head.h) carries them out on the paper, and the builder
// (emulated_stream_builder.h) gathers the runs and the label tops.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// Positions count in units of 1/kUnitsPerInch inch. The number is divisible
// by every step the languages use (1/216, 1/180, 1/360, 1/144, 1/120, 1/60,
// 1/48 inch, and the character widths 1/10, 1/12, 7/120, 1/17, 10/167 inch),
// so every position of every model is an exact whole number of units.
using Units = std::int64_t;
inline constexpr Units kUnitsPerInch = 2160LL * 17 * 167;

// num/den inch in units. den must divide kUnitsPerInch * num exactly for the
// answer to be exact (every table entry does).
constexpr Units inches(Units num, Units den) { return num * kUnitsPerInch / den; }

// A row of characters printed one after another at the same pitch with the
// same attributes. x is the left edge of the first character's cell, y the
// top of the print line (the head's top pin); both from the top left of the
// stream's first line, x from the left margin.
struct TextRun {
  Units x = 0;
  Units y = 0;
  Units pitch = 0;          // width of one character cell
  std::string text;         // code page 437 characters, one per cell
  bool underline = false;   // the printer's own underline
  bool emphasised = false;  // emphasised, enhanced, double-strike or bold
  bool letterQuality = false;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// What a printer language's tables say; built in emulation_tables_*.cc.
struct PrinterLanguage;

// The language of built-in code set n (0..13). A number outside 0..13 gets
// the language of set 4 (Epson FX), the one most printers of the time
// understood; model 1's own codes are read in it too.
const PrinterLanguage& printerLanguage(int codeSet);
// The language's name, for messages ("Epson ESC/P 9-pin", ...).
std::string_view languageName(const PrinterLanguage& language);

// The result of reading one stream.
struct EmulatedStream {
  // Every character printed, in the order printed, grouped into runs.
  std::vector<TextRun> runs;
  // The vertical position after the last byte: where the next line would
  // print. Grows with every line feed, never shrinks (no reverse feeds).
  Units endY = 0;
  // The vertical position at each offset given in labelStarts (one entry
  // each, in the same order): where the label that starts there begins.
  std::vector<Units> labelTops;
  // Escape sequences the language does not know, skipped as the escape
  // character and the one byte after it; and sequences cut off by the end
  // of the stream. Counted, for the caller to report.
  int unknownSequences = 0;
  int truncatedSequences = 0;
  // Bytes that were graphics data or downloaded characters, not text.
  std::int64_t skippedDataBytes = 0;
};

// Reads stream in language. labelStarts are byte offsets (ascending) at
// which the print job began a label; their vertical positions come back in
// labelTops. Runs in time and memory proportional to the stream: every byte
// is read once, and no byte but a printable character makes a run longer.
// Never fails: whatever the bytes, the answer is what that printer would
// have printed.
EmulatedStream emulate(const PrinterLanguage& language, std::span<const std::uint8_t> stream,
                       std::span<const std::size_t> labelStarts = {});

// The byte offsets at which the labels of stream begin, found from the
// code set's own Reset and EightLpi codes, which every label starts with:
// each place where Reset followed by EightLpi begins. Empty when the set has
// no Reset code (the stream alone cannot say where its labels begin).
std::vector<std::size_t> findLabelStarts(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> reset,
                                         std::span<const std::uint8_t> eightLpi);

}  // namespace render
