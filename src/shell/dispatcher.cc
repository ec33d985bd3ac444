#include "shell/dispatcher.h"

#include <algorithm>
#include <iterator>

#include "ui/key_codes.h"

namespace shell {

const ui::KeySet mainCommandKeys{ui::kF1,   ui::kF2,   ui::kF3,   ui::kF4,   ui::kF5,   ui::kF6,  ui::kAltA,
                                 ui::kAltB, ui::kAltC, ui::kAltD, ui::kAltE, ui::kAltT, ui::kAltP, ui::kAltZ};

void Dispatcher::dispatchCommand() {
  // Alt-A, Alt-B, Alt-C, Alt-D, Alt-E: read drive 1..5.
  constexpr std::uint16_t readKeys[] = {ui::kAltA, ui::kAltB, ui::kAltC, ui::kAltD, ui::kAltE};
  if (const auto* key = std::find(std::begin(readKeys), std::end(readKeys), keyboard_.lastKey);
      key != std::end(readKeys))
    diskReader_.readDrive(static_cast<int>(key - std::begin(readKeys)) + 1);
  if (keyboard_.lastKey == ui::kF6) quitRequested_ = true;
  messageBox_.errorShown = false;
}

}  // namespace shell
