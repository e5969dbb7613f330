/*
 * Runs real programs through the three ways of starting one: Spawn with TryExitCode polled by the
 * caller, RunCapture with the output collected, and ShellAndWait with a time-out. The programs
 * leave files in a temporary folder, and the tests judge by those files what ran, with which
 * arguments and in which folder. A child has to be reaped once, after which its exit code can no
 * longer be asked for.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process/ShellAndWait.h"
#include "platform/process/Spawn.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

constexpr const char* kSh = "/bin/sh";

// A process that has been reaped is gone from /proc; a zombie still has its entry.
bool ProcessGone(pid_t pid, std::chrono::milliseconds within) {
  // The steady clock is used because a change of the system time does not move it.
  const auto end = std::chrono::steady_clock::now() + within;
  const std::string entry = "/proc/" + std::to_string(pid);
  while (std::chrono::steady_clock::now() < end) {
    if (!stdfs::exists(entry)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(SpawnTest, ArgumentsReachTheProgramAsTheyStandWithoutAShell) {
  TempDir dir;
  // A shell would split this name at the blank and the semicolon and make a second file y.
  const std::string odd = (dir / "x; touch y").string();
  const proc::SpawnResult r = proc::Spawn("/usr/bin/touch", {odd});
  ASSERT_GT(r.pid, 0);
  // Polling also reaps: the call that reports the end is the one that collects the child.
  while (proc::TryExitCode(r.pid) == proc::kStillActive) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(stdfs::exists(odd));
  EXPECT_FALSE(stdfs::exists(dir / "y"));
  EXPECT_EQ(proc::TryExitCode(r.pid), -1);  // reaped once, no child any more
}

// A descriptor given as standard input is what the program reads.
TEST(SpawnTest, StandardInputFromADescriptor) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Five bytes fit into the pipe's buffer, so the write returns though nobody reads yet. Closing
  // the write end after it gives cat its end of input; with it open, the loop below would not
  // finish.
  ASSERT_EQ(::write(fds[1], "a b|c", 5), 5);
  ::close(fds[1]);
  proc::SpawnOptions options;
  options.stdinFd = fds[0];
  const std::string out = (dir / "out").string();
  const proc::SpawnResult r = proc::Spawn(kSh, {"-c", "cat > '" + out + "'"}, options);
  ::close(fds[0]);
  ASSERT_GT(r.pid, 0);
  while (proc::TryExitCode(r.pid) == proc::kStillActive) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ReadFile(dir / "out"), "a b|c");
}

TEST(SpawnTest, StartFailuresAreErrnoNotExitCodes) {
  TempDir dir;
  WriteFile(dir / "plain.txt", "echo hi\n");
  ::chmod((dir / "plain.txt").c_str(), 0644);
  // A missing file gives ENOENT, and a file without the execute bit gives EACCES.
  EXPECT_EQ(proc::Spawn(dir / "missing", {}).error, ENOENT);
  EXPECT_EQ(proc::Spawn(dir / "plain.txt", {}).error, EACCES);
  // The program exists here, so ENOENT can only come from the working folder.
  proc::SpawnOptions bad;
  bad.workingFolder = dir / "no-such-folder";
  const proc::SpawnResult r = proc::Spawn(kSh, {"-c", "exit 0"}, bad);
  EXPECT_EQ(r.pid, -1);
  EXPECT_EQ(r.error, ENOENT);
}

// The output of a program as it ran: its exit code, its output up to the limit, an error
// output kept out, and a program past its wait killed.
TEST(SpawnTest, RunCaptureReadsTheOutputAndTheExitCode) {
  std::string out;
  EXPECT_EQ(proc::RunCapture(kSh, {"-c", "printf 'one\\ntwo'; echo err >&2; exit 3"}, &out), 3);
  EXPECT_EQ(out, "one\ntwo");
  out.clear();
  proc::CaptureOptions options;
  // The output is cut to 4 of its 8 bytes, yet the exit code is still the program's own 0.
  options.limit = 4;
  options.stderrToNull = true;
  EXPECT_EQ(proc::RunCapture(kSh, {"-c", "printf 'abcdefgh'"}, &out, options), 0);
  EXPECT_EQ(out, "abcd");
  out.clear();
  // A program ended by a signal gives 128 plus the signal's number, here 137.
  EXPECT_EQ(proc::RunCapture(kSh, {"-c", "kill -9 $$"}, &out), 128 + 9);
  EXPECT_EQ(proc::RunCapture("/nonexistent/program", {}, &out), -1);
  options.wait = std::chrono::milliseconds(200);
  // exec turns the shell into sleep itself, so ending that one process also closes the output.
  // What was printed before the 200 ms ran out is kept.
  EXPECT_EQ(proc::RunCapture(kSh, {"-c", "printf x; exec sleep 5"}, &out, options), -1);
  EXPECT_EQ(out, "x");
}

TEST(ShellAndWaitTest, ExitCodesAndStartErrors) {
  TempDir dir;
  WriteFile(dir / "plain.txt", "");
  ::chmod((dir / "plain.txt").c_str(), 0644);
  // A failed start gives -2147221504 plus an error number: 53 makes -2147221451 and 70 makes
  // -2147221434. Being negative, these cannot be mixed up with an exit code.
  struct Case {
    stdfs::path program;
    std::vector<std::string> args;
    int want;
  } cases[] = {
      {kSh, {"-c", "exit 0"}, 0},
      {kSh, {"-c", "exit 7"}, 7},
      {kSh, {"-c", "kill -9 $$"}, 128 + 9},
      {dir / "missing", {}, -2147221451},   // 53: file not found
      {dir / "plain.txt", {}, -2147221434},  // 70: permission denied
      {dir.path(), {}, -2147221434},              // a folder cannot be run either
  };
  for (const Case& c : cases) {
    EXPECT_EQ(proc::ShellAndWait(c.program, c.args, 0, 5), c.want) << c.program;
  }
}

// Styles 0 to 6 pass unchanged; a missing style or one outside that range becomes 6.
TEST(ShellAndWaitTest, WindowStyles) {
  EXPECT_EQ(proc::CheckedWindowStyle(std::nullopt), 6);
  EXPECT_EQ(proc::CheckedWindowStyle(-1), 6);
  EXPECT_EQ(proc::CheckedWindowStyle(7), 6);
  EXPECT_EQ(proc::CheckedWindowStyle(0), 0);
  EXPECT_EQ(proc::CheckedWindowStyle(6), 6);
  EXPECT_EQ(proc::CheckedWindowStyle(5), 5);

  TempDir dir;
  const std::string marker = (dir / "ran").string();
  // With -c, the first argument after the script arrives as $0, so the path needs no quoting of
  // its own. Style 5 passes the range check and is refused only here, with error 5.
  EXPECT_EQ(proc::ShellAndWait(kSh, {"-c", "touch \"$0\"", marker}, 5, 5), -2147221504 + 5);
  EXPECT_FALSE(stdfs::exists(marker));  // style 5 starts nothing
  EXPECT_EQ(proc::ShellAndWait(kSh, {"-c", "touch \"$0\"", marker}, std::nullopt, 5), 0);
  EXPECT_TRUE(stdfs::exists(marker));
}

TEST(ShellAndWaitTest, PartFormPassesTheParametersAsOneArgument) {
  TempDir dir;
  const std::string target = (dir / "out file; rm -rf x").string();
  // The blank, the semicolon and the rest of the text stay one argument, so a single file of that
  // name appears.
  EXPECT_EQ(proc::ShellAndWait("/usr/bin/touch", target, "ignored", 0, 5), 0);
  EXPECT_TRUE(stdfs::exists(target));
}

TEST(ShellAndWaitTest, AProgramPastItsTimeOutRunsOnAndLeavesNoZombie) {
  TempDir dir;
  const std::string pidFile = (dir / "pid").string();
  const std::string release = (dir / "release").string();
  const std::string done = (dir / "done").string();
  int yields = 0;
  proc::WaitOptions options;
  options.yield = [&] { ++yields; };
  const auto start = std::chrono::steady_clock::now();
  // The program runs until the test lets it go, so the wait can only end by its time-out.
  const int rc = proc::ShellAndWait(
      kSh,
      {"-c", "echo $$ > \"$0\"; while [ ! -e \"$1\" ]; do sleep 0.05; done; touch \"$2\"",
       pidFile, release, done},
      0, 1, options);
  const auto waited = std::chrono::steady_clock::now() - start;
  // 259 tells that the program was still running when the second was over.
  EXPECT_EQ(rc, 259);
  EXPECT_GE(waited, std::chrono::milliseconds(1000));
  // One second holds about ten polls; asking for 8 leaves room for a slow machine.
  EXPECT_GE(yields, 8);  // one turn of the event loop per 100 ms poll
  EXPECT_FALSE(stdfs::exists(done));

  // The shell wrote its own number with $$, so this is the process that was started.
  const pid_t pid = static_cast<pid_t>(std::stol(ReadFile(pidFile)));
  std::ofstream{release}.put('x');
  // The entry in /proc goes only when the child is reaped, so something has to collect it even
  // after ShellAndWait has returned.
  EXPECT_TRUE(ProcessGone(pid, std::chrono::milliseconds(30000)));
  EXPECT_TRUE(stdfs::exists(done));  // it was not ended at the deadline
}

TEST(ShellAndWaitTest, WorkingFolderIsTheStartedProgramsCurrentFolder) {
  TempDir dir;
  proc::WaitOptions options;
  options.workingFolder = dir.path();
  EXPECT_EQ(proc::ShellAndWait(kSh, {"-c", "pwd > here"}, 0, 5, options), 0);
  // The temporary folder may lie behind a symbolic link, so the expected path is resolved first.
  EXPECT_EQ(ReadFile(dir / "here"), stdfs::canonical(dir.path()).string() + "\n");
}

}  // namespace
