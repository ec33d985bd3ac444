#include "commands/option_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace commands {
namespace {

// Code page 437 bytes are written from the PC character set's chart:
// é 0x82, É 0x90, ä 0x84, ß 0xE1, £ 0x9C, ½ 0xAB, ─ 0xC4, µ 0xE6.
TEST(OptionTextTest, UnicodeBecomesCodePage437) {
  struct Case {
    std::string utf8;
    std::string cp437;
  };
  const std::vector<Case> cases = {
      {"PLAIN ASCII 123", "PLAIN ASCII 123"},
      {"Café", "Caf\x82"},
      {"ÉCOLE", "\x90" "COLE"},
      {"Größe", "Gr\x94\xE1" "e"},
      {"£½─µ", "\x9C\xAB\xC4\xE6"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string cp437 = "left over";
    std::string problem;
    ASSERT_TRUE(cp437FromUtf8(c.utf8, cp437, problem)) << c.utf8 << ": " << problem;
    EXPECT_EQ(cp437, c.cp437) << c.utf8;
  }
  std::string thirteen;
  std::string problem;
  ASSERT_TRUE(cp437FromUtf8("ÉÉÉÉÉÉÉÉÉÉÉÉÉ", thirteen, problem));
  EXPECT_EQ(thirteen, std::string(13, '\x90')) << "one byte a character";
}

TEST(OptionTextTest, WhatCodePage437LacksIsNamed) {
  struct Case {
    std::string utf8;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"5 €", "'€' (U+20AC) is not in code page 437"},
      {"日本", "'日' (U+65E5) is not in code page 437"},
      {"smile ☺", "'☺' (U+263A) is not in code page 437"},  // a glyph of control code 1
      {"tab\there", "U+0009 is not in code page 437"},
      {"bad \xC3", "is not UTF-8 text"},
      {"\xC0\xAF", "is not UTF-8 text"},  // an overlong '/'
      {"\xED\xA0\x80", "is not UTF-8 text"},  // a surrogate
  };
  for (const Case& c : cases) {
    std::string cp437 = "kept";
    std::string problem;
    EXPECT_FALSE(cp437FromUtf8(c.utf8, cp437, problem)) << c.utf8;
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(cp437, "kept") << "nothing is written on failure";
  }
}

}  // namespace
}  // namespace commands
