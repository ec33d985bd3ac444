// The languages of the models that do not speak ESC/P: the C.Itoh 8510
// family (Apple ImageWriter, C.Itoh Prowriter, NEC 8023), IDS and
// Dataproducts, the Diablo daisy wheel, Okidata, Tandy and Toshiba.
#include <array>
#include <string_view>

#include "render/emulation_language.h"

namespace render {
namespace {

using namespace std::string_view_literals;

// The C.Itoh 8510 mechanism and its command language, shared by the Apple
// ImageWriter and the NEC 8023A (ImageWriter II technical reference,
// command summary; NEC 8023A manual): ESC A 1/6 inch, ESC B 1/8 inch,
// ESC T nn nn/144 inch (two digits), ESC N 10 CPI, ESC E 12 CPI, ESC Q 17
// CPI, ESC q 15 CPI, ESC n 9 CPI, ESC X and ESC Y underline on and off,
// ESC ! and ESC " bold on and off, ESC l n a line feed after each carriage
// return ("1") or none ("0"), ESC R nnn c prints c nnn times, ESC G nnnn
// and ESC S nnnn carry nnnn bytes of dot columns; SO and SI double width
// on and off (not drawn wider here).
#define QLB_CITOH_COMMON                                                                                       \
  Command{"\x00"sv}, Command{"\x08"sv, Param::None, Act::Backspace}, Command{"\x09"sv, Param::None, Act::Tab},   \
      Command{"\x0A"sv, Param::None, Act::LineFeed}, Command{"\x0C"sv, Param::None, Act::FormFeed},             \
      Command{"\x0D"sv, Param::None, Act::CarriageReturn}, Command{"\x0E"sv}, Command{"\x0F"sv},                \
      Command{"\x11"sv}, Command{"\x13"sv}, Command{"\x18"sv}, Command{"\x7F"sv},                               \
      Command{"\x1B" "A"sv, Param::None, Act::Spacing, 1, 6}, Command{"\x1B" "B"sv, Param::None, Act::Spacing, 1, 8}, \
      Command{"\x1BT"sv, Param::Digits2, Act::SpacingParam, 1, 144},                                            \
      Command{"\x1BN"sv, Param::None, Act::Pitch, 1, 10}, Command{"\x1B" "E"sv, Param::None, Act::Pitch, 1, 12},  \
      Command{"\x1BQ"sv, Param::None, Act::Pitch, 1, 17}, Command{"\x1Bq"sv, Param::None, Act::Pitch, 1, 15},     \
      Command{"\x1Bn"sv, Param::None, Act::Pitch, 1, 9}, Command{"\x1B" "e"sv}, Command{"\x1Bp"sv},              \
      Command{"\x1BP"sv}, Command{"\x1BX"sv, Param::None, Act::UnderlineOn},                                    \
      Command{"\x1BY"sv, Param::None, Act::UnderlineOff}, Command{"\x1B!"sv, Param::None, Act::EmphasisOn, 0},  \
      Command{"\x1B\""sv, Param::None, Act::EmphasisOff, 0}, Command{"\x1Bl"sv, Param::Byte, Act::AutoLfAfterCr}, \
      Command{"\x1BR"sv, Param::Digits3Char, Act::RepeatChar},                                                  \
      Command{"\x1BG"sv, Param::Digits4Data, Act::GraphicsData}, Command{"\x1BS"sv, Param::Digits4Data, Act::GraphicsData}, \
      Command{"\x1B" "F"sv, Param::Digits4}, Command{"\x1BL"sv, Param::Digits3}, Command{"\x1BH"sv, Param::Digits4}, \
      Command{"\x1B("sv, Param::ToPeriod}, Command{"\x1B)"sv, Param::ToPeriod}, Command{"\x1Bu"sv, Param::Digits3}, \
      Command{"\x1B" "0"sv}, Command{"\x1B" "1"sv}, Command{"\x1B>"sv}, Command{"\x1B<"sv}, Command{"\x1B" "f"sv},    \
      Command{"\x1Br"sv}, Command{"\x1Bx"sv}, Command{"\x1By"sv}, Command{"\x1Bz"sv},                            \
      Command{"\x1BZ"sv, Param::TwoBytes}, Command{"\x1B" "D"sv, Param::TwoBytes}, Command{"\x1BK"sv, Param::Byte}, \
      Command{"\x1Bs"sv, Param::Byte}, Command{"\x1B$"sv}, Command{"\x1B'"sv}, Command{"\x1B*"sv}, Command{"\x1B-"sv}

// Apple ImageWriter (II): ESC c resets; ESC a n chooses the quality, n = "2"
// near letter quality ("0" correspondence, "1" draft).
constexpr auto kImageWriter = std::to_array<Command>({
    QLB_CITOH_COMMON,
    Command{"\x1B" "c"sv, Param::None, Act::Reset},
    Command{"\x1B" "a"sv, Param::Byte, Act::QualityIs, '2'},
});

// C.Itoh Prowriter 8510: the same language, with ESC c n as its reset and
// ESC m n the quality, n = "2" letter quality (no manual found for these
// two; read as the set's codes use them: "ESC c 1" resets, "ESC m 1" goes
// with compressed print, "ESC m 2" is the letter-quality code).
constexpr auto kProwriter = std::to_array<Command>({
    QLB_CITOH_COMMON,
    Command{"\x1B" "c"sv, Param::Byte, Act::Reset},
    Command{"\x1Bm"sv, Param::Byte, Act::QualityIs, '2'},
});

// NEC 8023A: the C.Itoh language (the 8023A manual's codes are the
// ImageWriter's for everything the labels use).
constexpr auto kNec8023 = std::to_array<Command>({
    QLB_CITOH_COMMON,
    Command{"\x1B" "c"sv, Param::None, Act::Reset},
});

// IDS Prism and Dataproducts 8050 (no manual found; read from the set's
// own codes and the IDS convention of parameters ended by "$"): a line feed
// also returns the carriage (the set's new line is LF alone); CAN resets;
// GS 10 CPI, RS 12 CPI, US compressed (17 CPI, the set's compressed value
// of 170); ESC B n$ line spacing n/48 inch (6 = 1/8, 8 = 1/6, as the set's
// eight and six LPI codes need); ESC f n$ underline on (1) and off (0);
// ESC b bold.
constexpr auto kIds = std::to_array<Command>({
    Command{"\x00"sv},
    Command{"\x08"sv, Param::None, Act::Backspace},
    Command{"\x09"sv, Param::None, Act::Tab},
    Command{"\x0A"sv, Param::None, Act::LineFeed},
    Command{"\x0C"sv, Param::None, Act::FormFeed},
    Command{"\x0D"sv, Param::None, Act::CarriageReturn},
    Command{"\x18"sv, Param::None, Act::Reset},
    Command{"\x1D"sv, Param::None, Act::Pitch, 1, 10},
    Command{"\x1E"sv, Param::None, Act::Pitch, 1, 12},
    Command{"\x1F"sv, Param::None, Act::Pitch, 1, 17},
    Command{"\x7F"sv},
    Command{"\x1B" "B"sv, Param::ToDollar, Act::SpacingParam, 1, 48},
    Command{"\x1B" "f"sv, Param::ToDollar, Act::UnderlineSwitch},
    Command{"\x1B" "b"sv, Param::None, Act::EmphasisOn, 0},
});

// Diablo 630 (and the 635; Diablo 630 operator's manual, escape sequence
// summary): ESC RS n vertical motion index, line spacing (n - 1)/48 inch;
// ESC US n horizontal motion index, pitch (n - 1)/120 inch; ESC O bold,
// ESC W shadow, ESC & ends both; ESC E and ESC R underline on and off;
// ESC CR P remote reset; tab, margin and direction commands of two bytes,
// ESC HT n and ESC VT n of three. No underline is used by the set (the
// labels overprint underscores), no letter quality (a daisy wheel prints
// only letter quality: every character is drawn in the serif face).
constexpr auto kDiablo = std::to_array<Command>({
    Command{"\x00"sv},
    Command{"\x08"sv, Param::None, Act::Backspace},
    Command{"\x09"sv, Param::None, Act::Tab},
    Command{"\x0A"sv, Param::None, Act::LineFeed},
    Command{"\x0B"sv, Param::None, Act::LineFeed},
    Command{"\x0C"sv, Param::None, Act::FormFeed},
    Command{"\x0D"sv, Param::None, Act::CarriageReturn},
    Command{"\x0E"sv},
    Command{"\x0F"sv},
    Command{"\x7F"sv},
    Command{"\x1B\x1E"sv, Param::Byte, Act::SpacingParam, 1, 48, -1},
    Command{"\x1B\x1F"sv, Param::Byte, Act::PitchParam, 1, 120, -1},
    Command{"\x1BO"sv, Param::None, Act::EmphasisOn, 0},
    Command{"\x1BW"sv, Param::None, Act::EmphasisOn, 1},
    Command{"\x1B&"sv, Param::None, Act::EmphasisOff, 2},
    Command{"\x1B" "E"sv, Param::None, Act::UnderlineOn},
    Command{"\x1BR"sv, Param::None, Act::UnderlineOff},
    Command{"\x1B\x0DP"sv, Param::None, Act::Reset},
    Command{"\x1B\x09"sv, Param::Byte},
    Command{"\x1B\x0B"sv, Param::Byte},
    Command{"\x1B\x0C"sv, Param::Byte},
    Command{"\x1B\x0A"sv},
    Command{"\x1B\x08"sv},
    Command{"\x1BU"sv},
    Command{"\x1B" "D"sv},
    Command{"\x1B" "0"sv},
    Command{"\x1B" "1"sv},
    Command{"\x1B" "2"sv},
    Command{"\x1B" "3"sv},
    Command{"\x1B" "4"sv},
    Command{"\x1B" "5"sv},
    Command{"\x1B" "6"sv},
    Command{"\x1B" "7"sv},
    Command{"\x1B" "8"sv},
    Command{"\x1B" "9"sv},
    Command{"\x1B-"sv},
    Command{"\x1BP"sv},
    Command{"\x1BQ"sv},
    Command{"\x1BS"sv},
    Command{"\x1BX"sv},
    Command{"\x1BY"sv},
    Command{"\x1B" "A"sv},
    Command{"\x1B" "B"sv},
    Command{"\x1B/"sv},
    Command{"\x1B\\"sv},
    Command{"\x1B%"sv},
});

// Okidata Microline 84, 92, 93 and 182, 192 (Microline 92/93 user's manual:
// ESC 8 and ESC 6 eight and six lines per inch, ESC % 9 n n/144 inch with n
// up to 127; the Microline 3320's command reference: ESC % 5 n feeds n/144
// inch and returns the carriage, the eighth bit of n ignored): RS 10 CPI,
// FS 12 CPI, GS 17.1 CPI (the 7/120-inch cell); ESC C and ESC D underline
// on and off; ESC H emphasised, ESC T enhanced, ESC I ends both; ESC 0
// data-processing quality, ESC 1 correspondence quality; ESC J, K, L, M
// super- and subscript (not drawn raised); ETX begins dot graphics, which
// ETX STX ends; DC1 and DC3 select and deselect.
constexpr auto kOkidata = std::to_array<Command>({
    Command{"\x00"sv},
    Command{"\x03\x02"sv},
    Command{"\x03"sv, Param::UntilEtxStx, Act::GraphicsData},
    Command{"\x08"sv, Param::None, Act::Backspace},
    Command{"\x09"sv, Param::None, Act::Tab},
    Command{"\x0A"sv, Param::None, Act::LineFeed},
    Command{"\x0B"sv, Param::None, Act::LineFeed},
    Command{"\x0C"sv, Param::None, Act::FormFeed},
    Command{"\x0D"sv, Param::None, Act::CarriageReturn},
    Command{"\x11"sv},
    Command{"\x13"sv},
    Command{"\x18"sv},
    Command{"\x1E"sv, Param::None, Act::PitchPlusCondensed, 1, 10},
    Command{"\x1C"sv, Param::None, Act::PitchPlusCondensed, 1, 12},
    Command{"\x1D"sv, Param::None, Act::PitchPlusCondensed, 7, 120},
    Command{"\x1F"sv},
    Command{"\x7F"sv},
    Command{"\x1B" "8"sv, Param::None, Act::Spacing, 1, 8},
    Command{"\x1B" "6"sv, Param::None, Act::Spacing, 1, 6},
    Command{"\x1B%9"sv, Param::Byte, Act::SpacingParam, 1, 144, 0, 0x7F},
    Command{"\x1B%5"sv, Param::Byte, Act::FeedParamCr, 1, 144, 0, 0x7F},
    Command{"\x1B" "C"sv, Param::None, Act::UnderlineOn},
    Command{"\x1B" "D"sv, Param::None, Act::UnderlineOff},
    Command{"\x1BH"sv, Param::None, Act::EmphasisOn, 0},
    Command{"\x1BT"sv, Param::None, Act::EmphasisOn, 1},
    Command{"\x1BI"sv, Param::None, Act::EmphasisOff, 2},
    Command{"\x1B" "0"sv, Param::None, Act::QualityOff},
    Command{"\x1B" "1"sv, Param::None, Act::QualityOn},
    Command{"\x1BJ"sv},
    Command{"\x1BK"sv},
    Command{"\x1BL"sv},
    Command{"\x1BM"sv},
    Command{"\x1B" "F"sv, Param::Digits2},
});

// Tandy DMP (DMP-130 control code table: SI starts and SO ends
// underlining, BS n backspaces n dot columns, DC3 and DC4 choose the data-
// and word-processing modes). The escape codes the set uses were not found
// in a manual and are read as the set uses them: ESC DC3 10 CPI, ESC DC4
// compressed (17 CPI, the set's value of 170), ESC US and ESC SP bold on
// and off, ESC DC2 correspondence quality, ESC 8 and ESC 6 eight and six
// lines per inch, ESC @ n line spacing n/144 inch (the set's short feed
// is ESC @ 12 then LF, 12/144 inch as on the other 1/144-inch models),
// ESC SUB a fine forward feed of 3/144 inch (the tiny feed of the other
// models, its own line feed included), ESC B n of three bytes, ESC SI,
// ESC NAK and ESC X of two.
constexpr auto kTandy = std::to_array<Command>({
    Command{"\x00"sv},
    Command{"\x08"sv, Param::Byte},
    Command{"\x09"sv, Param::None, Act::Tab},
    Command{"\x0A"sv, Param::None, Act::LineFeed},
    Command{"\x0C"sv, Param::None, Act::FormFeed},
    Command{"\x0D"sv, Param::None, Act::CarriageReturn},
    Command{"\x0E"sv, Param::None, Act::UnderlineOff},
    Command{"\x0F"sv, Param::None, Act::UnderlineOn},
    Command{"\x12"sv},
    Command{"\x13"sv},
    Command{"\x14"sv},
    Command{"\x18"sv},
    Command{"\x7F"sv},
    Command{"\x1B\x13"sv, Param::None, Act::Pitch, 1, 10},
    Command{"\x1B\x14"sv, Param::None, Act::Pitch, 1, 17},
    Command{"\x1B\x1F"sv, Param::None, Act::EmphasisOn, 0},
    Command{"\x1B "sv, Param::None, Act::EmphasisOff, 0},
    Command{"\x1B\x12"sv, Param::None, Act::QualityOn},
    Command{"\x1B" "8"sv, Param::None, Act::Spacing, 1, 8},
    Command{"\x1B" "6"sv, Param::None, Act::Spacing, 1, 6},
    Command{"\x1B@"sv, Param::Byte, Act::SpacingParam, 1, 144},
    Command{"\x1B\x1A"sv, Param::None, Act::FeedParam, 3, 144, 1},
    Command{"\x1B" "B"sv, Param::Byte},
    Command{"\x1B\x0F"sv},
    Command{"\x1B\x15"sv},
    Command{"\x1BX"sv},
});

// Toshiba P321 and P351 (no manual found; their language is a daisy-wheel
// one, read from the set's codes): ESC SUB I resets; ESC L nn line spacing
// nn/48 inch (two digits: 06 = 1/8, 08 = 1/6); ESC E nn pitch nn/120 inch
// (12 = 10 CPI); ESC [ compressed (16.7 CPI, the set's value of 167);
// ESC * n print quality, "2" letter quality, "0" draft; ESC I and ESC J
// underline on and off; ESC K n bold on ("1") and off; ESC Y of two bytes.
constexpr auto kToshiba = std::to_array<Command>({
    Command{"\x00"sv},
    Command{"\x08"sv, Param::None, Act::Backspace},
    Command{"\x09"sv, Param::None, Act::Tab},
    Command{"\x0A"sv, Param::None, Act::LineFeed},
    Command{"\x0C"sv, Param::None, Act::FormFeed},
    Command{"\x0D"sv, Param::None, Act::CarriageReturn},
    Command{"\x7F"sv},
    Command{"\x1B\x1AI"sv, Param::None, Act::Reset},
    Command{"\x1BL"sv, Param::Digits2, Act::SpacingParam, 1, 48},
    Command{"\x1B" "E"sv, Param::Digits2, Act::PitchParam, 1, 120},
    Command{"\x1B["sv, Param::None, Act::Condensed},
    Command{"\x1B*"sv, Param::Byte, Act::QualityIs, '2'},
    Command{"\x1BI"sv, Param::None, Act::UnderlineOn},
    Command{"\x1BJ"sv, Param::None, Act::UnderlineOff},
    Command{"\x1BK"sv, Param::Byte, Act::EmphasisSwitch, 0},
    Command{"\x1BY"sv},
});

}  // namespace

const PrinterLanguage imageWriterLanguage{"Apple ImageWriter", kImageWriter, inches(1, 10), inches(1, 17),
                                          inches(1, 6)};
const PrinterLanguage prowriterLanguage{"C.Itoh Prowriter 8510", kProwriter, inches(1, 10), inches(1, 17),
                                        inches(1, 6)};
const PrinterLanguage nec8023Language{"NEC 8023", kNec8023, inches(1, 10), inches(1, 17), inches(1, 6)};
const PrinterLanguage idsLanguage{"IDS and Dataproducts", kIds, inches(1, 10), inches(1, 17), inches(1, 6), true};
const PrinterLanguage diabloLanguage{.name = "Diablo daisy wheel",
                                     .commands = kDiablo,
                                     .condensedPitch = inches(7, 120),
                                     .letterQualityOnly = true};
const PrinterLanguage okidataLanguage{"Okidata Microline", kOkidata, inches(1, 10), inches(7, 120), inches(1, 6)};
const PrinterLanguage tandyLanguage{"Tandy DMP", kTandy, inches(1, 10), inches(1, 17), inches(1, 6)};
const PrinterLanguage toshibaLanguage{"Toshiba P321, P351", kToshiba, inches(1, 10), inches(10, 167), inches(1, 6)};

}  // namespace render
