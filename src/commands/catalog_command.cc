#include "commands/catalog_command.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <thread>

#include "commands/catalog_export.h"
#include "commands/ordered_batch.h"
#include "platform/command_line_options.h"
#include "platform/posix/file_identity.h"
#include "platform/posix/replacement_file.h"
#include "platform/posix/standard_streams.h"

namespace commands {
namespace {

// What reading one image gave: its session (the catalogue) or its failure.
struct ReadImage {
  std::unique_ptr<BatchSession> session;
  bool ok = false;
};

constexpr std::array<platform::OptionSpec, 4> kCatalogOptions = {{
    {"--json", "", "one JSON document with an array of disks (the default)"},
    {"--csv", "", "CSV with a header row and one row per entry"},
    {"-o,--output", "FILE", "write to FILE (- or none: standard output)"},
    {"--jobs,-j", "N", "read with N threads (default: one per core)"},
}};

constexpr platform::OptionTable kCatalogTable{
    "qlb catalog", "IMAGE...",
    "Writes the catalogue of each IMAGE (a FAT image, a floppy device or a\n"
    "directory): volume label, bytes used and free, file count and every entry\n"
    "(path, name, extension, size, date and time, attributes) in disk order.\n",
    kCatalogOptions,
    "An image that cannot be read is reported and left out; the exit status\n"
    "is 0 when all were catalogued, 1 when some were not, 2 for a usage error.\n"};

// What the options ask of a catalogue.
struct CatalogOptions {
  CatalogFormat format = CatalogFormat::Json;
  std::string outputPath;  // empty: standard output
  unsigned jobs = 0;
  std::vector<std::string> images;
};

// Reads the options parse gave. False, with problem set, when one is wrong.
bool readCatalogOptions(const platform::ParsedOptions& parsed, CatalogOptions& options, std::string& problem) {
  if (parsed.has("--json") && parsed.has("--csv")) {
    problem = "--json and --csv exclude each other";
    return false;
  }
  if (parsed.has("--csv")) options.format = CatalogFormat::Csv;
  if (const auto output = parsed.last("--output")) {
    if (output->empty()) {
      problem = "empty --output file name (- is standard output)";
      return false;
    }
    if (*output != "-") options.outputPath = *output;
  }
  options.jobs = defaultJobs();
  if (const auto jobs = parsed.last("--jobs")) {
    options.jobs = parseJobs(*jobs);
    if (options.jobs == 0) {
      problem = "bad --jobs '" + printablePath(*jobs) + "' (1 to 1024)";
      return false;
    }
  }
  if (!imagesReadable(parsed.operands, problem)) return false;
  options.images = parsed.operands;
  // The output never goes into what is read: not over an image, nor into
  // a directory read as one (where it would be catalogued half written).
  const std::string& output = options.outputPath;
  const std::string named = "the --output file " + printablePath(output);
  for (const std::string& image : options.images) {
    if (output.empty() ? platform::posix::sameFile("/dev/stdout", image) : platform::posix::sameFile(output, image))
      problem = (output.empty() ? std::string("standard output") : named) + " is one of the images";
    else if (!output.empty() && platform::posix::insideDirectory(output, image))
      problem = named + " is inside " + printablePath(image) + ", one of the images";
    if (!problem.empty()) return false;
  }
  return true;
}

}  // namespace

const platform::OptionTable& catalogOptionTable() { return kCatalogTable; }

bool imagesReadable(const std::vector<std::string>& images, std::string& problem) {
  if (images.empty()) {
    problem = "no IMAGE given";
    return false;
  }
  if (std::find(images.begin(), images.end(), "-") != images.end()) {
    problem = "'-' is no IMAGE: an image is read at random, not front to back as standard input is (a file named - "
              "is ./-)";
    return false;
  }
  return true;
}

unsigned parseJobs(std::string_view value) {
  unsigned jobs = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  if (error != std::errc() || end != value.data() + value.size() || jobs < 1 || jobs > 1024) return 0;
  return jobs;
}

unsigned defaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

int runCatalog(const std::vector<std::string>& arguments, const BatchHost& host, std::ostream& out,
               std::ostream& err) {
  const platform::ParsedOptions parsed = platform::parseOptions(kCatalogTable, arguments);
  if (const auto answer = platform::answerWithoutRunning(kCatalogTable, parsed, out, err)) return *answer;
  CatalogOptions options;
  std::string problem;
  if (!readCatalogOptions(parsed, options, problem)) return platform::usageError(kCatalogTable, problem, err);
  const std::string& outputPath = options.outputPath;
  const std::vector<std::string>& images = options.images;

  // A file is replaced whole: the old one stays until the new one is
  // complete, and stays whatever fails.
  platform::posix::FileReplacement replacement;
  platform::posix::ReplacementOutput fileBuffer(replacement);
  std::ostream file(&fileBuffer);
  std::ostream* target = &out;
  if (!outputPath.empty()) {
    if (!replacement.begin(outputPath)) {
      err << "qlb catalog: cannot write " << printablePath(outputPath) << ": " << replacement.error() << "\n";
      return kBatchSomeFailed;
    }
    target = &file;
  }

  const std::unique_ptr<CatalogWriter> writer = makeCatalogWriter(options.format, *target);
  const settings::Settings settings;
  std::size_t failed = 0;
  writer->begin();
  runInOrder<ReadImage>(
      images.size(), options.jobs,
      [&](std::size_t item) {
        ReadImage result;
        result.session = std::make_unique<BatchSession>(host, settings);
        result.ok = result.session->read(images[item], false);
        return result;
      },
      [&](std::size_t item, ReadImage& result) {
        const std::string where = "qlb catalog: " + printablePath(images[item]) + ": ";
        if (!result.ok) {
          err << where << result.session->error() << "\n";
          ++failed;
          return;
        }
        if (!result.session->warning().empty()) err << where << result.session->warning() << "\n";
        writer->disk(images[item], result.session->catalog());
      });
  writer->end();
  target->flush();
  const bool written = outputPath.empty() ? static_cast<bool>(*target) : *target && replacement.commit();
  if (!written) {
    const std::string reason = outputPath.empty() ? platform::posix::writeFailure(*target) : replacement.error();
    err << "qlb catalog: writing " << (outputPath.empty() ? std::string("the output") : printablePath(outputPath))
        << " failed" << (reason.empty() ? "" : ": " + reason) << "\n";
    return kBatchSomeFailed;
  }
  if (failed > 0) {
    err << "qlb catalog: " << images.size() - failed << " of " << images.size() << " images catalogued, " << failed
        << " failed\n";
    return kBatchSomeFailed;
  }
  return kBatchAllDone;
}

}  // namespace commands
