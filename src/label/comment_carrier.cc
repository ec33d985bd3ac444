#include "label/comment_carrier.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace label {
namespace {

constexpr std::string_view kCommentsLine = "Comments:";
constexpr std::string_view kDirectoryHeader = "<DIR>";
constexpr std::size_t kMarkColumns = 5;  // "<DIR>", or a continuation's ">" in column 5
constexpr std::size_t kPathColumn = 7;
constexpr std::size_t kNameColumns = 12;
// A header's comment starts one column after the blank that ends its path:
// path characters on the line + 8.
constexpr int kAfterPath = 8;

bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view trimRight(std::string_view text) {
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view trimLeft(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view trimmed(std::string_view text) { return trimLeft(trimRight(text)); }

// Lines a page really holds: its count, but never more slots than a page has.
int usableLines(const LabelPage& page) { return std::clamp(page.lines, 0, kMaxLabelLines); }

// The last file line of a page (headerLines + fileLines), kept inside the page.
int lastFileLine(const LabelPage& page) {
  return std::min(page.headerLines + page.fileLines, usableLines(page) - 1);
}

std::string_view textOf(const LabelPage& page, int line) { return page.text[static_cast<std::size_t>(line)]; }

bool isDirectoryHeader(std::string_view line) { return line.substr(0, kMarkColumns) == kDirectoryHeader; }

bool isContinuation(std::string_view line) { return trimLeft(line.substr(0, kMarkColumns)) == ">"; }

// The part of a path a header or continuation line holds: from column 7 up
// to the first blank.
std::string_view pathPiece(std::string_view line) {
  if (line.size() < kPathColumn) return {};
  std::string_view rest = line.substr(kPathColumn - 1);
  const auto blank = std::find_if(rest.begin(), rest.end(), isBlank);
  return rest.substr(0, static_cast<std::size_t>(blank - rest.begin()));
}

// Moves (page, line) to the next file line of the chain, across pages; false
// at the end of the chain. Start from (first page, its headerLines) to reach
// the first file line.
template <class Page>
bool nextFileLine(Page*& page, int& line) {
  while (line >= lastFileLine(*page)) {
    page = page->next;
    if (page == nullptr) return false;
    line = page->headerLines;
  }
  ++line;
  return true;
}

template <class Page>
struct LinePlace {
  Page* page = nullptr;
  int line = 0;
};

// A directory header read over its first line and its continuation lines.
template <class Page>
struct Header {
  std::string path;
  LinePlace<Page> last;  // its last line
  int lastPathChars = 0;  // path characters on the last line
};

// Reads the header starting at place and leaves place on its last line.
template <class Page>
Header<Page> readHeader(LinePlace<Page>& place) {
  Header<Page> header;
  std::string_view piece = pathPiece(textOf(*place.page, place.line));
  header.path = piece;
  header.last = place;
  header.lastPathChars = static_cast<int>(piece.size());
  LinePlace<Page> probe = place;
  while (nextFileLine(probe.page, probe.line) && isContinuation(textOf(*probe.page, probe.line))) {
    piece = pathPiece(textOf(*probe.page, probe.line));
    header.path += piece;
    header.last = probe;
    header.lastPathChars = static_cast<int>(piece.size());
    place = probe;
  }
  return header;
}

// Copies a's text from column ac on into b from column bc to b's end, cut
// or blank-filled.
void copyCommentTail(std::string_view a, int ac, std::string& b, int bc) {
  const int m = static_cast<int>(b.size()) - bc + 1;
  if (m <= 0 || bc < 1 || ac < 1) return;
  const int n = std::clamp(static_cast<int>(a.size()) - ac + 1, 0, m);
  const auto from = static_cast<std::size_t>(bc - 1);
  if (n > 0) b.replace(from, static_cast<std::size_t>(n), a.substr(static_cast<std::size_t>(ac - 1), static_cast<std::size_t>(n)));
  std::fill(b.begin() + static_cast<std::ptrdiff_t>(from) + n, b.end(), ' ');
}

// The new chain's directories: the root's files first, then one section per
// directory header, each with its files by name (the first line of a name
// wins).
struct Section {
  Header<LabelPage> header;
  std::unordered_map<std::string, LinePlace<LabelPage>> files;
};

std::vector<Section> indexSections(LabelPage* first, std::unordered_map<std::string, std::size_t>& byPath) {
  std::vector<Section> sections(1);  // the root
  LinePlace<LabelPage> place{first, first->headerLines};
  while (nextFileLine(place.page, place.line)) {
    const std::string_view text = textOf(*place.page, place.line);
    if (isDirectoryHeader(text)) {
      Section section;
      section.header = readHeader(place);
      byPath.emplace(section.header.path, sections.size());
      sections.push_back(std::move(section));
    } else {
      sections.back().files.emplace(fileLineName(text), place);
    }
  }
  return sections;
}

}  // namespace

int commentColumnOf(const LabelPage& page) { return page.format == settings::LabelFormat::SingleColumn ? 15 : 30; }

std::string fileLineName(std::string_view line) {
  std::string_view name = trimmed(line.substr(0, kNameColumns));
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return std::string(name);
}

bool commentsPresent(const LabelList& labels) {
  for (const LabelPage* page = labels.firstPage(); page != nullptr; page = page->next) {
    if (labels.commentsBelow) {
      for (int i = std::max(1, page->headerLines + page->fileLines + 1); i < usableLines(*page); ++i) {
        const std::string_view text = trimmed(textOf(*page, i));
        if (text.empty()) continue;
        if (page == labels.commentStart.page && i == labels.commentStart.line && text == kCommentsLine) continue;
        return true;
      }
    } else {
      // Names indented by the sort by extension start right of column 1, so
      // only the trailing blanks are left out when measuring a file line.
      for (int i = std::max(1, page->headerLines + 1); i <= lastFileLine(*page); ++i) {
        const std::string_view text = textOf(*page, i);
        if (text.size() >= kMarkColumns && text[kMarkColumns - 1] == '>') {
          const std::string_view rest = text.size() >= kPathColumn ? trimmed(text.substr(kPathColumn - 1)) : "";
          if (std::any_of(rest.begin(), rest.end(), isBlank)) return true;
        } else if (static_cast<int>(trimRight(text).size()) >= commentColumnOf(*page)) {
          return true;
        }
      }
    }
  }
  return false;
}

std::optional<TextPosition> CommentCarrier::reflowComments(const PageChain& oldChain) {
  LabelList& labels = labels_;
  firstLine_.reset();
  stopped_ = false;
  if (labels.lastPage() == nullptr) {
    labels.clearCommentArea();
    return std::nullopt;
  }

  // A trailing page that held only the "Comments:" line goes; the block
  // appends pages again as it needs them.
  bool shownFreed = false;
  bool redrawFreed = false;
  while (labels.lastPage()->fileLines == 0 && labels.lastPage() != labels.firstPage()) {
    shownFreed = shownFreed || labels.shownPage == labels.lastPage();
    redrawFreed = redrawFreed || labels.pageToRedraw == labels.lastPage();
    labels.chain.removeLastPage();
    --labels.pageCount;
  }

  // The output starts at the end of the file lines, on a full line, so the
  // first placement moves to where the new "Comments:" line stood.
  LabelPage& last = *labels.lastPage();
  last.commentLines = 0;
  for (int i = last.headerLines + last.fileLines + 1; i < last.lines; ++i)
    last.text[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(last.width), ' ');
  outLine_ = last.headerLines + last.fileLines;
  outColumn_ = last.width + 1;

  // The old block: every old page's lines after its file lines. Blank
  // lines are written only when text follows them, so the block's trailing
  // blank lines (and the free lines of its last page) are not carried.
  int pendingBlanks = 0;
  for (const LabelPage* page = oldChain.firstPage(); page != nullptr && !stopped_; page = page->next) {
    const int oldWidth = std::clamp(page->width, 1, kMaxLabelWidth);
    for (int i = std::max(1, page->headerLines + page->fileLines + 1); i < usableLines(*page) && !stopped_; ++i) {
      std::string_view w = textOf(*page, i);
      w = trimRight(w.substr(0, std::min(w.size(), static_cast<std::size_t>(oldWidth))));
      if (w.empty()) {
        ++pendingBlanks;
        continue;
      }
      // The line that ended before the blanks, then one line per blank.
      if (pendingBlanks > 0 && outColumn_ > 1 && !nextCommentLine()) break;
      for (; pendingBlanks > 0; --pendingBlanks)
        if (!nextCommentLine()) break;
      if (stopped_) break;
      reflowLine(w, oldWidth);
    }
  }

  // An old block without any text still leaves the label its "Comments:" line.
  if (!firstLine_ && !stopped_ && nextCommentLine()) {
    LabelPage& page = *labels.lastPage();
    writeIntoLine(page.text[static_cast<std::size_t>(outLine_)], 1, kCommentsLine);
  }

  if (firstLine_) {
    labels.commentStart = *firstLine_;
    labels.commentCursor = *firstLine_;
    LabelPage& end = *labels.lastPage();
    labels.commentEnd = {&end, end.lastUsedLine(), end.width};
  } else {
    labels.clearCommentArea();
  }
  LabelPage* const replacement = firstLine_ ? firstLine_->page : labels.lastPage();
  if (shownFreed) labels.shownPage = replacement;
  if (redrawFreed) labels.pageToRedraw = replacement;
  return firstLine_;
}

// Writes one old comment line (no trailing blanks) at the output position.
void CommentCarrier::reflowLine(std::string_view w, int oldWidth) {
  const LabelPage& last = *labels_.lastPage();
  // The same width: the old line fills exactly one new line.
  if (oldWidth == last.width) {
    std::string line(w);
    line.resize(static_cast<std::size_t>(oldWidth), ' ');
    placeWord(0, line);
    return;
  }
  // Another width: the words flow on. An indented line starts a new line and
  // keeps its indentation; any other continues the paragraph after one blank.
  if (isBlank(w.front()) && outColumn_ > 1 && !nextCommentLine()) return;
  bool firstWord = true;
  while (!w.empty() && !stopped_) {
    const std::size_t lead = static_cast<std::size_t>(std::find_if_not(w.begin(), w.end(), isBlank) - w.begin());
    w.remove_prefix(lead);
    const std::size_t length = static_cast<std::size_t>(std::find_if(w.begin(), w.end(), isBlank) - w.begin());
    const std::string_view word = w.substr(0, length);
    if (!firstWord)
      placeWord(static_cast<int>(lead), word);
    else if (lead > 0)
      placeWord(0, std::string(lead, ' ') + std::string(word));
    else
      placeWord(outColumn_ > 1 ? 1 : 0, word);
    firstWord = false;
    w.remove_prefix(length);
  }
}

bool CommentCarrier::nextCommentLine() {
  LabelPage* page = labels_.lastPage();
  ++outLine_;
  if (outLine_ < page->lines) {
    ++page->commentLines;
  } else {
    // A sequence label has one page: the rest of the comments is lost.
    if (catalog_.sequenceMode || !labels_.newLabelPage()) {
      stopped_ = true;
      return false;
    }
    page = labels_.lastPage();
    page->commentLines = 1;
    outLine_ = page->headerLines + 1;
  }
  outColumn_ = 1;
  if (!firstLine_) firstLine_ = TextPosition{page, outLine_, 1};
  return true;
}

void CommentCarrier::placeWord(int gap, std::string_view word) {
  while (!stopped_) {
    LabelPage& page = *labels_.lastPage();
    const int width = page.width;
    if (outColumn_ + gap + static_cast<int>(word.size()) > width + 1) {
      // It does not fit: a new line, without the gap; a word longer than a
      // whole line fills one and goes on with the rest.
      if (outColumn_ > 1 && !nextCommentLine()) return;
      gap = 0;
      if (static_cast<int>(word.size()) > width) {
        LabelPage& target = *labels_.lastPage();
        writeIntoLine(target.text[static_cast<std::size_t>(outLine_)], 1, word.substr(0, static_cast<std::size_t>(width)));
        outColumn_ = width + 1;
        word.remove_prefix(static_cast<std::size_t>(width));
      }
      continue;
    }
    writeIntoLine(page.text[static_cast<std::size_t>(outLine_)], outColumn_ + gap, word);
    outColumn_ += gap + static_cast<int>(word.size());
    return;
  }
}

void CommentCarrier::matchComments(const PageChain& oldChain) {
  const LabelPage* oldFirst = oldChain.firstPage();
  LabelPage* newFirst = labels_.firstPage();
  if (oldFirst == nullptr || newFirst == nullptr) return;
  const int oc = commentColumnOf(*oldFirst);
  const int nc = commentColumnOf(*newFirst);

  std::unordered_map<std::string, std::size_t> byPath;
  std::vector<Section> sections = indexSections(newFirst, byPath);
  Section* section = &sections.front();  // the root's files come before the first header

  LinePlace<const LabelPage> place{oldFirst, oldFirst->headerLines};
  while (nextFileLine(place.page, place.line)) {
    const std::string_view text = textOf(*place.page, place.line);
    if (isDirectoryHeader(text)) {
      const Header<const LabelPage> old = readHeader(place);
      const auto found = byPath.find(old.path);
      section = found == byPath.end() ? nullptr : &sections[found->second];
      if (section != nullptr) {
        const Header<LabelPage>& now = section->header;
        copyCommentTail(textOf(*old.last.page, old.last.line), std::max(oc, old.lastPathChars + kAfterPath),
                        now.last.page->text[static_cast<std::size_t>(now.last.line)],
                        std::max(nc, now.lastPathChars + kAfterPath));
      }
      continue;
    }
    if (section == nullptr) continue;  // a directory that no longer exists
    const auto found = section->files.find(fileLineName(text));
    if (found == section->files.end()) continue;
    const LinePlace<LabelPage>& target = found->second;
    copyCommentTail(text, oc, target.page->text[static_cast<std::size_t>(target.line)], nc);
  }
}

}  // namespace label
