// Texts for the PrintTo of a parametrised test's case. ctest names each case
// after what PrintTo prints, so the text must be short, the same in every
// build and free of characters that trouble a test name; without a PrintTo
// GoogleTest prints a case's raw bytes, pointers included.
// Header-only and free of GoogleTest.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform::testing {

// A case's own name with every character but letters and digits made "_".
inline std::string caseName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '_';
  return out;
}

// Text in double quotes, each character that is not a letter, a digit, a
// blank or one of - _ . , : + * ? ! & ' < > = / | written as \xNN.
inline std::string quotedText(std::string_view text) {
  constexpr std::string_view kKept = " -_.,:+*?!&'<>=/|";
  std::string out = "\"";
  for (char c : text) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      kKept.find(c) != std::string_view::npos;
    if (kept) {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out + "\"";
}

}  // namespace platform::testing
