// The title screen shown while the program starts.
#pragma once

#include <string_view>

#include "platform/screen.h"
#include "ui/color_sets.h"

namespace shell {

inline constexpr std::string_view kProgramName = "Quillabel";
inline constexpr std::string_view kVersionText = "Version A.00";
// One line of at most 54 characters, shown centred in its 54 columns.
inline constexpr std::string_view kNoticeLine = "Labels for your diskettes, read from the disks";

// Draws the title in colours 3 and 4, waits up to 100 pauses of 50 ms for a
// key (a key ends the wait the moment it is pressed), clears the screen and
// discards every key typed meanwhile.
void showTitleScreen(platform::Screen& screen, const ui::ColorSet& colors);

}  // namespace shell
