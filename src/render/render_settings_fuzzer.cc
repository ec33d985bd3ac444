// libFuzzer target for the rendering settings file (qlb.render): the input
// is the file's text. The settings that come out must be ones the renderer
// takes (a stock name of one word, a start from 1 to 2500, offsets finite
// and within 50 mm), an error must name a line, and the file written for
// them must read back as the same settings without an error.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target render_settings_fuzzer
//   mkdir -p build-fuzz/render_settings_corpus
//   build-fuzz/src/render/render_settings_fuzzer -max_total_time=600 \
//       build-fuzz/render_settings_corpus src/render/render_settings_fuzz_seeds
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render/label_stock.h"

namespace {

// "line N: what", N from 1.
void checkError(const std::string& error) {
  if (error.empty()) return;
  if (!error.starts_with("line ")) std::abort();
  std::size_t at = 5;
  while (at < error.size() && error[at] >= '0' && error[at] <= '9') ++at;
  if (at == 5 || error[5] == '0' || error.compare(at, 2, ": ") != 0 || error.size() == at + 2) std::abort();
}

void checkSettings(const render::RenderSettings& s) {
  if (s.stock.empty() || s.stock.find('#') != std::string::npos) std::abort();
  for (const char c : s.stock)
    if (std::isspace(static_cast<unsigned char>(c))) std::abort();
  if (s.start < 1 || s.start > 2500) std::abort();
  for (double mm : {s.offsetXmm, s.offsetYmm})
    if (!std::isfinite(mm) || std::fabs(mm) > 50) std::abort();
}

// Bit for bit, so that -0 and 0 are told apart as the file must keep them.
bool sameSettings(const render::RenderSettings& a, const render::RenderSettings& b) {
  return a.stock == b.stock && a.start == b.start && std::signbit(a.offsetXmm) == std::signbit(b.offsetXmm) &&
         a.offsetXmm == b.offsetXmm && std::signbit(a.offsetYmm) == std::signbit(b.offsetYmm) &&
         a.offsetYmm == b.offsetYmm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const render::RenderSettings settings = render::readRenderSettings(text, error);
  checkError(error);
  checkSettings(settings);

  const std::string written = render::renderSettingsText(settings);
  std::string againError;
  const render::RenderSettings again = render::readRenderSettings(written, againError);
  if (!againError.empty() || !sameSettings(again, settings)) std::abort();
  // Written again, the file is the same text.
  if (render::renderSettingsText(again) != written) std::abort();
  return 0;
}
