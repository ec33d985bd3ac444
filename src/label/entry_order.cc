#include "label/entry_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

namespace label {

bool matchesPattern(std::string_view text, std::string_view pattern) {
  const std::size_t common = std::min(text.size(), pattern.size());
  for (std::size_t j = 0; j < common; ++j)
    if (pattern[j] != text[j] && pattern[j] != '?') return pattern[j] == '*';
  if (pattern.size() < text.size()) return false;
  if (pattern.size() == text.size()) return true;
  return pattern[text.size()] == '*';
}

bool matchesFilter(const catalog::FileEntry& entry, const catalog::FileEntry& filter) {
  return matchesPattern(entry.name, filter.name) && matchesPattern(entry.ext, filter.ext);
}

bool entryPrecedes(const catalog::FileEntry& a, const catalog::FileEntry& b, settings::SortMethod method) {
  if (a.isDirectory != b.isDirectory) return b.isDirectory;
  // string_view compares by character codes as unsigned char, a beginning of
  // the other text being the smaller.
  const auto byName = [&] {
    const int c = std::string_view(a.name).compare(b.name);
    return c < 0 || (c == 0 && std::string_view(a.ext).compare(b.ext) <= 0);
  };
  switch (method) {
    case settings::SortMethod::ByName:
      return byName();
    case settings::SortMethod::ByExtension: {
      const int c = std::string_view(a.ext).compare(b.ext);
      return c < 0 || (c == 0 && std::string_view(a.name).compare(b.name) <= 0);
    }
    case settings::SortMethod::ByDate: {
      if (a.isDirectory) return byName();
      // Packed date and time compare as one signed 32-bit number.
      const auto ta = static_cast<std::int32_t>(a.timestamp);
      const auto tb = static_cast<std::int32_t>(b.timestamp);
      return ta < tb || (ta == tb && a.order <= b.order);
    }
    default:
      return a.order <= b.order;
  }
}

namespace {

// The heap sort with the bottom-up sift, over any element type, ordered by precedes(x, y)
// ("x may stand before y").
template <typename T, typename Precedes>
class HeapSorter {
 public:
  HeapSorter(std::span<T> a, Precedes precedes) : a_(a), precedes_(precedes) {}

  void sort() {
    const std::size_t n = a_.size();
    if (n < 2) return;
    std::size_t last = n - 1;
    for (std::size_t i = n / 2 - 1; i >= 1; --i) {
      t_ = a_[i];
      siftDown(i, last);
    }
    t_ = a_[0];
    while (last > 0) {
      siftDown(0, last);
      t_ = a_[last];
      a_[last] = a_[0];
      --last;
    }
    a_[0] = t_;
  }

 private:
  // The slot at start is empty and t_ waits to be placed in the heap
  // a_[start..last]. The hole first runs down to a leaf along the larger
  // children without comparing t_, then t_ rises from there: about one
  // comparison per level down and few up.
  void siftDown(std::size_t start, std::size_t last) {
    const std::size_t half = (last - 1) / 2;
    std::size_t cur = start;
    do {
      std::size_t child = 2 * cur + 1;
      if (child < last && precedes_(a_[child], a_[child + 1])) ++child;
      a_[cur] = a_[child];
      cur = child;
    } while (cur <= half);
    do {
      const std::size_t parent = (cur + 1) / 2 - 1;
      if (precedes_(t_, a_[parent])) break;
      a_[cur] = a_[parent];
      cur = parent;
    } while (cur != start);
    a_[cur] = t_;
  }

  std::span<T> a_;
  Precedes precedes_;
  T t_{};
};

// A sort key: one unsigned 128-bit number.
__extension__ typedef unsigned __int128 SortKey;

// An entry with its sort key: entryPrecedes(a, b) is exactly
// a.key <= b.key, so the sort makes the same comparisons and the same order
// without touching the names again. From the top: 1 bit for a directory
// (files come first), then the method's fields.
struct KeyedEntry {
  SortKey key = 0;
  const catalog::FileEntry* entry = nullptr;
};

// The text's characters in the top bytes of a number, padded with zero
// bytes to width characters; the numbers compare as the texts do (a
// beginning of the other text being the smaller) when no text is longer
// than width or holds a zero byte. Answers false for such a text.
bool packText(std::string_view text, std::size_t width, std::uint64_t& key) {
  if (text.size() > width) return false;
  key = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const auto c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    if (i < text.size() && c == 0) return false;
    key = key << 8 | c;
  }
  return true;
}

bool keyOf(const catalog::FileEntry& e, settings::SortMethod method, KeyedEntry& keyed) {
  keyed.entry = &e;
  const SortKey kind = SortKey{e.isDirectory ? 1u : 0u} << 88;
  std::uint64_t name = 0;
  std::uint64_t ext = 0;
  const auto nameThenExt = [&] {
    if (!packText(e.name, 8, name) || !packText(e.ext, 3, ext)) return false;
    keyed.key = kind | SortKey{name} << 24 | ext;
    return true;
  };
  switch (method) {
    case settings::SortMethod::ByName:
      return nameThenExt();
    case settings::SortMethod::ByExtension:
      if (!packText(e.name, 8, name) || !packText(e.ext, 3, ext)) return false;
      keyed.key = kind | SortKey{ext} << 64 | name;
      return true;
    case settings::SortMethod::ByDate:
      if (e.isDirectory) return nameThenExt();
      // The signed packed date and time, moved into unsigned order, then the order.
      keyed.key = kind | SortKey{e.timestamp ^ 0x80000000u} << 16 | e.order;
      return true;
    default:
      keyed.key = kind | e.order;
      return true;
  }
}

// A type of its own (not a function pointer), so the sort inlines it.
struct KeyPrecedes {
  bool operator()(const KeyedEntry& a, const KeyedEntry& b) const { return a.key <= b.key; }
};

}  // namespace

void sortEntries(std::span<const catalog::FileEntry*> a, settings::SortMethod method) {
  // Sorting keys made once per entry instead of comparing names at every
  // step; an entry whose names do not fit a key (or no room for the keys)
  // sorts by entryPrecedes itself, in the same order.
  std::vector<KeyedEntry> keyed;
  bool keysFit = true;
  try {
    keyed.resize(a.size());
  } catch (const std::bad_alloc&) {
    keysFit = false;
  }
  for (std::size_t i = 0; keysFit && i < a.size(); ++i) keysFit = keyOf(*a[i], method, keyed[i]);
  if (keysFit) {
    HeapSorter<KeyedEntry, KeyPrecedes>(std::span<KeyedEntry>(keyed), KeyPrecedes{}).sort();
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = keyed[i].entry;
    return;
  }
  const auto precedes = [method](const catalog::FileEntry* x, const catalog::FileEntry* y) {
    return entryPrecedes(*x, *y, method);
  };
  HeapSorter<const catalog::FileEntry*, decltype(precedes)>(a, precedes).sort();
}

std::optional<PreparedEntries> prepareEntries(const catalog::FileEntry& directory, const catalog::DosFilters& filters,
                                              settings::SortMethod method, platform::Heap& heap) {
  const std::size_t count = directory.children.size();
  PreparedEntries prepared;
  prepared.charge = platform::HeapCharge::take(heap, count * kEntryReferenceBytes);
  if (!prepared.charge && count > 0) return std::nullopt;
  prepared.entries.reserve(count);

  const std::size_t filterCount = std::min<std::size_t>(filters.filterCount, catalog::DosFilters::kMaxFilters);
  std::array<bool, catalog::DosFilters::kMaxFilters> used{};
  for (const auto& entry : directory.children) {
    if (entry->isDirectory) {
      prepared.entries.push_back(entry.get());
      continue;
    }
    std::size_t matched = filterCount;
    for (std::size_t i = 0; i < filterCount; ++i)
      if (matchesFilter(*entry, filters.filters[i])) {
        matched = i;
        break;
      }
    if (matched == filterCount) {
      prepared.entries.push_back(entry.get());
      ++prepared.fileLike;
    } else if (!used[matched]) {
      used[matched] = true;
      prepared.entries.push_back(&filters.filters[matched]);
      ++prepared.fileLike;
    }
  }
  sortEntries(prepared.entries, method);
  return prepared;
}

}  // namespace label
