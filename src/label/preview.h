// The main screen's label preview: one page drawn as it will print, paging
// between pages, and the key loop in which the user types comments onto the
// label.
#pragma once

#include "catalog/disk_catalog.h"
#include "label/label_list.h"
#include "label/label_model.h"
#include "messages/message_box.h"
#include "platform/screen.h"
#include "ui/color_sets.h"
#include "ui/key_set.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"

namespace label {

// The screen rectangle a page was drawn in; all 0 when none was drawn.
struct PreviewRect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  bool empty() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
  friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};

// The rectangle page takes on screen: from its layout's screenTop and the
// column left of screenColumn down to its status row and the column right
// of its text. All 0 for no page.
PreviewRect pageRect(const LabelPage* page);

// The first column of line (of page) that comment editing may change: 11 on
// the "Comments:" line, 1 on other lines below the names; beside the names
// the comment column (15 for "Single column", 30 otherwise), or, on a
// directory header or continuation line, one column after the blank that
// ends its path when that is further right. Never beyond the page width.
int leftLimit(const LabelList& labels, const LabelPage& page, int line);

// Holds references to the screen layer, the keyboard, the field editor, the
// current colour set, the message box, the label list and the catalogue
// (whose sequenceMode it reads); all must outlive it. Draws only in the
// label area below the menu bar.
class Preview {
 public:
  Preview(platform::Screen& screen, ui::Keyboard& keyboard, ui::LineEditor& lineEditor,
          const ui::ColorSet& currentColors, messages::MessageBox& messageBox, LabelList& labels,
          const catalog::DiskCatalog& catalog)
      : screen_(screen),
        keyboard_(keyboard),
        lineEditor_(lineEditor),
        colors_(currentColors),
        messageBox_(messageBox),
        labels_(labels),
        catalog_(catalog) {}
  Preview(const Preview&) = delete;
  Preview& operator=(const Preview&) = delete;

  // Refreshes the label texts, clears the last picture (in the screen's
  // text attribute) when page takes another rectangle, then draws page in
  // colour 3 with its rules and its status row in colour 0. Sets shownPage
  // to page and pageToRedraw to none. With page none nothing new is drawn.
  void drawLabelPage(LabelPage* page);
  // Draws the page after shownPage, if there is one.
  void showNextPage();
  // Draws the page before shownPage, if there is one; a blank last page
  // being left is freed first (pageCount one less, commentEnd at the end of
  // the page before it).
  void showPreviousPage();

  // Edits comments and pages through the label until a key of exitKeys is
  // read; that key is then in keyboard.lastKey and the cursor is hidden.
  // Growing the comment area may append pages; when one cannot be had
  // "Memory is full, operation cannot proceed" is shown, nothing is added
  // and editing goes on. While the comment area is not on the page shown,
  // only paging works. With no label page at all every key but the exit
  // keys beeps.
  void mainScreenKeys(const ui::KeySet& exitKeys);

  const PreviewRect& previewRect() const { return previewRect_; }

 private:
  void editCursorLine(const ui::KeySet& terminators);
  void drawStatusRow(const LabelPage& page, const PreviewRect& rect);
  void lineDown();
  void lineUp();
  void pageUp();
  void pageDown();
  void appendCommentPage();

  platform::Screen& screen_;
  ui::Keyboard& keyboard_;
  ui::LineEditor& lineEditor_;
  const ui::ColorSet& colors_;
  messages::MessageBox& messageBox_;
  LabelList& labels_;
  const catalog::DiskCatalog& catalog_;
  PreviewRect previewRect_;
};

}  // namespace label
