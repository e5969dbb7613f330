/*
 * Exercises the choice of folders and the file helpers against real temporary folders, links and
 * FIFOs. Folder lookups depend on environment variables and, for the common files, on a registry
 * kept in a folder, so the tests set these through scoped objects that must outlive the calls. The
 * file tests cover matching names without case, bounded reads, opening for write and atomic
 * replacement. Several checks confirm that a refused or failed call left the link target or the
 * output string as it was.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// Uses lstat, so a link would report its own mode and not its target's. The mask drops the file
// type: 0100644 becomes 0644. If lstat fails, the zeroed struct gives 0.
mode_t ModeOf(const stdfs::path& p) {
  struct stat st {};
  lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(FoldersTest, ProgramFolderIsTheFolderOfTheRunningFile) {
  // Both sides are made canonical so that a link in either path does not make equal folders
  // differ.
  EXPECT_EQ(stdfs::canonical(fsys::ProgramFolder()), stdfs::canonical(TEST_PROGRAM_FOLDER));
}

// TEMP wins over TMP, and an empty value counts as unset: {"", "/t/tmp"} gives /t/tmp. The /t
// folders are not created, so the values are returned without needing to exist. With neither set,
// the result is the zenvolta folder under XDG_RUNTIME_DIR.
TEST(FoldersTest, TempFolderIsTempThenTmpThenThePrivateFolder) {
  TempDir runtime;
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  struct Case {
    const char* temp;
    const char* tmp;
    stdfs::path want;
  } cases[] = {
      {"/t/temp", "/t/tmp", "/t/temp"},
      {"", "/t/tmp", "/t/tmp"},
      {nullptr, "/t/tmp", "/t/tmp"},
      {"", "", runtime / "zenvolta"},
      {nullptr, nullptr, runtime / "zenvolta"},
  };
  for (const auto& c : cases) {
    ScopedEnv temp("TEMP", c.temp);
    ScopedEnv tmp("TMP", c.tmp);
    EXPECT_EQ(fsys::TempFolder(), c.want) << (c.temp ? c.temp : "unset");
  }
}

TEST(FoldersTest, PrivateFolderIsOursAndClosedToOthers) {
  TempDir runtime;
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  const stdfs::path dir = runtime / "zenvolta";
  EXPECT_EQ(fsys::PrivateTempFolder(), dir);
  EXPECT_EQ(ModeOf(dir), 0700u);
  EXPECT_EQ(fsys::PrivateTempFolder(), dir);  // found again

  // Ours but opened up: closed again.
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(fsys::PrivateTempFolder(), dir);
  EXPECT_EQ(ModeOf(dir), 0700u);

  // A link in its place is refused and not followed.
  stdfs::remove(dir);
  const stdfs::path elsewhere = runtime / "elsewhere";
  stdfs::create_directory(elsewhere);
  chmod(elsewhere.c_str(), 0755);
  stdfs::create_directory_symlink(elsewhere, dir);
  EXPECT_EQ(fsys::PrivateTempFolder(), stdfs::path());
  // The mode is unchanged, so the tightening to 0700 seen above was not applied through the link.
  EXPECT_EQ(ModeOf(elsewhere), 0755u);

  // Only root can give a folder away, so the check is left out for other users. The mode is
  // already 0700, which leaves the owner as the sole ground for refusal.
  if (geteuid() == 0) {
    // Someone else's folder is refused.
    stdfs::remove(dir);
    stdfs::create_directory(dir);
    chmod(dir.c_str(), 0700);
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    EXPECT_EQ(fsys::PrivateTempFolder(), stdfs::path());
  }
}

// Gives each test an empty registry in its own folder. The registry is closed on both sides of a
// test so that nothing opened for one folder carries over to the next; TearDown runs before the
// members go, while the folder still exists.
class CommonFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { reg::CloseRegistry(); }
  void TearDown() override { reg::CloseRegistry(); }

  // An ASSERT in here ends only this helper, not the test that called it.
  void StoreCommonFilesDir(const std::string& value) {
    reg::HKey key;
    ASSERT_EQ(
        reg::RegCreateKeyEx(reg::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                            0, reg::kKeyAllAccess, &key, nullptr),
        0);
    // The stored size counts the closing NUL, as is the custom for string values: "/opt/common
    // files" is 17 characters and is stored as 18 bytes.
    std::string data = value + '\0';
    ASSERT_EQ(reg::RegSetValueEx(key, "CommonFilesDir", reg::kRegSz,
                                 reinterpret_cast<const std::uint8_t*>(data.data()),
                                 static_cast<std::uint32_t>(data.size())),
              0);
    reg::RegCloseKey(key);
  }

  TempDir dir_;
  // Must stay below dir_, whose path it reads while being built; members are built in the order
  // they are declared.
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", dir_.path().c_str()};
};

TEST_F(CommonFilesTest, BuildFolderBesideTheProgramFolderWhenNothingNamesOne) {
  // A null value removes the variable for the test, so a setting on the build machine cannot
  // decide the result.
  ScopedEnv env("CommonProgramFiles", nullptr);
  const stdfs::path want =
      (fsys::ProgramFolder().parent_path() / "common-files").lexically_normal();
  EXPECT_EQ(fsys::CommonFilesFolder(), want);
  EXPECT_EQ(fsys::SuiteCommonFolder(), want / "Zenvolta");
  StoreCommonFilesDir("relative/folder");  // not a place to load from
  EXPECT_EQ(fsys::CommonFilesFolder(), want);
}

TEST_F(CommonFilesTest, RegistryValueThenEnvironmentOutsideRoot) {
  StoreCommonFilesDir("/opt/common files");
  {
    ScopedEnv env("CommonProgramFiles", "");
    EXPECT_EQ(fsys::CommonFilesFolder(), "/opt/common files");
  }
  ScopedEnv env("CommonProgramFiles", "/srv/common");
  // A root process is not steered by its environment.
  EXPECT_EQ(fsys::CommonFilesFolder(), geteuid() == 0 ? "/opt/common files" : "/srv/common");
  // Overrides the same variable a second time. A relative path is passed over for root and other
  // users alike, so the registry value wins.
  ScopedEnv relative("CommonProgramFiles", "srv/common");
  EXPECT_EQ(fsys::CommonFilesFolder(), "/opt/common files");
}

TEST(FilesTest, FindsNamesWithoutRegardToCase) {
  TempDir dir;
  // The two bytes C3 86 are a capital Æ in UTF-8. The literal is split because the b of "ble" is a
  // hex digit and would extend the \x86 escape.
  for (const char* name : {"Lumitax.ini", "a.dat", "B.DAT", "c.Dat",
                           "\xC3\x86"
                           "ble.dat",
                           "x.txt", "same.ini", "SAME.INI", "data.datx"}) {
    testsupport::WriteFile(dir / name, "x");
  }
  EXPECT_EQ(fsys::FindNoCase(dir.path(), "LUMITAX.INI"), dir / "Lumitax.ini");
  EXPECT_EQ(fsys::FindNoCase(dir.path(), "SAME.INI"), dir / "SAME.INI");  // exact name first
  EXPECT_EQ(fsys::FindNoCase(dir.path(), "Same.Ini"), dir / "SAME.INI");  // else name order
  // C3 A6 is the small æ, so case is ignored beyond ASCII too.
  EXPECT_EQ(fsys::FindNoCase(dir.path(),
                             "\xC3\xA6"
                             "BLE.DAT"),
            dir /
                "\xC3\x86"
                "ble.dat");
  EXPECT_EQ(fsys::FindNoCase(dir.path(), "missing.ini"), stdfs::path());
  EXPECT_EQ(fsys::FindNoCase(dir / "nofolder", "x.txt"), stdfs::path());

  using V = std::vector<stdfs::path>;
  // The order is by byte value of the first letter: B is 0x42, a is 0x61, c is 0x63 and Æ starts
  // with 0xC3. The pattern must cover the whole name, which keeps data.datx out.
  EXPECT_EQ(fsys::FindAllNoCase(dir.path(), "*.DAT"),
            (V{dir / "B.DAT", dir / "a.dat", dir / "c.Dat",
               dir / "\xC3\x86"
                     "ble.dat"}));
  // The ? takes exactly one character, so the four letters of Æble do not fit.
  EXPECT_EQ(fsys::FindAllNoCase(dir.path(), "?.dat"),
            (V{dir / "B.DAT", dir / "a.dat", dir / "c.Dat"}));
  EXPECT_EQ(fsys::FindAllNoCase(dir.path(), "*a*x"), (V{dir / "data.datx"}));
  EXPECT_TRUE(fsys::FindAllNoCase(dir.path(), "*.mdb").empty());
}

// The one bounded reader: a regular file whole, or false with errno and *out untouched.
TEST(FilesTest, ReadRegularFileReadsWholeFilesOnly) {
  TempDir dir;
  testsupport::WriteFile(dir / "a.txt", "12345");
  ASSERT_EQ(::symlink((dir / "a.txt").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string out;
  // The limit is inclusive: five bytes pass with a limit of 5, and the table below shows them
  // refused with 4.
  EXPECT_TRUE(fsys::ReadRegularFile(dir / "a.txt", 5, &out));
  EXPECT_EQ(out, "12345");
  EXPECT_TRUE(fsys::ReadRegularFile(dir / "link", 5, &out));
  const struct {
    const char* name;
    std::size_t limit;
    bool follow;
    int err;
  } kRefused[] = {
      {"a.txt", 4, true, EINVAL},  // larger than the limit
      {"link", 5, false, ELOOP},   // a link where none may be
      {"fifo", 5, true, EINVAL},   // opened without waiting, then refused
      {".", 5, true, EINVAL},
      {"none", 5, true, ENOENT},
  };
  for (const auto& c : kRefused) {
    // Both are reset each round, so a leftover from the round before cannot pass for this round's
    // errno or untouched output.
    out = "kept";
    errno = 0;
    EXPECT_FALSE(fsys::ReadRegularFile(dir / c.name, c.limit, &out, c.follow)) << c.name;
    EXPECT_EQ(errno, c.err) << c.name;
    EXPECT_EQ(out, "kept") << c.name;
  }
}

TEST(FilesTest, ShortPathNameIsThePathWhenItExists) {
  TempDir dir;
  testsupport::WriteFile(dir / "Long File Name.txt", "x");
  stdfs::create_symlink(dir / "gone", dir / "dangling");
  EXPECT_EQ(fsys::ShortPathName(dir.path()), dir.path().string());
  EXPECT_EQ(fsys::ShortPathName(dir / "Long File Name.txt"), (dir / "Long File Name.txt").string());
  // The link's target does not exist, so it is the link itself that counts as existing.
  EXPECT_EQ(fsys::ShortPathName(dir / "dangling"), (dir / "dangling").string());
  EXPECT_EQ(fsys::ShortPathName(dir / "missing"), "");
  EXPECT_EQ(fsys::ShortPathName(""), "");
}

TEST(FilesTest, OpenForWriteAppendsTruncatesAndRefusesLinks) {
  TempDir dir;
  const stdfs::path file = dir / "log.err";
  for (const char* line : {"one\r\n", "two\r\n"}) {
    int fd = fsys::OpenForWrite(file, fsys::WriteMode::kAppend);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, line, 5), 5);
    // The descriptor must not be inherited by programs started later.
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    close(fd);
  }
  EXPECT_EQ(testsupport::ReadFile(file), "one\r\ntwo\r\n");
  int fd = fsys::OpenForWrite(file, fsys::WriteMode::kTruncate);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(testsupport::ReadFile(file), "");

  const stdfs::path target = dir / "target";
  testsupport::WriteFile(target, "keep");
  stdfs::create_symlink(target, dir / "link.err");
  errno = 0;
  EXPECT_EQ(fsys::OpenForWrite(dir / "link.err", fsys::WriteMode::kAppend), -1);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(testsupport::ReadFile(target), "keep");

  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Opening a FIFO for writing normally waits for a reader, and there is none here.
  EXPECT_EQ(fsys::OpenForWrite(dir / "fifo", fsys::WriteMode::kAppend), -1);  // and does not hang
  EXPECT_EQ(fsys::OpenForWrite(dir.path(), fsys::WriteMode::kAppend), -1);
}

TEST(FilesTest, AtomicWriteReplacesTheWholeFile) {
  TempDir dir;
  const stdfs::path file = dir / "Settings.ini";
  EXPECT_EQ(fsys::WriteFileAtomic(file, "first"), 0);
  EXPECT_EQ(testsupport::ReadFile(file), "first");
  // A new file gets 0644, while the replacement below must take over the 0640 set on the old one.
  EXPECT_EQ(ModeOf(file), 0644u);
  chmod(file.c_str(), 0640);
  EXPECT_EQ(fsys::WriteFileAtomic(file, std::string(100000, 'z')), 0);
  EXPECT_EQ(testsupport::ReadFile(file), std::string(100000, 'z'));
  EXPECT_EQ(ModeOf(file), 0640u);
  // One entry in the folder means that no temporary file stayed behind after the two writes.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir.path()), stdfs::directory_iterator()), 1);

  // A link in the file's place is replaced, its target left alone.
  const stdfs::path target = dir / "target";
  testsupport::WriteFile(target, "keep");
  stdfs::create_symlink(target, dir / "link.ini");
  EXPECT_EQ(fsys::WriteFileAtomic(dir / "link.ini", "new"), 0);
  EXPECT_EQ(testsupport::ReadFile(target), "keep");
  EXPECT_FALSE(stdfs::is_symlink(dir / "link.ini"));

  // The error number is the return value itself, with 0 for success.
  EXPECT_EQ(fsys::WriteFileAtomic(dir / "missing/x.ini", "x"), ENOENT);
}

}  // namespace
