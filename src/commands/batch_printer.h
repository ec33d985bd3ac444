// Printing the labels of many images in one job with no screen: the print
// engine and the label byte stream of the interactive program, over a screen
// shown nowhere. Where the interactive program would open its printer error
// dialog, the job ends with the dialog's text; a printer that keeps the
// engine waiting is reported as it happens.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "label/label_list.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/printer_port.h"
#include "settings/settings.h"

namespace commands {

// Where the labels of a batch go, in the order of the images.
class LabelSink {
 public:
  virtual ~LabelSink() = default;
  // Starts the one job: the port's job begins and the printer is initialised.
  virtual bool begin() = 0;
  // Sends every page of labels, indented for size; false with error() set
  // when the printer failed or the job was interrupted (the job is over).
  virtual bool printLabels(label::LabelList& labels, settings::LabelSize size) = 0;
  // Ends the job; false with error() set when not all of it went through.
  virtual bool end() = 0;
  virtual const std::string& error() const = 0;
};

// The settings a batch overrides in the settings file's.
struct PrintChoices {
  std::optional<std::uint8_t> printer;  // 1..18
  std::optional<settings::PrinterPort> port;
};

class BatchPrinter final : public LabelSink {
 public:
  // environment: the process's, to find the program's own file and its
  // settings file; ports: the port map the engine prints through; interrupt:
  // set (by a signal) to stop the job as Esc would; waiting: told a few
  // times a second while the job prints whether the printer keeps it
  // waiting. All must outlive it.
  BatchPrinter(platform::Environment& environment, platform::Clock& clock, platform::FileSystem& files,
               platform::PortMap& ports, const std::atomic<bool>& interrupt, std::function<void(bool)> waiting);
  ~BatchPrinter() override;

  // Loads the settings file as the interactive program does at start-up,
  // then puts choices over it and makes the printer's codes active. Answers
  // the text of a box the load showed (a damaged file), or empty.
  std::string loadSettings(const PrintChoices& choices);
  // The label settings in force after loadSettings.
  const settings::Settings& settings() const;

  bool begin() override;
  bool printLabels(label::LabelList& labels, settings::LabelSize size) override;
  bool end() override;
  const std::string& error() const override { return error_; }

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::string error_;
};

// The printer model named by text: its number 1..18, or a name that matches
// one model's list text, whole or in part, case ignored; none otherwise.
std::optional<std::uint8_t> printerByName(std::string_view text);

}  // namespace commands
