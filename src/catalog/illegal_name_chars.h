// The characters DOS refuses in file names and volume labels, shared by the
// DOS-filter dialog and the volume rename.
#pragma once

namespace catalog {

// Codes 0..31, the blank, the double quote, * + , . / : ; < = > ? [ \ ] |
// and code 255. Wildcard patterns admit "?" and a trailing "*" on top of
// this; volume labels admit the blank.
constexpr bool isIllegalNameChar(char c) {
  const unsigned char code = static_cast<unsigned char>(c);
  if (code <= 32 || code == 255) return true;
  switch (c) {
    case '"': case '*': case '+': case ',': case '.': case '/': case ':': case ';':
    case '<': case '=': case '>': case '?': case '[': case '\\': case ']': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace catalog
