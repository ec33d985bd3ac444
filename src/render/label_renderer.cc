/*
 * Turns placed runs, measured in the library's integer units, into cairo drawing in points, and
 * sends the encoded PDF or PNG bytes to a file replacement. Both render functions share the same
 * path: drawPage calls drawRun for each run, and writeToReplacement receives the output. The PDF
 * keeps one surface and one replacement for all its pages, while PNG makes a new pair per page. A
 * replacement must be committed only after cairo has delivered its last byte, and failure turns
 * whichever error came first into the caller's message.
 */
#include "render/label_renderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/posix/replacement_file.h"
#include "platform/terminal/cp437.h"

namespace render {
namespace {

// A character's matrix: capitals 7 dots tall at 1/72 inch, the baseline 7
// dots below the head's top pin. DejaVu's capitals are 0.729 em tall, its
// monospaced advance 0.602 em.
constexpr double kBaselinePt = 7.0;
// About 9.6 points: the em size at which a capital of 0.729 em stands 7 points tall.
constexpr double kEmPt = 7.0 / 0.729;
constexpr double kMonoAdvanceEm = 0.602;
// The underline: one dot row below the baseline's descenders.
constexpr double kUnderlineBelowPt = 1.6;
constexpr double kUnderlineWidthPt = 0.7;

double points(Units units) { return static_cast<double>(units) * 72.0 / static_cast<double>(kUnitsPerInch); }

// Code page 437 text as UTF-8, and where each character's bytes begin.
std::string toUtf8(const std::string& text, std::vector<std::size_t>& starts) {
  std::string out;
  starts.clear();
  for (char c : text) {
    starts.push_back(out.size());
    const char32_t glyph = platform::terminal::cp437ToUnicode(static_cast<std::uint8_t>(c));
    // Codes without a glyph and the no-break space become plain spaces instead of being dropped,
    // so later characters keep their cells.
    platform::terminal::appendUtf8(out, glyph == 0 || glyph == 0xA0 ? U' ' : glyph);
  }
  return out;
}

void drawRun(cairo_t* cr, const PlacedRun& placed) {
  // The page only points at its runs, so they must outlive the render.
  const TextRun& run = *placed.run;
  const double pitch = points(run.pitch);
  const double x0 = points(placed.x);
  const double baseline = points(placed.y) + kBaselinePt;
  cairo_select_font_face(cr, run.letterQuality ? "DejaVu Serif" : "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                         run.emphasised ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  // The glyphs narrowed or widened so the monospaced advance is the cell.
  cairo_matrix_t matrix;
  // Width and height scale separately: at 10 CPI the pitch is 7.2 points, giving 7.2 / 0.602 =
  // 11.96 across, while the height stays at 9.6 for every pitch.
  cairo_matrix_init_scale(&matrix, pitch / kMonoAdvanceEm, kEmPt);
  cairo_set_font_matrix(cr, &matrix);
  cairo_scaled_font_t* font = cairo_get_scaled_font(cr);

  std::vector<std::size_t> starts;
  const std::string utf8 = toUtf8(run.text, starts);
  cairo_glyph_t* glyphs = nullptr;
  int glyphCount = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int clusterCount = 0;
  cairo_text_cluster_flags_t flags{};
  if (cairo_scaled_font_text_to_glyphs(font, x0, baseline, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                       &glyphCount, &clusters, &clusterCount, &flags) != CAIRO_STATUS_SUCCESS) {
    return;
  }
  // Each cluster is one character's bytes (every glyph of code page 437 is
  // one Unicode character): its glyphs go to that character's cell,
  // centred there (a serif glyph's own width is not the cell's).
  int glyph = 0;
  std::size_t byte = 0;
  for (int c = 0; c < clusterCount; ++c) {
    // Finds the last start not beyond byte. With starts {0, 2} and byte 2, upper_bound gives the
    // end, index 2, and less one that is cell 1.
    const auto cell = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), byte) - starts.begin() - 1);
    for (int g = 0; g < clusters[c].num_glyphs && glyph < glyphCount; ++g, ++glyph) {
      cairo_text_extents_t extents;
      cairo_scaled_font_glyph_extents(font, &glyphs[glyph], 1, &extents);
      // Half the leftover width goes on each side: a 5.2 point advance in a 7.2 point cell moves
      // right by 1 point. A glyph wider than its cell gives a negative shift and overhangs both
      // sides equally.
      glyphs[glyph].x = x0 + static_cast<double>(cell) * pitch + (pitch - extents.x_advance) / 2;
      glyphs[glyph].y = baseline;
    }
    byte += static_cast<std::size_t>(clusters[c].num_bytes);
  }
  // The UTF-8 text and clusters go along with the moved glyphs so that the PDF can map them back
  // to characters.
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyphCount, clusters, clusterCount,
                         flags);
  // cairo allocated both arrays because null pointers were passed in, so its own functions must
  // free them.
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);

  if (run.underline) {
    cairo_set_line_width(cr, kUnderlineWidthPt);
    cairo_move_to(cr, x0, baseline + kUnderlineBelowPt);
    // Counts the bytes of run.text, one per cell, not those of utf8, which would make the line too
    // long after any non-ASCII character. Spaces are underlined too.
    cairo_line_to(cr, x0 + pitch * static_cast<double>(run.text.size()), baseline + kUnderlineBelowPt);
    cairo_stroke(cr);
  }
}

void drawPage(cairo_t* cr, const StockPage& page) {
  // Needed on each page: renderPng arrives here with white still set from painting the background.
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const PlacedRun& placed : page.runs) drawRun(cr, placed);
}

std::string statusText(cairo_status_t status) { return cairo_status_to_string(status); }

// cairo's output goes through a replacement of the target file, so that a
// file is replaced only once it is whole and a write error is seen.
cairo_status_t writeToReplacement(void* closure, const unsigned char* data, unsigned int length) {
  // The closure is the replacement whose address was given to cairo, so it must stay alive until
  // the surface has finished writing.
  auto& file = *static_cast<platform::posix::FileReplacement*>(closure);
  return file.write(std::span<const std::uint8_t>(data, length)) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Why a render to file failed: the system's reason when a write failed,
// else cairo's.
std::string failure(const std::string& path, const platform::posix::FileReplacement& file, cairo_status_t status) {
  return "Cannot write " + path + ": " + (file.errorNumber() != 0 ? file.error() : statusText(status));
}

}  // namespace

bool renderPdf(const std::vector<StockPage>& pages, const std::string& path, std::string& error) {
  if (pages.empty()) {
    error = "Nothing to render to " + path;
    return false;
  }
  platform::posix::FileReplacement file;
  if (!file.begin(path)) {
    error = failure(path, file, CAIRO_STATUS_WRITE_ERROR);
    return false;
  }
  // Declared after the file: the surface, which may still write, ends first.
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(writeToReplacement, &file, points(pages[0].width),
                                                                 points(pages[0].height));
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> owner(surface, cairo_surface_destroy);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = failure(path, file, cairo_surface_status(surface));
    return false;
  }
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Diskette labels");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "qlb");
  cairo_t* cr = cairo_create(surface);
  for (const StockPage& page : pages) {
    // The size must be set before anything is drawn on the page; the one given at creation is only
    // the first page's.
    cairo_pdf_surface_set_size(surface, points(page.width), points(page.height));
    drawPage(cr, page);
    cairo_show_page(cr);
  }
  // Read before the context is destroyed, since a drawing error is held there.
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  // Finishing writes out the rest of the PDF, so it has to come before both the final status check
  // and the commit.
  cairo_surface_finish(surface);
  const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : cairo_surface_status(surface);
  // The commit runs only when cairo succeeded. If the commit itself fails, status is still success
  // and the message depends on the file's error number.
  if (status != CAIRO_STATUS_SUCCESS || !file.commit()) {
    error = failure(path, file, status);
    return false;
  }
  return true;
}

void releaseRendererCaches() {
  // cairo goes first because its font caches hold fontconfig objects that FcFini expects to be
  // released.
  cairo_debug_reset_static_data();
  FcFini();
}

std::string pngPageName(const std::string& path, int page) {
  // The match is case-sensitive: "labels.PNG" is kept whole and page 1 becomes "labels.PNG-1.png".
  const bool png = path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
  const std::string stem = png ? path.substr(0, path.size() - 4) : path;
  return stem + "-" + std::to_string(page) + ".png";
}

bool renderPng(const std::vector<StockPage>& pages, const std::string& path, int dpi, std::vector<std::string>& written,
               std::string& error) {
  constexpr int kMaxPixels = 20000;
  for (std::size_t n = 0; n < pages.size(); ++n) {
    const StockPage& page = pages[n];
    const double scale = dpi / 72.0;
    // Rounded up so a partial last pixel is kept: 8.5 inches at 75 dpi is 637.5, giving 638.
    const int width = static_cast<int>(std::ceil(points(page.width) * scale));
    const int height = static_cast<int>(std::ceil(points(page.height) * scale));
    const std::string name = pngPageName(path, static_cast<int>(n + 1));
    if (width < 1 || height < 1 || width > kMaxPixels || height > kMaxPixels) {
      error = "Cannot write " + name + ": " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels is too large (choose a lower resolution)";
      return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> owner(surface, cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Scaling follows the background fill, so that drawPage can work in points here as it does for
    // PDF.
    cairo_scale(cr, scale, scale);
    drawPage(cr, page);
    cairo_destroy(cr);
    platform::posix::FileReplacement file;
    if (!file.begin(name)) {
      error = failure(name, file, CAIRO_STATUS_WRITE_ERROR);
      return false;
    }
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, writeToReplacement, &file);
    if (status != CAIRO_STATUS_SUCCESS || !file.commit()) {
      error = failure(name, file, status);
      return false;
    }
    // Reached only after the commit, so a listed name is always a finished file.
    written.push_back(name);
  }
  return true;
}

}  // namespace render
