// The form of a printer language's tables: what the emulator needs to know
// of each command (its bytes, the length and kind of what follows, and its
// physical meaning). The tables themselves are in emulation_tables_*.cc.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "render/printer_emulation.h"

namespace render {

// What follows a command's fixed bytes.
enum class Param : std::uint8_t {
  None,
  Byte,           // one byte, its value 0..255
  Digits1,        // one ASCII digit
  Digits2,        // two ASCII digits ("03" = 3)
  Digits3,        // three ASCII digits
  Digits4,        // four ASCII digits
  ToDollar,       // ASCII digits up to and including "$" (at most 8 bytes)
  ToNul,          // bytes up to and including a 0 byte (tab lists; at most 64)
  ToPeriod,       // bytes up to and including "." (tab lists; at most 64)
  Word2Data,      // n1 n2, then n1 + 256 n2 data bytes (bit images)
  EpsonStarData,  // m n1 n2, then (n1 + 256 n2) columns of 1, 3 or 6 bytes by m
  Digits4Data,    // four ASCII digits nnnn, then nnnn data bytes
  Digits3Char,    // three ASCII digits, then one character (repeat count)
  TwoBytes,       // two bytes whose values do not matter
  UntilEtxStx,    // graphics data up to and including ETX STX
};

// What a command does.
enum class Act : std::uint8_t {
  Ignore,           // no effect on the paper
  Reset,            // the power-on state: pitch, spacing, attributes
  CarriageReturn,   // back to the left margin
  LineFeed,         // down by the line spacing (with a carriage return when autoCr)
  NewLine,          // carriage return and line feed
  FormFeed,         // to the top of the next form (the stream's length = 11 inch)
  Backspace,        // back one cell
  Tab,              // to the next multiple of eight cells
  Spacing,          // line spacing := num/den inch
  SpacingParam,     // line spacing := (n + offset) num/den inch
  FeedParam,        // down by (n + offset) num/den inch now; spacing unchanged
  FeedParamCr,      // the same, then a carriage return
  Pitch,            // cell width := num/den inch
  PitchParam,       // cell width := (n + offset) num/den inch
  PitchPlusCondensed,  // cell width := num/den inch, and compressed ends
  Condensed,        // compressed print on (its width is the language's condensedPitch)
  CondensedOff,     // compressed print off (back to the pitch chosen before)
  UnderlineOn,
  UnderlineOff,
  UnderlineSwitch,  // on when bit 0 of n is set (1 or "1"), off otherwise
  EmphasisOn,
  EmphasisOff,
  EmphasisSwitch,
  QualityOn,        // letter quality (or near letter quality) on
  QualityOff,
  QualitySwitch,    // on when bit 0 of n is set
  QualityIs,        // on when n == num, off otherwise
  MasterSelect,     // Epson ESC ! n: bit 0 elite, 2 condensed, 3 emphasised, 4 double-strike, 7 underline
  AbsoluteX,        // horizontal position := (n1 + 256 n2) num/den inch from the margin
  RelativeX,        // horizontal position += signed (n1 + 256 n2) num/den inch
  PrintNext,        // the next byte is printed as a character, whatever it is
  RepeatChar,       // the character after the count printed count times
  AutoLfAfterCr,    // a line feed after each carriage return when bit 0 of n is set
  StoreSpacing,     // IBM ESC A n: (n + offset) num/den inch kept for UseStoredSpacing
  UseStoredSpacing, // IBM ESC 2: the kept spacing, or 1/6 inch when none was kept
  GraphicsData,     // a data block (length from Param), skipped
};

struct Command {
  std::string_view bytes;  // the fixed bytes, the first one included
  Param param = Param::None;
  Act act = Act::Ignore;
  std::int32_t num = 0;
  std::int32_t den = 1;
  std::int32_t offset = 0;
  std::uint8_t mask = 0xFF;  // the bits of a Byte parameter the printer reads
};

struct PrinterLanguage {
  std::string_view name;
  // The commands; the longest whose bytes match wins.
  std::span<const Command> commands;
  // Power-on state.
  Units pitch = inches(1, 10);
  Units condensedPitch = inches(7, 120);
  Units spacing = inches(1, 6);
  // A line feed also returns the carriage (printers that take LF alone as
  // the end of a line).
  bool lineFeedReturns = false;
  // The carriage's width: a character that would pass it starts a new line.
  Units carriage = inches(8, 1);
  // Every character is letter quality (a daisy wheel has no other).
  bool letterQualityOnly = false;
  // Bytes 0..31 and 127 that are not commands are skipped; bytes 128..255
  // print as code page 437 characters unless the table makes them commands.
};

// The languages (emulation_tables_*.cc); printerLanguage() picks one per
// code set.
extern const PrinterLanguage epsonFxLanguage;     // sets 4 and 5
extern const PrinterLanguage epsonLqLanguage;     // set 6
extern const PrinterLanguage ibmProprinterLanguage;  // set 7
extern const PrinterLanguage necPinwriterLanguage;   // set 8
extern const PrinterLanguage imageWriterLanguage;    // set 0
extern const PrinterLanguage prowriterLanguage;      // set 1
extern const PrinterLanguage nec8023Language;        // set 9
extern const PrinterLanguage idsLanguage;            // set 2
extern const PrinterLanguage diabloLanguage;         // set 3
extern const PrinterLanguage okidataLanguage;        // sets 10 and 11
extern const PrinterLanguage tandyLanguage;          // set 12
extern const PrinterLanguage toshibaLanguage;        // set 13

}  // namespace render
