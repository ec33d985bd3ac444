/*
 * Holds the fixed option list and help text of the render command, which runRenderCommand gets
 * through renderOptionTable for parsing, for answers and for usage errors.
 */
#include "render/render_command_options.h"

#include <array>

namespace render {
namespace {

// readRenderOptions fetches values by the long names, so a renamed option must change there too.
// The ranges and the default of 150 are only text here; the checks in readRenderOptions and
// kDefaultDpi decide, and the two must be kept in step.
constexpr std::array<platform::OptionSpec, 7> kRenderOptions = {{
    {"--printer", "N", "the printer model the stream was made for, 2 to 18", false, true},
    {"--stock", "NAME", "the label stock to render on"},
    {"--start", "N", "the first free label of the sheet (1: its first)"},
    {"--offset-x", "MM", "move the print right by MM millimetres (-50 to 50)"},
    {"--offset-y", "MM", "move the print down by MM millimetres (-50 to 50)"},
    {"--dpi", "N", "the resolution of PNG pictures, 36 to 1200 (default 150)"},
    {"-o,--output", "OUT.pdf|OUT.png",
     "a PDF, or PNG pictures OUT-1.png, OUT-2.png, ... (- or none: a PDF on standard output)"},
}};

constexpr platform::OptionTable kRenderTable{
    "qlb render", "STREAM",
    "Renders a byte stream captured from a printer port (LPT1.PRN; - reads\n"
    "standard input) as the chosen printer model would have printed it, on\n"
    "label stock: a PDF to print at 100% scale, or PNG pictures. N is the\n"
    "printer model's number in the order of the printer list. --stock, --start\n"
    "and the offsets override qlb.render beside the settings file for this run;\n"
    "qlb.stock beside it adds label stock of your own.\n",
    kRenderOptions,
    "Exit status: 0 written, 1 the stream could not be read or rendered, 2 usage.\n"};

}  // namespace

// The table is static, so the reference stays valid throughout the run.
const platform::OptionTable& renderOptionTable() { return kRenderTable; }

}  // namespace render
