// Draws pages of placed runs with cairo: a PDF of vector text (searchable,
// the text in code page 437 mapped to Unicode) or PNG images. Each
// character sits in its own cell at the exact pitch, its glyph scaled to
// the cell's width; the printer's underline is a rule, emphasised print a
// bold face, letter quality a serif face (DejaVu Sans Mono and DejaVu
// Serif, from fonts-dejavu-core).
#pragma once

#include <string>
#include <vector>

#include "render/label_stock.h"

namespace render {

// Each file is replaced whole (platform/posix/replacement_file.h): cairo's
// output goes to a temporary file beside it, every write checked, and takes
// the file's place only once complete; on a failure the old file stays as it
// was and no part of the new one is left.

// Writes pages as one PDF file at path. False with error set ("Cannot
// write labels.pdf: No space left on device", the system's reason, or
// cairo's when drawing failed) when the file cannot be written.
bool renderPdf(const std::vector<StockPage>& pages, const std::string& path, std::string& error);

// Writes one PNG per page at dpi dots per inch: for path "labels.png" the
// files labels-1.png, labels-2.png, ... (written lists them). False with
// error set when a file cannot be written; the pages before it are written
// and listed, that page and the ones after it are not.
bool renderPng(const std::vector<StockPage>& pages, const std::string& path, int dpi, std::vector<std::string>& written,
               std::string& error);

// Gives back what cairo and fontconfig keep for the whole process (font
// caches). Call only when no render runs and none will follow: at the end
// of the program, so that a leak checker sees nothing left.
void releaseRendererCaches();

// The name of page n (from 1) of a PNG render to path: "labels.png", 2 ->
// "labels-2.png"; a path without ".png" gets "-2.png" added.
std::string pngPageName(const std::string& path, int page);

}  // namespace render
