#include "platform/printable_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace platform {
namespace {

// Whether text is well-formed UTF-8 holding no control character: what a
// terminal shows as it is.
bool safeForTerminal(std::string_view text, bool lineFeedsAllowed = false) {
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t length = utf8Sequence(text, c);
    if (length == 0 || (controlCharacter(c) && !(lineFeedsAllowed && c == '\n'))) return false;
    text.remove_prefix(length);
  }
  return true;
}

TEST(PrintableTextTest, ControlsAndStrayBytesAreEscapedAndTextKept) {
  struct Case {
    std::string text;
    std::string shown;
  };
  for (const Case& c : std::vector<Case>{
           {"plain.img", "plain.img"},
           {"\x1b]0;owned\x07.img", "\\x1b]0;owned\\x07.img"},   // a window title
           {"\x1b[2J", "\\x1b[2J"},                               // clear the screen
           {"a\rb\nc\td\x7f", "a\\x0db\\x0ac\\x09d\\x7f"},         // CR, LF, tab, DEL
           {std::string("n\0l", 3), "n\\x00l"},
           {"next\xC2\x85line", "next\\xc2\\x85line"},            // U+0085, C1 in UTF-8
           {"csi\xC2\x9B" "2J", "csi\\xc2\\x9b2J"},               // U+009B, C1 in UTF-8
           {"raw\x9B" "2J", "raw\\x9b2J"},                        // a raw C1 byte
           {"bad\xFF\xFE", "bad\\xff\\xfe"},
           {"over\xC0\x9B", "over\\xc0\\x9b"},                    // an overlong ESC
           {"cut\xE2\x82", "cut\\xe2\\x82"},
           {"caf\xC3\xA9 \xE2\x82\xAC \xC2\xA0 \xF0\x9F\x92\xBE", "caf\xC3\xA9 \xE2\x82\xAC \xC2\xA0 \xF0\x9F\x92\xBE"},
           {"a\\b", "a\\b"},
       }) {
    const std::string shown = printableText(c.text);
    EXPECT_EQ(shown, c.shown) << c.shown;
    EXPECT_TRUE(safeForTerminal(shown)) << c.shown;
    EXPECT_EQ(printableText(shown), shown) << "a second pass changes " << c.shown;
  }
}

TEST(PrintableTextTest, PathsDoubleTheBackslashAndLinesKeepTheirLineFeeds) {
  EXPECT_EQ(printablePath("dir\\x1b\x1b"), "dir\\\\x1b\\x1b") << "a name's own \\x1b is not an escape";
  EXPECT_EQ(printableLines("one\x1b\ntwo\r\n"), "one\\x1b\ntwo\\x0d\n");
}

// Every string of one or two bytes, and of three bytes beginning with a
// lead byte, comes out as text a terminal shows as it is.
TEST(PrintableTextTest, NoByteStringOfUpToThreeBytesGetsThroughRaw) {
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string text(1, static_cast<char>(first));
      if (second >= 0) text += static_cast<char>(second);
      ASSERT_TRUE(safeForTerminal(printableText(text))) << first << " " << second;
      if (first < 0xC0 || second < 0x80) continue;
      for (int third = 0x7F; third < 0xC0; ++third) {
        ASSERT_TRUE(safeForTerminal(printableText(text + static_cast<char>(third)))) << first << " " << second;
      }
    }
  }
}

TEST(PrintableTextTest, TheStreamEscapesWhatIsWrittenInPiecesLineByLine) {
  std::ostringstream target;
  {
    PrintableLinesStream out(target);
    // An escape sequence and a UTF-8 letter each split over two writes.
    out << "qlb: a\x1b" << "[31mb: \xC3" << "\xA9\n";
    EXPECT_EQ(target.str(), "qlb: a\\x1b[31mb: \xC3\xA9\n");
    out << "rest\xC2" << "\x9b";
    EXPECT_EQ(target.str(), "qlb: a\\x1b[31mb: \xC3\xA9\n") << "half a line waits";
  }
  EXPECT_EQ(target.str(), "qlb: a\\x1b[31mb: \xC3\xA9\nrest\\xc2\\x9b") << "the end passes on the rest";
  EXPECT_TRUE(safeForTerminal(target.str(), true));
}

}  // namespace
}  // namespace platform
