// "qlb render": the virtual printer over a captured byte stream, and the
// rendering of one print job that the .pdf and .png port targets use.
//
//   qlb render [--printer N] [--stock NAME] [--start N] [--offset-x MM]
//              [--offset-y MM] [--dpi N] [-o OUT.pdf|OUT.png] STREAM
// (the options in render_command_options' table).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "render/label_stock.h"

namespace render {

// The stock and settings a render uses: the built-in stock and the user's
// "qlb.stock", the settings of "qlb.render", both read from directory (the
// settings file's); a file that is not there counts as empty. Problems in
// the files are written to err and the rest is used.
struct RenderSetup {
  std::vector<LabelStock> stock;
  RenderSettings settings;
};
RenderSetup loadRenderSetup(const std::string& directory, std::ostream& err);

// Renders stream, sent to a printer of code set codeSet (0..13; another
// number reads it as Epson FX), to out (".png": one file per page, else
// PDF) on the stock the settings name. labelStarts are the offsets at
// which the job began each label; when empty they are found from the set's
// Reset and EightLpi codes. Answers true when written; otherwise writes
// why to err. Unknown and cut-off escape sequences are reported on err but
// do not stop the render.
bool renderStream(std::span<const std::uint8_t> stream, std::span<const std::size_t> labelStarts, int codeSet,
                  const RenderSetup& setup, const std::string& out, int dpi, std::ostream& err);

// Runs "qlb render" with arguments (those after "render"): 0 when written,
// 1 when the stream cannot be read or rendered (or out not written), 2 for
// bad arguments (with the usage), among them an output that is the STREAM
// (the -o file, one of its PNG pictures, or standard output; a STREAM of
// "-" is standard input's file). settingsDirectory is where qlb.render and
// qlb.stock are. A STREAM of "-" is read from in; with "-o -" or no -o the
// PDF goes to out.
int runRenderCommand(const std::vector<std::string>& arguments, const std::string& settingsDirectory,
                     std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace render
