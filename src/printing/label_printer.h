// The byte stream of one label and the three label print jobs: all labels
// of the current label, the built-in sample, and the page on the screen.
#pragma once

#include "catalog/disk_catalog.h"
#include "catalog/name_date_text.h"
#include "label/label_list.h"
#include "label/label_model.h"
#include "messages/message_box.h"
#include "platform/heap.h"
#include "printing/print_engine.h"
#include "settings/settings.h"

namespace printing {

// The longest title printed; a longer line 0 is cut.
inline constexpr int kMaxPrintedTitle = 23;

// Holds references to the engine, the settings (label size for the
// indent), the current label and the catalogue (sequence mode and its first
// number), and what the sample label is built from; all must outlive it.
// Every job reports printer failures only through the engine's error dialog.
class LabelPrinter {
 public:
  LabelPrinter(PrintEngine& engine, const settings::Settings& settings, label::LabelList& labels,
               const catalog::DiskCatalog& catalog, platform::Heap& heap, messages::MessageBox& messageBox,
               catalog::NameDateText& nameDateText)
      : engine_(engine),
        settings_(settings),
        labels_(labels),
        catalog_(catalog),
        heap_(heap),
        messageBox_(messageBox),
        nameDateText_(nameDateText) {}
  LabelPrinter(const LabelPrinter&) = delete;
  LabelPrinter& operator=(const LabelPrinter&) = delete;

  // CompressedOn, then the indent of the labelSize setting in blanks.
  void startLabelLine();

  // Sends one label: reset and eight lines per inch, the feeds before it,
  // the title centred in compressed blanks and printed in ten-pitch letter
  // quality, every other line in enhanced compressed print with the header
  // rule (and the rule under the file lines when the page also has comment
  // lines) underlined by the printer's codes or by overprinted underscores,
  // exactly two tiny line feeds, the feeds after it and the end-of-label
  // code of the page's size. Once printError is set the rest is not sent.
  void printLabel(const label::LabelPage& page);

  // "Print labels": every page of the chain, or every number of a sequence;
  // a number answered in the error dialog starts again at that label. A
  // completed sequence leaves its page on the first number; a stopped one on
  // the number being printed. With no page the window opens and closes and
  // the printer is still initialised.
  void printAllLabels();
  // "Print test label": the sample label in the current size; 1 in the error
  // dialog prints it again from its first byte. When the sample cannot be
  // built ("Memory is full, operation cannot proceed"), nothing is printed.
  void printTestLabel();
  // "Print current label": the page shown on the main screen, as the sample;
  // nothing when no page is shown.
  void printCurrentLabel();

 private:
  // printTestLabel's and printCurrentLabel's loop over one page.
  void printSingleLabel(const label::LabelPage& page);
  // True when the sequence ran to its last number.
  bool printSequence(label::LabelPage& page);
  // True when every page numbered resumeNumber or higher was printed.
  bool printPages();

  PrintEngine& engine_;
  const settings::Settings& settings_;
  label::LabelList& labels_;
  const catalog::DiskCatalog& catalog_;
  platform::Heap& heap_;
  messages::MessageBox& messageBox_;
  catalog::NameDateText& nameDateText_;
};

}  // namespace printing
