/*
 * Takes the label subcommand from its arguments to its exit status. labelImages parses the
 * options, maps the ports, loads the settings and refuses an unsuitable target, then hands over to
 * printLabelJob; reportLabelJob turns the outcome into messages on err and a status. The order
 * matters: the port in use and its target are known only once the settings are loaded, and the
 * ports must outlive both the job and the jobEnded call that collects their errors. runLabel wraps
 * it all, so that a standard exception also ends as a message and a status.
 */
#include "commands/label_command.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "commands/batch_printer.h"
#include "commands/catalog_command.h"
#include "commands/label_job.h"
#include "commands/label_options.h"
#include "commands/label_progress.h"
#include "platform/posix/file_identity.h"
#include "platform/printable_text.h"

namespace commands {
namespace {

// The image a port's message is about when it names a label of the job
// ("Label 12 (3.73 x 0.66 in) does not fit ..."): " (a label of IMAGE)";
// empty otherwise.
std::string labelImage(std::string_view reason, const std::vector<SentLabels>& sent) {
  // The number counts labels across the whole job, so the loop adds up the images' labels until
  // the total reaches it. With 2 labels sent for the first image and 3 for the second, label 4 is
  // past the total of 2 but within 5, and so belongs to the second.
  constexpr std::string_view kLabel = "Label ";
  if (!reason.starts_with(kLabel)) return "";
  std::size_t number = 0;
  const char* digits = reason.data() + kLabel.size();
  const auto [end, error] = std::from_chars(digits, reason.data() + reason.size(), number);
  // Zero is refused because it would fall within the first image's total whatever that was. Text
  // after the digits is fine, as from_chars stops there.
  if (error != std::errc() || end == digits || number == 0) return "";
  std::size_t last = 0;
  for (const SentLabels& image : sent) {
    last += image.labels;
    if (number <= last) return " (a label of " + printablePath(image.image) + ")";
  }
  return "";
}

// The end of the job on err: what the port could not do, what ended the
// job, and the summary unless quiet. Answers the exit status.
int reportLabelJob(const LabelJobOutcome& outcome, const LabelOptions& options, const std::string& port,
                   const std::string& target, const std::string& portErrors, std::ostream& err) {
  std::size_t from = 0;
  while (from < portErrors.size()) {
    std::size_t to = portErrors.find('\n', from);
    // A last line without a newline runs to the end of the text; from then lands past the size and
    // the loop ends.
    if (to == std::string::npos) to = portErrors.size();
    std::string_view reason = std::string_view(portErrors).substr(from, to - from);
    from = to + 1;
    if (reason.starts_with("qlb: ")) reason.remove_prefix(5);
    if (reason.empty()) continue;
    err << "qlb label: " << printablePath(target) << ": " << platform::printableText(reason)
        << labelImage(reason, outcome.sent) << "\n";
  }
  const std::string during =
      outcome.printErrorImage.empty() ? "" : " while printing the label of " + printablePath(outcome.printErrorImage);
  // An interruption is reported in place of the print error, since printLabelJob sets both when
  // the error is "Escape pressed".
  if (outcome.interrupted) {
    err << "qlb label: interrupted" << during << "\n";
  } else if (!outcome.printError.empty()) {
    err << "qlb label: " << platform::printableText(outcome.printError) << during;
    // A failure at the end of the job (a document that could not be
    // rendered) came after every label was sent: say what it cost.
    if (!outcome.jobEnded && outcome.printErrorImage.empty() && !outcome.sent.empty())
      err << "; the job did not go through on " << port << " (" << printablePath(target)
          << "), so none of its labels counts as printed";
    err << "\n";
  }
  if (!options.quiet)
    err << "qlb label: " << outcome.labelled << " of " << options.images.size() << " images labelled ("
        << outcome.pages << " labels printed), " << outcome.failed << " could not be read\n";
  if (outcome.interrupted) return kLabelInterrupted;
  // The sum falls short when the job stopped before some images, or did not end well, which leaves
  // labelled at 0: of 3 images, 1 failed and 0 labelled give 1 < 3.
  return outcome.failed > 0 || !outcome.printError.empty() || outcome.labelled + outcome.failed < options.images.size()
             ? kBatchSomeFailed
             : kBatchAllDone;
}

int labelImages(const std::vector<std::string>& arguments, const BatchHost& host, const LabelRun& run,
                std::ostream& out, std::ostream& err) {
  const platform::OptionTable& table = labelOptionTable();
  const platform::ParsedOptions parsed = platform::parseOptions(table, arguments);
  if (const auto answer = platform::answerWithoutRunning(table, parsed, out, err)) return *answer;
  LabelOptions options;
  std::string problem;
  if (!readLabelOptions(parsed, options, problem)) return platform::usageError(table, problem, err);

  platform::PortMap ports;
  PortTargets targets;
  if (!openLabelPorts(options, host, run, ports, targets, problem)) return platform::usageError(table, problem, err);
  LabelProgress progress(err, run.errIsTerminal, run.terminalColumns, options.quiet, options.images.size());
  // The callback holds progress by reference, so progress is declared first and outlives the
  // printer.
  BatchPrinter printer(run.environment, host.clock, host.files, ports, run.interrupt,
                       [&](bool waiting) { progress.note(waiting ? "waiting for the printer" : ""); });
  if (const std::string settingsProblem = printer.loadSettings(options.print); !settingsProblem.empty())
    progress.line("qlb label: settings file: " + settingsProblem);
  // Ports are numbered from 1 but both arrays from 0, so port 2 is found at index 1.
  const auto port = static_cast<std::size_t>(printer.settings().port);
  const std::string portName(platform::kPortNames[port - 1]);
  if (!run.rendersDocuments && documentTarget(targets[port - 1]))
    return platform::usageError(table, "this build renders no .pdf or .png port (" + portName + ")", err);
  // The job is appended to its port's file: never to an image it reads.
  for (const std::string& image : options.images)
    if (platform::posix::sameFile(targets[port - 1], image))
      return platform::usageError(
          table, "the " + portName + " target " + printablePath(targets[port - 1]) + " is one of the images", err);
  if (run.printerChosen) run.printerChosen(printer.settings().printer);

  const LabelJobOutcome outcome = printLabelJob(options, host, run, printer, progress);
  // printLabelJob has ended the job by now and the ports are still in scope, as jobEnded requires.
  const std::string portErrors = run.jobEnded ? run.jobEnded() : std::string();
  return reportLabelJob(outcome, options, std::string(platform::kPortNames[port - 1]), targets[port - 1], portErrors,
                        err);
}

}  // namespace

int runLabel(const std::vector<std::string>& arguments, const BatchHost& host, const LabelRun& run,
             std::ostream& out, std::ostream& err) {
  try {
    return labelImages(arguments, host, run, out, err);
  } catch (const std::exception& error) {
    err << "qlb label: " << failureText(error) << "\n";
    return kBatchSomeFailed;
  }
}

}  // namespace commands
