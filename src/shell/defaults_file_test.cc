/*
 * Checks loading and saving of the 512-byte defaults file against real files in a temporary
 * directory, with faults injected where a disk would have to fail. Each test gets a new directory
 * and a new rig holding the loader, its fakes and the recorded messages, and points the rig's
 * program path into that directory. A typical test puts bytes or an obstacle at qlb.def, calls
 * loadDefaults or saveDefaults, then compares the messages, the values held and the names left in
 * the directory. Loading is expected to take a file whole or not at all, and saving to leave
 * either the old file or a complete new one. Expected files are typed byte by byte from the
 * layout, so a mistake shared by load and save still shows.
 */
#include "shell/defaults_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_codes.h"
#include "platform/testing/param_names.h"
#include "platform/testing/temp_directory.h"
#include "shell/defaults_test_support.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using platform::testing::FileCall;
using platform::testing::TempDirectory;
using Bytes = std::vector<std::uint8_t>;

// Tests compare the whole list of recorded messages with these texts, so a changed word fails them
// and so does a second message.
constexpr const char* kInvalid = "Invalid Default File -- Using standard defaults";
constexpr const char* kShort = "Default file not completely written";

// The file of the built-in defaults, typed from the layout: the mark, every
// list on its first item but the printer list on 10, nothing else.
Bytes standardFile() {
  // The zero fill matters as much as the bytes set below: offsets 18 to 32 must be zero for a load
  // to accept the file, and the code area from 38 is saved as zeros unless the printer is 1.
  Bytes file(512, 0);
  file[0] = 1;
  for (int k = 1; k <= 17; ++k) file[k] = 1;
  // List k sits at offset k, so this is list 12, the printer. These bytes must agree with the
  // choices a new rig starts with, because a save without a previous load is compared with them.
  file[12] = 10;
  return file;
}

// A valid file that differs from the defaults everywhere it can: Read menu
// on E, Print on 6, Settings on 7, Other on 5, Quit on "Yes", filter row 11,
// file names "No", label size 2, port COM2 (5), printer 18, format 3, sort 4,
// sequence row 5, colour set 4, speed "Slow"; drives A..E 2 1 2 0 1.
Bytes changedFile() {
  Bytes file(512, 0);
  // The index in this table is the file offset: typed[0] is the mark, typed[12] is printer 18 and
  // typed[17] is speed 2. Lists 5, 6 and 7 hold 2, 11 and 2 so that a load which failed to set
  // them to 1 would be noticed.
  const std::uint8_t typed[] = {1, 5, 6, 7, 5, 2, 11, 2, 1, 1, 2, 5, 18, 3, 4, 5, 4, 2};
  std::copy(std::begin(typed), std::end(typed), file.begin());
  // Offsets 33 to 37 are drives A to E. The values cover 0, 1 and 2, the whole range a load
  // accepts.
  file[33] = 2;
  file[34] = 1;
  file[35] = 2;
  file[36] = 0;
  file[37] = 1;
  return file;
}

// dir is declared before rig, so it exists when the constructor body asks it for a path and is
// destroyed after the rig.
class DefaultsFileTest : public ::testing::Test {
 protected:
  // Setting the path after the rig is built is enough, because DefaultsFile keeps a reference to
  // the string and reads it at each call.
  DefaultsFileTest() { rig.programPath = dir.file("qlb"); }

  std::string defaultsPath() const { return dir.file("qlb.def"); }
  void writeDefaults(const Bytes& bytes) const { writeFile(defaultsPath(), bytes); }
  static void writeFile(const std::string& path, const Bytes& bytes) {
    // Truncation lets a test write a shorter file over a longer one. The stream closes when the
    // function returns, so the bytes are in the file before the loader opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes readFile(const std::string& path) {
    // A file that is missing or can't be opened gives an empty vector, which makes a comparison
    // with 512 expected bytes fail instead of stopping the test.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Every name in the directory: a left-over temporary file shows here.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir.path())) found.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with a literal list.
    std::sort(found.begin(), found.end());
    return found;
  }
  const std::vector<std::string>& messages() const { return rig.messages.texts; }
  void expectBuiltInDefaults() const {
    // The lists are compared with a newly built fake, not with typed numbers, so the check means
    // "unchanged since construction". A test that sets snowCheck beforehand can't use this helper,
    // which expects it off.
    testing::FakeChoices fresh;
    EXPECT_EQ(rig.choices.choices, fresh.choices);
    EXPECT_EQ(rig.driveDiskSizes, (std::array<std::uint8_t, 5>{}));
    EXPECT_EQ(rig.colors.colorSetChoice(), ui::kSingleColorSet);
    EXPECT_FALSE(rig.screen.state().snowCheck);
  }

  TempDirectory dir;
  testing::DefaultsRig rig;
};

// --- Loading ------------------------------------------------------------------

TEST_F(DefaultsFileTest, TheFileIsTheProgramPathWithTheExtensionDef) {
  rig.programPath = "C:\\TOOLS\\QLB.EXE";
  EXPECT_EQ(rig.defaults.fileName(), "C:\\TOOLS\\QLB.def");
  // Only a dot in the last path component starts an extension: .EXE above is replaced, while the
  // dot in bin.d is left alone and .def is appended.
  rig.programPath = "/usr/local/bin.d/qlb";
  EXPECT_EQ(rig.defaults.fileName(), "/usr/local/bin.d/qlb.def");
}

// The program's path comes from the environment in DOS form.
TEST_F(DefaultsFileTest, AProgramPathInDosFormFindsTheFileBesideIt) {
  rig.programPath = dir.dosPath() + "\\qlb";
  writeDefaults(changedFile());
  rig.defaults.loadDefaults();
  EXPECT_EQ(rig.choices.choice(12), 18);
  rig.defaults.saveDefaults();
  EXPECT_TRUE(messages().empty());
  // The single name shows that the save reached the file the load had read, and made no second one
  // with a backslash in its name.
  EXPECT_EQ(names(), std::vector<std::string>{"qlb.def"});
}

TEST_F(DefaultsFileTest, WithoutAProgramPathNothingIsReadOrWritten) {
  rig.programPath.clear();
  rig.defaults.loadDefaults();
  rig.defaults.saveDefaults();
  // A missing file is silent too, so silence alone would prove little; the empty list of opened
  // paths shows that no open was even tried.
  EXPECT_TRUE(rig.files.openedPaths().empty());
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(names().empty());
}

TEST_F(DefaultsFileTest, NoFileYetIsSilentAndTheDefaultsStay) {
  rig.defaults.loadDefaults();
  EXPECT_TRUE(messages().empty());
  expectBuiltInDefaults();
  // With nothing read, the printer codes must not be asked to judge an area.
  EXPECT_EQ(rig.codes.loads, 0);
}

TEST_F(DefaultsFileTest, AValidFileIsTakenOverWhole) {
  writeDefaults(changedFile());
  rig.defaults.loadDefaults();
  EXPECT_TRUE(messages().empty());
  // Index 0 is list 1, so each entry compares with the file byte one offset higher: expected[11]
  // is byte 12, printer 18. Bytes 5, 6 and 7 held 2, 11 and 2 and arrive as 1.
  const settings::defaults_format::ListBytes expected = {5, 6, 7, 5, 1, 1, 1, 1, 1, 2, 5, 18, 3, 4, 5, 4, 2};
  EXPECT_EQ(rig.choices.choices, expected) << "lists 5, 6 and 7 start at 1";
  EXPECT_EQ(rig.driveDiskSizes, (std::array<std::uint8_t, 5>{2, 1, 2, 0, 1}));
  EXPECT_EQ(rig.colors.colorSetChoice(), 4);
  EXPECT_EQ(rig.colors.currentColors()[0], 0x0B) << "turquoise set, colour 0";
  EXPECT_EQ(rig.screen.state().textAttr, 0x0B);
  EXPECT_TRUE(rig.screen.state().snowCheck) << "speed 2 is Slow";
  EXPECT_FALSE(rig.messageBox.errorShown);
}

TEST_F(DefaultsFileTest, ScreenSpeedFastSwitchesARetraceWaitOff) {
  rig.screen.state().snowCheck = true;  // as detected on a CGA
  Bytes file = changedFile();
  // Byte 17 is the speed list, where 2 turns snowCheck on and 1 turns it off. The file's choice
  // overrides what was detected, in this direction as well.
  file[17] = 1;
  writeDefaults(file);
  rig.defaults.loadDefaults();
  EXPECT_FALSE(rig.screen.state().snowCheck);
}

// One way to spoil a valid file: it is first brought to size bytes, then value is put at offset.
struct BadFile {
  const char* what;
  std::size_t size;
  int offset;  // -1: none changed
  std::uint8_t value;
  // Found by argument-dependent lookup, so googletest prints the case's description and not the
  // raw bytes of the struct, which contain a pointer that can differ between runs.
  friend void PrintTo(const BadFile& f, std::ostream* os) { *os << platform::testing::caseName(f.what); }
};

class DefaultsFileRefusalTest : public DefaultsFileTest, public ::testing::WithParamInterface<BadFile> {};

// Each file is refused whole: one message, every value as before, the
// colour set of the display and the detected snowCheck included.
TEST_P(DefaultsFileRefusalTest, ShowsTheMessageAndTakesNothing) {
  const BadFile& bad = GetParam();
  Bytes file = changedFile();
  // The code area is judged only for printer 1, so without this the malformed-codes case would be
  // accepted. The other cases need byte 38 to pass, so that their own change is the sole reason
  // for refusal.
  file[12] = 1;  // the configured printer, with a sound block
  file[38] = 0x1B;
  // Cutting to 511 drops a byte from the ignored tail and growing to 513 adds a zero, so the
  // length alone is wrong in those two cases. The bad value goes in afterwards, at an offset that
  // exists in the resized file.
  file.resize(bad.size, 0);
  if (bad.offset >= 0) file[static_cast<std::size_t>(bad.offset)] = bad.value;
  writeDefaults(file);
  rig.screen.state().snowCheck = true;
  rig.defaults.loadDefaults();
  EXPECT_EQ(messages(), std::vector<std::string>{kInvalid});
  testing::FakeChoices fresh;
  EXPECT_EQ(rig.choices.choices, fresh.choices);
  EXPECT_EQ(rig.driveDiskSizes, (std::array<std::uint8_t, 5>{}));
  EXPECT_EQ(rig.colors.colorSetChoice(), ui::kSingleColorSet);
  EXPECT_TRUE(rig.screen.state().snowCheck);
  // The block stays all zero even though byte 38 of the file was set, so a refused file leaves no
  // codes behind either.
  EXPECT_EQ(rig.codes.block, settings::defaults_format::CodeArea{});
  EXPECT_FALSE(rig.messageBox.errorShown) << "a complaint about the file aborts nothing after it";
}

// The cases sit on the edges of the rules: one byte either side of 512, the first and last
// reserved offsets 18 and 32, sort 5 where 4 is the last item, and size 3 for drive C at offset
// 35.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultsFileRefusalTest,
                         ::testing::Values(BadFile{"511 bytes", 511, -1, 0}, BadFile{"513 bytes", 513, -1, 0},
                                           BadFile{"byte 0 is 2", 512, 0, 2},
                                           BadFile{"reserved byte 18", 512, 18, 1},
                                           BadFile{"reserved byte 32", 512, 32, 7},
                                           BadFile{"sort past 4", 512, 14, 5},
                                           BadFile{"drive size 3", 512, 35, 3},
                                           BadFile{"malformed custom codes", 512, 38,
                                                   testing::FakeCodes::kMalformedMark}));

TEST_F(DefaultsFileTest, NoMemoryForTheCustomCodesRefusesTheFile) {
  Bytes file = changedFile();
  // Printer 1 makes the loader need memory for the codes; for another printer the store accepts
  // without using the area.
  file[12] = 1;
  writeDefaults(file);
  rig.codes.outOfMemory = true;
  rig.defaults.loadDefaults();
  EXPECT_EQ(messages(), std::vector<std::string>{kInvalid});
  // All bytes of this file are valid, so the lists and drive sizes must wait until the codes have
  // been accepted. Taking them over earlier would leave them changed here.
  expectBuiltInDefaults();
}

TEST_F(DefaultsFileTest, ABuiltInPrinterLeavesTheCodeAreaUnjudged) {
  Bytes file = changedFile();  // printer 18
  // The same mark at the same offset refuses the file when the printer is 1; with printer 18 it
  // must pass.
  file[38] = testing::FakeCodes::kMalformedMark;
  writeDefaults(file);
  rig.defaults.loadDefaults();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(rig.choices.choice(12), 18);
}

// make puts an obstacle at the path it is given, and text is the message the load should show. The
// missing-file cases reuse this type, and their test does not look at text.
struct UnreadableFile {
  const char* what;
  void (*make)(const std::string& path);
  const char* text;
  friend void PrintTo(const UnreadableFile& f, std::ostream* os) { *os << platform::testing::caseName(f.what); }
};

class DefaultsFileUnreadableTest : public DefaultsFileTest, public ::testing::WithParamInterface<UnreadableFile> {};

TEST_P(DefaultsFileUnreadableTest, ShowsItsErrorTextAndTheDefaultsStay) {
  GetParam().make(defaultsPath());
  rig.defaults.loadDefaults();
  EXPECT_EQ(messages(), std::vector<std::string>{GetParam().text});
  expectBuiltInDefaults();
  EXPECT_FALSE(rig.messageBox.errorShown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultsFileUnreadableTest,
    ::testing::Values(
        UnreadableFile{"a directory", [](const std::string& path) { fs::create_directory(path); }, "File access denied"},
        UnreadableFile{"mode 000",
                       [](const std::string& path) {
                         // The stream is a temporary that closes at the end of this statement, so
                         // the file has its full 512 bytes before its mode is taken away. Its size
                         // can't be the reason for a complaint; the open is.
                         std::ofstream(path) << std::string(512, '\1');
                         ::chmod(path.c_str(), 0);
                       },
                       "File access denied"},
        UnreadableFile{"a link to itself",
                       [](const std::string& path) { fs::create_symlink(fs::path(path).filename(), path); },
                       "Path not found"}));

// No file to read yet is silent, however the name leads nowhere; the save at
// shutdown makes the file (through the link).
class DefaultsFileMissingTest : public DefaultsFileTest,
                                public ::testing::WithParamInterface<UnreadableFile> {};

// These names fail to open as well, but they mean that nothing has been saved yet, so they must
// not produce the error text that the unreadable cases do.
TEST_P(DefaultsFileMissingTest, IsSilentAndTheDefaultsStay) {
  GetParam().make(defaultsPath());
  rig.defaults.loadDefaults();
  EXPECT_TRUE(messages().empty());
  expectBuiltInDefaults();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultsFileMissingTest,
    ::testing::Values(UnreadableFile{"no file", [](const std::string&) {}, ""},
                      UnreadableFile{"a dangling link",
                                     [](const std::string& path) { fs::create_symlink(path + ".gone", path); }, ""},
                      UnreadableFile{"a link into a missing directory",
                                     [](const std::string& path) { fs::create_symlink("gone/qlb.def", path); },
                                     ""}));

// A pipe in the file's place, with no one writing to it, neither holds up
// the start nor is taken for settings.
TEST_F(DefaultsFileTest, APipeWithoutAWriterReadsAsEmpty) {
  ASSERT_EQ(::mkfifo(defaultsPath().c_str(), 0600), 0);
  // Opening a pipe for reading normally blocks until a writer comes, so a loader that did this
  // would hang here instead of failing. Reading then yields zero bytes, which is refused as a file
  // of the wrong size.
  rig.defaults.loadDefaults();
  EXPECT_EQ(messages(), std::vector<std::string>{kInvalid});
  expectBuiltInDefaults();
}

TEST_F(DefaultsFileTest, AReadErrorShowsAfterTheRefusal) {
  writeDefaults(changedFile());
  // The file on disk is valid, so the refusal comes from the failed read alone. The error stays
  // pending until after the close, which is why its text is second in the expected list.
  rig.files.failNext(FileCall::Read, platform::dos::kReadError);
  rig.defaults.loadDefaults();
  EXPECT_EQ(messages(), (std::vector<std::string>{kInvalid, "Disk read error"}));
  expectBuiltInDefaults();
}

// --- Saving -------------------------------------------------------------------

TEST_F(DefaultsFileTest, SavingWithoutAFileWritesTheBuiltInDefaults) {
  // This follows the order of a first run: the load finds nothing and says nothing, and the save
  // at the end creates the file.
  rig.defaults.loadDefaults();
  rig.defaults.saveDefaults();
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(readFile(defaultsPath()), standardFile());
  EXPECT_EQ(names(), std::vector<std::string>{"qlb.def"});
}

TEST_F(DefaultsFileTest, ARoundTripKeepsEveryChoiceButListsFiveSixSeven) {
  // Lists 5, 6 and 7 hold 2, 7 and 2 here, all different from the 1 they must have after the load.
  rig.choices.choices = {3, 2, 4, 1, 2, 7, 2, 1, 1, 2, 3, 14, 2, 3, 4, 5, 1};
  rig.driveDiskSizes = {1, 2, 0, 0, 2};
  rig.defaults.saveDefaults();

  // A second rig stands for the next run of the program. It shares nothing with the first but the
  // path, so the values it ends up with must have come through the file.
  testing::DefaultsRig next;
  next.programPath = rig.programPath;
  next.defaults.loadDefaults();
  EXPECT_TRUE(next.messages.texts.empty());
  const settings::defaults_format::ListBytes expected = {3, 2, 4, 1, 1, 1, 1, 1, 1, 2, 3, 14, 2, 3, 4, 5, 1};
  EXPECT_EQ(next.choices.choices, expected);
  EXPECT_EQ(next.driveDiskSizes, rig.driveDiskSizes);
  EXPECT_EQ(next.colors.colorSetChoice(), 5);
}

TEST_F(DefaultsFileTest, TheConfiguredPrintersBlockIsKeptByteForByte) {
  Bytes file = changedFile();
  file[12] = 1;
  // The values start 3, 10, 17 and step by 7 modulo 128, so neighbours always differ and each
  // value from 0 to 127 occurs twice. A block saved one byte out of place would therefore not
  // compare equal.
  for (int i = 0; i < 256; ++i) file[38 + i] = static_cast<std::uint8_t>((i * 7 + 3) & 0x7F);
  writeDefaults(file);
  rig.defaults.loadDefaults();
  ASSERT_TRUE(messages().empty());
  rig.defaults.saveDefaults();
  Bytes expected = file;
  // The load set these three lists to 1, so they are the only bytes that may differ between the
  // file read and the file saved.
  expected[5] = expected[6] = expected[7] = 1;
  EXPECT_EQ(readFile(defaultsPath()), expected);
  EXPECT_EQ(rig.codes.stores, 1);
}

TEST_F(DefaultsFileTest, SwitchingToABuiltInPrinterSavesAZeroCodeArea) {
  Bytes file = changedFile();
  file[12] = 1;
  std::fill(file.begin() + 38, file.begin() + 294, 0x1B);
  writeDefaults(file);
  rig.defaults.loadDefaults();
  // The choice changes after the codes were loaded, and the save goes by the choice at that
  // moment: the block still held must not reach the file, and the store is not even asked for it.
  rig.choices.setChoice(12, 4);
  rig.defaults.saveDefaults();
  const Bytes saved = readFile(defaultsPath());
  // The size must be certain before the loop below indexes up to offset 293, so this check stops
  // the test on failure.
  ASSERT_EQ(saved.size(), 512u);
  EXPECT_EQ(saved[12], 4);
  for (int i = 38; i < 294; ++i) ASSERT_EQ(saved[static_cast<std::size_t>(i)], 0) << "offset " << i;
  EXPECT_EQ(rig.codes.stores, 0);
}

TEST_F(DefaultsFileTest, BytesAfterTheCodeAreaAreIgnoredAndWrittenBackAsZero) {
  Bytes file = changedFile();
  // The last 218 bytes, offsets 294 to 511, belong to no field. The printer here is 18 and its
  // code area is zero, so the tail is the only unusual part of the file.
  std::fill(file.begin() + 294, file.end(), 0xA5);
  writeDefaults(file);
  rig.defaults.loadDefaults();
  EXPECT_TRUE(messages().empty());
  rig.defaults.saveDefaults();
  Bytes expected = changedFile();
  expected[5] = expected[6] = expected[7] = 1;
  EXPECT_EQ(readFile(defaultsPath()), expected);
}

TEST_F(DefaultsFileTest, AReadOnlyFileIsRefusedAndStaysAsItIs) {
  writeDefaults(changedFile());
  ::chmod(defaultsPath().c_str(), 0444);
  // Renaming over a file needs write permission on the directory, not on the file, so a temporary
  // file and a rename alone would replace it. The save has to refuse a read-only file before that
  // step.
  rig.defaults.saveDefaults();
  EXPECT_EQ(messages(), std::vector<std::string>{"File access denied"});
  EXPECT_EQ(readFile(defaultsPath()), changedFile());
  EXPECT_EQ(names(), std::vector<std::string>{"qlb.def"});
}

TEST_F(DefaultsFileTest, ADirectoryInItsPlaceIsRefused) {
  fs::create_directory(defaultsPath());
  rig.defaults.saveDefaults();
  EXPECT_EQ(messages(), std::vector<std::string>{"File access denied"});
  EXPECT_TRUE(fs::is_directory(defaultsPath()));
  EXPECT_EQ(names(), std::vector<std::string>{"qlb.def"});
}

TEST_F(DefaultsFileTest, ALinkIsWrittenThroughAndKept) {
  fs::create_directory(dir.file("real"));
  // An explicit 0600 differs from the mode a new file commonly gets, so the check below can tell
  // kept permissions from default ones.
  writeFile(dir.file("real/settings"), changedFile());
  ::chmod(dir.file("real/settings").c_str(), 0600);
  fs::create_symlink("real/settings", defaultsPath());
  // Renaming over qlb.def itself would replace the link with a plain file, so the save must work
  // on the file the link names. Nothing was loaded, so that file receives the built-in defaults.
  rig.defaults.saveDefaults();
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(fs::is_symlink(defaultsPath()));
  EXPECT_EQ(fs::read_symlink(defaultsPath()), "real/settings");
  EXPECT_EQ(readFile(dir.file("real/settings")), standardFile());
  EXPECT_EQ(fs::status(dir.file("real/settings")).permissions(), fs::perms::owner_read | fs::perms::owner_write)
      << "the replaced file's permissions are kept";
  EXPECT_EQ(fs::directory_iterator(dir.file("real"))->path().filename(), "settings") << "no temporary file left";
}

TEST_F(DefaultsFileTest, ADanglingLinkMakesTheFileItNames) {
  fs::create_symlink("elsewhere.def", defaultsPath());
  rig.defaults.saveDefaults();
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(fs::is_symlink(defaultsPath()));
  // The link's relative target is resolved in the link's directory, where the save creates the
  // file that was absent.
  EXPECT_EQ(readFile(dir.file("elsewhere.def")), standardFile());
}

// A link to a device or a pipe does not get it replaced by a file.
TEST_F(DefaultsFileTest, ALinkToAPipeLeavesThePipe) {
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", defaultsPath());
  rig.defaults.saveDefaults();
  EXPECT_EQ(messages(), std::vector<std::string>{"File access denied"});
  // status follows the link, so this looks at the pipe itself.
  EXPECT_EQ(fs::status(dir.file("pipe")).type(), fs::file_type::fifo);
  EXPECT_EQ(names(), (std::vector<std::string>{"pipe", "qlb.def"}));
}

// /proc takes no new names, not even from root: a directory the user cannot
// write to, as for an installed program.
TEST_F(DefaultsFileTest, ADirectoryThatTakesNoFileShowsItsErrorOnce) {
  rig.programPath = "/proc/qlb";
  rig.defaults.loadDefaults();
  EXPECT_TRUE(messages().empty()) << "no file there yet";
  rig.defaults.saveDefaults();
  EXPECT_EQ(messages(), std::vector<std::string>{"File access denied"});
}

TEST_F(DefaultsFileTest, AFullDiskKeepsTheOldFile) {
  // Each amount is below the 512 bytes needed: no byte fits, one, half the file, or all but the
  // last.
  for (const std::size_t room : {0, 1, 256, 511}) {
    SCOPED_TRACE(room);
    writeDefaults(changedFile());
    rig.messages.texts.clear();
    rig.files.setDiskSpace(room);
    rig.defaults.saveDefaults();
    // Clearing the limit keeps it from reaching into the next round, which sets its own.
    rig.files.clearFaults();
    EXPECT_EQ(messages(), std::vector<std::string>{kShort});
    EXPECT_EQ(readFile(defaultsPath()), changedFile());
    EXPECT_EQ(names(), std::vector<std::string>{"qlb.def"});
  }
}

// One step of the save made to fail, with the DOS code it returns and the text expected for it.
// count is passed on to failNext; the cases below leave it at 1.
struct SaveFault {
  const char* what;
  FileCall call;
  int code;
  const char* text;
  int count = 1;
  friend void PrintTo(const SaveFault& f, std::ostream* os) { *os << f.what; }
};

class DefaultsFileSaveFaultTest : public DefaultsFileTest, public ::testing::WithParamInterface<SaveFault> {};

// A failure at each step of the save, with an old file and without one:
// its text once, and afterwards the old file whole (or still none) and no
// temporary file.
TEST_P(DefaultsFileSaveFaultTest, LeavesTheOldFileWhole) {
  const SaveFault& fault = GetParam();
  // The order matters: the pass with an old file removes it at the end, so that the second pass
  // starts in an empty directory.
  for (const bool oldFile : {true, false}) {
    SCOPED_TRACE(oldFile ? "over an old file" : "without one");
    if (oldFile) writeDefaults(changedFile());
    rig.messages.texts.clear();
    rig.files.failNext(fault.call, fault.code, fault.count);
    rig.defaults.saveDefaults();
    rig.files.clearFaults();
    EXPECT_EQ(messages(), std::vector<std::string>{fault.text});
    if (oldFile) {
      EXPECT_EQ(readFile(defaultsPath()), changedFile());
      EXPECT_EQ(names(), std::vector<std::string>{"qlb.def"});
      fs::remove(defaultsPath());
    } else {
      EXPECT_TRUE(names().empty());
    }
  }
}

// The cases follow the save's order of work. By the flush all bytes are written, yet a failure
// there or at the close must still keep the new file from being renamed into place. A write that
// returns an error shows that error's text, while one that merely takes too few bytes gives the
// short-write message.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultsFileSaveFaultTest,
    ::testing::Values(SaveFault{"create", FileCall::Create, platform::dos::kWriteProtected, "Disk is write-protected"},
                      SaveFault{"write", FileCall::Write, platform::dos::kWriteError, "Disk write error"},
                      SaveFault{"flush", FileCall::Flush, platform::dos::kWriteError, "Disk write error"},
                      SaveFault{"close", FileCall::Close, platform::dos::kWriteError, "Disk write error"},
                      SaveFault{"rename", FileCall::Rename, platform::dos::kAccessDenied, "File access denied"}));

TEST_F(DefaultsFileTest, DroppedErrorsWaitForNoKeyAndLeaveNothingPending) {
  writeDefaults(changedFile());
  for (const FileCall call : {FileCall::Create, FileCall::Write, FileCall::Rename}) {
    rig.files.failNext(call, platform::dos::kWriteError);
    rig.defaults.saveDefaults(SaveErrors::Dropped);
    rig.files.clearFaults();
  }
  // A short write carries no error code and has its own message, so it is tested apart from the
  // failing calls above.
  rig.files.setDiskSpace(100);
  rig.defaults.saveDefaults(SaveErrors::Dropped);
  EXPECT_TRUE(messages().empty()) << "no box waited for a key";
  EXPECT_EQ(rig.presenter.presentCount(), 0) << "nothing was drawn on the terminal";
  // A result left pending would be reported by whatever file operation asks for it next, so a
  // silent save still has to consume it.
  EXPECT_EQ(rig.dos.takeIoResult(), 0);
  EXPECT_EQ(readFile(defaultsPath()), changedFile());
  EXPECT_EQ(names(), std::vector<std::string>{"qlb.def"});
}

// After a hang-up every key wait throws at once. With errors shown the box
// is drawn and the wait ends it; the save still ends normally with the old
// file whole and no temporary file.
TEST_F(DefaultsFileTest, AHangUpWhileAnErrorBoxWaitsEndsTheSaveNormally) {
  writeDefaults(changedFile());
  rig.messages.hungUp = true;
  rig.files.failNext(FileCall::Write, platform::dos::kWriteError);
  // The text is recorded before the wait throws, and the exception must end inside saveDefaults.
  // The file checks below hold because the temporary file is removed before the box opens.
  EXPECT_NO_THROW(rig.defaults.saveDefaults(SaveErrors::Shown));
  EXPECT_EQ(messages(), std::vector<std::string>{"Disk write error"});
  EXPECT_EQ(readFile(defaultsPath()), changedFile());
  EXPECT_EQ(names(), std::vector<std::string>{"qlb.def"});
}

// A child process saves two different sets of values in turn as fast as it
// can and is killed at a random moment; the file is then one of the two,
// complete. A temporary file a kill may leave behind is no settings file,
// and no later save opens it again.
TEST_F(DefaultsFileTest, KillingTheSaveAtAnyMomentLeavesAWholeFile) {
  testing::DefaultsRig second;
  second.programPath = rig.programPath;
  // These choices keep lists 5, 6 and 7 at 1 and use printer 18, so the file they produce has a
  // zero code area and can be typed by hand below.
  second.choices.choices = {5, 6, 7, 5, 1, 1, 1, 1, 1, 2, 5, 18, 3, 4, 5, 5, 2};
  // A complete file is in place before the first kill, so a child stopped during its first save
  // must leave this one readable.
  rig.defaults.saveDefaults();
  const Bytes first = standardFile();
  Bytes other(512, 0);
  other[0] = 1;
  const std::uint8_t typed[] = {5, 6, 7, 5, 1, 1, 1, 1, 1, 2, 5, 18, 3, 4, 5, 5, 2};
  // This table starts with list 1 and not with the mark, so it is copied to offset 1.
  std::copy(std::begin(typed), std::end(typed), other.begin() + 1);

  std::mt19937 random(20261223);
  int newer = 0;
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no end, so the child can't return into the test runner and report results of
      // its own; the kill is what stops it. It begins with the second set, the one the parent did
      // not write.
      for (int i = 0;; ++i) (i % 2 == 0 ? second : rig).defaults.saveDefaults();
    }
    // The delay runs from 500 to 20499 microseconds, so kills land at varied points across many
    // saves. The fixed seed repeats the delays, but not the exact moment the child is hit.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must have died from a signal; an exit of its own would mean that it had stopped
    // saving before the kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    const Bytes now = readFile(defaultsPath());
    ASSERT_TRUE(now == first || now == other) << "round " << round << ": " << now.size() << " bytes";
    if (now == other) ++newer;
  }
  // The parent saved the first set only, so seeing the other one proves that a child's save was
  // completed. Without this, children that were killed before finishing any save would let the
  // test pass.
  EXPECT_GT(newer, 0) << "the child never got a save done";
}

}  // namespace
}  // namespace shell
