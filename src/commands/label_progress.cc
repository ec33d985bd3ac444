#include "commands/label_progress.h"

#include <algorithm>

#include "commands/catalog_command.h"
#include "platform/printable_text.h"

namespace commands {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

long wholeSeconds(double seconds) { return static_cast<long>(std::clamp(seconds, 0.0, 1e7) + 0.5); }

std::string clockText(double seconds) {
  const long total = wholeSeconds(seconds);
  const long s = total % 60;
  return std::to_string(total / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The width of UTF-8 text in characters.
int characters(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return !continuation(c); }));
}

// The first width characters of text.
std::string head(std::string_view text, int width) {
  std::size_t end = 0;
  for (int n = 0; end < text.size() && n < width; ++n) {
    ++end;
    while (end < text.size() && continuation(text[end])) ++end;
  }
  return std::string(text.substr(0, end));
}

// path in at most width characters: whole when it fits, otherwise its end
// behind an ellipsis, from a slash where one is near enough ("…/box/12.img"),
// as the end names the image; empty when not even that fits.
std::string pathIn(const std::string& path, int width) {
  if (characters(path) <= width) return path;
  if (width < 2) return "";
  std::size_t start = path.size();
  for (int n = 0; start > 0 && n < width - 1; ++n) {
    --start;
    while (start > 0 && continuation(path[start])) --start;
  }
  const std::size_t slash = path.find('/', start);
  if (slash != std::string::npos && slash + 1 < path.size()) start = slash;
  return std::string(kEllipsis) + path.substr(start);
}

}  // namespace

LabelProgress::LabelProgress(std::ostream& err, bool terminal, int columns, bool quiet, std::size_t total, Now now)
    : err_(err),
      terminal_(terminal && !quiet),
      quiet_(quiet),
      columns_(std::max(columns, 40)),
      total_(total),
      now_(now ? std::move(now) : Now(&Clock::now)),
      start_(now_()) {}

void LabelProgress::image(std::size_t done, const std::string& path) {
  done_ = done;
  path_ = path;
  draw(false);
}

void LabelProgress::note(std::string text) {
  if (text == note_) {
    tick();
    return;
  }
  note_ = std::move(text);
  draw(true);
}

void LabelProgress::tick() {
  if (!terminal_) return;
  if (wholeSeconds(std::chrono::duration<double>(now_() - start_).count()) != shownSecond_) draw(true);
}

void LabelProgress::line(const std::string& text) {
  if (terminal_) err_ << "\r\033[K";
  err_ << platform::printableText(text) << "\n";
  if (terminal_) draw(true);
}

void LabelProgress::done(const std::string& text) {
  if (!terminal_ && !quiet_) err_ << platform::printableText(text) << "\n";
}

void LabelProgress::finish() {
  if (!terminal_) return;
  draw(true);
  err_ << "\n";
}

void LabelProgress::draw(bool now) {
  if (!terminal_) return;
  const auto at = now_();
  if (!now && drawn_ && at - lastDraw_ < std::chrono::milliseconds(100) && done_ < total_) return;
  drawn_ = true;
  lastDraw_ = at;
  const double elapsed = std::chrono::duration<double>(at - start_).count();
  shownSecond_ = wholeSeconds(elapsed);
  const std::string left =
      done_ > 0 ? clockText(elapsed / static_cast<double>(done_) * static_cast<double>(total_ - done_)) : "-:--";
  // 20 cells from 80 columns, down to 10 in a narrow terminal, which leaves
  // the path some room.
  const int bar = std::clamp((columns_ - 40) / 2, 10, 20);
  const int filled = total_ == 0 ? bar : static_cast<int>(done_ * static_cast<std::size_t>(bar) / total_);
  std::string text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(bar - filled), '.') + "] " + std::to_string(done_) + "/" +
                     std::to_string(total_) + " " + clockText(elapsed) + " elapsed, " + left + " left";
  if (!note_.empty()) text += " (" + note_ + ")";
  // The line stays one short of the terminal's width, so the cursor never
  // wraps; the path takes what room is left.
  const int width = columns_ - 1;
  if (characters(text) >= width) {
    text = head(text, width);
  } else if (!path_.empty()) {
    const std::string path = pathIn(printablePath(path_), width - characters(text) - 1);
    if (!path.empty()) text += " " + path;
  }
  err_ << "\r\033[K" << text << std::flush;
}

}  // namespace commands
