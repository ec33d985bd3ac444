// The label as the program holds it: the two built-in layouts, one page per
// physical label, the chain of pages and the positions of the comment area.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/heap.h"
#include "settings/settings.h"

namespace label {

inline constexpr int kMaxLabelLines = 16;
inline constexpr int kMaxLabelWidth = 64;
// Columns of the page-number text at the end of the last header line.
inline constexpr int kPageNumberColumns = 16;

// A row (line of the page) and a column (from 1 within the line).
struct LinePosition {
  int line;
  int column;
};

// Everything that depends on the label size.
struct LabelLayout {
  int screenTop;     // screen row of line 0 in the preview
  int screenColumn;  // screen column of the page's column 1
  int lines;         // lines per label, line 0 included
  int width;         // characters per line
  int feedBefore;    // line feeds printing puts before the label
  int feedAfter;     // line-count value printing uses after the label
  LinePosition volumeAt;
  LinePosition dateAt;
  LinePosition usedAt;
  LinePosition freeAt;
  LinePosition filesAt;
  int headerLines;  // lines 1..headerLines
  std::array<std::string_view, 3> templates;  // header lines 1, 2, 3, each `width` characters
};

// Indexed by label size - 1: the 5.25-inch and the 3.5-inch layout.
extern const std::array<LabelLayout, 2> labelLayouts;
const LabelLayout& layoutFor(settings::LabelSize size);

// One physical label. Lines are exactly `width` characters; only lines
// 0..lines-1 are used. headerLines + 1 + fileLines + commentLines <= lines.
struct LabelPage {
  std::uint8_t marker = 0;  // 1 once written to a comments file
  LabelPage* next = nullptr;
  LabelPage* previous = nullptr;
  std::int16_t number = 0;  // the page's own number in "Label n of m"
  int lines = 0;
  int width = 0;
  settings::LabelFormat format = settings::LabelFormat::MultipleColumns;
  settings::LabelSize size = settings::LabelSize::FiveQuarterInch;
  int headerLines = 0;
  int fileLines = 0;     // body lines of directory headers and names
  int commentLines = 0;  // body lines of the comment area
  int separatorRows = 1;  // rules the preview draws: 2 with both file and comment lines
  std::array<std::string, kMaxLabelLines> text;
  platform::HeapCharge charge;

  // The last line in use: headerLines + fileLines + commentLines.
  int lastUsedLine() const { return headerLines + fileLines + commentLines; }
};

// A chain of pages and their owner. Pages stay where they are while they
// live, so links and positions into the chain stay valid until the page is
// removed or the chain cleared.
class PageChain {
 public:
  PageChain() = default;
  PageChain(const PageChain&) = delete;
  PageChain& operator=(const PageChain&) = delete;
  PageChain(PageChain&&) = default;
  PageChain& operator=(PageChain&&) = default;

  LabelPage* firstPage() const { return pages_.empty() ? nullptr : pages_.front().get(); }
  LabelPage* lastPage() const { return pages_.empty() ? nullptr : pages_.back().get(); }
  bool empty() const { return pages_.empty(); }
  std::size_t size() const { return pages_.size(); }

  // Links page after the last one and takes it over.
  void append(std::unique_ptr<LabelPage> page) {
    page->previous = lastPage();
    page->next = nullptr;
    if (page->previous != nullptr) page->previous->next = page.get();
    pages_.push_back(std::move(page));
  }
  // Frees the last page; the one before it becomes the last.
  void removeLastPage() {
    if (pages_.empty()) return;
    pages_.pop_back();
    if (!pages_.empty()) pages_.back()->next = nullptr;
  }
  // Frees every page (freeLabelList).
  void clear() { pages_.clear(); }

 private:
  std::vector<std::unique_ptr<LabelPage>> pages_;
};

// A place in the label: a page of the chain (or none), a line 0..15 and a column from 1.
struct TextPosition {
  LabelPage* page = nullptr;
  int line = 0;
  int column = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

}  // namespace label
