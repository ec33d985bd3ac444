// libFuzzer target for the help-file reader: a fuzzed file serves as both
// the help file and the instructions file, held in memory, and the viewer
// looks a topic up and pages through it with keys the input chooses.
//
// Input: byte 0 the number k of keys (taken mod 32), bytes 1..k the keys
// (each chooses from kKeys), byte k+1 the topic (from kTopics), the rest
// the file. Once the keys run out every key is Esc, so the viewer and any
// message box it shows end. Afterwards the screen, the text attribute and
// errorShown must be as before and the viewer inactive.
//
// Build and run (clang):
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQLB_FUZZ=ON
//   cmake --build build-fuzz --target help_file_fuzzer
//   mkdir -p build-fuzz/help_corpus
//   build-fuzz/src/messages/help_file_fuzzer -max_total_time=600 -timeout=5 \
//       build-fuzz/help_corpus build-fuzz/src/messages/help_seeds
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "messages/help_viewer.h"
#include "platform/testing/budget_heap.h"
#include "platform/testing/fixed_environment.h"
#include "platform/testing/grid_presenter.h"
#include "platform/testing/virtual_clock.h"
#include "ui/key_codes.h"
#include "ui/line_editor.h"

namespace {

constexpr std::array<std::uint16_t, 14> kKeys = {
    ui::kPgDn,        ui::kPgUp,        ui::kHome,        ui::kEnter,       ui::kF1,          ui::kEsc,
    ui::charKey('9'), ui::charKey('0'), ui::charKey('1'), ui::charKey('2'), ui::charKey(' '), ui::charKey('x'),
    ui::charKey('-'), ui::kF10};
constexpr std::array<std::string_view, 8> kTopics = {"RCom", "PErr", "Err", "Vol", "Nope", "", "rcom", "P"};

class ScriptKeys final : public platform::KeySource {
 public:
  explicit ScriptKeys(std::deque<std::uint16_t> keys) : keys_(std::move(keys)) {}
  // Nothing is ever typed ahead, so a message box's discarding ends at once.
  bool keyWaiting() override { return false; }
  platform::PcKey waitForKey() override {
    std::uint16_t key = ui::kEsc;
    if (!keys_.empty()) {
      key = keys_.front();
      keys_.pop_front();
    }
    return key >= 256 ? platform::PcKey{static_cast<std::uint8_t>(key - 256), 0}
                      : platform::PcKey{0, static_cast<std::uint8_t>(key)};
  }

 private:
  std::deque<std::uint16_t> keys_;
};

class MemoryFile final : public platform::File {
 public:
  explicit MemoryFile(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  int read(std::span<std::uint8_t> buffer, std::size_t& count) override {
    if (closed_) return 6;
    const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(position_, bytes_.size()));
    count = std::min(buffer.size(), bytes_.size() - from);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(from), count, buffer.begin());
    position_ += count;
    return 0;
  }
  int write(std::span<const std::uint8_t>, std::size_t& count) override {
    count = 0;
    return 5;
  }
  int seek(std::uint64_t position) override {
    if (closed_) return 6;
    position_ = position;
    return 0;
  }
  int atEnd(bool& end) override {
    end = position_ >= bytes_.size();
    return closed_ ? 6 : 0;
  }
  int flush() override { return closed_ ? 6 : 0; }
  int close() override {
    if (closed_) __builtin_trap();  // closed twice
    closed_ = true;
    return 0;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::uint64_t position_ = 0;
  bool closed_ = false;
};

class MemoryFiles final : public platform::FileSystem {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::unique_ptr<platform::File> open(const std::string& hostPath, platform::FileAccess, int& result) override {
    const auto found = files.find(hostPath);
    if (found == files.end()) {
      result = 2;
      return nullptr;
    }
    result = 0;
    return std::make_unique<MemoryFile>(found->second);
  }
  std::unique_ptr<platform::File> create(const std::string&, int& result) override {
    result = 5;
    return nullptr;
  }
  // The viewer only reads.
  int rename(const std::string&, const std::string&) override { return 5; }
  int remove(const std::string&) override { return 5; }
  std::string resolveLinks(const std::string& hostPath) override { return hostPath; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t keyCount = data[0] % 32;
  if (size < keyCount + 2) return 0;
  std::deque<std::uint16_t> keys;
  for (std::size_t i = 1; i <= keyCount; ++i) keys.push_back(kKeys[data[i] % kKeys.size()]);
  const std::string_view topic = kTopics[data[keyCount + 1] % kTopics.size()];
  const std::vector<std::uint8_t> file(data + keyCount + 2, data + size);

  platform::testing::GridPresenter presenter;
  platform::testing::VirtualClock clock;
  ScriptKeys keySource(std::move(keys));
  platform::testing::FixedEnvironment environment;
  platform::testing::BudgetHeap heap;
  MemoryFiles files;
  files.files["/mem/qlb.hlp"] = file;
  files.files["/mem/qlb.ins"] = file;
  platform::DriveMap drives;
  platform::DosServices dos(environment, clock, files, drives);
  platform::Screen screen(presenter, keySource, clock, heap);
  ui::Keyboard keyboard(screen);
  ui::LineEditor editor(screen, keyboard);
  const ui::ColorSet colors = ui::colorSets[2];
  messages::MessageBox box(screen, keyboard, dos, colors);
  messages::HelpViewer viewer(screen, keyboard, editor, dos, box, colors);
  box.setHelpOpener(&viewer);
  viewer.setProgramPath("/mem/qlb");

  for (int row = 1; row <= platform::kScreenRows; ++row) screen.fastWrite(std::string(80, 'o'), row, 1, 0x1E);
  screen.state().textAttr = 0x2C;
  const platform::CellGrid before = screen.image().cells;

  viewer.showHelp(topic);

  if (viewer.helpActive() || box.errorShown || screen.state().textAttr != 0x2C) __builtin_trap();
  if (!(screen.image().cells == before)) __builtin_trap();
  if (heap.used() != 0) __builtin_trap();
  if (dos.takeIoResult() != 0) __builtin_trap();  // every result was taken and shown
  return 0;
}
