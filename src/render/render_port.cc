#include "render/render_port.h"

#include <sstream>

namespace render {
namespace {

// A job bigger than this is not kept (rendering refuses it anyway).
constexpr std::size_t kMaxJobBytes = 64u << 20;

bool endsWithNoCase(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

}  // namespace

bool isRenderTarget(const std::string& target) {
  if (target.empty() || target[0] == '|') return false;
  return endsWithNoCase(target, ".pdf") || endsWithNoCase(target, ".png");
}

void RenderPort::startJob() {
  bytes_.clear();
  starts_.clear();
  inJob_ = true;
}

std::uint8_t RenderPort::print(std::uint8_t byte) {
  // Bytes sent outside a job (none of the print jobs do) start one.
  if (!inJob_) startJob();
  if (bytes_.size() < kMaxJobBytes) bytes_.push_back(byte);
  return platform::printer_status::kReady;
}

std::uint8_t RenderPort::receive(std::uint8_t& character) {
  character = 0;
  return platform::line_status::kTimeOut;
}

std::uint8_t RenderPort::send(std::uint8_t byte) {
  print(byte);
  return platform::line_status::kTransmitterEmpty;
}

bool RenderPort::endJob() {
  if (!inJob_) return true;
  inJob_ = false;
  if (bytes_.empty()) return true;
  std::ostringstream messages;
  const int codeSet = codeSet_ ? codeSet_() : -1;
  // A PNG of a label sheet at 150 dots per inch is clear enough to look at.
  const bool written = renderStream(bytes_, starts_, codeSet, setup_, target_, 150, messages);
  if (!written) errors_ += messages.str();
  bytes_.clear();
  starts_.clear();
  return written;
}

}  // namespace render
