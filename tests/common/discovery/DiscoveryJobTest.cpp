/*
 * Checks how discovery jobs become records of fields separated by bars, which jobs are refused,
 * and how a set of jobs is saved to and read from one registry key. A save is handed the result of
 * an earlier read, and that result settles which stored values it may delete, so the tests read
 * before they save. The tests that use the registry share the same key and empty it with ClearKey
 * first. Two of them fork a child, one to read while the parent saves and one to read without
 * root's rights.
 */
#include "common/discovery/DiscoveryJob.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/crypto/CryptText.h"
#include "common/registry/Registry.h"
#include "tests/support/RegistryEnvironment.h"

namespace {

using discovery::DiscoveryJob;

// A job that passes every check, so a test can spoil one field and know that this field is the
// cause. The fields not set here come out as "0" in the record.
DiscoveryJob Job(const std::string& name) {
  DiscoveryJob j;
  j.JobName = name;
  j.DayCode = "2";
  j.StartTime = "06:30";
  j.WmiUser = "admin";
  j.WmiPassword = "secret";
  j.Community = "public";
  j.IPRange = "10.77.0.1-10.77.0.6";
  return j;
}

// Values written or deleted in one go, in the key's raw form.
void ReplaceValues(const std::vector<std::string>& deletes,
                   const std::vector<reg::RegistryProvider::Value>& writes) {
  reg::HKey key = 0;
  ASSERT_EQ(reg::RegCreateKeyEx(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, 0,
                                reg::kKeyAllAccess, &key, nullptr),
            0);
  EXPECT_EQ(reg::RegReplaceValues(key, deletes, writes), 0);
  reg::RegCloseKey(key);
}

// Lists the raw values instead of asking ReadDiscoveryJobs, so that values which are not read as
// jobs, such as an overlong text, are deleted too. The key is created if it does not exist yet.
void ClearKey() {
  reg::HKey key = 0;
  ASSERT_EQ(reg::RegCreateKeyEx(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, 0,
                                reg::kKeyAllAccess, &key, nullptr),
            0);
  std::vector<reg::RegistryProvider::Value> values;
  ASSERT_EQ(reg::RegReadValues(key, &values), 0);
  reg::RegCloseKey(key);
  std::vector<std::string> names;
  for (const auto& v : values) names.push_back(v.name);
  ReplaceValues(names, {});
}

TEST(discovery_jobs, RecordAndParse) {
  const DiscoveryJob j = Job("Nightly");
  // The order is name, day code, start time, user, password, community, StatusOnly, NewUnitsOnly,
  // IP range, AgentsOnly. AgentsOnly comes after the range, which is why a record of nine fields
  // can still be read.
  EXPECT_EQ(j.Record(), "Nightly|2|06:30|admin|secret|public|0|0|10.77.0.1-10.77.0.6|0");
  // The outer spaces belong to no field: the name must come back without the leading ones and
  // AgentsOnly as "1" without the trailing one.
  DiscoveryJob p =
      DiscoveryJob::Parse("  Nightly|2|06:30|admin|secret|public|1|0|1.2.3.4-1.2.3.9|1 ");
  EXPECT_EQ(p.JobName, "Nightly");
  EXPECT_EQ(p.StatusOnly, "1");
  EXPECT_EQ(p.AgentsOnly, "1");
  // Nine fields: a full discovery.
  p = DiscoveryJob::Parse("A|8|00:00|u|p|c|0|1|1.2.3.4-1.2.3.9");
  EXPECT_EQ(p.StatusOnly, "0");
  EXPECT_EQ(p.NewUnitsOnly, "1");
  // Fields missing from a short record come back empty, and the ones present are still used.
  p = DiscoveryJob::Parse("Short|1");
  EXPECT_EQ(p.JobName, "Short");
  EXPECT_EQ(p.IPRange, "");
  // Index 3 is the last part of an address. The spaces around the hyphen are dropped, and in the
  // blank range below, the parts stay empty texts instead of turning into zeros.
  const discovery::IpRange r = discovery::SplitIpRange("10.77.0.1 - 10.77.0.254");
  EXPECT_EQ(r.first[3], "1");
  EXPECT_EQ(r.last[3], "254");
  const discovery::IpRange empty = discovery::SplitIpRange("...-...");
  EXPECT_EQ(empty.first[0], "");
}

TEST(discovery_jobs, RefusedJobs) {
  // The bar separates the fields of a record, so a name or password containing one would push
  // every later field out of place when read back.
  DiscoveryJob bar = Job("A|B");
  EXPECT_FALSE(discovery::JobRefusal(bar).empty());
  DiscoveryJob pw = Job("pw");
  pw.WmiPassword = "a|b";
  EXPECT_FALSE(discovery::JobRefusal(pw).empty());
  DiscoveryJob longJob = Job("long");
  // There is no bar in this community, so its length alone must be the reason for the refusal.
  longJob.Community = std::string(240, 'c');
  EXPECT_FALSE(discovery::JobRefusal(longJob).empty());
  EXPECT_TRUE(discovery::JobRefusal(Job("ok")).empty());

  ClearKey();
  ASSERT_EQ(discovery::SaveDiscoveryJobs({Job("kept")}, discovery::ReadDiscoveryJobs()), 0);
  std::string why;
  EXPECT_NE(discovery::SaveDiscoveryJobs({bar}, discovery::ReadDiscoveryJobs(), &why), 0);
  EXPECT_FALSE(why.empty());
  const auto read = discovery::ReadDiscoveryJobs();
  ASSERT_EQ(read.jobs.size(), 1u) << "a refused save changes nothing";
  EXPECT_EQ(read.jobs[0].JobName, "kept");
}

TEST(discovery_jobs, SaveAndReadTheSet) {
  ClearKey();
  EXPECT_TRUE(discovery::ReadDiscoveryJobs().jobs.empty());
  // "Job" and "JOB" share one stored value. The later spelling wins but keeps the earlier place,
  // so the set reads back as JOB, Second.
  ASSERT_EQ(discovery::SaveDiscoveryJobs({Job("Job"), Job("Second"), Job("JOB")},
                                         discovery::ReadDiscoveryJobs()),
            0);
  auto read = discovery::ReadDiscoveryJobs();
  ASSERT_EQ(read.jobs.size(), 2u) << "names compare without case";
  EXPECT_EQ(read.jobs[0].JobName, "JOB");
  EXPECT_EQ(read.jobs[1].WmiPassword, "secret");
  // Stored scrambled, not in clear.
  const std::string stored =
      registry::GetRegValue(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, "Second");
  EXPECT_EQ(stored.rfind(std::string(cipher::kScrambleMarker), 0), 0u);
  EXPECT_EQ(stored.find("secret"), std::string::npos);

  // A value in clear is read; a value too long to read survives a save.
  EXPECT_EQ(
      registry::SetRegValue(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, "Clear",
                            std::string("Clear|0|00:00|u|p|c|0|0|1.1.1.1-1.1.1.2|0"), reg::kRegSz),
      0);
  // This value is not listed as a job, so the read below gives three: JOB, Second and Clear.
  const std::string longText(300, 'q');
  EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, "Long",
                                  longText, reg::kRegSz),
            0);
  read = discovery::ReadDiscoveryJobs();
  ASSERT_EQ(read.jobs.size(), 3u);
  EXPECT_EQ(read.jobs[2].JobName, "Clear");
  // JOB and Second were in the read but not in the new list, so they are deleted, and Clear is
  // written again, now scrambled. "Long" was not among the jobs read, so the save has no ground to
  // delete it.
  ASSERT_EQ(discovery::SaveDiscoveryJobs({read.jobs[2]}, read), 0);
  read = discovery::ReadDiscoveryJobs();
  ASSERT_EQ(read.jobs.size(), 1u);
  EXPECT_EQ(read.jobs[0].JobName, "Clear");
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, "Long"),
            longText);
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, "Clear")
                .rfind(std::string(cipher::kScrambleMarker), 0),
            0u);
  // Saving an empty list deletes every job it had read.
  ASSERT_EQ(discovery::SaveDiscoveryJobs({}, read), 0);
  EXPECT_TRUE(discovery::ReadDiscoveryJobs().jobs.empty());
}

TEST(discovery_jobs, AFullKeyListsNothingAndDeletesNothing) {
  ClearKey();
  std::vector<reg::RegistryProvider::Value> full;
  // Each record is valid by itself, so only their number can make the read come back empty.
  for (int i = 0; i < 250; ++i)
    full.push_back({"v" + std::to_string(i), reg::kRegSz, Job("v" + std::to_string(i)).Record()});
  ReplaceValues({}, full);
  auto read = discovery::ReadDiscoveryJobs();
  EXPECT_TRUE(read.jobs.empty());
  // lastIndex is the highest index, not a count: 250 values give 249. After the save below the key
  // holds 251 values, so the enumeration returns 250.
  EXPECT_EQ(read.lastIndex, 249);
  ASSERT_EQ(discovery::SaveDiscoveryJobs({Job("new")}, read), 0);
  std::vector<std::string> names, values;
  EXPECT_EQ(
      registry::EnumRegValues(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, names, values), 250)
      << "nothing deleted, the new job added";
  ClearKey();
}

TEST(discovery_jobs, AReaderMeanwhileSeesWholeSets) {
  ClearKey();
  const std::vector<DiscoveryJob> a = {Job("a1"), Job("a2"), Job("a3")};
  const std::vector<DiscoveryJob> b = {Job("b1"), Job("b2"), Job("b3")};
  ASSERT_EQ(discovery::SaveDiscoveryJobs(a, discovery::ReadDiscoveryJobs()), 0);
  // An SQLite connection must not be carried across fork, so the registry is closed first and each
  // process opens its own.
  reg::CloseRegistry();
  const pid_t child = fork();
  if (child == 0) {
    for (int i = 0; i < 300; ++i) {
      const auto read = discovery::ReadDiscoveryJobs();
      // Exit code 1 means a set that is not whole, 2 means names from both sets in one read. _exit
      // leaves without running the parent's exit handlers in the child.
      if (read.jobs.size() != 3) _exit(1);
      for (const auto& j : read.jobs)
        if (j.JobName[0] != read.jobs[0].JobName[0]) _exit(2);
    }
    _exit(0);
  }
  // Set a is already stored, so starting with b at i = 0 makes every save replace all three names.
  for (int i = 0; i < 100; ++i)
    discovery::SaveDiscoveryJobs(i % 2 ? a : b, discovery::ReadDiscoveryJobs());
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The records hold the WMI password: they live in a file only root reads, not in the machine
// file that every user reads for class lookups.
TEST(discovery_jobs, JobsStayOutOfTheWorldReadableFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  ClearKey();
  // A neighbour key's value, so that the machine file exists.
  EXPECT_EQ(
      registry::CreateRegKey("Software\\Zenvolta\\Manager\\ImportServer", reg::kHkeyLocalMachine),
      0);
  EXPECT_EQ(
      registry::SetRegValue(reg::kHkeyLocalMachine, "Software\\Zenvolta\\Manager\\ImportServer",
                            "LogLevel", std::string("2"), reg::kRegSz),
      0);
  DiscoveryJob j = Job("Hidden");
  j.WmiPassword = "Pw-not-in-machine-db";
  ASSERT_EQ(discovery::SaveDiscoveryJobs({j}, discovery::ReadDiscoveryJobs()), 0);
  const std::string dir = std::getenv("ZENVOLTA_REGISTRY_DIR");
  struct stat st {};
  ASSERT_EQ(stat((dir + "/machine-private.db").c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((dir + "/machine.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // The machine file as any user may dump it: neither the job's name nor its scrambled record.
  const std::string dump = "sqlite3 '" + dir + "/machine.db' .dump";
  FILE* p = popen(dump.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  ASSERT_EQ(pclose(p), 0);
  // Proves that the dump has content. The searches below expect to find nothing and would pass on
  // an empty text as well.
  EXPECT_NE(text.find("CREATE TABLE"), std::string::npos);
  EXPECT_EQ(text.find("Hidden"), std::string::npos);
  std::string scrambled = j.Record();
  cipher::CryptText(scrambled, "", "encrypt", false);
  EXPECT_EQ(text.find(scrambled), std::string::npos);

  // Lets any user enter the directory, so that the refusal the child meets comes from the file and
  // not from the way to it.
  chmod(dir.c_str(), 0755);
  reg::CloseRegistry();
  const pid_t child = fork();
  if (child == 0) {
    // The group has to change first: once the user id is given up, the process may no longer
    // change its group.
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
    reg::HKey key = 0;
    const long st =
        reg::RegOpenKeyEx(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, 0, reg::kKeyRead, &key);
    // The key must be reported as denied, not as missing. The exit codes 3, 4 and 5 tell the
    // parent which step went wrong.
    if (st != reg::kErrorAccessDenied) _exit(4);
    if (!discovery::ReadDiscoveryJobs().jobs.empty()) _exit(5);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const auto read = discovery::ReadDiscoveryJobs();
  ASSERT_EQ(read.jobs.size(), 1u);
  EXPECT_EQ(read.jobs[0].WmiPassword, "Pw-not-in-machine-db");
  ClearKey();
}

}  // namespace
