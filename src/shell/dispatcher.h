// The command dispatcher: runs the command of the key that ended the main
// screen's key loop.
#pragma once

#include "catalog/disk_reader.h"
#include "messages/message_box.h"
#include "ui/key_set.h"
#include "ui/keyboard.h"

namespace shell {

// The keys that end the main screen's key loop and go to the dispatcher:
// F1-F6, Alt-A..Alt-E (read a drive), Alt-T (test label), Alt-P (print), Alt-Z (next colour set).
extern const ui::KeySet mainCommandKeys;

// Holds references to its collaborators and to the shell's quitRequested
// flag; all must outlive it.
class Dispatcher {
 public:
  Dispatcher(ui::Keyboard& keyboard, messages::MessageBox& messageBox, catalog::DiskReader& diskReader,
             bool& quitRequested)
      : keyboard_(keyboard), messageBox_(messageBox), diskReader_(diskReader), quitRequested_(quitRequested) {}
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Runs the command of keyboard.lastKey, then clears errorShown so the next
  // command starts afresh. Alt-A..Alt-E read drives A: to E:, F6 sets
  // quitRequested; the other command keys do nothing until their commands exist.
  void dispatchCommand();

 private:
  ui::Keyboard& keyboard_;
  messages::MessageBox& messageBox_;
  catalog::DiskReader& diskReader_;
  bool& quitRequested_;
};

}  // namespace shell
