#include "commands/label_progress.h"

#include <algorithm>

#include "commands/catalog_command.h"
#include "platform/printable_text.h"

namespace commands {
namespace {

std::string clockText(double seconds) {
  const long total = static_cast<long>(std::clamp(seconds, 0.0, 1e7) + 0.5);
  const long s = total % 60;
  return std::to_string(total / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

}  // namespace

LabelProgress::LabelProgress(std::ostream& err, bool terminal, int columns, bool quiet, std::size_t total)
    : err_(err), terminal_(terminal && !quiet), quiet_(quiet), columns_(std::max(columns, 40)), total_(total) {}

void LabelProgress::image(std::size_t done, const std::string& path) {
  done_ = done;
  path_ = path;
  draw(false);
}

void LabelProgress::note(std::string text) {
  note_ = std::move(text);
  draw(true);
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
  done_ = total_;
  draw(true);
  err_ << "\n";
}

void LabelProgress::draw(bool now) {
  if (!terminal_) return;
  const auto at = Clock::now();
  if (!now && at - lastDraw_ < std::chrono::milliseconds(100) && done_ < total_) return;
  lastDraw_ = at;
  const double elapsed = std::chrono::duration<double>(at - start_).count();
  const std::string left =
      done_ > 0 ? clockText(elapsed / static_cast<double>(done_) * static_cast<double>(total_ - done_)) : "-:--";
  constexpr int kBar = 20;
  const int filled = total_ == 0 ? kBar : static_cast<int>(done_ * kBar / total_);
  std::string text = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(kBar - filled), '.') + "] " + std::to_string(done_) + "/" +
                     std::to_string(total_) + " " + clockText(elapsed) + " elapsed, " + left + " left";
  if (!note_.empty()) text += " (" + note_ + ")";
  if (!path_.empty()) text += " " + printablePath(path_);
  // Cut to the terminal's width in characters, not bytes.
  std::string shown;
  int width = 0;
  for (std::size_t i = 0; i < text.size() && width < columns_ - 1; ++i) {
    shown += text[i];
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++width;
    while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) shown += text[++i];
  }
  err_ << "\r\033[K" << shown << std::flush;
}

}  // namespace commands
