// The command dispatcher: runs the command of the key that ended the main
// screen's key loop, opening the pull-down menus and walking from menu to
// menu on the keys that leave them.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "catalog/disk_catalog.h"
#include "catalog/disk_reader.h"
#include "label/comments_file.h"
#include "catalog/sequence_form.h"
#include "catalog/volume_rename.h"
#include "messages/message_box.h"
#include "printing/label_printer.h"
#include "printing/manual_printer.h"
#include "shell/menu_bar.h"
#include "shell/settings_dialogs.h"
#include "ui/current_colors.h"
#include "ui/key_set.h"
#include "ui/keyboard.h"
#include "ui/pick_list.h"

namespace shell {

// The keys that end the main screen's key loop and go to the dispatcher:
// F1-F6, Alt-A..Alt-E (read a drive), Alt-T (test label), Alt-P (print), Alt-Z (next colour set).
extern const ui::KeySet mainCommandKeys;

inline constexpr std::string_view kNoDiskMessage = "No disk has been selected";
// The help topic of the main screen.
inline constexpr std::string_view kMainHelpTopic = "RCom";

// Holds references to its collaborators and to the shell's quitRequested
// flag; all must outlive it.
class Dispatcher {
 public:
  Dispatcher(ui::Keyboard& keyboard, messages::MessageBox& messageBox, ui::PickLists& pickLists, MenuBar& menuBar,
             ui::CurrentColors& colors, catalog::DiskReader& diskReader, const catalog::DiskCatalog& catalog,
             bool& quitRequested)
      : keyboard_(keyboard),
        messageBox_(messageBox),
        pickLists_(pickLists),
        menuBar_(menuBar),
        colors_(colors),
        diskReader_(diskReader),
        catalog_(catalog),
        quitRequested_(quitRequested) {}
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // The main screen's drawing: the whole screen (after a change of colour
  // set), and the label page a command marked for redrawing, which is then
  // marked as drawn. Either may be empty: nothing is drawn.
  void setMainScreen(std::function<void()> drawMainScreen, std::function<void()> drawPageToRedraw) {
    drawMainScreen_ = std::move(drawMainScreen);
    drawPageToRedraw_ = std::move(drawPageToRedraw);
  }
  // F1 on the main screen opens help through opener (not owned; null for none).
  void setHelpOpener(messages::HelpOpener* opener) { helpOpener_ = opener; }
  // The settings, printer, port and title dialogs the menus run (not owned;
  // null for none, when those items only clear the bar).
  void setSettingsDialogs(SettingsDialogs* dialogs) { dialogs_ = dialogs; }
  // The Other menu's "Save comments" and "Restore comments" (not owned; null: they do nothing).
  void setCommentsFile(label::CommentsFile* commentsFile) { commentsFile_ = commentsFile; }
  // The Print menu's jobs and Alt-T, Alt-P (not owned; null for none, when
  // those items only clear the bar).
  void setPrintJobs(printing::LabelPrinter* labelJobs, printing::ManualPrinter* manualJob) {
    labelJobs_ = labelJobs;
    manualJob_ = manualJob;
  }
  // The Other menu's "Rename volume" and "Make sequence" (not owned; null
  // for none, when the item only clears the bar).
  void setVolumeRename(catalog::VolumeRename* rename) { volumeRename_ = rename; }
  void setSequenceForm(catalog::SequenceForm* form) { sequenceForm_ = form; }

  // Runs the command of keyboard.lastKey; while a menu hands back a command
  // key (any key that leaves a menu but Esc) runs that key's command next.
  // After every command draws the page marked for redrawing and clears
  // errorShown.
  void dispatchCommand();

  // Set by a menu left on a command key: dispatchCommand runs lastKey again.
  bool redispatch = false;

 private:
  void runCommand();
  // Draws the bar with barItem highlighted and opens pick list k; false
  // (the memory message shown) when the window cannot be had.
  bool openMenu(int barItem, int k);
  // A menu answered 0: every key but Esc is a command to run next.
  void menuLeft();
  int chooseFromMenu(int barItem, int k);
  void readMenu();
  void printMenu();
  void settingsMenu();
  void otherMenu();
  void quitMenu();
  void nextColorSet();

  ui::Keyboard& keyboard_;
  messages::MessageBox& messageBox_;
  ui::PickLists& pickLists_;
  MenuBar& menuBar_;
  ui::CurrentColors& colors_;
  catalog::DiskReader& diskReader_;
  const catalog::DiskCatalog& catalog_;
  bool& quitRequested_;
  std::function<void()> drawMainScreen_;
  std::function<void()> drawPageToRedraw_;
  messages::HelpOpener* helpOpener_ = nullptr;
  SettingsDialogs* dialogs_ = nullptr;
  label::CommentsFile* commentsFile_ = nullptr;
  printing::LabelPrinter* labelJobs_ = nullptr;
  printing::ManualPrinter* manualJob_ = nullptr;
  catalog::VolumeRename* volumeRename_ = nullptr;
  catalog::SequenceForm* sequenceForm_ = nullptr;
};

}  // namespace shell
