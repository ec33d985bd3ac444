// How many bytes the terminal presenter sends: the first paint of a
// colour-dense screen, a change of one cell, and a change of every cell,
// over xterm-256color (16 colours and more) and screen (8 colours). The
// output goes to a temporary file whose growth is the figure; the time per
// operation is reported too. Nothing here fails on a figure.
//
//   build/bench/terminal_paint_benchmark [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/cell_grid.h"
#include "platform/terminal/curses_screen.h"
#include "platform/terminal/terminal_presenter.h"

namespace {

using platform::Cell;
using platform::ScreenImage;
using platform::terminal::CursesScreen;
using platform::terminal::TerminalPresenter;

void put(ScreenImage& image, int row, int column, const std::string& text, std::uint8_t attribute) {
  for (const char c : text)
    image.cells.at(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
}

// The title screen's layout: the whole screen in one colour, a framed
// window and a band across it with the name and version.
ScreenImage titleScreen() {
  ScreenImage image;
  for (int offset = 0; offset < platform::CellGrid::kCellCount; ++offset)
    image.cells[offset] = Cell{' ', 0x4E};
  put(image, 5, 11, "\xd5" + std::string(58, '\xcd') + "\xb8", 0x4F);
  for (int row = 6; row <= 19; ++row) {
    put(image, row, 11, "\xb3", 0x4F);
    put(image, row, 12, std::string(58, ' '), 0x1F);
    put(image, row, 70, "\xb3", 0x4F);
  }
  put(image, 20, 11, "\xd4" + std::string(58, '\xcd') + "\xbe", 0x4F);
  put(image, 11, 12, std::string(58, ' '), 0x70);
  put(image, 11, 36, "Quillabel", 0x70);
  put(image, 14, 35, "Version A.00", 0x1E);
  put(image, 15, 18, "Labels for your diskettes, read from the disks", 0x1B);
  return image;
}

// The worst case: a different character and colour in every cell.
ScreenImage denseScreen(int shift) {
  ScreenImage image;
  for (int offset = 0; offset < platform::CellGrid::kCellCount; ++offset) {
    image.cells[offset] = Cell{static_cast<std::uint8_t>(33 + (offset + shift) % 90),
                               static_cast<std::uint8_t>((offset * 7 + shift) % 128)};
  }
  return image;
}

// A presenter over a temporary file as the terminal's output.
class Capture {
 public:
  explicit Capture(const char* type)
      : input_(std::fopen("/dev/null", "r")),
        output_(std::tmpfile()),
        screen_({input_, output_, type, platform::kScreenRows, platform::kScreenColumns}),
        presenter_(screen_) {}
  ~Capture() {
    screen_.end();
    std::fclose(output_);
    std::fclose(input_);
  }

  TerminalPresenter& presenter() { return presenter_; }
  long written() {
    std::fflush(output_);
    std::fseek(output_, 0, SEEK_END);
    return std::ftell(output_);
  }

 private:
  std::FILE* input_;
  std::FILE* output_;
  CursesScreen screen_;
  TerminalPresenter presenter_;
};

void reportBytes(benchmark::State& state, double bytes) {
  state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}

void firstPaint(benchmark::State& state, const char* type, ScreenImage (*layout)()) {
  const ScreenImage image = layout();
  double bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto capture = std::make_unique<Capture>(type);
    const long before = capture->written();
    state.ResumeTiming();
    capture->presenter().present(image);
    state.PauseTiming();
    bytes += static_cast<double>(capture->written() - before);
    capture.reset();
    state.ResumeTiming();
  }
  reportBytes(state, bytes);
}

void oneCellChange(benchmark::State& state, const char* type) {
  Capture capture(type);
  ScreenImage image = titleScreen();
  capture.presenter().present(image);
  const long before = capture.written();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    image.cells.at(12, 40) = Cell{static_cast<std::uint8_t>(flip ? '*' : ' '), 0x1F};
    capture.presenter().present(image);
  }
  reportBytes(state, static_cast<double>(capture.written() - before));
}

void everyCellChange(benchmark::State& state, const char* type) {
  Capture capture(type);
  int shift = 0;
  capture.presenter().present(denseScreen(shift));
  const long before = capture.written();
  ScreenImage images[2] = {denseScreen(1), denseScreen(2)};
  for (auto _ : state) capture.presenter().present(images[++shift % 2]);
  reportBytes(state, static_cast<double>(capture.written() - before));
}

ScreenImage dense() { return denseScreen(0); }

BENCHMARK_CAPTURE(firstPaint, title_xterm_256color, "xterm-256color", titleScreen);
BENCHMARK_CAPTURE(firstPaint, title_screen, "screen", titleScreen);
BENCHMARK_CAPTURE(firstPaint, dense_xterm_256color, "xterm-256color", dense);
BENCHMARK_CAPTURE(firstPaint, dense_screen, "screen", dense);
BENCHMARK_CAPTURE(oneCellChange, xterm_256color, "xterm-256color");
BENCHMARK_CAPTURE(oneCellChange, screen, "screen");
BENCHMARK_CAPTURE(everyCellChange, xterm_256color, "xterm-256color");
BENCHMARK_CAPTURE(everyCellChange, screen, "screen");

}  // namespace

int main(int argc, char** argv) {
  // The glyphs need a UTF-8 character set, as the terminal session arranges.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
