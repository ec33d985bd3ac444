/*
 * Draws a label page on the text screen and turns keys into changes of the comment area.
 * mainScreenKeys lets the line editor work on the cursor line until a terminator key; a line or
 * page move then updates commentCursor and, when the page changes, goes through showNextPage or
 * showPreviousPage to drawLabelPage. They share the label list: shownPage is the page on screen,
 * and the comment area runs from commentStart to commentEnd. A page's commentLines and commentEnd
 * have to grow together, and a page must be shown before the cursor is taken from shownPage.
 */
#include "label/preview.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "ui/key_codes.h"

namespace label {
namespace {

constexpr char kRuleCharacter = '\xC4';  // "─"
constexpr int kCommentsLineLimit = 11;   // "Comments:" and the blank after it stay
constexpr int kPreviousPageColumn = 20;
constexpr int kNextPageColumn = 45;
constexpr std::string_view kPreviousPageText = "<PgUp> Previous page";
constexpr std::string_view kNextPageText = "<PgDn> Next page";

std::string& lineText(LabelPage& page, int line) { return page.text[static_cast<std::size_t>(line)]; }
const std::string& lineText(const LabelPage& page, int line) { return page.text[static_cast<std::size_t>(line)]; }

// A label line as the preview shows it: a blank, exactly width characters, a blank.
std::string framedLine(std::string_view text, int width) {
  std::string row(" ");
  row += text.substr(0, std::min(text.size(), static_cast<std::size_t>(width)));
  row.resize(static_cast<std::size_t>(width) + 1, ' ');
  row += ' ';
  return row;
}

int separatorRowsOf(const LabelPage& page) { return page.fileLines > 0 && page.commentLines > 0 ? 2 : 1; }

int commentColumnOf(const LabelPage& page) { return page.format == settings::LabelFormat::SingleColumn ? 15 : 30; }

}  // namespace

PreviewRect pageRect(const LabelPage* page) {
  if (page == nullptr) return {};
  const LabelLayout& layout = layoutFor(page->size);
  // bottom is the status row, just after the lines and rules: 10 lines and 2 rules from row 8 end
  // on row 19, so bottom is 20. separatorRows must be current before this is called.
  return {.top = layout.screenTop,
          .left = layout.screenColumn - 1,
          .bottom = layout.screenTop + page->lines + page->separatorRows,
          .right = layout.screenColumn + page->width};
}

int leftLimit(const LabelList& labels, const LabelPage& page, int line) {
  int limit = 1;
  if (labels.commentsBelow) {
    if (&page == labels.commentStart.page && line == labels.commentStart.line) limit = kCommentsLineLimit;
  } else {
    limit = commentColumnOf(page);
    const std::string& text = lineText(page, line);
    // Directory header ("<DIR>") and continuation lines: their path runs from
    // column 7 up to the first blank, and the comment may start only after it.
    if (!text.empty() && (text[0] == '<' || text[0] == ' ') && text.size() > 6) {
      // blank counts from 0, so its column is blank + 1 and the comment starts one further: a path
      // in columns 7 to 37 gives blank 37 and limit 39. A blank left of the comment column changes
      // nothing, because of max.
      const std::size_t blank = text.find(' ', 6);
      if (blank != std::string::npos) limit = std::max(limit, static_cast<int>(blank) + 2);
    }
  }
  return std::min(limit, page.width);
}

void Preview::drawLabelPage(LabelPage* page) {
  // The refresh comes first so that the picture shows current texts and page numbers; the
  // pageToRedraw it sets is cleared at the end. separatorRows has to follow before pageRect reads
  // it.
  labels_.refreshLabelTexts();
  if (page != nullptr) page->separatorRows = separatorRowsOf(*page);
  const PreviewRect rect = pageRect(page);
  // An equal rectangle is wholly overwritten below, so clearing is needed only when the shape
  // changes or no page is to be drawn.
  if (rect != previewRect_ && !previewRect_.empty())
    keyboard_.clearRect(previewRect_.top, previewRect_.left, previewRect_.bottom, previewRect_.right);
  previewRect_ = rect;
  labels_.shownPage = page;

  if (page != nullptr) {
    const LabelLayout& layout = layoutFor(page->size);
    const int top = layout.screenTop;
    const int h = page->headerLines;
    const int f = page->fileLines;
    const int s = page->separatorRows;
    const std::uint8_t attr = colors_[3];
    const std::string rule = framedLine(std::string(static_cast<std::size_t>(page->width), kRuleCharacter), page->width);
    auto drawLine = [&](int row, int line) { screen_.fastWrite(framedLine(lineText(*page, line), page->width), row, rect.left, attr); };

    for (int i = 0; i <= h; ++i) drawLine(top + i, i);
    screen_.fastWrite(rule, top + h + 1, rect.left, attr);
    for (int i = h + 1; i <= h + f; ++i) drawLine(top + i + 1, i);
    if (s == 2) screen_.fastWrite(rule, top + h + f + 2, rect.left, attr);
    for (int i = h + f + 1; i < page->lines; ++i) drawLine(top + i + s, i);
    drawStatusRow(*page, rect);
  }
  labels_.pageToRedraw = nullptr;
}

void Preview::drawStatusRow(const LabelPage& page, const PreviewRect& rect) {
  const std::uint8_t attr = colors_[0];
  screen_.fastWrite(std::string(static_cast<std::size_t>(rect.right - rect.left + 1), ' '), rect.bottom, rect.left,
                    attr);
  if (page.previous != nullptr) screen_.fastWrite(kPreviousPageText, rect.bottom, kPreviousPageColumn, attr);
  // With comments below the names the next page is offered even on the last page, since PgDn there
  // appends one. A sequence label does not grow that way.
  if (!catalog_.sequenceMode && (labels_.commentsBelow || page.next != nullptr))
    screen_.fastWrite(kNextPageText, rect.bottom, kNextPageColumn, attr);
}

void Preview::showNextPage() {
  if (labels_.shownPage != nullptr && labels_.shownPage->next != nullptr) drawLabelPage(labels_.shownPage->next);
}

void Preview::showPreviousPage() {
  LabelPage* shown = labels_.shownPage;
  if (shown == nullptr || shown->previous == nullptr) return;
  LabelPage* previous = shown->previous;
  // shownPage moves before the last page may be freed, since drawLabelPage refreshes the list
  // first and must not find a freed page there.
  labels_.shownPage = previous;
  LabelPage* last = labels_.lastPage();
  if (previous->next == last && labels_.pageIsBlank(*last)) {
    // Nothing else may keep pointing at the page about to be freed.
    if (labels_.commentCursor.page == last)
      labels_.commentCursor = {previous, std::min(labels_.commentCursor.line, previous->lines - 1),
                               labels_.commentCursor.column};
    if (labels_.pageToRedraw == last) labels_.pageToRedraw = previous;
    labels_.chain.removeLastPage();
    --labels_.pageCount;
    labels_.commentEnd = {previous, previous->lines - 1, previous->width};
  }
  drawLabelPage(previous);
}

void Preview::mainScreenKeys(const ui::KeySet& exitKeys) {
  const ui::KeySet terminators = exitKeys | ui::KeySet{ui::kEnter, ui::kUp, ui::kDown, ui::kPgUp, ui::kPgDn};
  for (;;) {
    TextPosition& cursor = labels_.commentCursor;
    if (cursor.page == nullptr || cursor.page != labels_.shownPage) {
      // The comment area is not on the page shown (or there is none): only paging.
      const std::uint16_t key = keyboard_.getKey();
      if (exitKeys.contains(key)) break;
      if (labels_.firstPage() != nullptr && key == ui::kPgUp)
        showPreviousPage();
      else if (labels_.firstPage() != nullptr && key == ui::kPgDn)
        showNextPage();
      else
        keyboard_.beep();
    } else {
      editCursorLine(terminators);
      const std::uint16_t key = keyboard_.lastKey;
      if (exitKeys.contains(key)) break;
      switch (key) {
        case ui::kEnter:
          // Column 1 is only a request: editCursorLine raises it to the left limit of the line,
          // for example past the path on a directory header.
          cursor.column = 1;
          lineDown();
          break;
        case ui::kDown:
          lineDown();
          break;
        case ui::kUp:
          lineUp();
          break;
        case ui::kPgUp:
          pageUp();
          break;
        case ui::kPgDn:
          pageDown();
          break;
        default:
          break;
      }
    }
    // lineDown, pageDown and appendCommentPage take errorShown as the sign of failure, so a value
    // left from this key would stop the next attempt to grow the area.
    messageBox_.errorShown = false;
  }
  screen_.hiddenCursor();
}

// One pass of the field editor over the editable part of the cursor line.
void Preview::editCursorLine(const ui::KeySet& terminators) {
  TextPosition& cursor = labels_.commentCursor;
  LabelPage& page = *cursor.page;
  const int limit = leftLimit(labels_, page, cursor.line);
  cursor.column = std::clamp(cursor.column, limit, page.width);

  std::string& line = lineText(page, cursor.line);
  line.resize(static_cast<std::size_t>(page.width), ' ');
  const std::size_t from = static_cast<std::size_t>(limit - 1);
  std::string field = line.substr(from);
  // position counts from 1 within field: with limit 11, column 12 is position 2, and the last line
  // turns it back into a column. The screen row adds every rule of the page, because the cursor
  // line lies below them all.
  int position = cursor.column - limit + 1;
  const LabelLayout& layout = layoutFor(page.size);
  lineEditor_.editLine(field, false, true, position, layout.screenTop + cursor.line + page.separatorRows,
                       layout.screenColumn + limit - 1, terminators, colors_[3]);
  line.replace(from, field.size(), field);
  cursor.column = limit + position - 1;
}

void Preview::lineDown() {
  TextPosition& cursor = labels_.commentCursor;
  LabelPage* page = cursor.page;
  const bool onLastPage = page == labels_.lastPage();
  if (cursor.line < page->lastUsedLine()) {
    ++cursor.line;
  } else if (!labels_.commentsBelow && onLastPage) {
    keyboard_.beep();
  } else if (!onLastPage) {
    // The area goes on at the top of the next page (its earlier pages are full).
    showNextPage();
    cursor.page = labels_.shownPage;
    cursor.line = cursor.page->headerLines + 1;
  } else if (cursor.line < page->lines - 1) {
    // commentLines, the cursor and commentEnd move by one together. A page that already has a
    // comment line keeps its number of rules, so nothing is redrawn.
    ++page->commentLines;
    ++cursor.line;
    ++labels_.commentEnd.line;
  } else if (catalog_.sequenceMode) {
    keyboard_.beep();
  } else {
    appendCommentPage();
    if (messageBox_.errorShown) return;
    showNextPage();
    cursor.page = labels_.shownPage;
    cursor.line = cursor.page->headerLines + 1;
  }
}

void Preview::lineUp() {
  TextPosition& cursor = labels_.commentCursor;
  LabelPage* page = cursor.page;
  if (page == labels_.commentStart.page) {
    if (cursor.line <= labels_.commentStart.line)
      keyboard_.beep();
    else
      --cursor.line;
  } else if (cursor.line > page->headerLines + 1) {
    --cursor.line;
  } else {
    showPreviousPage();
    // Taken from shownPage, because the page just left is freed if it was a blank last page.
    cursor.page = labels_.shownPage;
    cursor.line = cursor.page->lastUsedLine();
  }
}

void Preview::pageUp() {
  TextPosition& cursor = labels_.commentCursor;
  if (cursor.page == labels_.commentStart.page) {
    // Once another page is shown, the key loop only pages until this one is back, and editing
    // resumes at the first comment line. If there is no earlier page, the cursor just goes to that
    // line.
    cursor.line = labels_.commentStart.line;
    showPreviousPage();  // the cursor stays on its page
    return;
  }
  showPreviousPage();
  LabelPage* shown = labels_.shownPage;
  cursor.page = shown;
  cursor.line = std::min(cursor.line, shown->lastUsedLine());
  if (shown == labels_.commentStart.page) cursor.line = std::max(cursor.line, labels_.commentStart.line);
}

void Preview::pageDown() {
  TextPosition& cursor = labels_.commentCursor;
  LabelPage* page = cursor.page;
  if (page != labels_.lastPage()) {
    showNextPage();
    LabelPage* shown = labels_.shownPage;
    cursor.page = shown;
    cursor.line = std::max(cursor.line, shown->headerLines + 1);
    if (shown == labels_.lastPage()) cursor.line = std::min(cursor.line, labels_.commentEnd.line);
    return;
  }
  if (!labels_.commentsBelow || catalog_.sequenceMode) {
    keyboard_.beep();
    return;
  }
  // Every line left on this page joins the comment area, then a new page follows.
  page->commentLines = page->lines - 1 - page->headerLines - page->fileLines;
  labels_.commentEnd = {page, page->lines - 1, page->width};
  appendCommentPage();
  if (messageBox_.errorShown) return;
  showNextPage();
  cursor.page = labels_.shownPage;
  cursor.line = cursor.page->headerLines + 1;
}

// Appends a page whose first body line is the new end of the comment area.
// On failure the message has been shown and nothing changed.
void Preview::appendCommentPage() {
  // The last page must be full here; otherwise the line would come from that page and its
  // commentLines would be set back to 1.
  const int line = labels_.nextFreeLine();
  if (messageBox_.errorShown || line < 0) return;
  LabelPage* last = labels_.lastPage();
  last->commentLines = 1;
  labels_.commentEnd = {last, line, last->width};
}

}  // namespace label
