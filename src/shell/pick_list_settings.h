// Start-up's registration of the seventeen pick lists, which hands their
// remembered choices to the settings.
#pragma once

#include "settings/settings.h"
#include "ui/pick_list.h"

namespace shell {

// Registers pick lists 1..17 in order with their built-in data and copies
// the choices of lists 7, 10, 11, 12, 13 and 14 into showFileNames,
// labelSize, port, printer, labelFormat and sortMethod. A choice outside its
// list's items counts as the first item.
void registerPickLists(ui::PickLists& pickLists, settings::Settings& settings);

}  // namespace shell
