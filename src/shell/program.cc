#include "shell/program.h"

#include <exception>

#include "label/comment_carrier.h"
#include "platform/key_source.h"
#include "shell/pick_list_settings.h"
#include "shell/title_screen.h"

namespace shell {
namespace {

// The name the program's own file is searched for; its companion files
// (qlb.def, qlb.hlp, qlb.ins, qlb.prn) take this name with their own extension.
constexpr const char* kProgramFileName = "qlb";

}  // namespace

Program::Program(platform::Platform& platform)
    : dos_(platform.environment, platform.clock, platform.files, platform.drives),
      screen_(platform.presenter, platform.keys, platform.clock, platform.heap),
      keyboard_(screen_),
      lineEditor_(screen_, keyboard_),
      nameDateText_(dos_),
      colors_(screen_),
      messageBox_(screen_, keyboard_, dos_, colors_.currentColors()),
      helpViewer_(screen_, keyboard_, lineEditor_, dos_, messageBox_, colors_.currentColors()),
      menuBar_(screen_, colors_.currentColors()),
      labels_(platform.heap, messageBox_, catalog_, settings_, nameDateText_),
      composer_(labels_, catalog_, settings_, nameDateText_, platform.heap),
      diskReader_(dos_, platform.heap, messageBox_, catalog_, settings_),
      preview_(screen_, keyboard_, lineEditor_, colors_.currentColors(), messageBox_, labels_, catalog_),
      commentCarrier_(labels_, catalog_),
      commentsFile_(screen_, keyboard_, lineEditor_, colors_.currentColors(), messageBox_, dos_, diskReader_, labels_,
                    platform.heap, commentCarrier_),
      pickLists_(screen_, keyboard_, colors_.currentColors()),
      pickListMessages_(messageBox_),
      printerCodes_(settings_, printEngine_, messageBox_, platform.heap),
      codeEditor_(screen_, keyboard_, lineEditor_, colors_.currentColors(), messageBox_, platform.heap, printerCodes_),
      rememberedChoices_(pickLists_),
      customCodeStore_(printerCodes_),
      defaultsFile_(dos_, messageBox_, colors_, screen_.state(), programPath_, rememberedChoices_, customCodeStore_,
                    catalog_.driveDiskSizes),
      settingsDialogs_(screen_, keyboard_, lineEditor_, colors_, messageBox_, pickLists_, settings_, catalog_, labels_,
                       composer_, printerCodes_),
      printer_(screen_, keyboard_, lineEditor_, colors_.currentColors(), messageBox_, dos_, platform.clock, settings_,
               printerCodes_, printEngine_, platform.ports),
      labelJobs_(printer_, settings_, labels_, catalog_, platform.heap, messageBox_, nameDateText_),
      manualJob_(printer_, dos_, messageBox_, diskReader_, programPath_),
      volumeRename_(dos_, keyboard_, lineEditor_, colors_.currentColors(), messageBox_, catalog_, diskReader_),
      sequenceForm_(screen_, keyboard_, lineEditor_, colors_.currentColors(), messageBox_, pickLists_, nameDateText_,
                    catalog_, composer_),
      dispatcher_(keyboard_, messageBox_, pickLists_, menuBar_, colors_, diskReader_, catalog_, quitRequested_) {
  diskReader_.setLabelRebuilder(&composer_);
  pickLists_.setServices(&pickListMessages_);
  colors_.setChoiceMirror(&pickLists_.list(16).choice);
  diskReader_.setReadMenuChoice(&pickLists_.list(1).choice);
  dispatcher_.setMainScreen([this] { drawMainScreen(); }, [this] { drawPageToRedraw(); });
  printerCodes_.setCodeEditor(&codeEditor_);
  settingsDialogs_.setCommentsProbe([this] { return label::commentsPresent(labels_); });
  settingsDialogs_.setMainScreen([this] { drawMainScreen(); });
  dispatcher_.setSettingsDialogs(&settingsDialogs_);
  dispatcher_.setPrintJobs(&labelJobs_, &manualJob_);
  dispatcher_.setCommentsFile(&commentsFile_);
  volumeRename_.setLabelTextsRefresher([this] { labels_.refreshLabelTexts(); });
  dispatcher_.setVolumeRename(&volumeRename_);
  dispatcher_.setSequenceForm(&sequenceForm_);

  // F1 everywhere opens the one help viewer.
  messageBox_.setHelpOpener(&helpViewer_);
  pickListMessages_.setHelpOpener(&helpViewer_);
  dispatcher_.setHelpOpener(&helpViewer_);
  settingsDialogs_.setHelpOpener(&helpViewer_);
  codeEditor_.setHelpOpener(&helpViewer_);
  commentsFile_.setHelpOpener(&helpViewer_);
  printer_.setHelpOpener(&helpViewer_);
  volumeRename_.setHelpOpener(&helpViewer_);
  sequenceForm_.setHelpOpener(&helpViewer_);
}

int Program::run() {
  try {
    startUp();
    drawMainScreen();
    runMainLoop();
  } catch (const platform::TerminationRequested&) {
    // A signal asked the program to end: leave whatever was open and shut down.
    terminationRequested_ = true;
  }
  shutDown();
  return 0;
}

int Program::runToShutDown() {
  try {
    return run();
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    // A shutdown that failed itself is not tried again.
    if (!shutDownStarted_) shutDown();
    std::rethrow_exception(failure);
  }
}

void Program::startUp() {
  screen_.state().checkBreak = false;
  colors_.selectColorSet(screen_.state().monochrome ? ui::kMonochromeSet : ui::kSingleColorSet);
  screen_.clearWindow();
  screen_.hiddenCursor();
  findProgramFile();
  helpViewer_.setProgramPath(programPath_);
  defaultsFile_.loadDefaults();
  showTitleScreen(screen_, colors_.currentColors());
  registerPickLists(pickLists_, settings_);
  printerCodes_.activateCodeSet();
  nameDateText_.fillCountryFormat(dos_.countryInformation());
  composer_.composeLabel();  // the empty label of the still empty catalogue
}

// The program's own file is the one running, not a file of its name in the
// current directory; it may be one it can only read (an installed
// executable), so the search runs with the file-open mode read-only.
void Program::findProgramFile() {
  dos_.setFileOpenMode(platform::FileAccess::ReadOnly);
  std::string found;
  programPath_ = dos_.findOwnFile(kProgramFileName, found) ? found : std::string();
  dos_.setFileOpenMode(platform::FileAccess::ReadWrite);
}

void Program::drawMainScreen() {
  screen_.state().textAttr = colors_.currentColors()[0];
  screen_.clearWindow();
  screen_.hiddenCursor();
  menuBar_.drawMenuBar(0);
  preview_.drawLabelPage(labels_.shownPage != nullptr ? labels_.shownPage : labels_.firstPage());
}

// The main loop: draw the bar; let the main screen edit comments and page
// through the label until a command key; blank the bar so only "F1-Help"
// shows while the command runs; run the command, which draws the page it marked.
void Program::runMainLoop() {
  quitRequested_ = false;
  messageBox_.errorShown = false;
  while (!quitRequested_) {
    menuBar_.drawMenuBar(0);
    preview_.mainScreenKeys(mainCommandKeys);
    menuBar_.clearMenuBar();
    dispatcher_.dispatchCommand();
  }
}

// Drawn by the dispatcher after every command. With no page left at all (a
// composition that could not have its first page) the picture of the freed
// label must go too.
void Program::drawPageToRedraw() {
  if (labels_.pageToRedraw != nullptr || labels_.shownPage == nullptr) preview_.drawLabelPage(labels_.pageToRedraw);
}

// After a termination request no key will come, so an error while saving
// is not shown in a box that waits for one.
void Program::shutDown() {
  shutDownStarted_ = true;
  printEngine_.forgetPrinterInit();
  messageBox_.errorShown = false;
  defaultsFile_.saveDefaults(terminationRequested_ ? SaveErrors::Dropped : SaveErrors::Shown);
  screen_.restoreNormalAttr();
  screen_.normalCursor();
  screen_.setTextWindow(1, 1, platform::kScreenColumns, platform::kScreenRows);
  screen_.clearWindow();
  screen_.present();
}

}  // namespace shell
