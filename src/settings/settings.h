// The user's choices that shape the label and the print jobs: plain values,
// read by the disk reader, the composer and the print jobs, set by the
// settings dialogs and the defaults file.
#pragma once

#include <cstdint>

namespace settings {

// Each numbered choice has the value of its item in the pick list it mirrors.

enum class SortMethod : std::uint8_t { ByName = 1, ByExtension = 2, ByDate = 3, Unsorted = 4 };

enum class LabelSize : std::uint8_t { FiveQuarterInch = 1, ThreeHalfInch = 2 };

enum class LabelFormat : std::uint8_t { MultipleColumns = 1, SingleColumn = 2, SingleDatedColumn = 3 };

enum class PrinterPort : std::uint8_t { Lpt1 = 1, Lpt2 = 2, Lpt3 = 3, Com1 = 4, Com2 = 5 };

// Printer choices: 1 is the user-configured printer, 2..18 the built-in models.
inline constexpr std::uint8_t kConfiguredPrinter = 1;
inline constexpr std::uint8_t kPrinterCount = 18;
inline constexpr std::uint8_t kDefaultPrinter = 10;

// The built-in defaults are the values at start, before the defaults file is read.
struct Settings {
  SortMethod sortMethod = SortMethod::ByName;
  // Also set by reading a disk, from the size remembered for its drive.
  LabelSize labelSize = LabelSize::FiveQuarterInch;
  LabelFormat labelFormat = LabelFormat::MultipleColumns;
  // Not saved: file names are shown at every start.
  bool showFileNames = true;
  PrinterPort port = PrinterPort::Lpt1;
  std::uint8_t printer = kDefaultPrinter;

  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace settings
