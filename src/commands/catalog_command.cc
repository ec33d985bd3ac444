#include "commands/catalog_command.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "commands/catalog_export.h"
#include "commands/ordered_batch.h"

namespace commands {
namespace {

// What reading one image gave: its session (the catalogue) or its failure.
struct ReadImage {
  std::unique_ptr<BatchSession> session;
  bool ok = false;
};

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

std::string catalogUsage() { return "usage: qlb catalog [--json|--csv] [-o FILE] [--jobs N] IMAGE...\n"; }

std::string printablePath(std::string_view path) {
  bool valid = true;
  std::string out;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (byte >= 0x80) {
      // Keep a well-formed UTF-8 sequence whole; escape a stray byte.
      std::string_view rest = path.substr(i, 4);
      std::size_t length = 1;
      while (length < rest.size() && (static_cast<unsigned char>(rest[length]) & 0xC0) == 0x80) ++length;
      const std::string_view sequence = rest.substr(0, length);
      utf8FromHostBytes(sequence, valid);
      if (valid) {
        out += sequence;
        i += length - 1;
        continue;
      }
    }
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F || byte >= 0x80) {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0x0F];
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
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
  std::optional<CatalogFormat> format;
  std::string outputPath;
  unsigned jobs = defaultJobs();
  std::vector<std::string> images;
  auto usage = [&](const std::string& problem) {
    err << "qlb catalog: " << problem << "\n" << catalogUsage();
    return kBatchUsageError;
  };

  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      images.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--json" || argument == "--csv") {
      const CatalogFormat chosen = argument == "--json" ? CatalogFormat::Json : CatalogFormat::Csv;
      if (format && *format != chosen) return usage("--json and --csv exclude each other");
      format = chosen;
    } else if (argument == "-o" || argument == "--output" || argument == "--jobs" || argument == "-j") {
      if (i + 1 >= arguments.size()) return usage("missing value after '" + argument + "'");
      const std::string& value = arguments[++i];
      if (argument == "--jobs" || argument == "-j") {
        jobs = parseJobs(value);
        if (jobs == 0) return usage("bad number of jobs '" + value + "' (1 to 1024)");
      } else {
        if (value.empty()) return usage("empty output file name");
        outputPath = value;
      }
    } else if (argument == "--help") {
      out << catalogUsage()
          << "\nWrites the catalogue of each IMAGE (a FAT image, a floppy device or a\n"
             "directory): volume label, bytes used and free, file count and every entry\n"
             "(path, name, extension, size, date and time, attributes) in disk order.\n"
             "  --json     one JSON document with an array of disks (the default)\n"
             "  --csv      CSV with a header row and one row per entry\n"
             "  -o FILE    write to FILE instead of standard output\n"
             "  --jobs N   read with N threads (default: one per core)\n"
             "An image that cannot be read is reported and left out; the exit status\n"
             "is 0 when all were catalogued, 1 when some were not, 2 for a usage error.\n";
      return kBatchAllDone;
    } else {
      return usage("unknown option '" + argument + "'");
    }
  }
  if (images.empty()) return usage("no image given");
  for (const std::string& image : images)
    if (!outputPath.empty() && sameFile(outputPath, image))
      return usage("the output file " + printablePath(outputPath) + " is one of the images");

  std::ofstream file;
  std::ostream* target = &out;
  if (!outputPath.empty()) {
    file.open(outputPath, std::ios::binary | std::ios::trunc);
    if (!file) {
      err << "qlb catalog: cannot write " << printablePath(outputPath) << "\n";
      return kBatchSomeFailed;
    }
    target = &file;
  }

  const std::unique_ptr<CatalogWriter> writer = makeCatalogWriter(format.value_or(CatalogFormat::Json), *target);
  const settings::Settings settings;
  std::size_t failed = 0;
  writer->begin();
  runInOrder<ReadImage>(
      images.size(), jobs,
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
  if (!*target) {
    err << "qlb catalog: writing " << (outputPath.empty() ? std::string("the output") : printablePath(outputPath))
        << " failed\n";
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
