// The order in which a directory's entries stand on the label: the DOS
// filters collapse the files they match into one line each, and the entries
// are sorted by the sort method with the files (and filter lines) before the
// subdirectories. The catalogue itself is never changed; the order is an
// array of references.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "catalog/disk_catalog.h"
#include "platform/heap.h"
#include "settings/settings.h"

namespace label {

// Bytes a reference slot is charged to the heap.
inline constexpr std::size_t kEntryReferenceBytes = sizeof(const catalog::FileEntry*);

// A directory's entries in label order. The first fileLike references are
// files and filter records standing for matched files; the rest are
// subdirectories. Refers to the catalogue's entries and the filter records,
// which must outlive it; its slots stay charged to the heap until it ends.
struct PreparedEntries {
  std::vector<const catalog::FileEntry*> entries;
  std::size_t fileLike = 0;
  platform::HeapCharge charge;
};

// Wildcard match of one name part, comparing characters exactly: "?" takes
// exactly one character, "*" the rest of the text (nothing included) and ends
// the comparison; an empty pattern matches only an empty text.
bool matchesPattern(std::string_view text, std::string_view pattern);

// Both the name and the extension of entry match the filter's patterns.
bool matchesFilter(const catalog::FileEntry& entry, const catalog::FileEntry& filter);

// True when a may stand before b under method: files before directories;
// then 1 by name and extension, 2 by extension and name, 3 files by
// timestamp and disk order (directories by name), any other by disk order.
bool entryPrecedes(const catalog::FileEntry& a, const catalog::FileEntry& b, settings::SortMethod method);

// Sorts the references into ascending order by entryPrecedes, in place: a
// heap sort whose sift moves the hole down along the larger children and
// then lets the held reference rise.
void sortEntries(std::span<const catalog::FileEntry*> a, settings::SortMethod method);

// The entries of directory's list in label order: each file is replaced by
// the first filter it matches, which appears once (the first time it
// matches); the array sorted by method. None, with nothing charged, when
// the heap cannot take one slot per entry of the list.
std::optional<PreparedEntries> prepareEntries(const catalog::FileEntry& directory, const catalog::DosFilters& filters,
                                              settings::SortMethod method, platform::Heap& heap);

}  // namespace label
