/*
 * Checks the wildcard match, the entry order and the array built for a label, on directories made
 * by hand. Dir owns its entries and numbers them in disk order; prepareEntries answers pointers
 * into that Dir and into the filter records, so both must stay alive while a result is read.
 * namesOf turns the pointers into texts, and a test compares these with an expected list. The sort
 * is tried on a fixed directory whose ties are known, then on shuffled random ones.
 */
#include "label/entry_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "catalog/name_date_text.h"
#include "platform/testing/budget_heap.h"

namespace label {
namespace {

using catalog::FileEntry;
using settings::SortMethod;

// Packed DOS date and time.
std::uint32_t stamp(int year, int month, int day, int hour, int minute) {
  // The date fills the upper 16 bits and the time the lower, so a later moment gives a larger
  // number: 5 January 1989, 9:05 is 0x1225 and 0x48A0, together 0x122548A0. The low five bits of
  // the time stay zero.
  const auto date = static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  const auto time = static_cast<std::uint32_t>((hour << 11) | (minute << 5));
  return date << 16 | time;
}

// A directory built by hand: files and subdirectories in disk order.
class Dir {
 public:
  // Files given no timestamp share this one, so by date they tie and fall back to disk order.
  Dir& file(std::string name, std::string ext, std::uint32_t timestamp = 0x12345678) {
    auto e = std::make_unique<FileEntry>();
    e->name = std::move(name);
    e->ext = std::move(ext);
    e->timestamp = timestamp;
    return add(std::move(e));
  }
  Dir& dir(std::string name, std::string ext = "") {
    auto e = std::make_unique<FileEntry>();
    e->name = std::move(name);
    e->ext = std::move(ext);
    e->isDirectory = true;
    return add(std::move(e));
  }
  Dir() { entry.isDirectory = true; }
  FileEntry entry;

 private:
  Dir& add(std::unique_ptr<FileEntry> e) {
    // Taken before the entry is appended, so the first child gets 1. Real entries thus stand after
    // filter records, whose order is 0, when the disk order decides.
    e->order = static_cast<std::uint16_t>(entry.children.size() + 1);
    entry.children.push_back(std::move(e));
    return *this;
  }
};

void addFilter(catalog::DosFilters& filters, std::string name, std::string ext) {
  // The place in the array is the filter's rank: prepareEntries gives a file to the lowest index
  // that matches. The array has a fixed size, so a test may add at most kMaxFilters.
  FileEntry& f = filters.filters[filters.filterCount++];
  f.name = std::move(name);
  f.ext = std::move(ext);
}

FileEntry makeEntry(std::string name, std::string ext, std::uint16_t order = 0) {
  FileEntry e;
  e.name = std::move(name);
  e.ext = std::move(ext);
  e.order = order;
  return e;
}

std::vector<std::string> namesOf(const PreparedEntries& prepared) {
  std::vector<std::string> names;
  // The angle brackets let one list of texts show both the order and which entries are
  // directories.
  for (const FileEntry* e : prepared.entries)
    names.push_back((e->isDirectory ? "<" : "") + catalog::joinFileName(e->name, e->ext) + (e->isDirectory ? ">" : ""));
  return names;
}

struct PatternCase {
  std::string text;
  std::string pattern;
  bool matches;
};

// Texts that run out first are the subtle cases. "A" against "AB*" agrees on one character, then
// the next pattern character is "B", not "*", so it fails; "A" against "A*Z" meets "*" there and
// passes, the "Z" never being read.
TEST(MatchesPatternTest, QuestionMarkTakesOneCharacterStarTheRest) {
  const std::vector<PatternCase> cases = {
      {"AB", "AB?", false},   // "?" needs a character
      {"ABC", "AB?", true},   {"ABCD", "AB?", false},
      {"ABC", "A*Z", true},   // "*" ends the comparison
      {"A", "A*Z", true},     {"", "", true},
      {"A", "", false},       {"", "*", true},
      {"", "?", false},       {"AB", "AB*", true},
      {"AB", "A", false},     {"A", "AB*", false},
      {"A", "A**", true},     {"ABX", "ABC", false},
      {"abc", "ABC", false},  // no case folding
      {"BAK", "BAK", true},   {"BA", "BAK", false},
  };
  for (const PatternCase& c : cases) EXPECT_EQ(matchesPattern(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

TEST(MatchesFilterTest, NameAndExtensionBothMatch) {
  const auto entry = [](std::string name, std::string ext) { return makeEntry(std::move(name), std::move(ext)); };
  const FileEntry bak = entry("*", "BAK");
  const FileEntry noExt = entry("*", "");
  const FileEntry all = entry("*", "*");
  EXPECT_TRUE(matchesFilter(entry("REPORT", "BAK"), bak));
  EXPECT_FALSE(matchesFilter(entry("REPORT", "BAT"), bak));
  EXPECT_TRUE(matchesFilter(entry("README", ""), noExt));
  // The name passes "*", but the empty extension pattern refuses "ME": both parts have to match.
  EXPECT_FALSE(matchesFilter(entry("READ", "ME"), noExt));
  EXPECT_TRUE(matchesFilter(entry("READ", "ME"), all));
  EXPECT_TRUE(matchesFilter(entry("README", ""), all));
}

struct SortCase {
  std::string what;
  SortMethod method;
  std::vector<std::string> expected;
};

// Disk order: each method's tie rules show in the order it gives.
TEST(SortEntriesTest, EachMethodsOrderAndTies) {
  const std::uint32_t early = stamp(1988, 3, 1, 8, 0);
  const std::uint32_t later = stamp(1989, 1, 5, 9, 5);
  // Directories are mixed in among the files and the names are out of order, so no method can pass
  // by leaving the array as it was.
  Dir d;
  d.dir("ZDIR")
      .file("MORE", "COM", later)
      .file("READ", "ME", later)  // same date and time as MORE.COM, later on the disk
      .dir("ADIR")
      .file("CHKDSK", "COM", early)
      .file("READ", "", stamp(1989, 1, 4, 0, 0))
      .file("ASSIGN", "COM", stamp(1989, 1, 5, 9, 6))
      .file("AB", "", later + 1)
      .file("A", "", early)  // same as CHKDSK.COM, later on the disk
      .file("X", "BAT", later)
      .file("TREE", "", 0x80000000u)  // date word above 0x7FFF: below every other as a signed number
      .dir("MDIR", "X");
  catalog::DosFilters none;
  platform::testing::BudgetHeap heap;
  const std::vector<SortCase> cases = {
      {"by name", SortMethod::ByName,
       {"A", "AB", "ASSIGN.COM", "CHKDSK.COM", "MORE.COM", "READ", "READ.ME", "TREE", "X.BAT", "<ADIR>", "<MDIR.X>",
        "<ZDIR>"}},
      {"by extension", SortMethod::ByExtension,
       {"A", "AB", "READ", "TREE", "X.BAT", "ASSIGN.COM", "CHKDSK.COM", "MORE.COM", "READ.ME", "<ADIR>", "<ZDIR>",
        "<MDIR.X>"}},
      {"by date", SortMethod::ByDate,
       {"TREE", "CHKDSK.COM", "A", "READ", "MORE.COM", "READ.ME", "X.BAT", "AB", "ASSIGN.COM", "<ADIR>", "<MDIR.X>",
        "<ZDIR>"}},
      {"don't sort", SortMethod::Unsorted,
       {"MORE.COM", "READ.ME", "CHKDSK.COM", "READ", "ASSIGN.COM", "AB", "A", "X.BAT", "TREE", "<ZDIR>", "<ADIR>",
        "<MDIR.X>"}},
  };
  for (const SortCase& c : cases) {
    const auto prepared = prepareEntries(d.entry, none, c.method, heap);
    // Must stop the test on failure, since the next lines read through the optional.
    ASSERT_TRUE(prepared);
    EXPECT_EQ(namesOf(*prepared), c.expected) << c.what;
    // Nine of the twelve entries are files, and without filters each of them counts.
    EXPECT_EQ(prepared->fileLike, 9u) << c.what;
  }
}

TEST(SortEntriesTest, CharacterCodesAboveTheAsciiRangeSortLast) {
  // 0x81 is 129 as an unsigned character, above "Z" at 90, but would be negative as a signed one.
  // The disk orders run the other way, so they cannot produce the expected answer.
  const FileEntry high = makeEntry("\x81T", "", 1);
  const FileEntry z = makeEntry("ZZ", "", 2);
  EXPECT_TRUE(entryPrecedes(z, high, SortMethod::ByName));
  EXPECT_FALSE(entryPrecedes(high, z, SortMethod::ByName));
}

// Whatever the input order, the result is the order entryPrecedes defines,
// since the disk order breaks every tie between real entries.
TEST(SortEntriesTest, AnyInputOrderGivesTheOneSortedOrder) {
  // A fixed seed repeats the same directories on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (SortMethod method : {SortMethod::ByName, SortMethod::ByExtension, SortMethod::ByDate, SortMethod::Unsorted}) {
    // Starts at the empty and one-entry arrays, which the sort leaves alone, and takes in odd and
    // even sizes, where the last parent in the heap has two children or one.
    for (std::size_t n = 0; n <= 70; ++n) {
      std::vector<FileEntry> entries(n);
      for (std::size_t i = 0; i < n; ++i) {
        FileEntry& e = entries[i];
        // One of four letters, with or without a "B", gives eight names at most, so larger
        // directories are full of equal names.
        e.name = std::string(1, static_cast<char>('A' + random() % 4)) + std::string(random() % 2, 'B');
        e.ext = std::string(random() % 2, static_cast<char>('C' + random() % 3));
        e.order = static_cast<std::uint16_t>(i + 1);
        e.isDirectory = random() % 4 == 0;
        // Five values, the last being 0x80000000, which is negative as a signed number and must
        // sort before the others by date.
        e.timestamp = e.isDirectory ? 0 : static_cast<std::uint32_t>(random() % 5) << 29;
        // Now and then a name no sort key holds (a zero byte), so the sort
        // of the whole directory compares the entries themselves.
        if (random() % 97 == 0) e.name += '\0';
      }
      std::vector<const FileEntry*> refs;
      // The vector got its full size beforehand, so these addresses stay valid.
      for (const FileEntry& e : entries) refs.push_back(&e);
      std::shuffle(refs.begin(), refs.end(), random);
      sortEntries(refs, method);
      // Checking neighbours is enough for the whole array, and it accepts equal entries in either
      // order.
      for (std::size_t i = 1; i < refs.size(); ++i)
        ASSERT_TRUE(entryPrecedes(*refs[i - 1], *refs[i], method)) << "n " << n << " at " << i;
      // Sorting by address puts equal pointers side by side. A sort that lost one reference by
      // copying another over it would pass the neighbour check but be caught here.
      std::sort(refs.begin(), refs.end());
      ASSERT_TRUE(std::adjacent_find(refs.begin(), refs.end()) == refs.end()) << "every reference kept once";
    }
  }
}

class PrepareEntriesTest : public ::testing::Test {
 protected:
  // EXPECT_TRUE lets the test go on, so a refused array has to become an empty list here instead
  // of being dereferenced.
  std::vector<std::string> prepared(const Dir& d, SortMethod method = SortMethod::ByName) {
    const auto p = prepareEntries(d.entry, filters, method, heap);
    EXPECT_TRUE(p);
    return p ? namesOf(*p) : std::vector<std::string>{};
  }
  catalog::DosFilters filters;
  platform::testing::BudgetHeap heap;
};

TEST_F(PrepareEntriesTest, AFilterStandsOnceForItsMatchingFiles) {
  addFilter(filters, "*", "BAK");
  Dir backups;
  backups.file("A", "BAK").file("B", "TXT").file("C", "BAK").dir("SUB").file("D", "BAK");
  // A.BAK brings in the filter record; C.BAK and D.BAK find it used and add nothing. "*" has a
  // lower code than the letters, so the filter line leads.
  EXPECT_EQ(prepared(backups), (std::vector<std::string>{"*.BAK", "B.TXT", "<SUB>"}));
  Dir plain;
  plain.file("B", "TXT").file("E", "");
  EXPECT_EQ(prepared(plain), (std::vector<std::string>{"B.TXT", "E"}));
}

TEST_F(PrepareEntriesTest, AFileGoesUnderTheFirstFilterItMatches) {
  addFilter(filters, "X*", "");
  addFilter(filters, "R*", "*");
  addFilter(filters, "Q", "");
  addFilter(filters, "Y", "");
  addFilter(filters, "*", "TXT");
  Dir d;
  d.file("REPORT", "TXT").file("MEMO", "TXT");
  // REPORT.TXT fails "X*" and stops at "R*.*", index 1, although "*.TXT" would match too. MEMO.TXT
  // passes over four filters and lands on index 4.
  EXPECT_EQ(prepared(d), (std::vector<std::string>{"*.TXT", "R*.*"}));
  const auto p = prepareEntries(d.entry, filters, SortMethod::ByName, heap);
  ASSERT_TRUE(p);
  // The array holds the address of the filter record itself, not a copy.
  EXPECT_EQ(p->entries[1], &filters.filters[1]);
  EXPECT_EQ(p->entries[0], &filters.filters[4]);
}

TEST_F(PrepareEntriesTest, StarWithAnEmptyExtensionTakesOnlyFilesWithoutOne) {
  addFilter(filters, "*", "");
  Dir d;
  d.file("README", "").file("READ", "ME").file("TREE", "");
  EXPECT_EQ(prepared(d), (std::vector<std::string>{"*", "READ.ME"}));
}

TEST_F(PrepareEntriesTest, StarDotStarTakesEveryFileButNoDirectory) {
  addFilter(filters, "*", "*");
  Dir d;
  d.file("README", "").dir("WORK").file("READ", "ME").dir("OLD");
  // Directories skip the filters altogether, so "*.*" cannot swallow WORK or OLD.
  EXPECT_EQ(prepared(d), (std::vector<std::string>{"*.*", "<OLD>", "<WORK>"}));
  EXPECT_EQ(prepared(d, SortMethod::Unsorted), (std::vector<std::string>{"*.*", "<WORK>", "<OLD>"}));
}

// Filter lines all have order 0 and timestamp 0: under the last two methods
// they tie with each other and come before every real file. Between tied
// lines the heap sort decides: traced by hand through its steps, the array
// *.BAK OLDEST *.OLD *.TMP comes out as *.BAK *.TMP *.OLD OLDEST.
TEST_F(PrepareEntriesTest, FilterLinesComeFirstByDateAndUnsorted) {
  addFilter(filters, "*", "BAK");
  addFilter(filters, "*", "OLD");
  addFilter(filters, "*", "TMP");
  Dir d;
  // OLDEST has the earliest date the packing can express, 0x00210000, which is still above the
  // filter lines' 0. The *.BAK line does not take over the 1989 date of A.BAK.
  d.file("A", "BAK", stamp(1989, 1, 5, 9, 5)).file("OLDEST", "", stamp(1980, 1, 1, 0, 0)).file("B", "OLD").file("C", "TMP");
  EXPECT_EQ(prepared(d, SortMethod::ByDate), (std::vector<std::string>{"*.BAK", "*.TMP", "*.OLD", "OLDEST"}));
  EXPECT_EQ(prepared(d, SortMethod::Unsorted), (std::vector<std::string>{"*.BAK", "*.TMP", "*.OLD", "OLDEST"}));
  // By name the three filter lines tie on "*" and their extensions decide, so no tie is left to
  // the heap sort.
  EXPECT_EQ(prepared(d, SortMethod::ByName), (std::vector<std::string>{"*.BAK", "*.OLD", "*.TMP", "OLDEST"}));
}

TEST_F(PrepareEntriesTest, TheArrayIsChargedAndNoneWhenTheHeapRefuses) {
  Dir d;
  d.file("A", "").file("B", "").dir("C");
  // One byte short of three slots. The charge is for every child, before filters are applied, and
  // the directory counts as well.
  heap.setBudget(3 * kEntryReferenceBytes - 1);
  EXPECT_FALSE(prepareEntries(d.entry, filters, SortMethod::ByName, heap));
  EXPECT_EQ(heap.used(), 0u);
  heap.setBudget(3 * kEntryReferenceBytes);
  {
    // The inner block ends the life of p, which gives its charge back before the last check.
    const auto p = prepareEntries(d.entry, filters, SortMethod::ByName, heap);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->fileLike, 2u);
    EXPECT_EQ(heap.used(), 3 * kEntryReferenceBytes);
  }
  EXPECT_EQ(heap.used(), 0u);
}

}  // namespace
}  // namespace label
