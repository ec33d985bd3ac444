// The settings dialogs: the seven one-of-N choices of the Settings menu, the
// printer and port choices of the Print menu, the DOS filters table, the
// title field, and the warning that a change may lose comments.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "catalog/disk_catalog.h"
#include "catalog/label_rebuilder.h"
#include "label/label_list.h"
#include "messages/message_box.h"
#include "platform/screen.h"
#include "printing/printer_codes.h"
#include "settings/settings.h"
#include "ui/current_colors.h"
#include "ui/key_set.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/pick_list.h"

namespace shell {

// Keys that end the editing of a filter row and of the title field.
extern const ui::KeySet filterEditKeys;  // F1, F10, Up, Down, Enter, Esc
extern const ui::KeySet titleEditKeys;   // F1, F10, Enter, Esc

inline constexpr std::string_view kInvalidFilterMessage = "Invalid DOS filter";
inline constexpr std::string_view kCommentsLossQuestion =
    " Comments may be lost or truncated.  OK to proceed (Y/N) ? ";
inline constexpr std::string_view kWarningHeader = " Warning ";

// Help topics of the filter table, the title field and the warning box.
inline constexpr std::string_view kFilterHelpTopic = "Fltr";
inline constexpr std::string_view kTitleHelpTopic = "Titl";
inline constexpr std::string_view kCommentsLossHelpTopic = "ComW";

// The Settings menu's items, numbered as the menu shows them.
enum class SettingsItem {
  DosFilters = 1,
  FileNames,
  Format,
  SortMethod,
  DiskSize,
  Colors,
  ScreenSpeed,
};

// The pick list and the dialog title of a Settings-menu item (1..7).
struct SettingsDialogEntry {
  int pickList;
  std::string_view title;
};
inline constexpr std::array<SettingsDialogEntry, 7> settingsDialogEntries = {{
    {6, "Set DOS filename filters"},
    {7, "Display file names on label"},
    {13, "Select label format"},
    {14, "Sort files on label"},
    {10, "Select disk size"},
    {16, "Select color set"},
    {17, "Select screen speed"},
}};

inline constexpr int kPrinterList = 12;
inline constexpr int kPortList = 11;
inline constexpr int kTitleList = 9;
inline constexpr std::string_view kPrinterTitle = "Select printer";
inline constexpr std::string_view kPortTitle = "Select port";
// The Other menu opens the title field's window with this title.
inline constexpr std::string_view kTitleTitle = "Enter title";

// The rule for one part (name or extension) of a DOS filter: no character
// DOS refuses in names, except "?" anywhere and "*" as the last character.
// The empty part passes; whether a part may be empty is the caller's rule.
bool checkFilterPart(std::string_view part);

// Whether text, trimmed and upper-cased, is a filter the table accepts:
// empty (no filter), or a name of 1..8 and an optional extension of 0..3
// characters, both passing checkFilterPart. On success normalised holds it
// trimmed, upper-cased and padded with blanks to 12 characters.
bool validFilterText(std::string_view text, std::string& normalised);

// Holds references to every collaborator, all of which must outlive it.
// The comments probe answers whether the current label holds any comment;
// drawMainScreen redraws the whole main screen (after a change of colours).
class SettingsDialogs {
 public:
  SettingsDialogs(platform::Screen& screen, ui::Keyboard& keyboard, ui::LineEditor& lineEditor,
                  ui::CurrentColors& colors, messages::MessageBox& messageBox, ui::PickLists& pickLists,
                  settings::Settings& settings, catalog::DiskCatalog& catalog, label::LabelList& labels,
                  catalog::LabelRebuilder& composer, printing::PrinterCodes& printerCodes)
      : screen_(screen),
        keyboard_(keyboard),
        lineEditor_(lineEditor),
        colors_(colors),
        messageBox_(messageBox),
        pickLists_(pickLists),
        settings_(settings),
        catalog_(catalog),
        labels_(labels),
        composer_(composer),
        printerCodes_(printerCodes) {}
  SettingsDialogs(const SettingsDialogs&) = delete;
  SettingsDialogs& operator=(const SettingsDialogs&) = delete;

  // F1 opens help through opener (not owned; null for none, when F1 only
  // goes back to the dialog).
  void setHelpOpener(messages::HelpOpener* opener) { helpOpener_ = opener; }
  // Either may be empty: no comments, and no redrawing.
  void setCommentsProbe(std::function<bool()> commentsPresent) { commentsPresent_ = std::move(commentsPresent); }
  void setMainScreen(std::function<void()> drawMainScreen) { drawMainScreen_ = std::move(drawMainScreen); }

  // Runs the dialog of Settings-menu item (1..7; others do nothing) in its
  // pick list's window with its title. A change of file names, format or
  // disk size that may lose comments is confirmed first, and a refused one
  // puts the list's choice back; an accepted change of file names, format,
  // disk size or sort method composes the label anew. The colour set is
  // selected and the main screen redrawn at once; the screen speed sets
  // snowCheck. Esc changes nothing. When the window cannot be had, the
  // memory message is shown and nothing runs.
  void settingsDialog(int item);
  // "Select printer": the chosen model through PrinterCodes::selectPrinter
  // (for "<CONFIGURE>" the code editor runs; when it is cancelled the list
  // goes back to the model in force).
  void printerDialog();
  // "Select port": the chosen port through PrinterCodes::selectPort.
  void portDialog();
  // The DOS filters table, inside the window of pick list 6 (open). Each row
  // is checked as the user leaves it ("Invalid DOS filter" keeps it
  // current); F10 takes the non-empty rows in order as the filters (after
  // the warning when comments may be lost) and composes the label; Esc
  // leaves the filters as they were.
  void filterDialog();
  // The title field, inside the window of pick list 9 (open). Enter or F10
  // takes the text without trailing blanks as the label title and rewrites
  // the title on every page; Esc keeps the old title.
  void titleDialog();
  // The warning box over rows 22-24: true for Y, false for N or Esc. When
  // the heap cannot take the cells under it, shows the memory message and
  // answers false.
  bool confirmCommentsLoss();

  // The filter table's validation of the current row (1..11) before row
  // newRow (1..11) becomes current: on success the row is stored and shown
  // normalised and newRow is current (pick list 6's choice); on failure
  // "Invalid DOS filter" is shown (errorShown cleared) and nothing moves.
  bool checkFilterRow(int newRow);

  // The filter table's row texts while it runs (entry i - 1 for row i).
  const std::array<std::string, catalog::DosFilters::kMaxFilters>& filterRows() const { return filterRows_; }

 private:
  bool commentsPresent() const { return commentsPresent_ && commentsPresent_(); }
  // A change that may lose comments goes ahead when there are none or the user agrees.
  bool mayLoseComments() { return !commentsPresent() || confirmCommentsLoss(); }
  void showHelp(std::string_view topic);
  void writeFilterRow(int row, std::uint8_t attr);

  platform::Screen& screen_;
  ui::Keyboard& keyboard_;
  ui::LineEditor& lineEditor_;
  ui::CurrentColors& colors_;
  messages::MessageBox& messageBox_;
  ui::PickLists& pickLists_;
  settings::Settings& settings_;
  catalog::DiskCatalog& catalog_;
  label::LabelList& labels_;
  catalog::LabelRebuilder& composer_;
  printing::PrinterCodes& printerCodes_;
  messages::HelpOpener* helpOpener_ = nullptr;
  std::function<bool()> commentsPresent_;
  std::function<void()> drawMainScreen_;

  std::array<std::string, catalog::DosFilters::kMaxFilters> filterRows_;
  int filterRow_ = 1;  // the current row while the table runs
};

}  // namespace shell
