#include "commands/label_job.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>

#include "commands/batch_file_port.h"
#include "commands/catalog_command.h"
#include "commands/ordered_batch.h"
#include "platform/text_routines.h"

namespace commands {
namespace {

// What reading and composing one image gave.
struct Composed {
  std::unique_ptr<BatchSession> session;  // none when the read failed
  std::string error;
  bool lacked = false;          // short of open files or memory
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

// Reads and composes one image with the job's settings, title, filters and
// comments; runs on a worker thread.
Composed composeImage(const LabelOptions& options, const BatchHost& host, const settings::Settings& settings,
                      const std::string& image) {
  Composed result;
  try {
    result.session = std::make_unique<BatchSession>(host, settings, options.size.value_or(0));
    result.session->setFilters(options.filters);
    if (!result.session->read(image, true)) {
      result.error = result.session->error();
      result.lacked = result.session->lackedResources();
      result.session.reset();
      return result;
    }
    if (options.title) result.session->setTitle(*options.title);
    const std::string comments = commentsFileFor(image, options.commentsDirectory);
    if (regularFile(comments) && !result.session->restoreComments(comments))
      result.commentsProblem = "comments file " + printablePath(comments) + ": " + result.session->error();
  } catch (const std::bad_alloc&) {
    result.session.reset();  // gives back what the read took
    result.commentsProblem.clear();
    result.error = memoryFullText(image);
    result.lacked = true;
  }
  return result;
}

}  // namespace

bool documentTarget(const std::string& target) {
  const std::string upper = platform::upperCase(target);
  return upper.ends_with(".PDF") || upper.ends_with(".PNG");
}

bool openLabelPorts(const LabelOptions& options, const BatchHost& host, const LabelRun& run,
                    platform::PortMap& ports, PortTargets& targets, std::string& problem) {
  const platform::CommandLine line =
      platform::parseCommandLine(options.portMappings, run.variable, nullptr, host.currentDirectory);
  if (line.action == platform::CommandLine::Action::Error) {
    problem = line.error;
    return false;
  }
  targets = line.ports;
  for (int port = 1; port <= platform::PortMap::kPorts; ++port) {
    const std::string& target = targets[static_cast<std::size_t>(port - 1)];
    if (batchFileTarget(target))
      ports.map(port, std::make_unique<BatchFilePort>(target));
    else
      ports.map(port, run.openPort(port, target));
  }
  return true;
}

LabelJobOutcome printLabelJob(const LabelOptions& options, const BatchHost& host, const LabelRun& run,
                              BatchPrinter& printer, LabelProgress& progress) {
  settings::Settings settings = printer.settings();
  if (options.format) settings.labelFormat = *options.format;
  if (options.sort) settings.sortMethod = *options.sort;

  LabelJobOutcome outcome;
  std::size_t labelled = 0;
  std::size_t pages = 0;
  std::string atHand;
  // Each image's labels go to the printer in order as soon as its own read
  // and those before it are through.
  const auto print = [&](std::size_t item, Composed& result) {
    const std::string& image = options.images[item];
    atHand = image;
    const std::string where = "qlb label: " + printablePath(image) + ": ";
    progress.image(item, image);
    if (!result.session) {
      ++outcome.failed;
      progress.line(where + result.error);
      return;
    }
    if (!result.session->warning().empty()) progress.line(where + result.session->warning());
    if (!result.commentsProblem.empty()) progress.line(where + result.commentsProblem);
    label::LabelList& labels = result.session->labels();
    const auto count = static_cast<std::size_t>(std::max<int>(labels.pageCount, 0));
    outcome.sent.push_back({image, count});
    if (!printer.printLabels(labels, result.session->settings().labelSize)) {
      outcome.printError = printer.error();
      outcome.printErrorImage = image;
      return;
    }
    ++labelled;
    pages += count;
    progress.done(where + std::to_string(labels.pageCount) + " label" + (labels.pageCount == 1 ? "" : "s"));
    progress.image(item + 1, image);
  };

  printer.begin();
  try {
    runInOrder<Composed>(
        options.images.size(), workersThatFit(options.jobs),
        [&](std::size_t item) { return composeImage(options, host, settings, options.images[item]); }, print,
        [&] {
          progress.tick();
          return !outcome.printError.empty() || run.interrupt.load();
        },
        [](const Composed& result) { return result.lacked; });
  } catch (const std::bad_alloc&) {
    outcome.printError = "Memory is full";
    outcome.printErrorImage = atHand;
  } catch (const std::exception& error) {
    outcome.printError = error.what();
  }
  // Only the end of the job tells that what was sent reached the port (a
  // rendered document is written then, a file's last block, a spooler's
  // exit status): until then no label counts as printed.
  outcome.jobEnded = printer.end();
  if (!outcome.jobEnded && outcome.printError.empty()) outcome.printError = printer.error();
  if (outcome.jobEnded) {
    outcome.labelled = labelled;
    outcome.pages = pages;
  }
  progress.finish();
  outcome.interrupted = run.interrupt.load() || outcome.printError == "Escape pressed";
  return outcome;
}

}  // namespace commands
