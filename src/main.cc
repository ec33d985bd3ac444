// qlb: reads the drive and port mapping from the command line and the
// environment, takes over the terminal and runs the program.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "commands/catalog_command.h"
#include "commands/label_command.h"
#include "platform/command_line.h"
#include "platform/command_line_options.h"
#include "platform/disk/drive_factory.h"
#include "platform/dos_services.h"
#include "platform/drives.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "platform/ports/port_factory.h"
#include "platform/posix/file_identity.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/process_environment.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/system_clock.h"
#include "platform/printable_text.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_session.h"
#include "render/render_command_options.h"
#include "settings/settings.h"
#include "shell/program.h"
#ifdef QLB_HAVE_RENDER
#include "printing/printer_codes.h"
#include "render/label_renderer.h"
#include "render/render_command.h"
#include "render/render_port.h"
#endif

namespace {

constexpr int kUsageError = 2;
constexpr int kNoTerminal = 1;

#ifdef QLB_HAVE_RENDER
// Where the settings file is: beside the program.
std::string programDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}
#endif

// The standard streams the commands that draw no screen read and write.
struct StandardStreams {
  std::istream& in;
  std::ostream& out;
  // Standard error for messages that are lines of their own (not label's
  // progress bar): what they quote from outside is shown escaped.
  std::ostream& messages;
};

// "qlb render ...": the virtual printer, without a screen.
int renderCommand(const std::vector<std::string>& arguments, const StandardStreams& streams) {
#ifdef QLB_HAVE_RENDER
  const int status = render::runRenderCommand(arguments, programDirectory(), streams.in, streams.out, streams.messages);
  render::releaseRendererCaches();
  return status;
#else
  // The options are there without the pages: -h and -V answer as anywhere.
  const platform::OptionTable& table = render::renderOptionTable();
  const platform::ParsedOptions parsed = platform::parseOptions(table, arguments);
  if (parsed.outcome != platform::ParsedOptions::Outcome::Run)
    return *platform::answerWithoutRunning(table, parsed, streams.out, streams.messages);
  streams.messages << "qlb render: rendering was not built (cairo was not found when qlb was built)\n";
  return 1;
#endif
}

// Where this program finds its own file and keeps or looks for its
// companion files, as the interactive program will name them.
std::string programFilesText(platform::posix::ProcessEnvironment& environment) {
  platform::posix::SystemClock clock;
  platform::posix::PosixFileSystem files;
  platform::DriveMap drives;
  platform::DosServices dos(environment, clock, files, drives);
  dos.setFileOpenMode(platform::FileAccess::ReadOnly);
  std::string program;
  const bool found = dos.findOwnFile("qlb", program);
  dos.setFileOpenMode(platform::FileAccess::ReadWrite);
  if (!found) return "program file: not found on the search path\n";
  const auto host = [&](const std::string& name) {
    std::string path;
    return platform::printablePath(dos.hostPathOf(name, path) == 0 ? path : name);
  };
  return "program file: " + host(program) + "\nsettings: " + host(dos.settingsFileName(program)) +
         "\nhelp: " + host(dos.companionFileName(program, "hlp")) +
         "\ninstructions: " + host(dos.companionFileName(program, "ins")) +
         "\nmanual: " + host(dos.companionFileName(program, "prn")) + "\n";
}

// Set by SIGINT during qlb label.
std::atomic<bool> labelInterrupt{false};

// The subcommands draw no screen and never touch the terminal's modes.
int runSubcommand(const platform::CommandLine& commandLine, platform::posix::ProcessEnvironment& environment,
                  const StandardStreams& streams) {
  platform::posix::SystemClock clock;
  platform::posix::PosixFileSystem files;
  const commands::BatchHost host{clock, files, environment.currentDirectory(), environment.countryRecord()};
  if (commandLine.subcommand == "catalog")
    return commands::runCatalog(commandLine.subcommandArguments, host, streams.out, streams.messages);
  if (commandLine.subcommand == "label") {
    // SIGINT stops the job at the next byte, as Esc does in the program, so
    // the port's job ends and the summary is written.
    struct sigaction action {};
    action.sa_handler = [](int) { labelInterrupt.store(true); };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    winsize size{};
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const int columns = terminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    // A .pdf or .png target is the virtual printer: the whole job, every
    // image's labels, becomes one document, drawn with the codes of the
    // printer the job prints with.
    bool renders = false;
    std::uint8_t printer = settings::kDefaultPrinter;
#ifdef QLB_HAVE_RENDER
    renders = true;
    std::vector<render::RenderPort*> renderPorts;
#endif
    const auto openPort = [&](int number, const std::string& target) -> std::unique_ptr<platform::PrinterPort> {
#ifdef QLB_HAVE_RENDER
      if (render::isRenderTarget(target)) {
        auto renderPort = std::make_unique<render::RenderPort>(
            target, render::loadRenderSetup(programDirectory(), streams.messages));
        renderPort->setCodeSetSource([&printer] { return printing::modelCodeSet(static_cast<int>(printer)); });
        renderPorts.push_back(renderPort.get());
        return renderPort;
      }
#endif
      return platform::ports::openPort(number, target);
    };
    // What the virtual printer could not render, read while its ports exist.
    const auto jobEnded = [&] {
      std::string errors;
#ifdef QLB_HAVE_RENDER
      for (const render::RenderPort* renderPort : renderPorts) errors += renderPort->errors();
#endif
      return errors;
    };
    const commands::LabelRun run{environment, platform::posix::environmentVariable, openPort,
                              labelInterrupt, renders, terminal, columns,
                              [&printer](std::uint8_t chosen) { printer = chosen; }, jobEnded};
    const int status = commands::runLabel(commandLine.subcommandArguments, host, run, streams.out, std::cerr);
#ifdef QLB_HAVE_RENDER
    if (!renderPorts.empty()) render::releaseRendererCaches();
#endif
    return status;
  }
  if (commandLine.subcommand == "render") return renderCommand(commandLine.subcommandArguments, streams);
  std::cerr << "qlb " << platform::printableText(commandLine.subcommand) << ": unknown subcommand\n";
  return kUsageError;
}

// Standard output flushed at the end of a command that wrote to it: output
// that could not be written fails the command with the reason, as a
// status of 0 would tell that all was written. A command that failed
// already has said why.
int finishOutput(std::ostream& out, const std::string& command, int status) {
  out.flush();
  const std::string reason = platform::posix::writeFailure(out);
  if (reason.empty() || status != 0) return status;
  std::cerr << command << ": write error: " << reason << "\n";
  return 1;
}

// A port's jobs are appended to its target: refused when that is the image
// of a drive. Empty when none is; otherwise what is wrong.
std::string portOverDrive(const platform::CommandLine& commandLine) {
  for (std::size_t port = 0; port < commandLine.ports.size(); ++port)
    for (int drive = 1; drive <= platform::DriveMap::kMaxDrives; ++drive)
      if (commandLine.mapped(drive) &&
          platform::posix::sameFile(commandLine.ports[port], commandLine.drives[static_cast<std::size_t>(drive - 1)]))
        return "the " + std::string(platform::kPortNames[port]) + " target " +
               platform::printablePath(commandLine.ports[port]) + " is the image of drive " +
               static_cast<char>('A' + drive - 1) + ":";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a standard descriptor the process was
  // started without would be the number of the first file opened, and
  // what is written to it would go into that file.
  std::array<bool, 3> closed{};
  if (!platform::posix::openStandardDescriptors(closed)) {
    if (!closed[2]) std::cerr << "qlb: cannot open /dev/null for a closed standard descriptor\n";
    return 1;
  }
  platform::posix::DescriptorOutput outputBuffer(STDOUT_FILENO, closed[1]);
  std::ostream out(&outputBuffer);
  std::istream closedInput(nullptr);  // reads nothing and fails, as a closed descriptor would
  platform::PrintableLinesStream messages(std::cerr);
  const StandardStreams streams{closed[0] ? closedInput : std::cin, out, messages};

  platform::posix::ProcessEnvironment environment;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const platform::CommandLine commandLine =
      platform::parseCommandLine(arguments, platform::posix::environmentVariable, platform::posix::pathExists,
                                environment.currentDirectory());
  switch (commandLine.action) {
    case platform::CommandLine::Action::Error:
      std::cerr << "qlb: " << platform::printableText(commandLine.error) << "\n" << platform::usageText();
      return kUsageError;
    case platform::CommandLine::Action::Help:
      out << platform::helpText();
      return finishOutput(out, "qlb", 0);
    case platform::CommandLine::Action::Version:
      out << platform::versionText() << programFilesText(environment);
      return finishOutput(out, "qlb", 0);
    case platform::CommandLine::Action::Subcommand: {
      const int status = runSubcommand(commandLine, environment, streams);
      messages.flush();
      return finishOutput(out, "qlb " + platform::printableText(commandLine.subcommand), status);
    }
    case platform::CommandLine::Action::Run:
      break;
  }
  if (const std::string problem = portOverDrive(commandLine); !problem.empty()) {
    std::cerr << "qlb: " << problem << "\n" << platform::usageText();
    return kUsageError;
  }

  platform::posix::SystemClock clock;  // before the drives, which stamp label writes with it
  platform::DriveMap drives;
  for (int drive = 1; drive <= platform::DriveMap::kMaxDrives; ++drive)
    if (commandLine.mapped(drive)) drives.map(drive, platform::disk::openDrive(commandLine.drives[drive - 1], clock));

  // Before the terminal, so that the serial lines' way-out handlers are in
  // place under the terminal session's and the ports end after it.
  platform::PortMap ports;
#ifdef QLB_HAVE_RENDER
  // A target ending in .pdf or .png is the virtual printer.
  std::vector<render::RenderPort*> renderPorts;
#endif
  for (int port = 1; port <= platform::PortMap::kPorts; ++port) {
    const std::string& target = commandLine.ports[port - 1];
#ifdef QLB_HAVE_RENDER
    if (render::isRenderTarget(target)) {
      render::RenderSetup setup = render::loadRenderSetup(programDirectory(), messages);
      const platform::CommandLine::RenderOverrides& given = commandLine.render;
      if (!given.stock.empty()) setup.settings.stock = given.stock;
      if (given.start != 0) setup.settings.start = given.start;
      if (given.offsetXmm) setup.settings.offsetXmm = *given.offsetXmm;
      if (given.offsetYmm) setup.settings.offsetYmm = *given.offsetYmm;
      auto renderPort = std::make_unique<render::RenderPort>(target, std::move(setup));
      renderPorts.push_back(renderPort.get());
      ports.map(port, std::move(renderPort));
      continue;
    }
#endif
    ports.map(port, platform::ports::openPort(port, target));
  }

  platform::posix::PosixFileSystem files;
  platform::UnlimitedHeap heap;
  int status = 0;
  try {
    platform::terminal::Terminal terminal;
    platform::Platform platform{terminal.presenter(), terminal.keys(), clock, environment, heap, files, drives,
                                ports};
    shell::Program program(platform);
#ifdef QLB_HAVE_RENDER
    for (render::RenderPort* renderPort : renderPorts)
      renderPort->setCodeSetSource([&program] { return printing::modelCodeSet(static_cast<int>(program.settings().printer)); });
#endif
    status = program.runToShutDown();
  } catch (const platform::terminal::TerminalUnavailable& error) {
    std::cerr << "qlb: " << error.what() << "\n";
    return kNoTerminal;
  } catch (const std::exception& error) {
    // What nothing expected has ended the program through its shutdown; the
    // terminal is back, so the reason can be told.
    std::cerr << "qlb: " << (dynamic_cast<const std::bad_alloc*>(&error) ? "Memory is full" : error.what()) << "\n";
    return 1;
  } catch (...) {
    std::cerr << "qlb: the program ended on an unknown failure\n";
    return 1;
  }
#ifdef QLB_HAVE_RENDER
  // What the virtual printer could not render, now that the terminal is back.
  for (const render::RenderPort* renderPort : renderPorts) messages << renderPort->errors();
  if (!renderPorts.empty()) render::releaseRendererCaches();
#endif
  // A signal ended the run: the program has shut down and the terminal is
  // back; the process now ends by that signal, so the parent sees it.
  if (const int signal = platform::terminal::terminationSignal(); signal != 0) {
    // The ports end first: a serial line a job left raw is given back
    // before the signal's default action ends the process.
    ports = platform::PortMap();
    platform::terminal::endBySignal(signal);
  }
  return status;
}
