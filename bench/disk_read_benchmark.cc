// readDrive, which ends in composeLabel with the real composer, over images
// made with mtools at start-up (a full 1.44M diskette; a 32 MB FAT16 volume
// with 2,000 files in 100 directories; an 8000-entry directory) and over a
// host directory of 8000 entries. Each read resets the drive, so the image
// is read afresh as the program reads it.
// Beside the time per read, each image case reports the time of
// `mdir -/ -a` over the same image, run in the same process, and the ratio
// ours / mdir. Needs mtools on PATH.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "label/testing/label_rig.h"
#include "platform/disk/drive_factory.h"

namespace {

namespace fs = std::filesystem;

void run(const std::string& command) {
  const std::string line = "MTOOLS_SKIP_CHECK=1 " + command + " >/dev/null 2>&1";
  if (std::system(line.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void writeFile(const fs::path& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, 'q');
}

// A file tree on the host: dirs directories of files each, named D001 ...
// and F0001.TXT ..., bytes each, and rootFiles files beside them.
void makeTree(const fs::path& root, int rootFiles, int dirs, int files, std::size_t bytes) {
  fs::create_directories(root);
  char name[32];
  for (int f = 1; f <= rootFiles; ++f) {
    std::snprintf(name, sizeof name, "R%04d.DAT", f);
    writeFile(root / name, bytes);
  }
  for (int d = 1; d <= dirs; ++d) {
    std::snprintf(name, sizeof name, "D%03d", d);
    const fs::path dir = root / name;
    fs::create_directories(dir);
    for (int f = 1; f <= files; ++f) {
      std::snprintf(name, sizeof name, "F%04d.TXT", f);
      writeFile(dir / name, bytes);
    }
  }
}

struct Images {
  fs::path base;
  std::string full144, fat16, big, hostBig;

  Images() {
    base = fs::temp_directory_path() / ("qlb_disk_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(base);
    const std::string b = base.string();

    // 1.44M, nearly full: 20 files in the root and 8 directories of 41 files of 4 KB.
    makeTree(base / "full", 20, 8, 41, 4096);
    full144 = b + "/full144.img";
    run("mformat -C -f 1440 -i " + full144 + " ::");
    run("mlabel -i " + full144 + " ::FULL");
    run("mcopy -s -i " + full144 + " " + b + "/full/* ::/");

    // 32 MB FAT16: 100 directories of 20 files.
    makeTree(base / "fat16", 0, 100, 20, 100);
    fat16 = b + "/fat16.img";
    run("mformat -C -T 65536 -i " + fat16 + " ::");
    run("mcopy -s -i " + fat16 + " " + b + "/fat16/* ::/");

    // One directory of 8000 empty files, in an image and on the host.
    makeTree(base / "big", 0, 1, 8000, 0);
    big = b + "/big.img";
    run("mformat -C -T 65536 -i " + big + " ::");
    run("mcopy -s -i " + big + " " + b + "/big/* ::/");
    hostBig = b + "/big";
  }
  ~Images() {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
};

Images& images() {
  static Images made;
  return made;
}

// Milliseconds of one `mdir -/ -a` over image, the best of a few runs.
double mdirMs(const std::string& image) {
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run("mdir -/ -a -i " + image + " ::");
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// The reader and the composer over the test platform, with path mapped as drive A:.
struct Reader : label::testing::LabelRig {
  explicit Reader(const std::string& path) {
    tp.drives.map(1, platform::disk::openDrive(path, tp.clock));
    nameDate.fillCountryFormat(dos.countryInformation());
    reader.setLabelRebuilder(&composer);
  }
};

void readOnce(Reader& r, benchmark::State& state) {
  r.reader.readDrive(1);
  if (r.disk.fileCount == 0 || r.list.pageCount == 0) state.SkipWithError("the read found no files");
  benchmark::DoNotOptimize(r.disk.fileCount);
  benchmark::DoNotOptimize(r.list.pageCount);
}

void benchRead(benchmark::State& state, const std::string& path, bool isImage) {
  Reader r(path);
  std::chrono::duration<double, std::milli> total{};
  std::int64_t reads = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    readOnce(r, state);
    total += std::chrono::steady_clock::now() - start;
    ++reads;
  }
  const double ours = total.count() / static_cast<double>(reads);
  state.counters["files"] = r.disk.fileCount;
  state.counters["pages"] = r.list.pageCount;
  state.counters["ours_ms"] = ours;
  if (isImage) {
    const double mdir = mdirMs(path);
    state.counters["mdir_ms"] = mdir;
    state.counters["ours_per_mdir"] = ours / mdir;
  }
}

void BM_ReadFull144(benchmark::State& state) { benchRead(state, images().full144, true); }
void BM_ReadFat16With2000Files(benchmark::State& state) { benchRead(state, images().fat16, true); }
void BM_Read8000EntryDirectoryImage(benchmark::State& state) { benchRead(state, images().big, true); }
void BM_Read8000EntryDirectoryHost(benchmark::State& state) { benchRead(state, images().hostBig, false); }

BENCHMARK(BM_ReadFull144)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFat16With2000Files)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read8000EntryDirectoryImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read8000EntryDirectoryHost)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
