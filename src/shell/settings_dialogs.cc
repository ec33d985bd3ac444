/*
 * Turns a settings or print menu choice into a change of the settings, catalog or printer and,
 * where the label depends on it, composes the label anew. The simple choices share one path: open
 * the pick list, run it, apply or refuse the number it returns, compose if the choice moved, close
 * the window. The filter table and the title field run their own editing loops on copies, so the
 * catalog changes only on acceptance. A change that may drop comments first passes through the
 * warning box, whose refusal leaves the settings alone.
 */
#include "shell/settings_dialogs.h"

#include <string>

#include "catalog/illegal_name_chars.h"
#include "catalog/name_date_text.h"
#include "platform/text_routines.h"
#include "ui/key_codes.h"

namespace shell {
namespace {

// These numbers must agree with the pickList values in settingsDialogEntries: settingsDialog
// switches on them, so a number changed in one place alone sends a choice to the wrong case.
constexpr int kFilterList = 6;
constexpr int kFileNamesList = 7;
constexpr int kDiskSizeList = 10;
constexpr int kFormatList = 13;
constexpr int kSortList = 14;
constexpr int kColorSetList = 16;
constexpr int kScreenSpeedList = 17;

// The filter table inside pick list 6's window: row i on screen row 6 + i,
// its number at column 27, its text of 12 characters at column 31.
constexpr int kFilterRows = static_cast<int>(catalog::DosFilters::kMaxFilters);
constexpr int kFilterNumberColumn = 27;
constexpr int kFilterTextColumn = 31;
constexpr int kFilterTextWidth = 12;
constexpr int filterScreenRow(int row) { return 6 + row; }

// The title field inside pick list 9's window.
constexpr int kTitleRow = 7;
constexpr int kTitleColumn = 27;
constexpr int kTitleWidth = static_cast<int>(catalog::kLabelTitleLength);

// The warning box.
constexpr int kWarningLeft = 10, kWarningTop = 22, kWarningRight = 70, kWarningBottom = 24;

constexpr int kSlowSpeed = 2;

}  // namespace

const ui::KeySet filterEditKeys{ui::kF1, ui::kF10, ui::kUp, ui::kDown, ui::kEnter, ui::kEsc};
const ui::KeySet titleEditKeys{ui::kF1, ui::kF10, ui::kEnter, ui::kEsc};

// Judges one part without its dot. In "AB*" the star is at index 2 and 2 + 1 equals the size, so
// it passes; in "A*B" it is at index 1 of 3 and is refused.
bool checkFilterPart(std::string_view part) {
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (!catalog::isIllegalNameChar(c) || c == '?') continue;
    if (c == '*' && i + 1 == part.size()) continue;
    return false;
  }
  return true;
}

// The name needs its own empty test because checkFilterPart accepts an empty part. On failure
// normalised is not touched, so the caller's text survives. " *.txt " becomes "*.TXT" followed by
// 7 blanks.
bool validFilterText(std::string_view text, std::string& normalised) {
  const std::string filter = platform::upperCase(platform::trim(text));
  if (!filter.empty()) {
    std::string name, ext;
    if (!catalog::splitFileName(filter, name, ext) || name.empty() || !checkFilterPart(name) ||
        !checkFilterPart(ext))
      return false;
  }
  // Twelve characters hold the longest filter: 8 for the name, 1 for the dot and 3 for the
  // extension.
  normalised = platform::padRight(filter, kFilterTextWidth);
  return true;
}

void SettingsDialogs::showHelp(std::string_view topic) {
  if (helpOpener_ != nullptr) helpOpener_->showHelp(topic);
}

void SettingsDialogs::settingsDialog(int item) {
  if (item < 1 || item > static_cast<int>(settingsDialogEntries.size())) return;
  // Items count from 1 and the array from 0, and the menu order is not the list order: item 3
  // reads entry 2, which names pick list 13.
  const SettingsDialogEntry& entry = settingsDialogEntries[static_cast<std::size_t>(item - 1)];
  const int k = entry.pickList;
  ui::PickList& list = pickLists_.list(k);
  // A disk read may have changed the size in force; the list opens on it.
  if (k == kDiskSizeList) list.choice = static_cast<std::uint8_t>(settings_.labelSize);
  if (!pickLists_.openDialogList(k, entry.title)) return;

  if (k == kFilterList) {
    filterDialog();
    pickLists_.closePickList(list);
    return;
  }

  // Taken before the list runs, since running it may move list.choice. It serves both to detect a
  // change and to put a refused choice back.
  const std::uint8_t old = list.choice;
  const std::int16_t n = pickLists_.runPickList(list, ui::pickListExitKeys);
  if (n == 0) {
    pickLists_.closePickList(list);
    return;
  }
  const auto choice = static_cast<std::uint8_t>(n);
  const bool changed = choice != old;

  switch (k) {
    case kFileNamesList:
      if (!changed) break;
      if (settings_.labelFormat == settings::LabelFormat::MultipleColumns || mayLoseComments())
        settings_.showFileNames = choice == 1;
      else
        list.choice = old;
      break;
    case kDiskSizeList: {
      if (!changed) break;
      // A smaller label loses nothing in multiple columns, and a larger one
      // never does; a sequence label has one page, so either may lose.
      const bool harmless = !catalog_.sequenceMode && (settings_.labelSize == settings::LabelSize::ThreeHalfInch ||
                                                        settings_.labelFormat == settings::LabelFormat::MultipleColumns);
      if (harmless || mayLoseComments()) {
        settings_.labelSize = static_cast<settings::LabelSize>(choice);
        // Drives count from 1 here and 0 means there is none, so the test also keeps the index
        // from going below zero. The drive's recorded size then agrees with the setting.
        if (catalog_.catalogDrive != 0)
          catalog_.driveDiskSizes[static_cast<std::size_t>(catalog_.catalogDrive - 1)] = choice;
      } else {
        // With the old choice back, the comparison after the switch finds no difference and the
        // label is not composed.
        list.choice = old;
      }
      break;
    }
    case kFormatList: {
      if (!changed) break;
      // Dropping the dates keeps the comment column where it was.
      const bool harmless = old == static_cast<std::uint8_t>(settings::LabelFormat::SingleDatedColumn) &&
                            choice == static_cast<std::uint8_t>(settings::LabelFormat::SingleColumn);
      if (harmless || mayLoseComments())
        settings_.labelFormat = static_cast<settings::LabelFormat>(choice);
      else
        list.choice = old;
      break;
    }
    case kSortList: settings_.sortMethod = static_cast<settings::SortMethod>(choice); break;
    case kColorSetList:
      // This case closes the window itself, before the colours change and the main screen is
      // redrawn, and returns so that the close at the end does not run a second time.
      pickLists_.closePickList(list);
      colors_.selectColorSet(choice);
      if (drawMainScreen_) drawMainScreen_();
      return;
    case kScreenSpeedList:
      screen_.state().snowCheck = choice == kSlowSpeed;
      pickLists_.closePickList(list);
      return;
    default: break;
  }

  // Compares list.choice rather than using changed, because a refused choice has been put back by
  // now.
  if (list.choice != old) composer_.composeLabel();
  pickLists_.closePickList(list);
}

void SettingsDialogs::printerDialog() {
  ui::PickList& list = pickLists_.list(kPrinterList);
  if (!pickLists_.openDialogList(kPrinterList, kPrinterTitle)) return;
  const std::int16_t n = pickLists_.runPickList(list, ui::pickListExitKeys);
  // "<CONFIGURE>" with the code editor cancelled keeps the model in force,
  // so the list must reopen on it.
  if (n != 0 && !printerCodes_.selectPrinter(n)) list.choice = settings_.printer;
  pickLists_.closePickList(list);
}

void SettingsDialogs::portDialog() {
  ui::PickList& list = pickLists_.list(kPortList);
  if (!pickLists_.openDialogList(kPortList, kPortTitle)) return;
  const std::int16_t n = pickLists_.runPickList(list, ui::pickListExitKeys);
  if (n != 0) printerCodes_.selectPort(n);
  pickLists_.closePickList(list);
}

void SettingsDialogs::writeFilterRow(int row, std::uint8_t attr) {
  // Two digits, a dot and a blank take 4 columns, so from column 27 the filter text starts at
  // column 31, where the editor works.
  const std::string number = platform::padLeft(std::to_string(row), 2) + ". ";
  screen_.fastWrite(number + filterRows_[static_cast<std::size_t>(row - 1)], filterScreenRow(row),
                    kFilterNumberColumn, attr);
}

void SettingsDialogs::filterDialog() {
  const ui::ColorSet& colors = colors_.currentColors();
  const catalog::DosFilters& filters = catalog_.dosFilters;
  for (int row = 1; row <= kFilterRows; ++row) {
    std::string text;
    if (row <= filters.filterCount) {
      const catalog::FileEntry& filter = filters.filters[static_cast<std::size_t>(row - 1)];
      text = catalog::joinFileName(filter.name, filter.ext);
    }
    filterRows_[static_cast<std::size_t>(row - 1)] = platform::padRight(text, kFilterTextWidth);
    writeFilterRow(row, colors[6]);
  }

  ui::PickList& list = pickLists_.list(kFilterList);
  // The stored choice becomes an index into filterRows_, so a value outside the table falls back
  // to row 1.
  if (list.choice < 1 || list.choice > kFilterRows) list.choice = 1;
  filterRow_ = list.choice;
  int cursor = 1;
  for (;;) {
    screen_.changeAttribute(kFilterTextWidth, filterScreenRow(filterRow_), kFilterTextColumn, colors[7]);
    lineEditor_.editLine(filterRows_[static_cast<std::size_t>(filterRow_ - 1)], false, true, cursor,
                         filterScreenRow(filterRow_), kFilterTextColumn, filterEditKeys, colors[7]);
    switch (keyboard_.lastKey) {
      case ui::kEsc: return;
      case ui::kEnter:
      case ui::kDown:
        // The last row wraps to the first. The cursor returns to the start only if the move
        // succeeds; a refused row stays current.
        if (checkFilterRow(filterRow_ == kFilterRows ? 1 : filterRow_ + 1)) cursor = 1;
        break;
      case ui::kUp:
        if (checkFilterRow(filterRow_ == 1 ? kFilterRows : filterRow_ - 1)) cursor = 1;
        break;
      case ui::kF10: {
        // Passing the current row as the new one checks it without moving. It has not been left
        // yet, so its latest edit is still unchecked.
        if (!checkFilterRow(filterRow_)) break;
        if (settings_.labelFormat != settings::LabelFormat::MultipleColumns && commentsPresent() &&
            !confirmCommentsLoss())
          break;
        catalog::DosFilters& target = catalog_.dosFilters;
        target.filterCount = 0;
        // Blank rows are skipped and the rest close up: texts in rows 1 and 3 become filters 1 and
        // 2. There are as many rows as filter slots, so the count cannot overrun.
        for (const std::string& rowText : filterRows_) {
          const std::string text = platform::trim(rowText);
          if (text.empty()) continue;
          catalog::FileEntry& filter = target.filters[target.filterCount++];
          filter.name.clear();
          filter.ext.clear();
          catalog::splitFileName(text, filter.name, filter.ext);
          filter.order = 0;
          filter.isDirectory = false;
          filter.timestamp = 0;
          filter.children.clear();
        }
        composer_.composeLabel();
        return;
      }
      case ui::kF1: showHelp(kFilterHelpTopic); break;
      default: break;
    }
  }
}

bool SettingsDialogs::checkFilterRow(int newRow) {
  std::string& text = filterRows_[static_cast<std::size_t>(filterRow_ - 1)];
  std::string normalised;
  if (!validFilterText(text, normalised)) {
    messageBox_.showMessage(kInvalidFilterMessage);
    // The user stays on the row to put it right; nothing is abandoned.
    messageBox_.errorShown = false;
    return false;
  }
  text = normalised;
  // Writes the normalised text in the colour of resting rows, which removes the highlight. It must
  // come before filterRow_ changes, or the text would land on the new row.
  screen_.fastWrite(text, filterScreenRow(filterRow_), kFilterTextColumn, colors_.currentColors()[6]);
  filterRow_ = newRow;
  pickLists_.list(kFilterList).choice = static_cast<std::uint8_t>(newRow);
  return true;
}

void SettingsDialogs::titleDialog() {
  // Editing works on a padded copy cut to the field's width. The copy and the cursor live outside
  // the loop, so text typed before F1 is still there after help.
  std::string field = platform::padRight(catalog_.labelTitle.substr(0, kTitleWidth), kTitleWidth);
  int cursor = 1;
  for (;;) {
    lineEditor_.editLine(field, true, false, cursor, kTitleRow, kTitleColumn, titleEditKeys,
                         colors_.currentColors()[7]);
    switch (keyboard_.lastKey) {
      case ui::kEnter:
      case ui::kF10:
        catalog_.labelTitle = platform::trimTrailing(field);
        labels_.refreshLabelTexts();
        return;
      case ui::kF1: showHelp(kTitleHelpTopic); break;
      default: return;  // Esc
    }
  }
}

bool SettingsDialogs::confirmCommentsLoss() {
  platform::SavedWindow saved;
  // Without the saved cells the box could not be taken away again, so it is not drawn, and the
  // false answer makes callers drop the change.
  if (!screen_.saveWindow(kWarningLeft, kWarningTop, kWarningRight, kWarningBottom, true, saved)) {
    messageBox_.memoryFull();
    return false;
  }
  const std::uint8_t attr = colors_.currentColors()[0];
  screen_.frameWindow(kWarningLeft, kWarningTop, kWarningRight, kWarningBottom, attr, attr, kWarningHeader);
  // The question is 59 characters long and exactly fills columns 11 to 69 between the frame's
  // sides; a longer text would overwrite the right side.
  screen_.fastWrite(kCommentsLossQuestion, kWarningTop + 1, kWarningLeft + 1, attr);
  bool answer = false;
  for (;;) {
    const std::uint16_t key = keyboard_.getKey();
    if (key == ui::kF1) {
      showHelp(kCommentsLossHelpTopic);
    } else if (key == ui::kUpperN || key == ui::kLowerN || key == ui::kEsc) {
      answer = false;
      break;
    } else if (key == ui::kUpperY || key == ui::kLowerY) {
      answer = true;
      break;
    } else {
      keyboard_.beep();
    }
  }
  // Both answers leave the loop by break rather than return, so the covered cells are always put
  // back.
  screen_.restoreWindow(kWarningLeft, kWarningTop, kWarningRight, kWarningBottom, true, saved);
  return answer;
}

}  // namespace shell
