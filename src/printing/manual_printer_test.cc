#include "printing/manual_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/disk_catalog.h"
#include "catalog/disk_reader.h"
#include "platform/testing/temp_directory.h"
#include "printing/print_engine_fixture.h"
#include "ui/key_codes.h"

namespace printing {
namespace {

// "IBM Proprinter": Reset, TenCpi, SixLpi as the code table gives them.
using namespace std::string_literals;
const std::string kStart =
    "\x1B\x35\x00\x0D\x12\x14\x1B\x46\x1B\x48\x1B\x54\x1B\x2D\x00\x1B\x36"  // Reset
    "\x12"                                                                      // TenCpi
    "\x1B\x33\x24"s;                                                            // SixLpi

struct ManualFixture : testing::EngineFixture {
  // A manual of lines "line 1" .. "line n" beside the program "qlb".
  void writeManual(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\n";
    dir.write("qlb.prn", text);
  }
  // What the printer should receive for lines first..last.
  static std::string sent(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += "line " + std::to_string(i) + "\r\n";
    return out;
  }
  std::string output() { return printer().outputText(); }

  platform::testing::TempDirectory dir;
  std::string programPath = dir.file("qlb");
  catalog::DiskCatalog catalog;
  catalog::DiskReader reader{dos, tp.heap, box, catalog, settings};
  ManualPrinter manual{engine, dos, box, reader, programPath};
};

TEST(PrintManual, EveryLineThenNewLineAfterTheStartCodes) {
  ManualFixture f;
  f.writeManual(150);
  f.manual.printManual();
  EXPECT_EQ(f.output(), kStart + ManualFixture::sent(1, 150));
  EXPECT_EQ(f.manual.manualFileName(), f.dir.file("qlb.prn"));
  EXPECT_EQ(f.printer().jobsEnded(), 1);
  EXPECT_FALSE(f.box.errorShown);
}

TEST(PrintManual, LongLinesAreCutAtEighty) {
  ManualFixture f;
  f.dir.write("qlb.prn", std::string(100, 'x') + "\r\nshort\r\n");
  f.manual.printManual();
  EXPECT_EQ(f.output(), kStart + std::string(80, 'x') + "\r\nshort\r\n");
}

// 150 lines are pages of 66, 66 and 18 lines; a failure on page 1
// answered with a page number prints from the top again, sending only
// the lines of that page on; a page beyond the end prints nothing more.
TEST(PrintManual, RestartAtAPage) {
  struct Case {
    std::vector<std::uint16_t> answer;
    std::string after;
  };
  const auto ch = ui::charKey;
  const std::vector<Case> cases = {
      {{ch('3'), ui::kEnter}, kStart + ManualFixture::sent(133, 150)},
      {{ch('2'), ui::kEnter}, kStart + ManualFixture::sent(67, 150)},
      {{ch('1'), ch('0'), ch('0'), ui::kEnter}, kStart},
      {{ch('1'), ch('0'), ch('1'), ui::kEnter, ui::kEsc}, ""},  // refused, then Esc
      {{ui::kEsc}, ""},
  };
  for (const Case& c : cases) {
    ManualFixture f;
    f.writeManual(150);
    const std::size_t failAt = kStart.size() + ManualFixture::sent(1, 10).size();
    f.printer().onByte([&](std::size_t count, std::uint8_t) {
      if (count == failAt) f.printer().scriptStatus({0xB0});
    });
    std::uint64_t at = 10;
    for (std::uint16_t key : c.answer) f.typeAt(at += 10, key);
    f.manual.printManual();
    EXPECT_EQ(f.output(), kStart + ManualFixture::sent(1, 10) + c.after);
    EXPECT_EQ(f.state.highestNumber, kHighestManualPage);
    EXPECT_EQ(f.printer().jobsEnded(), 1);
  }
}

TEST(PrintManual, NoProgramPathSaysNoManualFile) {
  ManualFixture f;
  f.programPath.clear();
  f.typeAt(10, ui::kEnter);
  f.manual.printManual();
  EXPECT_TRUE(f.box.errorShown);
  EXPECT_EQ(f.printer().jobsStarted(), 0) << "no print window";
  EXPECT_EQ(f.output(), "");
}

TEST(PrintManual, AMissingManualFileShowsItsErrorText) {
  ManualFixture f;
  f.typeAt(10, ui::kEnter);
  f.manual.printManual();
  EXPECT_TRUE(f.box.errorShown);
  EXPECT_EQ(f.box.lastIoError, 2) << "File not found";
  EXPECT_EQ(f.printer().jobsStarted(), 0);
}

}  // namespace
}  // namespace printing
