/*
 * Checks errorText from both sides: the exact text of each code in the table, and the numbered
 * fallback for codes outside it.
 */
#include "messages/error_texts.h"

#include <gtest/gtest.h>

#include <vector>

namespace messages {
namespace {

// The expected texts are written out again here, so a changed text or a dropped row in the table
// shows up as a failure.
TEST(ErrorTextsTest, EveryCodeOfTheTable) {
  struct Case {
    std::uint16_t code;
    const char* text;
  };
  const std::vector<Case> cases = {
      {2, "File not found"},
      {3, "Path not found"},
      {5, "File access denied"},
      {100, "Disk read error"},
      {101, "Disk write error"},
      {150, "Disk is write-protected"},
      {151, "Unknown unit"},
      {152, "Drive not ready"},
      {153, "Unknown command"},
      {154, "CRC error in data"},
      {155, "Bad drive request structure length"},
      {156, "Disk seek error"},
      {157, "Unknown media type"},
      {158, "Sector not found"},
      {159, "Printer out of paper"},
      {160, "Device write fault"},
      {161, "Device read fault"},
      {162, "Hardware failure"},
  };
  // One side is a std::string, so characters are compared, not pointers; the streamed code names
  // the failing row, as the loop goes on after a mismatch.
  for (const Case& c : cases) EXPECT_EQ(errorText(c.code), c.text) << c.code;
}

TEST(ErrorTextsTest, AnyOtherCodeIsARuntimeErrorNumber) {
  struct Case {
    std::uint16_t code;
    const char* text;
  };
  // Mostly the neighbours of the table's groups: 1 and 4 around 2-3, 99 and 102 around 100-101,
  // 149 and 163 around 150-162; 65535 is the largest 16-bit code.
  const std::vector<Case> cases = {
      {0, "Runtime Error # 0"},     {1, "Runtime Error # 1"},     {4, "Runtime Error # 4"},
      {6, "Runtime Error # 6"},     {99, "Runtime Error # 99"},   {102, "Runtime Error # 102"},
      {149, "Runtime Error # 149"}, {163, "Runtime Error # 163"}, {202, "Runtime Error # 202"},
      {65535, "Runtime Error # 65535"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace messages
