/*
 * Checks the attributes, sizes and times reported for directory entries, and the search for an
 * entry by name or pattern. Each test builds its entries in a fresh temporary folder, so the
 * names, bytes and times it expects are the ones it has just set.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fs/FileFacts.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFile;

// The expected values are sums of bits: 16 for a folder, 32 for other entries, 2 for a name with a
// leading dot and 1 for a file without write permission. A hidden folder is thus 16 | 2 = 18. A
// missing entry gives 0, which none of the existing ones does.
TEST(FileFactsTest, AttributeBits) {
  TempDir dir;
  stdfs::create_directory(dir / "sub");
  stdfs::create_directory(dir / ".hiddendir");
  WriteFile(dir / "plain", "x");
  WriteFile(dir / ".dotfile", "x");
  WriteFile(dir / "locked", "x");
  ::chmod((dir / "locked").c_str(), 0444);
  stdfs::create_directory_symlink(dir / "sub", dir / "link-to-sub");
  struct Case {
    const char* name;
    std::uint32_t want;
  } cases[] = {
      {"sub", 16}, {".hiddendir", 16 | 2}, {"plain", 32},
      {".dotfile", 32 | 2}, {"locked", 32 | 1},
      {"link-to-sub", 32},  // the link itself, not the folder it names
  };
  for (const Case& c : cases) EXPECT_EQ(fsys::AttributesOf(dir / c.name), c.want) << c.name;
  EXPECT_EQ(fsys::AttributesOf(dir / "missing"), 0u);
}

TEST(FileFactsTest, SizesAndTimesOfTheEntry) {
  TempDir dir;
  WriteFile(dir / "f", std::string(1023, 'a'));
  const int fd = ::open((dir / "sparse").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Sets a length of 3221225472 bytes without writing data. That is above the signed 32-bit limit
  // of 2147483647, so a size kept in an int would show.
  ASSERT_EQ(::ftruncate(fd, 3LL << 30), 0);
  ::close(fd);
  // Access time first, then modification time. The extra half second on the second one must be
  // dropped, not rounded up.
  struct timespec times[2] = {{1000000000, 0}, {1234567890, 500000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "f").c_str(), times, 0), 0);

  const auto f = fsys::ReadFileFacts(dir / "f");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->size, 1023u);
  EXPECT_EQ(f->accessed, 1000000000);
  EXPECT_EQ(f->written, 1234567890);
  // utimensat cannot set a creation time, so only its presence is checked.
  EXPECT_GT(f->created, 0);
  EXPECT_EQ(fsys::ReadFileFacts(dir / "sparse")->size, 3ULL << 30);
  EXPECT_FALSE(fsys::ReadFileFacts(dir / "missing"));
}

TEST(FileFactsTest, FindFirstTakesTheExactNameElseTheFirstMatchWithoutCase) {
  TempDir dir;
  WriteFile(dir / "Beta.EXE", "bb");
  WriteFile(dir / "alpha.exe", "a");
  stdfs::path found;
  // No entry is spelled beta.exe, so the search falls back to ignoring case, and found receives
  // the name as it is on disk.
  ASSERT_TRUE(fsys::FindFirstFileFacts(dir / "beta.exe", &found));
  EXPECT_EQ(found, dir / "Beta.EXE");
  ASSERT_TRUE(fsys::FindFirstFileFacts(dir / "*.exe", &found));
  EXPECT_EQ(found, dir / "Beta.EXE");  // name order: upper case first
  // The ? stands for the p and the * for exe; the size 1 tells alpha.exe from the two-byte
  // Beta.EXE.
  EXPECT_EQ(fsys::FindFirstFileFacts(dir / "al?ha.*")->size, 1u);
  EXPECT_FALSE(fsys::FindFirstFileFacts(dir / "*.dll"));
  EXPECT_FALSE(fsys::FindFirstFileFacts(""));
}

}  // namespace
