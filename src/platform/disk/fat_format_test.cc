/*
 * Checks the FAT format helpers on byte arrays built in memory, so no image file is opened. The
 * boot-sector and layout tests start from one valid 720K boot sector; each changes a few of its
 * fields, so a different result can be traced to those fields. Two parameterised suites run
 * computeLayout over tables, one of good geometries and one of faults. The FAT-entry and
 * directory-slot tests use small hand-written arrays instead, and compare whole arrays after a
 * write where neighbouring bytes must survive.
 */
#include "platform/disk/fat_format.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace platform::disk::fat {
namespace {

// The BPB of a 720K diskette: 512-byte sectors, 2 sectors a cluster, 1 reserved
// sector, 2 FATs of 3 sectors, 112 root entries, 1440 sectors, media 0xF9,
// 9 sectors a track, 2 heads, extended signature 0x29, serial 0x12345678,
// label "MYDISK     ", type "FAT12   ".
std::array<std::uint8_t, kBootSectorBytes> bootBytes720() {
  // Value-initialised, so everything after the 62 bytes of head (0x00 to 0x3D) is zero. The
  // round-trip test relies on this when it compares the whole sector.
  std::array<std::uint8_t, kBootSectorBytes> bytes{};
  const std::vector<std::uint8_t> head = {
      0xEB, 0x3C, 0x90, 'M',  'S',  'D',  'O',  'S',  '5',  '.',  '0',   // jump, OEM name
      0x00, 0x02,                                                       // 0x0B bytes per sector 512
      0x02,                                                             // 0x0D sectors per cluster
      0x01, 0x00,                                                       // 0x0E reserved sectors
      0x02,                                                             // 0x10 FATs
      0x70, 0x00,                                                       // 0x11 root entries 112
      0xA0, 0x05,                                                       // 0x13 total sectors 1440
      0xF9,                                                             // 0x15 media
      0x03, 0x00,                                                       // 0x16 sectors per FAT
      0x09, 0x00,                                                       // 0x18 sectors per track
      0x02, 0x00,                                                       // 0x1A heads
      0x00, 0x00, 0x00, 0x00,                                           // 0x1C hidden sectors
      0x00, 0x00, 0x00, 0x00,                                           // 0x20 total sectors (32-bit)
      0x00, 0x00,                                                       // 0x24 drive, reserved
      0x29,                                                             // 0x26 extended signature
      0x78, 0x56, 0x34, 0x12,                                           // 0x27 serial number
      'M',  'Y',  'D',  'I',  'S',  'K',  ' ',  ' ',  ' ',  ' ',  ' ',  // 0x2B label
      'F',  'A',  'T',  '1',  '2',  ' ',  ' ',  ' '};                   // 0x36 type
  std::copy(head.begin(), head.end(), bytes.begin());
  return bytes;
}

// Returns a fresh copy on each call, so a test may overwrite fields without affecting the others.
BootSector boot720() { return decodeBootSector(bootBytes720()); }

// The multi-byte values show the byte order: 0xA0, 0x05 must give 0x05A0 = 1440, and 0x78, 0x56,
// 0x34, 0x12 must give 0x12345678. Label and type are compared with their trailing spaces, as
// decoding does not trim them.
TEST(BootSectorTest, DecodesEveryFieldLittleEndian) {
  const BootSector boot = boot720();
  EXPECT_EQ(boot.bytesPerSector, 512);
  EXPECT_EQ(boot.sectorsPerCluster, 2);
  EXPECT_EQ(boot.reservedSectors, 1);
  EXPECT_EQ(boot.fatCount, 2);
  EXPECT_EQ(boot.rootEntries, 112);
  EXPECT_EQ(boot.totalSectors(), 1440u);
  EXPECT_EQ(boot.mediaDescriptor, 0xF9);
  EXPECT_EQ(boot.sectorsPerFat, 3);
  EXPECT_EQ(boot.sectorsPerTrack, 9);
  EXPECT_EQ(boot.heads, 2);
  EXPECT_EQ(boot.serialNumber, 0x12345678u);
  EXPECT_TRUE(boot.hasLabelField());
  EXPECT_EQ(std::string(boot.label.begin(), boot.label.end()), "MYDISK     ");
  EXPECT_EQ(std::string(boot.fileSystemType.begin(), boot.fileSystemType.end()), "FAT12   ");
}

TEST(BootSectorTest, TotalSectorsComeFromThe32BitFieldWhenThe16BitOneIsZero) {
  auto bytes = bootBytes720();
  // Both bytes of the 16-bit count must be zero, since a value left there would be taken instead
  // of the 32-bit one.
  bytes[0x13] = bytes[0x14] = 0;
  bytes[0x20] = 0x00;
  bytes[0x21] = 0x00;
  // Third byte of a little-endian number, so it counts 1 x 65536, the smallest total that 16 bits
  // cannot hold.
  bytes[0x22] = 0x01;  // 65536
  EXPECT_EQ(decodeBootSector(bytes).totalSectors(), 65536u);
}

// Encoding fills in an existing sector rather than building a new one. The buffer starts as zeros
// with 0xAB in front; afterwards the fields must be there while the 11 bytes before 0x0B are as
// they were.
TEST(BootSectorTest, EncodeWritesBackTheSameBytesAndLeavesTheJumpAlone) {
  std::array<std::uint8_t, kBootSectorBytes> out{};
  out[0] = 0xAB;
  encodeBootSector(boot720(), out);
  auto expected = bootBytes720();
  // The sample sector has a jump and an OEM name here, but the output buffer had zeros, and
  // encoding must not supply them.
  for (std::size_t i = 0; i < 0x0B; ++i) expected[i] = 0;
  expected[0] = 0xAB;
  EXPECT_EQ(out, expected);
}

// The DOS diskette formats and the capacities DOS reports for them
// (data clusters x cluster size).
struct Geometry {
  // Only used to name the case in test output.
  const char* name;
  std::uint16_t totalSectors;
  std::uint8_t sectorsPerCluster;
  std::uint16_t rootEntries;
  std::uint16_t sectorsPerFat;
  // In bytes, counting whole clusters only. For K720 the areas before the data take 1 + 2 x 3 + 7
  // = 14 sectors, which leaves 1426 sectors, or 713 clusters of 1024 bytes: 730112.
  std::uint64_t capacity;
  // GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown
  // as a dump of the struct's bytes.
  friend void PrintTo(const Geometry& g, std::ostream* os) { *os << g.name; }
};

class DisketteLayoutTest : public ::testing::TestWithParam<Geometry> {};

TEST_P(DisketteLayoutTest, GivesTheDosCapacityAndPlacesTheAreas) {
  const Geometry g = GetParam();
  // Fields not set below keep their 720K values: 512-byte sectors, 1 reserved sector and 2 FATs.
  // The offsets expected further down depend on these.
  BootSector boot = boot720();
  boot.totalSectors16 = g.totalSectors;
  boot.sectorsPerCluster = g.sectorsPerCluster;
  boot.rootEntries = g.rootEntries;
  boot.sectorsPerFat = g.sectorsPerFat;
  Layout layout;
  ASSERT_EQ(computeLayout(boot, layout), LayoutFault::None);
  // Widened to 64 bits before multiplying, so that the product cannot wrap at 32 bits.
  EXPECT_EQ(std::uint64_t{layout.clusterCount} * layout.clusterBytes(), g.capacity);
  EXPECT_EQ(layout.type, FatType::Fat12);
  EXPECT_EQ(layout.fatOffset, 512u);
  // The root directory follows the reserved sector and both FATs. For K720 that is 512 + 2 x 3 x
  // 512 = 3584.
  EXPECT_EQ(layout.rootOffset, 512u + 2u * g.sectorsPerFat * 512u);
  // Root entries take 32 bytes each, and the area is rounded up to whole sectors. For K720, 112 x
  // 32 = 3584 bytes is exactly 7 sectors, so the data starts at 3584 + 3584 = 7168.
  EXPECT_EQ(layout.dataOffset, layout.rootOffset + (g.rootEntries * 32u + 511u) / 512u * 512u);
  EXPECT_EQ(layout.mediumBytes, g.totalSectors * 512u);
}

// M2_88 is the row with a remainder: 5760 - (1 + 18 + 15) leaves 5727 data sectors, which make
// 2863 clusters of 2 sectors. The odd sector belongs to no cluster and must not be counted in the
// capacity.
INSTANTIATE_TEST_SUITE_P(Diskettes, DisketteLayoutTest,
                         ::testing::Values(Geometry{"K160", 320, 1, 64, 1, 160256},
                                           Geometry{"K180", 360, 1, 64, 2, 179712},
                                           Geometry{"K320", 640, 2, 112, 1, 322560},
                                           Geometry{"K360", 720, 2, 112, 2, 362496},
                                           Geometry{"K720", 1440, 2, 112, 3, 730112},
                                           Geometry{"M1_2", 2400, 1, 224, 7, 1213952},
                                           Geometry{"M1_44", 2880, 1, 224, 9, 1457664},
                                           Geometry{"M2_88", 5760, 2, 240, 9, 2931712}));

// The type follows from the cluster count alone, not from the type text, which still says FAT12 in
// both halves. With one sector a cluster, each extra sector is one more cluster, so the two totals
// fall on either side of the limit.
TEST(LayoutTest, ChoosesFat16From4085Clusters) {
  BootSector boot = boot720();
  boot.sectorsPerCluster = 1;
  boot.rootEntries = 512;
  // 32 sectors hold 16384 bytes, enough for 4087 entries of 16 bits (8174 bytes), so neither half
  // can fail because its FAT is too small.
  boot.sectorsPerFat = 32;
  Layout layout;
  // Reserved sector, two FATs, 512 root entries in 32 sectors, then the wanted number of clusters:
  // 97 + 4084 = 4181.
  boot.totalSectors16 = static_cast<std::uint16_t>(1 + 2 * 32 + 32 + 4084);
  ASSERT_EQ(computeLayout(boot, layout), LayoutFault::None);
  EXPECT_EQ(layout.clusterCount, 4084u);
  EXPECT_EQ(layout.type, FatType::Fat12);
  boot.totalSectors16 = static_cast<std::uint16_t>(1 + 2 * 32 + 32 + 4085);
  ASSERT_EQ(computeLayout(boot, layout), LayoutFault::None);
  EXPECT_EQ(layout.clusterCount, 4085u);
  EXPECT_EQ(layout.type, FatType::Fat16);
}

struct FaultCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything. It receives a
  // valid 720K boot sector and should break it in one respect, because computeLayout reports a
  // single fault.
  void (*corrupt)(BootSector&);
  LayoutFault fault;
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class LayoutFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LayoutFaultTest, RejectsTheMedium) {
  BootSector boot = boot720();
  GetParam().corrupt(boot);
  Layout layout;
  // A recognisable value that computeLayout would have to overwrite if it filled in the layout
  // before finishing its checks.
  layout.clusterCount = 12345;
  EXPECT_EQ(computeLayout(boot, layout), GetParam().fault);
  EXPECT_EQ(layout.clusterCount, 12345u) << "a rejected BPB leaves the layout alone";
}

// Two rows depend on arithmetic. A total of 14 sectors is used up by 1 reserved, 6 FAT and 7 root
// sectors, leaving no data. With 2 sectors a FAT there are 1428 data sectors, or 714 clusters,
// whose 716 entries need 1074 bytes at 12 bits each, but the FAT has only 1024.
INSTANTIATE_TEST_SUITE_P(
    Fields, LayoutFaultTest,
    ::testing::Values(
        FaultCase{"ZeroBytesPerSector", [](BootSector& b) { b.bytesPerSector = 0; }, LayoutFault::BytesPerSector},
        FaultCase{"BytesPerSector64", [](BootSector& b) { b.bytesPerSector = 64; }, LayoutFault::BytesPerSector},
        FaultCase{"BytesPerSector8192", [](BootSector& b) { b.bytesPerSector = 8192; }, LayoutFault::BytesPerSector},
        FaultCase{"BytesPerSector513", [](BootSector& b) { b.bytesPerSector = 513; }, LayoutFault::BytesPerSector},
        FaultCase{"ZeroSectorsPerCluster", [](BootSector& b) { b.sectorsPerCluster = 0; },
                  LayoutFault::SectorsPerCluster},
        FaultCase{"ThreeSectorsPerCluster", [](BootSector& b) { b.sectorsPerCluster = 3; },
                  LayoutFault::SectorsPerCluster},
        FaultCase{"ZeroReservedSectors", [](BootSector& b) { b.reservedSectors = 0; }, LayoutFault::ReservedSectors},
        FaultCase{"ZeroFats", [](BootSector& b) { b.fatCount = 0; }, LayoutFault::FatCount},
        FaultCase{"ZeroRootEntries", [](BootSector& b) { b.rootEntries = 0; }, LayoutFault::RootEntries},
        FaultCase{"ZeroTotalSectors", [](BootSector& b) { b.totalSectors16 = 0; }, LayoutFault::TotalSectors},
        FaultCase{"TotalSectorsEndInTheRoot", [](BootSector& b) { b.totalSectors16 = 14; }, LayoutFault::TotalSectors},
        FaultCase{"ZeroSectorsPerFat", [](BootSector& b) { b.sectorsPerFat = 0; }, LayoutFault::FatTooSmall},
        FaultCase{"FatOneSectorShort", [](BootSector& b) { b.sectorsPerFat = 2; }, LayoutFault::FatTooSmall},
        FaultCase{"Fat32Sized",
                  [](BootSector& b) {
                    // The 16-bit total has to be cleared, or it would hide the 32-bit one.
                    b.totalSectors16 = 0;
                    b.totalSectors32 = 70000;
                    b.sectorsPerCluster = 1;
                    // Large enough for the 69392 clusters that result (70000 - 1 - 600 - 7), even
                    // at 16 bits an entry. The fault must therefore come from the cluster count,
                    // not from the FAT's size.
                    b.sectorsPerFat = 300;
                  },
                  LayoutFault::TooManyClusters}));

// Entry n starts at byte n x 3 / 2, rounded down. An even entry is the low 12 bits of the word
// there, an odd one the high 12 bits: entry 2 reads 0xF003 at byte 3 and gives 0x003, entry 3
// reads 0xFFF0 at byte 4 and gives 0xFFF.
TEST(FatEntryTest, Fat12PacksTwoEntriesInThreeBytes) {
  // Entries 0..3 = 0xFF9, 0xFFF, 0x003, 0xFFF.
  const std::vector<std::uint8_t> fat = {0xF9, 0xFF, 0xFF, 0x03, 0xF0, 0xFF};
  EXPECT_EQ(fatEntry(FatType::Fat12, fat, 0), 0xFF9);
  EXPECT_EQ(fatEntry(FatType::Fat12, fat, 1), 0xFFF);
  EXPECT_EQ(fatEntry(FatType::Fat12, fat, 2), 0x003);
  EXPECT_EQ(fatEntry(FatType::Fat12, fat, 3), 0xFFF);
}

// Entries 2 and 3 share byte 4. Writing 0xABC to entry 2 changes only its low half (0xF0 to 0xFA),
// and writing 0x123 to entry 3 only its high half (0xFA to 0x3A). Losing the other half would
// corrupt the chain of an unrelated file.
TEST(FatEntryTest, Fat12SetKeepsTheNeighbourInTheSharedByte) {
  std::vector<std::uint8_t> fat = {0xF9, 0xFF, 0xFF, 0x03, 0xF0, 0xFF};
  setFatEntry(FatType::Fat12, fat, 2, 0xABC);
  EXPECT_EQ(fat, (std::vector<std::uint8_t>{0xF9, 0xFF, 0xFF, 0xBC, 0xFA, 0xFF}));
  setFatEntry(FatType::Fat12, fat, 3, 0x123);
  EXPECT_EQ(fat, (std::vector<std::uint8_t>{0xF9, 0xFF, 0xFF, 0xBC, 0x3A, 0x12}));
  EXPECT_EQ(fatEntry(FatType::Fat12, fat, 2), 0xABC);
}

TEST(FatEntryTest, Fat16EntriesAreWords) {
  std::vector<std::uint8_t> fat = {0xF8, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0xFF, 0xFF};
  EXPECT_EQ(fatEntry(FatType::Fat16, fat, 2), 0x0003);
  // Entry 3 lies at byte 3 x 2 = 6, low byte first.
  setFatEntry(FatType::Fat16, fat, 3, 0x1234);
  EXPECT_EQ(fat[6], 0x34);
  EXPECT_EQ(fat[7], 0x12);
}

// A link counts as Next only if its cluster exists on the volume: 714 is the last one here, so 715
// is Reserved although it is far below the special values at 0xFF7 and above.
TEST(FatEntryTest, LinksAreClassifiedByTheVolumeSize) {
  Layout fat12;
  fat12.clusterCount = 713;  // clusters 2 .. 714
  fat12.type = FatType::Fat12;
  const std::vector<std::pair<std::uint16_t, Link>> cases = {
      {0x000, Link::Free},     {0x001, Link::Reserved},   {0x002, Link::Next},       {714, Link::Next},
      {715, Link::Reserved},   {0xFF6, Link::Reserved},   {0xFF7, Link::Bad},        {0xFF8, Link::EndOfChain},
      {0xFFF, Link::EndOfChain}};
  for (const auto& [value, link] : cases) EXPECT_EQ(classifyLink(fat12, value), link) << value;

  Layout fat16 = fat12;
  fat16.type = FatType::Fat16;
  fat16.clusterCount = 40000;
  // 0xFF8 ends a chain in FAT12, but here it is 4088, an ordinary cluster number. Using the FAT12
  // limits on a FAT16 volume would cut files short.
  EXPECT_EQ(classifyLink(fat16, 0xFF8), Link::Next);
  EXPECT_EQ(classifyLink(fat16, 0xFFF7), Link::Bad);
  EXPECT_EQ(classifyLink(fat16, 0xFFF8), Link::EndOfChain);
  // Clusters run from 2 to 40001 on this volume, so 50000 points past its end.
  EXPECT_EQ(classifyLink(fat16, 50000), Link::Reserved);
}

// Builds a directory slot with only name and attributes set, the rest zero. name11 must have
// exactly 11 characters: the copy does not check the length, a shorter name would leave zero bytes
// instead of spaces, and a twelfth character would be overwritten by the attributes.
std::array<std::uint8_t, kDirEntryBytes> slotBytes(std::string_view name11, std::uint8_t attributes) {
  std::array<std::uint8_t, kDirEntryBytes> bytes{};
  std::copy(name11.begin(), name11.end(), bytes.begin());
  bytes[0x0B] = attributes;
  return bytes;
}

TEST(DirEntryTest, DecodesTheFieldsAtTheirOffsets) {
  auto bytes = slotBytes("README  TXT", 0x21);
  bytes[0x0C] = 0x18;
  bytes[0x16] = 0xA3;  // time 0x69A3: 13:13:06
  bytes[0x17] = 0x69;
  bytes[0x18] = 0x43;  // date 0x2A43: 2001-02-03
  bytes[0x19] = 0x2A;
  bytes[0x1A] = 0x34;  // cluster 0x1234
  bytes[0x1B] = 0x12;
  bytes[0x1C] = 0x04;  // size 0x01020304
  bytes[0x1D] = 0x03;
  bytes[0x1E] = 0x02;
  bytes[0x1F] = 0x01;
  const DirEntry entry = decodeDirEntry(bytes);
  EXPECT_EQ(entry.attributes, 0x21);
  EXPECT_EQ(entry.reserved[0], 0x18);
  EXPECT_EQ(entry.time, 0x69A3);
  EXPECT_EQ(entry.date, 0x2A43);
  // The date forms the high half, so packed times compare in chronological order.
  EXPECT_EQ(entry.packedTime(), 0x2A4369A3u);
  EXPECT_EQ(entry.firstCluster, 0x1234);
  EXPECT_EQ(entry.size, 0x01020304u);

  std::array<std::uint8_t, kDirEntryBytes> again{};
  encodeDirEntry(entry, again);
  // Comparing the whole slot also shows that the byte at 0x0C, kept in the reserved field,
  // survives decoding and encoding.
  EXPECT_EQ(again, bytes);
}

// The first byte decides before the attributes do, so a deleted long-name slot is Deleted. Among
// the attributes, 0x0F contains the label bit 0x08, so a label test made first would take
// long-name slots for labels. 0xCF is still a long name, whereas 0x3F, which also has 0x10 and
// 0x20 set, is a label.
TEST(DirEntryTest, SlotKindsAreTestedLongNameBeforeLabel) {
  struct Case {
    std::string_view name;
    std::uint8_t attributes;
    SlotKind kind;
  };
  // The first name needs an explicit length, because a view made from a plain literal would stop
  // at its leading zero. The 0xE5 stands in a literal of its own because a hex escape would
  // swallow the E, A and D that follow.
  const Case cases[] = {
      {std::string_view("\0EADME  TXT", 11), 0x20, SlotKind::End},
      {"\xE5" "EADME  TXT", 0x20, SlotKind::Deleted},
      {"\xE5" "EADME  TXT", 0x0F, SlotKind::Deleted},
      {"AR E A D M ", 0x0F, SlotKind::LongName},
      {"AR E A D M ", 0xCF, SlotKind::LongName},
      {"MYDISK     ", 0x3F, SlotKind::Label},
      {"MYDISK     ", 0x08, SlotKind::Label},
      {"MYDISK     ", 0x28, SlotKind::Label},
      {"README  TXT", 0x20, SlotKind::File},
      {"SUB        ", 0x10, SlotKind::File},
      {"\x05" "ABC    TXT", 0x00, SlotKind::File},
  };
  for (const Case& c : cases) {
    // The message leaves out the first character, which may be a marker byte that does not print.
    EXPECT_EQ(classifySlot(decodeDirEntry(slotBytes(c.name, c.attributes))), c.kind)
        << std::string(c.name.substr(1)) << " attributes " << int{c.attributes};
  }
}

// Padding is dropped from both parts, the dot appears only if there is an extension, and letters
// are raised to upper case. A stored 0x05 stands for a real first character 0xE5, which would
// otherwise mark the slot as deleted.
TEST(DirEntryTest, ShortNamesJoinNameAndExtension) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"README  TXT", "README.TXT"}, {"NOEXT      ", "NOEXT"},   {"A       B  ", "A.B"},
      {"readme  txt", "README.TXT"}, {"\x05" "BC     TXT", "\xE5" "BC.TXT"},
      {".          ", "."},          {"..         ", ".."},
  };
  for (const auto& [stored, name] : cases) {
    EXPECT_EQ(shortName(decodeDirEntry(slotBytes(stored, 0x20))), name) << stored;
  }
  EXPECT_TRUE(isDotEntry(decodeDirEntry(slotBytes(".          ", 0x10))));
  EXPECT_TRUE(isDotEntry(decodeDirEntry(slotBytes("..         ", 0x10))));
  // A leading dot is not enough; the whole name has to be one or two dots.
  EXPECT_FALSE(isDotEntry(decodeDirEntry(slotBytes(".X         ", 0x10))));
}

// Unlike file names, labels keep their case and their inner spaces. They are still split after the
// eighth character, so JANUARY1988 reads JANUARY1.988, and a label with a blank first part begins
// with the dot.
TEST(DirEntryTest, LabelNamesFollowTheirOwnRule) {
  const std::pair<std::string_view, std::string> cases[] = {
      {"BACKUP     ", "BACKUP"},      {"MYDISK  V1 ", "MYDISK.V1"}, {"JANUARY1988", "JANUARY1.988"},
      {"MY DISK    ", "MY DISK"},     {"        ABC", ".ABC"},      {"my disk    ", "my disk"},
  };
  for (const auto& [stored, name] : cases) {
    EXPECT_EQ(labelName(decodeDirEntry(slotBytes(stored, 0x08))), name) << stored;
  }
}

// The way back from text to the 11 stored characters: short names are padded with spaces, the
// twelfth character is cut off, and a leading 0xE5 is stored as 0x05 so that the slot does not
// look deleted.
TEST(DirEntryTest, StoredNamesPadAndEscape) {
  const auto text = [](const Name11& n) { return std::string(n.begin(), n.end()); };
  EXPECT_EQ(text(storedName("MY DISK")), "MY DISK    ");
  EXPECT_EQ(text(storedName("TWELVE CHARS")), "TWELVE CHAR");
  EXPECT_EQ(text(storedName("\xE5" "ABC")), "\x05" "ABC       ");
}

}  // namespace
}  // namespace platform::disk::fat
