// Rendered pages reach their files only whole: through the replacement of
// the target, with every write checked, so a full disk or a failing device
// is reported with the system's reason and never passes for a written file.
#include "render/label_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/child_process.h"
#include "platform/testing/temp_directory.h"
#include "render/render_port.h"

namespace render {
namespace {

namespace fs = std::filesystem;
using platform::testing::inChildProcess;
using platform::testing::fileBytes;
using platform::testing::namesIn;
using platform::testing::writeFileBytes;
using platform::testing::mountPrivateTmpfs;

// One 4 x 2 inch page with a line of text a quarter inch in.
struct OnePage {
  TextRun run{0, 0, inches(1, 10), "DISK 1", false, false, false};
  std::vector<StockPage> pages{StockPage{inches(4, 1), inches(2, 1), {PlacedRun{inches(1, 4), inches(1, 4), &run}}}};
};

class LabelRendererTest : public ::testing::Test {
 protected:
  OnePage one;
  platform::testing::TempDirectory dir;
};

TEST_F(LabelRendererTest, APdfIsWrittenWholeAndNothingElse) {
  std::string error;
  ASSERT_TRUE(renderPdf(one.pages, dir.file("labels.pdf"), error)) << error;
  const std::string pdf = fileBytes(dir.file("labels.pdf"));
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_NE(pdf.rfind("%%EOF"), std::string::npos) << "the file's end marker is there";
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"labels.pdf"});
}

// A device that takes no byte: the render fails with the system's reason.
TEST_F(LabelRendererTest, APdfToAFullDeviceFailsWithTheSystemsReason) {
  std::string error;
  EXPECT_FALSE(renderPdf(one.pages, "/dev/full", error));
  EXPECT_EQ(error, "Cannot write /dev/full: No space left on device");
}

// A full disk: the old files stay byte for byte, no part of a new one is
// left, and the reason is the system's.
TEST_F(LabelRendererTest, OnAFullDiskTheOldFilesStayAndTheReasonIsGiven) {
  fs::create_directory(dir.file("small"));
  const std::string report = inChildProcess([&] {
    if (!mountPrivateTmpfs(dir.file("small"), 8192)) return std::string("skip");
    writeFileBytes(dir.file("small/labels.pdf"), "old pdf");
    writeFileBytes(dir.file("small/labels-1.png"), "old png");
    writeFileBytes(dir.file("small/filler"), std::string(4096, 'f'));  // the rest of the disk
    std::string pdfError;
    std::string pngError;
    std::vector<std::string> written;
    const bool pdf = renderPdf(one.pages, dir.file("small/labels.pdf"), pdfError);
    const bool png = renderPng(one.pages, dir.file("small/labels.png"), 72, written, pngError);
    std::string wrong;
    if (pdf || png) wrong += "reported as written; ";
    if (pdfError != "Cannot write " + dir.file("small/labels.pdf") + ": No space left on device")
      wrong += "pdf: " + pdfError + "; ";
    if (pngError != "Cannot write " + dir.file("small/labels-1.png") + ": No space left on device")
      wrong += "png: " + pngError + "; ";
    if (fileBytes(dir.file("small/labels.pdf")) != "old pdf") wrong += "the old pdf changed; ";
    if (fileBytes(dir.file("small/labels-1.png")) != "old png") wrong += "the old png changed; ";
    if (namesIn(dir.file("small")) != std::vector<std::string>{"filler", "labels-1.png", "labels.pdf"})
      wrong += "a temporary file stayed; ";
    if (!written.empty()) wrong += "a page counted as written; ";
    return wrong;
  });
  if (report == "skip") GTEST_SKIP() << "no tmpfs of our own can be mounted here";
  EXPECT_EQ(report, "");
}

// The render port's job on a device that takes nothing (a ".pdf" name that
// links to it) ends in failure, and the port keeps why for the program to
// show.
TEST_F(LabelRendererTest, TheRenderPortReportsAFullDevice) {
  RenderSetup setup;
  setup.stock = builtInStock();
  fs::create_symlink("/dev/full", dir.file("labels.pdf"));
  RenderPort linked(dir.file("labels.pdf"), setup);
  linked.startJob();
  linked.labelStart();
  for (const char c : std::string("DISK 1\r\n")) linked.print(static_cast<std::uint8_t>(c));
  EXPECT_FALSE(linked.endJob());
  EXPECT_NE(linked.errors().find("No space left on device"), std::string::npos) << linked.errors();
  EXPECT_TRUE(fs::is_symlink(dir.file("labels.pdf"))) << "the link stays";
}

}  // namespace
}  // namespace render
