#include "messages/help_file.h"

#include <algorithm>

#include "messages/help_format.h"

namespace messages {

bool HelpFileReader::damaged() {
  messageBox_.showMessage(kBadFileMessage);
  return false;
}

bool HelpFileReader::open(std::string_view name, Count use) {
  file_ = dos_.openForReading(name);
  if (messageBox_.checkIoResult()) return false;
  blockStart_ = kNoBlock;
  blockBytes_ = 0;
  entryCount_ = 0;
  countUsed_ = use == Count::Used;
  position_ = 0;
  end_ = 0;
  std::array<std::uint8_t, 2> count{};
  if (!readAt(help::kEntryCountOffset, count)) return false;
  entryCount_ = help::decodeU16(count);
  if (!countUsed_) return true;
  // With no entry there is no page to show; and every entry's two offsets
  // must lie in the file, so a count the table cannot hold is damage found
  // here rather than at some later page.
  if (entryCount_ == 0) return damaged();
  std::span<const std::uint8_t> last;
  return available(help::offsetTableEnd(entryCount_) - 1, last);
}

bool HelpFileReader::close() {
  if (!file_.isOpen()) return true;
  dos_.closeFile(file_);
  return !messageBox_.checkIoResult();
}

bool HelpFileReader::seekEntry(std::uint32_t n) {
  if (countUsed_ && n >= entryCount_) return damaged();
  std::array<std::uint8_t, 8> offsets{};
  if (!readAt(help::entryOffsetPosition(n), offsets)) return false;
  const std::uint64_t start = help::decodeU32(std::span<const std::uint8_t, 4>(offsets.data(), 4));
  const std::uint64_t end = help::decodeU32(std::span<const std::uint8_t, 4>(offsets.data() + 4, 4));
  if ((countUsed_ && start < help::offsetTableEnd(entryCount_)) || end < start) return damaged();
  // The entry's last byte must be in the file (end > start here). An empty
  // entry reads nothing, wherever it stands.
  if (end > start) {
    std::span<const std::uint8_t> last;
    if (!available(end - 1, last)) return false;
  }
  position_ = start;
  end_ = end;
  return true;
}

bool HelpFileReader::readLine(std::string& line) {
  line.clear();
  while (position_ < end_) {
    std::span<const std::uint8_t> bytes;
    if (!available(position_, bytes)) return false;
    const std::size_t usable = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), end_ - position_));
    const auto from = bytes.begin();
    const auto to = from + static_cast<std::ptrdiff_t>(usable);
    const auto feed = std::find(from, to, std::uint8_t{0x0A});
    const auto taken = static_cast<std::size_t>(feed - from);
    if (line.size() < help::kLineWidth)
      line.append(from, from + static_cast<std::ptrdiff_t>(std::min(taken, help::kLineWidth - line.size())));
    position_ += taken;
    if (feed != to) {
      ++position_;  // past the line feed
      break;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool HelpFileReader::readAt(std::uint64_t p, std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    std::span<const std::uint8_t> here;
    if (!available(p, here)) return false;
    const std::size_t n = std::min(here.size(), bytes.size());
    std::copy_n(here.begin(), n, bytes.begin());
    bytes = bytes.subspan(n);
    p += n;
  }
  return true;
}

bool HelpFileReader::available(std::uint64_t p, std::span<const std::uint8_t>& bytes) {
  const std::uint64_t start = p - p % kBlockBytes;
  if (start != blockStart_) {
    blockStart_ = kNoBlock;  // until the block has been read whole
    dos_.seekFile(file_, start);
    if (messageBox_.checkIoResult()) return false;
    blockBytes_ = dos_.readBytes(file_, block_);
    if (messageBox_.checkIoResult()) return false;
    blockStart_ = start;
  }
  const auto within = static_cast<std::size_t>(p % kBlockBytes);
  if (blockBytes_ <= within) return damaged();
  bytes = std::span<const std::uint8_t>(block_).subspan(within, blockBytes_ - within);
  return true;
}

}  // namespace messages
