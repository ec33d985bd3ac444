// "Print user manual": the manual file beside the program, sent in ten-pitch
// at six lines per inch, counted in pages of 66 lines.
#pragma once

#include <string>
#include <string_view>

#include "catalog/disk_reader.h"
#include "messages/message_box.h"
#include "platform/dos_services.h"
#include "printing/print_engine.h"

namespace printing {

inline constexpr int kManualPageLines = 66;
inline constexpr std::size_t kManualLineWidth = 80;
// The highest page number the error dialog accepts, whatever the manual's length.
inline constexpr std::uint16_t kHighestManualPage = 100;
inline constexpr std::string_view kNoManualMessage = "No manual file";
// The manual file is the program's own path with this extension.
inline constexpr std::string_view kManualExtension = "prn";

// Holds references to the engine, the DOS services, the message box, the
// disk reader (which prepares the drive) and the program's own path as
// found at start-up; all must outlive it.
class ManualPrinter {
 public:
  ManualPrinter(PrintEngine& engine, platform::DosServices& dos, messages::MessageBox& messageBox,
                catalog::DiskReader& diskReader, const std::string& programPath)
      : engine_(engine), dos_(dos), messageBox_(messageBox), diskReader_(diskReader), programPath_(programPath) {}
  ManualPrinter(const ManualPrinter&) = delete;
  ManualPrinter& operator=(const ManualPrinter&) = delete;

  // The manual's file name: the program path with the extension "prn",
  // beside the program or else in ..\share\quillabel\ beside its directory
  // (DosServices::companionFileName); empty when the program's own file was
  // not found.
  std::string manualFileName() const;

  // Prints the manual: Reset, TenCpi and SixLpi, then every line of the
  // file as it stands (cut to 80 characters) with a new line. A page number
  // answered in the error dialog (1-100) starts again from the top of the
  // file and sends the lines from that page on; Esc ends the job.
  // Failures: no program path shows "No manual file"; a file that cannot be
  // opened shows its error text ("File not found"); neither opens the print
  // window. A read error ends the job with its error text; what was sent
  // stays sent. errorShown is set after any of these.
  void printManual();

 private:
  PrintEngine& engine_;
  platform::DosServices& dos_;
  messages::MessageBox& messageBox_;
  catalog::DiskReader& diskReader_;
  const std::string& programPath_;
};

}  // namespace printing
