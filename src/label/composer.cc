#include "label/composer.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace label {
namespace {

using settings::LabelFormat;

constexpr int kNameCell = 13;
constexpr int kPathColumn = 7;
constexpr int kDirectoryMark = 5;  // the column of ">" on a continuation line
constexpr int kSingleColonColumn = 13;
constexpr int kDatedColumn = 14;
constexpr int kRootMinimumRows = 3;
constexpr std::string_view kCommentsLine = "Comments:";

std::string twoDigits(unsigned value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

int commentColumnFor(LabelFormat format) { return format == LabelFormat::SingleColumn ? 15 : 30; }

std::string& lineOf(LabelPage& page, int line) { return page.text[static_cast<std::size_t>(line)]; }

// A header figure as its field holds it: a longer text keeps its first
// characters, as every text cut to its width does.
std::string cutTo(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

}  // namespace

std::string datedEntryText(std::uint32_t timestamp, const catalog::CountryFormat& country) {
  if (timestamp == 0) return std::string(14, ' ') + ":";
  const unsigned date = timestamp >> 16;
  const unsigned time = timestamp & 0xFFFFu;
  const std::string day = twoDigits(date & 0x1Fu);
  const std::string month = twoDigits((date >> 5) & 0x0Fu);
  const std::string year = twoDigits((1980 + (date >> 9)) % 100);
  const char sep = country.dateSeparator;
  std::string text;
  switch (country.dateFormat) {
    case 0: text = month + sep + day + sep + year; break;
    case 2: text = year + sep + month + sep + day; break;
    default: text = day + sep + month + sep + year; break;
  }
  return text + " " + twoDigits(time >> 11) + country.timeSeparator + twoDigits((time >> 5) & 0x3Fu) + ":";
}

void Composer::discardLabel() {
  LabelList::freeLabelList(list_.chain);
  list_.pageCount = 0;
  list_.shownPage = nullptr;
  list_.pageToRedraw = nullptr;
  list_.clearCommentArea();
}

void Composer::composeLabel() {
  // The old chain lives on until its comments could have been carried over.
  PageChain oldChain = std::exchange(list_.chain, PageChain{});
  list_.pageCount = 0;
  currentPath_.clear();

  // Today's date and the header figures.
  nameDateText_.makeDateTimeText();
  if (static_cast<std::int64_t>(catalog_.bytesUsed) + catalog_.bytesFree == 0) {
    list_.usedText.clear();
    list_.freeText.clear();
    list_.filesText.clear();
  } else {
    list_.usedText = cutTo(nameDateText_.formatThousands(catalog_.bytesUsed), kSpaceTextLength);
    list_.freeText = cutTo(nameDateText_.formatThousands(catalog_.bytesFree), kSpaceTextLength);
    list_.filesText = cutTo(nameDateText_.formatThousands(catalog_.fileCount), kFilesTextLength);
  }

  const LabelPage* oldFirst = oldChain.firstPage();
  // The first page; without room for it there is no label.
  if (list_.newLabelPage()) {
    LabelPage& first = *list_.firstPage();
    bool listed = true;
    if (catalog_.sequenceMode) {
      // A sequence: numbered from its first number to its last, the
      // comments below the header.
      list_.pageCount = catalog_.sequence.lastNumber;
      first.number = catalog_.sequence.firstNumber;
      list_.commentsBelow = true;
    } else {
      // A disk: as many name columns as the format fits on a line, then the
      // names.
      columnsPerLine_ = first.format == LabelFormat::MultipleColumns ? (first.width + 1) / kNameCell : 1;
      columnStride_ = columnsPerLine_ == 1 ? kNameCell : (first.width + 1 - kNameCell) / (columnsPerLine_ - 1);
      if (settings_.showFileNames) listed = listDirectory(catalog_.root);
      // A beside-the-names area needs file lines to stand beside; without
      // any (nothing could be listed) the comments go below.
      list_.commentsBelow = first.format == LabelFormat::MultipleColumns || !settings_.showFileNames ||
                            catalog_.fileCount == 0 || first.fileLines == 0;
    }

    if (!listed) {
      // Out of memory while listing: the last page is full, so there is no
      // room for a "Comments:" line; comments beside the names still have
      // their file lines.
      if (list_.commentsBelow)
        list_.clearCommentArea();
      else
        setCommentsBeside();
    } else if (list_.commentsBelow) {
      // A "Comments:" line on the first free line, the old comments after it.
      const int n = list_.nextFreeLine();
      if (n < 0) {
        list_.clearCommentArea();
      } else {
        LabelPage& last = *list_.lastPage();
        last.commentLines = 1;
        std::string& line = lineOf(last, n);
        line.assign(static_cast<std::size_t>(last.width), ' ');
        writeIntoLine(line, 1, kCommentsLine);
        list_.commentStart = {&last, n, 1};
        list_.commentCursor = list_.commentStart;
        // The reflow rewrites the block from the old "Comments:" line on
        // and sets all three comment positions itself.
        if (oldFirst != nullptr && (oldFirst->format == LabelFormat::MultipleColumns || oldFirst->fileLines == 0)) {
          carrier_.reflowComments(oldChain);
        } else {
          LabelPage& end = *list_.lastPage();
          list_.commentEnd = {&end, end.lastUsedLine(), end.width};
        }
      }
    } else {
      // Comments beside the names: the old ones follow their file lines.
      setCommentsBeside();
      if (oldFirst != nullptr && oldFirst->format != LabelFormat::MultipleColumns && oldFirst->fileLines > 0)
        carrier_.matchComments(oldChain);
    }
  } else {
    list_.clearCommentArea();
  }

  // The old chain goes; the new label is shown from its first page.
  LabelList::freeLabelList(oldChain);
  list_.shownPage = nullptr;
  list_.refreshLabelTexts();
  list_.pageToRedraw = list_.firstPage();
}

void Composer::setCommentsBeside() {
  LabelPage& first = *list_.firstPage();
  LabelPage& last = *list_.lastPage();
  list_.commentStart = {&first, first.headerLines + 1, commentColumnFor(first.format)};
  list_.commentEnd = {&last, last.headerLines + last.fileLines, last.width};
  list_.commentCursor = list_.commentStart;
}

bool Composer::listDirectory(const catalog::FileEntry& directory) {
  const std::size_t length = currentPath_.size();
  const int width = list_.firstPage()->width;

  // The directory header: "<DIR>" and the path, continued after ">" when it
  // is longer than a line holds.
  const std::size_t chunkLimit = static_cast<std::size_t>(width - 8);
  for (std::size_t p = 0; p < length;) {
    const std::size_t chunk = std::min(length - p, chunkLimit);
    const int n = list_.nextFreeLine();
    if (n < 0) return false;
    LabelPage& page = *list_.lastPage();
    ++page.fileLines;
    if (p == 0)
      writeIntoLine(lineOf(page, n), 1, "<DIR>");
    else
      writeIntoLine(lineOf(page, n), kDirectoryMark, ">");
    writeIntoLine(lineOf(page, n), kPathColumn, std::string_view(currentPath_).substr(p, chunk));
    p += chunk;
  }

  // Without its reference array the directory shows only its header.
  const std::optional<PreparedEntries> prepared =
      prepareEntries(directory, catalog_.dosFilters, settings_.sortMethod, heap_);
  if (!prepared) return true;
  const std::size_t f = prepared->fileLike;
  const std::size_t k = prepared->entries.size();
  const std::size_t perLine = static_cast<std::size_t>(columnsPerLine_);

  for (std::size_t p = 0; p < f;) {
    const int n = list_.nextFreeLine();
    if (n < 0) return false;
    int rows = static_cast<int>((f - p + perLine - 1) / perLine);
    const int avail = list_.lastPage()->lines - n;
    if (rows <= avail) {
      // A root of files only is spread over at least three rows when the
      // page has them, so a short root does not crowd into one line.
      if (length == 0 && p == 0 && k == f && rows < kRootMinimumRows && avail >= kRootMinimumRows)
        rows = std::min(kRootMinimumRows, static_cast<int>(f));
      placeEntries(*prepared, p, n, rows);
    } else {
      placeEntries(*prepared, p, n, avail);
    }
  }

  for (std::size_t i = f; i < k; ++i) {
    const catalog::FileEntry& sub = *prepared->entries[i];
    currentPath_ += '\\';
    currentPath_ += catalog::joinFileName(sub.name, sub.ext);
    if (currentPath_.size() > kMaxPathLength) currentPath_.resize(kMaxPathLength);
    const bool ok = listDirectory(sub);
    currentPath_.resize(length);
    if (!ok) return false;
  }
  return true;
}

void Composer::placeEntries(const PreparedEntries& prepared, std::size_t& position, int startLine, int rows) {
  LabelPage& page = *list_.lastPage();
  page.fileLines += rows;
  int line = startLine;
  int column = 1;
  const std::size_t f = prepared.fileLike;
  while (position < f) {
    const catalog::FileEntry& entry = *prepared.entries[position];
    std::string s = catalog::joinFileName(entry.name, entry.ext);
    int indent = 0;
    if (settings_.sortMethod == settings::SortMethod::ByExtension) {
      // The dots of all names line up in the ninth column of their cell.
      std::size_t dot = s.find('.');
      if (dot == std::string::npos) {
        s += '.';
        dot = s.size() - 1;
      }
      indent = std::max(0, 9 - static_cast<int>(dot + 1));
    }
    std::string& text = lineOf(page, line);
    writeIntoLine(text, columnStride_ * (column - 1) + 1 + indent, s);
    if (page.format == LabelFormat::SingleColumn)
      writeIntoLine(text, kSingleColonColumn, ":");
    else if (page.format == LabelFormat::SingleDatedColumn)
      writeIntoLine(text, kDatedColumn, datedEntryText(entry.timestamp, nameDateText_.country));
    ++position;
    ++line;
    if (line - startLine == rows) {
      if (column == columnsPerLine_) break;
      ++column;
      line = startLine;
    }
  }
}

}  // namespace label
