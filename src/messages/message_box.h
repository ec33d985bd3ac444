// The message box through which every error is reported, and the checks
// that follow file operations and directory searches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_services.h"
#include "platform/screen.h"
#include "ui/color_sets.h"
#include "ui/keyboard.h"

namespace messages {

// What a message box needs of the help viewer. The viewer implements it and
// owns the flag; it is handed to the box after both exist.
class HelpOpener {
 public:
  virtual ~HelpOpener() = default;
  // True while the help viewer is on screen.
  virtual bool helpActive() const = 0;
  // Runs the viewer on topic until the user leaves it.
  virtual void showHelp(std::string_view topic) = 0;
};

// Holds references to the screen layer, the keyboard, the DOS services and
// the current colour set (read at each message, so a change of colours
// shows in the next box); all must outlive it.
class MessageBox {
 public:
  MessageBox(platform::Screen& screen, ui::Keyboard& keyboard, platform::DosServices& dos,
             const ui::ColorSet& currentColors)
      : screen_(screen), keyboard_(keyboard), dos_(dos), colors_(currentColors) {}
  MessageBox(const MessageBox&) = delete;
  MessageBox& operator=(const MessageBox&) = delete;

  // Set by every message box when it closes; operations that test it
  // abandon the rest of their work. False at start; the dispatcher clears it
  // after every command, and a few others that carry on after a message.
  bool errorShown = false;
  // The result last taken by checkIoResult; 0 at start.
  std::uint16_t lastIoError = 0;
  // The text of the last box shown, as cut for it; empty at start. A run
  // with no screen reports its failures from it.
  const std::string& lastMessage() const { return lastMessage_; }

  // F1 in a box opens help on "Err" through opener (not owned; null for
  // none, when F1 just keeps the box waiting).
  void setHelpOpener(HelpOpener* opener) { helpOpener_ = opener; }

  // Shows text (cut to 76 characters) in a framed box over rows 19-23 in
  // colour 9, or on row 25 when the heap cannot take the cells under the
  // box. Throws away the keys already typed, then waits for a key: F1 opens
  // help on "Err" and the wait goes on (while help is active F1 only beeps);
  // any other key, left in keyboard.lastKey, ends it. Puts back the screen
  // under the box (row 25 is blanked in colour 0) and the text attribute,
  // leaves the cursor hidden and sets errorShown.
  void showMessage(std::string_view text);
  // showMessage("Memory is full, operation cannot proceed"): the report of
  // every failed allocation.
  void memoryFull();
  // showMessage with the text for code (messages/error_texts.h).
  void showIoError(std::uint16_t code);
  // Takes the pending result of the last file operation (clearing it) into
  // lastIoError; when it is not 0 shows its text and answers true.
  bool checkIoResult();
  // When the last directory search or disk query left a result other than
  // 0, shows its text and answers true; otherwise false.
  bool checkDosError();

 private:
  void waitForKey();

  platform::Screen& screen_;
  ui::Keyboard& keyboard_;
  platform::DosServices& dos_;
  const ui::ColorSet& colors_;
  HelpOpener* helpOpener_ = nullptr;
  std::string lastMessage_;
};

}  // namespace messages
