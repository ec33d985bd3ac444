// The Epson ESC/P languages (9-pin FX and MX, 24-pin LQ), the IBM
// Proprinter's and NEC's Pinwriter variant of ESC/P.
#include <array>
#include <string_view>

#include "render/emulation_language.h"

namespace render {
namespace {

using namespace std::string_view_literals;

// Single control bytes every ESC/P printer reads the same way (Epson FX-80
// and FX-85 manuals, control code summary; LQ-850 the same).
#define QLB_ESCP_CONTROLS                                                                              \
  Command{"\x07"sv}, Command{"\x08"sv, Param::None, Act::Backspace}, Command{"\x09"sv, Param::None, Act::Tab}, \
      Command{"\x0A"sv, Param::None, Act::LineFeed}, Command{"\x0B"sv, Param::None, Act::LineFeed},         \
      Command{"\x0C"sv, Param::None, Act::FormFeed}, Command{"\x0D"sv, Param::None, Act::CarriageReturn},   \
      Command{"\x0E"sv}, Command{"\x0F"sv, Param::None, Act::Condensed}, Command{"\x11"sv},                 \
      Command{"\x12"sv, Param::None, Act::CondensedOff}, Command{"\x13"sv}, Command{"\x14"sv},              \
      Command{"\x18"sv}, Command{"\x7F"sv}

// The ESC commands 9-pin and 24-pin ESC/P share (FX-85 and LQ-850 command
// summaries): everything but the units of the fine spacings.
#define QLB_ESCP_COMMON                                                                                         \
  Command{"\x1B@"sv, Param::None, Act::Reset}, Command{"\x1B" "0"sv, Param::None, Act::Spacing, 1, 8},           \
      Command{"\x1B" "1"sv, Param::None, Act::Spacing, 7, 72}, Command{"\x1B" "2"sv, Param::None, Act::Spacing, 1, 6}, \
      Command{"\x1B-"sv, Param::Byte, Act::UnderlineSwitch}, Command{"\x1B" "E"sv, Param::None, Act::EmphasisOn, 0}, \
      Command{"\x1B" "F"sv, Param::None, Act::EmphasisOff, 0}, Command{"\x1BG"sv, Param::None, Act::EmphasisOn, 1},  \
      Command{"\x1BH"sv, Param::None, Act::EmphasisOff, 1}, Command{"\x1B!"sv, Param::Byte, Act::MasterSelect},      \
      Command{"\x1BM"sv, Param::None, Act::Pitch, 1, 12}, Command{"\x1BP"sv, Param::None, Act::Pitch, 1, 10},        \
      Command{"\x1Bx"sv, Param::Byte, Act::QualitySwitch}, Command{"\x1B\x0F"sv, Param::None, Act::Condensed},       \
      Command{"\x1B\x0E"sv}, Command{"\x1BW"sv, Param::Byte}, Command{"\x1B" "4"sv}, Command{"\x1B" "5"sv},          \
      Command{"\x1BS"sv, Param::Byte}, Command{"\x1BT"sv}, Command{"\x1Bp"sv, Param::Byte},                          \
      Command{"\x1Bk"sv, Param::Byte}, Command{"\x1Bj"sv, Param::Byte},                                              \
      Command{"\x1BK"sv, Param::Word2Data, Act::GraphicsData}, Command{"\x1BL"sv, Param::Word2Data, Act::GraphicsData}, \
      Command{"\x1BY"sv, Param::Word2Data, Act::GraphicsData}, Command{"\x1BZ"sv, Param::Word2Data, Act::GraphicsData}, \
      Command{"\x1B*"sv, Param::EpsonStarData, Act::GraphicsData}, Command{"\x1B" "D"sv, Param::ToNul},              \
      Command{"\x1B" "B"sv, Param::ToNul}, Command{"\x1B" "C"sv, Param::Byte}, Command{"\x1B" "C\0"sv, Param::Byte}, \
      Command{"\x1BN"sv, Param::Byte}, Command{"\x1BO"sv}, Command{"\x1Bl"sv, Param::Byte},                          \
      Command{"\x1BQ"sv, Param::Byte}, Command{"\x1BR"sv, Param::Byte}, Command{"\x1BU"sv, Param::Byte},             \
      Command{"\x1B<"sv}, Command{"\x1B" "8"sv}, Command{"\x1B" "9"sv}, Command{"\x1B" "6"sv}, Command{"\x1B" "7"sv},   \
      Command{"\x1B$"sv, Param::TwoBytes, Act::AbsoluteX, 1, 60}, Command{"\x1B "sv, Param::Byte},                   \
      Command{"\x1B/"sv, Param::Byte}, Command{"\x1B" "a"sv, Param::Byte}, Command{"\x1Bt"sv, Param::Byte},          \
      Command{"\x1Bs"sv, Param::Byte}, Command{"\x1B" "b"sv, Param::ToNul}, Command{"\x1B" "e"sv, Param::TwoBytes},  \
      Command{"\x1B" "f"sv, Param::TwoBytes}, Command{"\x1B#"sv}, Command{"\x1B="sv}, Command{"\x1B>"sv},            \
      Command{"\x1Bi"sv, Param::Byte}, Command{"\x1BI"sv, Param::Byte}, Command{"\x1B%"sv, Param::Byte},             \
      Command{"\x1Bm"sv, Param::Byte}, Command{"\x1Bg"sv}, Command{"\x1Br"sv, Param::Byte}

// Epson FX (and EX, JX, LX, RX; the MX with Graftrax reads the same
// spacings): FX-85 manual, ESC 3 n sets n/216 inch, ESC A n n/72 inch,
// ESC J n feeds n/216 inch at once; SI gives 17.16 characters per inch
// (137 in 8 inches), drawn here as the 7/120-inch cell of the LQ models'
// 17.14 (the table's compressed value is 171).
constexpr auto kEpsonFx = std::to_array<Command>({
    QLB_ESCP_CONTROLS,
    QLB_ESCP_COMMON,
    Command{"\x1B" "3"sv, Param::Byte, Act::SpacingParam, 1, 216},
    Command{"\x1B" "A"sv, Param::Byte, Act::SpacingParam, 1, 72},
    Command{"\x1BJ"sv, Param::Byte, Act::FeedParam, 1, 216},
    Command{"\x1B\\"sv, Param::TwoBytes, Act::RelativeX, 1, 120},
    Command{"\x1B^"sv, Param::EpsonStarData, Act::GraphicsData},
});

// Epson LQ (24-pin ESC/P, LQ-850 and LQ-1050 manuals, and the ESC/P 2
// reference for ESC + and ESC ( ...): ESC 3 n sets n/180 inch, ESC A n
// n/60 inch, ESC J n feeds n/180 inch, ESC + n sets n/360 inch; ESC \ moves
// by n/180 inch in letter quality; SI gives 7/120 inch cells (17.14 CPI).
// The extended commands ESC ( c nL nH ... carry their length in nL nH.
#define QLB_ESCP_LQ                                                                                             \
  Command{"\x1B" "3"sv, Param::Byte, Act::SpacingParam, 1, 180},                                                \
      Command{"\x1B" "A"sv, Param::Byte, Act::SpacingParam, 1, 60},                                             \
      Command{"\x1BJ"sv, Param::Byte, Act::FeedParam, 1, 180}, Command{"\x1B+"sv, Param::Byte, Act::SpacingParam, 1, 360}, \
      Command{"\x1B\\"sv, Param::TwoBytes, Act::RelativeX, 1, 180}, Command{"\x1B(C"sv, Param::Word2Data},      \
      Command{"\x1B(c"sv, Param::Word2Data}, Command{"\x1B(U"sv, Param::Word2Data},                             \
      Command{"\x1B(V"sv, Param::Word2Data}, Command{"\x1B(v"sv, Param::Word2Data},                             \
      Command{"\x1B(t"sv, Param::Word2Data}, Command{"\x1B(-"sv, Param::Word2Data},                             \
      Command{"\x1B(^"sv, Param::Word2Data}, Command{"\x1B(G"sv, Param::Word2Data},                             \
      Command{"\x1B(i"sv, Param::Word2Data}, Command{"\x1B(e"sv, Param::Word2Data},                             \
      Command{"\x1B(B"sv, Param::Word2Data}, Command{"\x1B(K"sv, Param::Word2Data},                             \
      Command{"\x1B(a"sv, Param::Word2Data}, Command{"\x1B(r"sv, Param::Word2Data},                             \
      Command{"\x1B(s"sv, Param::Word2Data}, Command{"\x1B(\\"sv, Param::Word2Data}, Command{"\x1B" "c"sv, Param::TwoBytes}, \
      Command{"\x1B?"sv, Param::TwoBytes}, Command{"\x1Bq"sv, Param::Byte}, Command{"\x1Bw"sv, Param::Byte},      \
      Command{"\x1BX"sv, Param::Byte, Act::Ignore}, Command{"\x1Bu"sv, Param::Byte}

constexpr auto kEpsonLq = std::to_array<Command>({QLB_ESCP_CONTROLS, QLB_ESCP_COMMON, QLB_ESCP_LQ});

// NEC Pinwriter P5, P6, P7: the LQ language with NEC's own FS commands
// (P6 manual: FS 3 n sets n/360 inch; FS E n, FS S n, FS V n, FS F, FS Z
// take the lengths given there).
constexpr auto kNecPinwriter = std::to_array<Command>({
    QLB_ESCP_CONTROLS,
    QLB_ESCP_COMMON,
    QLB_ESCP_LQ,
    Command{"\x1C" "3"sv, Param::Byte, Act::SpacingParam, 1, 360},
    Command{"\x1C" "E"sv, Param::Byte},
    Command{"\x1CS"sv, Param::Byte},
    Command{"\x1CV"sv, Param::Byte},
    Command{"\x1C" "F"sv},
    Command{"\x1CZ"sv, Param::Word2Data, Act::GraphicsData},
    Command{"\x1C@"sv, Param::None, Act::Reset},
});

// IBM Proprinter and IBM Graphics Printer (Proprinter technical reference,
// and the Proprinter III command list of compatible printers): ESC 3 n
// sets n/216 inch, ESC A n keeps n/72 inch for ESC 2 to use, ESC J n feeds
// n/216 inch at once, ESC 0 1/8 inch; SI is compressed (17.1 CPI, the
// 7/120-inch cell), DC2 returns to 10 CPI; ESC 5 n a line feed after each
// carriage return; ESC ^ prints the next byte as a character; there is no
// letter quality on these models beyond ESC I n of the later ones (2 and 3
// near letter quality) and no ESC x.
constexpr auto kIbmProprinter = std::to_array<Command>({
    Command{"\x00"sv},
    Command{"\x07"sv},
    Command{"\x08"sv, Param::None, Act::Backspace},
    Command{"\x09"sv, Param::None, Act::Tab},
    Command{"\x0A"sv, Param::None, Act::LineFeed},
    Command{"\x0B"sv, Param::None, Act::LineFeed},
    Command{"\x0C"sv, Param::None, Act::FormFeed},
    Command{"\x0D"sv, Param::None, Act::CarriageReturn},
    Command{"\x0E"sv},
    Command{"\x0F"sv, Param::None, Act::Condensed},
    Command{"\x11"sv},
    Command{"\x12"sv, Param::None, Act::PitchPlusCondensed, 1, 10},
    Command{"\x13"sv},
    Command{"\x14"sv},
    Command{"\x18"sv},
    Command{"\x7F"sv},
    Command{"\x1B" "0"sv, Param::None, Act::Spacing, 1, 8},
    Command{"\x1B" "1"sv, Param::None, Act::Spacing, 7, 72},
    Command{"\x1B" "A"sv, Param::Byte, Act::StoreSpacing, 1, 72},
    Command{"\x1B" "2"sv, Param::None, Act::UseStoredSpacing},
    Command{"\x1B" "3"sv, Param::Byte, Act::SpacingParam, 1, 216},
    Command{"\x1BJ"sv, Param::Byte, Act::FeedParam, 1, 216},
    Command{"\x1B" "5"sv, Param::Byte, Act::AutoLfAfterCr},
    Command{"\x1B-"sv, Param::Byte, Act::UnderlineSwitch},
    Command{"\x1B_"sv, Param::Byte},
    Command{"\x1B" "E"sv, Param::None, Act::EmphasisOn, 0},
    Command{"\x1B" "F"sv, Param::None, Act::EmphasisOff, 0},
    Command{"\x1BG"sv, Param::None, Act::EmphasisOn, 1},
    Command{"\x1BH"sv, Param::None, Act::EmphasisOff, 1},
    Command{"\x1BS"sv, Param::Byte},
    Command{"\x1BT"sv},
    Command{"\x1BW"sv, Param::Byte},
    Command{"\x1B" "C"sv, Param::Byte},
    Command{"\x1B" "C\0"sv, Param::Byte},
    Command{"\x1BN"sv, Param::Byte},
    Command{"\x1BO"sv},
    Command{"\x1BX"sv, Param::TwoBytes},
    Command{"\x1B" "D"sv, Param::ToNul},
    Command{"\x1B" "B"sv, Param::ToNul},
    Command{"\x1BR"sv},
    Command{"\x1BK"sv, Param::Word2Data, Act::GraphicsData},
    Command{"\x1BL"sv, Param::Word2Data, Act::GraphicsData},
    Command{"\x1BY"sv, Param::Word2Data, Act::GraphicsData},
    Command{"\x1BZ"sv, Param::Word2Data, Act::GraphicsData},
    Command{"\x1B="sv, Param::Word2Data, Act::GraphicsData},
    Command{"\x1B:"sv, Param::None, Act::Pitch, 1, 12},
    Command{"\x1B" "4"sv},
    Command{"\x1B" "6"sv},
    Command{"\x1B" "7"sv},
    Command{"\x1B" "8"sv},
    Command{"\x1B" "9"sv},
    Command{"\x1B<"sv},
    Command{"\x1BU"sv, Param::Byte},
    Command{"\x1BQ"sv, Param::Byte},
    Command{"\x1BP"sv, Param::Byte},
    Command{"\x1BI"sv, Param::Byte, Act::QualityIs, 2},
    Command{"\x1B\\"sv, Param::TwoBytes},
    Command{"\x1B^"sv, Param::None, Act::PrintNext},
    Command{"\x1Bj"sv},
});

}  // namespace

const PrinterLanguage epsonFxLanguage{"Epson ESC/P 9-pin (FX, MX)", kEpsonFx, inches(1, 10), inches(7, 120),
                                      inches(1, 6)};
const PrinterLanguage epsonLqLanguage{"Epson ESC/P 24-pin (LQ)", kEpsonLq, inches(1, 10), inches(7, 120),
                                      inches(1, 6)};
const PrinterLanguage necPinwriterLanguage{"NEC Pinwriter (ESC/P with FS)", kNecPinwriter, inches(1, 10),
                                           inches(7, 120), inches(1, 6)};
const PrinterLanguage ibmProprinterLanguage{"IBM Proprinter", kIbmProprinter, inches(1, 10), inches(7, 120),
                                            inches(1, 6)};

}  // namespace render
