#include "shell/dispatcher.h"

#include "ui/key_codes.h"

namespace shell {

const ui::KeySet mainCommandKeys{ui::kF1,   ui::kF2,   ui::kF3,   ui::kF4,   ui::kF5,   ui::kF6,  ui::kAltA,
                                 ui::kAltB, ui::kAltC, ui::kAltD, ui::kAltE, ui::kAltT, ui::kAltP, ui::kAltZ};

void Dispatcher::dispatchCommand() {
  if (keyboard_.lastKey == ui::kF6) quitRequested_ = true;
  messageBox_.errorShown = false;
}

}  // namespace shell
