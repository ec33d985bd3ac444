#include "catalog/sequence_form.h"

#include <array>

#include "platform/text_routines.h"
#include "ui/key_codes.h"

namespace catalog {
namespace {

constexpr int kTitleField = 1;
constexpr int kFirstNumberField = 2;
constexpr int kLastNumberField = 3;
constexpr int kDateField = 4;
constexpr int kTimeField = 5;
constexpr int kFieldWidth = static_cast<int>(SequenceSpec::kTextLength);
constexpr int kLargestNumber = 255;

int nextField(int k) { return k == kSequenceFields ? 1 : k + 1; }
int previousField(int k) { return k == 1 ? kSequenceFields : k - 1; }

}  // namespace

const ui::KeySet sequenceEditKeys{ui::kEnter, ui::kEsc, ui::kF1, ui::kF10, ui::kUp, ui::kDown};

bool sequenceNumber(std::string_view text, int& number) {
  const std::string trimmed = platform::trim(text);
  if (trimmed.empty() || trimmed.find(' ') != std::string::npos) return false;
  int value = 0;
  if (!platform::textToInteger(trimmed, value) || value < 1 || value > kLargestNumber) return false;
  number = value;
  return true;
}

std::string& SequenceForm::field(int k) { return pickLists_.sequenceFields.at(static_cast<std::size_t>(k - 1)); }

int SequenceForm::currentField() const { return pickLists_.list(kSequenceList).choice; }

void SequenceForm::makeSequence() {
  // The numbers in force and the fields as they stand, for Esc to put back.
  pendingFirst_ = catalog_.sequence.firstNumber;
  pendingLast_ = catalog_.sequence.lastNumber;
  std::array<std::string, kSequenceFields> saved;
  for (int k = 1; k <= kSequenceFields; ++k) saved[static_cast<std::size_t>(k - 1)] = field(k);

  // The date and time fields start from now.
  nameDateText_.makeDateTimeText();
  field(kDateField) = platform::padRight(nameDateText_.dateText.substr(0, kFieldWidth), kFieldWidth);
  field(kTimeField) = platform::padRight(nameDateText_.timeText.substr(0, kFieldWidth), kFieldWidth);

  // The form opens on the title field.
  ui::PickList& list = pickLists_.list(kSequenceList);
  list.choice = kTitleField;
  if (!pickLists_.openPickList(list)) return;

  // Each field is edited until Esc abandons the form or F10 accepts it.
  int cursor = 1;
  for (;;) {
    const int k = currentField();
    lineEditor_.editLine(field(k), false, true, cursor, sequenceFieldRow(k), kSequenceFieldColumn,
                         sequenceEditKeys, colors_[7]);
    switch (keyboard_.lastKey) {
      case ui::kEsc:
        for (int i = 1; i <= kSequenceFields; ++i) field(i) = saved[static_cast<std::size_t>(i - 1)];
        pickLists_.closePickList(list);
        return;
      case ui::kEnter:
        if (checkSequenceField(k)) {
          moveToSequenceField(nextField(k));
          cursor = 1;
        }
        break;
      case ui::kDown:
        if (checkSequenceField(k)) moveToSequenceField(nextField(k));
        break;
      case ui::kUp:
        if (checkSequenceField(k)) moveToSequenceField(previousField(k));
        break;
      case ui::kF1:
        if (helpOpener_ != nullptr) helpOpener_->showHelp(kSequenceHelpTopic);
        break;
      case ui::kF10:
        if (!checkSequenceField(k)) break;
        if (pendingFirst_ > pendingLast_) {
          messageBox_.showMessage(kNumberOrderMessage);
          messageBox_.errorShown = false;
          break;
        }
        accept();
        pickLists_.closePickList(list);
        return;
      default: break;
    }
  }
}

void SequenceForm::accept() {
  // A disk label's comments have nothing to do with the sequence; a sequence
  // shown already keeps its pages for the composer to rebuild.
  if (!catalog_.sequenceMode) rebuilder_.discardLabel();
  catalog_.sequenceMode = true;
  SequenceSpec& sequence = catalog_.sequence;
  sequence.seqTitle = platform::trim(field(kTitleField));
  sequence.seqDate = platform::trim(field(kDateField));
  sequence.seqTime = platform::trim(field(kTimeField));
  sequence.firstNumber = static_cast<std::uint8_t>(pendingFirst_);
  sequence.lastNumber = static_cast<std::uint8_t>(pendingLast_);
  // The label no longer describes a disk: "Rename volume" has none until the next read.
  catalog_.catalogDrive = 0;
  catalog_.clearCatalog();
  rebuilder_.composeLabel();
}

bool SequenceForm::checkSequenceField(int k) {
  if (k != kFirstNumberField && k != kLastNumberField) return true;
  int number = 0;
  if (!sequenceNumber(field(k), number)) {
    messageBox_.showMessage(kNumberInvalidMessage);
    // The user stays in the field to put it right; nothing is abandoned.
    messageBox_.errorShown = false;
    return false;
  }
  (k == kFirstNumberField ? pendingFirst_ : pendingLast_) = number;
  return true;
}

void SequenceForm::moveToSequenceField(int k) {
  ui::PickList& list = pickLists_.list(kSequenceList);
  screen_.changeAttribute(kFieldWidth, sequenceFieldRow(list.choice), kSequenceFieldColumn, colors_[6]);
  list.choice = static_cast<std::uint8_t>(k);
  screen_.changeAttribute(kFieldWidth, sequenceFieldRow(k), kSequenceFieldColumn, colors_[7]);
}

}  // namespace catalog
