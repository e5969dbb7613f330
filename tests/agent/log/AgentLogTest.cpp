/*
 * Checks the agent's error log: how a line is built, which folder lumitax.err goes to and what the
 * caller gets back when the file cannot be opened. The environment picks the folder, so the tests
 * point TEMP, TMP and XDG_RUNTIME_DIR at temporary folders, call WriteAgentLog and read the file
 * back.
 */
#include "agent/log/AgentLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

class AgentLogTest : public ::testing::Test {
 protected:
  // Must stand before xdg_: members are initialised in this order, and xdg_ takes its path from
  // here.
  TempDir runtime_;
  ScopedEnv xdg_{"XDG_RUNTIME_DIR", runtime_.path().c_str()};
};

TEST_F(AgentLogTest, LinesAreTheTextOrTextNumberAndSource) {
  TempDir temp;
  ScopedEnv env("TEMP", temp.path().c_str());
  // A line is the text alone only when the number is 0 and the source is empty. Either one brings
  // in both fields, so 5 without a source gives "Starting run: 5:".
  struct Case {
    const char* text;
    std::int16_t number;
    const char* source;
    std::string line;
  } cases[] = {
      {"Starting run", 0, "", "Starting run\r\n"},
      {"Starting run", 5, "", "Starting run: 5:\r\n"},
      {"GetInfo", -1, "Overflow", "GetInfo: -1:Overflow\r\n"},
      {"GetInfo", 0, "Type mismatch", "GetInfo: 0:Type mismatch\r\n"},
      {"Edge", -32768, "", "Edge: -32768:\r\n"},
      {"Bl\xC3\xA5 \xE2\x82\xAC", 0, "", "Bl\xE5 \x80\r\n"},  // Windows-1252 bytes
      {"", 0, "", "\r\n"},
  };
  std::string all;
  for (const auto& c : cases) {
    EXPECT_EQ(agent::WriteAgentLog(c.text, c.number, c.source), 0) << c.text;
    all += c.line;
  }
  EXPECT_EQ(testsupport::ReadFile(temp / "lumitax.err"), all);  // appended, never rewritten
}

TEST_F(AgentLogTest, FolderIsTempThenTmpThenThePrivateFolder) {
  TempDir temp, tmp;
  {
    ScopedEnv a("TEMP", temp.path().c_str());
    ScopedEnv b("TMP", tmp.path().c_str());
    EXPECT_EQ(agent::AgentLogPath(), temp / "lumitax.err");
  }
  {
    // An empty TEMP counts as unset, so TMP is next.
    ScopedEnv a("TEMP", "");
    ScopedEnv b("TMP", tmp.path().c_str());
    EXPECT_EQ(agent::WriteAgentLog("via TMP", 0, ""), 0);
    EXPECT_EQ(testsupport::ReadFile(tmp / "lumitax.err"), "via TMP\r\n");
  }
  ScopedEnv a("TEMP", nullptr);
  ScopedEnv b("TMP", "");
  EXPECT_EQ(agent::WriteAgentLog("private", 0, ""), 0);
  const auto folder = runtime_ / "zenvolta";
  EXPECT_EQ(testsupport::ReadFile(folder / "lumitax.err"), "private\r\n");
  struct stat st {};
  // lstat describes the entry itself, so a link standing in the folder's place would not pass with
  // its target's mode.
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(AgentLogTest, FailureToOpenGoesToTheCaller) {
  TempDir temp;
  const auto target = temp / "target";
  testsupport::WriteFile(target, "keep");
  std::filesystem::create_symlink(target, temp / "lumitax.err");
  {
    ScopedEnv env("TEMP", temp.path().c_str());
    EXPECT_EQ(agent::WriteAgentLog("x", 0, ""), 75);  // a link is not followed
  }
  EXPECT_EQ(testsupport::ReadFile(target), "keep");
  ScopedEnv env("TEMP", (temp / "missing").c_str());
  EXPECT_EQ(agent::WriteAgentLog("x", 0, ""), 76);
}

}  // namespace
