/*
 * Registers the pick lists, then turns their 1-based choices into settings values.
 */
#include "shell/pick_list_settings.h"

namespace shell {

void registerPickLists(ui::PickLists& pickLists, settings::Settings& settings) {
  const auto choices = ui::registerAllPickLists(pickLists);
  const auto choice = [&](int k) -> std::uint8_t {
    const std::uint8_t c = choices[static_cast<std::size_t>(k - 1)];
    // The limit is the list's own count, so 0 or a number past its last item becomes 1.
    return c >= 1 && c <= pickLists.list(k).count ? c : 1;
  };
  settings.showFileNames = choice(7) == 1;
  // The casts need enum values numbered like the list's items.
  settings.labelSize = static_cast<settings::LabelSize>(choice(10));
  settings.port = static_cast<settings::PrinterPort>(choice(11));
  settings.printer = choice(12);
  settings.labelFormat = static_cast<settings::LabelFormat>(choice(13));
  settings.sortMethod = static_cast<settings::SortMethod>(choice(14));
}

}  // namespace shell
