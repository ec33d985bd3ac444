// The options of "qlb render", in a table of their own so that they are
// there whether or not the build draws pages.
#pragma once

#include "platform/command_line_options.h"

namespace render {

const platform::OptionTable& renderOptionTable();

}  // namespace render
