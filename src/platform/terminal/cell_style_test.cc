/*
 * Checks the translation of CGA attribute bytes into curses colours, video attributes and colour
 * pairs at each of the three colour depths. Most tests pass an attribute through styleFor and
 * compare the resulting style with a table of hand-written expectations; one instead sweeps all
 * 256 attributes to prove properties of the pair numbers. cursesColor and depthFor also have tests
 * of their own. The tests share no state beyond the colour constants, so they can run in any
 * order.
 */
#include "platform/terminal/cell_style.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace platform::terminal {
namespace {

// curses colour numbers
constexpr short kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6,
                kWhite = 7;

// CGA keeps blue in bit 0 and red in bit 2, curses the other way round, so 1 becomes 4 and 4
// becomes 1 while green stays 2. The bright bit is added afterwards: CGA 9 gives 4 + 8 = 12.
TEST(CellStyle, CgaColoursInCursesOrder) {
  const short expected[16] = {kBlack,   kBlue,        kGreen,      kCyan,     kRed,       kMagenta,
                              kYellow,  kWhite,       kBlack + 8,  kBlue + 8, kGreen + 8, kCyan + 8,
                              kRed + 8, kMagenta + 8, kYellow + 8, kWhite + 8};
  for (int cga = 0; cga < 16; ++cga) EXPECT_EQ(cursesColor(cga), expected[cga]) << "CGA " << cga;
}

// The same attribute appears at both depths where they differ. 0x1F has foreground 15 on
// background 1: with sixteen colours that is foreground 15 on 4 without bold, with eight it is
// foreground 7 on 4 with bold.
TEST(CellStyle, ColourTerminals) {
  struct Case {
    // An int, so that the trace message prints it as a hexadecimal number and not as a character.
    int attribute;
    ColorDepth depth;
    short foreground, background;
    // blank needs all four foreground bits to equal the background: 0x44 is blank, but 0x19 is
    // not, because 9 differs from 1 although both end up as curses blue. A blank cell still gets a
    // contrasting foreground, background ^ 7, which for red is 1 ^ 7 = 6.
    bool bold, blink, blank;
  } cases[] = {
      {0x07, ColorDepth::Sixteen, kWhite, kBlack, false, false, false},
      {0x1F, ColorDepth::Sixteen, kWhite + 8, kBlue, false, false, false},
      {0x1F, ColorDepth::Eight, kWhite, kBlue, true, false, false},
      {0x4E, ColorDepth::Sixteen, kYellow + 8, kRed, false, false, false},
      {0x4E, ColorDepth::Eight, kYellow, kRed, true, false, false},
      {0x30, ColorDepth::Sixteen, kBlack, kCyan, false, false, false},
      {0x62, ColorDepth::Eight, kGreen, kYellow, false, false, false},
      {0x08, ColorDepth::Sixteen, kBlack + 8, kBlack, false, false, false},
      {0x18, ColorDepth::Eight, kBlack, kBlue, true, false, false},
      {0x19, ColorDepth::Eight, kBlue, kBlue, true, false, false},
      {0x87, ColorDepth::Sixteen, kWhite, kBlack, false, true, false},
      {0xF1, ColorDepth::Eight, kBlue, kWhite, false, true, false},
      {0x44, ColorDepth::Sixteen, kRed ^ 7, kRed, false, false, true},
      {0x00, ColorDepth::Eight, kWhite, kBlack, false, false, true},
  };
  for (const Case& c : cases) {
    // Blinking is allowed here, so bit 7 must show up as blink and must not leak into the
    // background: 0xF1 is blinking blue on 7, not on 15.
    const CellStyle style = styleFor(static_cast<std::uint8_t>(c.attribute), c.depth, true);
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << c.attribute << " depth "
                                    << static_cast<int>(c.depth));
    EXPECT_EQ(style.foreground, c.foreground);
    EXPECT_EQ(style.background, c.background);
    EXPECT_EQ(style.bold, c.bold);
    EXPECT_EQ(style.blink, c.blink);
    EXPECT_EQ(style.blank, c.blank);
    // Reverse and underline belong to the monochrome branch; with colours they must keep their
    // false defaults.
    EXPECT_FALSE(style.reverse);
    EXPECT_FALSE(style.underline);
    // This ties the pair to the colours in the same style; that pairs are distinct and in range is
    // tested separately below.
    EXPECT_EQ(style.pair, colorPair(style.foreground, style.background, c.depth));
  }
}

// 0x08 and 0x07 share foreground 7, background 0 and so pair 7 at this depth, which leaves dim as
// the only difference between them. With sixteen colours dark grey is colour 8 and its pair is 0 *
// 16 + 8 = 8, so no substitute is needed.
TEST(CellStyle, DarkGreyOnBlackWithEightColoursIsFaintGrey) {
  const CellStyle style = styleFor(0x08, ColorDepth::Eight, true);
  EXPECT_EQ(style.foreground, kWhite);
  EXPECT_EQ(style.background, kBlack);
  EXPECT_TRUE(style.dim);
  EXPECT_FALSE(style.bold);
  EXPECT_FALSE(styleFor(0x08, ColorDepth::Sixteen, true).dim);
}

// Blink needs both bit 7 and a terminal that can do it. 0x9F is 0x1F with bit 7 set, so the last
// two checks each take away one of the two conditions.
TEST(CellStyle, BlinkOnlyWhereTheTerminalCan) {
  EXPECT_TRUE(styleFor(0x9F, ColorDepth::Sixteen, true).blink);
  EXPECT_FALSE(styleFor(0x9F, ColorDepth::Sixteen, false).blink);
  EXPECT_FALSE(styleFor(0x1F, ColorDepth::Sixteen, true).blink);
}

// Every attribute gets a pair of its own colours, never pair 0 (the
// terminal's default colours, which would turn black into the default
// background), and within the pairs the mapping asks for.
TEST(CellStyle, PairsAreExplicitAndOnePerCombination) {
  // Monochrome is left out because its styles all carry pair 0.
  for (const ColorDepth depth : {ColorDepth::Eight, ColorDepth::Sixteen}) {
    // Remembers the first colours seen for each pair number; it starts empty for each depth
    // because the two depths number their pairs differently.
    std::map<short, std::pair<short, short>> colorsOfPair;
    // The counter is an int because an 8-bit one would wrap to 0 and never reach 256.
    for (int attribute = 0; attribute < 256; ++attribute) {
      const CellStyle style = styleFor(static_cast<std::uint8_t>(attribute), depth, true);
      EXPECT_GT(style.pair, 0) << "attribute " << attribute;
      // The highest pair is 7 * 8 + 7 = 63 of 64 with eight colours and 7 * 16 + 15 = 127 of 128
      // with sixteen.
      EXPECT_LT(style.pair, colorPairsNeeded(depth)) << "attribute " << attribute;
      const auto colors = std::pair(style.foreground, style.background);
      // emplace leaves an existing entry alone, so it->second holds the first colours recorded for
      // this pair. Sharing a pair is fine when the colours agree, as for 0x07 and 0x0F with eight
      // colours, which differ only in bold.
      const auto [it, inserted] = colorsOfPair.emplace(style.pair, colors);
      EXPECT_EQ(it->second, colors) << "pair " << style.pair << " used for two colour pairs";
    }
  }
}

// Without colours, the highlighted menu-bar item and list item of every
// colour set still look unlike the items beside them: the attribute pairs
// (colour 1 against 2, colour 6 against 7) of colour sets 1 to 5; sets 1
// and 2 use one pair for both.
TEST(CellStyle, MonochromeKeepsEveryColourSetsHighlightApart) {
  // The highlight need not be the reversed one. In 0x31 against 0x57 the normal item is reversed,
  // cyan being lighter than blue, and the highlight is plain, magenta being darker than grey.
  struct Pair {
    int set, normal, highlight;
  } pairs[] = {
      {1, 0x07, 0x70}, {2, 0x0A, 0x20}, {3, 0x1E, 0x5E},
      {3, 0x31, 0x57}, {4, 0x0B, 0x4F}, {4, 0x0B, 0x4F}, {5, 0x0D, 0x5F}, {5, 0x0B, 0x3F},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(testing::Message() << "colour set " << p.set << ": 0x" << std::hex << p.normal
                                    << " against 0x" << p.highlight);
    const CellStyle normal = styleFor(static_cast<std::uint8_t>(p.normal), ColorDepth::Monochrome, true);
    const CellStyle highlight =
        styleFor(static_cast<std::uint8_t>(p.highlight), ColorDepth::Monochrome, true);
    // This compares whole styles. Colours and pair are 0 on both sides, so the difference has to
    // come from a video attribute, such as reverse for 0x5E against bold alone for 0x1E.
    EXPECT_NE(normal, highlight);
  }
}

// The cases sit on the edges of the reverse rule. 0x1F stays bold only, because blue is not
// lighter than blue, while red under the same bright text in 0x4F reverses; 0x47 is not bright and
// its red is darker than grey, so it stays plain. 0x77 is blank yet reversed, to show a filled
// cell, whereas blank 0x00 is not.
TEST(CellStyle, Monochrome) {
  struct Case {
    int attribute;
    bool bold, underline, reverse, blink, blank;
  } cases[] = {
      {0x07, false, false, false, false, false}, {0x0F, true, false, false, false, false},
      {0x01, false, true, false, false, false},  {0x09, true, true, false, false, false},
      {0x70, false, false, true, false, false},  {0x78, true, false, true, false, false},
      {0xF0, false, false, true, true, false},   {0x1F, true, false, false, false, false},
      {0x30, false, false, true, false, false},  {0x00, false, false, false, false, true},
      {0x77, false, false, true, false, true},   {0x4F, true, false, true, false, false},
      {0x47, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const CellStyle style =
        styleFor(static_cast<std::uint8_t>(c.attribute), ColorDepth::Monochrome, true);
    SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << c.attribute);
    EXPECT_EQ(style.bold, c.bold);
    EXPECT_EQ(style.underline, c.underline);
    EXPECT_EQ(style.reverse, c.reverse);
    EXPECT_EQ(style.blink, c.blink);
    EXPECT_EQ(style.blank, c.blank);
    EXPECT_EQ(style.pair, 0);
  }
}

// Both limits must be met: sixteen colours need 8 * 16 = 128 pairs and eight need 8 * 8 = 64. So
// 16 colours with 64 pairs fall back to Eight, and 8 colours with 32 pairs to Monochrome. Zero and
// negative counts fail both conditions.
TEST(CellStyle, DepthFromTheTerminalsColours) {
  EXPECT_EQ(depthFor(256, 65536), ColorDepth::Sixteen);
  EXPECT_EQ(depthFor(16, 256), ColorDepth::Sixteen);
  EXPECT_EQ(depthFor(16, 64), ColorDepth::Eight);
  EXPECT_EQ(depthFor(8, 64), ColorDepth::Eight);
  EXPECT_EQ(depthFor(8, 32), ColorDepth::Monochrome);
  EXPECT_EQ(depthFor(0, 0), ColorDepth::Monochrome);
  EXPECT_EQ(depthFor(-1, -1), ColorDepth::Monochrome);
}

}  // namespace
}  // namespace platform::terminal
