/*
 * Turns the names of one host directory into distinct 8.3 names in code page 437. shortNamesFor
 * settles them in three rounds that share one set of taken names, so a later round cannot displace
 * an earlier one. A name that is not already short goes through cp437FormOf and then the
 * upper-case table; if that gives no free short name, aliasFor builds a numbered one from the form
 * and a hash of the host name. Sorting before each of the last two rounds makes the outcome
 * independent of the input order.
 */
#include "platform/disk/dos_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/printable_text.h"
#include "platform/terminal/cp437.h"

namespace platform::disk {
namespace {

// The dot is refused too, so in isShortName a second dot lands in the extension part and fails it:
// "A.B.C" splits into "A" and "B.C".
constexpr std::string_view kRefused = "\"*+,./:;<=>?[\\]|";

// Each code page 437 character's upper case. Beyond a-z it is read from the
// character set's glyphs: a small Latin letter (U+00E0-U+00FE but the
// division sign) has its capital 0x20 below it, kept where code page 437
// has that capital too.
const std::array<std::uint8_t, 256>& upperCaseTable() {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> upper{};
    for (std::size_t c = 0; c < upper.size(); ++c) upper[c] = static_cast<std::uint8_t>(c);
    for (std::size_t c = 'a'; c <= 'z'; ++c) upper[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
    for (std::size_t c = 128; c < upper.size(); ++c) {
      const char32_t glyph = terminal::cp437ToUnicode(static_cast<std::uint8_t>(c));
      // The upper bound leaves out ÿ (U+00FF): 0x20 below it stands ß, which is not its capital
      // but is in code page 437.
      if (glyph < U'\u00E0' || glyph > U'\u00FE' || glyph == U'\u00F7') continue;
      // é is 0x82 and U+00E9, so U+00C9 is looked up and gives 0x90; è leads to U+00C8, which the
      // set lacks, and keeps its code.
      if (const auto capital = terminal::unicodeToCp437(glyph - 0x20)) upper[c] = *capital;
    }
    return upper;
  }();
  return table;
}

bool isNameCharacter(char c) {
  // Through unsigned char, since a plain char may be signed and codes from 128 up would then fail
  // the comparison with the blank.
  const auto code = static_cast<unsigned char>(c);
  return code > ' ' && code != 0x7F && code != 0xFF && kRefused.find(c) == std::string_view::npos;
}

bool isPart(std::string_view part, std::size_t longest) {
  if (part.empty() || part.size() > longest) return false;
  for (char c : part) {
    if (!isNameCharacter(c) || dosUpperCaseChar(c) != c) return false;
  }
  return true;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Upper-cased, blanks and dots dropped, other refused characters as "_".
std::string aliasPart(std::string_view part) {
  std::string result;
  for (char c : part) {
    if (c == ' ' || c == '.') continue;
    result += isNameCharacter(c) ? dosUpperCaseChar(c) : '_';
  }
  return result;
}

std::uint32_t fnv1a(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    // Unsigned first: a sign-extended byte from 0x80 up would flip the upper 24 bits of the hash
    // as well.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// The numbers an alias stem has handed out in the last round, by stem.
using NextNumbers = std::unordered_map<std::string, unsigned>;

// The alias of a name whose code page 437 form is form.
std::string aliasFor(std::string_view form, std::uint32_t hash, std::unordered_set<std::string>& taken,
                     NextNumbers& nextNumbers) {
  const std::size_t firstKept = form.find_first_not_of('.');
  const std::string_view stem = firstKept == std::string_view::npos ? std::string_view{} : form.substr(firstKept);
  const std::size_t dot = stem.rfind('.');
  std::string base = aliasPart(stem.substr(0, dot));
  const std::string extension = dot == std::string_view::npos ? std::string{} : aliasPart(stem.substr(dot + 1)).substr(0, 3);
  if (base.empty()) base = "_";

  auto make = [&](unsigned number) {
    const std::string suffix = "~" + std::to_string(number);
    // "LONGFILENAME" with number 7 keeps 8 - 2 characters and gives "LONGFI~7"; with six digits
    // one character of the base is left.
    std::string alias = base.substr(0, 8 - suffix.size()) + suffix;
    if (!extension.empty()) alias += "." + extension;
    return alias;
  };
  unsigned lowest = 1;
  for (int digits = 1; digits <= 6; ++digits, lowest *= 10) {
    // Each width covers lowest to 10 * lowest - 1: a hash of 1234 tries 2, then 74, then 434.
    std::string alias = make(lowest + hash % (9 * lowest));
    if (taken.insert(alias).second) return alias;
  }
  // Hundreds of thousands of names of one stem: count up from where the stem last stopped.
  unsigned& next = nextNumbers[base.substr(0, 6) + "." + extension];
  for (;;) {
    std::string alias = make(++next);
    if (taken.insert(alias).second) return alias;
  }
}

}  // namespace

char dosUpperCaseChar(char c) {
  return static_cast<char>(upperCaseTable()[static_cast<unsigned char>(c)]);
}

std::string dosUpperCase(std::string_view name) {
  std::string result(name);
  for (char& c : result) c = dosUpperCaseChar(c);
  return result;
}

std::string cp437FormOf(std::string_view hostName, bool& exact) {
  exact = true;
  std::string form;
  form.reserve(hostName.size());
  for (std::size_t at = 0; at < hostName.size();) {
    if (static_cast<unsigned char>(hostName[at]) < 0x80) {
      form += hostName[at++];
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = utf8Sequence(hostName.substr(at), codePoint);
    const std::optional<std::uint8_t> character =
        length == 0 ? std::nullopt : terminal::unicodeToCp437(codePoint);
    if (character) {
      form += static_cast<char>(*character);
    } else {
      form += '_';
      exact = false;
    }
    at += length == 0 ? 1 : length;
  }
  return form;
}

bool isShortName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return isPart(name, 8);
  return isPart(name.substr(0, dot), 8) && isPart(name.substr(dot + 1), 3);
}

std::vector<std::string> shortNamesFor(const std::vector<std::string>& hostNames) {
  std::vector<std::string> result(hostNames.size());
  std::unordered_set<std::string> taken;
  taken.reserve(hostNames.size() * 2);
  std::vector<std::size_t> folded;
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    // The ASCII test is needed because isShortName reads code page 437: the UTF-8 bytes of "É", C3
    // 89, would pass there as two other characters.
    if (isAscii(hostNames[i]) && isShortName(hostNames[i])) {
      result[i] = hostNames[i];
      taken.insert(hostNames[i]);
    } else {
      folded.push_back(i);
    }
  }

  // Round 2, in byte order of the host names.
  std::sort(folded.begin(), folded.end(), [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });
  std::vector<std::string> forms(hostNames.size());
  std::vector<std::pair<std::uint32_t, std::size_t>> aliased;
  for (const std::size_t i : folded) {
    bool exact = true;
    forms[i] = cp437FormOf(hostNames[i], exact);
    std::string upper = dosUpperCase(forms[i]);
    // The insert runs last, so a form is claimed only when it is exact and short.
    if (exact && isShortName(upper) && taken.insert(upper).second) {
      result[i] = std::move(upper);
    } else {
      // Hashing the host name, not the form, tells apart names whose characters all became "_".
      aliased.emplace_back(fnv1a(hostNames[i]), i);
    }
  }

  // Round 3, in hash order (ties by name), so no name's alias depends on where it stands.
  std::sort(aliased.begin(), aliased.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : hostNames[a.second] < hostNames[b.second];
  });
  NextNumbers nextNumbers;
  for (const auto& [hash, i] : aliased) result[i] = aliasFor(forms[i], hash, taken, nextNumbers);
  return result;
}

}  // namespace platform::disk
