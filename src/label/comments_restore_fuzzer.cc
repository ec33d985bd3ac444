// libFuzzer target for reading comments files: the input is a whole file,
// put in a temporary directory mapped as drive D: and restored with
// restoreComments, the name typed into the file-name dialog, onto three
// labels: comments below the names on a 5.25-inch label, beside them on a
// 3.5-inch label, and below them again with a heap budget taken from the
// input's first byte, so the memory-full path runs over files of every
// length. The comments are carried over by the code a recomposition uses, so
// every chain the reader accepts reaches the reflow and the matching. After
// each restore the label must be whole (its pages of their layout, its
// lines of their width, every comment position on a page of the chain) and
// every page read must have been given back to the heap.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target comments_restore_fuzzer
//   mkdir -p build-fuzz/comments_corpus
//   build-fuzz/src/label/comments_restore_fuzzer -max_total_time=600 -timeout=5 build-fuzz/comments_corpus
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "label/comments_file.h"
#include "label/testing/label_rig.h"
#include "platform/disk/host_directory_drive.h"
#include "platform/testing/temp_directory.h"

namespace {

using label::LabelPage;

constexpr const char* kTypedName = "D:\\FUZZ.CMT";

// Types the file's name and Enter, then answers every key wait with Esc: it
// ends a message box, and it cancels the dialog should it stay up. No key is
// ever typed ahead, so a box that throws keys away finds none.
class TypeTheName final : public platform::KeySource {
 public:
  void restart() { next_ = 0; }
  bool keyWaiting() override { return false; }
  platform::PcKey waitForKey() override {
    const std::string name = kTypedName;
    if (next_ < name.size()) return platform::PcKey{static_cast<std::uint8_t>(name[next_++]), 0};
    if (next_++ == name.size()) return platform::PcKey{13, 0};
    return platform::PcKey{27, 0};
  }

 private:
  std::size_t next_ = 0;
};

void checkPage(const LabelPage& page) {
  const label::LabelLayout& layout = label::layoutFor(page.size);
  if (page.lines != layout.lines || page.width != layout.width) __builtin_trap();
  if (page.headerLines + page.fileLines + page.commentLines >= page.lines) __builtin_trap();
  for (int i = 0; i < page.lines; ++i)
    if (page.text[static_cast<std::size_t>(i)].size() != static_cast<std::size_t>(page.width)) __builtin_trap();
}

bool onChain(const label::LabelList& list, const LabelPage* page) {
  for (const LabelPage* p = list.firstPage(); p != nullptr; p = p->next)
    if (p == page) return true;
  return false;
}

void checkLabel(const label::LabelList& list, const platform::testing::BudgetHeap& heap) {
  std::size_t pages = 0;
  for (const LabelPage* page = list.firstPage(); page != nullptr; page = page->next) {
    checkPage(*page);
    ++pages;
  }
  if (heap.used() != pages * label::kLabelPageBytes) __builtin_trap();
  for (const label::TextPosition& at : {list.commentStart, list.commentEnd, list.commentCursor}) {
    if (at.page == nullptr) continue;
    if (!onChain(list, at.page) || at.line < 0 || at.line >= at.page->lines) __builtin_trap();
  }
  if (list.shownPage != nullptr && !onChain(list, list.shownPage)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::testing::TempDirectory directory;
  {
    std::FILE* out = std::fopen(directory.file("FUZZ.CMT").c_str(), "wb");
    if (out == nullptr) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, out) != size) __builtin_trap();
    std::fclose(out);
  }

  TypeTheName keys;
  label::testing::LabelRig rig{&keys};
  rig.tp.drives.map(4, std::make_unique<platform::disk::HostDirectoryDrive>(directory.path()));
  label::CommentCarrier carrier{rig.list, rig.disk};
  label::CommentsFile comments{rig.screen, rig.keyboard, rig.lineEditor, rig.colors, rig.box,
                               rig.dos, rig.reader, rig.list, rig.tp.heap, carrier};

  struct Round {
    settings::LabelSize size;
    settings::LabelFormat format;
    bool budget;
  };
  for (const Round round : {Round{settings::LabelSize::FiveQuarterInch, settings::LabelFormat::MultipleColumns, false},
                            Round{settings::LabelSize::ThreeHalfInch, settings::LabelFormat::SingleColumn, false},
                            Round{settings::LabelSize::FiveQuarterInch, settings::LabelFormat::SingleDatedColumn, true}}) {
    rig.settings.labelSize = round.size;
    rig.settings.labelFormat = round.format;
    rig.box.errorShown = false;
    rig.composer.composeLabel();
    if (round.format != settings::LabelFormat::MultipleColumns && rig.list.firstPage() != nullptr) {
      // A file line, as a single-column label of one file has: comments beside it.
      LabelPage& first = *rig.list.firstPage();
      first.fileLines = 1;
      first.commentLines = 0;
      first.text[static_cast<std::size_t>(first.headerLines + 1)] =
          "A.TXT" + std::string(static_cast<std::size_t>(first.width - 5), ' ');
      rig.list.commentsBelow = false;
      rig.list.commentStart = rig.list.commentCursor = {&first, first.headerLines + 1, label::commentColumnOf(first)};
      rig.list.commentEnd = {&first, first.headerLines + 1, first.width};
    }
    if (round.budget) rig.tp.heap.setBudget(rig.tp.heap.used() + (size == 0 ? 0 : data[0] % 8) * label::kLabelPageBytes + 600);
    keys.restart();
    rig.box.errorShown = false;
    comments.restoreComments();
    rig.tp.heap.setBudget(std::numeric_limits<std::size_t>::max());
    checkLabel(rig.list, rig.tp.heap);
  }
  rig.composer.discardLabel();
  if (rig.tp.heap.used() != 0) __builtin_trap();
  return 0;
}
