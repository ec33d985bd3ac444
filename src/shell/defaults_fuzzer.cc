// libFuzzer target for the defaults-file loader: the input is the whole
// content of qlb.def. Each run writes it to a real file, runs loadDefaults
// over the test platform (the message boxes drawn and answered), and checks
// that the file was taken over whole exactly when it is valid, refused whole
// with the message otherwise, and that nothing out of range was taken. A
// file taken over is saved again and must come back as the same bytes with
// lists 5, 6 and 7 at 1, the unused areas zero.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target defaults_fuzzer
//   mkdir -p build-fuzz/defaults_corpus
//   build-fuzz/src/shell/defaults_fuzzer -max_total_time=600 -timeout=5 \
//       build-fuzz/defaults_corpus src/shell/defaults_fuzz_seeds
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/temp_directory.h"
#include "shell/defaults_test_support.h"

namespace {

namespace format = settings::defaults_format;
using shell::testing::DefaultsRig;
using shell::testing::FakeCodes;
using shell::testing::kItemCounts;

// Every save syncs its file and directory; on a memory file system that
// costs nothing, so the directory goes there unless TMPDIR says otherwise.
const platform::testing::TempDirectory& directory() {
  static const platform::testing::TempDirectory made = [] {
    if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 0);
    return platform::testing::TempDirectory();
  }();
  return made;
}

void check(bool holds) {
  if (!holds) __builtin_trap();
}

// Written from the layout, apart from the loader's code.
bool validFile(const std::uint8_t* data, std::size_t size) {
  if (size != format::kFileBytes || data[0] != 1) return false;
  for (std::size_t list = 1; list <= 17; ++list)
    if (data[list] < 1 || data[list] > kItemCounts[list - 1]) return false;
  for (std::size_t offset = 18; offset <= 32; ++offset)
    if (data[offset] != 0) return false;
  for (std::size_t offset = 33; offset <= 37; ++offset)
    if (data[offset] > 2) return false;
  return data[12] != 1 || data[38] != FakeCodes::kMalformedMark;
}

std::vector<std::uint8_t> readBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string program = directory().file("qlb");
  const std::string defaults = program + ".def";
  {
    std::ofstream out(defaults, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  DefaultsRig rig;
  rig.programPath = program;
  const auto before = rig.choices.choices;
  rig.defaults.loadDefaults();

  check(!rig.messageBox.errorShown);
  for (std::size_t i = 0; i < format::kListCount; ++i)
    check(rig.choices.choices[i] >= 1 && rig.choices.choices[i] <= kItemCounts[i]);
  for (const std::uint8_t drive : rig.driveDiskSizes) check(drive <= 2);
  check(rig.colors.colorSetChoice() >= 1 && rig.colors.colorSetChoice() <= 5);

  if (!validFile(data, size)) {
    check(rig.choices.choices == before);
    check(rig.messages.texts == std::vector<std::string>{"Invalid Default File -- Using standard defaults"});
    return 0;
  }
  check(rig.messages.texts.empty());
  for (std::size_t list = 1; list <= 17; ++list) {
    const bool forced = list == 5 || list == 6 || list == 7;
    check(rig.choices.choices[list - 1] == (forced ? 1 : data[list]));
  }
  check(rig.colors.colorSetChoice() == data[16]);
  check(rig.screen.state().snowCheck == (data[17] == 2));

  rig.defaults.saveDefaults();
  check(rig.messages.texts.empty());
  std::vector<std::uint8_t> expected(data, data + size);
  expected[5] = expected[6] = expected[7] = 1;
  std::fill(expected.begin() + 294, expected.end(), 0);
  if (data[12] != 1) std::fill(expected.begin() + 38, expected.begin() + 294, 0);
  check(readBack(defaults) == expected);
  return 0;
}
