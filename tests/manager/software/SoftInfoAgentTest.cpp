/*
 * Checks that the program list written with WriteSoftInfo is the one the agent reads back with
 * ReadProgramNames. The two meet only in the file kSoftInfoFile in the agent's program folder. A
 * write that dies halfway must leave the former file whole.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "agent/collectors/SoftInfo.h"
#include "agent/state/AgentState.h"
#include "common/software/SoftInfo.h"
#include "tests/support/TestSupport.h"

namespace software {
namespace {

SoftInfo Programs(int count) {
  SoftInfo info;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    info.programs.push_back({"Program " + n, "P" + n + ".EXE", "1.0." + n, "2.0." + n});
  }
  return info;
}

TEST(softinfo_agent, TheAgentSearchesTheFilesTheManagerDefined) {
  testsupport::TempDir dir;
  SoftInfo info = Programs(3);
  info.programs.push_back({"acme", "ACME.EXE", "", ""});
  info.programs.push_back({"Acme", "ACME32.EXE", "", ""});  // one program with the first
  std::string error;
  ASSERT_TRUE(WriteSoftInfo(dir.path() / kSoftInfoFile, info, &error)) << error;
  agent::AgentState state;
  state.ProgramFolder = dir.path();
  agent::ReadProgramNames(state);
  // Titles that differ only in case count as one, and the later file name wins. Five entries
  // therefore give four names, without ACME.EXE.
  EXPECT_EQ(state.SoftInfo.ProgramNames,
            (std::vector<std::string>{"P1.EXE", "P2.EXE", "P3.EXE", "ACME32.EXE"}));
}

TEST(softinfo_agent, AnInterruptedWriteKeepsTheOldFile) {
  testsupport::TempDir dir;
  const auto file = dir.path() / kSoftInfoFile;
  std::string error;
  ASSERT_TRUE(WriteSoftInfo(file, Programs(2), &error)) << error;
  const std::string before = testsupport::ReadFile(file);
  // The writer dies in the middle of its write: the file size limit stops it at 64 bytes.
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The default action ends the process; an inherited "ignore" would merely make the write fail.
    signal(SIGXFSZ, SIG_DFL);
    std::string e;
    WriteSoftInfo(file, Programs(200), &e);
    // Reached only if the write was not cut off. _exit leaves without running the test program's
    // own cleanup in the child.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the write was meant to be cut off";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(testsupport::ReadFile(file), before);
  agent::AgentState state;
  state.ProgramFolder = dir.path();
  agent::ReadProgramNames(state);
  EXPECT_EQ(state.SoftInfo.ProgramNames, (std::vector<std::string>{"P1.EXE", "P2.EXE"}));
}

}  // namespace
}  // namespace software
