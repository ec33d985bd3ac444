/*
 * Checks that a session gives its terminal back, by opening sessions over pseudo-terminals and
 * comparing modes, signal handlers and received bytes with those from before. The in-process tests
 * open the session in an inner scope, so its destructor has run by the time the checks follow.
 * Ways out that end the process run in a forked child, while the parent holds the pty, reads what
 * the child writes and then decodes its wait status. Signal handlers, locale and environment
 * belong to the whole process, so a test that changes them itself puts them back for the next one.
 */
#include "platform/terminal/terminal_session.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/terminal/pty_fixture.h"
#include "platform/terminal/terminal_presenter.h"
#include "platform/testing/temp_directory.h"

// Read by the leak checker of sanitizer builds: ncurses does not free the
// pre-screen it allocated when newterm fails on an unknown terminal type.
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }

namespace platform::terminal {
namespace {

using testing::Pty;
using testing::sameModes;

// Names the terminal type outright, so the escape sequences spelled out in the expectations do not
// depend on the TERM of whoever runs the tests.
TerminalStreams streamsOf(const Pty& pty) { return {pty.input(), pty.output(), "xterm-256color"}; }

void (*handlerOf(int signal))(int) {
  // With a null new action, sigaction only reports the current one and changes nothing.
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

// xterm-256color's cursor-style reset (Se) and its "set cursor style" prefix
// (Ss is ESC [ n SP q).
constexpr const char* kStyleReset = "\x1b[2 q";

// What xterm-256color's terminfo says gives the screen back: the normal
// screen (rmcup), the normal cursor (cnorm), keypad mode off (rmkx) and meta
// mode off (rmm; ncurses turned it on with smm).
void expectOutputSideGivenBack(const std::string& output) {
  // Only what follows the last switch to the alternate screen counts: a cnorm or rmkx sent earlier
  // must not pass for the restore.
  const std::size_t entered = output.rfind("\x1b[?1049h");
  ASSERT_NE(entered, std::string::npos) << "the session used the alternate screen";
  const std::string after = output.substr(entered);
  EXPECT_NE(after.find("\x1b[?1049l"), std::string::npos) << "rmcup";
  EXPECT_NE(after.find("\x1b[?25h"), std::string::npos) << "cnorm";
  EXPECT_NE(after.find("\x1b[?1l"), std::string::npos) << "rmkx";
  ASSERT_NE(output.find("\x1b[?1034h"), std::string::npos) << "smm at start";
  EXPECT_GT(output.rfind("\x1b[?1034l"), output.rfind("\x1b[?1034h")) << "rmm after the last smm";
}

ScreenImage imageWithCursor(CursorShape shape) {
  ScreenImage image;
  image.cursorRow = 1;
  image.cursorColumn = 1;
  image.cursorShape = shape;
  return image;
}

TEST(TerminalSession, GivesTheTerminalBackExactly) {
  Pty pty;
  const termios before = pty.modes();
  {
    // The presenter is declared after the session and so destroyed first, while the screen it
    // refers to still exists.
    TerminalSession session(streamsOf(pty));
    TerminalPresenter presenter(session.screen());
    presenter.present(ScreenImage{});
    EXPECT_FALSE(sameModes(pty.modes(), before)) << "the session runs the terminal raw";
  }
  EXPECT_TRUE(sameModes(pty.modes(), before));
  expectOutputSideGivenBack(pty.takeOutput());
}

// The cursor style the user had survives a run that never showed the
// program's cursor; once the program has sent a style, the reset follows.
TEST(TerminalSession, CursorStyleResetOnlyAfterAStyleWasSent) {
  struct Case {
    const char* name;
    bool cursorShown;
  } cases[] = {{"cursor always hidden", false}, {"cursor shown", true}};
  // Each case gets its own pty, so a style sent in one cannot show up in the output of the other.
  for (const Case& c : cases) {
    Pty pty;
    {
      TerminalSession session(streamsOf(pty));
      TerminalPresenter presenter(session.screen());
      presenter.present(imageWithCursor(CursorShape::Hidden));
      if (c.cursorShown) presenter.present(imageWithCursor(CursorShape::Underline));
      // The last frame hides the cursor in both cases. The session's note that a style was sent
      // stays set, so the reset is still due although no cursor shows at the end.
      presenter.present(imageWithCursor(CursorShape::Hidden));
    }
    const std::string output = pty.takeOutput();
    const bool styleSent = output.find("\x1b[3 q") != std::string::npos;
    EXPECT_EQ(styleSent, c.cursorShown) << c.name << ": blinking underline (Ss 3)";
    EXPECT_EQ(output.find(kStyleReset) != std::string::npos, c.cursorShown) << c.name << ": Se";
    if (c.cursorShown) {
      EXPECT_GT(output.rfind(kStyleReset), output.rfind("\x1b[?1049l")) << c.name << ": Se after rmcup";
    }
  }
}

TEST(TerminalSession, PipeWritesFailInsteadOfEndingTheProgram) {
  Pty pty;
  const auto previous = handlerOf(SIGPIPE);
  {
    TerminalSession session(streamsOf(pty));
    EXPECT_EQ(handlerOf(SIGPIPE), SIG_IGN);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // With the read end closed the pipe has no reader. Under the default action for SIGPIPE the
    // write below would kill the whole test process.
    close(fds[0]);
    errno = 0;
    EXPECT_EQ(write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(fds[1]);
  }
  EXPECT_EQ(handlerOf(SIGPIPE), previous);
}

// A terminal that cannot move the cursor is refused like an unknown type:
// nothing sent to it, nothing changed.
TEST(TerminalSession, RefusesATerminalWithoutCursorAddressing) {
  Pty pty;
  const termios before = pty.modes();
  const auto previousTerm = handlerOf(SIGTERM);
  // Caught by hand rather than with EXPECT_THROW, because the message is checked too: it must name
  // the type and fit on one line.
  try {
    TerminalSession session({pty.input(), pty.output(), "dumb"});
    ADD_FAILURE() << "a session opened on \"dumb\"";
  } catch (const TerminalUnavailable& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find("dumb"), std::string::npos) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos) << "one line: " << what;
  }
  // The constructor installs its handlers before it opens the screen, so this covers their removal
  // when the screen fails to open.
  EXPECT_EQ(handlerOf(SIGTERM), previousTerm);
  EXPECT_TRUE(sameModes(pty.modes(), before));
  EXPECT_EQ(pty.takeOutput(), "") << "no byte sent to the terminal";
}

class TerminationSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignal, SetsTheFlagAndTheProgramGoesOn) {
  const int signal = GetParam();
  Pty pty;
  const auto previous = handlerOf(signal);
  {
    TerminalSession session(streamsOf(pty));
    EXPECT_FALSE(terminationSignalled());
    // raise() returns only after the handler has run in this thread, so the flag can be checked on
    // the next line.
    std::raise(signal);
    EXPECT_TRUE(terminationSignalled());
    // The second signal must differ from the first, or the check below would prove nothing. For
    // SIGTERM the second is SIGUSR2 and terminationSignal() still gives SIGTERM; for SIGUSR2
    // itself it is SIGUSR1.
    std::raise(SIGUSR2 == signal ? SIGUSR1 : SIGUSR2);
    EXPECT_EQ(terminationSignal(), signal) << "the first signal is the one kept";
  }
  EXPECT_EQ(handlerOf(signal), previous) << "the handler that was there comes back";
  EXPECT_EQ(terminationSignal(), signal) << "kept after the session, for main() to end by it";
  TerminalSession next(streamsOf(pty));
  EXPECT_FALSE(terminationSignalled()) << "a new session starts without the old flag";
  EXPECT_EQ(terminationSignal(), 0);
}

// Every signal whose default action ends a process without a core dump.
INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGVTALRM, SIGPROF, SIGPWR, SIGIO, SIGSTKFLT, SIGRTMIN,
                                           SIGRTMIN + 5, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           // sigabbrev_np gives null for the real-time signals, which are then
                           // named by number: signal 34 becomes RT34. Test names must be unique
                           // and may not contain spaces or punctuation.
                           const char* name = sigabbrev_np(signal.param);
                           return name != nullptr ? std::string(name)
                                                  : "RT" + std::to_string(signal.param);
                         });

TEST(TerminalSession, SignalIgnoredAtStartStaysIgnored) {
  Pty pty;
  // Has to come before the session opens, since the constructor looks at the action in force to
  // decide whether to leave the signal alone.
  std::signal(SIGHUP, SIG_IGN);
  {
    TerminalSession session(streamsOf(pty));
    std::raise(SIGHUP);
    EXPECT_FALSE(terminationSignalled());
  }
  EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
  // The test process goes on with this setting. Left ignored, SIGHUP would no longer set the flag
  // in a later test.
  std::signal(SIGHUP, SIG_DFL);
}

TEST(TerminalSession, OnlyOneAtATime) {
  Pty pty;
  Pty other;
  TerminalSession session(streamsOf(pty));
  // The second session has a working pty of its own, so the open first one is the only ground for
  // refusing it.
  EXPECT_THROW(TerminalSession second(streamsOf(other)), std::logic_error);
}

TEST(TerminalSession, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // fdopen hands the descriptor to the stream, so the fclose calls at the end close both pipe
  // ends.
  std::FILE* in = fdopen(fds[0], "r");
  std::FILE* out = fdopen(fds[1], "w");
  const auto previous = handlerOf(SIGTERM);
  EXPECT_THROW(TerminalSession session({in, out, "xterm-256color"}), TerminalUnavailable);
  EXPECT_EQ(handlerOf(SIGTERM), previous);
  std::fclose(in);
  std::fclose(out);
}

TEST(TerminalSession, UnknownTerminalTypeChangesNothing) {
  Pty pty;
  const termios before = pty.modes();
  const auto previousTerm = handlerOf(SIGTERM);
  // One signal from each group, termination and crash, as the two get different handlers and
  // flags.
  const auto previousSegv = handlerOf(SIGSEGV);
  EXPECT_THROW(TerminalSession session({pty.input(), pty.output(), "no-such-terminal-type"}),
               TerminalUnavailable);
  EXPECT_EQ(handlerOf(SIGTERM), previousTerm);
  EXPECT_EQ(handlerOf(SIGSEGV), previousSegv);
  EXPECT_TRUE(sameModes(pty.modes(), before));
  TerminalSession session(streamsOf(pty));  // and a session can still open
}

// The other ways out end the process, so each runs in a child over a pty
// the test holds: the child opens a session, paints, and leaves.
struct ChildEnd {
  // As waitpid fills it in: read it with WIFEXITED, WIFSIGNALED and their companions, not as an
  // exit code.
  int status;
  std::string output;
};

ChildEnd runInChild(Pty& pty, const std::function<void()>& leave) {
  // Text still buffered at the fork would be copied into the child and could be printed twice, as
  // the child flushes its streams on some ways out.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    {
      TerminalSession session(streamsOf(pty));
      TerminalPresenter presenter(session.screen());
      presenter.present(ScreenImage{});
      leave();
    }
    _exit(99);  // the way out did not end the process
  }
  // The parent keeps reading while it waits. With a blocking waitpid, a child that fills the pty's
  // buffer, or waits in tcsetattr for its output to drain, could hang, and the parent with it.
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) pty.readSome(20);
  // Bytes the child wrote just before it ended may still be queued in the pty.
  for (int i = 0; i < 5; ++i) pty.readSome(20);
  return {status, pty.received()};
}

// After a termination signal the program shuts down normally and then ends
// by that signal, as main() does: the parent sees the process killed by it.
TEST(TerminalSession, EndsBySignalOnceTheTerminalIsBack) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGUSR1}) {
    Pty pty(25, 80, Pty::Reading::ByHand);
    const termios before = pty.modes();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      {
        TerminalSession session(streamsOf(pty));
        TerminalPresenter presenter(session.screen());
        presenter.present(ScreenImage{});
        kill(getpid(), signal);
        // Status 98 tells a signal that set no flag from one that failed to end the process, which
        // gives 99.
        if (!terminationSignalled()) _exit(98);
      }
      // Runs after the inner scope has closed the session: the terminal is back by now, and the
      // signal number outlives the session.
      endBySignal(terminationSignal());
      _exit(99);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) pty.readSome(20);
    for (int i = 0; i < 5; ++i) pty.readSome(20);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << sigabbrev_np(signal) << ": status " << status;
    EXPECT_TRUE(sameModes(pty.modes(), before));
    expectOutputSideGivenBack(pty.received());
  }
}

// The parameter must match one of the strings compared in the test body. An unknown name would do
// nothing, and the child would end with 99.
class WayOut : public ::testing::TestWithParam<const char*> {};

TEST_P(WayOut, GivesTheTerminalBack) {
  const std::string way = GetParam();
  Pty pty(25, 80, Pty::Reading::ByHand);
  const termios before = pty.modes();
  const ChildEnd end = runInChild(pty, [&way] {
    if (way == "abort") std::abort();
    if (way == "segmentation fault") std::raise(SIGSEGV);
    // Thrown in a thread of its own, where nothing can catch it, so std::terminate runs; in the
    // test's own thread googletest could catch it first. The terminate handler gives the terminal
    // back and goes on to abort. The SIGABRT handler then finds the terminal already given back
    // and writes nothing more.
    if (way == "uncaught exception")
      std::thread([] { throw std::runtime_error("not caught"); }).join();
    // exit() does not destroy local objects, so the session's destructor is skipped and the atexit
    // handler does the restore.
    if (way == "exit") std::exit(3);
    if (way == "quit signal") std::raise(SIGQUIT);
  });
  EXPECT_TRUE(sameModes(pty.modes(), before)) << way;
  expectOutputSideGivenBack(end.output);
  EXPECT_FALSE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 99)
      << way << " did not end the child";
  // An uncaught exception ends in abort() as well, so both ways must show SIGABRT to the parent.
  if (way == "abort" || way == "uncaught exception") {
    EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGABRT) << way;
  }
  if (way == "exit") {
    EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, WayOut,
                         ::testing::Values("abort", "segmentation fault", "uncaught exception",
                                           "exit", "quit signal"),
                         [](const ::testing::TestParamInfo<const char*>& way) {
                           std::string name = way.param;
                           // Test names may not contain spaces: "segmentation fault" becomes
                           // segmentation_fault.
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

// A locale whose character set is not UTF-8: the terminal still gets UTF-8
// glyphs, and numbers and dates keep the user's conventions.
TEST(TerminalSession, NonUtf8LocaleKeepsAllButTheCharacterSet) {
  const platform::testing::TempDirectory temp;
  const std::filesystem::path dir = temp.path();
  // Builds two locales: the German one the user is supposed to have, and the C.UTF-8 that the
  // session tries first when it needs a UTF-8 character set.
  const std::string build =
      "localedef -i de_DE -f ISO-8859-1 " + (dir / "de_DE.ISO-8859-1").string() +
      " 2>/dev/null && localedef -i C -f UTF-8 " + (dir / "C.UTF-8").string() + " 2>/dev/null";
  if (std::system(build.c_str()) != 0) {
    GTEST_SKIP() << "localedef cannot build the test locales";
  }
  // Both variables must be set before the session opens: LOCPATH tells glibc where to find the
  // locales, and LC_ALL is what setlocale(LC_ALL, "") reads.
  setenv("LOCPATH", dir.c_str(), 1);
  setenv("LC_ALL", "de_DE.ISO-8859-1", 1);
  {
    Pty pty;
    TerminalSession session(streamsOf(pty));
    // The user's character set is ISO-8859-1, so the session replaced LC_CTYPE alone. The numeric
    // and time categories still name the German locale, with its decimal comma.
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.ISO-8859-1");
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "de_DE.ISO-8859-1");
  }
  unsetenv("LC_ALL");
  unsetenv("LOCPATH");
  // The session does not put the locale back when it closes, so the test returns to the "C" locale
  // a program starts in.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace platform::terminal
