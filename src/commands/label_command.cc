#include "commands/label_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "commands/batch_file_port.h"
#include "commands/batch_printer.h"
#include "commands/catalog_command.h"
#include "commands/ordered_batch.h"
#include "platform/command_line.h"
#include "shell/settings_dialogs.h"

namespace commands {
namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::optional<std::uint8_t> size;  // 0 auto, 1 5.25-inch, 2 3.5-inch
  std::optional<settings::LabelFormat> format;
  std::optional<settings::SortMethod> sort;
  std::vector<std::string> filters;
  std::optional<std::string> title;
  std::string commentsDirectory;  // empty: IMAGE.cmt beside each image
  PrintChoices print;
  std::vector<std::string> portMappings;  // "NAME=TARGET" for the command line's rules
  unsigned jobs = defaultJobs();
  bool quiet = false;
  std::vector<std::string> images;
};

// What reading and composing one image gave.
struct Composed {
  std::unique_ptr<BatchSession> session;
  bool ok = false;
  std::string commentsProblem;  // the comments file was there but not restored
};

// IMAGE.cmt beside the image, or the image's own name with .cmt in directory.
std::string commentsFileFor(const std::string& image, const std::string& directory) {
  if (directory.empty()) return image + ".cmt";
  const std::size_t slash = image.find_last_of('/');
  const std::string base = slash == std::string::npos ? image : image.substr(slash + 1);
  return (directory.ends_with('/') ? directory : directory + "/") + base + ".cmt";
}

bool regularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string clockText(double seconds) {
  const long total = static_cast<long>(std::clamp(seconds, 0.0, 1e7) + 0.5);
  const long s = total % 60;
  return std::to_string(total / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

// The progress line on a terminal: a bar, images done of total, elapsed
// and remaining time, the image at hand and a note (the printer waiting).
class Progress {
 public:
  Progress(std::ostream& err, bool terminal, int columns, bool quiet, std::size_t total)
      : err_(err), terminal_(terminal && !quiet), quiet_(quiet), columns_(std::max(columns, 40)), total_(total) {}

  void image(std::size_t done, const std::string& path) {
    done_ = done;
    path_ = path;
    draw(false);
  }
  void note(std::string text) {
    note_ = std::move(text);
    draw(true);
  }
  // A message of its own line: the bar is cleared first and drawn again after.
  void line(const std::string& text) {
    if (terminal_) err_ << "\r\033[K";
    err_ << text << "\n";
    if (terminal_) draw(true);
  }
  // A plain line per image when err is no terminal.
  void done(const std::string& text) {
    if (!terminal_ && !quiet_) err_ << text << "\n";
  }
  void finish() {
    if (!terminal_) return;
    done_ = total_;
    draw(true);
    err_ << "\n";
  }

 private:
  void draw(bool now) {
    if (!terminal_) return;
    const auto at = Clock::now();
    if (!now && at - lastDraw_ < std::chrono::milliseconds(100) && done_ < total_) return;
    lastDraw_ = at;
    const double elapsed = std::chrono::duration<double>(at - start_).count();
    const std::string left = done_ > 0 ? clockText(elapsed / static_cast<double>(done_) *
                                                   static_cast<double>(total_ - done_))
                                       : "-:--";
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

}  // namespace

std::string labelUsage() {
  return "usage: qlb label [--size auto|5.25|3.5] [--format multi|single|dated]\n"
         "                 [--sort name|ext|date|none] [--filter PATTERN]... [--title TEXT]\n"
         "                 [--printer N|NAME] [--port NAME[=TARGET]] [--comments DIR] [--jobs N]\n"
         "                 [--quiet] IMAGE...\n";
}

int runLabel(const std::vector<std::string>& arguments, const BatchHost& host, const LabelRun& run,
             std::ostream& out, std::ostream& err) {
  Options options;
  auto usage = [&](const std::string& problem) {
    err << "qlb label: " << problem << "\n" << labelUsage();
    return kBatchUsageError;
  };

  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      options.images.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--quiet" || argument == "-q") {
      options.quiet = true;
      continue;
    }
    if (argument == "--help") {
      out << labelUsage()
          << "\nReads each IMAGE (a FAT image, a floppy device or a directory), composes\n"
             "its label with the settings file's choices and these options, and prints\n"
             "the labels of all images in one job, in the order given.\n"
             "  --size auto|5.25|3.5         label size (auto: from each diskette)\n"
             "  --format multi|single|dated  names in columns, one column, with dates\n"
             "  --sort name|ext|date|none    order within each directory\n"
             "  --filter PATTERN             collapse files matching a DOS wildcard (up to 11)\n"
             "  --title TEXT                 the title of every label\n"
             "  --comments DIR               comments from DIR/IMAGE.cmt (default: IMAGE.cmt)\n"
             "  --printer N|NAME             printer model by number (1-18) or name\n"
             "  --port NAME[=TARGET]         print on port NAME, sent to TARGET when given\n"
             "  --jobs N                     read with N threads (default: one per core)\n"
             "  --quiet                      no progress and no summary\n"
             "Exit status: 0 all labelled, 1 some failed or a printer error, 2 usage,\n"
             "130 interrupted.\n";
      return kBatchAllDone;
    }
    static const std::vector<std::string> kWithValue = {"--size", "--format", "--sort", "--filter", "--title",
                                                        "--printer", "--port", "--jobs", "-j", "--comments"};
    std::string name = argument;
    std::optional<std::string> value;
    if (const std::size_t equals = argument.find('='); equals != std::string::npos && argument.starts_with("--")) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (std::find(kWithValue.begin(), kWithValue.end(), name) == kWithValue.end())
      return usage("unknown option '" + argument + "'");
    if (!value) {
      if (i + 1 >= arguments.size()) return usage("missing value after '" + argument + "'");
      value = arguments[++i];
    }
    const std::string& v = *value;
    if (name == "--size") {
      if (v == "auto") options.size = 0;
      else if (v == "5.25") options.size = 1;
      else if (v == "3.5") options.size = 2;
      else return usage("bad size '" + v + "' (auto, 5.25 or 3.5)");
    } else if (name == "--format") {
      if (v == "multi") options.format = settings::LabelFormat::MultipleColumns;
      else if (v == "single") options.format = settings::LabelFormat::SingleColumn;
      else if (v == "dated") options.format = settings::LabelFormat::SingleDatedColumn;
      else return usage("bad format '" + v + "' (multi, single or dated)");
    } else if (name == "--sort") {
      if (v == "name") options.sort = settings::SortMethod::ByName;
      else if (v == "ext") options.sort = settings::SortMethod::ByExtension;
      else if (v == "date") options.sort = settings::SortMethod::ByDate;
      else if (v == "none") options.sort = settings::SortMethod::Unsorted;
      else return usage("bad sort '" + v + "' (name, ext, date or none)");
    } else if (name == "--filter") {
      std::string normalised;
      if (platform::trim(v).empty() || !shell::validFilterText(v, normalised)) return usage("bad filter '" + v + "'");
      if (options.filters.size() >= catalog::DosFilters::kMaxFilters) return usage("more than 11 filters");
      options.filters.push_back(normalised);
    } else if (name == "--title") {
      if (v.size() > catalog::kLabelTitleLength) return usage("the title is longer than 23 characters");
      options.title = v;
    } else if (name == "--comments") {
      if (v.empty()) return usage("empty comments directory");
      options.commentsDirectory = v;
    } else if (name == "--printer") {
      options.print.printer = printerByName(v);
      if (!options.print.printer) return usage("no printer model or more than one is '" + v + "'");
    } else if (name == "--port") {
      const std::string portName = platform::upperCase(v.substr(0, v.find('=')));
      const auto found = std::find(platform::kPortNames.begin(), platform::kPortNames.end(), portName);
      if (found == platform::kPortNames.end()) return usage("bad port '" + v + "' (LPT1 LPT2 LPT3 COM1 COM2)");
      if (options.print.port) return usage("--port given twice");
      options.print.port = static_cast<settings::PrinterPort>(found - platform::kPortNames.begin() + 1);
      if (v.find('=') != std::string::npos) options.portMappings = {"--port", v};
    } else {
      options.jobs = parseJobs(v);
      if (options.jobs == 0) return usage("bad number of jobs '" + v + "' (1 to 1024)");
    }
  }
  if (options.images.empty()) return usage("no image given");

  // The ports as the interactive program maps them: the option, then the
  // variables, then a file of the port's name in the current directory.
  const platform::CommandLine line =
      platform::parseCommandLine(options.portMappings, run.variable, nullptr, host.currentDirectory);
  if (line.action == platform::CommandLine::Action::Error) return usage(line.error);
  platform::PortMap ports;
  for (int port = 1; port <= platform::PortMap::kPorts; ++port) {
    const std::string& target = line.ports[static_cast<std::size_t>(port - 1)];
    if (batchFileTarget(target))
      ports.map(port, std::make_unique<BatchFilePort>(target));
    else
      ports.map(port, run.openPort(port, target));
  }

  Progress progress(err, run.errIsTerminal, run.terminalColumns, options.quiet, options.images.size());
  BatchPrinter printer(run.environment, host.clock, host.files, ports, run.interrupt,
                       [&](bool waiting) { progress.note(waiting ? "waiting for the printer" : ""); });
  if (const std::string problem = printer.loadSettings(options.print); !problem.empty())
    progress.line("qlb label: settings file: " + problem);
  if (!run.rendersDocuments) {
    const auto used = static_cast<std::size_t>(printer.settings().port);
    const std::string target = platform::upperCase(line.ports[used - 1]);
    if (target.ends_with(".PDF") || target.ends_with(".PNG"))
      return usage("this build renders no .pdf or .png port (" + std::string(platform::kPortNames[used - 1]) + ")");
  }
  if (run.printerChosen) run.printerChosen(printer.settings().printer);
  settings::Settings settings = printer.settings();
  if (options.format) settings.labelFormat = *options.format;
  if (options.sort) settings.sortMethod = *options.sort;
  const std::uint8_t knownSize = options.size.value_or(0);

  std::size_t failed = 0;
  std::size_t labelled = 0;
  std::size_t pages = 0;
  std::string printError;
  std::string printErrorImage;
  printer.begin();
  try {
    runInOrder<Composed>(
        options.images.size(), options.jobs,
        [&](std::size_t item) {
          Composed result;
          result.session = std::make_unique<BatchSession>(host, settings, knownSize);
          result.session->setFilters(options.filters);
          result.ok = result.session->read(options.images[item], true);
          if (result.ok && options.title) result.session->setTitle(*options.title);
          if (result.ok) {
            const std::string comments = commentsFileFor(options.images[item], options.commentsDirectory);
            if (regularFile(comments) && !result.session->restoreComments(comments))
              result.commentsProblem = "comments file " + printablePath(comments) + ": " + result.session->error();
          }
          return result;
        },
        [&](std::size_t item, Composed& result) {
          const std::string& image = options.images[item];
          const std::string where = "qlb label: " + printablePath(image) + ": ";
          progress.image(item, image);
          if (!result.ok) {
            ++failed;
            progress.line(where + result.session->error());
            return;
          }
          if (!result.session->warning().empty()) progress.line(where + result.session->warning());
          if (!result.commentsProblem.empty()) progress.line(where + result.commentsProblem);
          if (!printer.printLabels(result.session->labels(), result.session->settings().labelSize)) {
            printError = printer.error();
            printErrorImage = image;
            return;
          }
          ++labelled;
          pages += static_cast<std::size_t>(std::max<int>(result.session->labels().pageCount, 0));
          progress.done(where + std::to_string(result.session->labels().pageCount) + " label" +
                        (result.session->labels().pageCount == 1 ? "" : "s"));
          progress.image(item + 1, image);
        },
        [&] { return !printError.empty() || run.interrupt.load(); });
  } catch (const std::exception& error) {
    printError = error.what();
  }
  const bool ended = printer.end();
  if (!ended && printError.empty()) printError = printer.error();
  progress.finish();
  if (run.jobEnded) run.jobEnded();

  const bool interrupted = run.interrupt.load() || printError == "Escape pressed";
  if (interrupted) {
    err << "qlb label: interrupted";
    if (!printErrorImage.empty()) err << " while printing the label of " << printablePath(printErrorImage);
    err << "\n";
  } else if (!printError.empty()) {
    err << "qlb label: " << printError;
    if (!printErrorImage.empty()) err << " while printing the label of " << printablePath(printErrorImage);
    err << "\n";
  }
  if (!options.quiet)
    err << "qlb label: " << labelled << " of " << options.images.size() << " images labelled (" << pages
        << " labels printed), " << failed << " could not be read\n";
  if (interrupted) return kLabelInterrupted;
  return failed > 0 || !printError.empty() ? kBatchSomeFailed : kBatchAllDone;
}

}  // namespace commands
