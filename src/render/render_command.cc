#include "render/render_command.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "printing/code_sets.h"
#include "printing/printer_codes.h"
#include "render/label_renderer.h"
#include "render/printer_emulation.h"

namespace render {
using printing::builtInCodeSet;
using printing::CodeBlock;
using printing::PrinterCode;
using printing::codeNumber;
using printing::kBuiltInCodeSetCount;
using printing::kConfiguredModel;
using printing::kModelCount;
using printing::modelCodeSet;
namespace {

constexpr std::size_t kMaxStreamBytes = 64u << 20;
constexpr int kDefaultDpi = 150;

std::optional<std::string> readFile(const std::string& path, std::size_t limit, bool& tooLarge) {
  tooLarge = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > limit) {
      tooLarge = true;
      return std::nullopt;
    }
  }
  if (in.bad()) return std::nullopt;
  return text;
}

std::string inDirectory(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The bytes of code in built-in set set.
std::span<const std::uint8_t> setCode(int set, PrinterCode code) {
  const CodeBlock& block = builtInCodeSet(set);
  std::size_t at = 0;
  for (int n = 1; n < codeNumber(code); ++n) at += block[at] + 1u;
  return {block.data() + at + 1, block[at]};
}

std::optional<int> wholeNumber(const std::string& text, int low, int high) {
  int value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

std::optional<double> millimetres(const std::string& text) {
  double value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || value < -50 || value > 50) return std::nullopt;
  return value;
}

bool endsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string renderUsageText() {
  return "usage: qlb render STREAM --printer N [--stock NAME] [--start N] [--offset-x MM] [--offset-y MM]\n"
         "                  [--dpi N] -o OUT.pdf|OUT.png\n";
}

RenderSetup loadRenderSetup(const std::string& directory, std::ostream& err) {
  RenderSetup setup;
  setup.stock = builtInStock();
  bool tooLarge = false;
  const std::string stockPath = inDirectory(directory, "qlb.stock");
  if (const auto text = readFile(stockPath, 1u << 20, tooLarge)) {
    std::string error;
    readStock(*text, stockPath, setup.stock, error);
    if (!error.empty()) err << "qlb: " << error << " (line skipped)\n";
  }
  const std::string settingsPath = inDirectory(directory, "qlb.render");
  if (const auto text = readFile(settingsPath, 1u << 20, tooLarge)) {
    std::string error;
    setup.settings = readRenderSettings(*text, error);
    if (!error.empty()) err << "qlb: " << settingsPath << ": " << error << "\n";
  }
  return setup;
}

bool renderStream(std::span<const std::uint8_t> stream, std::span<const std::size_t> labelStarts, int codeSet,
                  const RenderSetup& setup, const std::string& out, int dpi, std::ostream& err) {
  const std::optional<LabelStock> stock = findStock(setup.stock, setup.settings.stock);
  if (!stock) {
    err << "qlb: no label stock called '" << setup.settings.stock << "'; the stock is:";
    for (const LabelStock& s : setup.stock) err << " " << s.name;
    err << "\n";
    return false;
  }
  std::vector<std::size_t> found;
  if (labelStarts.empty() && codeSet >= 0 && codeSet < kBuiltInCodeSetCount) {
    found = findLabelStarts(stream, setCode(codeSet, PrinterCode::Reset), setCode(codeSet, PrinterCode::EightLpi));
    labelStarts = found;
    if (found.empty() && !stock->continuous) {
      if (setCode(codeSet, PrinterCode::Reset).empty()) {
        err << "qlb: this printer has no reset code, so the stream cannot show where its labels begin; "
               "it is rendered as one label\n";
      } else {
        err << "qlb: no label begins in the stream (no reset and eight-lines-per-inch codes); it is rendered as "
               "one label\n";
      }
    }
  }
  const PrinterLanguage& language = printerLanguage(codeSet);
  const EmulatedStream emulated = emulate(language, stream, labelStarts);
  if (emulated.unknownSequences > 0) {
    err << "qlb: " << emulated.unknownSequences << " escape sequence(s) unknown to " << languageName(language)
        << " skipped\n";
  }
  if (emulated.truncatedSequences > 0) err << "qlb: the stream ends inside an escape sequence\n";
  std::string error;
  const auto pages = placeOnStock(emulated, *stock, setup.settings, error);
  if (!pages) {
    err << "qlb: " << error << "\n";
    return false;
  }
  if (endsWith(out, ".png")) {
    std::vector<std::string> written;
    if (!renderPng(*pages, out, dpi, written, error)) {
      err << "qlb: " << error << "\n";
      return false;
    }
    return true;
  }
  if (!renderPdf(*pages, out, error)) {
    err << "qlb: " << error << "\n";
    return false;
  }
  return true;
}

int runRenderCommand(const std::vector<std::string>& arguments, const std::string& settingsDirectory,
                     std::ostream& out, std::ostream& err) {
  std::string streamPath;
  std::string outPath;
  std::optional<int> model;
  std::optional<std::string> stock;
  std::optional<int> start;
  std::optional<double> offsetX;
  std::optional<double> offsetY;
  int dpi = kDefaultDpi;
  auto usage = [&](const std::string& what) {
    err << "qlb render: " << what << "\n" << renderUsageText();
    return 2;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--help") {
      out << renderUsageText()
          << "Renders a byte stream captured from a printer port (LPT1.PRN) as the chosen printer\n"
             "model would have printed it, on label stock: a PDF to print at 100% scale, or PNG\n"
             "pictures (OUT-1.png, OUT-2.png, ...). N is the printer model's number, 2 to 18, in the\n"
             "order of the printer list. --stock, --start and the offsets (millimetres right and\n"
             "down) override qlb.render beside the settings file for this run.\n";
      return 0;
    }
    const bool takesValue = a == "--printer" || a == "--stock" || a == "--start" || a == "--offset-x" ||
                            a == "--offset-y" || a == "--dpi" || a == "-o";
    if (takesValue) {
      if (i + 1 >= arguments.size()) return usage("missing value after " + a);
      const std::string& v = arguments[++i];
      if (a == "--printer") {
        model = wholeNumber(v, 1, kModelCount);
        if (!model) return usage("--printer takes a model number from 2 to 18");
      } else if (a == "--stock") {
        stock = v;
      } else if (a == "--start") {
        start = wholeNumber(v, 1, 2500);
        if (!start) return usage("--start takes a label number from 1");
      } else if (a == "--offset-x" || a == "--offset-y") {
        const auto mm = millimetres(v);
        if (!mm) return usage(a + " takes millimetres from -50 to 50");
        (a == "--offset-x" ? offsetX : offsetY) = mm;
      } else if (a == "--dpi") {
        const auto n = wholeNumber(v, 36, 1200);
        if (!n) return usage("--dpi takes a resolution from 36 to 1200");
        dpi = *n;
      } else {
        outPath = v;
      }
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return usage("unknown option " + a);
    } else if (streamPath.empty()) {
      streamPath = a;
    } else {
      return usage("more than one STREAM");
    }
  }
  if (streamPath.empty()) return usage("no STREAM");
  if (!model) return usage("no --printer");
  if (outPath.empty()) return usage("no -o OUT");
  if (*model == kConfiguredModel) {
    err << "qlb render: model 1's codes are the user's own; give --printer the model whose printer language "
           "they use\n";
    return 2;
  }

  bool tooLarge = false;
  const std::optional<std::string> text = readFile(streamPath, kMaxStreamBytes, tooLarge);
  if (!text) {
    err << "qlb: cannot read " << streamPath << (tooLarge ? ": larger than 64 MB" : "") << "\n";
    return 1;
  }
  RenderSetup setup = loadRenderSetup(settingsDirectory, err);
  if (stock) setup.settings.stock = *stock;
  if (start) setup.settings.start = *start;
  if (offsetX) setup.settings.offsetXmm = *offsetX;
  if (offsetY) setup.settings.offsetYmm = *offsetY;
  const std::span<const std::uint8_t> stream(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
  return renderStream(stream, {}, modelCodeSet(*model), setup, outPath, dpi, err) ? 0 : 1;
}

}  // namespace render
