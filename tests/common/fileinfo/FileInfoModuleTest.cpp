/*
 * Checks the texts shown for a file: its size, version, attributes and times. The formatting
 * functions are tested on plain values first, then ReadFileVersion and GetFileInfo on real files.
 * Both readers leave the caller's strings alone when they find nothing, which the tests show by
 * seeding those strings beforehand.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "common/fileinfo/FileInfoModule.h"
#include "common/text/VbDate.h"
#include "platform/fs/FileVersion.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;
using text::Locale;

TEST(FileInfoModuleTest, TrimAtNulCutsTheCallersTextToo) {
  struct Case {
    std::string in;
    // The explicit length keeps the NUL and what follows it; a plain literal would end at the NUL.
    std::string want;
  } cases[] = {{std::string("ab\0cd", 5), "ab"}, {std::string("\0x", 2), ""}, {"abc", "abc"}};
  for (Case& c : cases) {
    EXPECT_EQ(fileinfo::TrimAtNul(c.in), c.want);
    EXPECT_EQ(c.in, c.want);
  }
}

TEST(FileInfoModuleTest, FileSizeTexts) {
  // Below 1024 the size is given in bytes with grouped digits, and from there in rounded kB
  // without grouping. 1535 / 1024 is just under 1.5 and gives 1, while 1536 / 1024 is exactly 1.5
  // and gives 2.
  struct Case {
    std::uint64_t size;
    const char* en;
    const char* no;
  } cases[] = {
      {0, "0 bytes", "0 bytes"},
      {1023, "1,023 bytes", "1\u00a0023 bytes"},
      {1024, "1 kB", "1 kB"},
      {1535, "1 kB", "1 kB"},
      {1536, "2 kB", "2 kB"},
      {2ULL << 30, "2097152 kB", "2097152 kB"},  // 2 GiB and above stay positive
      {3ULL << 30, "3145728 kB", "3145728 kB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileinfo::FormatFileSize(c.size, Locale::kEnUs), c.en) << c.size;
    EXPECT_EQ(fileinfo::FormatFileSize(c.size, Locale::kNbNo), c.no) << c.size;
  }
}

TEST(FileInfoModuleTest, VersionTexts) {
  // The minor number takes at least two digits. With a build, build and revision follow at two
  // digits or more each, so 3 and 4 give "0304". With build 0 the revision stands alone, padded to
  // four: 1 gives "0001" and 56789 stays whole.
  struct Case {
    fsys::FileVersion v;
    const char* want;
  } cases[] = {
      {{5, 1, 2600, 2180}, "5.01.26002180"}, {{6, 0, 0, 1}, "6.00.0001"},
      {{1, 0, 0, 0}, "1.00.0000"},           {{1, 2, 3, 4}, "1.02.0304"},
      {{1, 0, 40000, 5}, "1.00.4000005"},  // an unsigned build word keeps the build form
      {{12, 34, 0, 56789}, "12.34.56789"},
  };
  for (const Case& c : cases) EXPECT_EQ(fileinfo::VersionText(c.v), c.want);
}

TEST(FileInfoModuleTest, ReadFileVersionSetsTheTextOnlyForAVersionResource) {
#ifndef TEST_PE_DIR
  GTEST_SKIP() << "the MinGW binutils that link the PE fixtures are missing";
#else
  const stdfs::path pe = TEST_PE_DIR;
  struct Case {
    stdfs::path file;
    const char* want;
  } cases[] = {
      {pe / "xp_shell32.dll", "5.01.26002180"}, {pe / "one64.dll", "6.00.0001"},
      {pe / "plain32.dll", "1.00.0000"},        {pe / "small64.dll", "1.02.0304"},
      {pe / "highbuild32.dll", "1.00.4000005"}, {pe / "noversion64.dll", "kept"},
      {"/proc/self/exe", "kept"},  // an ELF program holds no version resource
      {pe / "missing.dll", "kept"},
  };
  for (const Case& c : cases) {
    // Seeded afresh for each file, so "kept" afterwards means that nothing was written.
    std::string version = "kept";
    fileinfo::ReadFileVersion(c.file, version);
    EXPECT_EQ(version, c.want) << c.file;
  }
#endif
}

// Handed to GetFileInfo as its date formatter, in place of the default text of date and time.
std::string LongDate(text::VbDate date, Locale locale) {
  return text::FormatDate(date, text::DateForm::kLongDate, locale);
}

TEST(FileInfoModuleTest, GetFileInfoFillsTheFiveTextsInLocalTime) {
  ScopedEnv tz("TZ", "Europe/Oslo");
  // Makes the C library take up the new TZ before any time is converted.
  tzset();
  TempDir dir;
  WriteFile(dir / "Prog.exe", std::string(1536, 'x'));
  // The access time comes first, then the write time. Oslo is one hour ahead of UTC in winter, so
  // 14:22:10 becomes 3:22 PM, and the access time, 23:31:30 on 13 February, falls on the 14th.
  struct timespec times[2] = {{1234567890, 0}, {1230733330, 0}};  // 2008-12-31 14:22:10 UTC
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "Prog.exe").c_str(), times, 0), 0);

  std::string size, attrs, created, accessed, written;
  // The name is a pattern matched without regard to case, so p*.EXE finds Prog.exe.
  fileinfo::GetFileInfo(dir / "p*.EXE", size, attrs, created, accessed, written, Locale::kEnUs);
  EXPECT_EQ(size, "2 kB");
  EXPECT_EQ(attrs, "32");
  EXPECT_EQ(accessed, "2/14/2009 12:31 AM");
  EXPECT_EQ(written, "12/31/2008 3:22 PM");
  // utimensat cannot set the creation time, so only its presence is checked.
  EXPECT_FALSE(created.empty());

  fileinfo::GetFileInfo(dir / "Prog.exe", size, attrs, created, accessed, written,
                        Locale::kNbNo, LongDate);
  EXPECT_EQ(written, "31. desember 2008");  // the manager's build: the long date alone

  std::string untouched = "as before";
  // One string serves as all five outputs, so a write to any of them would show.
  fileinfo::GetFileInfo(dir / "missing", untouched, untouched, untouched, untouched, untouched,
                        Locale::kEnUs);
  EXPECT_EQ(untouched, "as before");
  tzset();
}

}  // namespace
