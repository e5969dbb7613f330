/*
 * Checks which files of a folder the import listing picks, by type, extension, age and number, and
 * how a database path is cut to its folder. Each listing test fills its own temporary folder, sets
 * the files' write times and passes the present as an argument. The age limits can therefore be
 * tested against a fixed time instead of the clock.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "importserver/DBBase.h"
#include "common/fileinfo/FileInfoModule.h"
#include "tests/common/import/DatFixture.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::TempDir;

std::int64_t Now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

// The age is set after the write, because writing gives the file a new modification time.
void Touch(const stdfs::path& p, int ageSeconds) {
  testsupport::WriteFile(p, "");
  importtest::Age(p, ageSeconds);
}

TEST(ListDatFilesTest, TakesOldRegularDatFilesOfAnyCase) {
  TempDir dir;
  Touch(dir / "A.DAT", 600);
  Touch(dir / "b.dat", 600);
  Touch(dir / "C.Dat", 600);
  Touch(dir / "NEW.DAT", 0);  // still being written
  Touch(dir / "D.SOI", 600);  // not a DAT file
  Touch(dir / "E.DATX", 600);
  stdfs::create_directory(dir / "FOLDER.DAT");
  // The link points to an old regular file, so a listing that followed links would return LINK.DAT
  // too.
  stdfs::create_symlink(dir / "A.DAT", dir / "LINK.DAT");
  // Capitals sort before small letters: 'C' is 67 and 'b' is 98, so b.dat comes last.
  EXPECT_EQ(fileinfo::ListDatFiles(dir.path(), Now()),
            (std::vector<std::string>{"A.DAT", "C.Dat", "b.dat"}));  // name order
}

TEST(ListDatFilesTest, AgeIsCountedFromTheMinuteOfTheLastWrite) {
  TempDir dir;
  const std::int64_t now = 1'800'000'000;  // a whole minute
  const stdfs::path f = dir / "X.DAT";
  testsupport::WriteFile(f, "");
  auto at = [&](std::int64_t seconds) {
    stdfs::last_write_time(
        f, stdfs::file_time_type::clock::from_sys(
               std::chrono::system_clock::time_point(std::chrono::seconds(seconds))));
  };
  // 0.0014 day is 120.96 s, so an age of 120 s falls just short.
  at(now - 120);  // exactly two minutes: not yet past 0.0014 day
  EXPECT_TRUE(fileinfo::ListDatFiles(dir.path(), now).empty());
  at(now - 121);  // its minute lies 180 s back
  EXPECT_EQ(fileinfo::ListDatFiles(dir.path(), now).size(), 1u);
  at(now - 59);  // its minute is the one before the present
  EXPECT_TRUE(fileinfo::ListDatFiles(dir.path(), now).empty());
  // The present is not cut to its minute: the age is 62 + 60 = 122 s, while counting from now + 60
  // would give 120 s and no file.
  EXPECT_EQ(fileinfo::ListDatFiles(dir.path(), now + 62).size(), 1u);
}

TEST(ListDatFilesTest, TakesTheFirst255AndLeavesTheRest) {
  TempDir dir;
  for (int i = 0; i < 300; ++i) {
    char name[16];
    // Three digits make name order the same as number order, so U255 to U299 are the ones left.
    std::snprintf(name, sizeof name, "U%03d.DAT", i);
    Touch(dir / name, 600);
  }
  const auto names = fileinfo::ListDatFiles(dir.path(), Now());
  ASSERT_EQ(names.size(), 255u);
  EXPECT_EQ(names.front(), "U000.DAT");
  EXPECT_EQ(names.back(), "U254.DAT");
}

// The separator stays in the result, so folder plus file name gives the path again, even for a
// bare name with its empty folder.
TEST(FolderOfTest, FolderIsThePathUpToItsLastSeparator) {
  EXPECT_EQ(intakvo::FolderOf("/srv/inv/Lumitax.mdb"), "/srv/inv/");
  EXPECT_EQ(intakvo::FolderOf("/srv/inv/AVeryLongInventoryDatabaseName.mdb"), "/srv/inv/");
  EXPECT_EQ(intakvo::FolderOf("Lumitax.mdb"), "");
  EXPECT_EQ(intakvo::FolderOf("/x.mdb"), "/");
}

}  // namespace
