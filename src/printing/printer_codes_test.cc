#include "printing/printer_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/screen_assertions.h"
#include "platform/testing/test_platform.h"
#include "printing/code_sets.h"
#include "ui/testing/expected_color_sets.h"

namespace printing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Area = std::array<std::uint8_t, kCodeBlockSize>;
using platform::testing::KeyScriptExhausted;
using platform::testing::rowText;

constexpr std::string_view kMemoryFull = "Memory is full, operation cannot proceed";

Bytes bytesOf(std::span<const std::uint8_t> span) { return Bytes(span.begin(), span.end()); }

// A code area from 18 codes, filler after them; codes that would need more
// than 256 bytes are cut at the end of the area.
Area areaOf(const std::vector<Bytes>& codes, std::uint8_t filler = 0) {
  Bytes all;
  for (const Bytes& code : codes) {
    all.push_back(static_cast<std::uint8_t>(code.size()));
    all.insert(all.end(), code.begin(), code.end());
  }
  Area area;
  area.fill(filler);
  std::copy_n(all.begin(), std::min(all.size(), area.size()), area.begin());
  return area;
}

// Codes 1..4 of one byte each (0, 4, 170, 0) and codes 5..18 as given.
std::vector<Bytes> withNumbers(std::vector<Bytes> strings) {
  std::vector<Bytes> codes = {{0}, {4}, {170}, {0}};
  codes.insert(codes.end(), strings.begin(), strings.end());
  return codes;
}

// 14 byte codes whose sizes add up to total (each at least 0 bytes).
std::vector<Bytes> stringsTaking(std::size_t total) {
  std::vector<Bytes> strings(14);
  const std::size_t contents = total - 14;  // the length bytes take 14
  for (std::size_t i = 0; i < contents; ++i) strings[i % 14].push_back(static_cast<std::uint8_t>(i));
  return strings;
}

// An editor stand-in: records the codes in force it was opened on and
// either cancels or hands over a block with Reset = 7 7 7.
class FakeEditor final : public CustomCodesEditor {
 public:
  FakeEditor(PrinterCodes& codes, platform::Heap& heap) : codes_(codes), heap_(heap) {}
  bool editPrinterCodes() override {
    openedOn.push_back(bytesOf(codes_.codeBytes(PrinterCode::Reset)));
    if (!accept) return false;
    HeapCodeBlock block = allocateCodeBlock(heap_);
    const Area area = areaOf(withNumbers({{7, 7, 7}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}));
    std::copy(area.begin(), area.end(), block.block->begin());
    codes_.adoptCustomCodes(std::move(block));
    return true;
  }
  bool accept = false;
  std::vector<Bytes> openedOn;

 private:
  PrinterCodes& codes_;
  platform::Heap& heap_;
};

class PrinterCodesTest : public ::testing::Test {
 protected:
  PrinterCodesTest() { codes.setCodeEditor(&editor); }

  // What the codes in force hold, code by code.
  std::vector<Bytes> inForce() const {
    std::vector<Bytes> all;
    for (int code = 1; code <= kPrinterCodeCount; ++code) all.push_back(bytesOf(codes.codeBytes(printerCode(code))));
    return all;
  }
  static std::vector<Bytes> walk(const CodeBlock& block) {
    std::vector<Bytes> all;
    std::size_t at = 0;
    for (int code = 1; code <= kPrinterCodeCount; ++code) {
      all.emplace_back(block.begin() + static_cast<std::ptrdiff_t>(at + 1),
                       block.begin() + static_cast<std::ptrdiff_t>(at + 1 + block[at]));
      at += block[at] + 1u;
    }
    return all;
  }
  // Loads a custom block as the defaults reader does at start-up and puts it in force.
  void startWithCustom(const Area& area) {
    ASSERT_TRUE(codes.loadCustomCodes(1, area));
    settings.printer = 1;
    codes.activateCodeSet();
  }

  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  ui::Keyboard keyboard{screen};
  platform::DosServices dos{tp.environment, tp.clock, tp.files, tp.drives};
  messages::MessageBox box{screen, keyboard, dos, ui::testing::expectedColors(3)};
  settings::Settings settings;
  PrintEngineState engine{true};
  PrinterCodes codes{settings, engine, box, tp.heap};
  FakeEditor editor{codes, tp.heap};
};

TEST_F(PrinterCodesTest, StartsWithTheStandardModelAndThePrinterNotInitialised) {
  EXPECT_FALSE(engine.printerInitialised);
  EXPECT_EQ(settings.printer, 10);
  EXPECT_EQ(settings.port, settings::PrinterPort::Lpt1);
  EXPECT_EQ(inForce(), walk(builtInCodeSet(7)));
  EXPECT_EQ(codes.customCodes(), nullptr);
  // The offsets of the length bytes of set 7: numbers at 0, 2, 4, 6; Reset
  // (17 bytes) at 8, New line at 26, ...
  EXPECT_EQ(codes.codeOffsets()[0], 0u);
  EXPECT_EQ(codes.codeOffsets()[4], 8u);
  EXPECT_EQ(codes.codeOffsets()[5], 26u);
  EXPECT_EQ(codes.codeOffsets()[17], 59u);  // the last, empty code ends the 60-byte block
}

TEST_F(PrinterCodesTest, ModelsThatShareASetGiveTheSameCodes) {
  struct Pair {
    int first;
    int second;
    const char* names;
  };
  for (const Pair& pair : {Pair{9, 10, "IBM Graphics / IBM Proprinter"}, Pair{4, 11, "Dataproducts 8050 / IDS Prism"},
                           Pair{6, 16, "Epson EX,FX,JX,LX,RX / Panasonics"}}) {
    SCOPED_TRACE(pair.names);
    ASSERT_TRUE(codes.selectPrinter(pair.first));
    const std::vector<Bytes> first = inForce();
    ASSERT_TRUE(codes.selectPrinter(pair.second));
    EXPECT_EQ(inForce(), first);
  }
  // Codes 17 and 18 are empty in every set but the one of model 8.
  for (int model = 2; model <= 18; ++model) {
    ASSERT_TRUE(codes.selectPrinter(model));
    EXPECT_EQ(codes.codeBytes(PrinterCode::EndLabel525).empty(), model != 8) << "model " << model;
    EXPECT_EQ(codes.codeBytes(PrinterCode::EndLabel35).empty(), model != 8) << "model " << model;
  }
}

TEST_F(PrinterCodesTest, ChoosingAModelOrAPortForgetsThePrinterInitialisation) {
  engine.printerInitialised = true;
  EXPECT_TRUE(codes.selectPrinter(5));
  EXPECT_FALSE(engine.printerInitialised);
  EXPECT_EQ(settings.printer, 5);
  EXPECT_EQ(codes.codeValue(PrinterCode::InitDelay), 3);
  EXPECT_EQ(codes.codeValue(PrinterCode::CompressedCpi), 171);

  engine.printerInitialised = true;
  EXPECT_TRUE(codes.selectPrinter(5));  // the model already in force: all again
  EXPECT_FALSE(engine.printerInitialised);

  engine.printerInitialised = true;
  codes.selectPort(4);
  EXPECT_FALSE(engine.printerInitialised);
  EXPECT_EQ(settings.port, settings::PrinterPort::Com1);
  EXPECT_EQ(portDevice(settings.port), (PortDevice{PortKind::Serial, 0}));
  EXPECT_EQ(portDevice(settings::PrinterPort::Lpt3), (PortDevice{PortKind::Parallel, 2}));

  // Numbers outside the lists change nothing.
  engine.printerInitialised = true;
  EXPECT_FALSE(codes.selectPrinter(0));
  EXPECT_FALSE(codes.selectPrinter(19));
  codes.selectPort(0);
  codes.selectPort(6);
  EXPECT_TRUE(engine.printerInitialised);
  EXPECT_EQ(settings.printer, 5);
  EXPECT_EQ(settings.port, settings::PrinterPort::Com1);
}

struct LoadCase {
  const char* what;
  Area area;
  bool accepted;
};

TEST_F(PrinterCodesTest, LoadCustomCodesAcceptsAndRefuses) {
  const std::vector<Bytes> empties(14);
  std::vector<Bytes> twoByteCpi = withNumbers(empties);
  twoByteCpi[2] = {170, 0};
  std::vector<Bytes> emptyIndent = withNumbers(empties);
  emptyIndent[0] = {};
  std::vector<Bytes> numbersOnly = withNumbers(empties);

  // Codes 5 to 17 fill the area to its end; code 18's length byte falls outside.
  std::vector<Bytes> lastOutside(14);
  for (std::size_t i = 0; i < 256 - 8 - 13; ++i) lastOutside[i % 13].push_back(1);

  const std::vector<LoadCase> cases = {
      {"18 codes in 22 bytes", areaOf(numbersOnly, 0xEE), true},
      {"exactly 256 bytes", areaOf(withNumbers(stringsTaking(256 - 8))), true},
      {"257 bytes, code 18 reaching past the end", areaOf(withNumbers(stringsTaking(256 - 8 + 1))), false},
      {"257 bytes, code 18's length byte outside", areaOf(withNumbers(lastOutside)), false},
      {"code 3 of two bytes", areaOf(twoByteCpi), false},
      {"code 1 empty", areaOf(emptyIndent), false},
      {"all zero", Area{}, false},
      {"code 5 of 240 bytes and code 6 of 255", areaOf(withNumbers({Bytes(240, 1)}), 0xFF), false},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    PrinterCodes fresh{settings, engine, box, tp.heap};
    EXPECT_EQ(fresh.loadCustomCodes(1, c.area), c.accepted);
    EXPECT_EQ(fresh.customCodes() != nullptr, c.accepted);
    if (c.accepted) {
      // The bytes used are taken over; what follows them is not.
      const std::size_t used = usedBytes(c.area);
      const CodeBlock& block = *fresh.customCodes();
      EXPECT_TRUE(std::equal(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(used), c.area.begin()));
      EXPECT_TRUE(std::all_of(block.begin() + static_cast<std::ptrdiff_t>(used), block.end(),
                              [](std::uint8_t b) { return b == 0; }));
    }
    // Any other printer number takes nothing and succeeds.
    EXPECT_TRUE(fresh.loadCustomCodes(10, c.area));
  }
  EXPECT_EQ(tp.heap.used(), 0u);
  EXPECT_FALSE(box.errorShown);
}

TEST_F(PrinterCodesTest, LoadedCustomCodesComeIntoForceAndAreStored) {
  const std::vector<Bytes> custom =
      withNumbers({{27, 64}, {13, 10}, {}, {1, 2, 3}, {}, {}, {18}, {15}, {}, {}, {}, {}, {12}, {}});
  startWithCustom(areaOf(custom));
  EXPECT_EQ(inForce(), custom);
  EXPECT_EQ(codes.codeValue(PrinterCode::CompressedCpi), 170);

  Area stored{};
  codes.storeCustomCodes(stored);
  EXPECT_EQ(stored, areaOf(custom));

  // Another model discards the block; what is stored then stays zero.
  ASSERT_TRUE(codes.selectPrinter(3));
  EXPECT_EQ(codes.customCodes(), nullptr);
  EXPECT_EQ(tp.heap.used(), 0u);
  Area after{};
  codes.storeCustomCodes(after);
  EXPECT_EQ(after, Area{});
}

TEST_F(PrinterCodesTest, NoMemoryForTheCustomBlock) {
  const Area area = areaOf(withNumbers(std::vector<Bytes>(14)));
  tp.heap.setBudget(kCodeBlockSize - 1);

  // The message the user sees (the box finds no room either and uses row 25).
  EXPECT_THROW(codes.loadCustomCodes(1, area), KeyScriptExhausted);
  EXPECT_NE(rowText(tp.presenter.shown().cells, 25, 1, 80).find(kMemoryFull), std::string::npos);

  tp.keys.add(platform::PcKey{27, 0}, tp.clock.elapsedMs() + 10);  // Esc, once the box is up
  EXPECT_FALSE(codes.loadCustomCodes(1, area));
  EXPECT_FALSE(box.errorShown);  // the reader carries on to report the file
  EXPECT_EQ(codes.customCodes(), nullptr);
  EXPECT_EQ(tp.heap.used(), 0u);
}

TEST_F(PrinterCodesTest, ChoosingAnotherModelDiscardsTheCustomCodes) {
  startWithCustom(areaOf(withNumbers({{9, 9}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}})));
  ASSERT_TRUE(codes.selectPrinter(2));
  EXPECT_EQ(codes.customCodes(), nullptr);
  // Choosing the configured printer again opens the editor on model 2's codes.
  ASSERT_FALSE(codes.selectPrinter(1));
  ASSERT_EQ(editor.openedOn.size(), 1u);
  EXPECT_EQ(editor.openedOn[0], (Bytes{0x1B, 0x63, 0x1B, 0x6C, 0x30}));
}

TEST_F(PrinterCodesTest, CancellingTheEditorChangesNothing) {
  ASSERT_TRUE(codes.selectPrinter(13));
  engine.printerInitialised = true;
  const std::vector<Bytes> before = inForce();
  EXPECT_FALSE(codes.selectPrinter(1));
  EXPECT_EQ(settings.printer, 13);
  EXPECT_EQ(inForce(), before);
  EXPECT_TRUE(engine.printerInitialised);

  codes.setCodeEditor(nullptr);
  EXPECT_FALSE(codes.selectPrinter(1));
  EXPECT_EQ(settings.printer, 13);
}

TEST_F(PrinterCodesTest, AcceptingTheEditorPutsItsBlockInForce) {
  editor.accept = true;
  engine.printerInitialised = true;
  ASSERT_TRUE(codes.selectPrinter(1));
  EXPECT_EQ(settings.printer, 1);
  EXPECT_FALSE(engine.printerInitialised);
  EXPECT_EQ(bytesOf(codes.codeBytes(PrinterCode::Reset)), (Bytes{7, 7, 7}));
  EXPECT_EQ(tp.heap.used(), kCodeBlockSize);

  // Accepting again replaces the old block rather than keeping both.
  ASSERT_TRUE(codes.selectPrinter(1));
  EXPECT_EQ(tp.heap.used(), kCodeBlockSize);
  ASSERT_EQ(editor.openedOn.size(), 2u);
  EXPECT_EQ(editor.openedOn[1], (Bytes{7, 7, 7}));
}

TEST_F(PrinterCodesTest, ReleasingTheBlockInForceFallsBackToTheStandardCodes) {
  startWithCustom(areaOf(withNumbers({{1}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}})));
  codes.releaseCustomCodes();
  EXPECT_EQ(codes.customCodes(), nullptr);
  EXPECT_EQ(inForce(), walk(builtInCodeSet(7)));
}

}  // namespace
}  // namespace printing
