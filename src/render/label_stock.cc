/*
 * Reads label stock and render settings from text, and places the text runs of an emulated print
 * job on pages of a chosen stock. Both readers go through forEachLine, keep the first error and
 * carry on with the next line, so a caller gets a usable result along with a message. Lengths are
 * rounded to whole Units as they are read, and placement then adds and divides in Units.
 * placeOnStock divides by the pitch or the column count without checking them, so it relies on
 * stock that has passed parseStock.
 */
#include "render/label_stock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "render/label_stock_data.h"  // kBuiltInStockText, generated from data/label_stock.txt

namespace render {
namespace {

// Folds A to Z and leaves other bytes as they are, whatever the locale, so names that differ in
// the case of an accented letter stay different.
std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return result;
}

// Splits at white space, which also drops the carriage return of a CRLF line; a blank line gives
// an empty vector.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> result;
  std::istringstream in{std::string(line)};
  std::string word;
  while (in >> word) result.push_back(word);
  return result;
}

// The whole text must be the number: "3x", "+3" and an empty text give none. from_chars accepts
// "inf" and "nan", hence the isfinite test.
std::optional<double> number(std::string_view text) {
  double value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Takes negative values too, as offsets may be; -12.7 becomes minus half an inch.
Units fromMillimetres(double mm) { return std::llround(mm / 25.4 * static_cast<double>(kUnitsPerInch)); }

// "2.75in" or "70mm", 0 to 100 inches.
std::optional<Units> length(std::string_view text) {
  // How many of the text's own unit make an inch, so that one division serves both suffixes.
  double perInch = 0;
  if (text.ends_with("in")) {
    perInch = 1;
  } else if (text.ends_with("mm")) {
    perInch = 25.4;
  } else {
    return std::nullopt;
  }
  // The suffix is known to be there, so the subtraction cannot wrap; a bare "in" leaves an empty
  // text, which number refuses.
  const std::optional<double> value = number(text.substr(0, text.size() - 2));
  // The limit is tested in inches: 2540mm is the longest length in millimetres. It also keeps the
  // rounding below far from overflow.
  if (!value || *value < 0 || *value / perInch > 100) return std::nullopt;
  return std::llround(*value / perInch * static_cast<double>(kUnitsPerInch));
}

// Refuses "3.5", since parsing stops at the point, and reports a value too big for an int through
// status.
std::optional<int> count(std::string_view text) {
  int value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size() || value < 1 || value > 50) return std::nullopt;
  return value;
}

// Two decimals, for messages; an eighth of an inch shows as 0.12. Comparisons use the Units, not
// this text.
std::string inchText(Units units) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(units) / static_cast<double>(kUnitsPerInch));
  return text;
}

// The stock a line describes, or what is wrong with it.
std::optional<LabelStock> parseStock(const std::vector<std::string>& w, std::string& wrong) {
  // w must hold at least one word; readStock skips blank lines before it calls this.
  LabelStock stock;
  stock.name = w[0];
  // The kind is told by the keyword, in lower case, together with the word count. A line with a
  // value too few or too many reaches the general message at the end.
  if (w.size() == 4 && w[1] == "continuous") {
    const auto width = length(w[2]);
    const auto pitch = length(w[3]);
    // Zero is tested after rounding, so a tiny positive length that rounds to 0 is refused too. A
    // pitch of 0 would make placeOnStock divide by zero.
    if (!width || !pitch || *width == 0 || *pitch == 0) {
      wrong = "a continuous stock needs a width and a pitch such as 4in or 101.6mm";
      return std::nullopt;
    }
    stock.continuous = true;
    stock.paperWidth = stock.labelWidth = *width;
    stock.paperHeight = stock.labelHeight = stock.down = *pitch;
    return stock;
  }
  if (w.size() == 12 && w[1] == "sheet") {
    std::optional<Units> l[10];
    // Where the lengths stand in w; words 6 and 7 between them are the columns and rows. So l[4],
    // the left margin, comes from w[8].
    const int lengthsAt[] = {2, 3, 4, 5, 8, 9, 10, 11};
    for (int i = 0; i < 8; ++i) l[i] = length(w[static_cast<std::size_t>(lengthsAt[i])]);
    const auto columns = count(w[6]);
    const auto rows = count(w[7]);
    // Names the first bad length in the order of the line, and does so before a bad count is
    // reported.
    for (int i = 0; i < 8; ++i) {
      if (!l[i]) {
        wrong = "'" + w[static_cast<std::size_t>(lengthsAt[i])] + "' is not a length such as 2.75in or 70mm";
        return std::nullopt;
      }
    }
    if (!columns || !rows) {
      wrong = "columns and rows are whole numbers from 1 to 50";
      return std::nullopt;
    }
    stock.paperWidth = *l[0];
    stock.paperHeight = *l[1];
    stock.labelWidth = *l[2];
    stock.labelHeight = *l[3];
    stock.columns = *columns;
    stock.rows = *rows;
    stock.left = *l[4];
    stock.top = *l[5];
    stock.across = *l[6];
    stock.down = *l[7];
    // Tests the far edge of the last column and row. With 3 columns, a left margin of 1/8, a step
    // of 2 3/4 and labels 2 3/4 wide, that is 1/8 + 2 x 2 3/4 + 2 3/4 = 8 3/8 inches, which fits 8
    // 1/2. With one column or row the step is multiplied by 0 and has no effect.
    if (stock.labelWidth == 0 || stock.labelHeight == 0 ||
        stock.left + (stock.columns - 1) * stock.across + stock.labelWidth > stock.paperWidth ||
        stock.top + (stock.rows - 1) * stock.down + stock.labelHeight > stock.paperHeight) {
      wrong = "the labels do not fit on the paper";
      return std::nullopt;
    }
    return stock;
  }
  wrong = "expected NAME continuous WIDTH PITCH, or NAME sheet and ten values";
  return std::nullopt;
}

// Calls take(lineNumber, line) for each line of text, counted from 1, with
// what follows a "#" left out.
template <typename Take>
void forEachLine(std::string_view text, Take take) {
  int lineNumber = 0;
  std::size_t at = 0;
  // With <= the text after the last newline is a line as well, even when empty. The loop ends
  // because end + 1 passes the size once no newline is left.
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    // A "#" cuts the line wherever it stands, so it cannot be part of a name or a value.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    take(lineNumber, line);
  }
}

}  // namespace

// Adds to what stock already holds. An error the caller passes in is kept, so start with an empty
// one to learn about this text.
void readStock(std::string_view text, std::string_view origin, std::vector<LabelStock>& stock, std::string& error) {
  forEachLine(text, [&](int lineNumber, std::string_view line) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) return;
    std::string wrong;
    std::optional<LabelStock> entry = parseStock(w, wrong);
    if (!entry) {
      if (error.empty()) error = std::string(origin) + ":" + std::to_string(lineNumber) + ": " + wrong;
      return;
    }
    const std::string key = lower(entry->name);
    // Replacing in place keeps the entry's position and keeps names unique without case; the new
    // spelling of the name is the one stored.
    const auto same = std::find_if(stock.begin(), stock.end(), [&](const LabelStock& s) { return lower(s.name) == key; });
    if (same != stock.end()) {
      *same = std::move(*entry);
    } else {
      stock.push_back(std::move(*entry));
    }
  });
}

// Parses the text anew on each call; the caller owns the result and can pass it to readStock to
// lay its own entries over it.
std::vector<LabelStock> builtInStock() {
  std::vector<LabelStock> stock;
  std::string error;
  readStock(kBuiltInStockText, "label_stock.txt", stock, error);
  return stock;
}

// Returns a copy, which stays valid when the vector changes or goes away.
std::optional<LabelStock> findStock(const std::vector<LabelStock>& stock, std::string_view name) {
  const std::string key = lower(name);
  for (const LabelStock& s : stock) {
    if (lower(s.name) == key) return s;
  }
  return std::nullopt;
}

// Begins with the defaults, and a later line for the same key wins over an earlier one.
RenderSettings readRenderSettings(std::string_view text, std::string& error) {
  RenderSettings settings;
  forEachLine(text, [&](int lineNumber, std::string_view line) {
    auto fail = [&](const std::string& what) {
      if (error.empty()) error = "line " + std::to_string(lineNumber) + ": " + what;
    };
    const std::size_t equals = line.find('=');
    // Without a "=" the whole line counts as the key part, which tells a blank line, skipped, from
    // a line that lacks its "=", reported.
    const std::vector<std::string> before = words(line.substr(0, std::min(equals, line.size())));
    if (before.empty() && equals == std::string_view::npos) return;
    if (equals == std::string_view::npos || before.size() != 1) {
      fail("expected KEY = VALUE");
      return;
    }
    const std::vector<std::string> after = words(line.substr(equals + 1));
    // Refuses "start =" with no value as well as a value of two words.
    if (after.size() != 1) {
      fail("expected one value after '='");
      return;
    }
    const std::string& key = before[0];
    const std::string& value = after[0];
    // The name is not looked up here; whether such a stock exists shows in findStock.
    if (key == "stock") {
      settings.stock = value;
    } else if (key == "start") {
      if (const auto n = count(value); n && *n <= 2500) {
        settings.start = *n;
      } else {
        fail("start is a cell number from 1");
      }
    } else if (key == "offset-x" || key == "offset-y") {
      const auto mm = number(value);
      if (!mm || std::fabs(*mm) > 50) {
        fail(key + " is millimetres from -50 to 50");
      } else {
        (key == "offset-x" ? settings.offsetXmm : settings.offsetYmm) = *mm;
      }
    } else {
      fail("unknown key '" + key + "' (stock, start, offset-x, offset-y)");
    }
  });
  return settings;
}

// Writes what readRenderSettings reads back. The stock name goes in as it is: one from parseStock
// has no blanks or "#", so it comes back as one value.
std::string renderSettingsText(const RenderSettings& settings) {
  // The shortest decimal that reads back as the same number: a measured
  // offset keeps every digit it was given.
  const auto decimal = [](double value) {
    char text[32];
    const auto [end, status] = std::to_chars(text, text + sizeof text, value);
    // May use an exponent, as in -1e-06, which number reads as well.
    return status == std::errc() ? std::string(text, end) : std::string("0");
  };
  const std::string offsets =
      "offset-x = " + decimal(settings.offsetXmm) + "\noffset-y = " + decimal(settings.offsetYmm) + "\n";
  return "# Rendering labels to PDF and PNG (qlb render, and ports ending in .pdf or .png).\n"
         "# stock: a name from label_stock.txt or qlb.stock; start: the first free label\n"
         "# of a partly used sheet, 1 the top left, counting across; offset-x and\n"
         "# offset-y: millimetres the print moves right and down to meet the labels.\n"
         "stock = " +
         settings.stock + "\nstart = " + std::to_string(settings.start) + "\n" + offsets;
}

std::optional<std::vector<StockPage>> placeOnStock(const EmulatedStream& stream, const LabelStock& stock,
                                                   const RenderSettings& settings, std::string& error) {
  // The offset is added to the final positions and plays no part in the checks of fit, so it can
  // move ink past an edge of the paper.
  const Units offsetX = fromMillimetres(settings.offsetXmm);
  const Units offsetY = fromMillimetres(settings.offsetYmm);
  std::vector<StockPage> pages;
  // Makes the pages up front because runs are put on them by index; a page that receives no run
  // stays in the result as a blank one. Call tooMany first, which bounds the allocation.
  auto newPages = [&](std::int64_t count) {
    pages.assign(static_cast<std::size_t>(count), StockPage{stock.paperWidth, stock.paperHeight, {}});
  };
  auto tooMany = [&](std::int64_t count) {
    if (count <= kMaxPages) return false;
    error = "The job would fill " + std::to_string(count) + " pages of " + stock.name + "; at most " +
            std::to_string(kMaxPages) + " are rendered";
    return true;
  };
  // The right edge of a run's last printed character (blanks print nothing).
  auto inkRight = [](const TextRun& run) -> std::optional<Units> {
    // For "    A" the last character is at index 4, so the edge lies 5 pitches right of x: leading
    // blanks count, trailing ones do not.
    const std::size_t last = run.text.find_last_not_of(' ');
    if (last == std::string::npos) return std::nullopt;
    return run.x + static_cast<Units>(last + 1) * run.pitch;
  };

  if (stock.continuous) {
    // Rounds up: a strip of 3.75 inches at a pitch of 3 gives 2 pages. An empty stream still gives
    // one.
    const std::int64_t count = std::max<std::int64_t>(1, (stream.endY + stock.down - 1) / stock.down);
    if (tooMany(count)) return std::nullopt;
    newPages(count);
    for (const TextRun& run : stream.runs) {
      const std::optional<Units> right = inkRight(run);
      if (right && *right > stock.labelWidth) {
        error = "A line " + inchText(*right) + " in wide does not fit the " + inchText(stock.labelWidth) +
                " in labels of " + stock.name;
        return std::nullopt;
      }
      // A run at the very end of a strip that is a whole number of pitches long would index one
      // page too far; the min keeps it on the last page.
      const std::int64_t page = std::min<std::int64_t>(run.y / stock.down, count - 1);
      pages[static_cast<std::size_t>(page)].runs.push_back({run.x + offsetX, run.y - page * stock.down + offsetY, &run});
    }
    return pages;
  }

  const std::vector<Units> single{0};
  const std::vector<Units>& tops = stream.labelTops.empty() ? single : stream.labelTops;
  const std::int64_t labels = static_cast<std::int64_t>(tops.size());
  // Passing this also proves that there is at least one cell, so the divisions by cells() below
  // are sound. Continuous stock returned earlier and takes no notice of start.
  if (settings.start < 1 || settings.start > stock.cells()) {
    error = "Start " + std::to_string(settings.start) + " is not a label of " + stock.name + " (1 to " +
            std::to_string(stock.cells()) + ")";
    return std::nullopt;
  }
  const std::int64_t firstCell = settings.start - 1;
  // Rounds up over the cells skipped and the labels: start 9 with 2 labels on 9 cells is (8 + 2 +
  // 8) / 9 = 2 pages.
  const std::int64_t count = (firstCell + labels + stock.cells() - 1) / stock.cells();
  if (tooMany(count)) return std::nullopt;

  // Which label each run belongs to, and each label's inked extent.
  struct Extent {
    Units top = 0;
    Units bottom = 0;
    Units right = 0;
    // False while no printed character has been seen; without it the initial top of 0 would win
    // each min.
    bool inked = false;
  };
  std::vector<Extent> extents(tops.size());
  std::vector<std::size_t> owner(stream.runs.size());
  for (std::size_t r = 0; r < stream.runs.size(); ++r) {
    const TextRun& run = stream.runs[r];
    // Needs tops in ascending order. With tops 0, 3 and 6, a run at 3 finds 6 and so belongs to
    // label 1, counted from 0; a run above the first top goes to label 0.
    const auto after = std::upper_bound(tops.begin(), tops.end(), run.y);
    const std::size_t label = after == tops.begin() ? 0 : static_cast<std::size_t>(after - tops.begin() - 1);
    owner[r] = label;
    const std::optional<Units> right = inkRight(run);
    if (!right) continue;
    Extent& e = extents[label];
    if (!e.inked) {
      e = {run.y, run.y + kLineDepth, *right, true};
    } else {
      e.top = std::min(e.top, run.y);
      e.bottom = std::max(e.bottom, run.y + kLineDepth);
      e.right = std::max(e.right, *right);
    }
  }
  for (std::size_t label = 0; label < extents.size(); ++label) {
    const Extent& e = extents[label];
    // The height runs from the first inked line to the last, so blank lines around them do not
    // count. A label without ink passes, yet still uses up its cell.
    if (e.inked && (e.right > stock.labelWidth || e.bottom - e.top > stock.labelHeight)) {
      error = "Label " + std::to_string(label + 1) + " (" + inchText(e.right) + " x " + inchText(e.bottom - e.top) +
              " in) does not fit the " + inchText(stock.labelWidth) + " x " + inchText(stock.labelHeight) +
              " in labels of " + stock.name;
      return std::nullopt;
    }
  }
  newPages(count);
  for (std::size_t r = 0; r < stream.runs.size(); ++r) {
    const TextRun& run = stream.runs[r];
    // Blank runs took no part in the extent, so one above the first ink would land above its cell.
    if (!inkRight(run)) continue;
    // Counted from 0 through all sheets. With start 3 on a 3 by 3 sheet, the second label has cell
    // 3: column 0 of row 1.
    const std::int64_t cell = firstCell + static_cast<std::int64_t>(owner[r]);
    const std::int64_t within = cell % stock.cells();
    const Units cellX = stock.left + (within % stock.columns) * stock.across;
    const Units cellY = stock.top + (within / stock.columns) * stock.down;
    pages[static_cast<std::size_t>(cell / stock.cells())].runs.push_back(
        {cellX + run.x + offsetX, cellY + run.y - extents[owner[r]].top + offsetY, &run});
  }
  return pages;
}

}  // namespace render
