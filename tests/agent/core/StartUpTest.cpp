#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "agent/core/Form1.h"
#include "agent/core/Lumitax.h"
#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using agent::RunKind;
using collectortest::CollectorTest;
using collectortest::Put;
using testsupport::ReadFile;

// Each switch counts wherever it stands, but not inside a folder's path or a report's path;
// the argument is the text after the first four or five characters, whatever they are.
TEST(CommandLine, SwitchesCountAnywhereButInsideAPath) {
  struct Case {
    const char* line;
    RunKind kind;  // the output: "IP:" first, then "/WEB", then "/TXT:"
    const char* argument;
    bool web;     // custom searches and software inventory skipped, start window hidden
    bool folder;  // none of "/IP:", "/WEB", "/TXT:": the folder is checked and taken over
  } cases[] = {
      {"", RunKind::kInteractive, "", false, false},
      {"/IP:10.0.0.1", RunKind::kServer, "10.0.0.1", false, false},
      {"/ip:Server01", RunKind::kServer, "Server01", false, false},  // case ignored, not kept
      {"/IP:srv /WEB", RunKind::kServer, "srv /WEB", true, false},
      {"/WEB /IP:srv", RunKind::kServer, " /IP:srv", true, false},
      {"/WEB", RunKind::kWeb, "", true, false},
      {"/web", RunKind::kWeb, "", true, false},
      {"/TXT:/tmp/Report.txt", RunKind::kText, "/tmp/Report.txt", false, false},
      {"/txt:", RunKind::kText, "", false, false},
      {"/TXT:/tmp/r.txt /WEB", RunKind::kWeb, "", true, false},
      {"/srv/share", RunKind::kFolder, "/srv/share", false, true},
      {"/srv/share /WEB", RunKind::kWeb, "", true, false},
      {"/srv/share /TXT:/tmp/r", RunKind::kText, "share /TXT:/tmp/r", false, false},
      {"xIP:y", RunKind::kServer, "y", false, true},  // "IP:" without the slash
      {"/WEBX", RunKind::kWeb, "", true, false},
      {"/IP:srv/WEB", RunKind::kServer, "srv/WEB", true, false},
      {"\"/srv/share\"", RunKind::kFolder, "\"/srv/share\"", false, true},
      // A folder whose path holds the text of a switch is still a folder.
      {"/srv/web/inv", RunKind::kFolder, "/srv/web/inv", false, true},
      {"/Web/inv", RunKind::kFolder, "/Web/inv", false, true},
      {"/srv/WEB/", RunKind::kFolder, "/srv/WEB/", false, true},
      {"/srv/ip:inv", RunKind::kFolder, "/srv/ip:inv", false, true},
      {"/srv/zip:files/txt:a", RunKind::kFolder, "/srv/zip:files/txt:a", false, true},
      {"/srv/a/IP:x/TXT:y/WEB", RunKind::kFolder, "/srv/a/IP:x/TXT:y/WEB", false, true},
      {"x/IP:y", RunKind::kFolder, "x/IP:y", false, true},
      {"inv/web", RunKind::kFolder, "inv/web", false, true},
      {"/srv/my share/web/ip:inv", RunKind::kFolder, "/srv/my share/web/ip:inv", false, true},
      // ... and a switch beside it still counts.
      {"/srv/web/inv /WEB", RunKind::kWeb, "", true, false},
      {"/srv/web/inv /IP:srv", RunKind::kServer, "/web/inv /IP:srv", false, false},
      // A report's path holds no switch either; one after it does.
      {"/TXT:/srv/web/r.txt", RunKind::kText, "/srv/web/r.txt", false, false},
      {"/TXT:/srv/ip:x/r.txt", RunKind::kText, "/srv/ip:x/r.txt", false, false},
      {"/TXT:/srv/web/r.txt /WEB", RunKind::kWeb, "", true, false},
      {"/TXT:/WEB", RunKind::kWeb, "", true, false},
  };
  for (const auto& c : cases) {
    const agent::CommandLine cl = agent::ParseCommandLine(c.line);
    EXPECT_EQ(cl.kind, c.kind) << c.line;
    EXPECT_EQ(cl.argument, c.argument) << c.line;
    EXPECT_EQ(cl.web, c.web) << c.line;
    EXPECT_EQ(cl.folder, c.folder) << c.line;
  }
}

// The delay is the seconds as read, without a bound of its own; a count of milliseconds that
// does not fit a signed 32-bit number means no wait at all.
TEST(StartDelay, SecondsAsReadAndNoWaitBeyondThirtyTwoBits) {
  struct Case {
    const char* setting;
    std::int64_t ms;
  } cases[] = {
      {"", 0},
      {"0", 0},
      {"10", 10000},
      {"10s", 10000},
      {"abc", 0},
      {"2.25", 2250},
      {"0.0005", 0},
      {"-5", 0},
      {"3600", 3600000},
      {"3600.5", 3600500},
      {"7200", 7200000},
      {"2147483.647", 2147483647},
      {"2147483.648", 0},
      {"99999999999", 0},
      {"1E+300", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(agent::StartDelayMs(c.setting), c.ms) << c.setting;
}

class TakeOver : public CollectorTest {
 protected:
  testsupport::TempDir share;
};

TEST_F(TakeOver, CopiesTheThreeFilesFromAnotherFolder) {
  Put(share / "lumitax.ini", "[Options]\r\nStartDelay=0\r\n");  // found without regard to case
  Put(share / "SOFTINFO.INI", "[General]\r\n");
  Put(program / "KOVRINDE.LTX", "old pattern");
  Put(program / "LUMITAX.INI", "old settings");
  agent::TakeOverSettingsFiles(state, share.path().string());
  EXPECT_EQ(ReadFile(program / "LUMITAX.INI"), "[Options]\r\nStartDelay=0\r\n");
  EXPECT_EQ(ReadFile(program / "SOFTINFO.INI"), "[General]\r\n");
  EXPECT_EQ(ReadFile(program / "KOVRINDE.LTX"), "old pattern");  // missing there: the old stays
}

TEST_F(TakeOver, OwnFolderCopiesNothingAndLinksAreNotFollowed) {
  Put(program / "LUMITAX.INI", "own");
  agent::TakeOverSettingsFiles(state, program.path().string());
  EXPECT_EQ(ReadFile(program / "LUMITAX.INI"), "own");

  Put(temp / "secret", "not a settings file");
  std::filesystem::create_symlink(temp / "secret", share / "LUMITAX.INI");
  agent::TakeOverSettingsFiles(state, share.path().string());
  EXPECT_EQ(ReadFile(program / "LUMITAX.INI"), "own");
}

TEST_F(TakeOver, FailuresAreLoggedInDebugRunsOnly) {
  agent::TakeOverSettingsFiles(state, share.path().string());
  EXPECT_EQ(Log(), "");
  agent::DebugOption = "1";
  agent::TakeOverSettingsFiles(state, share.path().string());
  EXPECT_NE(Log().find(": 53:File not found: "), std::string::npos) << Log();
}

TEST_F(TakeOver, OneInstanceHoldsTheLock) {
  testsupport::TempDir runtime;
  testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
  {
    agent::InstanceLock first;
    ASSERT_TRUE(first.held());
    agent::InstanceLock second;
    EXPECT_FALSE(second.held());
  }
  agent::InstanceLock again;
  EXPECT_TRUE(again.held());
}

TEST_F(TakeOver, MissingFolderEndsTheRunWithExitCodeOne) {
  testsupport::TempDir runtime;
  testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
  EXPECT_EQ(agent::Main(state, {(share / "missing").string()}), 1);
  EXPECT_NE(Log().find("Feil kommando parameter. Sjekk banen!"), std::string::npos);
}

// A file passes the existence test; the copies and the DAT file then fail, and so does the run.
TEST_F(TakeOver, FileInPlaceOfTheFolderFailsAtTheWrite) {
  testsupport::TempDir runtime;
  testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
  MountSystem();
  Put(share / "plain-file", "x");
  EXPECT_EQ(agent::Main(state, {(share / "plain-file").string()}), 1);
  EXPECT_NE(Log().find("SaveInfo - not saved: " + (share / "plain-file").string() + "/"),
            std::string::npos)
      << Log();
  EXPECT_EQ(testsupport::ReadFile(share / "plain-file"), "x");
}

// A value the record cannot take ends the output step with its line in the log.
TEST_F(TakeOver, FailureInTheOutputStepIsAStartError) {
  testsupport::TempDir runtime;
  testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
  MountSystem();
  state.Info[12] = dat::Variant::Null();  // Display: a member that is cut to 248 characters
  state.CommandLine = share.path().string();
  EXPECT_EQ(agent::Start(state), 1);
  EXPECT_NE(Log().find("Starterror/TXTLagre:: 94:Invalid use of Null"), std::string::npos) << Log();
  EXPECT_TRUE(std::filesystem::is_empty(share.path()));
}

}  // namespace

namespace {

// The windows of a run with a display, as the start-up drives them.
class FakeWindows : public agent::RunWindows {
 public:
  explicit FakeWindows(agent::AgentState& state) : state_(state) {}
  void ErrorMSG(const std::string& text) override {
    error = text;
    keeps = true;
  }
  void LoadForm1(bool show) override {
    agent::LoadForm1(state_);
    loads.push_back(show);
  }
  int ShowViewer(std::string* description) override {
    ++viewers;
    barAtViewer = state_.Form1.ProgressValue;
    statusAtViewer = state_.Form1.Label2;
    if (viewerError != 0) {
      *description = "No screen to show the result viewer on";
      return viewerError;
    }
    keeps = true;
    return 0;
  }
  void HideForm1() override { ++hides; }
  bool KeepsRunning() const override { return keeps; }

  std::string error;
  std::vector<bool> loads;  // shown or not, per load
  int viewers = 0, hides = 0, barAtViewer = -1, viewerError = 0;
  std::string statusAtViewer;
  bool keeps = false;

 private:
  agent::AgentState& state_;
};

class WindowedStartUp : public CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    MountSystem();
  }
  testsupport::TempDir share, runtime;
  testsupport::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().c_str()};
  FakeWindows windows{state};
};

TEST_F(WindowedStartUp, StartWindowAndBarByLogoAndTheKindOfRun) {
  struct Case {
    const char* name;
    const char* logo;  // nullptr: no Logo key
    bool web;
    bool shown;
    int bar;
  };
  const Case cases[] = {{"folder, Logo 1", "1", false, true, 18},
                        {"folder, Logo 0", "0", false, false, 0},
                        {"folder, no Logo", nullptr, false, false, 0},
                        {"web, Logo 1", "1", true, false, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.Form1 = {};
    windows.loads.clear();
    std::string ini = "[Options]\r\nStartDelay=0\r\n";
    if (c.logo) ini += std::string("Logo=") + c.logo + "\r\n";
    Put(share / "LUMITAX.INI", ini);
    Put(program / "LUMITAX.INI", ini);
    const std::string arg = c.web ? "/WEB" : share.path().string();
    EXPECT_EQ(agent::Main(state, {arg}, &windows), 0) << Log();
    EXPECT_EQ(windows.loads, std::vector<bool>{c.shown});
    EXPECT_EQ(state.Form1.ProgressValue, c.bar);
    EXPECT_EQ(state.Form1.ProgressMax, 19);
    EXPECT_EQ(windows.viewers, 0);
    EXPECT_FALSE(windows.KeepsRunning());
  }
}

TEST_F(WindowedStartUp, InteractiveRunFillsTheBarAndHandsOverToTheViewer) {
  Put(program / "LUMITAX.INI", "[Options]\r\nLogo=0\r\nStartDelay=5\r\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(agent::Main(state, {}, &windows), 0) << Log();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));  // no delay
  EXPECT_EQ(windows.loads, std::vector<bool>{true});  // shown even with Logo 0
  EXPECT_EQ(windows.viewers, 1);
  EXPECT_EQ(windows.barAtViewer, 19);
  EXPECT_EQ(windows.statusAtViewer, "Generate Repport");
  EXPECT_EQ(windows.hides, 1);
  EXPECT_TRUE(windows.KeepsRunning());
}

TEST_F(WindowedStartUp, ViewerThatCannotShowLogsItsLineAndExitsOne) {
  windows.viewerError = 5;
  EXPECT_EQ(agent::Main(state, {}, &windows), 1);
  EXPECT_EQ(windows.hides, 0);
  const std::string log = Log();
  EXPECT_EQ(log.rfind("   ", 0), 0u) << log;
  EXPECT_NE(log.find(" Generate Repport: 5:No screen to show the result viewer on\r\n"),
            std::string::npos)
      << log;
}

TEST_F(WindowedStartUp, MissingFolderShowsTheErrorWindow) {
  EXPECT_EQ(agent::Main(state, {(share / "missing").string()}, &windows), 1);
  EXPECT_EQ(windows.error, "Feil kommando parameter. Sjekk banen!");
  EXPECT_TRUE(windows.KeepsRunning());  // its timer ends the program
  EXPECT_TRUE(windows.loads.empty());
  EXPECT_EQ(Log(), "");
}

}  // namespace
