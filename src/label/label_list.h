// The current label: its chain of pages, the page shown and the page to
// redraw, the comment area, and the small operations several parts of the
// program share on them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/disk_catalog.h"
#include "catalog/name_date_text.h"
#include "label/label_model.h"
#include "messages/message_box.h"
#include "platform/heap.h"
#include "settings/settings.h"

namespace label {

// Bytes each page is charged to the heap: the size of its record in a
// comments file.
inline constexpr std::size_t kLabelPageBytes = 734;

// Widths of the header figure texts: bytes used and bytes free, file count.
inline constexpr std::size_t kSpaceTextLength = 10;
inline constexpr std::size_t kFilesTextLength = 6;

// The most pages a label has: the page count is a 16-bit signed number.
inline constexpr int kMaxLabelPages = 32767;
inline constexpr std::string_view kTooManyPagesMessage =
    "A label holds at most 32767 pages: the rest is left out";

// A fresh page (nothing filled in) charged kLabelPageBytes to heap; none,
// after "Memory is full, operation cannot proceed" (errorShown set), when
// the heap refuses it.
std::unique_ptr<LabelPage> allocateLabelPage(platform::Heap& heap, messages::MessageBox& messageBox);

// Writes text over line from column (counting from 1) on, replacing what is
// there; characters that would fall beyond the line's end are dropped, so a
// line keeps its width.
void writeIntoLine(std::string& line, int column, std::string_view text);

// Holds references to the heap pages are charged to, the message box, the
// catalogue, the settings and the date text; all must outlive it. Lives for
// the whole run and starts with no pages.
//
// An empty list (no page at all) happens only when the first page of a
// composition could not be had. Then every comment position names no page;
// the main screen draws no page in the preview area (it stays blank, without
// paging hints), edits nothing (comment keys and paging keys beep) and still
// takes the command keys, so the user can free memory or read another disk.
// Whenever a position names a page, that page is in chain.
class LabelList {
 public:
  LabelList(platform::Heap& heap, messages::MessageBox& messageBox, const catalog::DiskCatalog& catalog,
            const settings::Settings& settings, const catalog::NameDateText& nameDateText)
      : heap_(heap), messageBox_(messageBox), catalog_(catalog), settings_(settings), nameDateText_(nameDateText) {}
  LabelList(const LabelList&) = delete;
  LabelList& operator=(const LabelList&) = delete;

  PageChain chain;                   // firstPage and lastPage are the chain's
  std::int16_t pageCount = 0;        // the total in "Label n of m"
  LabelPage* shownPage = nullptr;    // the page in the preview
  LabelPage* pageToRedraw = nullptr;  // drawn by the main loop after the command, then none

  // The comment area. Positions whose page is none mean there is no
  // comment area (an empty list, or a composition that ran out of memory
  // before it could open one): the main screen still pages through the
  // label, but keys that would type or move in comments beep.
  bool commentsBelow = true;
  TextPosition commentStart;
  TextPosition commentEnd;
  TextPosition commentCursor;

  // Header field texts, rebuilt by every composition; empty for an empty
  // catalogue. Each holds at most its width (kSpaceTextLength,
  // kFilesTextLength); the composer cuts longer figures.
  std::string usedText;
  std::string freeText;
  std::string filesText;

  LabelPage* firstPage() const { return chain.firstPage(); }
  LabelPage* lastPage() const { return chain.lastPage(); }

  // Appends a fresh page in the current label size and format: blank lines,
  // the header templates with the catalogue's fields (or, for a sequence,
  // its date and time), number pageCount + 1. When the heap refuses the page
  // shows "Memory is full, operation cannot proceed" (errorShown set) and
  // appends nothing; so does a label of kMaxLabelPages already, with
  // kTooManyPagesMessage. Answers whether the page was appended.
  bool newLabelPage();
  // The first free body line of lastPage; when lastPage is full (or there
  // is no page) appends a page first and answers its first body line.
  // Answers -1 with errorShown set when that page cannot be had. The caller
  // counts the line it takes.
  int nextFreeLine();
  // Frees every page of chain.
  static void freeLabelList(PageChain& chain) { chain.clear(); }
  // Rewrites line 0 (the title, centred), the volume-label field and the
  // page-number text of every page; then pageToRedraw := shownPage. The
  // page-number text is "Label n of m" right-aligned in its 16 columns;
  // on a label of 1000 pages or more every page shows "n of m" instead, so
  // the numbers stay whole.
  void refreshLabelTexts();
  // False for the first page; otherwise whether every body line is blank.
  bool pageIsBlank(const LabelPage& page) const;
  // Points all three comment positions at no page.
  void clearCommentArea() { commentStart = commentEnd = commentCursor = TextPosition{}; }

 private:
  platform::Heap& heap_;
  messages::MessageBox& messageBox_;
  const catalog::DiskCatalog& catalog_;
  const settings::Settings& settings_;
  const catalog::NameDateText& nameDateText_;
};

}  // namespace label
