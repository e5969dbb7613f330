// Whole runs of the updater without its window, against the update web server script: files
// fetched, checked and installed, services stopped and started, programs ended and started.

#include "common/registry/Registry.h"
#include "platform/com/ClassId.h"
#include "platform/com/ClassRegistry.h"
#include "platform/process/ProcessTable.h"
#include "platform/process/Spawn.h"
#include "platform/registry/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProcessWorld.h"
#include "tests/updater/UpdateSite.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;
using updatertest::Contains;
using updatertest::Row;
using updatertest::StubLog;
using updatertest::StubLogged;
using updatertest::UpdateSite;

// Names of the three services without their ending. ".service" is added wherever they are handed
// to the site.
constexpr const char* kServer = "zenvolta-server";
constexpr const char* kImport = "zenvolta-importserver";
constexpr const char* kWeb = "zenvolta-webagent";
// The usual arguments of a run: no questions, product 1, and start at once.
const std::vector<std::string> kQuiet = {"/q", "ltx30", "start"};
// Lines 0 to 2 belong to the updater itself; these name nothing.
const std::vector<std::string> kOwnLines = {"-#-", "-#-", "-#-"};

// Makes n bytes that can be told apart by position: the offset i * 7 % 251 is worked out before
// the seed is added, and repeats after 251 bytes. For seed 'a' the first three bytes are 'a', 'h'
// and 'o'. A shifted, cut or mixed-up file therefore differs from the expected one.
std::string Bytes(std::size_t n, char seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 % 251);
  return s;
}

// The last line of a log, "" when it is empty.
std::string LastLine(const std::vector<std::string>& log) {
  return log.empty() ? std::string() : log.back();
}

// The library registered for the test control's class in the site's registry, empty when none.
fs::path RegisteredControl(const UpdateSite& site) {
  // The registry is closed once so that the look-up opens the site's, and again afterwards so that
  // the test process does not go on using it when the variable is restored. If the class is not
  // found, path simply stays empty.
  testsupport::ScopedEnv env("ZENVOLTA_REGISTRY_DIR", site.RegistryDir().c_str());
  reg::CloseRegistry();
  com::ClassId id;
  std::string path;
  com::LookUpProgId("zvTestControl.SNMPBrowser", &id, &path);
  reg::CloseRegistry();
  return path;
}

// A missing folder counts as empty. With the error code passed in, is_empty gives false for it
// instead of throwing, and the second test then decides.
bool DownloadsEmpty(const UpdateSite& site) {
  std::error_code ec;
  return fs::is_empty(site.AppPath() / "update", ec) || !fs::exists(site.AppPath() / "update");
}

// Fixture for whole runs of the updater as a separate process. Updalink is the driver that is run,
// while the manager, the agent and the second updater are stubs that log how they were started.
class UpdaterRun : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so no program is started or ended
    // outside a process world of the test's own.
    if (!testsupport::InOwnProcessWorld()) GTEST_SKIP() << testsupport::OwnProcessWorldMissing();
    site_.Install(UPDALINK_DRIVER, "Updalink");
    for (const char* name : {"manager", "lumitax", "Updalink2"}) site_.Install(UPDATER_STUB, name);
    // A service in state 4 is stopped by a run and started again afterwards, whereas one in state
    // 1 is left as it is.
    site_.SetService(kServer + std::string(".service"), 4);
    site_.SetService(kImport + std::string(".service"), 4);
    site_.SetService(kWeb + std::string(".service"), 4);
    site_.StartServer();
    site_.WriteSettings(site_.Host());
  }

  // Sets the states anew, for tests that need other ones than SetUp gives or that run the updater
  // several times.
  void Services(int server, int import, int web) {
    site_.SetService(kServer + std::string(".service"), server);
    site_.SetService(kImport + std::string(".service"), import);
    site_.SetService(kWeb + std::string(".service"), web);
  }

  std::vector<std::string> Rows(const std::vector<std::string>& rows) {
    std::vector<std::string> all = kOwnLines;
    all.insert(all.end(), rows.begin(), rows.end());
    return all;
  }

  UpdateSite site_;
};

// One complete successful run: three files go to two folders, the control is registered, the
// services that ran are stopped and started again, and the manager is started with the database
// check.
TEST_F(UpdaterRun, QuietRunInstallsChecksRegistersAndRestarts) {
  Services(4, 1, 7);  // the import service is stopped before the run and stays so
  testsupport::WriteFile(site_.Tree() / "server" / "server.bin", "old server");
  Row data;
  data.name = "data.txt";
  Row server;
  // The path leaves the application folder but stays inside the site's tree, which is allowed.
  // Compare PlacesOutsideTheTreeAreNeverWritten, where one more step up is refused.
  server.folder = "APPPATH\\..\\server";
  server.name = "server.bin";
  Row ocx;
  ocx.name = "zvTestControl.ocx";
  ocx.registerMark = "1";
  const std::string dataBytes = Bytes(5000, 'a');
  const std::string serverBytes = Bytes(70000, 'b');
  const std::string ocxBytes = testsupport::ReadFile(TEST_CONTROL);
  site_.PublishRows(Rows({site_.ServeRow(data, dataBytes), site_.ServeRow(server, serverBytes),
                          site_.ServeRow(ocx, ocxBytes)}));

  std::vector<std::string> view;
  ASSERT_EQ(site_.RunUpdater(kQuiet, &view), 0);
  EXPECT_EQ(testsupport::ReadFile(site_.AppPath() / "data.txt"), dataBytes);
  EXPECT_EQ(testsupport::ReadFile(site_.Tree() / "server" / "server.bin"), serverBytes);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print the whole binary on a failure.
  EXPECT_TRUE(testsupport::ReadFile(site_.AppPath() / "zvTestControl.ocx") == ocxBytes);
  EXPECT_TRUE(DownloadsEmpty(site_));
  // Although its files are gone, the download folder itself remains, and nobody but its owner may
  // enter, read or write it.
  EXPECT_EQ(fs::status(site_.AppPath() / "update").permissions(), fs::perms::owner_all);
  EXPECT_EQ(site_.ServiceLog(),
            (std::vector<std::string>{
                "stop zenvolta-server.service", "stop zenvolta-webagent.service",
                "start zenvolta-server.service", "start zenvolta-webagent.service"}));
  EXPECT_TRUE(StubLogged(site_.AppPath() / "manager", "argv: /dbCheck"));
  EXPECT_TRUE(Contains(view, "status Ferdig med oppdatering")) << testing::PrintToString(view);
  for (int row = 0; row < 4; ++row)
    EXPECT_TRUE(Contains(view, "step " + std::to_string(row) + " done"));
  EXPECT_TRUE(Contains(view, "caption Fullfør"));
  // Both bars end full: the file bar at the last file's size, the other at the total.
  const std::string last = std::to_string(ocxBytes.size());
  // 75000 is the sum of the first two files, 5000 + 70000 bytes.
  const std::string total = std::to_string(75000 + ocxBytes.size());
  EXPECT_TRUE(Contains(view, "bars " + last + "/" + last + " " + total + "/" + total));

  EXPECT_EQ(RegisteredControl(site_), site_.AppPath() / "zvTestControl.ocx");
}

// A control is registered only if its row carries the mark and its name has the right ending. The
// first run has one row failing each condition: an .ocx marked "0" and an .exe marked "1", both
// with the bytes of a real control.
TEST_F(UpdaterRun, RegistrationFollowsTheMarkAndTheEnding) {
  Row ocx;
  ocx.name = "zvTestControl.ocx";
  ocx.registerMark = "0";
  Row exe;
  exe.name = "zvTestControl.exe";
  exe.registerMark = "1";
  const std::string bytes = testsupport::ReadFile(TEST_CONTROL);
  site_.PublishRows(Rows({site_.ServeRow(ocx, bytes), site_.ServeRow(exe, bytes)}));
  ASSERT_EQ(site_.RunUpdater(kQuiet), 0);
  EXPECT_EQ(RegisteredControl(site_), fs::path());
  // The ending counts in any case; a row without a description keeps the status line.
  Row upper;
  upper.name = "UPPER.OCX";
  upper.registerMark = "1";
  std::string noDescription = site_.ServeRow(upper, bytes);
  // Cuts the row at its last '#', which removes the description field together with its separator.
  noDescription.resize(noDescription.rfind('#'));
  site_.PublishRows(Rows({noDescription}));
  std::vector<std::string> view;
  ASSERT_EQ(site_.RunUpdater(kQuiet, &view), 0);
  EXPECT_EQ(RegisteredControl(site_), site_.AppPath() / "UPPER.OCX");
  EXPECT_FALSE(Contains(view, "status Laster ned ")) << testing::PrintToString(view);
}

// Whatever goes wrong with a fetch, the outcome has to be the same: the installed file untouched,
// no partial download left, exit code 1, and all three services running again.
TEST_F(UpdaterRun, AFailedFetchLeavesTheInstalledFileAndFails) {
  const std::string old = "installed bytes";
  const std::string served = Bytes(200000, 'c');
  struct Case {
    std::string name;
    std::string faults;
    std::string digest;  // empty: the right one
  };
  // The path by which the server script finds the file. The raw strings build a small JSON text
  // around it, such as {"/update/files/app.bin": {"status": 404}}.
  const std::string file = "/update/files/app.bin";
  // The faults at 100000 strike halfway through the 200000 bytes, so part of the file has already
  // arrived. The row that kills the server must stay last: no later row could fetch its list, and
  // the run after the loop relies on the server being gone.
  const Case cases[] = {
      {"404", R"({")" + file + R"(": {"status": 404}})", ""},
      {"500", R"({")" + file + R"(": {"status": 500}})", ""},
      {"redirect loop", R"({")" + file + R"(": {"redirect": ")" + file + R"("}})", ""},
      {"redirect to file:", R"({")" + file + R"(": {"redirect": "file:///etc/passwd"}})", ""},
      {"cut body", R"({")" + file + R"(": {"cut": 100000}})", ""},
      {"stalled body", R"({")" + file + R"(": {"stall": 100000}})", ""},
      {"wrong digest", "{}", std::string(64, 'e')},
      {"server killed mid-file", R"({")" + file + R"(": {"kill": 100000}})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Services, log and installed file are reset for each row, because the log is expected to hold
    // exactly the six lines of one run.
    Services(4, 4, 4);
    fs::remove(site_.ServicesDir() / "services.log");
    testsupport::WriteFile(site_.AppPath() / "app.bin", old);
    Row row;
    row.name = "app.bin";
    row.digest = c.digest;
    site_.PublishRows(Rows({site_.ServeRow(row, served)}));
    site_.SetFaults(c.faults);
    std::vector<std::string> view;
    EXPECT_EQ(site_.RunUpdater(kQuiet, &view), 1);
    EXPECT_EQ(testsupport::ReadFile(site_.AppPath() / "app.bin"), old);
    EXPECT_TRUE(DownloadsEmpty(site_));
    EXPECT_TRUE(Contains(view, "status Kunne ikke laste ned app.bin"))
        << testing::PrintToString(view);
    EXPECT_TRUE(Contains(view, "step 2 failed"));
    EXPECT_TRUE(Contains(view, "status Oppdateringen ble ikke fullført"));
    EXPECT_EQ(site_.ServiceLog().size(), 6u);  // three stopped, three started
    EXPECT_EQ(LastLine(site_.ServiceLog()), "start zenvolta-webagent.service");
  }
  // After the kill the list cannot be fetched at all: the connect row fails.
  std::vector<std::string> view;
  EXPECT_EQ(site_.RunUpdater(kQuiet, &view), 1);
  EXPECT_TRUE(Contains(view, "step 0 failed"));
}

// The counterpart of the redirect faults above: a redirect that leads to the right bytes is
// followed, and the file is installed under the name from the list.
TEST_F(UpdaterRun, ARedirectToTheFileInstallsIt) {
  const std::string served = Bytes(10000, 'd');
  Row row;
  row.name = "app.bin";
  const std::string line = site_.ServeRow(row, served);
  Row moved = row;
  moved.serverFolder = "/moved";
  // Called for its effect of placing the bytes under /moved. The returned row is dropped, so the
  // list still names the old place and the file can be reached there only through the redirect.
  site_.ServeRow(moved, served);
  site_.PublishRows(Rows({line}));
  site_.SetFaults(R"({"/update/files/app.bin": {"redirect": "/update/moved/app.bin"}})");
  EXPECT_EQ(site_.RunUpdater(kQuiet), 0);
  EXPECT_EQ(testsupport::ReadFile(site_.AppPath() / "app.bin"), served);
}

// The row and its file are in order and only the signature is wrong, so the missing app.bin shows
// that no row is used before the list has been verified.
TEST_F(UpdaterRun, AListThatFailsItsSignatureCollectsNothing) {
  Row row;
  row.name = "app.bin";
  std::string list;
  // The list is joined by hand, each row closed by "<BR>", because it has to be signed with the
  // wrong key.
  for (const std::string& r : Rows({site_.ServeRow(row, "new")})) list += r + "<BR>";
  site_.PublishList(site_.Sign(list, true));
  std::vector<std::string> view;
  EXPECT_EQ(site_.RunUpdater(kQuiet, &view), 1);
  EXPECT_FALSE(fs::exists(site_.AppPath() / "app.bin"));
  EXPECT_TRUE(Contains(view, "step 1 failed"));
}

// The check date of product 1 in the site's registry, "" when none is stored.
std::string CheckDate(const UpdateSite& site) {
  testsupport::ScopedEnv env("ZENVOLTA_REGISTRY_DIR", site.RegistryDir().c_str());
  reg::CloseRegistry();
  const std::string v =
      registry::GetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\Updalink", "1");
  reg::CloseRegistry();
  return v;
}

// An update list without end (here 100 MB) is read only up to its bound: the updater's memory
// stays small and the fetch fails as a failed download of the list does, in the run (step 1
// failed, exit 1) and in the check at start-up (no check date stored, no question). A list
// that fails its signature is no check either.
TEST_F(UpdaterRun, AnEndlessOrRejectedListFailsAsAFailedDownloadAndIsNoCheck) {
  std::string huge;
  for (const std::string& r : Rows({})) huge += r + "<BR>";
  // 100u << 20 is 104857600 bytes. The text begins with proper lines and goes on with filler.
  huge.resize(100u << 20, 'x');
  const std::string badlySigned = site_.Sign(Rows({})[0] + "<BR>", true);
  const std::string good = site_.Sign("-#-<BR>");
  // The reply is held by reference, which spares a copy of the 100 MB. The three strings live
  // until the end of the test, longer than the table.
  const struct {
    const char* name;
    const std::string& reply;
    std::string faults;
  } cases[] = {
      {"a failed download", good, R"({"/update/update.asp": {"status": 500}})"},
      {"100 MB", huge, "{}"},
      {"a list signed by another key", badlySigned, "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    site_.PublishList(c.reply);
    site_.SetFaults(c.faults);
    std::vector<std::string> view;
    long peakKb = 0;
    EXPECT_EQ(site_.RunUpdater(kQuiet, &view, {}, &peakKb), 1);
    // Step 0 still succeeds in all three cases because the server answers. It is the list itself
    // that fails, in step 1.
    EXPECT_TRUE(Contains(view, "step 0 done")) << testing::PrintToString(view);
    EXPECT_TRUE(Contains(view, "step 1 failed"));
    EXPECT_FALSE(Contains(view, "step 2 current"));
    // Shows that a peak was measured at all, without which the upper limit below would be met by a
    // zero.
    EXPECT_GT(peakKb, 0);
    // The limit of 50 * 1024 KB is 50 MB, half the size of the long list, so an updater that kept
    // the whole reply in memory would exceed it.
    EXPECT_LT(peakKb, 50 * 1024);
    EXPECT_EQ(site_.ServiceLog().back(), "start zenvolta-webagent.service");

    // The check at start-up ends with 0 even when the list fails. What shows the failure is the
    // missing date and the absence of a question.
    EXPECT_EQ(site_.RunUpdater({"ltx30", "CheckUpdates"}, &view, {}, &peakKb), 0);
    EXPECT_EQ(CheckDate(site_), "");
    EXPECT_LT(peakKb, 50 * 1024);
    // rfind with position 0 looks at the start of the line alone, so it gives 0 exactly for lines
    // that begin with "ask ".
    for (const std::string& line : view) EXPECT_NE(line.rfind("ask ", 0), 0u) << line;
  }
  // A list that verifies is a check.
  site_.PublishRows(Rows({}));
  site_.SetFaults("{}");
  long peakKb = 0;
  EXPECT_EQ(site_.RunUpdater({"ltx30", "CheckUpdates"}, nullptr, {}, &peakKb), 0);
  // This comes last: once a date is stored, the checks for an empty one in the loop would no
  // longer hold. The list names nothing new, so the date depends on the list being verified and
  // not on an update being found.
  EXPECT_NE(CheckDate(site_), "");
}

// Five ways for a row to point out of the tree: too many steps up, a path inside the name, an
// absolute name, an unknown token, and a link in the application folder that leads outside.
TEST_F(UpdaterRun, PlacesOutsideTheTreeAreNeverWritten) {
  const fs::path outside = site_.Root() / "outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, site_.AppPath() / "linked");
  struct Case {
    std::string folder;
    std::string name;
  };
  const Case cases[] = {{"APPPATH\\..\\..\\outside", "x"},
                        {"APPPATH", "../x"},
                        {"APPPATH", "/etc/x"},
                        {"BIN", "x"},
                        {"APPPATH\\linked", "x"}};
  std::vector<std::string> rows;
  for (const Case& c : cases) {
    Row r;
    r.folder = c.folder;
    r.name = c.name;
    rows.push_back(updatertest::RowText(r, "bytes"));
  }
  site_.PublishRows(Rows(rows));
  std::vector<std::string> view;
  // Such rows are passed over and do not count as failures, so the run succeeds. The server's
  // request log shows that they are dropped before anything is fetched.
  EXPECT_EQ(site_.RunUpdater(kQuiet, &view), 0);
  EXPECT_TRUE(fs::is_empty(outside));
  // The unknown token BIN expands to an empty folder, and joining that with the name would give
  // "/x" in the root folder.
  EXPECT_FALSE(fs::exists("/x"));
  EXPECT_TRUE(Contains(view, "step 1 done"));
  for (const std::string& r : site_.Requests())
    EXPECT_EQ(r.find("/update/files"), std::string::npos) << r;
}

// Linux refuses to write into the file of a running program, so a new version has to take the name
// as a separate file while the old process keeps the old one. The same protects a process that has
// a library mapped.
TEST_F(UpdaterRun, FilesInUseAreReplacedAndTheirProcessesLive) {
  fs::copy_file("/bin/sleep", site_.AppPath() / "sleepy");
  const proc::SpawnResult sleeper = proc::Spawn(site_.AppPath() / "sleepy", {"30"});
  ASSERT_GT(sleeper.pid, 0);
  const fs::path lib = site_.AppPath() / "libmapped.so";
  fs::copy_file(TEST_CONTROL, lib);
  // The library is mapped in a process of its own, so that it is in use by something other than
  // the test while the updater replaces it.
  testsupport::Child mapper([&] {
    const int fd = ::open(lib.c_str(), O_RDONLY);
    return fd >= 0 &&
           ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0) != MAP_FAILED;
  });
  ASSERT_TRUE(mapper.ok());
  // A folder stands where the third file should go. It is the one row that cannot be installed,
  // and the two others must be replaced all the same.
  fs::create_directories(site_.AppPath() / "folder.bin");

  Row sleepy;
  sleepy.name = "sleepy";
  Row mapped;
  mapped.name = "libmapped.so";
  Row folder;
  folder.name = "folder.bin";
  const std::string newProgram = testsupport::ReadFile(UPDATER_STUB);
  const std::string newLib = Bytes(30000, 'e');
  site_.PublishRows(Rows({site_.ServeRow(sleepy, newProgram), site_.ServeRow(mapped, newLib),
                          site_.ServeRow(folder, "not a folder")}));
  std::vector<std::string> view;
  EXPECT_EQ(site_.RunUpdater(kQuiet, &view), 1);  // the folder could not be replaced
  EXPECT_TRUE(testsupport::ReadFile(site_.AppPath() / "sleepy") == newProgram);
  EXPECT_EQ(testsupport::ReadFile(lib), newLib);
  EXPECT_TRUE(proc::ProcessAlive(sleeper.pid));
  EXPECT_TRUE(fs::is_directory(site_.AppPath() / "folder.bin"));
  EXPECT_TRUE(Contains(view, "status Kunne ikke oppdatere folder.bin"))
      << testing::PrintToString(view);
  EXPECT_TRUE(Contains(view, "step 3 failed"));
  EXPECT_TRUE(DownloadsEmpty(site_));
  ::kill(sleeper.pid, SIGKILL);
  ::waitpid(sleeper.pid, nullptr, 0);
}

// Both rows name the same file on the server but different target folders, so one download has to
// serve two installations and must not be used up by the first.
TEST_F(UpdaterRun, TwoRowsOfOneFileFetchItOnceAndInstallBoth) {
  const std::string bytes = Bytes(3000, 'f');
  Row a;
  a.name = "shared.dat";
  Row b = a;
  b.folder = "APPPATH\\..\\server";
  site_.PublishRows(Rows({site_.ServeRow(a, bytes), site_.ServeRow(b, bytes)}));
  std::vector<std::string> view;
  EXPECT_EQ(site_.RunUpdater(kQuiet, &view), 0);
  EXPECT_EQ(testsupport::ReadFile(site_.AppPath() / "shared.dat"), bytes);
  EXPECT_EQ(testsupport::ReadFile(site_.Tree() / "server" / "shared.dat"), bytes);
  int fetches = 0;
  // The comparison adds 1 for each request that matches exactly.
  for (const std::string& r : site_.Requests()) fetches += r == "GET /update/files/shared.dat";
  EXPECT_EQ(fetches, 1);
}

// The manager ends on SIGTERM, while the agent ignores it and has to be killed. Afterwards the
// manager is started again with /dbCheck, which shows in the same log.
TEST_F(UpdaterRun, QuietModeEndsTheProductsProgramsFromTheTreeOnly) {
  site_.PublishRows(Rows({}));
  const fs::path manager = site_.AppPath() / "manager";
  const fs::path agent = site_.AppPath() / "lumitax";
  const pid_t m = updatertest::StartAndWait(manager, {"--wait"});
  const pid_t a = updatertest::StartAndWait(agent, {"--ignore-term"});
  ASSERT_GT(m, 0);
  ASSERT_GT(a, 0);
  std::vector<std::string> first;
  EXPECT_EQ(site_.RunUpdater(kQuiet, &first), 0) << testing::PrintToString(first);
  EXPECT_TRUE(Contains(StubLog(manager), "SIGTERM"));
  EXPECT_FALSE(proc::ProcessAlive(a));  // killed after the grace
  EXPECT_TRUE(StubLogged(manager, "argv: /dbCheck"));
  EXPECT_TRUE(updatertest::EndedWithin(m, 10));
  EXPECT_TRUE(updatertest::EndedWithin(a, 10));

  // A program of that name elsewhere is not the product's: it is not ended and the run fails.
  fs::create_directories(site_.Root() / "elsewhere");
  const fs::path other = site_.Root() / "elsewhere" / "manager";
  site_.Install(UPDATER_STUB, other);
  const pid_t o = updatertest::StartAndWait(other, {"--wait"});
  // Removed so that an empty log at the end speaks for the second run alone.
  fs::remove(site_.ServicesDir() / "services.log");
  std::vector<std::string> view;
  EXPECT_EQ(site_.RunUpdater(kQuiet, &view), 1);
  EXPECT_TRUE(proc::ProcessAlive(o));
  EXPECT_FALSE(Contains(StubLog(other), "SIGTERM"));
  EXPECT_TRUE(Contains(view, "status Lumitax Manager kjøres. Denne må stoppes før oppdatering."));
  EXPECT_TRUE(site_.ServiceLog().empty());  // left before anything was stopped
  // With a limit of 0 seconds this asks whether the process has ended by now, without waiting for
  // it.
  EXPECT_FALSE(updatertest::EndedWithin(o, 0));
}

// Without /q a running program of the product is named in a box and the run is left before
// anything is stopped, fetched or installed; the agent is asked about before the manager.
TEST_F(UpdaterRun, ARunningProgramOfTheProductLeavesTheRunUntouched) {
  Row row;
  row.name = "app.bin";
  site_.PublishRows(Rows({site_.ServeRow(row, "new bytes")}));
  const fs::path manager = site_.AppPath() / "manager";
  const fs::path agent = site_.AppPath() / "lumitax";
  struct Case {
    std::vector<fs::path> running;
    std::string message;
  };
  // With both programs running the box names the agent, which shows the order of the questions.
  // Only the first program found is reported, as exactly one box is expected.
  const Case cases[] = {
      {{manager}, "Lumitax Manager kjøres. Denne må stoppes før oppdatering."},
      {{manager, agent}, "Lumitax Agent kjøres. Denne må stoppes før oppdatering."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<pid_t> pids;
    for (const fs::path& p : c.running) pids.push_back(updatertest::StartAndWait(p, {"--wait"}));
    std::vector<std::string> view;
    // Leaving the run here gives 0, unlike quiet mode, where a program that stands in the way
    // makes the run fail with 1.
    EXPECT_EQ(site_.RunUpdater({"ltx30", "start"}, &view), 0);
    const std::vector<std::string> boxes = [&] {
      std::vector<std::string> out;
      for (const std::string& line : view)
        if (line.rfind("inform ", 0) == 0) out.push_back(line);
      return out;
    }();
    EXPECT_EQ(boxes, std::vector<std::string>{"inform Program må stoppes: " + c.message});
    // Both buttons enabled again after the box; no step begun.
    const auto box = std::find(view.begin(), view.end(), boxes.empty() ? "" : boxes[0]);
    EXPECT_NE(std::find(box, view.end(), "buttons 11"), view.end()) << testing::PrintToString(view);
    EXPECT_FALSE(Contains(view, "step 0 current"));
    EXPECT_TRUE(site_.ServiceLog().empty());
    EXPECT_FALSE(fs::exists(site_.AppPath() / "app.bin"));
    // Each program must still be alive before it is ended here. They are collected before the next
    // row so that its StartAndWait does not meet a leftover of the same name.
    for (pid_t p : pids) {
      EXPECT_TRUE(proc::ProcessAlive(p));
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
  }
}

TEST_F(UpdaterRun, HandOverStartsTheSecondUpdaterAndLeavesTheWebAgentToIt) {
  Row own;
  own.name = "Updalink2.cfg";
  const std::vector<std::string> args = {"/q", "ltx30", "start", "fromParent"};
  site_.PublishRows({"-#-", updatertest::RowText(own, "x"), "-#-"});
  EXPECT_EQ(site_.RunUpdater(args), 0);
  EXPECT_TRUE(StubLogged(site_.AppPath() / "Updalink2", "argv: /q ltx30 start fromParent"));
  EXPECT_EQ(site_.ServiceLog(),
            (std::vector<std::string>{
                "stop zenvolta-server.service", "stop zenvolta-importserver.service",
                "stop zenvolta-webagent.service", "start zenvolta-server.service",
                "start zenvolta-importserver.service"}));
  // Nothing else is started: the hand-over leaves the product's program to the second updater.
  EXPECT_TRUE(StubLog(site_.AppPath() / "manager").empty());
}

TEST_F(UpdaterRun, LineZeroInstallsTheUpdaterBeforeTheHandOver) {
  Row own;
  own.name = "Updalink";
  own.serverFolder = "/self/";  // line 0's address has no "/" before the name
  // Bytes after the end of an ELF program do not stop it from running, so the served file differs
  // from the installed one and would still work.
  const std::string bytes = testsupport::ReadFile(UPDALINK_DRIVER) + "new";
  site_.PublishRows({site_.ServeRow(own, bytes), "-#-", "-#-"});
  EXPECT_EQ(site_.RunUpdater(kQuiet), 0);
  EXPECT_TRUE(testsupport::ReadFile(site_.AppPath() / "Updalink") == bytes);  // a program: no dump
  EXPECT_TRUE(StubLogged(site_.AppPath() / "Updalink2", "argv: /q ltx30 start"));
  // With "Updated" the run stops at line 0 instead.
  site_.Install(UPDALINK_DRIVER, "Updalink");
  std::vector<std::string> view;
  EXPECT_EQ(site_.RunUpdater({"/q", "ltx30", "start", "Updated"}, &view), 0);
  EXPECT_TRUE(testsupport::ReadFile(site_.AppPath() / "Updalink") ==
              testsupport::ReadFile(UPDALINK_DRIVER));
  EXPECT_TRUE(Contains(view, "status Ferdig med oppdatering"));
}

// The updater's own file of line 0 is the code the hand-over runs next: a copy that fails its
// check (the bytes changed on the way, or cut short) is neither installed nor handed over to.
TEST_F(UpdaterRun, ALineZeroFileThatFailsItsCheckIsNotRun) {
  const std::string installed = testsupport::ReadFile(UPDALINK_DRIVER);
  const std::string bytes = installed + "new";
  struct Case {
    std::string name;
    std::string faults;
    std::string digest;
  };
  const Case cases[] = {
      {"another digest", "{}", std::string(64, 'e')},
      {"cut short", R"({"/update/self/Updalink": {"cut": 1000}})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each row with an empty log, since the last check reads it as proof that the second
    // updater did not run.
    fs::remove(site_.AppPath() / "Updalink2.log");
    Row own;
    own.name = "Updalink";
    own.serverFolder = "/self/";
    own.digest = c.digest;
    site_.PublishRows({site_.ServeRow(own, bytes), "-#-", "-#-"});
    site_.SetFaults(c.faults);
    std::vector<std::string> view;
    EXPECT_EQ(site_.RunUpdater(kQuiet, &view), 1);
    EXPECT_TRUE(testsupport::ReadFile(site_.AppPath() / "Updalink") == installed);
    EXPECT_TRUE(Contains(view, "status Kunne ikke laste ned Updalink"))
        << testing::PrintToString(view);
    EXPECT_TRUE(Contains(view, "step 2 failed"));
    EXPECT_TRUE(DownloadsEmpty(site_));
    // The run ended by itself; the second updater was never started.
    EXPECT_TRUE(updatertest::FolderProgramsEnded(site_.AppPath(), 10));
    EXPECT_TRUE(StubLog(site_.AppPath() / "Updalink2").empty());
  }
}

// Without /q an empty list is reported in a box, and the run ends with 0 before the download step.
// An unreachable server fails the run in step 0, and the services are started again even then.
TEST_F(UpdaterRun, NothingNewerAndAnUnreachableServer) {
  site_.PublishRows(Rows({}));
  std::vector<std::string> view;
  EXPECT_EQ(site_.RunUpdater({"ltx30", "start"}, &view), 0);
  EXPECT_TRUE(Contains(view, "inform Zenvolta Updalink: Fant ingen nyere oppdateringer."));
  EXPECT_FALSE(Contains(view, "step 2 current"));
  site_.WriteSettings("127.0.0.1:1");
  EXPECT_EQ(site_.RunUpdater(kQuiet, &view), 1);
  EXPECT_TRUE(Contains(view, "step 0 failed")) << testing::PrintToString(view);
  EXPECT_EQ(LastLine(site_.ServiceLog()), "start zenvolta-webagent.service");
}

}  // namespace

namespace {

// tinyproxy on a free loopback port, logging each request it forwards.
class TinyProxy {
 public:
  // Binding to port 0 lets the system choose a free port, which getsockname then reads back. The
  // socket is closed before tinyproxy starts, because the proxy has to bind the same port itself.
  explicit TinyProxy(const fs::path& dir) : log_(dir / "tinyproxy.log") {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::close(s);
    const fs::path conf = dir / "tinyproxy.conf";
    testsupport::WriteFile(
        conf, "Port " + std::to_string(port_) +
                  "\nListen 127.0.0.1\nTimeout 10\nLogLevel Connect\nLogFile \"" + log_.string() +
                  "\"\nMaxClients 10\n");
    // With -d tinyproxy stays in the foreground, so the pid from Spawn is that of the proxy itself
    // and the destructor can end it.
    pid_ = proc::Spawn("/usr/bin/tinyproxy", {"-d", "-c", conf.string()}).pid;
    // Waits up to 300 * 10 ms = 3 s for the port to accept connections. The constructor reports no
    // failure, so the user of the class has to ask Running().
    for (int i = 0; i < 300 && !Listening(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~TinyProxy() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Running() const { return pid_ > 0 && Listening(); }
  int Port() const { return port_; }
  // The forwarded GETs, as "GET <url>".
  std::vector<std::string> Gets() const {
    std::vector<std::string> out;
    for (const std::string& line : updatertest::ReadLines(log_)) {
      const std::size_t at = line.find("): GET ");
      if (at != std::string::npos) out.push_back(line.substr(at + 3, line.rfind(' ') - at - 3));
    }
    return out;
  }

 private:
  // Makes a real connection and closes it without sending a request, so it adds no GET to those
  // counted by the tests.
  bool Listening() const {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
  }
  fs::path log_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// The proxy's log tells which way a run took: a request that is missing there either went directly
// or was not made. The server's own log separates those two in the last part.
TEST_F(UpdaterRun, TheConnectionTypeChoosesTheRoad) {
  if (!fs::exists("/usr/bin/tinyproxy")) GTEST_SKIP() << "tinyproxy is not installed";
  TinyProxy proxy(site_.Root());
  ASSERT_TRUE(proxy.Running());
  Row row;
  row.name = "app.bin";
  site_.PublishRows(Rows({site_.ServeRow(row, "by proxy")}));
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.Port());
  const std::string list = "GET http://" + site_.Host() + "/update/update.asp?swid=ltx30";
  const std::string file = "GET http://" + site_.Host() + "/update/files/app.bin";

  // Type 3: the named proxy.
  site_.WriteUserValue("Connection", "3", 4);
  site_.WriteUserValue("ProxyServer", "127.0.0.1", 1);
  site_.WriteUserValue("ProxyPort", std::to_string(proxy.Port()), 1);
  EXPECT_EQ(site_.RunUpdater(kQuiet), 0);
  EXPECT_TRUE(Contains(proxy.Gets(), list)) << testing::PrintToString(proxy.Gets());
  EXPECT_TRUE(Contains(proxy.Gets(), file));
  EXPECT_EQ(testsupport::ReadFile(site_.AppPath() / "app.bin"), "by proxy");

  // Type 0: the environment's proxy.
  fs::remove(site_.AppPath() / "app.bin");
  // The proxy's log grows over all runs, so the count before a run is kept and compared with the
  // one after it.
  const std::size_t before = proxy.Gets().size();
  site_.WriteUserValue("Connection", "0", 4);
  EXPECT_EQ(site_.RunUpdater(kQuiet, nullptr, {{"http_proxy", proxyUrl}}), 0);
  EXPECT_GT(proxy.Gets().size(), before);
  EXPECT_TRUE(fs::exists(site_.AppPath() / "app.bin"));

  // Type 1: direct, whatever the environment says.
  fs::remove(site_.AppPath() / "app.bin");
  const std::size_t direct = proxy.Gets().size();
  site_.WriteUserValue("Connection", "1", 4);
  EXPECT_EQ(site_.RunUpdater(kQuiet, nullptr, {{"http_proxy", proxyUrl}}), 0);
  EXPECT_EQ(proxy.Gets().size(), direct);
  EXPECT_TRUE(fs::exists(site_.AppPath() / "app.bin"));

  // Type 3 without a usable address never goes direct: nothing reaches the server.
  for (const std::string& port : {std::string(), std::string("0"), std::string("70000")}) {
    // Earlier runs filled the server's log. It is cleared so that a single request of this run
    // would show.
    fs::remove(site_.Web() / "requests.log");
    site_.WriteUserValue("Connection", "3", 4);
    site_.WriteUserValue("ProxyPort", port, 1);
    EXPECT_EQ(site_.RunUpdater(kQuiet), 1) << port;
    EXPECT_TRUE(site_.Requests().empty()) << port;
  }
}

}  // namespace
