// What "qlb label" tells on standard error while its job runs: on a
// terminal a progress line (a bar, images done of the total, elapsed and
// remaining time, a note such as the printer waiting, and the image at
// hand), otherwise a plain line per image; messages of their own line
// either way.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace commands {

class LabelProgress {
 public:
  using Clock = std::chrono::steady_clock;
  // The time now; a test gives a clock of its own.
  using Now = std::function<Clock::time_point()>;

  // err must outlive it; columns is the terminal's width; quiet leaves out
  // the bar and the per-image lines, never the messages. The elapsed time
  // counts from construction.
  LabelProgress(std::ostream& err, bool terminal, int columns, bool quiet, std::size_t total, Now now = {});

  // done images of the total are through; path is the one at hand.
  void image(std::size_t done, const std::string& path);
  // A note on the bar ("waiting for the printer"); empty takes it away.
  // The same note again is a tick.
  void note(std::string text);
  // Draws the bar again when the elapsed time it shows has changed, so the
  // clock runs while nothing else happens; call it often.
  void tick();
  // A message of its own line: the bar is cleared first and drawn again
  // after. Its control characters and stray bytes are shown escaped, as
  // platform::printableText shows them (it may quote a reader's error).
  void line(const std::string& text);
  // The line of one image labelled, when err is no terminal; escaped the same.
  void done(const std::string& text);
  // The bar as the job left it (the images done, which are all of them only
  // when the job went through), and the line ended.
  void finish();

 private:
  void draw(bool now);

  std::ostream& err_;
  bool terminal_;
  bool quiet_;
  int columns_;
  std::size_t total_;
  std::size_t done_ = 0;
  std::string path_;
  std::string note_;
  Now now_;
  Clock::time_point start_;
  bool drawn_ = false;
  Clock::time_point lastDraw_{};
  long shownSecond_ = -1;  // the elapsed second the bar shows
};

}  // namespace commands
