// The virtual printer over the streams the label jobs really send: where
// the title, the rules and the file lines land, the label's height against
// the stock's pitch, the PDF's text read back with pdftotext, the PNGs, the
// render port at the end of a job, and the "qlb render" command.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/disk_catalog.h"
#include "catalog/name_date_text.h"
#include "label/label_list.h"
#include "printing/label_printer.h"
#include "printing/print_engine_fixture.h"
#include "render/label_renderer.h"
#include "render/label_stock.h"
#include "render/printer_emulation.h"
#include "render/render_command.h"
#include "render/render_port.h"

namespace render {
namespace {

namespace fs = std::filesystem;

// The font caches are given back at the end, as the program does.
class RendererCaches : public ::testing::Environment {
 public:
  void TearDown() override { releaseRendererCaches(); }
};
const ::testing::Environment* const kRendererCaches = ::testing::AddGlobalTestEnvironment(new RendererCaches);

constexpr int kIbmProprinter = 10;
constexpr int kEpsonLq = 8;

std::string padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

struct LabelFixture : printing::testing::EngineFixture {
  LabelFixture() { labels.pageToRedraw = nullptr; }

  // A page of size with lines (padded to the width); fileLines and
  // commentLines as given.
  label::LabelPage page(settings::LabelSize size, int fileLines, int commentLines, const std::vector<std::string>& lines) {
    const label::LabelLayout& layout = label::layoutFor(size);
    label::LabelPage p;
    p.size = size;
    p.lines = layout.lines;
    p.width = layout.width;
    p.headerLines = layout.headerLines;
    p.fileLines = fileLines;
    p.commentLines = commentLines;
    for (int i = 0; i < p.lines; ++i) {
      const std::size_t at = static_cast<std::size_t>(i);
      p.text[at] = padded(at < lines.size() ? lines[at] : "", p.width);
    }
    return p;
  }

  // The stream one label makes on the model.
  std::vector<std::uint8_t> stream(int model, settings::LabelSize size, const label::LabelPage& p) {
    EXPECT_TRUE(codes.selectPrinter(model));
    settings.labelSize = size;
    jobs.printLabel(p);
    return printer(1).output();
  }

  catalog::NameDateText nameDateText{dos};
  catalog::DiskCatalog catalog;
  label::LabelList labels{tp.heap, box, catalog, settings, nameDateText};
  printing::LabelPrinter jobs{engine, settings, labels, catalog, tp.heap, box, nameDateText};
};

// A 5 1/4-inch label with both rules (file lines and comment lines).
const std::vector<std::string> kFiveQuarter = {
    "                          MY DISKETTE", "VOLUME LABEL: WORK", "BYTES USED: 1,024", "\\", "A.COM   B.COM",
    "C.COM", "Comments:", "first", "second", "third"};
// A 3 1/2-inch label with file lines only (one rule).
std::vector<std::string> threeHalfLines() {
  std::vector<std::string> lines = {"        BACKUP 1", "VOLUME LABEL: BACKUP", "BYTES USED: 1", "FILES: 12"};
  for (int i = 4; i < 16; ++i) lines.push_back("FILE" + std::to_string(i) + ".TXT");
  return lines;
}

// The first run holding text (after any blanks), and the runs at y.
const TextRun& runWith(const EmulatedStream& e, std::string_view text) {
  for (const TextRun& run : e.runs) {
    if (run.text.find(text) != std::string::npos) return run;
  }
  ADD_FAILURE() << "no run with " << text;
  return e.runs.at(0);
}

TEST(LabelStreamRendering, ProprinterFiveQuarterLandsOnItsPhysicalLayout) {
  LabelFixture f;
  const label::LabelPage p = f.page(settings::LabelSize::FiveQuarterInch, 3, 4, kFiveQuarter);
  const EmulatedStream e = emulate(printerLanguage(7), f.stream(kIbmProprinter, settings::LabelSize::FiveQuarterInch, p));
  const Units compressed = inches(7, 120);  // SI: 17.1 CPI
  const Units line = inches(1, 8);          // ESC 0
  const Units tiny = inches(4, 216);        // ESC 3 4, LF
  // The title: 23 compressed centring blanks, then ten pitch (DC2), struck
  // twice (ESC G), on the first line.
  const TextRun& title = runWith(e, "MY DISKETTE");
  EXPECT_EQ(title.x, 23 * compressed);
  EXPECT_EQ(title.y, 0);
  EXPECT_EQ(title.pitch, inches(1, 10));
  EXPECT_TRUE(title.emphasised);
  // Header line 2 is overprinted on 64 underscores at the same place.
  const TextRun& rule = runWith(e, std::string(64, '_'));
  const TextRun& used = runWith(e, "BYTES USED");
  EXPECT_EQ(rule.x, 0);
  EXPECT_EQ(used.x, 0);
  EXPECT_EQ(rule.y, 2 * line);
  EXPECT_EQ(used.y, 2 * line);
  EXPECT_EQ(used.pitch, compressed);
  // A tiny feed after each rule.
  EXPECT_EQ(runWith(e, "\\").y, 3 * line + tiny);
  EXPECT_EQ(runWith(e, "C.COM").y, 5 * line + tiny);
  EXPECT_EQ(runWith(e, "Comments:").y, 6 * line + 2 * tiny);
  EXPECT_EQ(runWith(e, "third").y, 9 * line + 2 * tiny);
  // One label is exactly the tractor stock's pitch.
  EXPECT_EQ(e.endY, findStock(builtInStock(), "tractor-525")->down);
  EXPECT_EQ(e.unknownSequences, 0);
}

TEST(LabelStreamRendering, EpsonLqThreeHalfLandsOnItsPhysicalLayout) {
  LabelFixture f;
  const label::LabelPage p = f.page(settings::LabelSize::ThreeHalfInch, 12, 0, threeHalfLines());
  const EmulatedStream e = emulate(printerLanguage(6), f.stream(kEpsonLq, settings::LabelSize::ThreeHalfInch, p));
  const Units compressed = inches(7, 120);
  const Units line = inches(22, 180);  // ESC 3 22
  const Units tiny = inches(4, 180);   // ESC J 4
  // Five new lines before the title; its 4 indent blanks and centring
  // blanks are compressed (8 letters: pad 39 - 8 x 171 / 100 = 26, 13
  // blanks), then ten pitch in letter quality.
  const TextRun& title = runWith(e, "BACKUP 1");
  EXPECT_EQ(title.y, 5 * line);
  EXPECT_EQ(title.x, (4 + 13) * compressed);
  EXPECT_TRUE(title.letterQuality);
  EXPECT_EQ(title.pitch, inches(1, 10));
  // The header's last line underlined by the printer, indented 4 cells.
  const TextRun& files = runWith(e, "FILES: 12");
  EXPECT_TRUE(files.underline);
  EXPECT_EQ(files.y, 8 * line);
  EXPECT_EQ(files.x, 4 * compressed);
  EXPECT_FALSE(files.letterQuality);
  EXPECT_TRUE(files.emphasised);
  EXPECT_EQ(runWith(e, "FILE4.TXT").y, 9 * line + tiny);
  EXPECT_EQ(runWith(e, "FILE15.TXT").y, 20 * line + tiny);
  EXPECT_EQ(e.endY, findStock(builtInStock(), "tractor-35")->down);
}

TEST(LabelStreamRendering, EveryLabelIsOneStockPitchTall) {
  for (int model : {kIbmProprinter, kEpsonLq}) {
    for (settings::LabelSize size : {settings::LabelSize::FiveQuarterInch, settings::LabelSize::ThreeHalfInch}) {
      for (int comments : {0, 2}) {
        LabelFixture f;
        const bool small = size == settings::LabelSize::ThreeHalfInch;
        const label::LabelPage p = f.page(size, 2, comments, small ? threeHalfLines() : kFiveQuarter);
        const EmulatedStream e = emulate(printerLanguage(printing::modelCodeSet(model)), f.stream(model, size, p));
        EXPECT_EQ(e.endY, findStock(builtInStock(), small ? "tractor-35" : "tractor-525")->down)
            << "model " << model << " size " << static_cast<int>(size) << " comments " << comments;
      }
    }
  }
}

// A scratch directory removed at the end.
struct TempDir {
  TempDir() {
    char name[] = "/tmp/qlb-render-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
  fs::path path;
};

std::string run(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

// text without leading and trailing blanks, each run of blanks inside it
// one blank (pdftotext -layout gives gaps its own width).
std::string trim(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int pdfPages(const std::string& path) {
  const std::string info = run("pdfinfo " + path);
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Three 3 1/2-inch labels in one job through the render port on LPT2: one
// sheet of Avery 5196 whose text, read back, holds each label's lines in
// order.
TEST(RenderPortTest, AJobOnAPdfTargetRendersEveryLabelOnTheSheet) {
  TempDir dir;
  LabelFixture f;
  RenderSetup setup;
  setup.stock = builtInStock();
  auto port = std::make_unique<RenderPort>(dir.file("labels.pdf"), setup);
  RenderPort* renderPort = port.get();
  renderPort->setCodeSetSource([] { return printing::modelCodeSet(kEpsonLq); });
  f.tp.ports.map(2, std::move(port));
  f.settings.port = settings::PrinterPort::Lpt2;
  ASSERT_TRUE(f.codes.selectPrinter(kEpsonLq));
  f.settings.labelSize = settings::LabelSize::ThreeHalfInch;
  std::vector<label::LabelPage> pages;
  for (int n = 1; n <= 3; ++n) {
    std::vector<std::string> lines = threeHalfLines();
    lines[0] = "        BACKUP " + std::to_string(n);
    lines[4] = "DISK" + std::to_string(n) + ".DAT";
    pages.push_back(f.page(settings::LabelSize::ThreeHalfInch, 12, 0, lines));
  }
  f.engine.openPrintWindow();
  EXPECT_EQ(renderPort->status(), platform::printer_status::kReady);
  for (const label::LabelPage& p : pages) f.jobs.printLabel(p);
  EXPECT_FALSE(fs::exists(dir.file("labels.pdf")));  // written at the end of the job
  f.engine.closePrintWindow();
  ASSERT_TRUE(fs::exists(dir.file("labels.pdf"))) << renderPort->errors();
  EXPECT_EQ(renderPort->errors(), "");

  EXPECT_EQ(pdfPages(dir.file("labels.pdf")), 1);
  const std::string text = run("pdftotext -layout " + dir.file("labels.pdf") + " -");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(trim(l));
  // The three labels stand side by side in the first row: every output
  // line with label text holds the same line of each label, left to right.
  for (std::size_t i = 0; i < 16; ++i) {
    const std::string first = trim(pages[0].text[i]);
    if (first.empty()) continue;
    bool found = false;
    for (const std::string& l : lines) {
      const std::size_t a = l.find(first);
      if (a == std::string::npos) continue;
      const std::size_t b = l.find(trim(pages[1].text[i]), a + first.size());
      const std::size_t c = b == std::string::npos ? b : l.find(trim(pages[2].text[i]), b + 1);
      if (c != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << "line " << i << " \"" << first << "\" not found in\n" << text;
  }
}

TEST(RenderPortTest, ALabelTooLargeIsReportedAndNothingWritten) {
  TempDir dir;
  LabelFixture f;
  RenderSetup setup;
  setup.stock = builtInStock();
  setup.settings.stock = "a4-70x67.7";
  auto port = std::make_unique<RenderPort>(dir.file("big.pdf"), setup);
  RenderPort* renderPort = port.get();
  f.tp.ports.map(1, std::move(port));
  const label::LabelPage p = f.page(settings::LabelSize::FiveQuarterInch, 3, 4, kFiveQuarter);
  ASSERT_TRUE(f.codes.selectPrinter(kIbmProprinter));
  renderPort->setCodeSetSource([] { return printing::modelCodeSet(kIbmProprinter); });
  f.engine.openPrintWindow();
  f.jobs.printLabel(p);
  EXPECT_FALSE(renderPort->endJob());
  EXPECT_FALSE(fs::exists(dir.file("big.pdf")));
  EXPECT_EQ(renderPort->errors(),
            "qlb: Label 1 (3.73 x 1.29 in) does not fit the 2.76 x 2.67 in labels of a4-70x67.7\n");
}

TEST(RenderCommandTest, RendersACapturedStreamToPdfAndPng) {
  TempDir dir;
  LabelFixture f;
  const label::LabelPage p = f.page(settings::LabelSize::FiveQuarterInch, 3, 4, kFiveQuarter);
  const std::vector<std::uint8_t> bytes = f.stream(kIbmProprinter, settings::LabelSize::FiveQuarterInch, p);
  std::ofstream(dir.file("LPT1.PRN"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
  std::ofstream(dir.file("qlb.render")) << "stock = avery-5196\n";
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runRenderCommand({dir.file("LPT1.PRN"), "--printer", "10", "--stock", "diskette-525-sheet", "-o",
                              dir.file("out.pdf")},
                             dir.path.string(), in, out, err),
            0)
      << err.str();
  EXPECT_EQ(err.str(), "");
  const std::string text = run("pdftotext -layout " + dir.file("out.pdf") + " -");
  std::vector<std::string> printed;
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) {
    if (!trim(l).empty()) printed.push_back(trim(l));
  }
  // The label's lines in order; the overprinted underscores are text too.
  std::vector<std::string> wanted;
  for (const std::string& l : kFiveQuarter) wanted.push_back(trim(l));
  std::size_t at = 0;
  for (const std::string& l : printed) {
    if (at < wanted.size() && l.find(wanted[at]) != std::string::npos) ++at;
  }
  EXPECT_EQ(at, wanted.size()) << text;

  // PNG: one file per page, on the stock of qlb.render beside the settings.
  EXPECT_EQ(runRenderCommand({dir.file("LPT1.PRN"), "--printer", "10", "-o", dir.file("out.png")}, dir.path.string(),
                             in, out, err),
            1);  // 64 compressed characters are wider than Avery 5196's labels
  EXPECT_NE(err.str().find("avery-5196"), std::string::npos) << err.str();
  EXPECT_EQ(runRenderCommand({dir.file("LPT1.PRN"), "--printer", "10", "--stock", "tractor-525", "-o",
                              dir.file("strip.png")},
                             dir.path.string(), in, out, err),
            0);
  EXPECT_TRUE(fs::exists(dir.file("strip-1.png")));
  EXPECT_FALSE(fs::exists(dir.file("strip-2.png")));
}

// A STREAM of "-" is standard input, and "-o -" (or no -o) writes the PDF
// to standard output: the same document as a file of the same stream.
TEST(RenderCommandTest, StandardInputAndOutputStandForDash) {
  TempDir dir;
  LabelFixture f;
  const label::LabelPage p = f.page(settings::LabelSize::FiveQuarterInch, 3, 4, kFiveQuarter);
  const std::vector<std::uint8_t> bytes = f.stream(kIbmProprinter, settings::LabelSize::FiveQuarterInch, p);
  const std::string stream(bytes.begin(), bytes.end());
  std::ofstream(dir.file("LPT1.PRN"), std::ios::binary) << stream;
  const std::vector<std::string> common = {"--printer", "10", "--stock=diskette-525-sheet"};
  const auto render = [&](std::vector<std::string> arguments, std::istringstream& in, std::ostringstream& out) {
    arguments.insert(arguments.end(), common.begin(), common.end());
    std::ostringstream err;
    EXPECT_EQ(runRenderCommand(arguments, dir.path.string(), in, out, err), 0) << err.str();
  };
  // The PDF for standard output is made in a temporary directory of its
  // own, which is gone afterwards.
  fs::create_directory(dir.file("tmp"));
  ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
  std::istringstream none;
  std::ostringstream unused;
  render({dir.file("LPT1.PRN"), "-o", dir.file("file.pdf")}, none, unused);
  EXPECT_EQ(unused.str(), "");
  const std::string fromFile = run("pdftotext -layout " + dir.file("file.pdf") + " -");
  ASSERT_NE(fromFile.find("VOLUME"), std::string::npos) << fromFile;

  struct Case {
    std::vector<std::string> arguments;
    bool fromStandardInput;
  };
  const Case cases[] = {{{"-", "-o", "-"}, true}, {{"-"}, true}, {{dir.file("LPT1.PRN"), "--output=-"}, false}};
  int n = 0;
  for (const Case& c : cases) {
    std::istringstream in(c.fromStandardInput ? stream : "");
    std::ostringstream out;
    render(c.arguments, in, out);
    ASSERT_TRUE(out.str().starts_with("%PDF-")) << c.arguments[0];
    const std::string name = dir.file("out" + std::to_string(++n) + ".pdf");
    std::ofstream(name, std::ios::binary) << out.str();
    EXPECT_EQ(run("pdftotext -layout " + name + " -"), fromFile) << c.arguments[0];
  }
  EXPECT_TRUE(fs::is_empty(dir.file("tmp")));
  ::unsetenv("TMPDIR");
}

TEST(RenderCommandTest, BadArgumentsAndFilesAreRefusedWithAMessage) {
  TempDir dir;
  std::ofstream(dir.file("s.prn")) << "x";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{dir.file("s.prn"), "-o", dir.file("o.pdf")}, 2, "no --printer"},
      {{dir.file("s.prn"), "--printer", "19", "-o", dir.file("o.pdf")}, 2, "--printer takes a model number"},
      {{dir.file("s.prn"), "--printer", "1", "-o", dir.file("o.pdf")}, 2, "model 1's codes"},
      {{dir.file("s.prn"), "--printer", "10", "-o", ""}, 2, "empty --output name"},
      {{dir.file("s.prn"), dir.file("s.prn"), "--printer", "10"}, 2, "more than one STREAM"},
      {{"--printer", "10"}, 2, "no STREAM"},
      {{dir.file("s.prn"), "--printer", "10", "--bogus", "-o", "x"}, 2, "unknown option '--bogus'"},
      {{dir.file("s.prn"), "--printer", "10", "--offset-x", "90", "-o", "x"}, 2, "--offset-x takes millimetres"},
      {{dir.file("none.prn"), "--printer", "10", "-o", dir.file("o.pdf")}, 1, "cannot read"},
      {{dir.file("s.prn"), "--printer", "10", "--stock", "nothing", "-o", dir.file("o.pdf")}, 1,
       "no label stock called 'nothing'"},
      {{dir.file("s.prn"), "--printer", "10", "--start", "12", "-o", dir.file("o.pdf")}, 1,
       "Start 12 is not a label of avery-5196"},
      {{dir.file("s.prn"), "--printer", "10", "-o", "/nonexistent/dir/o.pdf"}, 1, "Cannot write /nonexistent/dir/o.pdf"},
  };
  for (const Case& c : cases) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runRenderCommand(c.arguments, dir.path.string(), in, out, err), c.status) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace render
