/*
 * Builds one stand-alone page from fixed texts, for either label size. The layout picked by the
 * settings gives the dimensions, the header templates and the places of the values. The page is
 * filled from the top: title, header, file lines, then the alphabet in whatever is left. One line
 * index runs on from the file lines into the alphabet, so those two steps must keep their order.
 */
#include "label/sample_label.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "label/label_list.h"

namespace label {
namespace {

constexpr std::string_view kSampleTitle = "Sample Label";
constexpr std::string_view kSampleVolume = "SAMPLE";
// A text of its own, not counted from the tables below, so it has to change together with the
// names in both.
constexpr std::string_view kSampleFiles = "14";
constexpr std::int32_t kSampleBytesUsed = 236544;
constexpr std::int32_t kSampleBytesFree = 125952;

// The 14 sample names as the composer lays them out in multiple columns,
// sorted by name and filled column by column.
constexpr std::array<std::string_view, 3> kFiveQuarterFileLines = {
    "ASSIGN.COM   EGA.CPI      KEYBOARD.SYS PRINTER.SYS  TREE.COM    ",
    "CHKDSK.COM   FDISK.COM    LABEL.COM    RAMDRIVE.SYS XCOPY.EXE   ",
    "DEBUG.COM    FIND.EXE     MORE.COM     RESTORE.COM              ",
};
constexpr std::array<std::string_view, 5> kThreeHalfFileLines = {
    "ASSIGN.COM   FIND.EXE     RAMDRIVE.SYS ",
    "CHKDSK.COM   KEYBOARD.SYS RESTORE.COM  ",
    "DEBUG.COM    LABEL.COM    TREE.COM     ",
    "EGA.CPI      MORE.COM     XCOPY.EXE    ",
    "FDISK.COM    PRINTER.SYS               ",
};

}  // namespace

std::unique_ptr<LabelPage> makeSampleLabel(platform::Heap& heap, messages::MessageBox& messageBox,
                                           const settings::Settings& settings, catalog::NameDateText& nameDateText) {
  std::unique_ptr<LabelPage> page = allocateLabelPage(heap, messageBox);
  if (page == nullptr) return nullptr;

  const bool threeHalf = settings.labelSize == settings::LabelSize::ThreeHalfInch;
  const LabelLayout& layout = layoutFor(settings.labelSize);
  page->number = 1;
  page->format = settings::LabelFormat::MultipleColumns;
  page->size = threeHalf ? settings::LabelSize::ThreeHalfInch : settings::LabelSize::FiveQuarterInch;
  page->lines = layout.lines;
  page->width = layout.width;
  page->headerLines = layout.headerLines;
  const std::size_t width = static_cast<std::size_t>(page->width);
  // The alphabet loop at the end overwrites characters in place and adds none, so the comment
  // lines get their length from these blanks.
  for (int i = 0; i < page->lines; ++i) page->text[static_cast<std::size_t>(i)] = std::string(width, ' ');

  // Columns count from 1: width 64 gives (64 - 12) / 2 + 1 = 27, and width 39 gives 14, with the
  // odd blank left on the right.
  writeIntoLine(page->text[0], (page->width - static_cast<int>(kSampleTitle.size())) / 2 + 1, kSampleTitle);

  const int h = page->headerLines;
  for (int i = 1; i <= h; ++i) page->text[static_cast<std::size_t>(i)] = std::string(layout.templates[static_cast<std::size_t>(i - 1)]);
  nameDateText.makeDateTimeText();
  // Used only after the templates are in, as those replace whole lines and would wipe out the
  // values.
  auto put = [&](LinePosition at, std::string_view text) {
    writeIntoLine(page->text[static_cast<std::size_t>(at.line)], at.column, text);
  };
  put(layout.volumeAt, kSampleVolume);
  put(layout.dateAt, nameDateText.dateText);
  put(layout.usedAt, nameDateText.formatThousands(kSampleBytesUsed));
  put(layout.freeAt, nameDateText.formatThousands(kSampleBytesFree));
  put(layout.filesAt, kSampleFiles);

  std::size_t line = static_cast<std::size_t>(h) + 1;
  auto fill = [&](const auto& fileLines) {
    for (std::string_view text : fileLines) page->text[line++] = std::string(text);
    page->fileLines = static_cast<int>(fileLines.size());
  };
  if (threeHalf)
    fill(kThreeHalfFileLines);
  else
    fill(kFiveQuarterFileLines);

  // The alphabet runs on from one comment line into the next.
  page->commentLines = page->lines - 1 - h - page->fileLines;
  std::size_t k = 0;
  for (; line < static_cast<std::size_t>(page->lines); ++line)
    for (char& c : page->text[line]) {
      c = sampleAlphabet[k];
      // At width 64 a line takes two rounds of 27 and 10 characters more, so the next one starts
      // at K.
      k = (k + 1) % sampleAlphabet.size();
    }
  return page;
}

}  // namespace label
