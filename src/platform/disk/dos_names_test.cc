#include "platform/disk/dos_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk/fat_test_images.h"

namespace platform::disk {
namespace {

using testing::isAliasOf;

TEST(ShortNameTest, AcceptsOnlyNamesDosCouldHaveWritten) {
  const std::pair<const char*, bool> cases[] = {
      {"README.TXT", true},  {"NOEXT", true},        {"A", true},           {"ABCDEFGH.IJK", true},
      {"$#&!-_~.{}", true},  {"readme.txt", false},  {"Readme.TXT", false}, {"ABCDEFGHI", false},
      {"A.ABCD", false},     {"A.B.C", false},       {".HIDDEN", false},    {"A.", false},
      {"", false},           {"TWO WORD", false},    {"A+B", false},        {"A[1]", false},
      {"A;B", false},        {"A\x7F", false},
      // Code page 437: CAFÉ and ÜBER are DOS's own; café is not upper case;
      // 255 (no-break space) is refused; è has no capital, so it stays.
      {"CAF\x90.TXT", true}, {"\x9A" "BER", true},   {"caf\x82", false},    {"A\xFF", false},
      {"CR\x8A" "ME", true},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(isShortName(name), valid) << name;
}

// Upper case in code page 437: a-z, and the small letters whose capitals the
// character set has; the rest stays.
TEST(ShortNameTest, UpperCasesTheLettersWhoseCapitalsCodePage437Has) {
  EXPECT_EQ(dosUpperCase("az{\x81\x82\x84\x86\x87\x91\x94\xA4"), "AZ{\x9A\x90\x8E\x8F\x80\x92\x99\xA5");
  // â à ê ë è ï î ì ô ò û ù ÿ á í ó ú: no capital in code page 437; ß, σ
  // and the capitals themselves stay too.
  const std::string kept = "\x83\x85\x88\x89\x8A\x8B\x8C\x8D\x93\x95\x96\x97\x98\xA0\xA1\xA2\xA3\xE1\xE5\x90\x9A";
  EXPECT_EQ(dosUpperCase(kept), kept);
}

// Host names are read as UTF-8; each character becomes its code page 437
// character, or "_" when there is none, as does each byte of ill-formed UTF-8.
TEST(ShortNameTest, TheCodePage437FormReadsTheHostNameAsUtf8) {
  struct Case {
    const char* host;
    const char* form;
    bool exact;
  };
  const Case cases[] = {
      {"readme.txt", "readme.txt", true},
      {"caf\xC3\xA9.txt", "caf\x82.txt", true},                  // é
      {"\xC3\x9C" "ber \xC3\x91o\xC3\xB1o", "\x9A" "ber \xA5o\xA4o", true},  // Über Ñoño
      {"\xCE\xA3\xCF\x83\xE2\x94\x80\xC2\xBD", "\xE4\xE5\xC4\xAB", true},   // Σσ─½
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__.txt", false},        // 日本: one "_" per character
      {"smile\xF0\x9F\x98\x80", "smile_", false},               // a character beyond U+FFFF
      {"cafe\xCC\x81", "cafe_", false},                           // e and a combining accent
      {"caf\xE9.txt", "caf_.txt", false},                          // Latin-1, not UTF-8
      {"\xC3", "_", false},                                        // a cut sequence
      {"\xE6\x97.txt", "__.txt", false},                           // a cut sequence of three
      {"\xC0\xAF\xE0\x80\xAF", "_____", false},                    // overlong forms of "/"
      {"\xED\xA0\x80", "___", false},                              // a surrogate
      {"\xF4\x90\x80\x80", "____", false},                          // beyond U+10FFFF
      {"\x80\xBF", "__", false},                                   // continuation bytes alone
  };
  for (const Case& c : cases) {
    bool exact = !c.exact;
    EXPECT_EQ(cp437FormOf(c.host, exact), c.form) << c.host;
    EXPECT_EQ(exact, c.exact) << c.host;
  }
}

TEST(ShortNamesForTest, KeepsShortNamesUpperCasesFoldedOnesAndAliasesTheRest) {
  struct Case {
    std::vector<std::string> host;
    std::vector<std::string> dos;  // "#" for the alias's number
  };
  const Case cases[] = {
      {{"README.TXT"}, {"README.TXT"}},
      {{"readme.txt"}, {"README.TXT"}},
      {{"Readme.Txt", "noext"}, {"README.TXT", "NOEXT"}},
      {{"Long File Name.text"}, {"LONGFI~#.TEX"}},
      {{"a.b.c"}, {"AB~#.C"}},
      {{".bashrc"}, {"BASHRC~#"}},
      {{".config.json"}, {"CONFIG~#.JSO"}},
      {{"x+y=z[1].c"}, {"X_Y_Z_~#.C"}},
      {{"caf\xC3\xA9"}, {"CAF\x90"}},                        // café: CAFÉ
      {{"\xE6\x97\xA5\xE6\x9C\xAC.txt"}, {"__~#.TXT"}},          // 日本.txt
      {{"caf\xE9 au lait.txt"}, {"CAF_AU~#.TXT"}},              // Latin-1 é
      {{"r\xC3\xA9sum\xC3\xA9 long.txt"}, {"R\x90SUM\x90~#.TXT"}},  // résumé long.txt
      {{"caf\xC3\xA9.txt", "CAF\xC3\x89.txt"}, {"CAF\x90~#.TXT", "CAF\x90.TXT"}},
      // A short ASCII name is not displaced by one that folds onto it.
      {{"CAFE.TXT", "caf\xC3\xA9.txt"}, {"CAFE.TXT", "CAF\x90.TXT"}},
      {{"..."}, {"_~#"}},
      {{"file."}, {"FILE~#"}},
      {{"readme.txt", "README.TXT"}, {"README~#.TXT", "README.TXT"}},
      // Of the names that fold to one form, the first in byte order takes it.
      {{"readme.TXT", "Readme.txt"}, {"README~#.TXT", "README.TXT"}},
      {{"Readme.txt", "readme.TXT", "README.TXT"}, {"README~#.TXT", "README~#.TXT", "README.TXT"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> dos = shortNamesFor(c.host);
    ASSERT_EQ(dos.size(), c.dos.size());
    for (std::size_t i = 0; i < dos.size(); ++i) EXPECT_TRUE(isAliasOf(dos[i], c.dos[i])) << c.host[i] << " " << dos[i];
  }
}

TEST(ShortNamesForTest, AnAliasDependsOnTheNameNotOnItsNeighbours) {
  const std::vector<std::string> few = {"Long File Name.text", "My Documents", "longname1.txt", "a.b.c"};
  const std::vector<std::string> alone = shortNamesFor(few);

  std::vector<std::string> more = few;
  for (int i = 0; i < 500; ++i) more.push_back("other file " + std::to_string(i) + ".doc");
  more.push_back("README~1.TXT");
  std::vector<std::string> reversed(more.rbegin(), more.rend());
  const std::vector<std::string> amongMore = shortNamesFor(more);
  const std::vector<std::string> amongReversed = shortNamesFor(reversed);
  for (std::size_t i = 0; i < few.size(); ++i) {
    EXPECT_EQ(amongMore[i], alone[i]) << few[i];
    EXPECT_EQ(amongReversed[reversed.size() - 1 - i], alone[i]) << few[i];
  }
}

TEST(ShortNamesForTest, ManyNamesOfOneStemGetDistinctShortNamesThatFit) {
  for (const int count : {12, 100000}) {
    SCOPED_TRACE(count);
    std::vector<std::string> host;
    for (int i = 0; i < count; ++i) host.push_back("verylongname" + std::to_string(i) + ".text");
    host.push_back("VERYLO~1.TEX");  // a real short name that looks like an alias
    const std::vector<std::string> dos = shortNamesFor(host);
    EXPECT_EQ(dos.back(), "VERYLO~1.TEX");
    std::set<std::string> distinct(dos.begin(), dos.end());
    EXPECT_EQ(distinct.size(), dos.size());
    for (std::size_t i = 0; i + 1 < dos.size(); ++i) {
      ASSERT_TRUE(isShortName(dos[i])) << dos[i];
      const std::size_t tilde = dos[i].find('~');
      ASSERT_NE(tilde, std::string::npos) << dos[i];
      EXPECT_EQ(dos[i].substr(0, tilde), std::string("VERYLONG").substr(0, tilde)) << dos[i];
      EXPECT_TRUE(dos[i].ends_with(".TEX")) << dos[i];
    }
  }
}

}  // namespace
}  // namespace platform::disk
