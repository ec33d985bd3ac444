/*
 * Builds the pages of a label and keeps their header texts up to date. nextFreeLine hands out body
 * lines and calls newLabelPage when the last page is full; that charges the heap, fills in the
 * header and appends to the chain. The total is unknown while pages are still being added, so
 * titles and page numbers are written afterwards by refreshLabelTexts.
 */
#include "label/label_list.h"

#include <algorithm>
#include <string_view>

namespace label {
namespace {

// Writes text over line from column on; characters beyond the line's end are
// dropped, so a line never changes its width.
void writeAt(std::string& line, int column, std::string_view text) {
  // Columns count from 1. Column 0 would wrap to the largest size_t, which the next check turns
  // into writing nothing.
  const std::size_t at = static_cast<std::size_t>(column - 1);
  if (at >= line.size()) return;
  const std::size_t count = std::min(text.size(), line.size() - at);
  line.replace(at, count, text.substr(0, count));
}

// text cut or blank-padded to exactly width characters.
std::string fitted(std::string_view text, int width) {
  std::string line(text.substr(0, std::min(text.size(), static_cast<std::size_t>(width))));
  line.resize(static_cast<std::size_t>(width), ' ');
  return line;
}

// Control characters count as blank, and so does an empty text. Without the unsigned cast, codes
// from 128 up could be negative and pass for blank.
bool isBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

}  // namespace

void writeIntoLine(std::string& line, int column, std::string_view text) { writeAt(line, column, text); }

std::unique_ptr<LabelPage> allocateLabelPage(platform::Heap& heap, messages::MessageBox& messageBox) {
  // Charged before the page is made, so a refusal leaves nothing to undo. The page then carries
  // the charge for as long as it lives.
  platform::HeapCharge charge = platform::HeapCharge::take(heap, kLabelPageBytes);
  if (!charge) {
    messageBox.memoryFull();
    return nullptr;
  }
  auto page = std::make_unique<LabelPage>();
  page->charge = std::move(charge);
  return page;
}

bool LabelList::newLabelPage() {
  // The count must stay a 16-bit signed number.
  if (pageCount >= kMaxLabelPages) {
    messageBox_.showMessage(kTooManyPagesMessage);
    return false;
  }
  std::unique_ptr<LabelPage> page = allocateLabelPage(heap_, messageBox_);
  if (page == nullptr) return false;

  // Raised only once the page is in hand: a failed call leaves the count and the chain as they
  // were.
  ++pageCount;
  page->number = pageCount;
  page->format = settings_.labelFormat;
  page->size = settings_.labelSize;
  const LabelLayout& layout = layoutFor(page->size);
  page->lines = layout.lines;
  page->width = layout.width;
  page->headerLines = layout.headerLines;
  page->fileLines = 0;
  page->commentLines = 0;
  for (int i = 0; i < page->lines; ++i) page->text[static_cast<std::size_t>(i)] = std::string(static_cast<std::size_t>(page->width), ' ');

  const int h = page->headerLines;
  if (catalog_.sequenceMode) {
    const catalog::SequenceSpec& seq = catalog_.sequence;
    // In sequence mode this goes on the last header line, whose right end later takes the page
    // number; the header lines above it stay blank.
    page->text[static_cast<std::size_t>(h)] = fitted(seq.seqDate + "   " + seq.seqTime, page->width);
  } else {
    for (int i = 1; i <= h; ++i)
      page->text[static_cast<std::size_t>(i)] = fitted(layout.templates[static_cast<std::size_t>(i - 1)], page->width);
    auto put = [&](LinePosition at, std::string_view text) {
      writeAt(page->text[static_cast<std::size_t>(at.line)], at.column, text);
    };
    // The fields have to follow the templates, since fitted replaces whole lines.
    put(layout.volumeAt, catalog_.volumeLabel);
    put(layout.dateAt, nameDateText_.dateText);
    put(layout.usedAt, usedText);
    put(layout.freeAt, freeText);
    put(layout.filesAt, filesText);
  }
  chain.append(std::move(page));
  return true;
}

int LabelList::nextFreeLine() {
  LabelPage* last = lastPage();
  if (last == nullptr) {
    if (!newLabelPage()) return -1;
    last = lastPage();
  }
  while (true) {
    const int n = last->headerLines + 1 + last->fileLines + last->commentLines;
    if (n < last->lines) return n;
    if (!newLabelPage()) return -1;
    last = lastPage();
  }
}

void LabelList::refreshLabelTexts() {
  const std::string total = std::to_string(pageCount);
  // A page number has at most as many digits as the total, and "Label " with " of " takes 10
  // characters: 3 digits give 16, 4 give 18.
  const bool withWord = 2 * total.size() + 10 <= static_cast<std::size_t>(kPageNumberColumns);  // "Label m of m"
  const std::string& title = catalog_.sequenceMode ? catalog_.sequence.seqTitle : catalog_.labelTitle;
  for (LabelPage* page = firstPage(); page != nullptr; page = page->next) {
    const int width = page->width;
    const std::string_view shownTitle = std::string_view(title).substr(0, std::min(title.size(), static_cast<std::size_t>(width)));
    std::string line0(static_cast<std::size_t>(width), ' ');
    // An odd blank goes to the right: 11 characters in 64 columns start at column 27, with 26
    // blanks before and 27 after.
    writeAt(line0, (width - static_cast<int>(shownTitle.size())) / 2 + 1, shownTitle);
    page->text[0] = std::move(line0);

    const LabelLayout& layout = layoutFor(page->size);
    if (!catalog_.sequenceMode) {
      std::string& line = page->text[static_cast<std::size_t>(layout.volumeAt.line)];
      // Blanks go first, or a shorter volume label would leave the end of the longer one standing.
      writeAt(line, layout.volumeAt.column, std::string(catalog::kVolumeLabelLength, ' '));
      writeAt(line, layout.volumeAt.column, catalog_.volumeLabel);
    }

    std::string number;
    if (pageCount > 1) {
      // Counts of at most 3 digits fill the 16 columns exactly; a label of
      // more pages drops the word on every page, so both numbers stay whole
      // (at most 14 characters).
      number = std::to_string(page->number) + " of " + total;
      if (withWord) number.insert(0, "Label ");
    }
    // Always fills the whole field. "Label 2 of 12" gets 3 blanks in front; a single page gets
    // blanks alone, which wipe a number left from when there were more pages.
    number.insert(0, static_cast<std::size_t>(kPageNumberColumns) - number.size(), ' ');
    writeAt(page->text[static_cast<std::size_t>(page->headerLines)], width - kPageNumberColumns + 1, number);
  }
  pageToRedraw = shownPage;
}

bool LabelList::pageIsBlank(const LabelPage& page) const {
  if (&page == firstPage()) return false;
  // Starts below the header, whose texts and page number would otherwise make every page count as
  // used.
  for (int i = page.headerLines + 1; i < page.lines; ++i)
    if (!isBlankText(page.text[static_cast<std::size_t>(i)])) return false;
  return true;
}

}  // namespace label
