#include "common/controls/m_zvControl.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/registry/Registry.h"
#include "tests/support/RegistryEnvironment.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using controls::RegisterServer;

// The sink is a plain function with no context argument, so the captured lines live in this static
// list.
std::vector<std::string>& Logged() {
  static std::vector<std::string> lines;
  return lines;
}

// Copies the line into a string, so it stays valid after the logging call has returned.
void Capture(std::string_view line) {
  Logged().emplace_back(line);
}

// Only the result of the lookup matters here; the class id and path are there because the call
// takes them.
bool Registered() {
  com::ClassId id;
  std::string path;
  return com::LookUpProgId("zvTestControl.SNMPBrowser", &id, &path);
}

std::string RegisteredPath() {
  com::ClassId id;
  std::string path;
  com::LookUpProgId("zvTestControl.SNMPBrowser", &id, &path);
  return path;
}

// Sets the access and write times alike. A failed ASSERT leaves only this helper, not the test
// that called it, so the test goes on with the old times.
void SetMtime(const fs::path& p, time_t sec, long nsec) {
  const struct timespec t[2] = {{sec, nsec}, {sec, nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, 0), 0);
}

TEST(GetFileTimeText, SecondsOfTheLastWriteTime) {
  testsupport::TempDir dir;
  const fs::path src = dir / "src.ocx";
  const fs::path dst = dir / "dst.ocx";
  testsupport::WriteFile(src, "a");
  EXPECT_TRUE(controls::GetFileTimeText(src, dst));  // no destination
  // The destination is still missing here, yet a source that doesn't exist, or is a folder, does
  // not count as newer.
  EXPECT_FALSE(controls::GetFileTimeText(dir / "none", dst));
  EXPECT_FALSE(controls::GetFileTimeText(dir.path(), dst));  // a folder
  testsupport::WriteFile(dst, "b");
  // dstDelta is in seconds and is added to the destination's time. Only -1 makes the source newer:
  // 1700000000 against 1699999999. In the first row the source is 600 ms later within the same
  // second, which counts as equal.
  struct Case {
    long srcNs;
    int dstDelta;
    long dstNs;
    bool newer;
  };
  const Case cases[] = {{700000000, 0, 100000000, false},  // same second: milliseconds don't count
                        {0, 0, 900000000, false},
                        {0, -1, 0, true},
                        {0, 1, 0, false}};
  const time_t t = 1700000000;
  for (const Case& c : cases) {
    SetMtime(src, t, c.srcNs);
    SetMtime(dst, t + c.dstDelta, c.dstNs);
    EXPECT_EQ(controls::GetFileTimeText(src, dst), c.newer) << c.dstDelta << " " << c.srcNs;
  }
}

TEST(RegisterServer, OutcomeCodes) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "text.ocx", "not a library");
  EXPECT_EQ(RegisterServer("", 1), controls::kRegisterNoPathOrThread);
  EXPECT_EQ(RegisterServer(dir / "text.ocx", 1), controls::kRegisterNotLoaded);
  EXPECT_EQ(RegisterServer(dir / "missing.ocx", 1), controls::kRegisterNotLoaded);
  // 1 registers and 2 unregisters. Any other action, here 3, ends with the same code as a library
  // that lacks the entries.
  EXPECT_EQ(RegisterServer(TEST_CONTROL, 3), controls::kRegisterNoEntry);
  EXPECT_EQ(RegisterServer(NO_ENTRIES, 1), controls::kRegisterNoEntry);
  EXPECT_EQ(RegisterServer(NO_ENTRIES, 2), controls::kRegisterNoEntry);

  EXPECT_EQ(RegisterServer(TEST_CONTROL, 1), controls::kRegistered);
  // Starts at -1 so that the 0 checked below must have been written by the call. Creating the
  // object by its ProgID shows that the registration works, and the unregistration then leaves
  // nothing behind for later tests.
  long err = -1;
  EXPECT_TRUE(com::CreateObject<com::SNMPBrowser>("zvTestControl.SNMPBrowser", &err));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(RegisterServer(TEST_CONTROL, 2), controls::kUnregistered);
  EXPECT_FALSE(com::CreateObject<com::SNMPBrowser>("zvTestControl.SNMPBrowser", &err));
  EXPECT_EQ(err, com::kErrCantCreateObject);
}

TEST(RegisterServer, UntrustedLibraryIsRefusedAndLogged) {
  testsupport::TempDir dir;
  const fs::path lib = dir / "zvTestControl.ocx";
  fs::copy_file(TEST_CONTROL, lib);
  // 0664 lets the group write. The contents are those of TEST_CONTROL, which registers in the test
  // above, so the refusal comes from the mode and not from a broken library.
  chmod(lib.c_str(), 0664);
  Logged().clear();
  controls::SetLogSink(&Capture);
  EXPECT_EQ(RegisterServer(lib, 1), controls::kRegisterNotLoaded);
  controls::SetLogSink(nullptr);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_NE(Logged()[0].find("refused"), std::string::npos);
  EXPECT_FALSE(Registered());
}

// Takes the full wait of 10 s.
TEST(RegisterServer, SlowEntryTimesOutAndTheCallerGoesOn) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RegisterServer(SLOW_CONTROL, 1), controls::kRegisterTimedOut);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower limit allows 50 ms of timer slack. The upper one lies between the 10 s wait and the
  // 20 s entry, so a loaded machine still passes, but a caller that waits for the entry to finish
  // does not.
  EXPECT_GE(waited, std::chrono::milliseconds(controls::kRegisterWaitMs - 50));
  EXPECT_LT(waited, std::chrono::seconds(19));  // the entry itself takes 20 s
}

// Gives each test its own Common Files and program folders under one temporary folder, with a
// fresh copy of the control as the source and the log captured. Nothing is installed yet when a
// test begins.
class InstallControl : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(common_);
    fs::create_directory(program_);
    // A root process does not heed CommonProgramFiles; the machine's value stands for it.
    reg::HKey k = 0;
    ASSERT_EQ(
        reg::RegCreateKeyEx(reg::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                            0, reg::kKeySetValue, &k, nullptr),
        reg::kErrorSuccess);
    // The data of a REG_SZ value includes its terminating NUL, so it is appended here and counted
    // in the size passed below.
    const std::string data = common_.string() + '\0';
    ASSERT_EQ(reg::RegSetValueEx(k, "CommonFilesDir", reg::kRegSz,
                                 reinterpret_cast<const std::uint8_t*>(data.data()),
                                 static_cast<std::uint32_t>(data.size())),
              reg::kErrorSuccess);
    reg::RegCloseKey(k);
    source_ = program_ / "zvTestControl.ocx";
    fs::copy_file(TEST_CONTROL, source_);
    // Sets the mode explicitly, because a copied file takes the mode of the built library, and a
    // group-writable source would be refused.
    chmod(source_.c_str(), 0644);
    Logged().clear();
    controls::SetLogSink(&Capture);
  }
  void TearDown() override {
    controls::SetLogSink(nullptr);
    // Unregisters through the built control, since an installed copy may not exist. The result
    // isn't checked, because some tests register nothing.
    RegisterServer(TEST_CONTROL, 2);
  }

  fs::path Installed() const { return common_ / "Zenvolta" / "zvTestControl.ocx"; }

  // The order of these members matters: env_, common_ and program_ are built from dir_, so it must
  // be declared first. It is also destroyed last.
  testsupport::TempDir dir_;
  testsupport::ScopedEnv env_{"CommonProgramFiles", (dir_ / "common").c_str()};
  fs::path common_ = dir_ / "common";
  fs::path program_ = dir_ / "program";
  fs::path source_;
};

TEST_F(InstallControl, CopiesWhenMissingAndRegistersTheCopy) {
  controls::InstallControlFrom(program_, "zvTestControl.ocx");
  ASSERT_TRUE(fs::exists(Installed()));
  EXPECT_EQ(testsupport::ReadFile(Installed()), testsupport::ReadFile(source_));
  EXPECT_FALSE(controls::GetFileTimeText(source_, Installed()));  // the time went along
  struct stat st;
  ASSERT_EQ(stat(Installed().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(stat((common_ / "Zenvolta").c_str(), &st), 0);
  // 0022 covers the write bits of group and others. The install must create the folder without
  // them, or its next run would refuse its own target folder.
  EXPECT_EQ(st.st_mode & 0022, 0u);
  // The registered path is the resolved one, so the expected path goes through canonical() as well
  // in case the temporary folder lies behind a symbolic link.
  EXPECT_EQ(RegisteredPath(), fs::canonical(Installed()).string());
  EXPECT_TRUE(Logged().empty());
  // Nothing but the library is left in the folder.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(common_ / "Zenvolta")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(InstallControl, EqualSecondIsSkippedOlderIsReplacedByRename) {
  controls::InstallControlFrom(program_, "zvTestControl.ocx");
  // Takes away the first install's registration, so that Registered() below tells whether the
  // second install did anything.
  ASSERT_EQ(RegisterServer(Installed(), 2), controls::kUnregistered);
  const time_t t = 1700000000;
  SetMtime(source_, t, 800000000);
  SetMtime(Installed(), t, 100000000);
  controls::InstallControlFrom(program_, "zvTestControl.ocx");
  EXPECT_FALSE(Registered());  // no copy, no registration

  struct stat before;
  ASSERT_EQ(stat(Installed().c_str(), &before), 0);
  // One second older is enough to be replaced. The inode is read before the install so that it can
  // be compared with that of the new file.
  SetMtime(Installed(), t - 1, 0);
  controls::InstallControlFrom(program_, "zvTestControl.ocx");
  EXPECT_TRUE(Registered());
  struct stat after;
  ASSERT_EQ(stat(Installed().c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over, not written in place
  EXPECT_EQ(after.st_mtim.tv_sec, t);
}

// The library's window module goes along when it lies beside the library and is newer; a
// window module without its library's copy is not installed.
TEST_F(InstallControl, TheWindowModuleGoesWithItsLibrary) {
  // Plain text will do for the module, because the test only compares the contents of the copies.
  // Its name is the library's without the extension, followed by "-widget.so".
  const fs::path window = program_ / "zvTestControl-widget.so";
  const fs::path installedWindow = common_ / "Zenvolta" / "zvTestControl-widget.so";
  testsupport::WriteFile(window, "window one");
  chmod(window.c_str(), 0644);
  controls::InstallControlFrom(program_, "zvTestControl.ocx");
  ASSERT_TRUE(fs::exists(Installed()));
  EXPECT_EQ(testsupport::ReadFile(installedWindow), "window one");
  EXPECT_FALSE(controls::GetFileTimeText(window, installedWindow));
  EXPECT_TRUE(Logged().empty());

  // The library is as new as its copy: neither is copied, whatever the module's time.
  const time_t t = 1700000000;
  testsupport::WriteFile(window, "window two");
  SetMtime(window, t + 10, 0);
  controls::InstallControlFrom(program_, "zvTestControl.ocx");
  EXPECT_EQ(testsupport::ReadFile(installedWindow), "window one");

  // A newer library takes its newer module along, and an older module stays where it is.
  SetMtime(Installed(), t - 10, 0);
  // The module still has the time t + 10 set above, so both sources are newer than their copies:
  // the library by 10 s and the module by 20 s.
  SetMtime(installedWindow, t - 10, 0);
  SetMtime(source_, t, 0);
  controls::InstallControlFrom(program_, "zvTestControl.ocx");
  EXPECT_EQ(testsupport::ReadFile(installedWindow), "window two");
  SetMtime(Installed(), t - 10, 0);
  testsupport::WriteFile(window, "window three");
  // Must follow WriteFile, which sets the write time to now. The module is then 20 s older than
  // its copy while the library is 10 s newer than its own, so each is judged by its own times.
  SetMtime(window, t - 20, 0);
  SetMtime(installedWindow, t, 0);
  controls::InstallControlFrom(program_, "zvTestControl.ocx");
  EXPECT_EQ(testsupport::ReadFile(installedWindow), "window two");
  EXPECT_FALSE(controls::GetFileTimeText(source_, Installed()));  // the library came anyway
}

TEST_F(InstallControl, UnsafeSourceOrTargetIsRefused) {
  struct Case {
    const char* what;
    fs::path path;
    mode_t mode;
  };
  // Created up front because the third case changes the mode of this folder, which otherwise
  // appears only with the first install.
  fs::create_directory(common_ / "Zenvolta");
  const Case cases[] = {{"group-writable source", source_, 0664},
                        {"source folder open to others", program_, 0777},
                        {"target folder open to group", common_ / "Zenvolta", 0775}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the mode for putting it back right after the install, so that each case runs with one
    // wrong mode only.
    struct stat st;
    ASSERT_EQ(stat(c.path.c_str(), &st), 0);
    chmod(c.path.c_str(), c.mode);
    Logged().clear();
    controls::InstallControlFrom(program_, "zvTestControl.ocx");
    chmod(c.path.c_str(), st.st_mode & 07777);
    EXPECT_FALSE(fs::exists(Installed()));
    EXPECT_FALSE(Registered());
    // An ASSERT, because the next line reads the first element.
    ASSERT_FALSE(Logged().empty());
    EXPECT_NE(Logged()[0].find("refused"), std::string::npos);
  }
}

TEST_F(InstallControl, MissingSourceOrOddNames) {
  controls::InstallControlFrom(program_, "zvNothing.ocx");
  EXPECT_TRUE(fs::is_directory(common_ / "Zenvolta"));
  EXPECT_FALSE(fs::exists(common_ / "Zenvolta" / "zvNothing.ocx"));
  controls::InstallControlFrom(program_, "");
  // Seen from program_, this name leads back to the real control, so the source does exist. The
  // name itself must be turned down, as must the empty one.
  controls::InstallControlFrom(program_, "../program/zvTestControl.ocx");
  EXPECT_FALSE(fs::exists(Installed()));
  EXPECT_FALSE(Registered());
}

TEST(FormatLongDate, BothLocales) {
  const text::VbDate d = text::DateSerial(2008, 12, 31);
  EXPECT_EQ(controls::FormatLongDate(d, text::Locale::kEnUs), "Wednesday, December 31, 2008");
  EXPECT_EQ(controls::FormatLongDate(d, text::Locale::kNbNo), "31. desember 2008");
}

// The add: installed first; only "not registered" registers the Common Files copy, and only a
// completed registration tries once more.
TEST(AddControl, OneRetryAfterRegisteringTheCommonFilesCopy) {
  // Each row needs an error for every try it expects, since the try number indexes the list. In
  // the second row the first try reports "not registered", the registration succeeds, and the
  // second try creates the control: two tries, one registration. An error of another kind, as in
  // the last row, ends the add at once.
  struct Case {
    std::vector<long> errors;  // what each try reports (0: created)
    std::int32_t registered;   // RegisterServer's outcome
    bool created;
    int tries;
    int registrations;
  };
  const Case cases[] = {
      {{0}, controls::kRegistered, true, 1, 0},
      {{com::kErrControlNotRegistered, 0}, controls::kRegistered, true, 2, 1},
      {{com::kErrControlNotRegistered, com::kErrControlNotRegistered},
       controls::kRegistered,
       false,
       2,
       1},
      {{com::kErrControlNotRegistered}, controls::kRegisterNotLoaded, false, 1, 1},
      {{429}, controls::kRegistered, false, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> installed;
    std::vector<fs::path> registeredPaths;
    int tries = 0;
    const bool created = controls::AddControl(
        "zvTest.ocx",
        [&](long* error) {
          *error = c.errors[static_cast<std::size_t>(tries++)];
          return *error == 0;
        },
        [&](std::string_view library) { installed.emplace_back(library); },
        [&](const fs::path& library) {
          registeredPaths.push_back(library);
          return c.registered;
        });
    EXPECT_EQ(created, c.created);
    EXPECT_EQ(tries, c.tries);
    // Comparing the whole list also shows that the install step runs once, even when the add is
    // tried twice.
    EXPECT_EQ(installed, std::vector<std::string>{"zvTest.ocx"});
    ASSERT_EQ(static_cast<int>(registeredPaths.size()), c.registrations);
    if (!registeredPaths.empty()) {
      // Only the file name is compared, because the folder depends on the machine's Common Files
      // setting.
      EXPECT_EQ(registeredPaths[0].filename(), "zvTest.ocx");
    }
  }
}

}  // namespace
