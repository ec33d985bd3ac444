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
      {"CAF\xC3\x89", false}, {"A;B", false},        {"A\x7F", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(isShortName(name), valid) << name;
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
      {{"caf\xC3\xA9"}, {"CAF__~#"}},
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
