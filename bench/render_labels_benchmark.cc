// Rendering 1,000 labels to PDF: the byte stream of 1,000 3.5-inch labels
// for the Epson LQ (the label job's layout: reset and 8 LPI, five feeds,
// the title in ten-pitch letter quality, 15 compressed lines with the
// header rule, the tiny and short feeds), read by the emulation, placed
// on Avery 5196 sheets (112 pages) and drawn as one PDF. Reports the time
// and the PDF's size; also the emulation alone. Nothing fails on a figure.
//
//   build/bench/render_labels_benchmark
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/label_renderer.h"
#include "render/label_stock.h"
#include "render/printer_emulation.h"

namespace {

using render::EmulatedStream;

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The stream of count labels with the codes of set 6.
std::vector<std::uint8_t> labelStream(int count, std::vector<std::size_t>& starts) {
  const std::string reset = "\x1B@", eightLpi = "\x1B" "3\x16", newLine = "\r\n";
  const std::string compressed = std::string("\x0F\x1Bx\x00", 4) + "    ";
  const std::string enhanced = "\x1B" "E", tiny = "\x1BJ\x04", shortFeed = "\x1BJ\x14";
  std::string s;
  for (int n = 1; n <= count; ++n) {
    starts.push_back(s.size());
    s += reset + eightLpi;
    for (int i = 0; i < 5; ++i) s += newLine;
    s += compressed + std::string(13, ' ') + "\x12\x1Bx\x01" + "BACKUP " + std::to_string(n) + newLine;
    s += enhanced + compressed + padded("VOLUME LABEL: BACKUP" + std::to_string(n), 39) + newLine;
    s += enhanced + compressed + padded("BYTES USED: 1,234,567 FREE: 123,456", 39) + newLine;
    s += enhanced + compressed + "\x1B-\x01" + padded("FILES: 36               Label 1 of 1", 39) + newLine +
         std::string("\x1B-\x00", 3) + tiny + eightLpi;
    for (int i = 4; i < 16; ++i) {
      s += enhanced + compressed + padded("FILE" + std::to_string(i) + ".TXT  REPORT.DOC   SETUP.INI", 39) + newLine;
    }
    s += shortFeed + tiny + eightLpi + newLine + newLine + "\x1BJ\x06\x1B" "0";
  }
  return {s.begin(), s.end()};
}

void BM_EmulateThousandLabels(benchmark::State& state) {
  std::vector<std::size_t> starts;
  const std::vector<std::uint8_t> stream = labelStream(1000, starts);
  for (auto _ : state) {
    EmulatedStream e = render::emulate(render::printerLanguage(6), stream, starts);
    benchmark::DoNotOptimize(e);
  }
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_EmulateThousandLabels)->Unit(benchmark::kMillisecond);

void BM_RenderThousandLabelsToPdf(benchmark::State& state) {
  std::vector<std::size_t> starts;
  const std::vector<std::uint8_t> stream = labelStream(1000, starts);
  const render::LabelStock stock = *render::findStock(render::builtInStock(), "avery-5196");
  const std::string path = (std::filesystem::temp_directory_path() / ("qlb-bench-" + std::to_string(::getpid()) + ".pdf")).string();
  std::size_t pages = 0;
  for (auto _ : state) {
    const EmulatedStream e = render::emulate(render::printerLanguage(6), stream, starts);
    std::string error;
    const auto placed = render::placeOnStock(e, stock, render::RenderSettings{}, error);
    if (!placed || !render::renderPdf(*placed, path, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    pages = placed->size();
  }
  std::error_code ignored;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
  std::filesystem::remove(path, ignored);
}
BENCHMARK(BM_RenderThousandLabelsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
