#include "ui/key_set.h"

#include <gtest/gtest.h>

#include "ui/key_codes.h"

namespace ui {
namespace {

// Built at compile time, as the parts that use key sets keep them.
constexpr KeySet kExitKeys{kEnter, kEsc, kF1, kUp};
static_assert(kExitKeys.contains(kEnter) && kExitKeys.contains(kF1) && !kExitKeys.contains(kDown));

TEST(KeySetTest, HighByteChoosesTheSet) {
  struct Case {
    std::uint16_t member;
    std::uint16_t sameLowByteOtherSet;
  };
  // Enter is character 13 (269); scan code 13 is another key. F1 is scan
  // code 59; character 59 (";", 315) is another key.
  for (const Case c : {Case{kEnter, 13}, Case{kEsc, 27}, Case{kF1, 256 + 59}, Case{kUp, 256 + 72}}) {
    SCOPED_TRACE(c.member);
    EXPECT_TRUE(kExitKeys.contains(c.member));
    EXPECT_FALSE(kExitKeys.contains(c.sameLowByteOtherSet));
  }
}

TEST(KeySetTest, EmptySetAndCodesBeyondBothSets) {
  constexpr KeySet none;
  for (int code : {0, 1, 131, 255, 256, 511}) EXPECT_FALSE(none.contains(static_cast<std::uint16_t>(code))) << code;
  // High byte 2: neither set, even when the low byte is a member.
  KeySet set{kEnter};
  set.add(512 + 13);
  EXPECT_FALSE(set.contains(512 + 13));
  EXPECT_FALSE(set.contains(0xFFFF));
  EXPECT_EQ(set, KeySet{kEnter});
}

TEST(KeySetTest, EdgesOfBothSets) {
  constexpr KeySet edges{0, 255, 256, 511};
  for (int code : {0, 255, 256, 511}) EXPECT_TRUE(edges.contains(static_cast<std::uint16_t>(code))) << code;
  for (int code : {1, 254, 257, 510}) EXPECT_FALSE(edges.contains(static_cast<std::uint16_t>(code))) << code;
}

TEST(KeySetTest, RangeAndUnion) {
  constexpr KeySet printable = KeySet{}.addRange(kFirstPrintable, kLastPrintable);
  EXPECT_TRUE(printable.contains(charKey('!')));
  EXPECT_TRUE(printable.contains(charKey('~')));
  EXPECT_FALSE(printable.contains(kSpace));
  EXPECT_FALSE(printable.contains(charKey('\x7f')));

  constexpr KeySet yesNo = KeySet{kUpperY, kLowerY} | KeySet{kUpperN, kLowerN, kEsc};
  for (std::uint16_t code : {kUpperY, kLowerY, kUpperN, kLowerN, kEsc}) EXPECT_TRUE(yesNo.contains(code)) << code;
  EXPECT_FALSE(yesNo.contains(kEnter));
  EXPECT_EQ(charKey('Y'), kUpperY);
  EXPECT_EQ(charKey('n'), kLowerN);
}

}  // namespace
}  // namespace ui
