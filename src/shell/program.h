// The whole program: one instance of every module for the run, built in the
// order the modules initialise, over a Platform that main() or a test owns.
#pragma once

#include <string>

#include "catalog/disk_catalog.h"
#include "catalog/disk_reader.h"
#include "catalog/name_date_text.h"
#include "label/comment_carrier.h"
#include "label/comments_file.h"
#include "catalog/sequence_form.h"
#include "catalog/volume_rename.h"
#include "label/composer.h"
#include "label/label_list.h"
#include "label/preview.h"
#include "messages/help_viewer.h"
#include "messages/message_box.h"
#include "messages/pick_list_messages.h"
#include "platform/dos_services.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "printing/code_editor.h"
#include "printing/label_printer.h"
#include "printing/manual_printer.h"
#include "printing/print_engine.h"
#include "printing/print_engine_state.h"
#include "printing/printer_codes.h"
#include "settings/settings.h"
#include "shell/defaults_file.h"
#include "shell/defaults_seams.h"
#include "shell/dispatcher.h"
#include "shell/menu_bar.h"
#include "shell/settings_dialogs.h"
#include "ui/current_colors.h"
#include "ui/key_set.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/pick_list.h"

namespace shell {

class Program {
 public:
  // Initialises every module; the platform must outlive the program.
  explicit Program(platform::Platform& platform);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Program entry: start-up, main screen, main loop, shutdown. Answers the
  // exit code, 0. A termination request (a signal) while the program waits
  // ends it through the same shutdown; main() then ends the process by the signal.
  int run();
  // run() for main(): an exception that nothing in the program expected
  // (memory the system would not give, say), which run() lets through at
  // once and as it found the state, first ends the program through the same
  // shutdown (the settings saved, the screen given back), then goes on.
  int runToShutDown();

  // The shell's program-wide state, as the run left it.
  bool quitRequested() const { return quitRequested_; }
  // True when a termination request (a signal, or the terminal hung up)
  // ended the run: no key will come, so shutdown shows nothing that waits
  // for one (saving the defaults file drops its errors).
  bool terminationRequested() const { return terminationRequested_; }
  // Full path of the program's own file as found at start-up; empty when not found.
  const std::string& programPath() const { return programPath_; }

  // What tests look at once the run has ended.
  const platform::ScreenState& screenState() const { return screen_.state(); }
  int colorSetChoice() const { return colors_.colorSetChoice(); }
  int barHighlight() const { return menuBar_.barHighlight(); }
  const catalog::CountryFormat& country() const { return nameDateText_.country; }
  platform::FileAccess fileOpenMode() const { return dos_.fileOpenMode(); }
  const ui::PickLists& pickLists() const { return pickLists_; }
  const settings::Settings& settings() const { return settings_; }
  const label::LabelList& labels() const { return labels_; }
  const catalog::DiskCatalog& catalog() const { return catalog_; }
  const printing::PrinterCodes& printerCodes() const { return printerCodes_; }

 private:
  void startUp();
  void findProgramFile();
  void drawMainScreen();
  void drawPageToRedraw();
  void runMainLoop();
  void shutDown();

  platform::DosServices dos_;
  platform::Screen screen_;
  ui::Keyboard keyboard_;
  ui::LineEditor lineEditor_;
  catalog::NameDateText nameDateText_;
  settings::Settings settings_;
  ui::CurrentColors colors_;
  messages::MessageBox messageBox_;
  messages::HelpViewer helpViewer_;
  MenuBar menuBar_;
  catalog::DiskCatalog catalog_;
  label::LabelList labels_;
  label::Composer composer_;
  catalog::DiskReader diskReader_;
  label::Preview preview_;
  label::CommentCarrier commentCarrier_;
  label::CommentsFile commentsFile_;
  ui::PickLists pickLists_;
  messages::PickListMessages pickListMessages_;

  bool quitRequested_ = false;
  bool terminationRequested_ = false;
  bool shutDownStarted_ = false;
  std::string programPath_;
  printing::PrintEngineState printEngine_;
  printing::PrinterCodes printerCodes_;
  printing::CodeEditor codeEditor_;
  PickListChoices rememberedChoices_;
  PrinterCodeStore customCodeStore_;
  DefaultsFile defaultsFile_;
  SettingsDialogs settingsDialogs_;
  printing::PrintEngine printer_;
  printing::LabelPrinter labelJobs_;
  printing::ManualPrinter manualJob_;
  catalog::VolumeRename volumeRename_;
  catalog::SequenceForm sequenceForm_;
  Dispatcher dispatcher_;
};

}  // namespace shell
