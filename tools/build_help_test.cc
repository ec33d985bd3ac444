// The help builder's refusals, and the help and instructions files the
// build puts beside qlb: every help key the program passes has its pages.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "messages/help_viewer.h"
#include "platform/testing/screen_assertions.h"
#include "platform/testing/temp_directory.h"
#include "platform/testing/test_platform.h"
#include "ui/key_codes.h"
#include "ui/line_editor.h"

namespace {

using platform::testing::KeyScriptExhausted;
using platform::testing::rowText;
using platform::testing::TempDirectory;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string le32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

class BuildHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("help/keys", "Aa\nBb\n");
    dir.write("help/Aa.txt", "Page of Aa\n");
    dir.write("help/Bb.txt", "Bb one\n\f\nBb two\nlast\n");
    dir.write("ins/1.txt", "Instructions 0\n\f\nInstructions 1\n");
  }
  // Runs the builder; answers its exit status.
  int build() {
    const std::string command = std::string(QLB_BUILD_HELP) + " " + dir.file("help/keys") + " " + dir.file("help") +
                                " " + dir.file("ins") + " " + dir.file("out.hlp") + " " + dir.file("out.ins") +
                                " 2>" + dir.file("errors");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool builtAnything() const {
    return std::ifstream(dir.file("out.hlp")).good() || std::ifstream(dir.file("out.ins")).good();
  }

  TempDirectory dir;
};

// The index lists each key with its first entry, and the count when it has
// more than one; the pages follow in order, each line ended by a line feed.
TEST_F(BuildHelpTest, BuildsTheIndexAndThePages) {
  ASSERT_EQ(build(), 0) << readFile(dir.file("errors"));
  const std::string index = "Aa 1\nBb 2 2\n";
  const std::vector<std::string> texts = {index, "Page of Aa\n", "Bb one\n", "Bb two\nlast\n"};
  std::string want(8, '\0');
  want += std::string("\x04\0\0\0", 4);
  std::uint32_t at = 12 + 4 * 5;
  for (const std::string& text : texts) {
    want += le32(at);
    at += static_cast<std::uint32_t>(text.size());
  }
  want += le32(at);
  for (const std::string& text : texts) want += text;
  EXPECT_EQ(readFile(dir.file("out.hlp")), want);

  std::string instructions(8, '\0');
  instructions += std::string("\x02\0\0\0", 4);
  instructions += le32(24) + le32(39) + le32(54) + "Instructions 0\nInstructions 1\n";
  EXPECT_EQ(readFile(dir.file("out.ins")), instructions);
}

TEST_F(BuildHelpTest, RefusesBadTexts) {
  std::string page24;
  for (int n = 1; n <= 24; ++n) page24 += "line\n";
  struct Case {
    std::string name;
    std::string file;
    std::string content;
    int status;
  };
  const std::vector<Case> cases = {
      {"a key without a text", "help/keys", "Aa\nBb\nCc\n", 1},
      {"a key with an empty text", "help/Bb.txt", "\n\f\n\n", 1},
      {"a line of 81 characters", "help/Aa.txt", std::string(81, 'x') + "\n", 1},
      {"a line of 80 characters", "help/Aa.txt", std::string(80, 'x') + "\n", 0},
      {"an instruction line of 81 characters", "ins/1.txt", std::string(81, 'x') + "\n", 1},
      {"a page of 25 lines", "help/Bb.txt", "a\n\f\n" + page24 + "one more\n", 1},
      {"an instructions page of 25 lines", "ins/1.txt", page24 + "one more\n", 1},
      {"a page of 24 lines and blank ones after", "help/Bb.txt", page24 + "\n\n\f\nnext\n", 0},
      {"a tab", "help/Aa.txt", "a\tb\n", 1},
      {"a carriage return", "help/Aa.txt", "a\r\n", 1},
      {"a character beyond ASCII", "help/Aa.txt", "caf\xC3\xA9\n", 1},
      {"no instructions", "ins/1.txt", "\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::remove(dir.file("out.hlp").c_str());
    std::remove(dir.file("out.ins").c_str());
    dir.write(c.file, c.content);
    EXPECT_EQ(build(), c.status) << readFile(dir.file("errors"));
    if (c.status != 0) {
      EXPECT_FALSE(builtAnything());
      EXPECT_NE(readFile(dir.file("errors")), "");
    }
  }
}

// The files the build made beside qlb, read by the viewer.
class BuiltHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    viewer.setProgramPath(std::string(QLB_OUTPUT_DIR) + "/qlb");
    box.setHelpOpener(&viewer);
  }
  platform::ScreenImage shownAfter(std::string_view topic, const std::vector<std::uint16_t>& keys) {
    for (std::uint16_t key : keys) tp.keys.code(key);
    EXPECT_THROW(viewer.showHelp(topic), KeyScriptExhausted);
    return tp.presenter.shown();
  }

  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  ui::Keyboard keyboard{screen};
  ui::LineEditor editor{screen, keyboard};
  platform::DosServices dos{tp.environment, tp.clock, tp.files, tp.drives};
  ui::ColorSet colors = ui::colorSets[2];
  messages::MessageBox box{screen, keyboard, dos, colors};
  messages::HelpViewer viewer{screen, keyboard, editor, dos, box, colors};
};

// Every key the program passes: the main screen, the five menus, the pick
// lists, the filter and title dialogs, the comments-lost warning, the
// rename, the sequence form, the comments-file dialogs, the code editor,
// printing, the printer error dialog and the message box.
TEST_F(BuiltHelpTest, EveryHelpKeyHasItsPages) {
  const std::vector<std::string> keys = {"RCom", "RdM",  "PrM",  "SetM", "OthM", "Quit", "NamM", "DSzM", "Port",
                                         "Pntr", "Fmt",  "Sort", "Colr", "Snow", "Fltr", "Titl", "ComW", "Vol",
                                         "PSeq", "SavC", "RstC", "PCon", "Prin", "PErr", "Err"};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const platform::ScreenImage shown = shownAfter(key, {});
    // Help mode, not the instructions a missing key falls back to, and no message box.
    EXPECT_EQ(rowText(shown.cells, 25, 3, 19), "<F1> Instructions");
    EXPECT_NE(rowText(shown.cells, 1, 1, 80), std::string(80, ' '));
    EXPECT_FALSE(box.errorShown);
  }
}

// The contents page names the pages by number; each numbered page begins
// with its number.
TEST_F(BuiltHelpTest, TheContentsMatchThePages) {
  const platform::ScreenImage contents = shownAfter("none", {});
  EXPECT_EQ(rowText(contents.cells, 25, 3, 14), "Page number:");
  int listed = 0;
  for (int row = 1; row <= 24; ++row) {
    std::string line = platform::trim(rowText(contents.cells, row, 1, 80));
    if (line.rfind("Page ", 0) == 0) line = platform::trim(line.substr(5));
    std::size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (digits == 0 || line.size() < digits + 3 || line.substr(digits, 3) != "   ") continue;
    const std::string number = line.substr(0, digits);
    const std::string title = platform::trim(line.substr(digits));
    SCOPED_TRACE(number + " " + title);
    std::vector<std::uint16_t> keys;
    for (char c : number) keys.push_back(ui::charKey(c));
    keys.push_back(ui::kEnter);
    const platform::ScreenImage shown = shownAfter("none", keys);
    EXPECT_EQ(platform::trim(rowText(shown.cells, 1, 1, 80)).rfind(number + "  ", 0), 0u)
        << rowText(shown.cells, 1, 1, 80);
    ++listed;
  }
  EXPECT_GE(listed, 10);
}

}  // namespace
