#include "commands/label_command.h"

#include "commands/batch_printer.h"
#include "commands/catalog_command.h"
#include "commands/label_job.h"
#include "commands/label_options.h"
#include "commands/label_progress.h"
#include "platform/posix/file_identity.h"
#include "platform/printable_text.h"

namespace commands {
namespace {

// The end of the job on err: what ended it, and the summary unless quiet.
// Answers the exit status.
int reportLabelJob(const LabelJobOutcome& outcome, const LabelOptions& options, std::ostream& err) {
  const std::string during =
      outcome.printErrorImage.empty() ? "" : " while printing the label of " + printablePath(outcome.printErrorImage);
  if (outcome.interrupted) {
    err << "qlb label: interrupted" << during << "\n";
  } else if (!outcome.printError.empty()) {
    err << "qlb label: " << platform::printableText(outcome.printError) << during << "\n";
  }
  if (!options.quiet)
    err << "qlb label: " << outcome.labelled << " of " << options.images.size() << " images labelled ("
        << outcome.pages << " labels printed), " << outcome.failed << " could not be read\n";
  if (outcome.interrupted) return kLabelInterrupted;
  return outcome.failed > 0 || !outcome.printError.empty() ? kBatchSomeFailed : kBatchAllDone;
}

}  // namespace

int runLabel(const std::vector<std::string>& arguments, const BatchHost& host, const LabelRun& run,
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
  BatchPrinter printer(run.environment, host.clock, host.files, ports, run.interrupt,
                       [&](bool waiting) { progress.note(waiting ? "waiting for the printer" : ""); });
  if (const std::string settingsProblem = printer.loadSettings(options.print); !settingsProblem.empty())
    progress.line("qlb label: settings file: " + settingsProblem);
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
  if (run.jobEnded) run.jobEnded();
  return reportLabelJob(outcome, options, err);
}

}  // namespace commands
