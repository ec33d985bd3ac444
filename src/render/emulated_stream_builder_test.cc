#include "render/emulated_stream_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace render {
namespace {

constexpr Units kTen = inches(1, 10);
constexpr CellStyle kPlain{kTen};

// A second character beside "A" printed at 1 inch, 1 inch down: a run is
// characters one after another on one line, with one pitch and the same
// attributes, so anything else starts a new one.
TEST(EmulatedStreamBuilder, ACharacterJoinsTheRunItContinues) {
  struct Case {
    const char* what;
    Units x;
    Units y;
    CellStyle style;
    std::size_t runs;
  };
  const Units at = inches(1, 1);
  const Case cases[] = {
      {"the next cell", at + kTen, at, kPlain, 1},
      {"the same cell (overprinted)", at, at, kPlain, 2},
      {"a cell further on", at + 2 * kTen, at, kPlain, 2},
      {"the cell before", at - kTen, at, kPlain, 2},
      {"the next cell a line down", at + kTen, at + inches(1, 6), kPlain, 2},
      {"the next cell at another pitch", at + kTen, at, CellStyle{inches(1, 12)}, 2},
      {"the next cell underlined", at + kTen, at, CellStyle{kTen, true}, 2},
      {"the next cell emphasised", at + kTen, at, CellStyle{kTen, false, true}, 2},
      {"the next cell in letter quality", at + kTen, at, CellStyle{kTen, false, false, true}, 2},
  };
  for (const Case& c : cases) {
    EmulatedStreamBuilder paper{std::span<const std::size_t>{}};
    paper.print('A', at, at, kPlain);
    paper.print('B', c.x, c.y, c.style);
    const EmulatedStream out = paper.finish(0, 0);
    ASSERT_EQ(out.runs.size(), c.runs) << c.what;
    const TextRun& last = out.runs.back();
    if (c.runs == 1) {
      EXPECT_EQ(last, (TextRun{at, at, kTen, "AB"})) << c.what;
    } else {
      EXPECT_EQ(last, (TextRun{c.x, c.y, c.style.pitch, "B", c.style.underline, c.style.emphasised,
                               c.style.letterQuality}))
          << c.what;
    }
  }
}

TEST(EmulatedStreamBuilder, EachLabelStartGetsTheHeightTheStreamHadReachedThere) {
  const std::vector<std::size_t> starts = {0, 4, 4, 9};
  EmulatedStreamBuilder paper(starts);
  paper.reach(0, 10);
  paper.reach(3, 20);  // nothing starts at 1..3
  paper.reach(5, 30);  // both starts at 4
  paper.countUnknownSequence();
  paper.countCutOffSequence();
  paper.countDataBytes(7);
  paper.countDataBytes(5);
  const EmulatedStream out = paper.finish(9, 40);  // the start at the very end
  EXPECT_EQ(out.labelTops, (std::vector<Units>{10, 30, 30, 40}));
  EXPECT_EQ(out.endY, 40);
  EXPECT_EQ(out.unknownSequences, 1);
  EXPECT_EQ(out.truncatedSequences, 1);
  EXPECT_EQ(out.skippedDataBytes, 12);
}

}  // namespace
}  // namespace render
