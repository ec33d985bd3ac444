#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/pty_fixture.h"

namespace platform::terminal {
namespace {

using testing::Pty;

PcKey ch(int c) { return PcKey{static_cast<std::uint8_t>(c), 0}; }
PcKey ext(int scan) { return PcKey{0, static_cast<std::uint8_t>(scan)}; }

std::string show(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& k : keys)
    text += "{" + std::to_string(k.character) + "," + std::to_string(k.scanCode) + "} ";
  return text;
}

// A terminal on a pty with its presenter and key source, the termination
// flag in the test's hands.
struct KeyboardOnPty {
  explicit KeyboardOnPty(const char* type, int rows = 25, int columns = 80)
      : pty(rows, columns),
        screen({pty.input(), pty.output(), type}),
        presenter(screen),
        keys(screen, presenter, [this] { return terminate.load(); }) {}

  // Types text followed by a sentinel and answers the keys before it.
  std::vector<PcKey> keysFor(std::string_view text) {
    pty.type(std::string(text) + "Q");
    std::vector<PcKey> got;
    for (PcKey key = keys.waitForKey(); key != ch('Q'); key = keys.waitForKey()) got.push_back(key);
    return got;
  }

  Pty pty;
  CursesScreen screen;
  TerminalPresenter presenter;
  std::atomic<bool> terminate = false;
  TerminalKeys keys;
};

// A terminal type that can move the cursor and knows no keys at all, in a
// terminfo directory of the test's own (found through TERMINFO, the system's
// descriptions still after it). "dumb" knows no keys either, but cannot move
// the cursor, so the screen refuses it.
constexpr const char* kKeylessType = "qlb-nokeys";

class KeylessTerminfo {
 public:
  KeylessTerminfo()
      : dir_(std::filesystem::temp_directory_path() / ("qlb-terminfo-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "nokeys.src")
        << kKeylessType << "|a terminal that knows no keys,\n"
        << "\tam, cols#80, lines#24, bel=^G, cr=\\r, cup=\\E[%i%p1%d;%p2%dH, ind=\\n,\n";
    const std::string compile = "tic -o " + dir_.string() + " " + (dir_ / "nokeys.src").string();
    if (std::system(compile.c_str()) != 0) throw std::runtime_error("tic failed: " + compile);
    setenv("TERMINFO", dir_.c_str(), 1);
  }
  ~KeylessTerminfo() {
    unsetenv("TERMINFO");
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_;
};

// The same keys whether ncurses knows the terminal's sequences (xterm,
// screen) or hands over raw bytes (a terminal that knows no keys).
class TerminalKeysByType : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalKeysByType, KeysAsTheTerminalSendsThem) {
  const KeylessTerminfo keyless;
  KeyboardOnPty k(GetParam());
  struct Case {
    const char* name;
    std::string typed;
    std::vector<PcKey> expected;
  } cases[] = {
      {"F1", "\x1bOP", {ext(59)}},
      {"F6", "\x1b[17~", {ext(64)}},
      {"F10", "\x1b[21~", {ext(68)}},
      {"Up", "\x1bOA", {ext(72)}},
      {"Left", "\x1b[D", {ext(75)}},
      {"Home", "\x1b[1~", {ext(71)}},
      {"End", "\x1b[4~", {ext(79)}},
      {"PgDn", "\x1b[6~", {ext(81)}},
      {"Del", "\x1b[3~", {ext(83)}},
      {"Alt-a",
       "\x1b"
       "a",
       {ext(30)}},
      {"Alt-=", "\x1b=", {ext(131)}},
      {"Enter", "\r", {ch(13)}},
      {"Backspace", "\x7f", {ch(8)}},
      {"Ctrl-Y", "\x19", {ch(25)}},
      {"e acute", "\xc3\xa9", {ch(130)}},
      {"euro sign", "\xe2\x82\xac", {PcKey{0, 0}}},
      {"Shift-F1 swallowed", "\x1b[1;2P", {}},
      {"text", "ab", {ch('a'), ch('b')}},
  };
  for (const Case& c : cases) {
    const auto got = k.keysFor(c.typed);
    EXPECT_EQ(got, c.expected) << GetParam() << " " << c.name << ": got " << show(got);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeysByType,
                         ::testing::Values("xterm-256color", "screen", kKeylessType));

TEST(TerminalKeys, LoneEscIsEsc) {
  KeyboardOnPty k("xterm-256color");
  k.pty.type("\x1b");
  EXPECT_EQ(k.keys.waitForKey(), ch(27));
}

TEST(TerminalKeys, KeyWaitingNeitherWaitsNorConsumes) {
  KeyboardOnPty k("xterm-256color");
  EXPECT_FALSE(k.keys.keyWaiting());
  k.pty.type("k\x1b");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!k.keys.keyWaiting() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(k.keys.keyWaiting());
  EXPECT_TRUE(k.keys.keyWaiting());
  EXPECT_EQ(k.keys.waitForKey(), ch('k'));
  // The Esc that came behind it is decided by polling alone, once the delay has passed.
  while (!k.keys.keyWaiting() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(k.keys.waitForKey(), ch(27));
  EXPECT_FALSE(k.keys.keyWaiting());
}

TEST(TerminalKeys, TerminationEndsTheWait) {
  KeyboardOnPty k("xterm-256color");
  k.pty.type("x");
  k.terminate = true;
  EXPECT_TRUE(k.keys.keyWaiting()) << "so a polling loop goes on to read the key";
  EXPECT_THROW(k.keys.waitForKey(), TerminationRequested);
}

TEST(TerminalKeys, TerminationDuringABlockedWait) {
  KeyboardOnPty k("xterm-256color");
  std::thread signaller([&k] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    k.terminate = true;
  });
  EXPECT_THROW(k.keys.waitForKey(), TerminationRequested);
  signaller.join();
}

TEST(TerminalKeys, HungUpTerminalEndsTheWait) {
  KeyboardOnPty k("xterm-256color");
  k.pty.hangUp();
  EXPECT_THROW(k.keys.waitForKey(), TerminationRequested);
  EXPECT_TRUE(k.keys.keyWaiting());
}

// ncurses learns of a resize from SIGWINCH and reports KEY_RESIZE; the
// key source has the presenter repaint, and delivers no key for it.
TEST(TerminalKeys, ResizeRepaintsTheScreen) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  KeyboardOnPty k("xterm-256color");
  ScreenImage image;
  for (int column = 1; column <= 6; ++column)
    image.cells.at(3, column) = Cell{static_cast<std::uint8_t>("SHOWME"[column - 1]), 0x1F};
  k.presenter.present(image);
  k.pty.takeOutput();

  auto resizeTo = [&k](int rows, int columns) {
    k.pty.resize(rows, columns);
    std::raise(SIGWINCH);
    const bool small = rows < 25 || columns < 80;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (k.presenter.tooSmall() != small && std::chrono::steady_clock::now() < deadline) {
      EXPECT_FALSE(k.keys.keyWaiting()) << "a resize is no key";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return k.presenter.tooSmall() == small;
  };

  ASSERT_TRUE(resizeTo(20, 60));
  EXPECT_NE(k.pty.takeOutput().find("this terminal is 60 x 20"), std::string::npos);

  ASSERT_TRUE(resizeTo(25, 80));
  EXPECT_NE(k.pty.takeOutput().find("SHOWME"), std::string::npos) << "everything painted again";
  EXPECT_EQ(k.keysFor("z"), std::vector<PcKey>{ch('z')});
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace platform::terminal
