/*
 * Checks volume labels in two layers: the text rule of newVolumeLabel by table, then the whole
 * rename command on diskette images in temporary files. A test builds an image with mtools, maps
 * and reads it so that the catalogue knows its drive, queues keys and calls run(). The outcome is
 * judged from outside the program with mlabel, fsck.fat and the raw bytes, and from inside by the
 * catalogue, the messages and the refresh count. makeImage() has to come before readImage(), and
 * readImage() before run(), because the command takes its drive from catalogDrive.
 */
#include "catalog/volume_rename.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk/drive_factory.h"
#include "platform/disk/fat_test_images.h"
#include "platform/testing/param_names.h"
#include "platform/testing/screen_assertions.h"
#include "platform/testing/test_platform.h"
#include "ui/key_codes.h"
#include "ui/testing/expected_color_sets.h"

namespace catalog {
namespace {

namespace disktest = platform::disk::testing;
using platform::CellGrid;
using platform::testing::rowText;
using namespace ui;  // key codes

constexpr std::uint16_t kPause = 0xFFFF;  // the keys after it come a second later
// In a FAT12 or FAT16 boot sector the label is an 11-byte field at this offset, a second copy
// beside the entry in the root directory.
constexpr std::size_t kBootLabelOffset = 0x2B;
// The byte here is 0x29 when the boot sector has a label field at all.
constexpr std::size_t kBootSignatureOffset = 0x26;

// ---------------------------------------------------------------- label texts

struct LabelTextCase {
  std::string field;
  std::string label;  // upper-cased and trimmed, accepted or not
  bool accepted;
  // A refused case prints without its cleaned text, which is still checked.
  friend void PrintTo(const LabelTextCase& c, std::ostream* os) {
    using platform::testing::quotedText;
    *os << quotedText(c.field) << (c.accepted ? " -> " + quotedText(c.label) : " refused");
  }
};

class LabelTextTest : public ::testing::TestWithParam<LabelTextCase> {};

TEST_P(LabelTextTest, IsUpperCasedTrimmedAndCheckedWithTheBlankAllowed) {
  // The starting text shows that label is written in the refused cases too. The command depends on
  // that, as it puts the cleaned text back into the editor.
  std::string label = "untouched";
  EXPECT_EQ(newVolumeLabel(GetParam().field, label), GetParam().accepted);
  EXPECT_EQ(label, GetParam().label);
}

// A field of blanks is accepted and gives "", which the command takes as a wish to delete the
// label. Blanks inside a label stay, two in a row as well. The literal "A\x01" "B" is in two
// pieces because "\x01B" would be read as the single character 0x1B.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelTextTest,
    ::testing::Values(LabelTextCase{"my disk    ", "MY DISK", true}, LabelTextCase{"  backup   ", "BACKUP", true},
                      LabelTextCase{"ABCDEFGHIJK", "ABCDEFGHIJK", true}, LabelTextCase{"           ", "", true},
                      LabelTextCase{"", "", true}, LabelTextCase{"a  b  c", "A  B  C", true},
                      LabelTextCase{"WORK-1_#&!'", "WORK-1_#&!'", true},
                      LabelTextCase{"\x8E\x99x", "\x8E\x99X", true},  // accented letters stay as they are
                      LabelTextCase{"\x01my disk\x1F", "MY DISK", true},  // codes up to 32 are trimmed
                      LabelTextCase{" my.disk ", "MY.DISK", false}, LabelTextCase{"A*", "A*", false},
                      LabelTextCase{"A?", "A?", false}, LabelTextCase{"A\"B", "A\"B", false},
                      LabelTextCase{"A+B", "A+B", false}, LabelTextCase{"A,B", "A,B", false},
                      LabelTextCase{"A/B", "A/B", false}, LabelTextCase{"A:B", "A:B", false},
                      LabelTextCase{"A;B", "A;B", false}, LabelTextCase{"A<B", "A<B", false},
                      LabelTextCase{"A=B", "A=B", false}, LabelTextCase{"A>B", "A>B", false},
                      LabelTextCase{"A[B", "A[B", false}, LabelTextCase{"A\\B", "A\\B", false},
                      LabelTextCase{"A]B", "A]B", false}, LabelTextCase{"A|B", "A|B", false},
                      LabelTextCase{"A\x01" "B", "A\x01" "B", false}, LabelTextCase{"A\xFF", "A\xFF", false}));

// ---------------------------------------------------------------- the command

class RecordingHelp final : public messages::HelpOpener {
 public:
  bool helpActive() const override { return false; }
  // Keeps its own copy of the topic and returns without waiting for a key, so the next queued key
  // goes to the label editor.
  void showHelp(std::string_view topic) override { topics.emplace_back(topic); }
  std::vector<std::string> topics;
};

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A text of blanks has no first character to start from, and substr would throw on npos.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The text of the framed message box on screen; empty when none is shown.
std::string messageShown(const CellGrid& grid) {
  // Both the title on row 19 and the prompt on row 23 must be there, so a box without its prompt
  // does not count as shown.
  if (rowText(grid, 19, 1, 80).find(" Error ") == std::string::npos ||
      rowText(grid, 23, 1, 80).find(" Press any key ") == std::string::npos)
    return "";
  const std::string row = rowText(grid, 21, 1, 80);
  const std::size_t left = row.find('\xB3');
  const std::size_t right = row.rfind('\xB3');
  // A single bar gives the same position from both ends and leaves no text between them.
  if (left == std::string::npos || right <= left) return "";
  return trimmed(row.substr(left + 1, right - left - 1));
}

// Ctrl-Y, the text, then the key that ends the field.
std::vector<std::uint16_t> retype(std::string_view text, std::uint16_t end = kEnter) {
  // Ctrl-Y empties the field first, since it opens with the old label. retype("ab") gives Ctrl-Y,
  // a, b and Enter.
  std::vector<std::uint16_t> keys{kCtrlY};
  for (char c : text) keys.push_back(charKey(c));
  keys.push_back(end);
  return keys;
}

// The keys, then a key a second later that answers the message box they lead to.
std::vector<std::uint16_t> answered(std::vector<std::uint16_t> keys) {
  // keys came by value, so the caller's script stays as it was and can be used again.
  keys.push_back(kPause);
  keys.push_back(kEnter);
  return keys;
}

class VolumeRenameTest : public disktest::FatToolsTest {
 protected:
  void SetUp() override {
    // The override replaces the base's SetUp, so without this call the preparation there would not
    // run.
    FatToolsTest::SetUp();
    // Compares each picture with the one before, so a box that stays up over several pictures adds
    // its text once.
    tp.presenter.onPresent = [this](const platform::ScreenImage& image) {
      const std::string text = messageShown(image.cells);
      if (!text.empty() && !boxUp_) messages.push_back(text);
      boxUp_ = !text.empty();
    };
    rename.setHelpOpener(&help);
    // renameVolume() calls this at its very end, so the count tells completed renames from
    // abandoned and failed ones.
    rename.setLabelTextsRefresher([this] { ++refreshes; });
  }

  // The same path each time: a further makeImage() in one test formats the same file again.
  std::string image() const { return temp_.file("disk.img"); }
  // A 1.44M diskette image, with the label (written by mlabel, the same in
  // the root entry and the boot sector) unless it is empty, and one file.
  void makeImage(const std::string& label) {
    // A failed ASSERT leaves this function only; the calling test goes on and fails at its own
    // checks.
    ASSERT_EQ(disktest::formatImage(image(), 1440).exitCode, 0);
    if (!label.empty()) {
      ASSERT_EQ(disktest::mtools("mlabel", image(), "::" + label).exitCode, 0);
    }
    const std::string host = temp_.file("source");
    disktest::writeHostFile(host, "some text");
    ASSERT_EQ(disktest::mtools("mcopy", image(), disktest::shellQuoted(host) + " ::/README.TXT").exitCode, 0);
  }
  // Maps the image to A: and reads it, as the Read menu would.
  void readImage() {
    // Drive 1 is A. The image is opened here, so a changed file mode has to be set before this
    // call.
    tp.drives.map(1, platform::disk::openDrive(image(), tp.clock));
    reader.readDrive(1);
    // The rename would otherwise work on another drive; a catalogDrive of 0 would even give the
    // letter '@', as 'A' + 0 - 1.
    ASSERT_EQ(catalog.catalogDrive, 1);
  }
  void type(const std::vector<std::uint16_t>& keys) {
    // Starts at the clock's present time, so keys typed after an earlier run are not dated in the
    // past.
    std::uint64_t at = tp.clock.elapsedMs();
    for (std::uint16_t code : keys) {
      // The marker is tested first, because 0xFFFF would also satisfy the test for extended keys
      // below.
      if (code == kPause) {
        at += 1000;
        continue;
      }
      tp.keys.add(code >= 256 ? platform::PcKey{static_cast<std::uint8_t>(code - 256), 0}
                              : platform::PcKey{0, static_cast<std::uint8_t>(code)},
                  at);
    }
  }
  void run() {
    // Returns when the command has finished or been abandoned. Keys left over mean that it ended
    // earlier than the script expected, so the check after it fails.
    rename.renameVolume();
    EXPECT_EQ(tp.keys.remaining(), 0u);
  }

  // What `mlabel -s` reports: the label, or none.
  std::optional<std::string> mlabelShows() {
    const disktest::ToolRun out = disktest::mtools("mlabel", image(), "-s ::");
    EXPECT_EQ(out.exitCode, 0) << out.output;
    // A missing label is told apart from a label text, so callers compare with nullopt and not
    // with "".
    if (out.output.find("has no label") != std::string::npos) return std::nullopt;
    const std::string lead = "Volume label is ";
    const std::size_t at = out.output.find(lead);
    EXPECT_NE(at, std::string::npos) << out.output;
    // The EXPECT above does not stop the function. Going on would add 16 to npos, which wraps
    // round to 15 and cuts the text at a meaningless place.
    if (at == std::string::npos) return std::nullopt;
    std::string rest = out.output.substr(at + lead.size());
    rest = rest.substr(0, rest.find('\n'));
    // Removes the padding at the end. For a text of blanks npos + 1 is 0, which gives an empty
    // string.
    return rest.substr(0, rest.find_last_not_of(' ') + 1);
  }
  std::string bootField() {
    // Gives all 11 bytes with their padding, so "IN" comes back followed by nine blanks.
    const std::vector<std::uint8_t> bytes = disktest::readFileBytes(image(), kBootLabelOffset, 11);
    return std::string(bytes.begin(), bytes.end());
  }
  void expectFsckClean() {
    // With -n the checker changes nothing on the image, so it reports the state the rename left
    // behind.
    const disktest::ToolRun fsck = disktest::runShell("fsck.fat -n " + disktest::shellQuoted(image()));
    EXPECT_EQ(fsck.exitCode, 0) << fsck.output;
  }

  // Declared in order of need: the screen borrows from the platform, the reader from the message
  // box and the catalogue, and the rename from nearly everything above it. Construction follows
  // this order, so a member must stay below what it refers to.
  platform::testing::TestPlatform tp;
  platform::Screen screen{tp.presenter, tp.keys, tp.clock, tp.heap};
  Keyboard keyboard{screen};
  LineEditor lineEditor{screen, keyboard};
  platform::DosServices dos{tp.environment, tp.clock, tp.files, tp.drives};
  ColorSet colors = ui::testing::expectedColors(3);
  messages::MessageBox box{screen, keyboard, dos, colors};
  DiskCatalog catalog;
  settings::Settings settings;
  DiskReader reader{dos, tp.heap, box, catalog, settings};
  RecordingHelp help;
  // This name hides the C library's rename() inside the fixture and its tests.
  VolumeRename rename{dos, keyboard, lineEditor, colors, box, catalog, reader};
  std::vector<std::string> messages;
  int refreshes = 0;

 private:
  // Private, so a test that installs its own presenter hook has to recognise repeated pictures in
  // another way.
  bool boxUp_ = false;
};

struct RenameCase {
  const char* name;
  std::string oldLabel;        // "" for a disk without one
  std::vector<std::uint16_t> keys;
  std::string newLabel;        // "" when the disk is left without one
  // Prints the name alone, as the keys would appear as bare numbers.
  friend void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }
};

class RenameOnImageTest : public VolumeRenameTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameOnImageTest, WritesTheRootEntryAndTheBootFieldAlike) {
  const RenameCase& c = GetParam();
  makeImage(c.oldLabel);
  readImage();
  // Makes sure the reader found the label that mlabel wrote; otherwise the rest would test the
  // wrong starting state.
  ASSERT_EQ(catalog.volumeLabel, c.oldLabel);
  const std::vector<std::uint8_t> before = disktest::readFileBytes(image());
  type(c.keys);
  run();

  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_FALSE(box.errorShown);
  EXPECT_EQ(catalog.volumeLabel, c.newLabel);
  // One refresh comes even when an empty label meets a disk without one: nothing is written, but
  // the command still counts as done.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(mlabelShows(), c.newLabel.empty() ? std::nullopt : std::optional<std::string>(c.newLabel));
  // Without this byte the label field read below would have no meaning, so the test stops here.
  ASSERT_EQ(disktest::readFileBytes(image(), kBootSignatureOffset, 1), std::vector<std::uint8_t>{0x29});
  // The whole image is compared when nothing was to be done. Otherwise the boot field must follow
  // the root entry: "MY DISK" with four blanks after a rename, "NO NAME" with four blanks after a
  // deletion.
  if (c.newLabel.empty() && c.oldLabel.empty())
    EXPECT_EQ(disktest::readFileBytes(image()), before) << "nothing to delete: nothing written";
  else
    EXPECT_EQ(bootField(), c.newLabel.empty() ? "NO NAME    " : platform::padRight(c.newLabel, 11));
  expectFsckClean();
}

// Ins switches to typing over, so N, E, W replace the first three letters of OLDLABEL. Inserted,
// they would give NEWOLDLABEL, which also fits the 11 places, so the expected text tells the two
// modes apart.
INSTANTIATE_TEST_SUITE_P(
    Renames, RenameOnImageTest,
    ::testing::Values(RenameCase{"RenamedInLowerCaseWithAnInnerBlank", "OLD", retype("my disk"), "MY DISK"},
                      RenameCase{"RenamedWithF10", "OLD", retype("tax 1989", kF10), "TAX 1989"},
                      RenameCase{"TypedOverTheOldLabel", "OLDLABEL", {kIns, charKey('N'), charKey('E'), charKey('W'), kEnter},
                                 "NEWLABEL"},
                      RenameCase{"ElevenCharacters", "OLD", retype("abcdefghijk"), "ABCDEFGHIJK"},
                      RenameCase{"BlanksAroundAreTrimmed", "OLD", retype("   in   "), "IN"},
                      RenameCase{"CreatedWhereThereWasNone", "", retype("backup"), "BACKUP"},
                      RenameCase{"ClearedDeletesTheLabel", "OLD", {kCtrlY, kEnter}, ""},
                      RenameCase{"ClearedWithoutALabelWritesNothing", "", {kCtrlY, kEnter}, ""}));

TEST_F(VolumeRenameTest, TheFieldShowsTheOldLabelPaddedToElevenInColourSeven) {
  makeImage("OLD");
  readImage();
  std::vector<platform::ScreenImage> shots;
  // Replaces the hook from SetUp, so messages stays empty in this test whatever is shown.
  tp.presenter.onPresent = [&](const platform::ScreenImage& image) { shots.push_back(image); };
  type({kEsc});
  run();
  ASSERT_FALSE(shots.empty());
  // The old label is padded with eight blanks to the full width, in the colour of a field being
  // edited.
  EXPECT_TRUE(
      platform::testing::rowShows(shots.front().cells, kVolumeFieldRow, kVolumeFieldColumn, "OLD        ", colors[7]));
  EXPECT_EQ(shots.front().cursorRow, kVolumeFieldRow);
  EXPECT_EQ(shots.front().cursorColumn, kVolumeFieldColumn) << "editing starts at position 1";
}

TEST_F(VolumeRenameTest, EscLeavesTheDiskTheLabelAndTheTitleAlone) {
  makeImage("OLD");
  readImage();
  // A completed rename fills an empty title with the new label, so a title that is still empty
  // shows that Esc returned before that step.
  catalog.labelTitle = "";
  const std::vector<std::uint8_t> before = disktest::readFileBytes(image());
  type(retype("new", kEsc));
  run();
  EXPECT_EQ(disktest::readFileBytes(image()), before);
  EXPECT_EQ(catalog.volumeLabel, "OLD");
  EXPECT_EQ(catalog.labelTitle, "");
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(VolumeRenameTest, AnEmptyTitleTakesTheNewLabelATypedOneStays) {
  makeImage("OLD");
  readImage();
  catalog.labelTitle = "";
  type(retype("first"));
  run();
  EXPECT_EQ(catalog.labelTitle, "FIRST");

  // The image is not read again: the second rename starts from the catalogue as the first one left
  // it.
  catalog.labelTitle = "MY OWN TITLE";
  type(retype("second"));
  run();
  EXPECT_EQ(catalog.labelTitle, "MY OWN TITLE");
  EXPECT_EQ(catalog.volumeLabel, "SECOND");
  EXPECT_EQ(mlabelShows(), "SECOND");
}

TEST_F(VolumeRenameTest, ARefusedCharacterKeepsTheEditorOpenWithTheCleanedText) {
  makeImage("OLD");
  readImage();
  const std::vector<std::uint8_t> before = disktest::readFileBytes(image());
  std::vector<CellGrid> shots;
  tp.presenter.onPresent = [&](const platform::ScreenImage& image) {
    shots.push_back(image.cells);
    const std::string text = messageShown(image.cells);
    // Repeats are dropped by comparing texts, so the same message twice in a row would count once
    // here.
    if (!text.empty() && (messages.empty() || messages.back() != text)) messages.push_back(text);
  };
  std::vector<std::uint16_t> keys = retype(" my.disk");
  keys.push_back(kPause);
  keys.push_back(kEnter);  // answers the message box
  keys.push_back(kPause);
  keys.push_back(kEsc);
  type(keys);
  run();
  EXPECT_EQ(messages, std::vector<std::string>{std::string(kIllegalVolumeCharMessage)});
  // A flag left set would make renameVolume() return right after writing a corrected label, before
  // the catalogue is updated.
  EXPECT_FALSE(box.errorShown) << "the command goes on after the message";
  // The editor gets back the cleaned text, not the typed one: " my.disk" lost its blank, was
  // upper-cased and padded with four blanks.
  EXPECT_EQ(rowText(shots.back(), kVolumeFieldRow, kVolumeFieldColumn, kVolumeFieldColumn + 10), "MY.DISK    ");
  EXPECT_EQ(disktest::readFileBytes(image()), before);
  EXPECT_EQ(catalog.volumeLabel, "OLD");
}

TEST_F(VolumeRenameTest, ARefusedLabelCanBePutRight) {
  makeImage("OLD");
  readImage();
  std::vector<std::uint16_t> keys = retype("a*b");
  keys.push_back(kPause);
  keys.push_back(kEnter);
  keys.push_back(kPause);
  // The refused text is back in the field, so the second try also starts with Ctrl-Y; otherwise
  // "ab" would mix with "A*B".
  for (std::uint16_t k : retype("ab")) keys.push_back(k);
  type(keys);
  run();
  EXPECT_EQ(messages, std::vector<std::string>{std::string(kIllegalVolumeCharMessage)});
  // The catalogue takes the label after the disk was written, so this also shows that the refused
  // attempt did not cut the command short.
  EXPECT_EQ(catalog.volumeLabel, "AB");
  EXPECT_EQ(mlabelShows(), "AB");
  expectFsckClean();
}

TEST_F(VolumeRenameTest, F1ShowsTheHelpAndTheFieldStaysAsTyped) {
  makeImage("OLD");
  readImage();
  // The y after F1 lands behind the x, so neither the text nor the cursor is reset by the help.
  type({kCtrlY, charKey('x'), kF1, charKey('y'), kEnter});
  run();
  EXPECT_EQ(help.topics, std::vector<std::string>{"Vol"});
  EXPECT_EQ(catalog.volumeLabel, "XY");
}

TEST_F(VolumeRenameTest, AReadOnlyImageIsRefusedAndLeftByteForByte) {
  for (const std::string label : {"OLD", ""}) {
    for (const std::vector<std::uint16_t>& keys : {retype("new"), std::vector<std::uint16_t>{kCtrlY, kEnter}}) {
      // The clearing script is recognised by its two keys; retype("new") has five. Two labels and
      // two scripts less this pair leave three rounds.
      if (label.empty() && keys.size() == 2) continue;  // nothing to delete: nothing written
      SCOPED_TRACE(label.empty() ? "without a label" : "with a label");
      // The fixture lives through all rounds, so what the last one recorded is cleared by hand.
      messages.clear();
      refreshes = 0;
      makeImage(label);
      // Set before readImage() opens the file, so the drive meets the image as read-only.
      ASSERT_EQ(::chmod(image().c_str(), 0444), 0);
      readImage();
      const std::vector<std::uint8_t> before = disktest::readFileBytes(image());
      type(answered(keys));
      run();
      EXPECT_EQ(messages, std::vector<std::string>{"Disk Error - Drive A"});
      EXPECT_TRUE(box.errorShown);
      EXPECT_EQ(disktest::readFileBytes(image()), before);
      EXPECT_EQ(catalog.volumeLabel, label);
      EXPECT_EQ(refreshes, 0);
      // Makes the file writable again for the makeImage() of the next round, which uses the same
      // path.
      ASSERT_EQ(::chmod(image().c_str(), 0644), 0);
      // A flag still set would end the next round's rename after the failed call and before the
      // disk error is shown, and messages would stay empty.
      box.errorShown = false;
    }
  }
}

TEST_F(VolumeRenameTest, AHostDirectoryHasNoLabelAndRefusesOne) {
  platform::testing::TempDirectory directory;
  disktest::writeHostFile(directory.file("notes.txt"), "x");
  // Drive 3 is C, as 'A' + 3 - 1, which is the letter expected in the message.
  tp.drives.map(3, platform::disk::openDrive(directory.path(), tp.clock));
  reader.readDrive(3);
  ASSERT_EQ(catalog.catalogDrive, 3);
  catalog.labelTitle = "";

  type(answered(retype("new")));
  run();
  EXPECT_EQ(messages, std::vector<std::string>{"Disk Error - Drive C"});
  EXPECT_EQ(catalog.volumeLabel, "");
  // The title was empty and stays so: the catalogue is changed only after the drive has accepted
  // the write.
  EXPECT_EQ(catalog.labelTitle, "");
  EXPECT_EQ(refreshes, 0);

  // Clearing the field asks for nothing to be written: there is no label to delete.
  box.errorShown = false;
  messages.clear();
  // With an empty label and none found, no write call is made and the command ends as a success,
  // hence the one refresh below.
  type({kCtrlY, kEnter});
  run();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(refreshes, 1);
}

TEST_F(VolumeRenameTest, ADiskThatCannotBeReadShowsTheDiskErrorAndWritesNothing) {
  makeImage("OLD");
  readImage();
  const std::string moved = temp_.file("away.img");
  // The leading :: reaches the C library function, since plain rename is the fixture's member
  // here. The catalogue still holds drive 1 and "OLD" from the reading.
  ASSERT_EQ(::rename(image().c_str(), moved.c_str()), 0);  // the diskette taken out
  // The label is typed before the disk is looked at, so the missing disk comes to light only after
  // Enter. A find result other than 0 or 18 then ends the command before any write.
  type(answered(retype("new")));
  run();
  EXPECT_EQ(messages, std::vector<std::string>{"Disk Error - Drive A"});
  EXPECT_EQ(catalog.volumeLabel, "OLD");
  EXPECT_EQ(refreshes, 0);
}

}  // namespace
}  // namespace catalog
