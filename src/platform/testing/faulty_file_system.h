// A FileSystem that forwards every call to a real one, and on a test's word
// makes chosen calls fail: the next open, create, read, write, seek, end test,
// flush, close, rename or remove answers a given code, or writes come back
// short as on a full disk. A replacement counts as those calls: its begin as
// a create, its writes as writes, its commit as a flush, a close and a
// rename in turn.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform::testing {

enum class FileCall { Open, Create, Read, Write, Seek, AtEnd, Close, Flush, Rename, Remove };

class FaultyFileSystem final : public FileSystem {
 public:
  // real must outlive this file system and every file opened through it.
  explicit FaultyFileSystem(FileSystem& real) : real_(real), state_(std::make_shared<State>()) {}

  // The next count calls of that kind answer code. A failed open or create
  // reaches nothing; a failed read, write, seek, end test or flush does not
  // reach the real file (nothing is read or written); a failed close still
  // closes the real file, so nothing leaks, and then answers code; a failed
  // rename or remove changes nothing. Resolving links never fails. A
  // replacement's commit that meets a flush, close or rename fault abandons
  // the real replacement (the old file stays) and answers the code.
  void failNext(FileCall call, int code, int count = 1) {
    auto& fault = state_->faults[index(call)];
    fault.code = code;
    fault.remaining = count;
  }

  // From now on all writes together store at most bytes more; beyond that a
  // write stores what still fits and answers 0 with the shorter count.
  void setDiskSpace(std::size_t bytes) { state_->spaceLeft = bytes; }

  void clearFaults() {
    state_->faults = {};
    state_->spaceLeft = std::numeric_limits<std::size_t>::max();
  }

  // How many calls of that kind were made, failed ones included.
  int calls(FileCall call) const { return state_->calls[index(call)]; }
  // The host paths passed to open, create, rename (its target) and remove, in order.
  const std::vector<std::string>& openedPaths() const { return state_->paths; }

  std::unique_ptr<File> open(const std::string& hostPath, FileAccess access, int& result) override {
    state_->paths.push_back(hostPath);
    if (state_->fails(FileCall::Open, result)) return nullptr;
    auto file = real_.open(hostPath, access, result);
    return file == nullptr ? nullptr : std::make_unique<FaultyFile>(std::move(file), state_);
  }

  std::unique_ptr<File> create(const std::string& hostPath, int& result) override {
    state_->paths.push_back(hostPath);
    if (state_->fails(FileCall::Create, result)) return nullptr;
    auto file = real_.create(hostPath, result);
    return file == nullptr ? nullptr : std::make_unique<FaultyFile>(std::move(file), state_);
  }

  std::unique_ptr<ReplacementFile> replace(const std::string& hostPath, int& result) override {
    state_->paths.push_back(hostPath);
    if (state_->fails(FileCall::Create, result)) return nullptr;
    auto file = real_.replace(hostPath, result);
    return file == nullptr ? nullptr : std::make_unique<FaultyReplacement>(std::move(file), state_);
  }

  int rename(const std::string& from, const std::string& to) override {
    state_->paths.push_back(to);
    int result = 0;
    if (state_->fails(FileCall::Rename, result)) return result;
    return real_.rename(from, to);
  }

  int remove(const std::string& hostPath) override {
    state_->paths.push_back(hostPath);
    int result = 0;
    if (state_->fails(FileCall::Remove, result)) return result;
    return real_.remove(hostPath);
  }

  std::string resolveLinks(const std::string& hostPath) override { return real_.resolveLinks(hostPath); }
  bool directoryWritable(const std::string& hostPath) override { return real_.directoryWritable(hostPath); }
  int makeDirectories(const std::string& hostPath) override { return real_.makeDirectories(hostPath); }

 private:
  static constexpr std::size_t kCalls = 10;
  static std::size_t index(FileCall call) { return static_cast<std::size_t>(call); }

  struct Fault {
    int code = 0;
    int remaining = 0;
  };

  struct State {
    std::array<Fault, kCalls> faults{};
    std::array<int, kCalls> calls{};
    std::size_t spaceLeft = std::numeric_limits<std::size_t>::max();
    std::vector<std::string> paths;

    // Counts the call; true, with result set, when it is to fail.
    bool fails(FileCall call, int& result) {
      ++calls[index(call)];
      Fault& fault = faults[index(call)];
      if (fault.remaining <= 0) return false;
      --fault.remaining;
      result = fault.code;
      return true;
    }

    // A write through real, short when the space left runs out.
    int write(File& real, std::span<const std::uint8_t> bytes, std::size_t& count) {
      int result = 0;
      count = 0;
      if (fails(FileCall::Write, result)) return result;
      const std::size_t fits = std::min(bytes.size(), spaceLeft);
      result = real.write(bytes.first(fits), count);
      if (spaceLeft != std::numeric_limits<std::size_t>::max()) spaceLeft -= count;
      return result;
    }
  };

  class FaultyFile final : public File {
   public:
    FaultyFile(std::unique_ptr<File> real, std::shared_ptr<State> state)
        : real_(std::move(real)), state_(std::move(state)) {}

    int read(std::span<std::uint8_t> buffer, std::size_t& count) override {
      int result = 0;
      count = 0;
      if (state_->fails(FileCall::Read, result)) return result;
      return real_->read(buffer, count);
    }
    int write(std::span<const std::uint8_t> bytes, std::size_t& count) override {
      return state_->write(*real_, bytes, count);
    }
    int seek(std::uint64_t position) override {
      int result = 0;
      if (state_->fails(FileCall::Seek, result)) return result;
      return real_->seek(position);
    }
    int atEnd(bool& end) override {
      int result = 0;
      if (state_->fails(FileCall::AtEnd, result)) return result;
      return real_->atEnd(end);
    }
    int flush() override {
      int result = 0;
      if (state_->fails(FileCall::Flush, result)) return result;
      return real_->flush();
    }
    int close() override {
      int result = 0;
      const bool failing = state_->fails(FileCall::Close, result);
      const int real = real_->close();
      return failing ? result : real;
    }

   private:
    std::unique_ptr<File> real_;
    std::shared_ptr<State> state_;
  };

  class FaultyReplacement final : public ReplacementFile {
   public:
    FaultyReplacement(std::unique_ptr<ReplacementFile> real, std::shared_ptr<State> state)
        : real_(std::move(real)), state_(std::move(state)) {}

    int read(std::span<std::uint8_t> buffer, std::size_t& count) override { return real_->read(buffer, count); }
    int write(std::span<const std::uint8_t> bytes, std::size_t& count) override {
      return state_->write(*real_, bytes, count);
    }
    int seek(std::uint64_t position) override { return real_->seek(position); }
    int atEnd(bool& end) override { return real_->atEnd(end); }
    int flush() override { return real_->flush(); }
    int close() override { return real_->close(); }
    int commit() override {
      int result = 0;
      for (const FileCall step : {FileCall::Flush, FileCall::Close, FileCall::Rename}) {
        if (state_->fails(step, result)) {
          real_->abandon();
          return result;
        }
      }
      return real_->commit();
    }
    void abandon() override { real_->abandon(); }

   private:
    std::unique_ptr<ReplacementFile> real_;
    std::shared_ptr<State> state_;
  };

  FileSystem& real_;
  std::shared_ptr<State> state_;
};

}  // namespace platform::testing
