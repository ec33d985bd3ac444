/*
 * Checks the text routines against tables of inputs and expected results, mostly at the borders
 * where behaviour changes: widths at or below the length, codes 32 and 33, the sixteen-bit limits.
 * Each table row feeds related routines together, so that a pair such as left and right padding is
 * held to the same input. Literals with the s suffix keep embedded zero bytes, which a plain
 * literal converted to std::string would lose.
 */
#include "platform/text_routines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::string_literals;

TEST(CharStringTest, RepeatsTheCharacterAndClampsTheCount) {
  EXPECT_EQ(charString('=', 0), "");
  EXPECT_EQ(charString('=', 3), "===");
  EXPECT_EQ(charString('\xCD', 2), "\xCD\xCD");
  EXPECT_EQ(charString('x', -4), "");
  // The count is limited to 255, the longest text, rather than refused.
  EXPECT_EQ(charString('x', 300).size(), 255u);
}

// One input with its expected result for filling on the right and on the left; both are equal to
// text when the width adds nothing.
struct PadCase {
  std::string text;
  char character;
  int width;
  std::string right;
  std::string left;
};

TEST(PadTest, FillsUpToTheWidthAndNeverCuts) {
  const std::vector<PadCase> cases = {
      {"abc", ' ', 6, "abc   ", "   abc"},
      {"abc", '0', 5, "abc00", "00abc"},
      {"", '.', 3, "...", "..."},
      {"abc", ' ', 3, "abc", "abc"},
      {"COMMAND.COM1", ' ', 8, "COMMAND.COM1", "COMMAND.COM1"},  // 12 characters to width 8 stay 12
      {"abc", ' ', 0, "abc", "abc"},
      {"abc", ' ', -2, "abc", "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(padRightWith(c.text, c.character, c.width), c.right) << c.text << " to " << c.width;
    EXPECT_EQ(padLeftWith(c.text, c.character, c.width), c.left) << c.text << " to " << c.width;
    // padRight and padLeft always fill with blanks, so only rows with a blank as the fill
    // character apply to them.
    if (c.character == ' ') {
      EXPECT_EQ(padRight(c.text, c.width), c.right);
      EXPECT_EQ(padLeft(c.text, c.width), c.left);
    }
  }
  EXPECT_EQ(padRight("a", 1000).size(), 255u) << "results are cut to 255";
}

// One input and what remains after trimming the start, the end and both.
struct TrimCase {
  std::string text;
  std::string leading;
  std::string trailing;
  std::string both;
};

TEST(TrimTest, RemovesEveryCodeFromZeroTo32) {
  // "\xFF" stands apart from the "a" after it because a hexadecimal escape takes every hex digit
  // that follows, and "a" is one.
  const std::vector<TrimCase> cases = {
      {"  ab c  ", "ab c  ", "  ab c", "ab c"},
      {"\t\r\nx\x1F\x01"s, "x\x1F\x01"s, "\t\r\nx"s, "x"},
      {"\0 y\0"s, "y\0"s, "\0 y"s, "y"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"\xFF" "a\xFF", "\xFF" "a\xFF", "\xFF" "a\xFF", "\xFF" "a\xFF"},  // 255 is not a blank
      {"!x!", "!x!", "!x!", "!x!"},                                    // 33 is not a blank
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimLeading(c.text), c.leading);
    EXPECT_EQ(trimTrailing(c.text), c.trailing);
    EXPECT_EQ(trim(c.text), c.both);
  }
}

TEST(CentreTest, PlacesTheTextFromHalfTheSpareWidthPlusOne) {
  // Seven spare characters: 7 / 2 gives 3 in front, which leaves 4 behind.
  EXPECT_EQ(centre("abc", 10), "   abc    ");
  EXPECT_EQ(centre("ab", 10), "    ab    ");
  EXPECT_EQ(centreWith("ab", '*', 5), "*ab**");
  EXPECT_EQ(centreWith("", '-', 4), "----");
  EXPECT_EQ(centre("abcdef", 4), "abcdef") << "a text longer than the width is not cut";
  EXPECT_EQ(centre("abcd", 4), "abcd");
  // (58 - 9) / 2 is 24, so the word starts at index 24.
  EXPECT_EQ(centre("Quillabel", 58).substr(24, 9), "Quillabel");
}

TEST(UpperCaseTest, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(upperCase("my disk 1.txt"), "MY DISK 1.TXT");
  EXPECT_EQ(upperCase("\x82t\x81"), "\x82T\x81") << "accented letters of code page 437 stay";
  // "{" and "`" are the direct neighbours of a to z, so a range one too wide on either side would
  // change them.
  EXPECT_EQ(upperCase("{az}`@"), "{AZ}`@");
}

TEST(UpperCaseTest, NamesCompareWithoutRegardToAsciiCase) {
  EXPECT_TRUE(equalIgnoringCase("readme.txt", "README.TXT"));
  EXPECT_TRUE(equalIgnoringCase("", ""));
  EXPECT_FALSE(equalIgnoringCase("README", "README.TXT")) << "a prefix is another name";
  // In code page 437 these bytes are the small and capital forms of the same accented letters, and
  // they still have to differ.
  EXPECT_FALSE(equalIgnoringCase("\x82T\x81", "\x90T\x9A")) << "accented letters are not folded";
  // The two codes differ by 0x20, just as a letter's two cases do, so folding by that bit alone
  // would wrongly make them equal.
  EXPECT_FALSE(equalIgnoringCase("[", "{")) << "0x5B and 0x7B are no case pair";
}

// dot is the expected position counted from 1. It can be above 0 while has is false, when the last
// dot lies in a directory name.
struct ExtensionCase {
  std::string name;
  bool has;
  int dot;
  std::string forcedDef;
};

TEST(ExtensionTest, LastDotNotFollowedByADirectorySeparator) {
  const std::vector<ExtensionCase> cases = {
      {"C:\\TOOLS\\QLB.EXE", true, 13, "C:\\TOOLS\\QLB.DEF"},
      {"QLB", false, 0, "QLB.DEF"},
      {"C:\\X.Y\\QLB", false, 5, "C:\\X.Y\\QLB.DEF"},
      {"/home/a.b/qlb", false, 8, "/home/a.b/qlb.DEF"},
      {"\\usr\\bin\\qlb", false, 0, "\\usr\\bin\\qlb.DEF"},
      {"A.B.C", true, 4, "A.B.DEF"},
      {"NAME.", true, 5, "NAME.DEF"},
      {"", false, 0, ".DEF"},
  };
  for (const auto& c : cases) {
    // No row expects -1, so the check on dot also proves that hasExtension sets it when there is
    // no dot.
    int dot = -1;
    EXPECT_EQ(hasExtension(c.name, dot), c.has) << c.name;
    EXPECT_EQ(dot, c.dot) << c.name;
    EXPECT_EQ(forceExtension(c.name, "DEF"), c.forcedDef) << c.name;
  }
}

TEST(JustPathnameTest, KeepsTheDirectoryPart) {
  // Covers each way the search can end: at a separator after a directory, at one after a drive
  // colon, at a leading separator, at a colon, at a zero byte, or at nothing.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\DIR\\FILE", "C:\\DIR"},
      {"A:\\FILE", "A:\\"},
      {"A:FILE", "A:"},
      {"QLB.EXE", ""},
      {"\\FILE", "\\"},
      {"C:\\TOOLS\\SUB\\QLB.EXE", "C:\\TOOLS\\SUB"},
      {"\\usr\\local\\bin\\qlb", "\\usr\\local\\bin"},
      {"/usr/bin/qlb", "/usr/bin"},
      {"/qlb", "/"},
      {"C:\\DIR\\", "C:\\DIR"},
      {"X\0Y"s, "X\0"s},
      {"", ""},
  };
  for (const auto& [path, directory] : cases) EXPECT_EQ(justPathname(path), directory) << path;
}

TEST(AddBackslashTest, AppendsUnlessEmptyOrAlreadyEndingInASeparatorOrColon) {
  // A blank at the end counts as an ordinary character: "x " is not trimmed before the backslash
  // is added.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\DOS", "C:\\DOS\\"}, {"", ""},       {"A:", "A:"},   {"C:\\", "C:\\"},
      {"/usr/bin/", "/usr/bin/"}, {"D:\\UTIL", "D:\\UTIL\\"}, {"x ", "x \\"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(addBackslash(text), expected) << text;
}

// Passes strings to findBytes with their full size, so zero bytes take part in the search. data()
// is not null even for an empty string, so the empty pattern is turned away by its length.
std::uint16_t find(const std::string& buffer, const std::string& pattern) {
  return findBytes(reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size(),
                   reinterpret_cast<const std::uint8_t*>(pattern.data()), pattern.size());
}

TEST(FindBytesTest, OffsetOfTheFirstExactOccurrence) {
  EXPECT_EQ(find("PATH=C:\\DOS", "PATH="), 0);
  // The leading zero byte makes the match skip the PATH= inside XPATH= at offset 1 and find the
  // entry that starts after the zero at 7.
  EXPECT_EQ(find("XPATH=1\0PATH=2"s, "\0PATH="s), 7);
  EXPECT_EQ(find("abcabc", "ca"), 2);
  EXPECT_EQ(find("abc", "C"), 0xFFFF) << "exact bytes, no case folding";
  EXPECT_EQ(find("abc", ""), 0xFFFF) << "empty pattern";
  EXPECT_EQ(find("ab", "abc"), 0xFFFF) << "pattern longer than the buffer";
  EXPECT_EQ(find("abc", "abc"), 0);
  EXPECT_EQ(find("\xFF\x00\xFE"s, "\x00\xFE"s), 1);
}

TEST(FindBytesTest, AMatchBeyondTheSixteenBitRangeReadsAsNone) {
  std::string big(70000, 'a');
  // 65534 is the last offset that can be told apart from the answer for no match; the next one
  // equals 0xFFFF.
  big.replace(65534, 1, "Z");
  big.replace(65535, 1, "Q");
  EXPECT_EQ(find(big, "Z"), 65534);
  EXPECT_EQ(find(big, "Q"), 0xFFFF);
}

// The meaning of value depends on ok, as it does for textToInteger's own output.
struct IntegerCase {
  std::string text;
  bool ok;
  int value;  // the number, or the offending position
};

TEST(TextToIntegerTest, WholeTextMustBeASixteenBitNumber) {
  // Beside the limits, the rows show that only blanks are skipped in front (a tab fails at 1),
  // that none are allowed behind ("42 " fails at 3), and that leading zeros do not count toward
  // the size.
  const std::vector<IntegerCase> cases = {
      {" 42", true, 42},
      {"42", true, 42},
      {"42 ", false, 3},
      {"", false, 1},
      {"$FF", true, 255},
      {"$ff", true, 255},
      {"70000", false, 5},
      {"+7", true, 7},
      {"-32768", true, -32768},
      {"32767", true, 32767},
      {"32768", false, 5},
      {"-32769", false, 6},
      {"$7FFF", true, 32767},
      {"$8000", false, 5},
      {"1 2", false, 2},
      {"abc", false, 1},
      {"   ", false, 4},
      {"-", false, 2},
      {"$", false, 2},
      {"-$10", false, 2},
      {"$1G", false, 3},
      {"\t5", false, 1},
      {"007", true, 7},
      {"00000000000000000001", true, 1},
  };
  for (const auto& c : cases) {
    // No row expects -99, so a call that left value untouched would fail.
    int value = -99;
    EXPECT_EQ(textToInteger(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace platform
