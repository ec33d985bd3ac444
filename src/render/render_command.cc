/*
 * Turns a captured printer byte stream into PDF or PNG label pages. runRenderCommand checks the
 * options, reads the stream whole, loads stock and settings, lays the options over them and passes
 * the result on, through renderToStream when the PDF goes to standard output. Both ways end in
 * renderStream, which finds where labels begin, emulates the printer language, places the result
 * on the stock and draws it. Failures are written to err where they are found and travel up as
 * false, to become the exit status.
 */
#include "render/render_command.h"

#include <stdlib.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/posix/file_identity.h"
#include "platform/posix/standard_streams.h"
#include "platform/printable_text.h"
#include "printing/code_sets.h"
#include "printing/printer_codes.h"
#include "render/label_renderer.h"
#include "render/printer_emulation.h"
#include "render/render_command_options.h"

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

// The limit is inclusive: a stream of exactly 64 x 1,048,576 bytes is still read. The message in
// runRenderCommand repeats the figure, so change both together.
constexpr std::size_t kMaxStreamBytes = 64u << 20;
constexpr int kDefaultDpi = 150;

// Reads all of in, at most limit bytes.
std::optional<std::string> readAll(std::istream& in, std::size_t limit, bool& tooLarge) {
  tooLarge = false;
  std::string text;
  char buffer[65536];
  // The last, short read fails but still leaves its bytes in buffer, hence the gcount test. For
  // 70,000 bytes the first read gives 65,536, the second fails with 4,464, and the third gets 0
  // and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > limit) {
      tooLarge = true;
      return std::nullopt;
    }
  }
  // Reaching the end sets only eof and fail; bad means a real read error. Empty input therefore
  // gives an empty string, not nullopt.
  if (in.bad()) return std::nullopt;
  return text;
}

// An unopened file, a read error and an oversized file all give nullopt; tooLarge singles out the
// last.
std::optional<std::string> readFile(const std::string& path, std::size_t limit, bool& tooLarge) {
  tooLarge = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return readAll(in, limit, tooLarge);
}

std::string inDirectory(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The bytes of code in built-in set set.
std::span<const std::uint8_t> setCode(int set, PrinterCode code) {
  // A block is a row of records, each a length byte followed by that many code bytes, numbered
  // from 1. In 2,27,64,1,15 code 2 skips 2 + 1 bytes, so at is 3 and the result is the single byte
  // 15. A length of 0 gives an empty span, meaning the set has no such code. The span points into
  // the block and copies nothing. The caller checks the range of set first.
  const CodeBlock& block = builtInCodeSet(set);
  std::size_t at = 0;
  for (int n = 1; n < codeNumber(code); ++n) at += block[at] + 1u;
  return {block.data() + at + 1, block[at]};
}

// The whole text must be the number: "12a", " 12", "+12" and "" are refused, as is a value too
// large for int.
std::optional<int> wholeNumber(const std::string& text, int low, int high) {
  int value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

// from_chars ignores the locale, so the decimal sign is a point: "2.5" is read, while "2,5" stops
// at the comma and is refused.
std::optional<double> millimetres(const std::string& text) {
  double value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || value < -50 || value > 50) return std::nullopt;
  return value;
}

// The length is tested first because the subtraction would wrap for a shorter text. Case counts,
// so a name ending in ".PNG" is not taken for a picture.
bool endsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

RenderSetup loadRenderSetup(const std::string& directory, std::ostream& err) {
  RenderSetup setup;
  // This must come before readStock, which works on the same vector; a later assignment would
  // discard the user's entries.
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
  // The name is looked up only now, after any --stock has replaced the one from qlb.render.
  const std::optional<LabelStock> stock = findStock(setup.stock, setup.settings.stock);
  if (!stock) {
    err << "qlb: no label stock called '" << setup.settings.stock << "'; the stock is:";
    for (const LabelStock& s : setup.stock) err << " " << s.name;
    err << "\n";
    return false;
  }
  // labelStarts is made to point into found, so found has to live outside the if, until emulate
  // has used it.
  std::vector<std::size_t> found;
  if (labelStarts.empty() && codeSet >= 0 && codeSet < kBuiltInCodeSetCount) {
    found = findLabelStarts(stream, setCode(codeSet, PrinterCode::Reset), setCode(codeSet, PrinterCode::EightLpi));
    labelStarts = found;
    // Finding no label start matters only on stock with separate labels; on continuous stock
    // nothing is reported. The two messages tell a printer without a reset code from a stream in
    // which the codes do not occur.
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
  // The ending of out alone picks the format, and dpi has an effect only on this branch.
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

namespace {

// What the options ask of a render.
struct RenderOptions {
  std::string streamPath;  // "-": standard input
  std::string outPath;     // empty: a PDF on standard output
  int model = 0;
  // An option left unset here keeps the value from qlb.render, which is why these are optional
  // rather than given defaults.
  std::optional<std::string> stock;
  std::optional<int> start;
  std::optional<double> offsetX;
  std::optional<double> offsetY;
  int dpi = kDefaultDpi;
};

// Reads the options parse gave. False, with problem set, when one is wrong.
bool readRenderOptions(const platform::ParsedOptions& parsed, RenderOptions& options, std::string& problem) {
  const auto fail = [&problem](std::string text) {
    problem = std::move(text);
    return false;
  };
  if (parsed.operands.empty()) return fail("no STREAM");
  if (parsed.operands.size() > 1) return fail("more than one STREAM ('" + parsed.operands[1] + "')");
  options.streamPath = parsed.operands[0];
  const std::string printer = parsed.last("--printer").value_or("");
  // Model 1 passes here, although the message starts at 2, so that runRenderCommand can refuse it
  // with an explanation of its own.
  const auto model = wholeNumber(printer, 1, kModelCount);
  if (!model) return fail("--printer takes a model number from 2 to 18, not '" + printer + "'");
  options.model = *model;
  options.stock = parsed.last("--stock");
  if (options.stock && options.stock->empty()) return fail("empty --stock name");
  if (const auto v = parsed.last("--start")) {
    // This checks only the number; whether the stock has such a label is found out when the pages
    // are placed.
    options.start = wholeNumber(*v, 1, 2500);
    if (!options.start) return fail("--start takes a label number from 1, not '" + *v + "'");
  }
  // Pairing each name with the address of its field lets both offsets share one check and one
  // message.
  for (const auto& [name, offset] : {std::pair{"--offset-x", &options.offsetX}, std::pair{"--offset-y", &options.offsetY}}) {
    if (const auto v = parsed.last(name)) {
      *offset = millimetres(*v);
      // This asks whether a value was read, not whether it is zero: an offset of 0 is valid.
      if (!*offset) return fail(std::string(name) + " takes millimetres from -50 to 50, not '" + *v + "'");
    }
  }
  if (const auto v = parsed.last("--dpi")) {
    const auto dpi = wholeNumber(*v, 36, 1200);
    if (!dpi) return fail("--dpi takes a resolution from 36 to 1200, not '" + *v + "'");
    options.dpi = *dpi;
  }
  if (const auto v = parsed.last("--output")) {
    if (v->empty()) return fail("empty --output name (- is standard output)");
    // "-" leaves outPath empty, the same state as no --output at all.
    if (*v != "-") options.outPath = *v;
  }
  return true;
}


// What rendering to outPath (empty: standard output) would write over the
// stream, a regular file: empty when nothing, else the words for it.
// stream is a path, or "-" for standard input.
std::string overStream(const std::string& outPath, const std::string& stream) {
  namespace fs = std::filesystem;
  const std::string path = stream == "-" ? "/dev/stdin" : stream;
  std::error_code error;
  // Pipes and terminals cannot be overwritten this way and pass. So does a missing stream, which
  // is reported when it is read.
  if (!fs::is_regular_file(path, error)) return {};
  if (outPath.empty()) return platform::posix::sameFile("/dev/stdout", path) ? "standard output" : "";
  const std::string named = "the --output file " + platform::printablePath(outPath);
  if (platform::posix::sameFile(outPath, path)) return named;
  if (!endsWith(outPath, ".png")) return {};
  // The pictures are OUT-1.png, OUT-2.png, ...: is the stream one of them?
  const fs::path real = fs::canonical(path, error);
  const std::string name = (error ? fs::path(path) : real).filename().string();
  // For OUT "job.png" the prefix is "job-"; a stream called "job-3.png" then leaves the digits
  // "3".
  const std::string prefix = fs::path(outPath.substr(0, outPath.size() - 4)).filename().string() + "-";
  if (!name.starts_with(prefix) || !name.ends_with(".png")) return {};
  // The length cannot go below zero: the prefix ends in "-", which ".png" does not contain, so the
  // two never overlap.
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  // Page numbers start at 1 and have no leading zeros. Six digits at most keep stoi within int.
  if (digits.empty() || digits.size() > 6 || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return {};
  // So far only the file name matches; a stream of that name in another directory must still pass,
  // so the files themselves are compared.
  const std::string page = pngPageName(outPath, std::stoi(digits));
  return platform::posix::sameFile(page, path) ? "the picture " + platform::printablePath(page) + " of --output" : "";
}

// Renders to a PDF in a directory of its own and copies it to out: the
// renderer writes files, and standard output may be a pipe.
bool renderToStream(std::span<const std::uint8_t> stream, int codeSet, const RenderSetup& setup, std::ostream& out,
                    std::ostream& err) {
  std::string directory = (std::filesystem::temp_directory_path() / "qlb-render-XXXXXX").string();
  // mkdtemp replaces the X's in place, so from here on directory holds the real name.
  if (::mkdtemp(directory.data()) == nullptr) {
    err << "qlb: cannot make a temporary directory for the PDF: " << std::strerror(errno) << "\n";
    return false;
  }
  const std::string pdf = directory + "/labels.pdf";
  bool written = renderStream(stream, {}, codeSet, setup, pdf, kDefaultDpi, err);
  if (written) {
    std::ifstream file(pdf, std::ios::binary);
    out << file.rdbuf();
    // Without the flush, a failed write could stay hidden in the buffer and be counted as success.
    out.flush();
    if (!file || !out) {
      const std::string reason = platform::posix::writeFailure(out);
      err << "qlb: writing the PDF to standard output failed" << (reason.empty() ? "" : ": " + reason) << "\n";
      written = false;
    }
  }
  // Removal runs after success and failure alike. Its own error is dropped and does not change the
  // result.
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  return written;
}

}  // namespace

int runRenderCommand(const std::vector<std::string>& arguments, const std::string& settingsDirectory,
                     std::istream& in, std::ostream& out, std::ostream& err) {
  const platform::OptionTable& table = renderOptionTable();
  const platform::ParsedOptions parsed = platform::parseOptions(table, arguments);
  if (const auto answer = platform::answerWithoutRunning(table, parsed, out, err)) return *answer;
  RenderOptions options;
  std::string problem;
  if (!readRenderOptions(parsed, options, problem)) return platform::usageError(table, problem, err);
  if (options.model == kConfiguredModel) {
    err << "qlb render: model 1's codes are the user's own; give --printer the model whose printer language "
           "they use\n";
    return platform::kUsageErrorStatus;
  }
  // The stream is read whole before the output is written: writing over it
  // would lose the captured job.
  if (const std::string over = overStream(options.outPath, options.streamPath); !over.empty())
    return platform::usageError(table, over + " is the STREAM", err);

  bool tooLarge = false;
  std::optional<std::string> text;
  if (options.streamPath == "-") {
    text = readAll(in, kMaxStreamBytes, tooLarge);
  } else {
    text = readFile(options.streamPath, kMaxStreamBytes, tooLarge);
  }
  if (!text) {
    err << "qlb: cannot read "
        << (options.streamPath == "-" ? "standard input" : platform::printablePath(options.streamPath))
        << (tooLarge ? ": larger than 64 MB" : "") << "\n";
    return 1;
  }
  // The order matters: loading fills in the settings, and the options given for this run then
  // replace single values.
  RenderSetup setup = loadRenderSetup(settingsDirectory, err);
  if (options.stock) setup.settings.stock = *options.stock;
  if (options.start) setup.settings.start = *options.start;
  if (options.offsetX) setup.settings.offsetXmm = *options.offsetX;
  if (options.offsetY) setup.settings.offsetYmm = *options.offsetY;
  // The span only views text, which must stay unchanged until rendering is done.
  const std::span<const std::uint8_t> stream(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
  const int codeSet = modelCodeSet(options.model);
  if (options.outPath.empty()) return renderToStream(stream, codeSet, setup, out, err) ? 0 : 1;
  // A captured stream comes without label offsets; the empty list makes renderStream search for
  // them.
  return renderStream(stream, {}, codeSet, setup, options.outPath, options.dpi, err) ? 0 : 1;
}

}  // namespace render
