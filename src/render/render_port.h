// A printer port whose target is a .pdf or .png file: the virtual printer.
// It takes every byte at once (its status is always ready), keeps the job,
// and renders the whole job on the stock of the rendering settings when
// the job ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/printer_port.h"
#include "render/render_command.h"

namespace render {

// True for a target the render port serves: a name ending in ".pdf" or
// ".png" (any case) that is not a command ("|...").
bool isRenderTarget(const std::string& target);

class RenderPort final : public platform::PrinterPort {
 public:
  // target: the file (".png": one file per page, target-1.png ...);
  // setup: stock and settings. The code set of the printer in force comes
  // from codeSet when the job ends (set later with setCodeSetSource; until
  // then the Epson FX language is used).
  RenderPort(std::string target, RenderSetup setup) : target_(std::move(target)), setup_(std::move(setup)) {}

  void setCodeSetSource(std::function<int()> codeSet) { codeSet_ = std::move(codeSet); }

  void startJob() override;
  // Renders what the job sent (nothing when it sent nothing); true when the
  // file was written. Otherwise false, and errors() says why.
  bool endJob() override;
  void labelStart() override { starts_.push_back(bytes_.size()); }

  std::uint8_t status() override { return platform::printer_status::kReady; }
  std::uint8_t initialise() override { return platform::printer_status::kReady; }
  std::uint8_t print(std::uint8_t byte) override;
  std::uint8_t lineStatus() override { return platform::line_status::kTransmitterEmpty; }
  std::uint8_t receive(std::uint8_t& character) override;
  std::uint8_t send(std::uint8_t byte) override;

  // What went wrong in the renders of this run, one line each, for the
  // program to show when it gives the terminal back.
  const std::string& errors() const { return errors_; }

 private:
  std::string target_;
  RenderSetup setup_;
  std::function<int()> codeSet_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> starts_;
  bool inJob_ = false;
  std::string errors_;
};

}  // namespace render
