// What "qlb label" tells on standard error while its job runs: on a
// terminal a progress line (a bar, images done of the total, elapsed and
// remaining time, the image at hand and a note such as the printer
// waiting), otherwise a plain line per image; messages of their own line
// either way.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace commands {

class LabelProgress {
 public:
  // err must outlive it; columns is the terminal's width; quiet leaves out
  // the bar and the per-image lines, never the messages.
  LabelProgress(std::ostream& err, bool terminal, int columns, bool quiet, std::size_t total);

  // done images of the total are through; path is the one at hand.
  void image(std::size_t done, const std::string& path);
  // A note on the bar ("waiting for the printer"); empty takes it away.
  void note(std::string text);
  // A message of its own line: the bar is cleared first and drawn again
  // after. Its control characters and stray bytes are shown escaped, as
  // platform::printableText shows them (it may quote a reader's error).
  void line(const std::string& text);
  // The line of one image labelled, when err is no terminal; escaped the same.
  void done(const std::string& text);
  // The bar full, and the line ended.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  void draw(bool now);

  std::ostream& err_;
  bool terminal_;
  bool quiet_;
  int columns_;
  std::size_t total_;
  std::size_t done_ = 0;
  std::string path_;
  std::string note_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDraw_{};
};

}  // namespace commands
