#include "commands/catalog_command.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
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
  std::unique_ptr<BatchSession> session;  // none when the read failed
  std::string error;
  bool lacked = false;  // short of open files or memory
};

// Reads one image, on a worker; a lack of memory fails this image alone.
ReadImage readImage(const BatchHost& host, const settings::Settings& settings, const std::string& image) {
  ReadImage result;
  try {
    result.session = std::make_unique<BatchSession>(host, settings);
    if (!result.session->read(image, false)) {
      result.error = result.session->error();
      result.lacked = result.session->lackedResources();
      result.session.reset();
    }
  } catch (const std::bad_alloc&) {
    result.session.reset();  // gives back what the read took
    result.error = memoryFullText(image);
    result.lacked = true;
  }
  return result;
}

// The entries of a catalogue, every directory's included.
std::size_t entryCount(const catalog::FileEntry& directory) {
  std::size_t count = directory.children.size();
  for (const auto& entry : directory.children) count += entryCount(*entry);
  return count;
}

// Whether bytes more memory can be had now.
bool memoryFor(std::size_t bytes) {
  void* volatile probe = std::malloc(bytes);
  const bool had = probe != nullptr;
  std::free(probe);
  return had;
}

// The JSON writer builds a disk's document whole before writing it, and
// cannot give up cleanly once memory runs out while it does: a catalogue
// that leaves no room for its document is reported as one that did not fit.
constexpr std::size_t kJsonBytesPerEntry = 1024;

// The bytes of address space the process has mapped now (none when that
// cannot be told).
rlim_t mappedBytes() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return statm ? pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// The descriptors the process has open now (3 when that cannot be told).
std::size_t openDescriptors() {
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
       entry.increment(error))
    ++count;
  return error || count == 0 ? 3 : count;
}

constexpr std::array<platform::OptionSpec, 4> kCatalogOptions = {{
    {"--json", "", "one JSON document with an array of disks (the default)"},
    {"--csv", "", "CSV with a header row and one row per entry"},
    {"-o,--output", "FILE", "write to FILE (- or none: standard output)"},
    {"--jobs,-j", "N", "read with up to N threads (default: one per core; fewer under tight limits)"},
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

unsigned workersThatFit(unsigned wanted) {
  rlimit space{};
  if (::getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return wanted;
  // Each thread's own malloc arena would reserve 64 MB of address space
  // that is never used: under the limit the threads share one.
  ::mallopt(M_ARENA_MAX, 1);
  // A worker's thread takes a stack of the stack limit's size (2 MB without
  // one), and its image in work and those waiting take memory besides; some
  // is kept for the calling thread's own output.
  constexpr rlim_t kMiB = 1 << 20;
  constexpr rlim_t kWork = 8 * kMiB;
  constexpr rlim_t kKept = 16 * kMiB;
  rlimit stack{};
  const rlim_t stackBytes =
      ::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY ? stack.rlim_cur : 2 * kMiB;
  const rlim_t used = mappedBytes() + kKept;
  const rlim_t room = space.rlim_cur > used ? space.rlim_cur - used : 0;
  return static_cast<unsigned>(std::clamp<rlim_t>(room / (stackBytes + kWork), 1, std::max(wanted, 1u)));
}

unsigned parseJobs(std::string_view value) {
  unsigned jobs = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  if (error != std::errc() || end != value.data() + value.size() || jobs < 1 || jobs > 1024) return 0;
  return jobs;
}

unsigned defaultJobs() {
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  // An image in work holds a descriptor or two (the image, then its
  // comments file); the run keeps a few of its own (the output, the printer
  // port, the settings file), so the workers stay within the open-files
  // limit whatever it is.
  constexpr rlim_t kPerWorker = 2;
  constexpr rlim_t kKept = 8;
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    const rlim_t used = openDescriptors() + kKept;
    const rlim_t spare = files.rlim_cur > used ? files.rlim_cur - used : 0;
    jobs = static_cast<unsigned>(std::clamp<rlim_t>(spare / kPerWorker, 1, jobs));
  }
  return jobs;
}

namespace {

int catalogue(const std::vector<std::string>& arguments, const BatchHost& host, std::ostream& out,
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
  std::size_t delivered = 0;
  writer->begin();
  try {
    runInOrder<ReadImage>(
        images.size(), workersThatFit(options.jobs),
        [&](std::size_t item) { return readImage(host, settings, images[item]); },
        [&](std::size_t item, ReadImage& result) {
          const std::string where = "qlb catalog: " + printablePath(images[item]) + ": ";
          if (result.session && options.format == CatalogFormat::Json &&
              !memoryFor(entryCount(result.session->catalog().root) * kJsonBytesPerEntry)) {
            result.session.reset();
            result.error = memoryFullText(images[item]);
          }
          if (!result.session) {
            err << where << result.error << "\n";
            ++failed;
          } else {
            if (!result.session->warning().empty()) err << where << result.session->warning() << "\n";
            writer->disk(images[item], result.session->catalog());
          }
          ++delivered;
        },
        [] { return false; }, [](const ReadImage& result) { return result.lacked; });
  } catch (const std::exception& error) {
    err << "qlb catalog: " << failureText(error) << "; after " << delivered << " of " << images.size() << " images, ";
    if (outputPath.empty())
      err << "the document on standard output is unfinished\n";
    else
      err << printablePath(outputPath) << " is left as it was\n";
    return kBatchSomeFailed;
  }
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

}  // namespace

int runCatalog(const std::vector<std::string>& arguments, const BatchHost& host, std::ostream& out,
               std::ostream& err) {
  try {
    return catalogue(arguments, host, out, err);
  } catch (const std::exception& error) {
    err << "qlb catalog: " << failureText(error) << "\n";
    return kBatchSomeFailed;
  }
}

}  // namespace commands
