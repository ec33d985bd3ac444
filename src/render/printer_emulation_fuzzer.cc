// libFuzzer target: any byte stream, read by the language of each of the 14
// built-in code sets, must come back as runs inside the carriage, in order
// of the stream, without a crash, a hang or unbounded growth; and placing
// them on stock gives pages or a refusal with its reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <span>
#include <vector>

#include "render/label_stock.h"
#include "render/printer_emulation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the set; the rest is the stream, and every 97th
  // offset is a label start.
  const int set = data[0] % 14;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < stream.size(); at += 97) starts.push_back(at);
  const render::EmulatedStream result = render::emulate(render::printerLanguage(set), stream, starts);
  std::size_t characters = 0;
  for (const render::TextRun& run : result.runs) {
    characters += run.text.size();
    if (run.x < 0 || run.y < 0 || run.pitch <= 0 || run.y > result.endY) std::abort();
    if (run.x + static_cast<render::Units>(run.text.size()) * run.pitch > render::inches(8, 1) + run.pitch) {
      std::abort();
    }
  }
  // A repeat command prints at most 999 characters for its 6 bytes.
  if (characters > stream.size() * 200) std::abort();
  if (result.labelTops.size() != starts.size()) std::abort();
  for (std::size_t i = 1; i < result.labelTops.size(); ++i) {
    if (result.labelTops[i] < result.labelTops[i - 1]) std::abort();
  }
  // Placing on a sheet and on tractor stock: pages, or a refusal.
  static const std::vector<render::LabelStock> stock = render::builtInStock();
  for (const char* name : {"avery-5196", "tractor-35"}) {
    std::string error;
    const auto pages = render::placeOnStock(result, *render::findStock(stock, name), {}, error);
    if (!pages && error.empty()) std::abort();
    if (pages && pages->size() > static_cast<std::size_t>(render::kMaxPages)) std::abort();
  }
  return 0;
}
