#include "shell/dispatcher.h"

#include "ui/key_codes.h"

namespace shell {
namespace {

// Pick lists of the five menus and their bar items.
constexpr int kReadMenu = 1;
constexpr int kPrintMenu = 2;
constexpr int kSettingsMenu = 3;
constexpr int kOtherMenu = 4;
constexpr int kQuitMenu = 5;
constexpr int kReadItem = 2;
constexpr int kPrintItem = 3;
constexpr int kSettingsItem = 4;
constexpr int kOtherItem = 5;
constexpr int kQuitItem = 6;
constexpr int kColorSetList = 16;

// The Print menu's dialogs, the Other menu's title and rename items, and the Quit menu's "Yes".
constexpr int kPrintTestLabel = 1;
constexpr int kPrintLabels = 2;
constexpr int kPrintCurrentLabel = 3;
constexpr int kPrintManual = 4;
constexpr int kSelectPrinter = 5;
constexpr int kSelectPort = 6;
constexpr int kEnterTitle = 1;
constexpr int kRenameVolume = 2;
constexpr int kSaveComments = 3;
constexpr int kRestoreComments = 4;
constexpr int kMakeSequence = 5;
constexpr int kYes = 2;

// The F key of menu-bar item n (1..6).
constexpr std::uint16_t barKey(int item) { return static_cast<std::uint16_t>(ui::kF1 + item - 1); }

}  // namespace

const ui::KeySet mainCommandKeys{ui::kF1,   ui::kF2,   ui::kF3,   ui::kF4,   ui::kF5,   ui::kF6,  ui::kAltA,
                                 ui::kAltB, ui::kAltC, ui::kAltD, ui::kAltE, ui::kAltT, ui::kAltP, ui::kAltZ};

void Dispatcher::dispatchCommand() {
  do {
    redispatch = false;
    runCommand();
    if (drawPageToRedraw_) drawPageToRedraw_();
    messageBox_.errorShown = false;
  } while (redispatch);
}

void Dispatcher::runCommand() {
  switch (keyboard_.lastKey) {
    case ui::kF1:
      if (helpOpener_ != nullptr) helpOpener_->showHelp(kMainHelpTopic);
      break;
    case ui::kF2: readMenu(); break;
    case ui::kF3: printMenu(); break;
    case ui::kF4: settingsMenu(); break;
    case ui::kF5: otherMenu(); break;
    case ui::kF6: quitMenu(); break;
    case ui::kAltA: diskReader_.readDrive(1); break;
    case ui::kAltB: diskReader_.readDrive(2); break;
    case ui::kAltC: diskReader_.readDrive(3); break;
    case ui::kAltD: diskReader_.readDrive(4); break;
    case ui::kAltE: diskReader_.readDrive(5); break;
    case ui::kAltT:
      if (labelJobs_ != nullptr) labelJobs_->printTestLabel();
      break;
    case ui::kAltP:
      if (labelJobs_ != nullptr) labelJobs_->printAllLabels();
      break;
    case ui::kAltZ: nextColorSet(); break;
    // Left and Right come only from an open menu, whose item is highlighted
    // on the bar; they wrap between Read and Quit.
    case ui::kLeft: {
      const int item = menuBar_.barHighlight();
      if (item < kReadItem) break;
      keyboard_.lastKey = item == kReadItem ? barKey(kQuitItem) : barKey(item - 1);
      redispatch = true;
      break;
    }
    case ui::kRight: {
      const int item = menuBar_.barHighlight();
      if (item < kReadItem) break;
      keyboard_.lastKey = item == kQuitItem ? barKey(kReadItem) : barKey(item + 1);
      redispatch = true;
      break;
    }
    default: break;
  }
}

bool Dispatcher::openMenu(int barItem, int k) {
  menuBar_.drawMenuBar(barItem);
  return pickLists_.openPickList(pickLists_.list(k));
}

void Dispatcher::menuLeft() { redispatch = keyboard_.lastKey != ui::kEsc; }

// The drive is read while the menu is still up, so the reader's messages
// show over it; the new label is drawn once the menu has gone.
void Dispatcher::readMenu() {
  ui::PickList& menu = pickLists_.list(kReadMenu);
  if (!openMenu(kReadItem, kReadMenu)) return;
  const int item = pickLists_.runPickList(menu, ui::menuExitKeys);
  if (item == 0)
    menuLeft();
  else
    diskReader_.readDrive(item);
  pickLists_.closePickList(menu);
}

// Runs the menu of pick list k under bar item barItem and closes it. A
// chosen item clears the bar, so only "F1-Help" shows while it runs, and is
// answered; a menu left without a choice answers 0 (a command key it was
// left with runs next).
int Dispatcher::chooseFromMenu(int barItem, int k) {
  ui::PickList& menu = pickLists_.list(k);
  if (!openMenu(barItem, k)) return 0;
  const int item = pickLists_.runPickList(menu, ui::menuExitKeys);
  pickLists_.closePickList(menu);
  if (item == 0) {
    menuLeft();
    return 0;
  }
  menuBar_.clearMenuBar();
  return item;
}

void Dispatcher::printMenu() {
  switch (chooseFromMenu(kPrintItem, kPrintMenu)) {
    case kPrintTestLabel:
      if (labelJobs_ != nullptr) labelJobs_->printTestLabel();
      break;
    case kPrintLabels:
      if (labelJobs_ != nullptr) labelJobs_->printAllLabels();
      break;
    case kPrintCurrentLabel:
      if (labelJobs_ != nullptr) labelJobs_->printCurrentLabel();
      break;
    case kPrintManual:
      if (manualJob_ != nullptr) manualJob_->printManual();
      break;
    case kSelectPrinter:
      if (dialogs_ != nullptr) dialogs_->printerDialog();
      break;
    case kSelectPort:
      if (dialogs_ != nullptr) dialogs_->portDialog();
      break;
    default: break;
  }
}

void Dispatcher::settingsMenu() {
  const int item = chooseFromMenu(kSettingsItem, kSettingsMenu);
  if (item != 0 && dialogs_ != nullptr) dialogs_->settingsDialog(item);
}

void Dispatcher::otherMenu() {
  switch (chooseFromMenu(kOtherItem, kOtherMenu)) {
    case kEnterTitle:
      if (dialogs_ != nullptr && pickLists_.openDialogList(kTitleList, kTitleTitle)) {
        dialogs_->titleDialog();
        pickLists_.closePickList(pickLists_.list(kTitleList));
      }
      break;
    case kRenameVolume:
      if (catalog_.catalogDrive == 0) {
        messageBox_.showMessage(kNoDiskMessage);
      } else if (volumeRename_ != nullptr && pickLists_.openDialogList(catalog::kVolumeList, catalog::kVolumeTitle)) {
        volumeRename_->renameVolume();
        pickLists_.closePickList(pickLists_.list(catalog::kVolumeList));
      }
      break;
    case kSaveComments:
      if (commentsFile_ != nullptr) commentsFile_->saveComments();
      break;
    case kRestoreComments:
      if (commentsFile_ != nullptr) commentsFile_->restoreComments();
      break;
    case kMakeSequence:
      if (sequenceForm_ != nullptr) sequenceForm_->makeSequence();
      break;
    default: break;
  }
}

// A Quit menu that cannot be opened ends the program, as "Yes" would: the
// user asked to leave and there is no memory to ask again.
void Dispatcher::quitMenu() {
  ui::PickList& menu = pickLists_.list(kQuitMenu);
  if (!openMenu(kQuitItem, kQuitMenu)) {
    quitRequested_ = true;
    return;
  }
  const int item = pickLists_.runPickList(menu, ui::menuExitKeys);
  if (item == kYes)
    quitRequested_ = true;
  else if (item == 0)
    menuLeft();
  pickLists_.closePickList(menu);
}

void Dispatcher::nextColorSet() {
  const ui::PickList& list = pickLists_.list(kColorSetList);
  colors_.selectColorSet(list.choice == list.count ? 1 : list.choice + 1);
  if (drawMainScreen_) drawMainScreen_();
}

}  // namespace shell
