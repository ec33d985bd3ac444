/*
 * Moves the pages of the current label out to a named file and back in again. Both directions
 * start in the same dialog loop, which hands back a file that is open or not; callers go on only
 * when it is open and errorShown is clear. Saving encodes one record per page and then either
 * commits or abandons the replacement as a whole. Restoring builds a separate chain first and
 * touches the label only once every record has decoded. Nearly every file call is followed by
 * checkIoResult, which shows a failure and tells the caller to stop.
 */
#include "label/comments_file.h"

#include <memory>
#include <string>

#include "label/comments_format.h"
#include "platform/dos_codes.h"
#include "platform/text_routines.h"
#include "ui/key_codes.h"
#include "ui/key_set.h"

namespace label {
namespace {

constexpr std::string_view kHeader = " Enter File Name ";
constexpr int kFieldRow = 22;
constexpr int kQuestionRow = 23;
// Columns 9 to 72 lie just inside the frame at 8 and 73: 72 - 9 + 1 = 64, the field width. The
// three values must change together.
constexpr int kInnerLeft = 9;
constexpr int kInnerRight = 72;
constexpr int kMainColor = 0;

// The dialog loop tests for Esc and F1 and takes whatever is left as Enter, so a key added here
// would open the file unless it gets its own branch.
const ui::KeySet kFieldTerminators{ui::kEnter, ui::kEsc, ui::kF1};

}  // namespace

void CommentsFile::showHelp(std::string_view helpKey) {
  if (helpOpener_ != nullptr) helpOpener_->showHelp(helpKey);
}

bool CommentsFile::confirmOverwrite(std::string_view helpKey) {
  const std::uint8_t color = colors_[kMainColor];
  screen_.fastWrite(kOverwriteQuestion, kQuestionRow, kInnerLeft, color);
  while (true) {
    const std::uint16_t key = keyboard_.getKey();
    if (key == ui::kF1) {
      showHelp(helpKey);
    } else if (key == ui::kUpperN || key == ui::kLowerN || key == ui::kEsc) {
      // The question is left on the screen here; the caller's fresh-field pass clears both rows.
      return false;
    } else if (key == ui::kUpperY || key == ui::kLowerY) {
      keyboard_.clearRect(kQuestionRow, kInnerLeft, kQuestionRow, kInnerRight);
      return true;
    } else {
      keyboard_.beep();
    }
  }
}

platform::DosFile CommentsFile::enterFileName(std::string_view helpKey, bool forWriting) {
  platform::DosFile file;
  platform::SavedWindow under;
  if (!screen_.saveWindow(kFileNameLeft, kFileNameTop, kFileNameRight, kFileNameBottom, true, under)) {
    messageBox_.memoryFull();
    return file;
  }
  const std::uint8_t color = colors_[kMainColor];
  platform::ScreenState& state = screen_.state();
  const std::uint8_t previousAttr = state.textAttr;
  state.textAttr = color;
  screen_.frameWindow(kFileNameLeft, kFileNameTop, kFileNameRight, kFileNameBottom, color, color, kHeader);

  std::string field;
  // True on the first pass and after a refused overwrite; F1 and a failed open leave it false,
  // which is what keeps the typed name.
  bool freshField = true;
  while (true) {
    if (freshField) {
      keyboard_.clearRect(kFieldRow, kInnerLeft, kQuestionRow, kInnerRight);
      field.assign(static_cast<std::size_t>(kFileNameFieldWidth), ' ');
      freshField = false;
    }
    // Cleared on every pass, since a message from an earlier failed open would otherwise make the
    // caller drop a file opened later.
    messageBox_.errorShown = false;
    int cursor = 1;
    lineEditor_.editLine(field, false, false, cursor, kFieldRow, kInnerLeft, kFieldTerminators, color);
    const std::uint16_t key = keyboard_.lastKey;
    if (key == ui::kEsc) {
      messageBox_.errorShown = true;
      break;
    }
    if (key == ui::kF1) {
      showHelp(helpKey);
      continue;
    }
    // Enter.
    const std::string name = platform::trimTrailing(field);
    diskReader_.fixSingleFloppyDrive(name);
    if (forWriting && dos_.fileExists(name) && !confirmOverwrite(helpKey)) {
      freshField = true;
      continue;
    }
    file = forWriting ? dos_.createReplacement(name) : dos_.openForReading(name);
    if (messageBox_.checkIoResult()) {
      // The name stays in the field to be corrected.
      file = platform::DosFile();
      continue;
    }
    break;
  }
  // Every way out of the loop is a break, so the attribute and the screen are put back after Esc
  // as well as after a successful open.
  state.textAttr = previousAttr;
  screen_.restoreWindow(kFileNameLeft, kFileNameTop, kFileNameRight, kFileNameBottom, true, under);
  return file;
}

void CommentsFile::saveComments() {
  platform::DosFile file = enterFileName(kSaveCommentsHelp, true);
  if (messageBox_.errorShown || !file.isOpen()) return;
  bool failed = false;
  for (LabelPage* page = labels_.firstPage(); page != nullptr; page = page->next) {
    page->marker = comments_format::kMarker;
    const comments_format::Record record = comments_format::encodePage(*page);
    dos_.writeRecord(file, record);
    if (messageBox_.checkIoResult()) {
      failed = true;
      break;
    }
  }
  if (failed) {
    // The message is shown; the old file stays whole.
    dos_.abandonReplacement(file);
    return;
  }
  // The commit can itself fail, so its result is checked too, although every record was written.
  dos_.commitReplacement(file);
  messageBox_.checkIoResult();
}

// On false the chain may already hold pages; the caller frees them.
bool CommentsFile::readChain(platform::DosFile& file, PageChain& chain) {
  while (true) {
    const bool ended = dos_.endOfFile(file);
    if (messageBox_.checkIoResult()) return false;
    if (ended) break;
    std::unique_ptr<LabelPage> page = allocateLabelPage(heap_, messageBox_);
    if (page == nullptr) return false;
    comments_format::Record record{};
    const std::size_t got = dos_.readBytes(file, record);
    if (messageBox_.checkIoResult()) return false;
    // A device or pipe tells its end only by a read that brings nothing, so
    // an empty read at a record's start is the end of the file.
    if (got == 0) break;
    // With 734-byte records, a file of 1768 bytes gives two full reads and then 300 bytes, which
    // is refused.
    if (got < record.size()) {
      messageBox_.showIoError(platform::dos::kReadError);
      return false;
    }
    // The last page is passed before this one is appended, so a record can be checked against its
    // predecessor: number 3 straight after number 1 is refused.
    if (!comments_format::decodePage(record, chain.lastPage(), *page)) {
      messageBox_.showMessage(kInvalidDataMessage);
      return false;
    }
    page->marker = comments_format::kMarker;
    chain.append(std::move(page));
  }
  return !chain.empty();
}

void CommentsFile::carryOver(const PageChain& restored) {
  if (labels_.firstPage() == nullptr) return;  // no label to carry comments into
  // Needs a chain with at least one page, which readChain guarantees by answering false for an
  // empty one. The first page alone decides the placement.
  if (comments_format::placesCommentsBelow(*restored.firstPage()) != labels_.commentsBelow) {
    messageBox_.showMessage(kIncompatibleMessage);
    return;
  }
  // The carrier sets the comment area, and moves the page shown off any page it frees.
  if (labels_.commentsBelow)
    carrier_.reflowComments(restored);
  else
    carrier_.matchComments(restored);
  labels_.refreshLabelTexts();
  if (labels_.commentCursor.page != nullptr) labels_.pageToRedraw = labels_.commentCursor.page;
}

void CommentsFile::restoreComments() {
  platform::DosFile file = enterFileName(kRestoreCommentsHelp, false);
  if (messageBox_.errorShown || !file.isOpen()) return;
  restoreCommentsFrom(file);
}

void CommentsFile::restoreCommentsFrom(platform::DosFile& file) {
  PageChain restored;
  if (readChain(file, restored)) carryOver(restored);
  // Runs whether or not anything was carried over, so a partly read chain is released as well.
  LabelList::freeLabelList(restored);
  dos_.closeFile(file);
  messageBox_.checkIoResult();
}

}  // namespace label
