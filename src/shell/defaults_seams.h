// The defaults file's two narrow seams over the modules that own what it
// keeps: the pick lists' counts and remembered choices, and the printer
// codes' custom block.
#pragma once

#include <cstdint>
#include <span>

#include "printing/printer_codes.h"
#include "shell/defaults_file.h"
#include "ui/pick_list.h"

namespace shell {

// Holds a reference to the pick lists, which must outlive it.
class PickListChoices final : public RememberedChoices {
 public:
  explicit PickListChoices(ui::PickLists& pickLists) : pickLists_(pickLists) {}
  std::uint8_t itemCount(int list) const override {
    return static_cast<std::uint8_t>(pickLists_.list(list).count);
  }
  std::uint8_t choice(int list) const override { return pickLists_.list(list).choice; }
  void setChoice(int list, std::uint8_t choice) override { pickLists_.list(list).choice = choice; }

 private:
  ui::PickLists& pickLists_;
};

// Holds a reference to the printer codes, which must outlive it.
class PrinterCodeStore final : public CustomCodeStore {
 public:
  explicit PrinterCodeStore(printing::PrinterCodes& codes) : codes_(codes) {}
  bool loadCustomCodes(std::uint8_t printerChoice, std::span<const std::uint8_t, 256> area) override {
    return codes_.loadCustomCodes(printerChoice, area);
  }
  void storeCustomCodes(std::span<std::uint8_t, 256> area) override { codes_.storeCustomCodes(area); }

 private:
  printing::PrinterCodes& codes_;
};

}  // namespace shell
