// The test label: one stand-alone page filled with built-in sample data, so
// the user can check the printer, the port and the alignment of the label
// stock without reading a disk.
#pragma once

#include <memory>
#include <string_view>

#include "catalog/name_date_text.h"
#include "label/label_model.h"
#include "messages/message_box.h"
#include "platform/heap.h"
#include "settings/settings.h"

namespace label {

// The 27 characters that fill the sample's comment lines, over and over.
inline constexpr std::string_view sampleAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";

// Builds the sample page in the current labelSize, always in "Multiple
// columns": "Sample Label" centred on line 0; the header templates with
// "SAMPLE", today's date (makeDateTimeText runs first), 236,544 bytes used
// and 125,952 free with the country's thousands separator, and "14" files;
// 14 sample file names on 3 (5.25-inch) or 5 (3.5-inch) file lines; the
// remaining lines (4 or 7) filled with sampleAlphabet running on from line
// to line. Number 1, no next or previous page, no page-number text (the
// last header line keeps the template's blanks there), separatorRows 1.
//
// The page belongs to no LabelList and touches nothing of the current label:
// the caller owns it, prints it like any page without refreshing its texts,
// and frees it by dropping it, which gives its charge back to heap. When
// heap refuses the page's bytes, shows "Memory is full, operation cannot
// proceed" through messageBox (errorShown set) and answers none.
std::unique_ptr<LabelPage> makeSampleLabel(platform::Heap& heap, messages::MessageBox& messageBox,
                                           const settings::Settings& settings, catalog::NameDateText& nameDateText);

}  // namespace label
