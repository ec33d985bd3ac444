/*
 * Drives PrintHead directly, without the decoder: a step names a command by its fixed bytes in the
 * language's table and supplies the parameter as a number, so a failure points at the head or the
 * table rather than at the cutting of the stream. One test compares the head's position after each
 * case; the other has the builder finish and looks at the attributes of the run it made.
 */
#include "render/print_head.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace render {
namespace {

// One step of a case: a command of the language's table, found by its
// fixed bytes, with its parameter; or text printed.
struct Step {
  // Empty marks a text step: run() reads text only then, and otherwise uses command and value.
  std::string_view command;
  std::int64_t value = 0;
  std::string_view text = {};
};

Step cmd(std::string_view bytes, std::int64_t value = 0) { return {bytes, value}; }
Step print(std::string_view text) { return {{}, 0, text}; }

// Matches the fixed bytes in full, without parameters; the first entry that fits is taken.
const Command& find(const PrinterLanguage& language, std::string_view bytes) {
  for (const Command& command : language.commands) {
    if (command.bytes == bytes) return command;
  }
  // Records the failure and goes on, since an ASSERT cannot be used in a function that returns a
  // value. bytes[0] needs a non-empty name, which run() has checked.
  ADD_FAILURE() << languageName(language) << " has no command of " << bytes.size() << " bytes starting "
                << static_cast<int>(static_cast<unsigned char>(bytes[0]));
  // Static, because the caller gets a reference that must outlive this call.
  static const Command none;
  return none;
}

// A head over a builder with no label starts, for one code set.
struct Printer {
  explicit Printer(int codeSet) : language(printerLanguage(codeSet)), head(language, paper) {}

  void run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      if (step.command.empty()) {
        for (const char c : step.text) head.print(static_cast<std::uint8_t>(c));
      } else {
        head.perform(find(language, step.command), step.value, 0);
      }
    }
  }

  // Members are initialised in the order declared, so language and paper must stay above head,
  // which keeps references to both.
  const PrinterLanguage& language;
  EmulatedStreamBuilder paper{std::span<const std::size_t>{}};
  PrintHead head;
};

struct PositionCase {
  const char* what;
  int codeSet;
  std::vector<Step> steps;
  Units x;
  Units y;
};

// Sets 4 (Epson FX), 6 (Epson LQ), 7 (IBM Proprinter), 10 (Okidata
// Microline), 3 (Diablo 630).
TEST(PrintHead, MovesAsTheManualsSay) {
  // Some cases worked through: nine compressed characters end past the stop at cell 8, so the tab
  // goes to cell 16, at 112/120 inch. ESC $ 300 is 300/60 = 5 inches, and 65536 - 60 then takes
  // 60/120 off, leaving 4 1/2. A form feed after one line feed lands on 11 inches, not 11 1/6.
  const PositionCase cases[] = {
      {"FX-85 HT: to the next stop, every eight characters", 4, {print("A"), cmd("\t")}, inches(8, 10), 0},
      {"FX-85 HT in compressed print: stops eight compressed characters apart", 4,
       {cmd("\x0F"), print("ABCDEFGHI"), cmd("\t")}, inches(16 * 7, 120), 0},
      {"FX-85 BS: one character back", 4, {print("AB"), cmd("\b")}, inches(1, 10), 0},
      {"FX-85 BS: never past the left margin", 4, {print("A"), cmd("\b"), cmd("\b")}, 0, 0},
      {"FX-85 ESC $ n1 n2: n/60 inch from the margin", 4, {print("ABC"), cmd("\x1B$", 300)}, inches(5, 1), 0},
      {"FX-85 ESC \\ n1 n2: n/120 inch, negative as 65536 - n", 4,
       {cmd("\x1B$", 300), cmd("\x1B\\", 65536 - 60)}, inches(9, 2), 0},
      {"LQ-850 ESC \\ n1 n2: n/180 inch", 6, {cmd("\x1B$", 60), cmd("\x1B\\", 90)}, inches(3, 2), 0},
      {"FX-85 FF: to the top of the next 11-inch form", 4, {cmd("\n"), print("A"), cmd("\f")}, 0, inches(11, 1)},
      {"FX-85 FF at the top of a form: the whole form", 4, {cmd("\f"), cmd("\f")}, 0, inches(22, 1)},
      {"FX-85 ESC J n: n/216 inch at once, the line spacing kept", 4, {cmd("\x1BJ", 36), cmd("\n")}, 0,
       inches(36, 216) + inches(1, 6)},
      {"Proprinter ESC 5 1: a carriage return also feeds a line", 7, {print("A"), cmd("\x1B" "5", 1), cmd("\r")},
       0, inches(1, 6)},
      {"Proprinter ESC 5 0: a carriage return only returns", 7, {print("A"), cmd("\x1B" "5", 0), cmd("\r")}, 0, 0},
      {"Microline ESC % 5 n: n/144 inch and a carriage return", 10, {print("AB"), cmd("\x1B%5", 12)}, 0,
       inches(12, 144)},
      {"Diablo 630 ESC US n: the cell is (n - 1)/120 inch", 3, {cmd("\x1B\x1F", 13), print("A")}, inches(12, 120),
       0},
  };
  for (const PositionCase& c : cases) {
    Printer printer(c.codeSet);
    printer.run(c.steps);
    EXPECT_EQ(printer.head.x(), c.x) << c.what;
    EXPECT_EQ(printer.head.y(), c.y) << c.what;
  }
}

// FX-85 ESC ! n: bit 0 elite (12 CPI), bit 2 compressed, bit 3
// emphasised, bit 4 double-strike, bit 7 underline; each code sets them
// all, so 0 clears what the one before set.
TEST(PrintHead, EpsonMasterSelectSetsPitchAndAttributesAtOnce) {
  struct Case {
    std::int64_t n;
    Units pitch;
    bool underline;
    bool emphasised;
  };
  // 0x10 expects emphasised although it sets double-strike, because print() merges the two into
  // one attribute. 0x89 is 128 + 8 + 1: underline, emphasised and elite together.
  const Case cases[] = {
      {0x00, inches(1, 10), false, false}, {0x01, inches(1, 12), false, false},
      {0x04, inches(7, 120), false, false}, {0x08, inches(1, 10), false, true},
      {0x10, inches(1, 10), false, true},  {0x80, inches(1, 10), true, false},
      {0x89, inches(1, 12), true, true},
  };
  for (const Case& c : cases) {
    Printer printer(4);
    // 0x9D first turns on elite, emphasis, double-strike and underline, so a case passes only if
    // its own code also clears what it does not set.
    printer.run({cmd("\x1B!", 0x9D), cmd("\x1B!", c.n), print("A")});
    const EmulatedStream out = printer.paper.finish(0, printer.head.y());
    // Stops here if the count is wrong, as the lines below index runs[0].
    ASSERT_EQ(out.runs.size(), 1u) << c.n;
    EXPECT_EQ(out.runs[0].pitch, c.pitch) << c.n;
    EXPECT_EQ(out.runs[0].underline, c.underline) << c.n;
    EXPECT_EQ(out.runs[0].emphasised, c.emphasised) << c.n;
    EXPECT_FALSE(out.runs[0].letterQuality) << c.n;
  }
}

}  // namespace
}  // namespace render
