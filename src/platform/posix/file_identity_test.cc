/*
 * Tries sameFile() and insideDirectory() on real files and links, because the answers come from
 * the file system. The fixture builds a new tree for each test; the tables give names relative to
 * it, and at() turns them into full paths.
 */
#include "platform/posix/file_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/testing/temp_directory.h"

namespace platform::posix {
namespace {

namespace fs = std::filesystem;

// A directory "box" with an image, a hard link and a symbolic link to it,
// another file, a subdirectory, and a link to the box from outside it.
class FileIdentityTest : public ::testing::Test {
 protected:
  FileIdentityTest() {
    temp.write("box/disk.img", "image");
    // The same content as disk.img, so only a comparison of identity, not of bytes, tells the two
    // apart.
    temp.write("box/other.img", "image");
    temp.write("box/sub/deep.img", "image");
    fs::create_hard_link(temp.file("box/disk.img"), temp.file("box/hard.img"));
    // A relative target is looked up from the link's own directory, so this one leads to
    // box/disk.img.
    fs::create_symlink("disk.img", temp.file("box/soft.img"));
    fs::create_directory_symlink(temp.file("box"), temp.file("link"));
  }
  std::string at(const std::string& name) const { return temp.file(name); }
  platform::testing::TempDirectory temp;
};

TEST_F(FileIdentityTest, NamesOfOneFileAreTheSameFile) {
  struct Case {
    std::string a, b;
    bool same;
  };
  // A missing name is not even the same as itself, since stat() fails on it.
  for (const Case& c : std::vector<Case>{
           {"box/disk.img", "box/disk.img", true},
           {"box/disk.img", "box/./sub/../disk.img", true},
           {"box/disk.img", "box/hard.img", true},
           {"box/soft.img", "box/disk.img", true},
           {"link/disk.img", "box/disk.img", true},
           {"box/disk.img", "box/other.img", false},
           {"box/disk.img", "box/missing.img", false},
           {"box/missing.img", "box/missing.img", false},
       })
    EXPECT_EQ(sameFile(at(c.a), at(c.b)), c.same) << c.a << " and " << c.b;
}

TEST_F(FileIdentityTest, AFileIsInsideItsDirectoryAndEveryOneAboveIt) {
  struct Case {
    std::string path, directory;
    bool inside;
  };
  // "box/sub/../../new.json" begins with box, but its parent resolves to the directory above box,
  // so the climb never meets box.
  for (const Case& c : std::vector<Case>{
           {"box/new.json", "box", true},
           {"box/sub/new.json", "box", true},
           {"box/sub/new.json", "box/sub", true},
           {"link/sub/new.json", "box", true},
           {"box/new.json", "link", true},
           {"box/sub/../../new.json", "box", false},
           {"new.json", "box", false},
           {"box/new.json", "box/sub", false},
           {"box/nowhere/new.json", "box", false},
           {"box/new.json", "box/disk.img", false},
       })
    EXPECT_EQ(insideDirectory(at(c.path), at(c.directory)), c.inside) << c.path << " in " << c.directory;
  // A bare name is in the working directory.
  platform::testing::WorkingDirectory here(at("box/sub"));
  // The empty parent becomes ".", here box/sub, and one step up is box.
  EXPECT_TRUE(insideDirectory("new.json", at("box")));
  EXPECT_FALSE(insideDirectory("new.json", at("box/other.img")));
}

}  // namespace
}  // namespace platform::posix
