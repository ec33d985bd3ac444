// The whole program: one instance of every module for the run, built in the
// order the modules initialise, over a Platform that main() or a test owns.
#pragma once

#include <string>

#include "catalog/name_date_text.h"
#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "shell/menu_bar.h"
#include "shell/settings.h"
#include "ui/key_set.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"

namespace shell {

// The keys that end the main screen's key loop and go to the dispatcher:
// F1-F6, Alt-A..Alt-E (read a drive), Alt-T (test label), Alt-P (print), Alt-Z (next colour set).
extern const ui::KeySet mainCommandKeys;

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

  // The shell's program-wide state.
  bool quitRequested() const { return quitRequested_; }
  // Full path of the program's own file as found at start-up; empty when not found.
  const std::string& programPath() const { return programPath_; }

  // The modules, for the dispatcher and for tests.
  platform::DosServices& dos() { return dos_; }
  platform::Screen& screen() { return screen_; }
  ui::Keyboard& keyboard() { return keyboard_; }
  ui::LineEditor& lineEditor() { return lineEditor_; }
  catalog::NameDateText& nameDateText() { return nameDateText_; }
  Settings& settings() { return settings_; }
  messages::MessageBox& messageBox() { return messageBox_; }
  MenuBar& menuBar() { return menuBar_; }

  void startUp();
  void drawMainScreen();
  void runMainLoop();
  void shutDown();

 private:
  void findProgramFile();
  void mainScreenKeys(const ui::KeySet& commandKeys);
  void dispatch();

  platform::DosServices dos_;
  platform::Screen screen_;
  ui::Keyboard keyboard_;
  ui::LineEditor lineEditor_;
  catalog::NameDateText nameDateText_;
  Settings settings_;
  messages::MessageBox messageBox_;
  MenuBar menuBar_;

  bool quitRequested_ = false;
  std::string programPath_;
};

}  // namespace shell
