// "Save comments" and "Restore comments": the pages of the current label
// written to a file of the user's choosing, and such a file read back into a
// temporary chain whose comments are carried into the current label.
#pragma once

#include <string_view>

#include "catalog/disk_reader.h"
#include "label/comment_carrier.h"
#include "label/label_list.h"
#include "label/label_model.h"
#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "platform/heap.h"
#include "platform/screen.h"
#include "ui/color_sets.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"

namespace label {

// The help keys the file-name dialog passes to the help viewer.
inline constexpr std::string_view kSaveCommentsHelp = "SavC";
inline constexpr std::string_view kRestoreCommentsHelp = "RstC";

// The file-name dialog's window: columns 8-73, rows 21-24.
inline constexpr int kFileNameLeft = 8;
inline constexpr int kFileNameTop = 21;
inline constexpr int kFileNameRight = 73;
inline constexpr int kFileNameBottom = 24;
inline constexpr int kFileNameFieldWidth = 64;

inline constexpr std::string_view kOverwriteQuestion = "File already exists. OK to overwrite (Y/N) ?";
inline constexpr std::string_view kInvalidDataMessage = "Invalid data in file";
inline constexpr std::string_view kIncompatibleMessage = "File format incompatible with current format";

// Holds references to everything it uses; all must outlive it. Keeps
// nothing between commands: a file is open only inside one command, the
// chain read from a file only until its comments are carried over.
class CommentsFile {
 public:
  CommentsFile(platform::Screen& screen, ui::Keyboard& keyboard, ui::LineEditor& lineEditor,
               const ui::ColorSet& currentColors, messages::MessageBox& messageBox, platform::DosServices& dos,
               catalog::DiskReader& diskReader, LabelList& labels, platform::Heap& heap, CommentCarrier& carrier)
      : screen_(screen),
        keyboard_(keyboard),
        lineEditor_(lineEditor),
        colors_(currentColors),
        messageBox_(messageBox),
        dos_(dos),
        diskReader_(diskReader),
        labels_(labels),
        heap_(heap),
        carrier_(carrier) {}
  CommentsFile(const CommentsFile&) = delete;
  CommentsFile& operator=(const CommentsFile&) = delete;

  // F1 in the dialog opens help through opener (not owned; null: F1 only
  // keeps the dialog waiting).
  void setHelpOpener(messages::HelpOpener* opener) { helpOpener_ = opener; }

  // The file-name dialog over columns 8-73, rows 21-24 in colour 0: a
  // 64-character field at row 22, column 9, ended by Enter, Esc or F1 (help
  // on helpKey, then editing goes on). On Enter the name (its trailing
  // blanks dropped) is opened: for writing through createReplacement (a
  // temporary file beside it; a read-only file or a directory is refused
  // with "File access denied" as a create refuses it), after
  // "File already exists. OK to overwrite (Y/N) ?" on row 23 when it exists
  // ("N", "n" or Esc empty the field for another name), otherwise for
  // reading. A failed open shows the code's text and editing goes on with
  // the name kept. Esc in the field sets errorShown without a message and
  // opens nothing; so does a screen save the heap refuses, after "Memory is
  // full, operation cannot proceed". The screen under the window is put back.
  // Answers the open file (not open after Esc or the memory message).
  platform::DosFile enterFileName(std::string_view helpKey, bool forWriting);

  // "Save comments": asks for the name (help "SavC"), then writes every page
  // of the current label, marked 1, as a 734-byte record. The records go to
  // a temporary file beside the named one, which replaces the named file
  // only when every record and the close succeeded; on a failure the code's
  // text is shown ("Disk write error" for a record written only in part, as
  // on a full disk), the temporary file is removed and an existing file of
  // that name stays as it was.
  void saveComments();

  // "Restore comments": asks for the name (help "RstC"), then reads the
  // file's records into a temporary chain, each charged to the heap, and
  // when all are good carries their comments into the current label through
  // carrier: by reflowing them (comments below the names; the comment area
  // then starts at the rewritten "Comments:" line and ends on the last
  // comment line of the last page) or by matching file names (beside them);
  // then the label texts are refreshed and the page of the comment cursor
  // (or, without one, the page shown) is marked for redrawing. The current label stays unchanged when: a read fails (its
  // code's text; a short last record "Disk read error"), a record fails a
  // check ("Invalid data in file"), the file places comments otherwise than
  // the current label ("File format incompatible with current format"), a
  // page cannot be had ("Memory is full, operation cannot proceed"), or the
  // file is empty, as a device that reads nothing such as /dev/null is (no
  // message). The chain read is always freed.
  void restoreComments();
  // restoreComments's work on a file already open for reading, for a run
  // that names the file itself (qlb label and IMAGE.cmt); the file is closed.
  void restoreCommentsFrom(platform::DosFile& file);

 private:
  // Reads the whole file into chain; false (a message shown, except for an
  // empty file) when it is not to be carried over.
  bool readChain(platform::DosFile& file, PageChain& chain);
  void carryOver(const PageChain& restored);
  // Asks the overwrite question; true to go on, false for a fresh field.
  bool confirmOverwrite(std::string_view helpKey);
  void showHelp(std::string_view helpKey);

  platform::Screen& screen_;
  ui::Keyboard& keyboard_;
  ui::LineEditor& lineEditor_;
  const ui::ColorSet& colors_;
  messages::MessageBox& messageBox_;
  platform::DosServices& dos_;
  catalog::DiskReader& diskReader_;
  LabelList& labels_;
  platform::Heap& heap_;
  CommentCarrier& carrier_;
  messages::HelpOpener* helpOpener_ = nullptr;
};

}  // namespace label
