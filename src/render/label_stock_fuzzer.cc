// libFuzzer target for the label stock file (qlb.stock): the input is the
// file's text, read over the built-in stock as the render command reads it.
// Every stock that comes out must be one the renderer can use (lengths
// within 0 to 100 inches, its labels on its paper, counts 1 to 50, names
// unique without case and found by findStock in any case); an error names
// the file and a line; written back one line each in exact lengths and
// read again, the stock must come out equal; and placing a small job of
// three labels on each stock gives pages whose ink lies on the paper, or a
// refusal with its reason.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target label_stock_fuzzer
//   mkdir -p build-fuzz/label_stock_corpus
//   build-fuzz/src/render/label_stock_fuzzer -max_total_time=600 \
//       build-fuzz/label_stock_corpus src/render/label_stock_fuzz_seeds
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "render/label_stock.h"

namespace {

using render::LabelStock;
using render::Units;

constexpr std::string_view kOrigin = "qlb.stock";
constexpr Units kLongest = 100 * render::kUnitsPerInch;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isLength(Units length) { return length >= 0 && length <= kLongest; }

// What the renderer counts on: the cells of a sheet lie on its paper, a
// continuous stock is one label a pitch long.
void checkStock(const LabelStock& s) {
  if (s.name.empty() || s.name.find('#') != std::string::npos) std::abort();
  for (const char c : s.name)
    if (std::isspace(static_cast<unsigned char>(c))) std::abort();
  for (Units length : {s.paperWidth, s.paperHeight, s.labelWidth, s.labelHeight, s.left, s.top, s.across, s.down})
    if (!isLength(length)) std::abort();
  if (s.labelWidth <= 0 || s.labelHeight <= 0) std::abort();
  if (s.continuous) {
    if (s.columns != 1 || s.rows != 1 || s.paperWidth != s.labelWidth || s.paperHeight != s.labelHeight ||
        s.down != s.labelHeight)
      std::abort();
    return;
  }
  if (s.columns < 1 || s.columns > 50 || s.rows < 1 || s.rows > 50) std::abort();
  if (s.left + (s.columns - 1) * s.across + s.labelWidth > s.paperWidth) std::abort();
  if (s.top + (s.rows - 1) * s.down + s.labelHeight > s.paperHeight) std::abort();
}

// "FILE:LINE: what", the line a number from 1.
void checkError(const std::string& error) {
  if (error.empty()) return;
  if (!error.starts_with(std::string(kOrigin) + ":")) std::abort();
  std::size_t at = kOrigin.size() + 1;
  const std::size_t digits = at;
  while (at < error.size() && error[at] >= '0' && error[at] <= '9') ++at;
  if (at == digits || error[digits] == '0' || error.compare(at, 2, ": ") != 0 || error.size() == at + 2)
    std::abort();
}

// A length as inches, in the shortest decimal that reads back as the same
// double, which the reader rounds back to the same units.
std::string inchText(Units units) {
  char text[64];
  const double inches = static_cast<double>(units) / static_cast<double>(render::kUnitsPerInch);
  const auto [end, status] = std::to_chars(text, text + sizeof text, inches);
  if (status != std::errc()) std::abort();
  return std::string(text, end) + "in";
}

std::string stockLine(const LabelStock& s) {
  if (s.continuous) return s.name + " continuous " + inchText(s.labelWidth) + " " + inchText(s.down) + "\n";
  return s.name + " sheet " + inchText(s.paperWidth) + " " + inchText(s.paperHeight) + " " + inchText(s.labelWidth) +
         " " + inchText(s.labelHeight) + " " + std::to_string(s.columns) + " " + std::to_string(s.rows) + " " +
         inchText(s.left) + " " + inchText(s.top) + " " + inchText(s.across) + " " + inchText(s.down) + "\n";
}

bool sameStock(const LabelStock& a, const LabelStock& b) {
  return a.name == b.name && a.continuous == b.continuous && a.paperWidth == b.paperWidth &&
         a.paperHeight == b.paperHeight && a.labelWidth == b.labelWidth && a.labelHeight == b.labelHeight &&
         a.columns == b.columns && a.rows == b.rows && a.left == b.left && a.top == b.top && a.across == b.across &&
         a.down == b.down;
}

// Three labels of two lines each at ten characters an inch, six lines an
// inch; the second label is the widest (2.5 inches of ink).
render::EmulatedStream smallJob() {
  render::EmulatedStream job;
  const Units pitch = render::inches(1, 10);
  const Units line = render::inches(1, 6);
  const std::vector<std::string> texts = {"DISK 1", "A:\\", "SECOND LABEL, WIDER TEXT", "  12 files",
                                          "THIRD", "       "};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    render::TextRun run;
    run.x = static_cast<Units>(i % 2) * pitch;
    run.y = static_cast<Units>(i) * line + static_cast<Units>(i / 2) * line;
    run.pitch = pitch;
    run.text = texts[i];
    job.runs.push_back(run);
  }
  job.labelTops = {0, 3 * line, 6 * line};
  job.endY = 9 * line;
  return job;
}

// Every run placed on a page of the stock's paper, its ink inside the
// page (no calibration offset is given).
void checkPlacing(const LabelStock& stock, const render::EmulatedStream& job) {
  std::string error;
  const auto pages = render::placeOnStock(job, stock, {}, error);
  if (!pages) {
    if (error.empty()) std::abort();
    return;
  }
  if (pages->empty() || pages->size() > static_cast<std::size_t>(render::kMaxPages)) std::abort();
  for (const render::StockPage& page : *pages) {
    if (page.width != stock.paperWidth || page.height != stock.paperHeight) std::abort();
    for (const render::PlacedRun& placed : page.runs) {
      const std::size_t last = placed.run->text.find_last_not_of(' ');
      if (last == std::string::npos) continue;
      const Units right = placed.x + static_cast<Units>(last + 1) * placed.run->pitch;
      if (placed.x < 0 || right > page.width || placed.y < 0) std::abort();
      if (!stock.continuous && placed.y + render::kLineDepth > page.height) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<LabelStock> builtIn = render::builtInStock();
  static const render::EmulatedStream job = smallJob();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<LabelStock> stock = builtIn;
  std::string error;
  render::readStock(text, kOrigin, stock, error);
  checkError(error);
  if (stock.size() < builtIn.size()) std::abort();  // an entry replaces one or is added, never removes one

  std::string written;
  for (std::size_t i = 0; i < stock.size(); ++i) {
    checkStock(stock[i]);
    for (std::size_t j = 0; j < i; ++j)
      if (lower(stock[j].name) == lower(stock[i].name)) std::abort();
    const auto found = render::findStock(stock, lower(stock[i].name));
    if (!found || !sameStock(*found, stock[i])) std::abort();
    written += stockLine(stock[i]);
  }

  std::vector<LabelStock> again;
  std::string againError;
  render::readStock(written, kOrigin, again, againError);
  if (!againError.empty() || again.size() != stock.size()) std::abort();
  for (std::size_t i = 0; i < stock.size(); ++i)
    if (!sameStock(again[i], stock[i])) std::abort();

  // Every stock, the built-in entries too (a few, and cheap to place).
  for (const LabelStock& s : stock) checkPlacing(s, job);
  return 0;
}
