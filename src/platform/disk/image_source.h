// Where a FAT image's bytes come from: a host file or block device, or a byte
// buffer in memory (tests and the fuzzer).
//
// Result codes are DOS codes: 0 success, 150 write-protected, 152 drive not
// ready, 158 sector not found (a position past the end of the medium),
// 160 device write fault, 161 device read fault.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::disk {

class ImageSource {
 public:
  virtual ~ImageSource() = default;

  // Opens the medium (closing it first when it is open): 0, or 152 when it is
  // missing, is not a file or block device, or cannot be opened.
  virtual int open() = 0;
  virtual void close() = 0;

  // Valid after a successful open.
  virtual bool writable() const = 0;
  virtual std::uint64_t size() const = 0;

  // Reads exactly bytes.size() bytes from offset: 0, 158 when they reach past
  // the end, 161 (152 for a missing medium) when the read fails.
  virtual int read(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
  // Writes the bytes at offset: 0, 150 when the medium is read-only, 158 past
  // the end, 160 when the write fails.
  virtual int write(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // Makes written bytes durable: 0 or 160.
  virtual int flush() = 0;
};

// A host image file or block device. It is opened read-write only when its mode
// has a write bit and the open for writing succeeds, read-only otherwise (a
// permission bit does not stop root, so the mode is tested itself).
class FileImageSource final : public ImageSource {
 public:
  explicit FileImageSource(std::string hostPath);
  ~FileImageSource() override;
  FileImageSource(const FileImageSource&) = delete;
  FileImageSource& operator=(const FileImageSource&) = delete;

  int open() override;
  void close() override;
  bool writable() const override { return writable_; }
  std::uint64_t size() const override { return size_; }
  int read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
  int write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  int flush() override;

 private:
  std::string hostPath_;
  int descriptor_ = -1;
  bool writable_ = false;
  std::uint64_t size_ = 0;
};

// An image held in memory; writes change the buffer when it is writable.
class MemoryImageSource final : public ImageSource {
 public:
  explicit MemoryImageSource(std::vector<std::uint8_t> bytes, bool writable = true)
      : bytes_(std::move(bytes)), writable_(writable) {}

  int open() override { return 0; }
  void close() override {}
  bool writable() const override { return writable_; }
  std::uint64_t size() const override { return bytes_.size(); }
  int read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
  int write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  int flush() override { return 0; }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  bool writable_;
};

}  // namespace platform::disk
