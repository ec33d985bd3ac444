// Short DOS names (8.3) for the names of host files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::disk {

// True for a name DOS could have written itself: 1 to 8 name characters,
// optionally "." and 1 to 3 extension characters, all of them printable ASCII
// that DOS accepts in names, and no lower-case letter.
bool isShortName(std::string_view name);

// The DOS names of the entries of one directory, one per host name and in the
// same order. Short names stay as they are; every other name gets an alias
// NAME~N.EXT: leading dots, blanks and inner dots dropped, letters upper-cased,
// any other refused character (and every non-ASCII byte) replaced by "_", the
// extension (after the last dot) cut to 3 and the name cut so that NAME~N fits
// in 8. N counts from 1 up past every name already taken in the directory,
// real short names included, so the result depends only on the list given.
std::vector<std::string> shortNamesFor(const std::vector<std::string>& hostNames);

}  // namespace platform::disk
