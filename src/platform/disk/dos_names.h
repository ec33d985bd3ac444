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
// same order; unique within the directory, and independent of the order the
// names are given in. They are chosen in three rounds, each taking only names
// the rounds before left free:
//  1. A short name (isShortName) stays as it is.
//  2. A name that is a short name apart from case ("readme.txt") shows in
//     upper case ("README.TXT"); when several fold to one form, the first in
//     byte order takes it.
//  3. Every other name gets an alias NAME~N.EXT: leading dots, blanks and
//     inner dots dropped, letters upper-cased, any other refused character
//     (and every non-ASCII byte) replaced by "_", the extension (after the
//     last dot) cut to 3 and the name cut so that NAME~N fits in 8. N comes
//     from a hash of the whole host name (32-bit FNV-1a): the one-digit
//     number 1 + hash mod 9, or when that is taken the two-digit 10 + hash
//     mod 90, and so on up to six digits; when all of those are taken, the
//     lowest free number. Names are given their aliases in the order of their
//     hashes.
// So a name's alias depends on the name itself, not on its place in the
// directory: adding files changes it only when a new name of the same
// alias stem takes its number first (a hash collision), and listing a
// directory of n names costs n hash-set lookups.
std::vector<std::string> shortNamesFor(const std::vector<std::string>& hostNames);

}  // namespace platform::disk
