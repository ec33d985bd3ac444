#include "commands/label_progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace commands {
namespace {

using namespace std::chrono_literals;

// A progress line over a string stream and a clock the test moves.
struct Bar {
  std::ostringstream err;
  LabelProgress::Clock::time_point now{};
  LabelProgress progress;

  explicit Bar(std::size_t total, int columns = 100)
      : progress(err, true, columns, false, total, [this] { return now; }) {}

  // Each drawing of the line: what follows a carriage return and an erase
  // to the end of the line.
  std::vector<std::string> frames() const {
    std::vector<std::string> found;
    const std::string text = err.str();
    const std::string start = "\r\033[K";
    for (std::size_t at = text.find(start); at != std::string::npos;) {
      const std::size_t next = text.find(start, at + start.size());
      found.push_back(text.substr(at + start.size(), next == std::string::npos ? std::string::npos
                                                                                : next - at - start.size()));
      at = next;
    }
    return found;
  }
  std::string last() const {
    const std::vector<std::string> all = frames();
    return all.empty() ? std::string() : all.back();
  }
};

int characters(const std::string& text) {
  int n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A job that stops early (an interrupt, a printer error) leaves the bar at
// what was done, not full.
TEST(LabelProgressTest, TheBarTheJobLeavesShowsWhatWasDone) {
  Bar bar(10);
  for (std::size_t done = 0; done <= 3; ++done) {
    bar.now += 1s;
    bar.progress.image(done, "box/" + std::to_string(done) + ".img");
  }
  bar.progress.finish();
  EXPECT_EQ(bar.last(), "[######..............] 3/10 0:04 elapsed, 0:09 left box/3.img\n");
}

// With nothing else happening (a slow image, a printer that keeps the job
// waiting) the elapsed time still goes on, second by second; within a
// second nothing is drawn again.
TEST(LabelProgressTest, TheClockRunsWhileNothingElseHappens) {
  Bar bar(4);
  bar.progress.image(0, "a.img");
  EXPECT_EQ(bar.last(), "[....................] 0/4 0:00 elapsed, -:-- left a.img");
  const std::size_t drawn = bar.frames().size();
  bar.now += 400ms;
  bar.progress.tick();
  EXPECT_EQ(bar.frames().size(), drawn) << "drawn again within the same second";
  bar.now += 600ms;
  bar.progress.tick();
  EXPECT_EQ(bar.last(), "[....................] 0/4 0:01 elapsed, -:-- left a.img");

  bar.now += 1s;
  bar.progress.note("waiting for the printer");
  EXPECT_EQ(bar.last(), "[....................] 0/4 0:02 elapsed, -:-- left (waiting for the printer) a.img");
  for (int second = 3; second <= 5; ++second) {
    bar.now += 1s;
    bar.progress.note("waiting for the printer");  // the printer still waiting, told again
    EXPECT_EQ(bar.last(), "[....................] 0/4 0:0" + std::to_string(second) +
                              " elapsed, -:-- left (waiting for the printer) a.img");
  }
  bar.progress.note("");
  EXPECT_EQ(bar.last(), "[....................] 0/4 0:05 elapsed, -:-- left a.img");
}

// A path too long for the line loses its beginning, never its end, which
// names the image: "…" and the tail, from a slash where one is near. The
// bar has 20 cells from 80 columns, fewer below, down to 10.
TEST(LabelProgressTest, ALongPathIsShortenedFromTheLeft) {
  const std::string path = "/srv/archive/1994/boxes/disk 117.img";
  struct Case {
    int columns;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {100, "[....................] 1/300 0:00 elapsed, 0:00 left /srv/archive/1994/boxes/disk 117.img"},
           {70, "[...............] 1/300 0:00 elapsed, 0:00 left \u2026/boxes/disk 117.img"},
           {60, "[..........] 1/300 0:00 elapsed, 0:00 left \u2026/disk 117.img"},
           {53, "[..........] 1/300 0:00 elapsed, 0:00 left \u2026 117.img"},
           {44, "[..........] 1/300 0:00 elapsed, 0:00 left"},
       }) {
    SCOPED_TRACE(c.columns);
    Bar bar(300, c.columns);
    bar.progress.image(1, path);
    EXPECT_EQ(bar.last(), c.expected);
    EXPECT_LT(characters(bar.last()), c.columns) << "the line must never reach the last column";
  }
}

}  // namespace
}  // namespace commands
