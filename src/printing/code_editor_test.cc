#include "printing/code_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/testing/message_rig.h"
#include "platform/testing/screen_assertions.h"
#include "ui/key_codes.h"

namespace printing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::CellGrid;
using platform::testing::KeyScriptExhausted;
using platform::testing::rowShows;
using platform::testing::rowText;
using platform::testing::sameCells;

constexpr std::string_view kMemoryFull = "Memory is full, operation cannot proceed";

// Every built-in set gives the form (colour 4) and its fields (colour 6)
// the same attribute; this set tells all ten apart, so a field drawn in the
// form's colour shows.
const ui::ColorSet kColors{{0x10, 0x21, 0x32, 0x43, 0x1E, 0x65, 0x2F, 0x4E, 0x18, 0x47}};
constexpr std::uint8_t kForm = 0x1E;
constexpr std::uint8_t kField = 0x2F;
constexpr std::uint8_t kEditing = 0x4E;
constexpr std::uint8_t kPattern = 0x07;

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  out.resize(width, ' ');
  return out;
}

// -- codeText ---------------------------------------------------------------

TEST(CodeText, DecimalValuesThatFitInSixtyOneColumns) {
  struct Case {
    const char* what;
    Bytes values;
    std::string text;
  };
  std::string thirtyOnes;
  for (int i = 0; i < 31; ++i) thirtyOnes += i == 0 ? "1" : " 1";
  const std::string fifteenMax = "255 255 255 255 255 255 255 255 255 255 255 255 255 255 255";
  const std::vector<Case> cases = {
      {"empty code", {}, ""},
      {"one zero", {0}, "0"},
      {"no leading zeros", {7, 27, 100, 255}, "7 27 100 255"},
      {"IBM Proprinter's reset",
       {0x1B, 0x35, 0x00, 0x0D, 0x12, 0x14, 0x1B, 0x46, 0x1B, 0x48, 0x1B, 0x54, 0x1B, 0x2D, 0x00, 0x1B, 0x36},
       "27 53 0 13 18 20 27 70 27 72 27 84 27 45 0 27 54"},
      {"exactly 61 characters", Bytes(31, 1), thirtyOnes},
      {"the 32nd value would make 63", Bytes(32, 1), thirtyOnes},
      {"15 of 255 take 59; the 16th would need 63", Bytes(16, 255), fifteenMax},
      {"a value that does not fit leaves out the small ones after it",
       [] {
         Bytes v(15, 255);
         v.push_back(200);
         v.push_back(1);
         return v;
       }(),
       fifteenMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(codeText(c.values), padded(c.text, 61));
  }
}

// -- parseCodeText ----------------------------------------------------------

struct ParseCase {
  int code;
  const char* text;
  CodeTextResult result;
  Bytes values;  // stored after the length byte when accepted
};

TEST(ParseCodeText, NumbersAndTheirMessages) {
  using R = CodeTextResult;
  const std::vector<ParseCase> cases = {
      {5, "", R::Accepted, {}},
      {5, "   ", R::Accepted, {}},
      {5, "27 64", R::Accepted, {27, 64}},
      {5, "  27    64  ", R::Accepted, {27, 64}},
      {5, "$1B 64", R::Accepted, {27, 64}},
      {5, "$ff $0A", R::Accepted, {255, 10}},
      {5, "+7", R::Accepted, {7}},
      {5, "-0 007", R::Accepted, {0, 7}},
      {5, "255", R::Accepted, {255}},
      {5, "256", R::InvalidNumber, {}},
      {5, "-1", R::InvalidNumber, {}},
      {5, "$100", R::InvalidNumber, {}},
      {5, "99999", R::InvalidNumber, {}},
      {5, "12a", R::InvalidNumber, {}},
      {5, "1,2", R::InvalidNumber, {}},
      {5, "$", R::InvalidNumber, {}},
      {5, "+", R::InvalidNumber, {}},
      {5, "-$1", R::InvalidNumber, {}},
      {5, "$+1", R::InvalidNumber, {}},
      {5, "1 2 x", R::InvalidNumber, {}},
      {18, "1 2 3 4 5 6 7 8 9 10", R::Accepted, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {1, "0", R::Accepted, {0}},
      {3, "171", R::Accepted, {171}},
      {4, " $3 ", R::Accepted, {3}},
      {1, "", R::RequiresOneValue, {}},
      {2, "1 2", R::RequiresOneValue, {}},
      {4, "x", R::InvalidNumber, {}},  // the number is read before the count is checked
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " \"" + c.text + "\"");
    CodeBlock block{};
    int checking = 0;
    EXPECT_EQ(parseCodeText(c.code, c.text, checking, block), c.result);
    EXPECT_EQ(checking, 0);
    EXPECT_EQ(block, CodeBlock{}) << "checking writes nothing";

    int storing = 10;
    const CodeTextResult stored = parseCodeText(c.code, c.text, storing, block);
    EXPECT_EQ(stored, c.result);
    if (c.result == R::Accepted) {
      EXPECT_EQ(block[9], c.values.size()) << "length byte at position 10";
      EXPECT_EQ(Bytes(block.begin() + 10, block.begin() + 10 + static_cast<std::ptrdiff_t>(c.values.size())), c.values);
      EXPECT_EQ(storing, 10 + static_cast<int>(c.values.size()) + 1);
    }
  }
  EXPECT_EQ(codeTextMessage(R::InvalidNumber), "Invalid number");
  EXPECT_EQ(codeTextMessage(R::RequiresOneValue), "Requires exactly one value");
  EXPECT_EQ(codeTextMessage(R::TooMuchData), "Too much data");
}

TEST(ParseCodeText, TheBlockEndsAtPosition256) {
  struct Case {
    int storePosition;
    const char* text;
    CodeTextResult result;
    int after;
  };
  using R = CodeTextResult;
  for (const Case& c : {Case{255, "9", R::Accepted, 257}, Case{256, "", R::Accepted, 257},
                        Case{256, "9", R::TooMuchData, 256}, Case{257, "", R::TooMuchData, 257},
                        Case{250, "1 2 3 4 5 6 7", R::TooMuchData, 250}, Case{250, "1 2 3 4 5 6", R::Accepted, 257}}) {
    SCOPED_TRACE(std::to_string(c.storePosition) + " \"" + c.text + "\"");
    CodeBlock block{};
    int position = c.storePosition;
    EXPECT_EQ(parseCodeText(5, c.text, position, block), c.result);
    EXPECT_EQ(position, c.after);
  }
}

// -- the form ---------------------------------------------------------------

// A help viewer stand-in that records its topics and reads one key.
class FakeHelp final : public messages::HelpOpener {
 public:
  explicit FakeHelp(ui::Keyboard& keyboard) : keyboard_(keyboard) {}
  bool helpActive() const override { return false; }
  void showHelp(std::string_view topic) override {
    topics.emplace_back(topic);
    keyboard_.getKey();
  }
  std::vector<std::string> topics;

 private:
  ui::Keyboard& keyboard_;
};

class CodeEditorTest : public ::testing::Test, protected messages::testing::ScreenRig {
 protected:
  void SetUp() override {
    paint();
    before = screen.image().cells;
    codes.setCodeEditor(&editor);
  }
  void paint() {
    for (int row = 1; row <= 25; ++row)
      screen.fastWrite(std::string(80, static_cast<char>('a' + row)), row, 1, kPattern);
  }

  // Keys typed one after another, each a moment after the last, so a message
  // box that throws away keys already typed finds none of them waiting.
  void press(std::initializer_list<std::uint16_t> keys) {
    for (std::uint16_t key : keys) {
      at += 10;
      tp.keys.add(key >= 256 ? platform::PcKey{static_cast<std::uint8_t>(key - 256), 0}
                             : platform::PcKey{0, static_cast<std::uint8_t>(key)},
                  at);
    }
  }
  void typeText(std::string_view text) {
    for (char c : text) press({ui::charKey(c)});
  }
  // Runs the form until the key script runs out and answers what was shown
  // then. The run ends there, so the screen is painted afresh behind it.
  CellGrid shownWhenKeysRunOut() {
    EXPECT_THROW(editor.editPrinterCodes(), KeyScriptExhausted);
    paint();
    return tp.presenter.shown().cells;
  }
  std::vector<Bytes> inForce() const {
    std::vector<Bytes> all;
    for (int code = 1; code <= 18; ++code) {
      const auto bytes = codes.codeBytes(printerCode(code));
      all.emplace_back(bytes.begin(), bytes.end());
    }
    return all;
  }
  // Field i's text on screen and the attribute of its first cell.
  static std::string fieldText(const CellGrid& grid, int field) { return rowText(grid, field + 4, 19, 79); }
  static std::uint8_t fieldAttr(const CellGrid& grid, int field) { return grid.at(field + 4, 19).attribute; }

  messages::MessageBox box{screen, keyboard, dos, kColors};
  settings::Settings settings;
  PrintEngineState engine;
  PrinterCodes codes{settings, engine, box, tp.heap};
  CodeEditor editor{screen, keyboard, lineEditor, kColors, box, tp.heap, codes};
  FakeHelp help{keyboard};
  CellGrid before;
  std::uint64_t at = 0;
};

TEST_F(CodeEditorTest, FormDrawnCellByCell) {
  // The codes of the standard model, IBM Proprinter, in decimal.
  const std::vector<std::string> labels = {"Indent (5\xAC\")",
                                           "Indent (3\xAB\")",
                                           "Compressed # CPI",
                                           "Initialize delay",
                                           "Reset",
                                           "New line",
                                           "Eight LPI",
                                           "Tiny line feed",
                                           "Short line feed",
                                           "Six LPI",
                                           "Ten CPI",
                                           "Compressed on",
                                           "Underlines on",
                                           "Underlines off",
                                           "Enhanced on",
                                           "Letter quality",
                                           "End of 5\xAC\" label",
                                           "End of 3\xAB\" label"};
  const std::vector<std::string> values = {"0",
                                           "4",
                                           "171",
                                           "0",
                                           "27 53 0 13 18 20 27 70 27 72 27 84 27 45 0 27 54",
                                           "13 10",
                                           "27 48",
                                           "27 51 4 10",
                                           "27 51 19 10",
                                           "27 51 36",
                                           "18",
                                           "15",
                                           "",
                                           "",
                                           "27 71",
                                           "27 71",
                                           "",
                                           ""};
  CellGrid expected = before;
  auto put = [&](int row, int column, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
      expected.at(row, column + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), attr};
  };
  put(2, 1, "\xD5" + std::string(78, '\xCD') + "\xB8", kForm);
  for (int row = 3; row <= 23; ++row) {
    put(row, 1, "\xB3", kForm);
    put(row, 80, "\xB3", kForm);
  }
  put(24, 1, "\xD4" + std::string(78, '\xCD') + "\xBE", kForm);
  put(3, 2, std::string(27, ' ') + "Customize printer codes" + std::string(28, ' '), kForm);
  put(4, 1, "\xC6" + std::string(78, '\xCD') + "\xB5", kForm);
  for (int code = 1; code <= 18; ++code) {
    put(code + 4, 2, padded(labels[static_cast<std::size_t>(code - 1)], 17), kForm);
    put(code + 4, 19, padded(values[static_cast<std::size_t>(code - 1)], 61), code == 1 ? kEditing : kField);
  }
  put(23, 2, std::string(22, ' ') + "<Esc> - Cancel      <F10> - Accept" + std::string(22, ' '), kForm);

  const CellGrid shown = shownWhenKeysRunOut();
  EXPECT_TRUE(sameCells(shown, expected));
  EXPECT_EQ(fieldText(shown, 5).size(), 61u);
  EXPECT_EQ(tp.presenter.shown().cursorShape, platform::CursorShape::Block);
  EXPECT_EQ(tp.presenter.shown().cursorRow, 5);
  EXPECT_EQ(tp.presenter.shown().cursorColumn, 19);
}

TEST_F(CodeEditorTest, EscAfterEditingChangesNothingAndPutsTheScreenBack) {
  ASSERT_TRUE(codes.selectPrinter(8));
  engine.printerInitialised = true;
  const std::vector<Bytes> codesBefore = inForce();
  press({ui::kDown, ui::kDown, ui::kDown, ui::kDown, ui::kCtrlY});
  typeText("1 2 3");
  press({ui::kDown, ui::kEsc});
  EXPECT_FALSE(codes.selectPrinter(1));
  EXPECT_EQ(settings.printer, 8);
  EXPECT_EQ(inForce(), codesBefore);
  EXPECT_EQ(codes.customCodes(), nullptr);
  EXPECT_TRUE(engine.printerInitialised);
  EXPECT_TRUE(sameCells(screen.image().cells, before));
  EXPECT_EQ(tp.heap.used(), 0u);
}

TEST_F(CodeEditorTest, HexadecimalStaysAsTypedAndIsStoredAsBytes) {
  engine.printerInitialised = true;
  press({ui::kDown, ui::kDown, ui::kDown, ui::kDown, ui::kCtrlY});
  typeText("$1B 64");
  press({ui::kDown});
  const CellGrid typed = shownWhenKeysRunOut();
  EXPECT_EQ(fieldText(typed, 5), padded("$1B 64", 61));
  EXPECT_EQ(fieldAttr(typed, 5), kField);
  EXPECT_EQ(fieldAttr(typed, 6), kEditing);
  EXPECT_EQ(tp.heap.used(), 0u) << "the block and the saved screen went with the unwinding";

  press({ui::kDown, ui::kDown, ui::kDown, ui::kDown, ui::kCtrlY});
  typeText("$1B 64");
  press({ui::kF10});
  ASSERT_TRUE(codes.selectPrinter(1));
  EXPECT_EQ(settings.printer, 1);
  EXPECT_FALSE(engine.printerInitialised);
  ASSERT_NE(codes.customCodes(), nullptr);
  std::vector<Bytes> expected = {
      {0},  {4}, {171}, {0},      {27, 64}, {13, 10}, {27, 48}, {27, 51, 4, 10}, {27, 51, 19, 10}, {27, 51, 36}, {18},
      {15}, {},  {},    {27, 71}, {27, 71}, {},       {}};
  EXPECT_EQ(inForce(), expected);
  EXPECT_TRUE(sameCells(screen.image().cells, before));
  EXPECT_EQ(tp.heap.used(), kCodeBlockSize) << "only the new custom block stays";

  // Opening again shows the stored values in decimal.
  EXPECT_EQ(fieldText(shownWhenKeysRunOut(), 5), padded("27 64", 61));
}

TEST_F(CodeEditorTest, EachMessageKeepsTheFieldCurrentAsTyped) {
  struct Case {
    int field;
    const char* text;
    std::string_view message;
  };
  for (const Case& c : {Case{5, "256", "Invalid number"}, Case{6, "-1", "Invalid number"},
                        Case{1, "", "Requires exactly one value"}, Case{2, "1 2", "Requires exactly one value"}}) {
    SCOPED_TRACE(std::string(c.text) + " in field " + std::to_string(c.field));
    for (int f = 1; f < c.field; ++f) press({ui::kDown});
    press({ui::kCtrlY});
    typeText(c.text);
    press({ui::kEnter});
    const CellGrid boxShown = shownWhenKeysRunOut();
    EXPECT_NE(rowText(boxShown, 21, 1, 80).find(c.message), std::string::npos);

    for (int f = 1; f < c.field; ++f) press({ui::kDown});
    press({ui::kCtrlY});
    typeText(c.text);
    press({ui::kEnter, ui::kEsc});  // the Esc closes the box; the form then waits
    const CellGrid after = shownWhenKeysRunOut();
    EXPECT_EQ(fieldText(after, c.field), padded(c.text, 61));
    EXPECT_EQ(fieldAttr(after, c.field), kEditing);
    EXPECT_EQ(tp.presenter.shown().cursorRow, c.field + 4);
    EXPECT_EQ(tp.presenter.shown().cursorColumn, 19 + static_cast<int>(std::string_view(c.text).size()));
  }
}

TEST_F(CodeEditorTest, MovingBetweenFields) {
  // Up on field 1 goes to field 18, the cursor column kept.
  press({ui::kRight, ui::kRight, ui::kUp});
  CellGrid shown = shownWhenKeysRunOut();
  EXPECT_EQ(fieldAttr(shown, 18), kEditing);
  EXPECT_EQ(fieldAttr(shown, 1), kField);
  EXPECT_EQ(tp.presenter.shown().cursorRow, 22);
  EXPECT_EQ(tp.presenter.shown().cursorColumn, 21);

  // Enter on field 18 goes to field 1 at the field's start.
  press({ui::kUp, ui::kRight, ui::kRight, ui::kEnter});
  shown = shownWhenKeysRunOut();
  EXPECT_EQ(fieldAttr(shown, 1), kEditing);
  EXPECT_EQ(fieldAttr(shown, 18), kField);
  EXPECT_EQ(tp.presenter.shown().cursorRow, 5);
  EXPECT_EQ(tp.presenter.shown().cursorColumn, 19);

  // Down keeps the column; typing past the end leaves the field as Enter does.
  press({ui::kRight, ui::kRight, ui::kRight, ui::kDown});
  shown = shownWhenKeysRunOut();
  EXPECT_EQ(tp.presenter.shown().cursorRow, 6);
  EXPECT_EQ(tp.presenter.shown().cursorColumn, 22);

  press({ui::kDown, ui::kDown, ui::kDown, ui::kDown, ui::kCtrlY});
  typeText("1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9 1 2 3 9");
  shown = shownWhenKeysRunOut();
  EXPECT_EQ(fieldAttr(shown, 5), kField);
  EXPECT_EQ(fieldAttr(shown, 6), kEditing);
  EXPECT_EQ(tp.presenter.shown().cursorColumn, 19);
}

TEST_F(CodeEditorTest, ValuesThatDoNotFitAreLeftOutAndNotKept) {
  Bytes longReset(20, 255);
  std::array<std::uint8_t, kCodeBlockSize> area{};
  std::size_t i = 0;
  for (std::uint8_t n : Bytes{0, 4, 170, 0}) {
    area[i++] = 1;
    area[i++] = n;
  }
  area[i++] = 20;
  for (std::uint8_t b : longReset) area[i++] = b;
  ASSERT_TRUE(codes.loadCustomCodes(1, area));
  settings.printer = 1;
  codes.activateCodeSet();
  ASSERT_EQ(codes.codeBytes(PrinterCode::Reset).size(), 20u);

  press({ui::kF10});
  ASSERT_TRUE(codes.selectPrinter(1));
  EXPECT_EQ(codes.codeBytes(PrinterCode::Reset).size(), 15u);
  EXPECT_EQ(tp.heap.used(), kCodeBlockSize) << "the old custom block was released";
}

TEST_F(CodeEditorTest, TooMuchDataOnF10MakesTheFailingFieldCurrent) {
  // Codes 5 to 18 of 18 values each take 14 x 19 bytes after the 8 of the
  // numbers: code 18's values would start at position 257.
  std::string eighteen;
  for (int v = 0; v < 18; ++v) eighteen += v == 0 ? "99" : " 99";
  for (int f = 1; f <= 4; ++f) press({ui::kDown});
  for (int f = 5; f <= 18; ++f) {
    press({ui::kCtrlY});
    typeText(eighteen);
    press({ui::kDown});
  }
  press({ui::kF10});
  const CellGrid boxShown = shownWhenKeysRunOut();
  EXPECT_NE(rowText(boxShown, 21, 1, 80).find("Too much data"), std::string::npos);

  for (int f = 1; f <= 4; ++f) press({ui::kDown});
  for (int f = 5; f <= 18; ++f) {
    press({ui::kCtrlY});
    typeText(eighteen);
    press({ui::kDown});
  }
  press({ui::kF10, ui::kEsc});  // Esc closes the box
  CellGrid shown = shownWhenKeysRunOut();
  EXPECT_EQ(fieldAttr(shown, 18), kEditing);
  EXPECT_EQ(tp.presenter.shown().cursorRow, 22);

  // Checking a field afterwards stores nothing and finds nothing too large.
  for (int f = 1; f <= 4; ++f) press({ui::kDown});
  for (int f = 5; f <= 18; ++f) {
    press({ui::kCtrlY});
    typeText(eighteen);
    press({ui::kDown});
  }
  press({ui::kF10, ui::kEsc, ui::kUp, ui::kUp, ui::kDown});
  int boxesOpened = 0;
  bool boxUp = false;
  tp.presenter.onPresent = [&](const platform::ScreenImage& image) {
    const bool up = rowText(image.cells, 19, 1, 80).find(" Error ") != std::string::npos;
    if (up && !boxUp) ++boxesOpened;
    boxUp = up;
  };
  shown = shownWhenKeysRunOut();
  EXPECT_EQ(boxesOpened, 1) << "only the F10 gives the message";
  EXPECT_EQ(fieldAttr(shown, 17), kEditing);
  EXPECT_EQ(codes.customCodes(), nullptr);
}

TEST_F(CodeEditorTest, F1OpensHelpOnPConAndEditingGoesOn) {
  editor.setHelpOpener(&help);
  press({ui::kF1, ui::kEsc, ui::kDown});
  const CellGrid shown = shownWhenKeysRunOut();
  EXPECT_EQ(help.topics, std::vector<std::string>{"PCon"});
  EXPECT_EQ(fieldAttr(shown, 2), kEditing);

  editor.setHelpOpener(nullptr);
  press({ui::kF1, ui::kDown});
  EXPECT_EQ(fieldAttr(shownWhenKeysRunOut(), 2), kEditing);
  EXPECT_EQ(help.topics.size(), 1u);
}

TEST_F(CodeEditorTest, NoMemoryForTheNewBlock) {
  tp.heap.setBudget(kCodeBlockSize - 1);
  const CellGrid boxShown = shownWhenKeysRunOut();
  EXPECT_NE(rowText(boxShown, 25, 1, 80).find(kMemoryFull), std::string::npos);

  press({ui::kEsc});
  EXPECT_FALSE(editor.editPrinterCodes());
  EXPECT_TRUE(box.errorShown);
  // Nothing was drawn but the message, whose row 25 the box blanks in colour 0.
  CellGrid expected = before;
  for (int column = 1; column <= 80; ++column) expected.at(25, column) = {' ', kColors[0]};
  EXPECT_TRUE(sameCells(screen.image().cells, expected));
  EXPECT_EQ(tp.heap.used(), 0u);
}

TEST_F(CodeEditorTest, NoMemoryForTheScreenUnderTheForm) {
  // The block fits; the 80 x 23 cells under the form (3,680 bytes) do not.
  tp.heap.setBudget(kCodeBlockSize + 80 * 23 * 2 - 1);
  const CellGrid boxShown = shownWhenKeysRunOut();
  EXPECT_TRUE(rowShows(boxShown, 21, 21, kMemoryFull, 0x47));

  press({ui::kEsc});
  EXPECT_FALSE(editor.editPrinterCodes());
  EXPECT_TRUE(box.errorShown);
  EXPECT_TRUE(sameCells(screen.image().cells, before));
  EXPECT_EQ(tp.heap.used(), 0u) << "the new block was released";
  EXPECT_EQ(settings.printer, 10);
}

}  // namespace
}  // namespace printing
