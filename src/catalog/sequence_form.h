// The sequence form: five fields in pick list 15's window describing a run
// of numbered labels that describe no disk, and the switch of the program
// from the disk label to the sequence label.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/disk_catalog.h"
#include "catalog/label_rebuilder.h"
#include "catalog/name_date_text.h"
#include "messages/message_box.h"
#include "platform/screen.h"
#include "ui/color_sets.h"
#include "ui/key_set.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/pick_list.h"

namespace catalog {

// Keys that end the editing of a field: Enter, Esc, F1, F10, Up, Down.
extern const ui::KeySet sequenceEditKeys;

inline constexpr int kSequenceList = 15;
inline constexpr int kSequenceFields = 5;
inline constexpr std::string_view kSequenceHelpTopic = "PSeq";
inline constexpr std::string_view kNumberInvalidMessage = "Number invalid or not in range 1 to 255";
inline constexpr std::string_view kNumberOrderMessage = "Starting number may not exceed ending number";

// Field k (1..5: title, starting number, ending number, date, time) stands
// on this screen row from kSequenceFieldColumn, 23 characters wide.
constexpr int sequenceFieldRow(int k) { return 9 + k; }
inline constexpr int kSequenceFieldColumn = 29;

// Whether the text of a number field reads, once trimmed, as a whole number
// from 1 to 255 with no blank inside; number is then that number.
bool sequenceNumber(std::string_view text, int& number);

// Holds references to its collaborators, all of which must outlive it. The
// five field texts are pick list 15's items (PickLists::sequenceFields),
// which keep what was typed from one opening of the form to the next.
class SequenceForm {
 public:
  SequenceForm(platform::Screen& screen, ui::Keyboard& keyboard, ui::LineEditor& lineEditor,
               const ui::ColorSet& currentColors, messages::MessageBox& messageBox, ui::PickLists& pickLists,
               NameDateText& nameDateText, DiskCatalog& catalog, LabelRebuilder& rebuilder)
      : screen_(screen),
        keyboard_(keyboard),
        lineEditor_(lineEditor),
        colors_(currentColors),
        messageBox_(messageBox),
        pickLists_(pickLists),
        nameDateText_(nameDateText),
        catalog_(catalog),
        rebuilder_(rebuilder) {}
  SequenceForm(const SequenceForm&) = delete;
  SequenceForm& operator=(const SequenceForm&) = delete;

  // F1 opens help through opener (not owned; null for none).
  void setHelpOpener(messages::HelpOpener* opener) { helpOpener_ = opener; }

  // Opens the form with today's date and the time now in fields 4 and 5 and
  // runs it. Esc puts the fields back as they were and changes nothing
  // else. F10 with valid numbers, the first not above the last, accepts:
  // a disk label is discarded with its comments, the catalogue is emptied
  // (catalogDrive 0), the trimmed texts and the numbers go into the
  // SequenceSpec, sequenceMode is set and the label is composed. When the
  // window cannot be had, the memory message is shown and nothing changes.
  void makeSequence();

  // Validates field k as the cursor leaves it: fields 1, 4 and 5 always
  // pass; a number field that sequenceNumber refuses shows
  // kNumberInvalidMessage (errorShown cleared afterwards) and answers
  // false; one that passes becomes the pending first (field 2) or last
  // (field 3) number.
  bool checkSequenceField(int k);
  // Paints the current field in colour 6, makes k current (pick list 15's
  // choice) and paints it in colour 7.
  void moveToSequenceField(int k);

  int currentField() const;
  int pendingFirst() const { return pendingFirst_; }
  int pendingLast() const { return pendingLast_; }

 private:
  void accept();
  std::string& field(int k);

  platform::Screen& screen_;
  ui::Keyboard& keyboard_;
  ui::LineEditor& lineEditor_;
  const ui::ColorSet& colors_;
  messages::MessageBox& messageBox_;
  ui::PickLists& pickLists_;
  NameDateText& nameDateText_;
  DiskCatalog& catalog_;
  LabelRebuilder& rebuilder_;
  messages::HelpOpener* helpOpener_ = nullptr;
  int pendingFirst_ = 1;
  int pendingLast_ = 1;
};

}  // namespace catalog
