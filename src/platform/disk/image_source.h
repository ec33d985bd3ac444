// Where a FAT image's bytes come from: a host file or block device, or a byte
// buffer in memory (tests and the fuzzer).
//
// A medium is opened for reading only. A change (a volume label written)
// opens it for writing as well, for that change alone: beginWrite, the
// writes, endWrite. So reading never holds a writable descriptor, and a
// read-only image or a write-protected diskette reads like any other.
//
// Result codes are DOS codes: 0 success, 4 too many open files, 150
// write-protected, 152 drive not ready, 158 sector not found (a position past
// the end of the medium), 160 device write fault, 161 device read fault.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::disk {

class ImageSource {
 public:
  virtual ~ImageSource() = default;

  // Opens the medium for reading (closing it first when it is open): 0; 4
  // when the process or the system has no descriptor left; 152 when it is
  // missing, is not a file or block device, or cannot be opened.
  virtual int open() = 0;
  // Closes the medium, for writing too.
  virtual void close() = 0;

  // Valid after a successful open.
  virtual std::uint64_t size() const = 0;

  // Reads exactly bytes.size() bytes from offset: 0, 158 when they reach past
  // the end, 161 (152 for a missing medium) when the read fails.
  virtual int read(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;

  // Opens the open medium for writing until endWrite: 0 (also when it is
  // open for writing already); 150 when it cannot be written (no write
  // permission in its mode, which is tested itself as it does not stop
  // root; a read-only file system; a write-protected diskette; an open for
  // writing refused); 4 when no descriptor is left; 152 when the medium is
  // not open, is gone, or is no longer the one opened for reading (another
  // file took its path).
  virtual int beginWrite() = 0;
  // Writes the bytes at offset: 0, 150 outside beginWrite and endWrite,
  // 158 past the end, 160 when the write fails.
  virtual int write(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // Makes the written bytes durable and closes the medium for writing (it
  // stays open for reading): 0, or 160 when they may not have reached it
  // (closed all the same). 0 when it is not open for writing.
  virtual int endWrite() = 0;

  // The host's error number (errno) of the last call when it failed through
  // the host, 0 when it did not (it succeeded, or the medium's own data or
  // type refused it), so that a failure can say why in the host's words.
  virtual int hostError() const { return 0; }
};

// A host image file or block device.
class FileImageSource final : public ImageSource {
 public:
  explicit FileImageSource(std::string hostPath);
  ~FileImageSource() override;
  FileImageSource(const FileImageSource&) = delete;
  FileImageSource& operator=(const FileImageSource&) = delete;

  int open() override;
  void close() override;
  std::uint64_t size() const override { return size_; }
  int read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
  int beginWrite() override;
  int write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  int endWrite() override;
  int hostError() const override { return hostError_; }

 private:
  std::string hostPath_;
  int descriptor_ = -1;       // read-only
  int writeDescriptor_ = -1;  // write-only, between beginWrite and endWrite
  std::uint64_t device_ = 0;  // the identity of what descriptor_ reads
  std::uint64_t inode_ = 0;
  std::uint64_t size_ = 0;
  int hostError_ = 0;
};

// An image held in memory; between beginWrite and endWrite writes change the
// buffer, when it is writable.
class MemoryImageSource final : public ImageSource {
 public:
  explicit MemoryImageSource(std::vector<std::uint8_t> bytes, bool writable = true)
      : bytes_(std::move(bytes)), writable_(writable) {}

  int open() override { return 0; }
  void close() override { writing_ = false; }
  std::uint64_t size() const override { return bytes_.size(); }
  int read(std::uint64_t offset, std::span<std::uint8_t> bytes) override;
  int beginWrite() override;
  int write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  int endWrite() override {
    writing_ = false;
    return 0;
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  bool writing() const { return writing_; }

 private:
  std::vector<std::uint8_t> bytes_;
  bool writable_;
  bool writing_ = false;
};

}  // namespace platform::disk
