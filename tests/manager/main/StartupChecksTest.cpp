/*
 * Drives manager::StartupChecks, and the helpers UpdateCheckDue and ProgFileText, with no window
 * on screen. The fixture points the registry and the service states at a temporary directory
 * through environment variables, and hands StartupChecks a StartupEnv with a scripted prompt, a
 * fixed date and callbacks that count. The tests that run the checks first put in place what they
 * need of stored values, state files and a stub updater, then read back the registry, the logs and
 * the counters. Without a stored ProgFile a start is a first run, so tests of the later steps
 * store one beforehand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/registry/Registry.h"
#include "common/services/m_NTService.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "manager/main/StartupChecks.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using manager::Ymd;
using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr const char* kKey = "Software\\Zenvolta\\manager";
constexpr const char* kUpdaterKey = "Software\\Zenvolta\\Updalink";

// A file that cannot be opened gives an empty string, just as an empty one does; the tests rely on
// that to show that no updater or service log was written.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class startup_checks : public ::testing::Test {
 protected:
  // The members are built before SetUp and destroyed after TearDown, so both calls to
  // CloseRegistry run while the variables still name this test's own directory.
  void SetUp() override {
    reg::CloseRegistry();
    fs::create_directories(dir_ / "prog");
    fs::create_directories(dir_ / "services");
    env_.prompt = &prompt_;
    env_.programPath = dir_ / "prog" / "manager";
    env_.today = {2024, 1, 15};
    env_.splashNotTopMost = [this] { ++notTopMost_; };
    env_.showWizard = [this] { ++wizard_; };
    // This counts and returns, so StartupChecks must itself stop after ending the application; the
    // first-run tests see that by the update date that stays empty.
    env_.endApplication = [this] { ++ended_; };
  }
  void TearDown() override { reg::CloseRegistry(); }

  void Set(const char* key, const char* name, const std::string& value) {
    EXPECT_EQ(registry::CreateRegKey(key, reg::kHkeyCurrentUser), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, key, name, value, reg::kRegSz), 0);
  }
  std::string Get(const char* key, const char* name) {
    return registry::GetRegValue(reg::kHkeyCurrentUser, key, name);
  }
  // A start after the first: ProgFile and a check date are stored.
  void NotFirstRun(const std::string& checked = "20240110") {
    Set(kKey, "ProgFile", "X");
    Set(kUpdaterKey, "1", checked);
  }
  void Service(const char* name, int state) {
    testsupport::WriteFile(dir_ / "services" / (services::UnitOf(name) + ".state"),
                           std::to_string(state) + "\n");
  }
  // The script goes beside programPath and needs the execute bit to start. It appends its
  // arguments as one line, so a second start would show as an extra line and fail the exact
  // comparisons.
  void StubUpdater() {
    const fs::path stub = dir_ / "prog" / "Updalink";
    testsupport::WriteFile(
        stub, "#!/bin/sh\necho \"$@\" >> '" + (dir_ / "updalink.log").string() + "'\n");
    fs::permissions(stub, fs::perms::owner_all);
  }
  // The stub's lines once it has written them (the start does not wait).
  std::string UpdaterLog(bool expectLine = true) {
    // With a line expected, this polls every 10 ms for up to 5 s and stops at the first text. With
    // none expected the loop runs once, and the 200 ms pause below gives an unwanted start time to
    // show before the last read.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(expectLine ? 5 : 0);
    std::string log;
    do {
      log = ReadAll(dir_ / "updalink.log");
      if (!log.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    if (!expectLine) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return ReadAll(dir_ / "updalink.log");
  }
  std::string Res(int id) { return strings::LoadResString("manager", id); }

  // Declared before the two variables built from it: members are initialised in this order, and
  // the directory must outlive them.
  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv services_{"ZENVOLTA_SERVICES_DIR", (dir_ / "services").c_str()};
  ScopedEnv lang_{"LANG", "C"};
  ui::ScriptedPrompt prompt_;
  manager::StartupEnv env_;
  int notTopMost_ = 0, wizard_ = 0, ended_ = 0;
};

// Dates are subtracted as plain yyyymmdd numbers, and 14 or more is due. Within a month that
// equals days, but a month end adds a jump: 20240201 - 20240131 is 70, so a check made yesterday
// is due again. A stored date ahead of today gives a negative number, such as 20240101 - 20240115
// = -14, and is not due.
TEST_F(startup_checks, TheDueCheckSubtractsTheDateNumbers) {
  struct Case {
    const char* stored;
    Ymd today;
    bool due;
  } cases[] = {
      {"20240101", {2024, 1, 14}, false},  // 13
      {"20240101", {2024, 1, 15}, true},   // 14
      {"20240131", {2024, 2, 1}, true},    // across the month: 70, not one day
      {"20231231", {2024, 1, 1}, true},    // across the year: 8870
      {"20240228", {2024, 3, 1}, true},    // 73
      {"20240230", {2024, 2, 29}, false},  // a number, though no day: -1
      {"20240115", {2024, 1, 1}, false},   // ahead of today
      {"abc", {2024, 1, 1}, true},         // not a number: due
      {"2024011x", {2024, 1, 1}, true},
      {"2024011", {2024, 1, 1}, true},     // 20240101 - 2024011
  };
  for (const Case& c : cases)
    EXPECT_EQ(manager::UpdateCheckDue(c.stored, c.today), c.due)
        << c.stored << " " << manager::FormatYmd(c.today);
}

TEST_F(startup_checks, ProgFileIsTheUpperCasedPathWithExe) {
  EXPECT_EQ(manager::ProgFileText("/opt/Tools/manager"), "/OPT/TOOLS/MANAGER.EXE");
  EXPECT_EQ(manager::ProgFileText("/opt/a.b/Manager.bin"), "/OPT/A.B/MANAGER.EXE");
}

TEST_F(startup_checks, ServicesAskOnlyWhenOneIsStopped) {
  struct Case {
    int server, import;  // 0: not installed
    int answer;
    bool asked;
    bool importStarted;
  } cases[] = {
      {4, 4, ui::kVbYes, false, false},
      {0, 0, ui::kVbYes, false, false},
      {4, 1, ui::kVbYes, true, true},
      {1, 1, ui::kVbNo, true, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "services");
    fs::create_directories(dir_ / "services");
    if (c.server) Service(services::kServerService, c.server);
    if (c.import) Service(services::kImportService, c.import);
    // The stored date 20240110 is 5 before today's 20240115, so neither the first-run question nor
    // the updater mixes with the question about services.
    NotFirstRun();
    ui::ScriptedPrompt prompt({c.answer});
    // A new prompt for each case makes asked() count that case alone; it dies with the pass, so
    // env_.prompt must be set again before the next StartupChecks.
    env_.prompt = &prompt;
    manager::StartupChecks(env_);
    ASSERT_EQ(prompt.asked().size(), c.asked ? 1u : 0u) << c.server << c.import;
    if (c.asked) {
      EXPECT_EQ(prompt.asked()[0].text, Res(299));
      EXPECT_EQ(prompt.asked()[0].style, ui::kVbYesNo | ui::kVbQuestion);
      EXPECT_EQ(prompt.asked()[0].title, "Zenvolta Lumitax Manager");
    }
    const std::string log = ReadAll(dir_ / "services" / "services.log");
    if (c.importStarted) {
      EXPECT_NE(log.find(services::UnitOf(services::kImportService)), std::string::npos) << log;
      EXPECT_EQ(log.find(services::UnitOf(services::kServerService)), std::string::npos) << log;
    } else {
      EXPECT_EQ(log, "");
    }
  }
}

TEST_F(startup_checks, FirstRunYesHandsOverToTheUpdater) {
  StubUpdater();
  // Assigning into prompt_ keeps its address, so the pointer that SetUp put in env_ still holds.
  prompt_ = ui::ScriptedPrompt({ui::kVbYes});
  manager::StartupChecks(env_);
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, Res(295));
  EXPECT_EQ(UpdaterLog(), "ltx30 fromParent\n");
  EXPECT_EQ(ended_, 1);
  EXPECT_EQ(Get(kKey, "ProgFile"), manager::ProgFileText(env_.programPath));
  EXPECT_EQ(Get(kUpdaterKey, "1"), "");  // ended before the update check
  EXPECT_GE(notTopMost_, 1);
}

// Yes with no updater to start: nothing is said and the manager ends all the same; the
// stored ProgFile keeps the question away next time.
TEST_F(startup_checks, FirstRunYesWithoutTheUpdaterEndsTheManagerSilently) {
  prompt_ = ui::ScriptedPrompt({ui::kVbYes});
  manager::StartupChecks(env_);
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, Res(295));
  EXPECT_EQ(ended_, 1);
  EXPECT_EQ(Get(kUpdaterKey, "1"), "");  // ended before the update check
  EXPECT_EQ(Get(kKey, "ProgFile"), manager::ProgFileText(env_.programPath));
}

TEST_F(startup_checks, FirstRunNoStoresTodayAndChecksNothing) {
  StubUpdater();
  manager::StartupChecks(env_);  // the prompt answers No
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(Get(kUpdaterKey, "1"), "20240115");
  EXPECT_EQ(UpdaterLog(false), "");
  EXPECT_EQ(ended_, 0);
}

TEST_F(startup_checks, UpdateCheckStartsWhenDueAndRunsOn) {
  StubUpdater();
  struct Case {
    const char* stored;
    Ymd today;
    bool started;
  } cases[] = {{"20240101", {2024, 1, 15}, true},
               {"20240101", {2024, 1, 14}, false},
               {"20240131", {2024, 2, 1}, true},
               {"abc", {2024, 2, 1}, true}};
  for (const Case& c : cases) {
    fs::remove(dir_ / "updalink.log");
    NotFirstRun(c.stored);
    env_.today = c.today;
    manager::StartupChecks(env_);
    EXPECT_EQ(UpdaterLog(c.started), c.started ? "ltx30 fromParent CheckUpdates\n" : "")
        << c.stored;
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(Get(kUpdaterKey, "1"), c.stored);  // the updater stores it, not the manager
  }
  EXPECT_TRUE(prompt_.asked().empty());
  // NotFirstRun stored X, so a plain start writes the program's own path over the old value.
  EXPECT_EQ(Get(kKey, "ProgFile"), manager::ProgFileText(env_.programPath));
}

// A due check whose updater cannot start says nothing, start after start, and the date
// stays as it was.
TEST_F(startup_checks, ADueCheckWithoutTheUpdaterSaysNothing) {
  for (int start = 0; start < 2; ++start) {
    // No stub is made in this test, and 20240115 - 20240101 is 14, so the check is due with
    // nothing to start.
    NotFirstRun("20240101");
    manager::StartupChecks(env_);
    EXPECT_TRUE(prompt_.asked().empty()) << start;
    EXPECT_EQ(ended_, 0);
    EXPECT_EQ(Get(kUpdaterKey, "1"), "20240101");
  }
}

// The wizard needs an open database, no units, a discovery file in the server directory beside
// prog, and StartupWizard missing or 1 rather than 0. Each row that shows nothing breaks just one
// of these.
TEST_F(startup_checks, WizardOnlyForAnEmptyOpenDatabaseWithDiscovery) {
  fs::create_directories(dir_ / "server");
  struct Case {
    bool open, empty, discovery;
    const char* setting;  // nullptr: missing
    bool shown;
  } cases[] = {{true, true, true, nullptr, true},   {true, true, true, "1", true},
               {true, true, true, "0", false},      {true, true, false, nullptr, false},
               {true, false, true, nullptr, false}, {false, true, true, nullptr, false}};
  for (const Case& c : cases) {
    // Today's date is stored as the last check, so the difference is 0 and no update check is due.
    NotFirstRun("20240115");
    fs::remove(dir_ / "server" / "discovery");
    if (c.discovery) testsupport::WriteFile(dir_ / "server" / "discovery", "x");
    if (c.setting)
      Set(kKey, "StartupWizard", c.setting);
    else
      (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, kKey,
                                     "StartupWizard");  // absent already is as good
    env_.databaseOpen = c.open;
    env_.unitsEmpty = c.empty;
    wizard_ = 0;
    manager::StartupChecks(env_);
    EXPECT_EQ(wizard_, c.shown ? 1 : 0) << c.open << c.empty << c.discovery;
  }
}

}  // namespace
