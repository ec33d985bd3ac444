// The modules a label is made with, over the test platform, for the label's
// tests, its fuzzers and its benchmarks. Header-only and free of GoogleTest,
// so targets that link no test framework use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog/disk_catalog.h"
#include "catalog/disk_reader.h"
#include "catalog/name_date_text.h"
#include "label/composer.h"
#include "label/label_list.h"
#include "messages/testing/message_rig.h"
#include "settings/settings.h"
#include "ui/key_codes.h"

namespace label::testing {

inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A line of width blanks with texts at their columns (from 1).
inline std::string row(int width, const std::vector<std::pair<int, std::string>>& parts) {
  std::string line = blanks(width);
  for (const auto& [column, text] : parts) line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return line;
}

// The pages of list's chain, first to last.
inline std::vector<LabelPage*> pagesOf(const LabelList& list) {
  std::vector<LabelPage*> all;
  for (LabelPage* p = list.firstPage(); p != nullptr; p = p->next) all.push_back(p);
  return all;
}

// What the label's modules sit on: the message rig (screen, keyboard, line
// editor, DOS services, the blue colour set and a message box), an empty
// catalogue, default settings and the name and date texts. Everything
// lives as long as the rig.
struct LabelServices : messages::testing::MessageRig {
  using MessageRig::MessageRig;

  // The main screen cleared in colour 0, which stays the text attribute.
  void clearInColourZero() {
    screen.state().textAttr = colors[0];
    screen.clearWindow();
  }

  // count Esc keys that arrive once the next message box is up, so they
  // close it (and any box right after it). Scripted keys only.
  void keyForNextMessage(int count = 1) {
    for (int i = 0; i < count; ++i)
      tp.keys.add(platform::PcKey{0, static_cast<std::uint8_t>(ui::kEsc)}, tp.clock.elapsedMs() + 10);
  }
  // Keys 10 ms of virtual time apart, so a message box (which throws away
  // keys already typed) sees the keys meant for it. Scripted keys only.
  void press(const std::vector<std::uint16_t>& codes) {
    for (std::uint16_t code : codes) {
      nextKeyAt += 10;
      const platform::PcKey key = code >= 256 ? platform::PcKey{static_cast<std::uint8_t>(code - 256), 0}
                                              : platform::PcKey{0, static_cast<std::uint8_t>(code)};
      tp.keys.add(key, nextKeyAt);
    }
  }

  // Catalogue entries added by hand in disk order; files are counted in
  // the catalogue's fileCount.
  catalog::FileEntry& addFile(catalog::FileEntry& dir, std::string name, std::string ext = "",
                              std::uint32_t timestamp = 0x12340000) {
    catalog::FileEntry& e = addEntry(dir, std::move(name), std::move(ext));
    e.timestamp = timestamp;
    ++disk.fileCount;
    return e;
  }
  catalog::FileEntry& addDir(catalog::FileEntry& dir, std::string name, std::string ext = "") {
    catalog::FileEntry& e = addEntry(dir, std::move(name), std::move(ext));
    e.isDirectory = true;
    return e;
  }
  // Files F101, F102, ... up to count of them.
  void addFiles(catalog::FileEntry& dir, int count) {
    for (int i = 1; i <= count; ++i) addFile(dir, "F" + std::to_string(100 + i));
  }

  catalog::DiskCatalog disk;
  settings::Settings settings;
  catalog::NameDateText nameDate{dos};
  std::uint64_t nextKeyAt = 0;  // the moment of the last key press() added

 private:
  static catalog::FileEntry& addEntry(catalog::FileEntry& dir, std::string name, std::string ext) {
    auto e = std::make_unique<catalog::FileEntry>();
    e->name = std::move(name);
    e->ext = std::move(ext);
    e->order = static_cast<std::uint16_t>(dir.children.size() + 1);
    dir.children.push_back(std::move(e));
    return *dir.children.back();
  }
};

// The services and over them the label list, the composer and the disk
// reader, charged to the test platform's budget heap. The reader has no
// label rebuilder until a test gives it the composer.
struct LabelRig : LabelServices {
  using LabelServices::LabelServices;

  std::vector<LabelPage*> pages() const { return pagesOf(list); }

  LabelList list{tp.heap, box, disk, settings, nameDate};
  Composer composer{list, disk, settings, nameDate, tp.heap};
  catalog::DiskReader reader{dos, tp.heap, box, disk, settings};
};

}  // namespace label::testing
