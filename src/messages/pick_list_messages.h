// The memory message and help for the pick lists, which sit below the
// message box and the help viewer.
#pragma once

#include <string_view>

#include "messages/message_box.h"
#include "ui/pick_list.h"

namespace messages {

// Holds a reference to the message box, which must outlive it; the help
// opener is not owned (null while there is no help viewer: F1 then does
// nothing).
class PickListMessages final : public ui::PickListServices {
 public:
  explicit PickListMessages(MessageBox& messageBox) : messageBox_(messageBox) {}

  void setHelpOpener(HelpOpener* opener) { helpOpener_ = opener; }

  void memoryFull() override { messageBox_.memoryFull(); }
  void showHelp(std::string_view topic) override {
    if (helpOpener_ != nullptr) helpOpener_->showHelp(topic);
  }

 private:
  MessageBox& messageBox_;
  HelpOpener* helpOpener_ = nullptr;
};

}  // namespace messages
