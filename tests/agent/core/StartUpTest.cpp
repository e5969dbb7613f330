#include <gtest/gtest.h>
#include <sys/stat.h>

#include "agent/core/Form1.h"
#include "agent/core/Lumitax.h"
#include "tests/agent/collectors/CollectorFixture.h"

namespace {

using agent::RunKind;
using collectortest::CollectorTest;
using collectortest::Put;
using testsupport::ReadFile;

TEST(CommandLine, SwitchesCountOnlyAtTheStart) {
  struct Case {
    const char* line;
    RunKind kind;
    const char* argument;
  } cases[] = {
      {"", RunKind::kInteractive, ""},
      {"/IP:10.0.0.1", RunKind::kServer, "10.0.0.1"},
      {"/ip:Server01", RunKind::kServer, "Server01"},  // the test ignores case, the argument not
      {"/IP:srv /WEB", RunKind::kServer, "srv /WEB"},
      {"/WEB", RunKind::kWeb, ""},
      {"/web", RunKind::kWeb, ""},
      {"/TXT:/tmp/Report.txt", RunKind::kText, "/tmp/Report.txt"},
      {"/txt:", RunKind::kText, ""},
      {"/srv/share", RunKind::kFolder, "/srv/share"},
      {"/srv/share /WEB", RunKind::kFolder, "/srv/share /WEB"},
      {"x/IP:y", RunKind::kFolder, "x/IP:y"},
      {"\"/srv/share\"", RunKind::kFolder, "\"/srv/share\""},
  };
  for (const auto& c : cases) {
    const agent::CommandLine cl = agent::ParseCommandLine(c.line);
    EXPECT_EQ(cl.kind, c.kind) << c.line;
    EXPECT_EQ(cl.argument, c.argument) << c.line;
  }
}

TEST(StartDelay, SecondsAsReadAndBounded) {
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
      {"3600.5", 3600000},
      {"99999999999", 3600000},
      {"1E+300", 3600000},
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
  EXPECT_NE(Log().find("SaveInfo - not saved: " + (share / "plain-file").string() + "/"), std::string::npos)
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
