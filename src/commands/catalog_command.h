// qlb catalog [--json|--csv] [-o FILE] [--jobs N] IMAGE...
// (the options in one table, read as platform/command_line_options reads all)
// The catalogue of every image, exported as JSON or CSV, with no screen.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/batch_session.h"
#include "platform/command_line_options.h"
#include "platform/printable_text.h"

namespace commands {

inline constexpr int kBatchAllDone = 0;
inline constexpr int kBatchSomeFailed = 1;
inline constexpr int kBatchUsageError = 2;

const platform::OptionTable& catalogOptionTable();

// Runs the subcommand over arguments (those after "catalog"). The document
// goes to out, or to the file -o names ("-": out; created or truncated once
// the arguments are good; never one of the images nor inside a directory
// given as one, and standard output never one of them). Each image that cannot be
// read is reported on err as "qlb catalog: PATH: REASON" and left out.
// Answers 0 when every image was catalogued, 1 when some were not (or the
// output could not be written), 2 for a usage error (with the usage on err).
int runCatalog(const std::vector<std::string>& arguments, const BatchHost& host, std::ostream& out,
               std::ostream& err);

// The path as one line of a message (control characters, stray bytes and
// a backslash escaped), as platform/printable_text writes it.
using platform::printablePath;

// Whether the IMAGE operands of a command can be read: false, with problem
// set, when none is given or one is "-" (an image is read at random, and
// standard input once, front to back).
bool imagesReadable(const std::vector<std::string>& images, std::string& problem);

// --jobs N: the number of worker threads, 1 to 1024; 0 when value is no such number.
unsigned parseJobs(std::string_view value);
// The default number of workers: the machine's cores, fewer when the
// open-files limit leaves too few descriptors for that many.
unsigned defaultJobs();
// How many of wanted workers (at least 1) the address-space limit leaves
// room for, with their stacks and the images they hold; under that limit
// their threads are made to share one memory arena.
unsigned workersThatFit(unsigned wanted);

}  // namespace commands
