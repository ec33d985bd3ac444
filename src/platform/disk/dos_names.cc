#include "platform/disk/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/text_routines.h"

namespace platform::disk {
namespace {

constexpr std::string_view kRefused = "\"*+,./:;<=>?[\\]|";

bool isNameCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code > ' ' && code < 0x7F && kRefused.find(c) == std::string_view::npos;
}

bool isPart(std::string_view part, std::size_t longest) {
  if (part.empty() || part.size() > longest) return false;
  for (char c : part) {
    if (!isNameCharacter(c) || (c >= 'a' && c <= 'z')) return false;
  }
  return true;
}

// Upper-cased, blanks and dots dropped, other refused characters as "_".
std::string aliasPart(std::string_view part) {
  std::string result;
  for (char c : part) {
    if (c == ' ' || c == '.') continue;
    result += isNameCharacter(c) ? upperCaseChar(c) : '_';
  }
  return result;
}

std::uint32_t fnv1a(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::string upperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// The numbers an alias stem has handed out in the last round, by stem.
using NextNumbers = std::unordered_map<std::string, unsigned>;

std::string aliasFor(std::string_view hostName, std::uint32_t hash, std::unordered_set<std::string>& taken,
                     NextNumbers& nextNumbers) {
  const std::size_t firstKept = hostName.find_first_not_of('.');
  const std::string_view stem = firstKept == std::string_view::npos ? std::string_view{} : hostName.substr(firstKept);
  const std::size_t dot = stem.rfind('.');
  std::string base = aliasPart(stem.substr(0, dot));
  const std::string extension = dot == std::string_view::npos ? std::string{} : aliasPart(stem.substr(dot + 1)).substr(0, 3);
  if (base.empty()) base = "_";

  auto make = [&](unsigned number) {
    const std::string suffix = "~" + std::to_string(number);
    std::string alias = base.substr(0, 8 - suffix.size()) + suffix;
    if (!extension.empty()) alias += "." + extension;
    return alias;
  };
  unsigned lowest = 1;
  for (int digits = 1; digits <= 6; ++digits, lowest *= 10) {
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
    if (isShortName(hostNames[i])) {
      result[i] = hostNames[i];
      taken.insert(hostNames[i]);
    } else {
      folded.push_back(i);
    }
  }

  // Round 2, in byte order of the host names.
  std::sort(folded.begin(), folded.end(), [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });
  std::vector<std::pair<std::uint32_t, std::size_t>> aliased;
  for (const std::size_t i : folded) {
    std::string upper = upperCased(hostNames[i]);
    if (isShortName(upper) && taken.insert(upper).second) {
      result[i] = std::move(upper);
    } else {
      aliased.emplace_back(fnv1a(hostNames[i]), i);
    }
  }

  // Round 3, in hash order (ties by name), so no name's alias depends on where it stands.
  std::sort(aliased.begin(), aliased.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : hostNames[a.second] < hostNames[b.second];
  });
  NextNumbers nextNumbers;
  for (const auto& [hash, i] : aliased) result[i] = aliasFor(hostNames[i], hash, taken, nextNumbers);
  return result;
}

}  // namespace platform::disk
