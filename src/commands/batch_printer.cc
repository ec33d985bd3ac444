#include "commands/batch_printer.h"

#include <chrono>

#include "catalog/disk_catalog.h"
#include "catalog/disk_reader.h"
#include "catalog/name_date_text.h"
#include "messages/message_box.h"
#include "messages/pick_list_messages.h"
#include "platform/dos_services.h"
#include "platform/drives.h"
#include "platform/heap.h"
#include "platform/presenter.h"
#include "platform/screen.h"
#include "platform/text_routines.h"
#include "printing/label_printer.h"
#include "printing/print_engine.h"
#include "printing/printer_codes.h"
#include "shell/defaults_file.h"
#include "shell/defaults_seams.h"
#include "shell/pick_list_settings.h"
#include "ui/current_colors.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/pick_list.h"
#include "ui/pick_list_data.h"

namespace commands {
namespace {

constexpr int kPrintWindowFirstRow = 19;
constexpr int kPrintWindowLastRow = 24;

// Shown nowhere; tells whether the print window says the printer keeps
// the job waiting, a few times a second while the engine looks at the
// keyboard (so the one told can keep its clock running).
class WaitWatch final : public platform::Presenter {
 public:
  explicit WaitWatch(std::function<void(bool)> told) : told_(std::move(told)) {}
  bool monochrome() const override { return false; }
  std::uint8_t initialAttribute() const override { return 0x07; }
  void bell() override {}
  void present(const platform::ScreenImage& image) override {
    // The engine looks at the keyboard before every byte (and every 5 ms
    // while it waits); the window is read a few times a second, which is
    // soon enough for a note, and the clock only every 32nd look.
    if (++looks_ % 32 != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < std::chrono::milliseconds(50)) return;
    lastLook_ = now;
    bool shown = false;
    for (int row = kPrintWindowFirstRow; row <= kPrintWindowLastRow && !shown; ++row) {
      std::string text(platform::kScreenColumns, ' ');
      for (int column = 1; column <= platform::kScreenColumns; ++column)
        text[static_cast<std::size_t>(column - 1)] = static_cast<char>(image.cells.at(row, column).character);
      shown = text.find(printing::kWaitingText) != std::string::npos;
    }
    if (told_) told_(shown);
  }

 private:
  std::function<void(bool)> told_;
  std::chrono::steady_clock::time_point lastLook_{};
  std::uint32_t looks_ = 0;
};

// Nothing is typed, except one Esc once an interrupt is asked for (typed
// once, so discarding typed keys ends); a wait for a key (the printer error
// dialog, a message box) is answered with Esc, which stops the job there.
class EscapeOnly final : public platform::KeySource {
 public:
  explicit EscapeOnly(const std::atomic<bool>& interrupt) : interrupt_(interrupt) {}
  bool keyWaiting() override { return interrupt_.load() && !escapeTaken_; }
  platform::PcKey waitForKey() override {
    if (interrupt_.load()) escapeTaken_ = true;
    return {0x1B, 0x01};
  }

 private:
  const std::atomic<bool>& interrupt_;
  bool escapeTaken_ = false;
};

}  // namespace

struct BatchPrinter::Parts {
  Parts(platform::Environment& environment, platform::Clock& clock, platform::FileSystem& files,
        platform::PortMap& ports, const std::atomic<bool>& interrupt, std::function<void(bool)> waiting)
      : display(std::move(waiting)),
        keys(interrupt),
        dos(environment, clock, files, drives),
        screen(display, keys, clock, heap),
        keyboard(screen),
        lineEditor(screen, keyboard),
        nameDateText(dos),
        colors(screen),
        messageBox(screen, keyboard, dos, colors.currentColors()),
        labels(heap, messageBox, catalog, settings, nameDateText),
        pickLists(screen, keyboard, colors.currentColors()),
        pickListMessages(messageBox),
        printerCodes(settings, engineState, messageBox, heap),
        choices(pickLists),
        codeStore(printerCodes),
        defaultsFile(dos, messageBox, colors, screen.state(), programPath, choices, codeStore, catalog.driveDiskSizes),
        engine(screen, keyboard, lineEditor, colors.currentColors(), messageBox, dos, clock, settings, printerCodes,
               engineState, ports),
        labelPrinter(engine, settings, labels, catalog, heap, messageBox, nameDateText) {
    pickLists.setServices(&pickListMessages);
  }

  WaitWatch display;
  EscapeOnly keys;
  platform::UnlimitedHeap heap;
  platform::DriveMap drives;
  platform::DosServices dos;
  platform::Screen screen;
  ui::Keyboard keyboard;
  ui::LineEditor lineEditor;
  catalog::NameDateText nameDateText;
  settings::Settings settings;
  ui::CurrentColors colors;
  messages::MessageBox messageBox;
  catalog::DiskCatalog catalog;
  label::LabelList labels;
  ui::PickLists pickLists;
  messages::PickListMessages pickListMessages;
  printing::PrintEngineState engineState;
  printing::PrinterCodes printerCodes;
  shell::PickListChoices choices;
  shell::PrinterCodeStore codeStore;
  std::string programPath;
  shell::DefaultsFile defaultsFile;
  printing::PrintEngine engine;
  printing::LabelPrinter labelPrinter;
  bool jobOpen = false;
};

BatchPrinter::BatchPrinter(platform::Environment& environment, platform::Clock& clock, platform::FileSystem& files,
                           platform::PortMap& ports, const std::atomic<bool>& interrupt,
                           std::function<void(bool)> waiting)
    : parts_(std::make_unique<Parts>(environment, clock, files, ports, interrupt, std::move(waiting))) {}

BatchPrinter::~BatchPrinter() {
  if (parts_->jobOpen) end();
}

const settings::Settings& BatchPrinter::settings() const { return parts_->settings; }

std::string BatchPrinter::loadSettings(const PrintChoices& choices) {
  Parts& p = *parts_;
  // As start-up finds the program's own file: read-only, so an installed
  // program is found.
  p.dos.setFileOpenMode(platform::FileAccess::ReadOnly);
  std::string found;
  p.programPath = p.dos.searchPath("qlb", found) ? found : std::string();
  p.dos.setFileOpenMode(platform::FileAccess::ReadWrite);
  p.defaultsFile.loadDefaults();
  // A fresh box has shown nothing, so a text now is the load's.
  std::string problem = p.messageBox.lastMessage();
  shell::registerPickLists(p.pickLists, p.settings);
  if (choices.printer) p.settings.printer = *choices.printer;
  if (choices.port) p.settings.port = *choices.port;
  p.printerCodes.activateCodeSet();
  p.nameDateText.fillCountryFormat(p.dos.countryInformation());
  return problem;
}

bool BatchPrinter::begin() {
  Parts& p = *parts_;
  p.engine.openPrintWindow();
  p.jobOpen = true;
  p.engineState.printError = printing::PrintErrorKind::None;
  p.engine.initPrinter();
  return true;
}

bool BatchPrinter::printLabels(label::LabelList& labels, settings::LabelSize size) {
  Parts& p = *parts_;
  p.settings.labelSize = size;  // the indent of each image's own size
  for (label::LabelPage* page = labels.firstPage(); page != nullptr; page = page->next) {
    p.labelPrinter.printLabel(*page);
    if (p.engineState.failed()) {
      error_ = std::string(printing::printErrorText(p.engineState.printError));
      return false;
    }
  }
  return true;
}

bool BatchPrinter::end() {
  Parts& p = *parts_;
  if (!p.jobOpen) return true;
  p.jobOpen = false;
  p.messageBox.errorShown = false;
  p.engine.closePrintWindow();
  if (p.messageBox.errorShown) {
    if (error_.empty()) error_ = p.messageBox.lastMessage();
    return false;
  }
  return true;
}

std::optional<std::uint8_t> printerByName(std::string_view text) {
  const std::string wanted = platform::upperCase(platform::trim(text));
  int number = 0;
  if (platform::textToInteger(wanted, number))
    return number >= 1 && number <= settings::kPrinterCount ? std::optional<std::uint8_t>(number) : std::nullopt;
  if (wanted.empty()) return std::nullopt;
  std::optional<std::uint8_t> match;
  for (std::size_t i = 0; i < ui::printerItems.size(); ++i) {
    const std::string item = platform::upperCase(platform::trim(ui::printerItems[i]));
    if (item == wanted) return static_cast<std::uint8_t>(i + 1);
    if (item.find(wanted) != std::string::npos) {
      if (match) return std::nullopt;  // more than one model matches
      match = static_cast<std::uint8_t>(i + 1);
    }
  }
  return match;
}

}  // namespace commands
