// Label stock (continuous tractor-feed labels and label sheets) as data,
// the rendering settings kept beside the settings file, and the placing of
// an emulated stream's labels on the stock's pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/printer_emulation.h"

namespace render {

struct LabelStock {
  std::string name;
  bool continuous = false;
  Units paperWidth = 0;  // continuous: the label width
  Units paperHeight = 0;  // continuous: the pitch from one label to the next
  Units labelWidth = 0;
  Units labelHeight = 0;
  int columns = 1;
  int rows = 1;
  Units left = 0;
  Units top = 0;
  Units across = 0;
  Units down = 0;

  int cells() const { return columns * rows; }
};

// Reads stock lines (the form of data/label_stock.txt: "#" comments, blank
// lines, then NAME continuous WIDTH PITCH or NAME sheet PAPER-W PAPER-H
// LABEL-W LABEL-H COLUMNS ROWS LEFT TOP ACROSS DOWN, lengths in "in" or
// "mm"). A later entry of the same name (compared without case) replaces
// an earlier one. A line that is not a stock sets error to "LINE: what is
// wrong" (origin and line number first) and is skipped; the rest is read.
void readStock(std::string_view text, std::string_view origin, std::vector<LabelStock>& stock, std::string& error);

// The built-in stock (data/label_stock.txt, built into the program).
std::vector<LabelStock> builtInStock();
// The stock called name (without case), or none.
std::optional<LabelStock> findStock(const std::vector<LabelStock>& stock, std::string_view name);

// The rendering settings: the stock, the first free cell of a partly used
// sheet (1 = top left, counting across), and the calibration offset in
// millimetres (positive moves the print right and down).
struct RenderSettings {
  std::string stock = "avery-5196";
  int start = 1;
  double offsetXmm = 0;
  double offsetYmm = 0;
};

// Reads "key = value" lines (stock, start, offset-x, offset-y; "#"
// comments). An unknown key or a bad value sets error and keeps the value
// it would have replaced.
RenderSettings readRenderSettings(std::string_view text, std::string& error);
// The file's text for settings, with a comment on each key.
std::string renderSettingsText(const RenderSettings& settings);

// One page of the stock with the runs on it, positioned from the paper's
// top left corner (calibration offset included).
struct PlacedRun {
  Units x = 0;
  Units y = 0;
  const TextRun* run = nullptr;  // into the EmulatedStream, which must outlive the page
};
struct StockPage {
  Units width = 0;
  Units height = 0;
  std::vector<PlacedRun> runs;
};

// Pages at most a render produces; a longer job is refused.
inline constexpr int kMaxPages = 5000;

// How far below a print line its characters reach (the 9-dot matrix of a
// character with descenders at 1/72 inch, rounded up to an eighth).
inline constexpr Units kLineDepth = inches(1, 8);

// Places the stream's labels on pages of stock. Continuous stock: the
// stream as one strip from its first line, cut into pages of one pitch.
// Sheets: label i (from labelTops[i] to the next label's top or the end of
// the stream) goes into cell start + i (counting from 1, across, then to
// the next row and sheet), its first printed line at the cell's top and
// the printer's left margin at the cell's left, its leading feeds left out;
// a stream without label tops is one label. On failure answers none and
// sets error: a label wider or taller than its cell ("Label 2 is 3.73 x
// 1.27 in; a avery-5196 label is 2.75 x 2.75 in"), more pages than
// kMaxPages, a start outside the sheet.
std::optional<std::vector<StockPage>> placeOnStock(const EmulatedStream& stream, const LabelStock& stock,
                                                   const RenderSettings& settings, std::string& error);

}  // namespace render
