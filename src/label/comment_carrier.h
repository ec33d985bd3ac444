// Carrying comments over: the comments of an old chain of pages written into
// the current label, so a new composition (or a chain read back from a
// comments file) keeps what the user typed.
//
// Two methods, one per comment placement:
// - below the names, the old comment block is written again below the new
//   file lines, one old line to one new line when the width is the same,
//   otherwise with its words reflowed into the new width (paragraphs, blank
//   lines between them and indentation kept);
// - beside the names, each old file line's comment goes to the new line of
//   the same file in the same directory, and each directory header's comment
//   to the new header of the same path, wherever they now stand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalog/disk_catalog.h"
#include "label/label_list.h"
#include "label/label_model.h"

namespace label {

// The column from which a beside-the-names page holds comments: 15 on a
// "Single column" page, 30 otherwise.
int commentColumnOf(const LabelPage& page);

// True when the current label holds any comment text. Below the names: any
// non-blank line after the file lines, except the bare "Comments:" line at
// commentStart. Beside the names: a directory header or continuation line
// ('>' in column 5) whose text from column 7 holds a blank between non-blank
// characters (something after its path), or any other file line whose text,
// without its trailing blanks, reaches the page's comment column. False for
// an empty list.
bool commentsPresent(const LabelList& labels);

// The name a file line stands for: its first 12 characters without leading
// and trailing blanks and without a final "." (so names indented or dotted
// by the sort by extension compare equal to plain ones).
std::string fileLineName(std::string_view line);

// Writes the comments of any old chain into the current label of labels.
// The old chain may be the previous composition or a chain read from a
// comments file; it is only read, never linked into the label, and stays
// the caller's to free afterwards. It must be a different chain from
// labels.chain. Its pages need not be well formed: lines of any length and
// counts that overrun the page are read as far as they make sense.
//
// Holds references to the label list (whose newLabelPage reports a page the
// heap refuses) and the catalogue (sequenceMode); both must outlive it.
class CommentCarrier {
 public:
  CommentCarrier(LabelList& labels, const catalog::DiskCatalog& catalog) : labels_(labels), catalog_(catalog) {}
  CommentCarrier(const CommentCarrier&) = delete;
  CommentCarrier& operator=(const CommentCarrier&) = delete;

  // Replaces the comment block below the names of the current label by the
  // one of oldChain (its lines after the file lines, page after page,
  // starting with its "Comments:" line). For a label whose commentsBelow is
  // true, after its file lines (and usually its own "Comments:" line)
  // exist.
  //
  // Trailing pages without file lines are freed first and pages appended
  // again as the block needs them; pageCount, lastPage and the pages'
  // commentLines follow. Blank old lines after the last non-blank one are
  // not carried. Afterwards commentStart and commentCursor name the first
  // line of the rewritten block (column 1), which holds the old "Comments:"
  // line, and commentEnd the end of the last comment line; shownPage and
  // pageToRedraw, if they named a freed page, name the page of commentStart.
  // An old block with no text at all leaves a bare "Comments:" line.
  // Answers commentStart.
  //
  // When a page cannot be had, "Memory is full, operation cannot proceed"
  // has been shown (errorShown set) and the reflow stops: what was written
  // so far stays. If not even the first line could be had, the label has no
  // "Comments:" line, all three comment positions name no page (keys that
  // would edit comments beep) and the answer is none. In sequenceMode the
  // reflow stops silently at the end of the single page.
  std::optional<TextPosition> reflowComments(const PageChain& oldChain);

  // Copies the beside-the-names comments of oldChain onto the current
  // label, whose commentsBelow is false: each file line's text from the old
  // comment column goes to the new line of the same name in the same
  // directory from the new comment column, cut at the right edge or
  // blank-filled; a directory header's comment (for a path of several
  // lines, the comment of its last line, where comment editing has room) to
  // the header of the same path. Files and directories not found, and text
  // outside the file lines, are dropped; unmatched new lines keep their
  // text. Changes only line texts; allocates nothing.
  void matchComments(const PageChain& oldChain);

 private:
  bool nextCommentLine();
  void placeWord(int gap, std::string_view word);
  void reflowLine(std::string_view text, int oldWidth);

  LabelList& labels_;
  const catalog::DiskCatalog& catalog_;

  // Reflow state: the output line of lastPage and its column (width + 1
  // when the line is full), the first line reached, and whether a page
  // could not be had (or the single sequence page ran out).
  int outLine_ = 0;
  int outColumn_ = 1;
  std::optional<TextPosition> firstLine_;
  bool stopped_ = false;
};

}  // namespace label
