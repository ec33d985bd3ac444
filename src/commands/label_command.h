// qlb label [OPTIONS] IMAGE...
// The labels of many images, read in parallel and composed with the
// settings in force, printed in one job in the order given; no screen.
// The options are label_options', the job label_job's, what it tells
// while it runs label_progress'.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/batch_session.h"
#include "platform/environment.h"
#include "platform/printer_port.h"

namespace commands {

// What the subcommand prints through and how it reports.
struct LabelRun {
  // The process's environment (the program's own file, the settings file,
  // the port variables) and the ports: openPort(number, target) makes one.
  platform::Environment& environment;
  // The value of an environment variable (QLB_LPT1 and so on), or none.
  std::function<std::optional<std::string>(std::string_view)> variable;
  std::function<std::unique_ptr<platform::PrinterPort>(int number, const std::string& target)> openPort;
  // Set by SIGINT: the job stops cleanly at the next byte.
  const std::atomic<bool>& interrupt;
  // Whether openPort renders a target ending in .pdf or .png (the virtual
  // printer: one document for the whole job). When it does not, such a
  // target is refused rather than filled with printer bytes.
  bool rendersDocuments = false;
  // Whether err is a terminal (a progress bar) and how wide it is.
  bool errIsTerminal = false;
  int terminalColumns = 80;
  // Told the printer model the job prints with, once the settings are
  // loaded and before the first byte (a rendering port draws its codes).
  std::function<void(std::uint8_t printer)> printerChosen;
  // Called once the job has ended, while the ports openPort made still
  // exist: what they could not do that only they can tell (a rendering
  // port's own errors), one line each, or empty.
  std::function<std::string()> jobEnded;
};

inline constexpr int kLabelInterrupted = 130;

// Runs the subcommand over arguments (those after "label"). An image counts
// as labelled once the port has taken its labels, which the end of the job
// tells: a job that could not end (a document that could not be rendered)
// labelled none, and what the port said is reported with its target and the
// image whose label it was about. Answers 0 when every image was labelled,
// 1 when some could not be read or a printer error ended or failed the job,
// 2 for a usage error (among them a target of the port the job prints on
// that is one of the images, refused before anything is printed), 130 when
// interrupted.
int runLabel(const std::vector<std::string>& arguments, const BatchHost& host, const LabelRun& run,
             std::ostream& out, std::ostream& err);

}  // namespace commands
