// The job of "qlb label": the ports mapped as the interactive program maps
// them, and every image read, composed and printed in one job in the order
// given, the reading spread over worker threads.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "commands/batch_printer.h"
#include "commands/batch_session.h"
#include "commands/label_command.h"
#include "commands/label_options.h"
#include "commands/label_progress.h"
#include "platform/command_line.h"
#include "platform/printer_port.h"

namespace commands {

using PortTargets = std::array<std::string, platform::kPortNames.size()>;

// Maps every port into ports: the --port option's target, then the port
// variables, then a file of the port's name in the current directory; a
// file target the batch writes itself, any other through run.openPort.
// targets gets each port's target. False, with problem set (a usage
// error), when a mapping is wrong.
bool openLabelPorts(const LabelOptions& options, const BatchHost& host, const LabelRun& run,
                    platform::PortMap& ports, PortTargets& targets, std::string& problem);

// Whether a port's target is a document of the virtual printer (.pdf, .png).
bool documentTarget(const std::string& target);

// The labels of one image, as they went to the printer in the job.
struct SentLabels {
  std::string image;
  std::size_t labels = 0;
};

// How a job went.
struct LabelJobOutcome {
  // Images whose labels reached the port, and those labels: none unless
  // the job ended well.
  std::size_t labelled = 0;
  std::size_t pages = 0;
  std::size_t failed = 0;  // images that could not be read
  std::vector<SentLabels> sent;  // in the order sent, the last perhaps only in part
  bool jobEnded = false;         // the port took the whole job
  std::string printError;  // what ended the job early or failed at its end; empty when nothing did
  std::string printErrorImage;  // the image whose label was printing then
  bool interrupted = false;
};

// Prints the labels of options.images through printer, whose settings are
// loaded, as one job: each image that cannot be read (one that did not fit
// in memory too), each warning and each comments file that cannot be
// restored reported on progress as it comes; the job stops at a printer
// error or an interrupt. An image that could not be opened for too many
// files open is read again once fewer are.
LabelJobOutcome printLabelJob(const LabelOptions& options, const BatchHost& host, const LabelRun& run,
                              BatchPrinter& printer, LabelProgress& progress);

}  // namespace commands
