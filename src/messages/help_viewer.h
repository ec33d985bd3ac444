// The help viewer: F1's full-screen help for a help key, and the paged
// instructions, both read from the files beside the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "messages/help_file.h"
#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "platform/screen.h"
#include "ui/color_sets.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"

namespace messages {

// Holds references to the screen layer, the keyboard, the line editor, the
// DOS services, the message box and the current colour set (read at each
// call); all must outlive it. Owns the buffer the whole screen is saved in
// (taken at construction, so help works when the heap is exhausted) and the
// file it reads while it runs.
class HelpViewer final : public HelpOpener {
 public:
  HelpViewer(platform::Screen& screen, ui::Keyboard& keyboard, ui::LineEditor& lineEditor,
             platform::DosServices& dos, MessageBox& messageBox, const ui::ColorSet& currentColors);
  HelpViewer(const HelpViewer&) = delete;
  HelpViewer& operator=(const HelpViewer&) = delete;

  static constexpr std::string_view kNoDirectoryMessage = "Can't find help file directory";
  static constexpr std::string_view kBadFileMessage = HelpFileReader::kBadFileMessage;

  // The program's own file (empty when it was not found); the help file is
  // this path with the extension "hlp", the instructions with "ins", beside
  // the program or else in its share directory (companionFileName).
  // Both names are settled here, when the program has found itself.
  void setProgramPath(std::string_view programPath) {
    programPath_ = programPath;
    helpFileName_ = dos_.companionFileName(programPath_, "hlp");
    instructionsFileName_ = dos_.companionFileName(programPath_, "ins");
  }
  const std::string& programPath() const { return programPath_; }

  bool helpActive() const override { return active_; }

  // Shows the pages of topic's index line in colour 8, or, when no usable
  // line names it, the instructions from page 0; runs until Esc. In help
  // PgUp and PgDn move through the topic's pages and F1 goes to the
  // instructions; in the instructions PgUp, PgDn, Home (page 0) and a page
  // number typed on row 25 with Enter (a number past the last page shows
  // the last). Keys without a meaning beep.
  // Failures (no program path: kNoDirectoryMessage; a file that does not
  // open or read: its error text; a damaged file: kBadFileMessage) are shown
  // in a message box and end the viewer. On return the whole screen, the
  // text attribute, the cursor, keyboard.lastKey and errorShown are as they
  // were at the call.
  // Called while the viewer runs, it only beeps.
  void showHelp(std::string_view topic) override;

 private:
  enum class Mode { Help, Instructions };
  // What looking a topic up in the index gave.
  enum class Lookup { Found, NotFound, Failed };

  void run(std::string_view topic);
  Lookup lookUp(std::string_view topic);
  bool openInstructions();
  bool showEntry();
  void drawBottomRow();
  std::uint8_t color() const { return colors_[kHelpColor]; }

  static constexpr int kHelpColor = 8;

  platform::Screen& screen_;
  ui::Keyboard& keyboard_;
  ui::LineEditor& lineEditor_;
  MessageBox& messageBox_;
  const ui::ColorSet& colors_;
  std::string programPath_;
  HelpFileReader reader_;
  platform::DosServices& dos_;
  std::string helpFileName_;
  std::string instructionsFileName_;
  platform::SavedWindow whole_;
  bool active_ = false;

  // While the viewer runs.
  Mode mode_ = Mode::Help;
  std::uint32_t first_ = 0;
  std::uint32_t last_ = 0;
  std::uint32_t current_ = 0;
};

}  // namespace messages
