// The updater's smaller procedures in-process: the bar's limits, the size text, file facts and
// tokens, process lookup and ending, the command line and the restart table.

#include "common/registry/Registry.h"
#include "platform/process/ProcessTable.h"
#include "platform/process/Spawn.h"
#include "platform/registry/Registry.h"
#include "tests/updater/UpdateSite.h"
#include "updater/core/ProcessID.h"
#include "updater/core/ProgressBar.h"
#include "updater/core/Restart.h"
#include "updater/core/Startup.h"
#include "updater/core/UpdaterState.h"
#include "updater/core/UpdaterView.h"
#include "updater/core/mFileInfo.h"
#include "updater/core/mWinInet.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;
using updater::ProgressBar;

// Thrown by ThrowingView::EndProgram in place of leaving the process, so that a test can catch the
// end of the updater and check its exit code.
struct Ended {
  int code;
};

// A view for procedures called inside the test process. It shows nothing, keeps the last header
// and question for the test to compare, and answers questions with a value that the test sets
// beforehand.
class ThrowingView : public updater::UpdaterView {
 public:
  void MarkStep(int, updater::StepMark) override {}
  void SetStatus(const std::string&) override {}
  void SetSize(const std::string&) override {}
  void SetHeader(const std::string& text) override { header = text; }
  void ShowBar(int, const ProgressBar&) override {}
  void Animate(bool) override {}
  void EnableButtons(bool, bool) override {}
  void SetCommand1Caption(const std::string&) override {}
  void Inform(const std::string&, const std::string&) override {}
  bool Ask(const std::string& text, const std::string&) override {
    asked = text;
    return answer;
  }
  void Yield() override {}
  // The updater's code counts on this call not coming back, and returning from a [[noreturn]]
  // function is undefined. Throwing leaves the updater's procedure without ending the test
  // program.
  [[noreturn]] void EndProgram(int code) override { throw Ended{code}; }
  std::string header, asked;
  bool answer = false;
};

// The bar keeps 0 <= Min < Max and Min <= Value <= Max by correcting what it is given, not by
// refusing it. The bound being set gives way to the other one: with Max 100, SetMin(100) yields
// 99, and with Min 50, SetMax(10) yields 51.
TEST(ProgressBarRules, LimitsAndClamping) {
  ProgressBar b;
  b.SetMax(100);
  b.SetValue(150);
  EXPECT_EQ(b.Value(), 100);
  b.SetValue(-1);
  EXPECT_EQ(b.Value(), 0);
  b.SetMax(0);
  EXPECT_EQ(b.Max(), 1);
  b.SetMax(-5);
  EXPECT_EQ(b.Max(), 1);
  b.SetMax(100);
  b.SetMin(100);
  EXPECT_EQ(b.Min(), 99);
  b.SetMin(-5);
  EXPECT_EQ(b.Min(), 0);
  b.SetMin(50);
  b.SetMax(10);
  EXPECT_EQ(b.Max(), 51);
  b.SetMin(1);
  b.SetMax(0);
  EXPECT_EQ(b.Max(), 2);  // Min + 1
  // A second bar shows that moving a bound also moves the value: lowering Max from 100 to 50 pulls
  // the value from 80 down to 50. With Min at 20, a value of 0 is raised to 20.
  ProgressBar c;
  c.SetMax(100);
  c.SetValue(80);
  c.SetMax(50);
  EXPECT_EQ(c.Max(), 50);
  EXPECT_EQ(c.Value(), 50);
  c.SetMin(20);
  c.SetValue(0);
  EXPECT_EQ(c.Value(), 20);
}

// The size text divides by 1024 and rounds a half up: 511 bytes are just under half a kilobyte and
// give 0, 512 are exactly half and give 1, 1536 are 1.5 and give 2. The maximum 348160 is exactly
// 340 * 1024.
TEST(SizeText, KilobytesRoundHalvesAwayFromZero) {
  struct Case {
    std::int32_t value;
    std::int32_t max;
    const char* text;
  };
  const Case cases[] = {{511, 348160, "(0KB / 340KB)"},
                        {512, 348160, "(1KB / 340KB)"},
                        {1536, 348160, "(2KB / 340KB)"},
                        {12288, 348160, "(12KB / 340KB)"}};
  for (const Case& c : cases) {
    ProgressBar b;
    // The maximum has to be set before the value, because SetValue clamps to the maximum in force
    // at that moment.
    b.SetMax(c.max);
    b.SetValue(c.value);
    EXPECT_EQ(updater::SizeText(b), c.text);
  }
  // RoundToInt32 follows another rule than the size text: a half goes to the even neighbour, so
  // 2.5 becomes 2 while 3.5 becomes 4. Using it for the size text would turn 512 bytes into 0KB.
  EXPECT_EQ(updater::RoundToInt32(2.5), 2);
  EXPECT_EQ(updater::RoundToInt32(3.5), 4);
}

// An empty text has no fields, but a delimiter at the end opens an empty last one, so "a\" counts
// 2. Fields are picked from index 0, and an index past the end gives "" instead of an error.
TEST(DelimitedFields, CountAndPick) {
  EXPECT_EQ(updater::CountDelimitedFields("a\\b", "\\"), 2);
  EXPECT_EQ(updater::CountDelimitedFields("", "\\"), 0);
  EXPECT_EQ(updater::CountDelimitedFields("a\\", "\\"), 2);
  EXPECT_EQ(updater::GetDelimitedField("a\\b", "\\", 1), "b");
  EXPECT_EQ(updater::GetDelimitedField("a", "\\", 3), "");
  EXPECT_EQ(updater::GetDelimitedField("a#b#c", "#", 0), "a");
  // The key by which programs are compared is the last part of the path in upper case. Both kinds
  // of slash separate folders, and surrounding blanks are dropped.
  EXPECT_EQ(updater::ProcessNameKey("C:\\Some\\Folder\\TOOL.EXE"), "TOOL.EXE");
  EXPECT_EQ(updater::ProcessNameKey("  /d/Other/tool.exe  "), "TOOL.EXE");
  // The explicit length of 11 covers eight letters, one blank and two NULs. Without it the string
  // would end at the first NUL and the trimming of NULs would go untested.
  EXPECT_EQ(updater::ProcessNameKey(std::string("tool.exe \0\0", 11)), "TOOL.EXE");
  EXPECT_EQ(updater::ProcessNameKey(""), "");
  EXPECT_EQ(updater::GetPlatformId(), 2);
}

// Fixture for tests that look up and end real processes. The updater's state is global to the test
// program, so each test starts from a fresh one that points to the fixture's own view.
class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    updater::State() = updater::UpdaterState();
    updater::State().View = &view_;
    // Set in the test's own environment because the tests call TerminateProcessById directly and
    // do not run a separate updater.
    setenv("ZENVOLTA_UPDATER_END_GRACE_MS", "500", 1);
  }
  // SIGKILL also ends a stub started with --ignore-term, and waitpid collects the child so that no
  // zombie is left in the process table. The view pointer is cleared because view_ goes away with
  // the fixture.
  void TearDown() override {
    for (pid_t p : started_) {
      ::kill(p, SIGKILL);
      ::waitpid(p, nullptr, 0);
    }
    updater::State().View = nullptr;
  }
  // Remembers the pid before the test checks anything, so that TearDown ends the process even when
  // an assertion leaves the test early.
  pid_t Start(const fs::path& program, const std::vector<std::string>& args) {
    const pid_t p = updatertest::StartAndWait(program, args);
    started_.push_back(p);
    return p;
  }
  testsupport::TempDir dir_;
  ThrowingView view_;
  std::vector<pid_t> started_;
};

// The folder in the wanted name plays no part: a path on another drive finds the stub running from
// the temporary folder. The extension does count, so "tool" does not match "tool.exe". A result of
// 0 means that no process was found.
TEST_F(ProcessTest, FindsByFileNameWithoutCase) {
  fs::copy_file(UPDATER_STUB, dir_ / "tool.exe");
  const pid_t p = Start(dir_ / "tool.exe", {"--wait"});
  EXPECT_EQ(updater::FindProcessByName("C:\\Some\\Folder\\TOOL.EXE"), p);
  EXPECT_EQ(updater::FindProcessByName("tool.exe  "), p);
  EXPECT_EQ(updater::FindProcessByName(std::string("tool.exe\0", 9)), p);
  EXPECT_EQ(updater::FindProcessByName("tool"), 0);
  EXPECT_EQ(updater::FindProcessByName(""), 0);
  EXPECT_EQ(updater::ProgramOfProcess(p), dir_ / "tool.exe");
}

// The two stubs tell the two ways of ending apart: the first logs the SIGTERM it was asked with,
// while the second ignores it and can be gone only through the kill that follows. Pid 0, a window
// handle other than 0 and a process that has already ended all give false.
TEST_F(ProcessTest, TerminateEndsAskingFirstThenKilling) {
  EXPECT_FALSE(updater::TerminateProcessById(0, 0));
  fs::copy_file(UPDATER_STUB, dir_ / "polite");
  fs::copy_file(UPDATER_STUB, dir_ / "stubborn");
  // The stubs have different file names because each log is looked up by the path of its program.
  // With one shared name the SIGTERM of the first would show up in the check of the second.
  const pid_t polite = Start(dir_ / "polite", {"--wait"});
  const pid_t stubborn = Start(dir_ / "stubborn", {"--ignore-term"});
  // A window handle names no process here.
  EXPECT_FALSE(updater::TerminateProcessById(polite, 1));
  EXPECT_TRUE(proc::ProcessAlive(polite));
  EXPECT_TRUE(updater::TerminateProcessById(polite, 0));
  EXPECT_TRUE(updatertest::Contains(updatertest::StubLog(dir_ / "polite"), "SIGTERM"));
  EXPECT_TRUE(updater::TerminateProcessById(stubborn, 0));
  EXPECT_FALSE(proc::ProcessAlive(stubborn));
  EXPECT_FALSE(updatertest::Contains(updatertest::StubLog(dir_ / "stubborn"), "SIGTERM"));
  EXPECT_FALSE(updater::TerminateProcessById(stubborn, 0));  // already ended
}

TEST_F(ProcessTest, AnotherUsersProcessIsNotEndedByANonRootCaller) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run processes as other users";
  // Runs sleep under user 65534, a different user from the caller 65533 used below, so that the
  // attempt to end it lacks the permission to signal it.
  const proc::SpawnResult other = proc::Spawn(
      "/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sleep", "30"});
  ASSERT_GT(other.pid, 0);
  started_.push_back(other.pid);
  // setpriv starts as root and changes its user before it runs sleep. The pause gives it time for
  // that, so that the process already belongs to the other user when the attempt is made.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Root could end any process, so the attempt is made in a forked child that gives up root for
  // good, while the test process keeps its rights for the clean-up.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: once the user is no longer root, setgid would be refused. _exit leaves
    // the child without running the test program's exit handlers a second time. Its code is 0 when
    // the ending was refused, 1 when it succeeded and 2 when the user could not be changed.
    if (::setgid(65533) != 0 || ::setuid(65533) != 0) _exit(2);
    _exit(updater::TerminateProcessById(other.pid, 0) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(proc::ProcessAlive(other.pid));
}

// Fixture for the start-up and restart procedures, with a registry folder of its own. env_ is
// declared last and so destroyed first: the environment is restored before the site it points into
// goes away.
class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<testsupport::ScopedEnv>("ZENVOLTA_REGISTRY_DIR",
                                                    site_.RegistryDir().c_str());
    // Closed after the variable is set, so that the next access opens the site's registry and not
    // one left open by an earlier test.
    reg::CloseRegistry();
    Reset();
  }
  void TearDown() override {
    updater::State().View = nullptr;
    reg::CloseRegistry();
  }
  // A fresh state; the view must stay set, or an end would leave the test process.
  void Reset() {
    updater::State() = updater::UpdaterState();
    updater::State().AppPath = site_.AppPath();
    updater::State().View = &view_;
  }
  updatertest::UpdateSite site_;
  ThrowingView view_;
  std::unique_ptr<testsupport::ScopedEnv> env_;
};

// Words are searched for inside each argument, so "/quiet" switches quiet mode on and
// "px20Updated" yields both a product and the Updated flag. "LTX30" is not taken for "ltx30",
// which leaves that row with product 0.
TEST_F(StartupTest, CommandLineWordsAndProductChoice) {
  struct Case {
    std::vector<std::string> args;
    int product;
    bool quiet, fromParent, selfUpdated;
  };
  const Case cases[] = {
      {{"ltx30", "fromParent"}, 1, false, true, false},
      {{"tv32", "oskd"}, 4, false, false, false},
      {{"/quiet", "LTX30"}, 0, true, false, false},  // substrings, with case
      {{"px20Updated"}, 3, false, false, true},
  };
  for (const Case& c : cases) {
    Reset();
    updater::LoadSettings(c.args);
    const auto& s = updater::State();
    EXPECT_EQ(s.ProductIndex, c.product) << c.args[0];
    EXPECT_EQ(s.QuietMode, c.quiet) << c.args[0];
    EXPECT_EQ(s.FromParent, c.fromParent) << c.args[0];
    EXPECT_EQ(s.SelfUpdated, c.selfUpdated) << c.args[0];
  }
  // Without a code the program files in the folder decide, the last in table order winning.
  for (const char* f : {"manager", "tavmoril"}) site_.Install(UPDATER_STUB, f);
  // The program files are installed after the table, not before it: the row without a recognised
  // code expects product 0 and would otherwise find a product in the folder.
  Reset();
  updater::LoadSettings({});
  EXPECT_EQ(updater::State().ProductIndex, 2);
}

// A server without a port leaves the address empty although the connection type is read as 3. With
// both values present they are joined as server:port. The registry is closed after each write so
// that the next load opens it afresh.
TEST_F(StartupTest, ProxySettingsNeedServerAndPort) {
  site_.WriteUserValue("Connection", "3", 4);
  site_.WriteUserValue("ProxyServer", "proxy.example", 1);
  reg::CloseRegistry();
  updater::LoadSettings({"ltx30"});
  EXPECT_EQ(updater::State().ConnectionType, 3);
  EXPECT_EQ(updater::State().ProxyAddress, "");
  site_.WriteUserValue("ProxyPort", "3128", 1);
  reg::CloseRegistry();
  updater::LoadSettings({"ltx30"});
  EXPECT_EQ(updater::State().ProxyAddress, "proxy.example:3128");
}

// In check mode FormLoad fetches the list, stores the date under the product's number and then
// asks. The fourth row is the one that makes an update available, since the first three belong to
// the updater itself and name nothing here.
TEST_F(StartupTest, CheckModeAsksAndStoresTheDate) {
  site_.StartServer();
  site_.WriteSettings(site_.Host());
  reg::CloseRegistry();
  updatertest::Row row;
  row.name = "new.dat";
  site_.PublishRows({"-#-", "-#-", "-#-", site_.ServeRow(row, "x")});
  view_.answer = false;
  // EndProgram throws, so FAIL is reached only if FormLoad returns after the No. In the second
  // half a Yes must return normally, and an Ended thrown there would fail the test by escaping it.
  try {
    updater::FormLoad({"ltx30", "CheckUpdates"});
    FAIL() << "the No answer ends the updater";
  } catch (const Ended& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(view_.asked,
            "Nye oppdateringer av Lumitax finnes for nedlasting fra internett. Vil du starte "
            "internett oppdatering nå?");
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, updater::kUpdaterKey, "1").size(), 8u);
  // No answer: nothing started.
  EXPECT_TRUE(updatertest::StubLog(site_.AppPath() / "manager").empty());
  // Yes: the load goes on with the entries emptied and the header set.
  Reset();
  view_.answer = true;
  updater::FormLoad({"ltx30", "CheckUpdates"});
  EXPECT_TRUE(updater::State().UpdateEntries.empty());
  EXPECT_EQ(view_.header,
            "Sjekker " + site_.Host() + " for oppdateringer av din versjon av Zenvolta Lumitax");
}

// Each row gives the call's two flags, whether the manager already runs, and the logs expected
// afterwards. Product 1 starts the manager, with /dbCheck when the plain start is skipped but the
// check is wanted. Product 2 starts its own program and has no check, and products 4 and 0 start
// nothing.
TEST_F(StartupTest, RestartTable) {
  site_.Install(UPDATER_STUB, "manager");
  site_.Install(UPDATER_STUB, "tavmoril");
  struct Case {
    int product;
    bool skipStart, dbCheck, managerRuns;
    std::vector<std::string> managerLog, tavmorilLog;
  };
  // Where the manager already runs, the expected lines "argv: --wait" and "ready" come from the
  // stub that the test started itself. A second "argv:" line would mean that the restart had
  // started another one.
  const Case cases[] = {
      {1, false, false, false, {"argv:"}, {}},
      {1, true, true, false, {"argv: /dbCheck"}, {}},
      {1, true, false, false, {}, {}},
      {1, true, true, true, {"argv: --wait", "ready"}, {}},
      {1, false, false, true, {"argv: --wait", "ready"}, {}},
      {2, true, true, false, {}, {}},
      {2, false, false, false, {}, {"argv:"}},
      {4, false, false, false, {}, {}},
      {0, false, true, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.product) + (c.skipStart ? " skip" : "") +
                 (c.dbCheck ? " db" : ""));
    // Logs of the previous row would otherwise count as starts of this one.
    for (const char* f : {"manager.log", "tavmoril.log"}) fs::remove(site_.AppPath() / f);
    pid_t running = -1;
    if (c.managerRuns) running = updatertest::StartAndWait(site_.AppPath() / "manager", {"--wait"});
    updater::State().ProductIndex = c.product;
    // Whether RestartPrograms returns or ends the program is left open here, but if it ends, the
    // code has to be 0.
    try {
      updater::RestartPrograms(c.skipStart, c.dbCheck);
    } catch (const Ended& e) {
      EXPECT_EQ(e.code, 0);
    }
    // A started stub writes its log when it gets to it: waited for up to 10 s; where none is
    // expected, a short while shows that none was started.
    auto logOf = [&](const char* stub, const std::vector<std::string>& want) {
      const auto end = std::chrono::steady_clock::now() +
                       (want.empty() ? std::chrono::milliseconds(150) : std::chrono::seconds(10));
      std::vector<std::string> log = updatertest::StubLog(site_.AppPath() / stub);
      while (log != want && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log = updatertest::StubLog(site_.AppPath() / stub);
      }
      return log;
    };
    EXPECT_EQ(logOf("manager", c.managerLog), c.managerLog);
    EXPECT_EQ(logOf("tavmoril", c.tavmorilLog), c.tavmorilLog);
    if (running > 0) {
      ::kill(running, SIGKILL);
      ::waitpid(running, nullptr, 0);
    }
    // The stubs that the restart started end by themselves; the next case looks the programs
    // up by name, so it begins once they have (for up to 10 s).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((updater::FindProcessByName("manager") != 0 ||
            updater::FindProcessByName("tavmoril") != 0) &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

// A path from the list starts with a token that is matched without case and replaced by a local
// folder, and backslashes become slashes. An unknown token such as BIN gives "", which callers can
// tell from a real path.
TEST_F(StartupTest, TokensAndFileFacts) {
  const std::string app = site_.AppPath().string();
  EXPECT_EQ(updater::ExpandPathToken("APPPATH\\upd.exe"), app + "/upd.exe");
  EXPECT_EQ(updater::ExpandPathToken("apppath\\sub\\x.dll"), app + "/sub/x.dll");
  EXPECT_EQ(updater::ExpandPathToken("APPPATH"), app);
  // Only the leading token is replaced.
  EXPECT_EQ(updater::ExpandPathToken("APPPATH\\APPPATH.DAT"), app + "/APPPATH.DAT");
  EXPECT_EQ(updater::ExpandPathToken("BIN\\x.dll"), "");
  // With the root folder as application path the separator must not be doubled. This overwrites
  // the state, so the APPPATH checks that need the site's folder come before it.
  updater::State().AppPath = "/";
  EXPECT_EQ(updater::ExpandPathToken("APPPATH\\x"), "/x");
  {
    testsupport::ScopedEnv env("SystemRoot", "/srv/win");
    EXPECT_EQ(updater::ExpandPathToken("SYSDIR\\x.dll"),
              ::geteuid() == 0 ? std::string() : std::string("/srv/win/system32/x.dll"));
  }
  registry::CreateRegKey("Software\\Microsoft\\Windows\\CurrentVersion", reg::kHkeyLocalMachine);
  registry::SetRegValue(reg::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                        "CommonFilesDir", "/srv/common", 1);
  {
    // With the variable taken out of the environment, the folder has to come from the registry
    // value written above.
    testsupport::ScopedEnv env("CommonProgramFiles", nullptr);
    EXPECT_EQ(updater::ExpandPathToken("COMMONFILES\\Zenvolta\\x.ocx"),
              "/srv/common/Zenvolta/x.ocx");
  }

  testsupport::WriteFile(site_.Root() / "empty", "");
  testsupport::WriteFile(site_.Root() / "five", "12345");
  // An empty file gives "0" and a missing one "", so the two stay distinct. A wildcard is resolved
  // to a matching file, here "five" with 5 bytes, and a folder counts as size 0.
  EXPECT_EQ(updater::GetFileSizeText(site_.Root() / "empty"), "0");
  EXPECT_EQ(updater::GetFileSizeText(site_.Root() / "missing"), "");
  EXPECT_EQ(updater::GetFileSizeText(site_.Root() / "fiv*"), "5");
  EXPECT_EQ(updater::GetFileSizeText(site_.Tree()), "0");
  EXPECT_EQ(updater::GetFileVersionText(site_.Root() / "five"), "");
  EXPECT_EQ(updater::GetFileVersionText(site_.Root() / "missing"), "");
  // The build stamps its own programs.
  EXPECT_EQ(updater::GetFileVersionText(testsupport::BinaryDir() / "dist/importserver/Intakvo"),
            "3.0.0.0");
}

}  // namespace

namespace {

// Keeps each size text in order, so that a test can count how often the display was refreshed
// during a download.
class CountingView : public ThrowingView {
 public:
  void SetSize(const std::string& text) override { sizes.push_back(text); }
  std::vector<std::string> sizes;
};

// The body is 3 * 2048 = 6144 bytes. The first bar has a maximum of 100 and stays there, while the
// second with 10000 takes the full count. The size text follows the second bar: 6144 bytes are
// 6KB, and 10000 / 1024 = 9.77 is shown as 10KB.
TEST(DownloadToFile, BarsMoveBlockByBlockAndTheFileBarStopsAtItsMax) {
  updatertest::UpdateSite site;
  site.StartServer();
  CountingView view;
  updater::State() = updater::UpdaterState();
  updater::State().View = &view;
  // Type 1 connects directly, so a proxy in the environment of the machine that runs the tests has
  // no influence.
  updater::State().ConnectionType = 1;
  const std::string body(3 * 2048, 'q');
  testsupport::WriteFile(site.Web() / "f", body);
  updater::State().ProgressBar1.SetMax(100);
  updater::State().ProgressBar2.SetMax(10000);
  const fs::path file = site.Root() / "f.bin";
  EXPECT_TRUE(updater::DownloadToFile("http://" + site.Host() + "/f", file, 2, 1));
  EXPECT_EQ(testsupport::ReadFile(file), body);
  EXPECT_EQ(view.sizes.size(), 4u);  // three full blocks and the empty last read
  EXPECT_EQ(view.sizes.back(), "(6KB / 10KB)");
  EXPECT_EQ(updater::State().ProgressBar1.Value(), 100);
  EXPECT_EQ(updater::State().ProgressBar2.Value(), 6144);
  // An existing file is never written through, and a failed fetch leaves no file.
  EXPECT_FALSE(updater::DownloadToFile("http://" + site.Host() + "/f", file, 2, 1));
  EXPECT_EQ(testsupport::ReadFile(file), body);
  EXPECT_FALSE(updater::DownloadToFile("http://" + site.Host() + "/none", site.Root() / "g", 2, 1));
  EXPECT_FALSE(fs::exists(site.Root() / "g"));
  // An error page counts as reachable but is no text.
  EXPECT_TRUE(updater::UrlExists("http://" + site.Host() + "/none"));
  EXPECT_EQ(updater::DownloadText("http://" + site.Host() + "/none"), "");
  // The view is a local variable here and no fixture clears the pointer, so it must be taken out
  // of the global state before the test returns.
  updater::State().View = nullptr;
}

}  // namespace
