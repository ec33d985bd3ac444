#include "platform/disk/dos_names.h"

#include <set>
#include <string_view>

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

std::string aliasFor(std::string_view hostName, std::set<std::string>& taken) {
  const std::size_t firstKept = hostName.find_first_not_of('.');
  const std::string_view stem = firstKept == std::string_view::npos ? std::string_view{} : hostName.substr(firstKept);
  const std::size_t dot = stem.rfind('.');
  std::string base = aliasPart(stem.substr(0, dot));
  const std::string extension = dot == std::string_view::npos ? std::string{} : aliasPart(stem.substr(dot + 1)).substr(0, 3);
  if (base.empty()) base = "_";

  for (unsigned number = 1;; ++number) {
    const std::string suffix = "~" + std::to_string(number);
    std::string alias = base.substr(0, 8 - suffix.size()) + suffix;
    if (!extension.empty()) alias += "." + extension;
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
  std::set<std::string> taken;
  for (const std::string& name : hostNames) {
    if (isShortName(name)) taken.insert(name);
  }
  std::vector<std::string> result;
  result.reserve(hostNames.size());
  for (const std::string& name : hostNames) {
    result.push_back(isShortName(name) ? name : aliasFor(name, taken));
  }
  return result;
}

}  // namespace platform::disk
