#include "platform/disk/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::disk {
namespace {

TEST(ShortNameTest, AcceptsOnlyNamesDosCouldHaveWritten) {
  const std::pair<const char*, bool> cases[] = {
      {"README.TXT", true},  {"NOEXT", true},        {"A", true},           {"ABCDEFGH.IJK", true},
      {"$#&!-_~.{}", true},  {"readme.txt", false},  {"Readme.TXT", false}, {"ABCDEFGHI", false},
      {"A.ABCD", false},     {"A.B.C", false},       {".HIDDEN", false},    {"A.", false},
      {"", false},           {"TWO WORD", false},    {"A+B", false},        {"A[1]", false},
      {"CAF\xC3\x89", false}, {"A;B", false},        {"A\x7F", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(isShortName(name), valid) << name;
}

TEST(ShortNamesForTest, KeepsShortNamesAndAliasesEveryOtherName) {
  struct Case {
    std::vector<std::string> host;
    std::vector<std::string> dos;
  };
  const Case cases[] = {
      {{"README.TXT"}, {"README.TXT"}},
      {{"readme.txt"}, {"README~1.TXT"}},
      {{"Long File Name.text"}, {"LONGFI~1.TEX"}},
      {{"a.b.c"}, {"AB~1.C"}},
      {{".bashrc"}, {"BASHRC~1"}},
      {{".config.json"}, {"CONFIG~1.JSO"}},
      {{"x+y=z[1].c"}, {"X_Y_Z_~1.C"}},
      {{"caf\xC3\xA9"}, {"CAF__~1"}},
      {{"..."}, {"_~1"}},
      {{"file."}, {"FILE~1"}},
      // N counts past the names already taken, real short names included.
      {{"README~1.TXT", "readme.txt"}, {"README~1.TXT", "README~2.TXT"}},
      {{"longname1.txt", "longname2.txt", "longname3.txt"}, {"LONGNA~1.TXT", "LONGNA~2.TXT", "LONGNA~3.TXT"}},
      {{"Readme.txt", "readme.TXT", "README.TXT"}, {"README~1.TXT", "README~2.TXT", "README.TXT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(shortNamesFor(c.host), c.dos) << c.host[0];
}

TEST(ShortNamesForTest, TheNameIsCutSoThatTheNumberFits) {
  std::vector<std::string> host;
  for (int i = 0; i < 12; ++i) host.push_back("verylongname" + std::to_string(i));
  const std::vector<std::string> dos = shortNamesFor(host);
  EXPECT_EQ(dos[0], "VERYLO~1");
  EXPECT_EQ(dos[8], "VERYLO~9");
  EXPECT_EQ(dos[9], "VERYL~10");
  EXPECT_EQ(dos[11], "VERYL~12");
}

}  // namespace
}  // namespace platform::disk
