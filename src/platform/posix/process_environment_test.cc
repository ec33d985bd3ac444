/*
 * Checks how the state of the host process is turned into DOS form: the environment block with the
 * program's own path, the country record and the current directory. Two tests hand fixed input to
 * dosEnvironmentBlock and countryRecordFromLocale and compare single bytes; the others build a
 * ProcessEnvironment, which reads the live process, and compare it with /proc/self/exe, PATH or
 * the locale. PATH and the locale belong to the whole process, so a test that changes one sets it
 * again before it ends.
 */
#include "platform/posix/process_environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::posix {
namespace {

using namespace std::string_literals;

TEST(DosEnvironmentBlockTest, LaysOutVariablesCountAndOwnPathInDosForm) {
  // Each variable ends in a zero, one more zero ends the list, then come the count 1 as two bytes,
  // low byte first, and the path. Only the variable named exactly PATH is rewritten: XPATH keeps
  // its slashes and colon, and the empty part in "::" stays as ";;". The s suffix keeps the zeros
  // inside the literal.
  EXPECT_EQ(dosEnvironmentBlock({"HOME=/root", "PATH=/usr/local/bin:/usr/bin::/bin", "XPATH=/a:/b"},
                                "/opt/qlb/bin/qlb"),
            "HOME=/root\0PATH=\\usr\\local\\bin;\\usr\\bin;;\\bin\0XPATH=/a:/b\0\0\x01\0\\opt\\qlb\\bin\\qlb\0"s);
  EXPECT_EQ(dosEnvironmentBlock({}, "/qlb"), "\0\0\x01\0\\qlb\0"s) << "an empty environment still ends in two zeros";
  EXPECT_EQ(dosEnvironmentBlock({"PATH="}, ""), "PATH=\0\0\x01\0\0"s);
}

struct LocaleCase {
  std::string locale;
  std::string dateFormat;
  std::string timeFormat;
  std::string thousands;
  // 0 is month first, 1 day first and 2 year first; a format without fields is expected to give 0.
  int order;
  char dateSeparator;
  char timeSeparator;
  std::uint8_t thousandsSeparator;
};

// Short forms count as what they stand for (%D as month/day/year), and flags such as those in %-d
// or %EY are passed over. Where the text between fields is a multi-byte character, as in ja_JP,
// '-' and ':' are expected instead.
TEST(CountryRecordFromLocaleTest, TakesOrderAndSeparatorsFromTheFormats) {
  const std::vector<LocaleCase> cases = {
      {"en_US", "%m/%d/%Y", "%r", ",", 0, '/', ':', ','},
      {"de_DE", "%d.%m.%Y", "%T", ".", 1, '.', ':', '.'},
      {"sv_SE", "%Y-%m-%d", "%H:%M:%S", "\xE2\x80\xAF", 2, '-', ':', 255},
      {"fr_FR", "%d/%m/%Y", "%H:%M:%S", "\xE2\x80\xAF", 1, '/', ':', 255},
      {"en_GB", "%d/%m/%y", "%T", ",", 1, '/', ':', ','},
      {"fi_FI", "%d.%m.%Y", "%H.%M.%S", "\xC2\xA0", 1, '.', '.', 255},
      {"ja_JP", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M", ",", 2, '-', ':', ','},
      {"C", "%D", "%R", "", 0, '/', ':', ','},
      {"ISO", "%F", "%T", "'", 2, '-', ':', '\''},
      {"glibc flags", "%-d.%-m.%EY", "%OH:%OM", " ", 1, '.', ':', ' '},
      {"Latin-1 no-break space", "%e.%m.%Y", "%T", "\xA0", 1, '.', ':', 255},
      {"another separator", "%d/%m/%Y", "%T", "\xE2\x80\x99", 1, '/', ':', ' '},
      {"no fields", "", "", ",", 0, '-', ':', ','},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const CountryRecord r = countryRecordFromLocale(c.dateFormat, c.timeFormat, c.thousands);
    // The order takes two bytes, low byte first; each separator after it is one character with a
    // closing zero, which the checks at 8, 12 and 14 cover.
    EXPECT_EQ(r[0] | (r[1] << 8), c.order);
    EXPECT_EQ(r[7], c.thousandsSeparator);
    EXPECT_EQ(r[8], 0);
    EXPECT_EQ(r[11], static_cast<std::uint8_t>(c.dateSeparator));
    EXPECT_EQ(r[12], 0);
    EXPECT_EQ(r[13], static_cast<std::uint8_t>(c.timeSeparator));
    EXPECT_EQ(r[14], 0);
  }
}

TEST(ProcessEnvironmentTest, BlockEndsWithTheProgramsOwnPath) {
  ProcessEnvironment environment;
  const std::string block = environment.environmentBlock();
  std::string own = std::filesystem::read_symlink("/proc/self/exe").string();
  std::replace(own.begin(), own.end(), '/', '\\');
  const std::string tail = "\0\0\x01\0"s + own + '\0';
  // Stops here when the block is too short: the unsigned subtraction below would wrap and substr
  // would throw.
  ASSERT_GE(block.size(), tail.size());
  EXPECT_EQ(block.substr(block.size() - tail.size()), tail);
}

TEST(ProcessEnvironmentTest, PathIsGivenInDosForm) {
  const char* old = std::getenv("PATH");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("PATH", "/usr/bin:/opt/x", 1);
  const std::string block = ProcessEnvironment().environmentBlock();
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_NE(block.find("\0PATH=\\usr\\bin;\\opt\\x\0"s), std::string::npos);
}

TEST(ProcessEnvironmentTest, CurrentDirectoryIsTheHostPath) {
  EXPECT_EQ(ProcessEnvironment().currentDirectory(), std::filesystem::current_path().string());
}

// Sets the whole locale for one test and puts the old one back.
class LocaleScope {
 public:
  // A null name only asks for the current locale. The answer is copied because the next setlocale
  // call may overwrite it.
  explicit LocaleScope(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, old_.c_str()); }
  bool ok() const { return ok_; }
 private:
  std::string old_;
  bool ok_ = false;
};

TEST(ProcessEnvironmentTest, CLocalesGiveNoCountryRecord) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    LocaleScope scope(name);
    if (!scope.ok()) continue;
    // Although countryRecordFromLocale makes a record even from the C formats, ProcessEnvironment
    // is expected to give none for these locales.
    EXPECT_EQ(ProcessEnvironment().countryRecord(), std::nullopt) << name;
  }
}

TEST(ProcessEnvironmentTest, AnInstalledLocaleGivesItsRecord) {
  LocaleScope scope("de_DE.UTF-8");
  if (!scope.ok()) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  const auto record = ProcessEnvironment().countryRecord();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ((*record)[0], 1) << "day first";
  EXPECT_EQ((*record)[7], '.');
  EXPECT_EQ((*record)[11], '.');
  EXPECT_EQ((*record)[13], ':');
}

}  // namespace
}  // namespace platform::posix
