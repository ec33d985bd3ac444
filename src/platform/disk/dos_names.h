// Short DOS names (8.3) for the names of host files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::disk {

// The upper case of a name in code page 437 as the drives compare and list
// names: a-z become A-Z, and each lower-case letter whose capital code page
// 437 has becomes that capital (é É, ü Ü, ä Ä, å Å, ç Ç, æ Æ, ö Ö, ñ Ñ);
// every other character stays, accented letters without a capital there
// (à, ê, ...) included.
char dosUpperCaseChar(char c);
std::string dosUpperCase(std::string_view name);

// The code page 437 form of a host name, read as UTF-8: ASCII stays, every
// other character becomes the code page 437 character that shows it, and a
// character code page 437 lacks becomes "_", as does each byte that is not
// part of well-formed UTF-8 (an overlong form, a surrogate, a cut sequence).
// exact is set to whether nothing became "_" that way.
std::string cp437FormOf(std::string_view hostName, bool& exact);

// True for a name DOS could have written itself, in code page 437: 1 to 8
// name characters, optionally "." and 1 to 3 extension characters, each one
// DOS accepts in names (printable ASCII other than the blank and the
// characters " * + , . / : ; < = > ? [ \ ] |, or 128-254) and its own upper
// case (dosUpperCase).
bool isShortName(std::string_view name);

// The DOS names, in code page 437, of the entries of one directory, one per
// host name and in the same order; unique within the directory, and
// independent of the order the names are given in. They are chosen in three
// rounds, each taking only names the rounds before left free:
//  1. An ASCII host name that is a short name (isShortName) stays as it is.
//  2. A name whose code page 437 form (cp437FormOf, exact) is a short name
//     apart from case ("readme.txt", "café.txt") shows in upper case
//     ("README.TXT", "CAFÉ.TXT"); when several fold to one form, the first
//     in byte order of the host names takes it.
//  3. Every other name gets an alias NAME~N.EXT, made from its code page 437
//     form: leading dots, blanks and inner dots dropped, letters upper-cased,
//     any other refused character replaced by "_" (as are the characters
//     code page 437 lacks and the bytes that are not UTF-8), the extension
//     (after the last dot) cut to 3 and the name cut so that NAME~N fits in
//     8. N comes from a hash of the whole host name (32-bit FNV-1a): the
//     one-digit number 1 + hash mod 9, or when that is taken the two-digit
//     10 + hash mod 90, and so on up to six digits; when all of those are
//     taken, the lowest free number. Names are given their aliases in the
//     order of their hashes.
// So a name's alias depends on the name itself, not on its place in the
// directory: adding files changes it only when a new name of the same
// alias stem takes its number first (a hash collision), and listing a
// directory of n names costs n hash-set lookups.
std::vector<std::string> shortNamesFor(const std::vector<std::string>& hostNames);

}  // namespace platform::disk
