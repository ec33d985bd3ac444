// Composing the label: the catalogue and the settings turned into a new
// chain of label pages, with the header figures, the directory tree as
// directory header lines and name columns, and the comment area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/disk_catalog.h"
#include "catalog/label_rebuilder.h"
#include "catalog/name_date_text.h"
#include "label/comment_carrier.h"
#include "label/entry_order.h"
#include "label/label_list.h"
#include "platform/heap.h"
#include "settings/settings.h"

namespace label {

inline constexpr std::size_t kMaxPathLength = 255;

// The 15 characters of a "Single dated column" entry from column 14: day,
// month and two-digit year joined by the date separator in the country's
// order (0 month first, 2 year first, any other day first), a blank, hour,
// the time separator, minute, ":". A timestamp of 0 (a filter line) gives
// 14 blanks and ":".
std::string datedEntryText(std::uint32_t timestamp, const catalog::CountryFormat& country);

// Builds the label into list from catalogue, settings and today's date.
// Holds references to all of them and to the heap the per-directory
// reference arrays are charged to; all must outlive it.
class Composer final : public catalog::LabelRebuilder {
 public:
  Composer(LabelList& list, const catalog::DiskCatalog& catalog, const settings::Settings& settings,
           catalog::NameDateText& nameDateText, platform::Heap& heap)
      : list_(list), catalog_(catalog), settings_(settings), nameDateText_(nameDateText), heap_(heap) {}
  Composer(const Composer&) = delete;
  Composer& operator=(const Composer&) = delete;

  // Builds a new page chain: the header figures (empty when the catalogue
  // has no space figures), the directory tree (unless file names are off or
  // a sequence is shown), then the comment area: a "Comments:" line below
  // the names, or room beside them in the single-column formats. Frees the
  // old chain, shows no page, refreshes titles and page numbers and sets
  // pageToRedraw to the first page. Comments of the old chain are carried
  // into the new one when both hold them the same way (CommentCarrier):
  // reflowed below the names, matched by file name beside them.
  //
  // When a page cannot be had, "Memory is full, operation cannot proceed" is
  // shown (errorShown set) and the label stays as far as it got. Its comment
  // area then lies beside the names when that kind of area applies and the
  // first page has file lines; otherwise (no room left for the "Comments:"
  // line, or no page at all) every comment position names no page. No
  // position ever names a page of the old chain afterwards. A page refused
  // while old comments are carried below the names keeps the comments
  // written so far (CommentCarrier::reflowComments). A directory
  // whose reference array cannot be had shows only its header lines, with
  // no message. Judges its own failures from the results of the page
  // operations, so an errorShown already set by the caller (a failed read)
  // does not cut the composition short.
  void composeLabel() override;
  // Frees every page, counts no pages, shows and redraws none, and leaves
  // no comment area.
  void discardLabel() override;

  // The composition state of the last composition.
  int columnsPerLine() const { return columnsPerLine_; }
  int columnStride() const { return columnStride_; }

 private:
  // Each answers false when a page could not be had (the message shown).
  bool listDirectory(const catalog::FileEntry& directory);
  void placeEntries(const PreparedEntries& prepared, std::size_t& position, int startLine, int rows);
  void setCommentsBeside();

  LabelList& list_;
  const catalog::DiskCatalog& catalog_;
  const settings::Settings& settings_;
  catalog::NameDateText& nameDateText_;
  platform::Heap& heap_;
  CommentCarrier carrier_{list_, catalog_};

  int columnsPerLine_ = 1;
  int columnStride_ = 13;
  std::string currentPath_;  // "" for the root, "\WORK\OLD" below it
};

}  // namespace label
