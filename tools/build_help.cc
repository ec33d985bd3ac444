// Builds the help file and the instructions file from their texts.
//
//   build_help KEYS HELP_DIR INSTRUCTIONS_DIR HELP_OUT INSTRUCTIONS_OUT
//
// KEYS lists the help keys, one a line, in the order their entries take;
// HELP_DIR holds one text per key, KEY.txt. Entry 0 of the help file is the
// index ("KEY FIRST", or "KEY FIRST COUNT" for a key of several pages); the
// key's pages follow in order. The instructions are the .txt files of
// INSTRUCTIONS_DIR in name order, their pages numbered from 0.
//
// A text is pages separated by a line holding only a form feed. Refused,
// with the file and line named and nothing written: a key without a text
// (no file, or no page with a line on it), a line over 80 characters, a page
// over 24 lines, and any character but printable ASCII (tabs and carriage
// returns included), since the screen shows code page 437 and only ASCII
// means the same there and in the source.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "messages/help_format.h"

namespace {

namespace fs = std::filesystem;
using messages::help::kLineWidth;
using messages::help::kPageLines;

class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Refused(path.string() + ": cannot be read");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pages of a text, each a run of lines ending in line feeds. Blank
// lines at the end of a page are dropped; a page left empty is skipped.
std::vector<std::string> pagesOf(const fs::path& path) {
  const std::string text = readWhole(path);
  std::vector<std::string> pages;
  std::vector<std::string> lines;
  const auto finishPage = [&] {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) return;
    std::string page;
    for (const std::string& line : lines) page += line + '\n';
    pages.push_back(page);
    lines.clear();
  };
  std::istringstream in(text);
  std::string line;
  int number = 0;
  int firstLineOfPage = 1;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = path.string() + ":" + std::to_string(number);
    if (line == "\f") {
      finishPage();
      firstLineOfPage = number + 1;
      continue;
    }
    for (const char c : line)
      if (c < ' ' || c > '~') throw Refused(where + ": a character that is not printable ASCII");
    if (line.size() > kLineWidth)
      throw Refused(where + ": " + std::to_string(line.size()) + " characters, more than " +
                    std::to_string(kLineWidth));
    lines.push_back(line);
    // Trailing blank lines are dropped, so only lines up to the last
    // non-blank one count towards the page's length.
    std::size_t kept = lines.size();
    while (kept > 0 && lines[kept - 1].empty()) --kept;
    if (kept > static_cast<std::size_t>(kPageLines))
      throw Refused(path.string() + ":" + std::to_string(firstLineOfPage) + ": a page of more than " +
                    std::to_string(kPageLines) + " lines");
  }
  finishPage();
  return pages;
}

std::vector<std::string> readKeys(const fs::path& path) {
  std::vector<std::string> keys;
  std::set<std::string> seen;
  std::istringstream in(readWhole(path));
  std::string key;
  while (std::getline(in, key)) {
    if (key.empty()) continue;
    if (key.size() > 4 || key.find_first_of(" \t\r\f") != std::string::npos)
      throw Refused(path.string() + ": \"" + key + "\" is not a help key (up to 4 characters, no blank)");
    if (!seen.insert(key).second) throw Refused(path.string() + ": \"" + key + "\" is listed twice");
    keys.push_back(key);
  }
  if (keys.empty()) throw Refused(path.string() + ": no help keys");
  return keys;
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  const fs::path partial = path.string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw Refused(partial.string() + ": cannot be written");
  }
  fs::rename(partial, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: build_help KEYS HELP_DIR INSTRUCTIONS_DIR HELP_OUT INSTRUCTIONS_OUT\n";
    return 2;
  }
  try {
    const fs::path keysFile = argv[1];
    const fs::path helpDir = argv[2];
    const fs::path instructionsDir = argv[3];

    std::vector<std::string> helpEntries(1);  // the index comes first
    for (const std::string& key : readKeys(keysFile)) {
      const fs::path text = helpDir / (key + ".txt");
      if (!fs::is_regular_file(text)) throw Refused("help key \"" + key + "\" has no text: " + text.string());
      const std::vector<std::string> pages = pagesOf(text);
      if (pages.empty()) throw Refused("help key \"" + key + "\" has an empty text: " + text.string());
      std::string line = key + " " + std::to_string(helpEntries.size());
      if (pages.size() > 1) line += " " + std::to_string(pages.size());
      helpEntries[0] += line + '\n';
      helpEntries.insert(helpEntries.end(), pages.begin(), pages.end());
    }

    std::vector<fs::path> chapters;
    for (const auto& item : fs::directory_iterator(instructionsDir))
      if (item.is_regular_file() && item.path().extension() == ".txt") chapters.push_back(item.path());
    std::sort(chapters.begin(), chapters.end());
    std::vector<std::string> instructionPages;
    for (const fs::path& chapter : chapters) {
      const std::vector<std::string> pages = pagesOf(chapter);
      instructionPages.insert(instructionPages.end(), pages.begin(), pages.end());
    }
    if (instructionPages.empty()) throw Refused(instructionsDir.string() + ": no instruction pages");

    writeFile(argv[4], messages::help::encodeHelpFile(helpEntries));
    writeFile(argv[5], messages::help::encodeHelpFile(instructionPages));
  } catch (const std::exception& error) {
    std::cerr << "build_help: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
