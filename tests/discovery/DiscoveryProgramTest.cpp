#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text/Cp1252.h"
#include "common/crypto/CryptText.h"
#include "common/discovery/DiscoveryJob.h"
#include "common/registry/Registry.h"
#include "common/text/VbDate.h"
#include "discovery/m_ICMP.h"
#include "discovery/m_LTXDiscovery.h"
#include "platform/eventlog/EventLog.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/common/import/DatFixture.h"
#include "tests/discovery/NetLab.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using discovery::DiscoveryJob;
using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr const char* kKey = "Software\\Zenvolta\\Manager\\ImportServer";

text::VbDate At(int day, int hour, int minute) {
  text::VbDate d = 0;
  // December 2026: the 15th is a Tuesday.
  text::DateFromParts({2026, 12, day, hour, minute, 0}, &d);
  return d;
}

DiscoveryJob Job(const std::string& day, const std::string& time) {
  DiscoveryJob j;
  j.JobName = "Lab";
  j.DayCode = day;
  j.StartTime = time;
  j.WmiUser = "labadmin";
  j.WmiPassword = "Sekret-Pw-1";
  j.Community = labtest::kCommunity;
  j.IPRange = "10.77.0.1-10.77.0.6";
  return j;
}

TEST(discovery_program, Schedule) {
  ASSERT_EQ(text::Weekday(At(15, 8, 30)), 3);
  struct Case {
    const char* day;
    const char* time;
    int hour, minute;
    bool due;
  } cases[] = {
      {"3", "08:30", 8, 30, true},  {"3", "08:00", 8, 30, false}, {"0", "08:30", 8, 30, true},
      {"8", "17:45", 9, 0, true},   {"8", "09:00", 9, 30, false}, {"3", "08:30", 8, 31, false},
      {"4", "08:30", 8, 30, false}, {"3", "8:30", 8, 30, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ltxdiscovery::JobIsDue(Job(c.day, c.time), At(15, c.hour, c.minute)), c.due)
        << c.day << " " << c.time << " at " << c.hour << ":" << c.minute;
  }
}

TEST(discovery_program, AddressesAndRanges) {
  EXPECT_EQ(ltxdiscovery::IpTextToLong("10.0.0.1"), 0x0100000Au);
  for (const char* bad :
       {"10.0.0.300", "10.0.0", "10.0.0.1.5", "10.0.0.x", "", "10..0.1", "-1.0.0.1"})
    EXPECT_EQ(ltxdiscovery::IpTextToLong(bad), 0u) << bad;
  ltxdiscovery::JobRange r;
  ASSERT_TRUE(ltxdiscovery::ReadJobRange(" 10.0.0.5 - 192.168.1.7 ", &r));
  EXPECT_EQ(r.prefix, "10.0.0.");
  EXPECT_EQ(r.first, 5);
  EXPECT_EQ(r.last, 7);
  for (const char* bad : {"10.0.0.5", "10.0.0.5-10.0.0.300", "10.0.0-10.0.0.9", "a.b.c.d-1.2.3.4"})
    EXPECT_FALSE(ltxdiscovery::ReadJobRange(bad, &r)) << bad;
  EXPECT_EQ(ltxdiscovery::IcmpStatusText(0), "Success");
  EXPECT_EQ(ltxdiscovery::IcmpStatusText(11003), "Dest Host Not Reachable");
  EXPECT_EQ(ltxdiscovery::IcmpStatusText(11018), " Bad Destination");
  EXPECT_EQ(ltxdiscovery::IcmpStatusText(11050), "General Failure");
  EXPECT_EQ(ltxdiscovery::IcmpStatusText(11030), "");
}

TEST(discovery_program, RecordsTheRunCanRead) {
  DiscoveryJob job;
  bool statusOnly = true;
  EXPECT_TRUE(
      ltxdiscovery::RecordIsReadable("J|0|08:00|u|p|c|0|1|10.0.0.1-10.0.0.9", &job, &statusOnly));
  EXPECT_FALSE(statusOnly);  // nine fields: a normal job
  EXPECT_TRUE(ltxdiscovery::RecordIsReadable("J|0|08:00|u|p|c|0|0||1", &job, &statusOnly));
  EXPECT_TRUE(statusOnly);
  for (const char* bad : {"", "J|0|08:00|u|p|c|0|1", "J|0|08:00|u|p|c|maybe|1|10.0.0.1-10.0.0.9",
                          "J|0|08:00|u|p|c|0|1|10.0.0.1", "J|0|08:00|u|p|c|0|1|10.0.0.1-10.0.0.9|x",
                          "J|0|08:00|u|p|c|0|1|10.0.0.256-10.0.0.9|0"})
    EXPECT_FALSE(ltxdiscovery::RecordIsReadable(bad, &job, &statusOnly)) << bad;
}

// A copy of the program with its control libraries in a folder of its own (its log and lock
// lie beside it), a registry, an event sink and a share folder with a fresh database.
class DiscoveryRun : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    stdfs::create_directories(prog_);
    stdfs::create_directories(share_);
    const stdfs::path dist = testsupport::BinaryDir() / "dist/server";
    for (const char* f : {"discovery", "zvSNMPBrowser.ocx", "zvWMIBrowser.ocx", "MacVendor.mdb"})
      stdfs::copy_file(dist / f, prog_ / f);
    dbtest::WriteFixture(db_.string(), 0);
    registry::CreateRegKey(kKey, reg::kHkeyLocalMachine);
    Set("DBFile", db_.string());
    Set("LogLevel", "2");
  }
  void TearDown() override { reg::CloseRegistry(); }

  void Set(const char* name, const std::string& value) {
    registry::SetRegValue(reg::kHkeyLocalMachine, kKey, name, value, reg::kRegSz);
    reg::CloseRegistry();
  }
  void StoreJobs(const std::vector<DiscoveryJob>& jobs) {
    ASSERT_EQ(discovery::SaveDiscoveryJobs(jobs, discovery::ReadDiscoveryJobs()), 0);
    reg::CloseRegistry();
  }
  static std::string Quoted(const std::string& s) { return "'" + s + "'"; }
  static std::string Scrambled(const DiscoveryJob& j) {
    std::string r = j.Record();
    cipher::CryptText(r, "", "encrypt", false);
    return r;
  }
  // Runs the program (args as given to a shell), inside the lab when one is given.
  int RunProgram(const std::string& args, const labtest::NetLab* lab = nullptr,
                 const std::string& before = {}) {
    reg::CloseRegistry();
    int status = -1;
    testsupport::RunCommand(before + (lab ? lab->Exec() : std::string()) +
                                (prog_ / "discovery").string() + " " + args + " 2>&1",
                            &status);
    return status;
  }
  // The log's lines without their date and time.
  std::vector<std::string> LogLines() {
    std::vector<std::string> out;
    const std::string text = testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      const size_t sep = line.find(": ");
      out.push_back(sep == std::string::npos ? line : line.substr(sep + 2));
      start = end + 2;
    }
    return out;
  }
  int Count(const std::string& line) {
    const auto lines = LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  std::vector<dbtest::Row> Units() {
    return dbtest::ReadRows(db_.string(), "SELECT * FROM Tabell1");
  }
  const dbtest::Row* Unit(const std::string& ip) {
    units_ = Units();
    for (const auto& u : units_)
      if (u.at("IPAdr").ToText() == ip) return &u;
    return nullptr;
  }

  TempDir dir_;
  stdfs::path prog_ = dir_ / "prog";
  stdfs::path share_ = dir_ / "share";
  stdfs::path db_ = share_ / "Lumitax.mdb";
  std::string sink_ = (dir_ / "events.txt").string();
  std::vector<dbtest::Row> units_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv events_{"ZENVOLTA_EVENTLOG_FILE", sink_.c_str()};
  ScopedEnv wait_{"ZENVOLTA_SNMP_WAIT_MS", "300"};
  ScopedEnv lang_{"LANG", "C"};
};

TEST_F(DiscoveryRun, SettingsItCannotWorkWith) {
  Set("DBFile", "");
  EXPECT_EQ(RunProgram(""), 0);
  EXPECT_EQ(Count("Lumitax Import Server is not configured."), 1);
  Set("DBFile", (share_ / "missing.mdb").string());
  EXPECT_EQ(RunProgram(""), 0);
  EXPECT_EQ(Count("Cannot find file: " + (share_ / "missing.mdb").string()), 1);
  // A long file name is a name like any other.
  const stdfs::path longName = share_ / "a-twenty-char-db.mdb";
  stdfs::copy_file(db_, longName);
  Set("DBFile", longName.string());
  EXPECT_EQ(RunProgram(""), 0);
  EXPECT_EQ(Count("Discovery - End"), 1);
}

TEST_F(DiscoveryRun, ASecondInstanceWarnsAndEnds) {
  const std::string lock = (prog_ / ltxdiscovery::kLockFile).string();
  EXPECT_EQ(RunProgram("", nullptr, "flock " + Quoted(lock) + " "), 0);
  EXPECT_EQ(Count("Another instance is running."), 1);
  EXPECT_EQ(Count("Discovery - Start"), 0);
}

TEST_F(DiscoveryRun, AMalformedRecordIsNamedAndTheOthersRun) {
  // Backwards ranges send nothing, so no lab is needed for this.
  DiscoveryJob a = Job("0", "10:00"), c = Job("0", "10:00");
  a.JobName = "First";
  a.IPRange = "10.77.0.5-10.77.0.3";
  c.JobName = "Third";
  c.IPRange = "10.77.0.9-10.77.0.8";
  DiscoveryJob bad = Job("0", "10:00");
  bad.JobName = "Second";
  bad.IPRange = "10.77.0.1-10.77.0.300";
  StoreJobs({a, bad, c});
  EXPECT_EQ(RunProgram("", nullptr, "ZENVOLTA_DISCOVERY_NOW='2026-12-15 10:00' "), 0);
  EXPECT_EQ(Count("Discovery job cannot be read: Second"), 1);
  EXPECT_EQ(Count("Discovery - 10.77.0.5 to 10.77.0.3"), 1);
  EXPECT_EQ(Count("Discovery - 10.77.0.9 to 10.77.0.8"), 1);
  EXPECT_EQ(Count("Opening Database"), 2);
  EXPECT_EQ(Count("Checking SNMP Object"), 1);
  EXPECT_EQ(Count("Checking WMI Object"), 1);
  const std::string log = testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
  EXPECT_EQ(log.find("Sekret-Pw-1"), std::string::npos);
  EXPECT_EQ(testsupport::ReadFile(sink_).find("Sekret-Pw-1"), std::string::npos);
  // Not due at another minute: no range at all.
  stdfs::remove(prog_ / ltxdiscovery::kLogFile);
  EXPECT_EQ(RunProgram("", nullptr, "ZENVOLTA_DISCOVERY_NOW='2026-12-15 10:01' "), 0);
  EXPECT_EQ(Count("Discovery - 10.77.0.5 to 10.77.0.3"), 0);
  EXPECT_EQ(Count("Discovery - End"), 1);
}

TEST_F(DiscoveryRun, TwoHundredFortyNineJobsRunTwoHundredFiftyNone) {
  for (int n : {249, 250}) {
    std::vector<DiscoveryJob> jobs;
    for (int i = 0; i < n; ++i) {
      DiscoveryJob j = Job("0", "10:00");
      j.JobName = "J" + std::to_string(i);
      j.IPRange = "10.77.0.9-10.77.0.8";
      jobs.push_back(j);
    }
    reg::HKey key = 0;
    reg::RegCreateKeyEx(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, 0, reg::kKeyAllAccess,
                        &key, nullptr);
    std::vector<reg::RegistryProvider::Value> writes;
    for (const auto& j : jobs)
      writes.push_back({j.JobName, reg::kRegSz, text::Utf8ToCp1252(Scrambled(j)) + '\0'});
    ASSERT_EQ(reg::RegReplaceValues(key, {}, writes), 0);
    reg::RegCloseKey(key);
    stdfs::remove(prog_ / ltxdiscovery::kLogFile);
    EXPECT_EQ(RunProgram("", nullptr, "ZENVOLTA_DISCOVERY_NOW='2026-12-15 10:00' "), 0);
    EXPECT_EQ(Count("Discovery - 10.77.0.9 to 10.77.0.8"), n == 249 ? 249 : 0)
        << n << testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile).substr(0, 2000);
  }
}

TEST_F(DiscoveryRun, StatusOnlyOnAnEmptyTableDoesNothing) {
  DiscoveryJob j = Job("0", "10:00");
  j.StatusOnly = "1";
  EXPECT_EQ(RunProgram(Quoted(j.Record())), 0);
  EXPECT_EQ(Count("Starter Discovery - SNMPStatus"), 1);
  EXPECT_EQ(Count("End because of error"), 0);
  EXPECT_EQ(Count("Discovery - End"), 1);
  EXPECT_TRUE(Units().empty());
}

TEST_F(DiscoveryRun, ADamagedDatabaseIsKeptAndEachJobSkipped) {
  // The file's header overwritten: the engine cannot read it and compaction cannot either.
  {
    std::string bytes = testsupport::ReadFile(db_);
    std::fill(bytes.begin(), bytes.begin() + 100, 'x');
    testsupport::WriteFile(db_, bytes);
  }
  const std::string before = testsupport::RunCommand("sha256sum < " + Quoted(db_.string()));
  DiscoveryJob a = Job("0", "10:00"), b = Job("0", "10:00");
  a.JobName = "A";
  b.JobName = "B";
  StoreJobs({a, b});
  EXPECT_EQ(RunProgram("", nullptr, "ZENVOLTA_DISCOVERY_NOW='2026-12-15 10:00' "), 0);
  EXPECT_EQ(testsupport::RunCommand("sha256sum < " + Quoted(db_.string())), before);
  EXPECT_FALSE(stdfs::exists(share_ / "Lumitax.md2"));
  EXPECT_GE(Count("Running DB Repair"), 1);
  EXPECT_EQ(Count("Discovery job skipped, no database: A"), 1);
  EXPECT_EQ(Count("Discovery job skipped, no database: B"), 1);
  bool described = false;
  for (const auto& l : LogLines())
    if (l.size() > 6 && l.compare(l.size() - 7, 7, ": 3343:") == 0) described = true;
  EXPECT_TRUE(described) << testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
}

TEST_F(DiscoveryRun, TheSystemdUnits) {
  const stdfs::path dist = testsupport::BinaryDir() / "dist/server";
  const std::string service = testsupport::ReadFile(dist / "zenvolta-discovery.service");
  EXPECT_NE(service.find("ExecStart=" + (dist / "discovery").string()), std::string::npos);
  EXPECT_NE(service.find("Type=oneshot"), std::string::npos);
  if (testsupport::RunCommand("command -v systemd-analyze").empty()) GTEST_SKIP();
  int status = -1;
  const std::string verify =
      testsupport::RunCommand("cd " + Quoted(dist.string()) +
                                  " && SYSTEMD_LOG_LEVEL=err systemd-analyze verify --man=no "
                                  "./zenvolta-discovery.service ./zenvolta-discovery.timer 2>&1",
                              &status);
  EXPECT_EQ(status, 0) << verify;
  const std::string calendar =
      testsupport::RunCommand("systemd-analyze calendar --iterations=2 '*:*:00' 2>&1");
  EXPECT_NE(calendar.find("Normalized form: *-*-* *:*:00"), std::string::npos) << calendar;
  struct stat st {};
  ASSERT_EQ(stat((dist / "discovery").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID), 0u);
  EXPECT_EQ(testsupport::RunCommand("getcap " + Quoted((dist / "discovery").string())), "");
}

class DiscoveryLab : public DiscoveryRun {
 protected:
  void SetUp() override {
    DiscoveryRun::SetUp();
    lab_ = std::make_unique<labtest::NetLab>(dir_ / "lab");
    if (!lab_->ok()) GTEST_SKIP() << lab_->why();
  }
  void TearDown() override {
    lab_.reset();
    DiscoveryRun::TearDown();
  }
  std::unique_ptr<labtest::NetLab> lab_;
};

TEST_F(DiscoveryLab, ACommandLineJobScansTheLab) {
  const DiscoveryJob job = Job("0", "00:00");
  const std::string payload =
      "6162636465666768696a6b6c6d6e6f707172737475767761626364656667686"
      "9";
  ASSERT_TRUE(lab_->StartCapture());
  EXPECT_EQ(RunProgram(Quoted(job.Record()), lab_.get()), 0);
  const labtest::NetLab::Capture capture = lab_->StopCapture();

  // Every address .2-.6 was pinged once with the program's payload, and nothing else was sent
  // but the agents' questions. .5 answers no ARP request, so its echo never reaches the wire.
  std::vector<std::string> echoes = capture.echoes;
  std::sort(echoes.begin(), echoes.end());
  const std::vector<std::string> expected = {"10.77.0.2 " + payload, "10.77.0.3 " + payload,
                                             "10.77.0.4 " + payload, "10.77.0.6 " + payload};
  EXPECT_EQ(echoes, expected);
  EXPECT_EQ(capture.tcp135Data, 0);
  EXPECT_EQ(capture.other, 0);

  EXPECT_FALSE(Unit("10.77.0.3"));
  EXPECT_FALSE(Unit("10.77.0.5"));
  const auto* h1 = Unit("10.77.0.1");
  ASSERT_TRUE(h1) << testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
  EXPECT_EQ(h1->at("WBEMStat").ToText(), "2");
  const auto* h2 = Unit("10.77.0.2");
  ASSERT_TRUE(h2);
  EXPECT_EQ(h2->at("MAC").ToText(), labtest::kH2Mac);
  EXPECT_EQ(h2->at("MacVendor").ToText(), "VMware, Inc.");
  EXPECT_EQ(h2->at("UnitType").ToText(), "VM");
  EXPECT_EQ(h2->at("SNMPStat").ToText(), "0");
  EXPECT_EQ(h2->at("WBEMStat").ToText(), "0");
  EXPECT_EQ(h2->at("DiscoveryStat").ToText(), "2");
  const auto* h4 = Unit("10.77.0.4");
  ASSERT_TRUE(h4);
  EXPECT_EQ(h4->at("SNMPStat").ToText(), "2");
  EXPECT_EQ(h4->at("SNMPCommunity").ToText(), labtest::kCommunity);
  EXPECT_FALSE(h4->at("SNMPData").ToText().empty());
  const auto* h6 = Unit("10.77.0.6");
  ASSERT_TRUE(h6);
  EXPECT_EQ(h6->at("Datamaskinnavn").ToText(), labtest::kH6Name);
  EXPECT_EQ(dbtest::ReadRows(db_.string(), "SELECT * FROM Messages WHERE Level = 'Info'").size(),
            4u);

  // The add's lines in order, then the finding at level 1.
  const std::vector<std::string> order = {
      "Discovery - 10.77.0.2",
      "Discovery - Start Save 10.77.0.2",
      "Discovery - Save Add 10.77.0.2",
      "Discovery - Save Update 10.77.0.2",
      "Discovery - Save Update status 10.77.0.2",
      "Lumitax Manager Discovery fant ny enhet med ip adress 10.77.0.2",
  };
  std::vector<std::string> got;
  for (const auto& l : LogLines())
    if (std::find(order.begin(), order.end(), l) != order.end()) got.push_back(l);
  EXPECT_EQ(got, order);

  const auto events = evlog::ReadSinkFile(sink_);
  ASSERT_FALSE(events.empty());
  for (const auto& e : events) {
    EXPECT_EQ(e.source, "LTXDiscovery");
    EXPECT_EQ(e.eventId, 1002u);
  }
  for (const std::string& secret : {std::string("Sekret-Pw-1"), std::string(labtest::kCommunity)}) {
    EXPECT_EQ(testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile).find(secret),
              std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(sink_).find(secret), std::string::npos);
  }
}

// Scrambled as the wizard hands it, on the command line or on standard input.
TEST_F(DiscoveryLab, AScrambledJobOnTheCommandLineOrStandardInput) {
  DiscoveryJob job = Job("0", "00:00");
  job.IPRange = "10.77.0.4-10.77.0.4";
  EXPECT_EQ(RunProgram(Quoted(Scrambled(job)), lab_.get()), 0);
  ASSERT_TRUE(Unit("10.77.0.4")) << testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
  EXPECT_EQ(Units().size(), 1u);
  job.IPRange = "10.77.0.2-10.77.0.2";
  // The record's password stays out of the command line of the "-" run.
  EXPECT_EQ(RunProgram("-", lab_.get(), "printf %s " + Quoted(Scrambled(job)) + " | "), 0);
  ASSERT_TRUE(Unit("10.77.0.2")) << testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
  EXPECT_EQ(Units().size(), 2u);
  // A second scan finds both again: no new rows, their DiscoveryStat stays.
  job.IPRange = "10.77.0.2-10.77.0.4";
  EXPECT_EQ(RunProgram(Quoted(job.Record()), lab_.get()), 0);
  EXPECT_EQ(Units().size(), 2u);
  EXPECT_EQ(Count("Lumitax Manager Discovery oppdatert enhet med ip adress 10.77.0.4"), 1);
  // A range whose ends lie in different networks runs over the first one's final parts.
  job.IPRange = "10.77.0.5-192.168.1.7";
  EXPECT_EQ(RunProgram(Quoted(job.Record()), lab_.get()), 0);
  EXPECT_EQ(Count("Discovery - 10.77.0.5 to 10.77.0.7"), 1);
  EXPECT_TRUE(Unit("10.77.0.6"));
  EXPECT_EQ(Units().size(), 3u);
}

// The agent's record of h2 and the scan of h2 meet in one unit, whichever comes first: the
// import server finds the scanned unit by MAC address, the scan the imported one.
TEST_F(DiscoveryLab, TheAgentsRecordAndTheScanAreOneUnit) {
  stdfs::copy_file(testsupport::BinaryDir() / "dist/importserver/Intakvo", prog_ / "Intakvo");
  DiscoveryJob job = Job("0", "00:00");
  job.IPRange = "10.77.0.2-10.77.0.2";
  const auto importDat = [&] {
    const stdfs::path dat = share_ / "H2.DAT";
    importtest::WriteDat(dat, importtest::MakeRecord({labtest::kH2Mac, "H2-PC", "10.77.0.2"}));
    importtest::Age(dat, 600);
    reg::CloseRegistry();
    int status = -1;
    testsupport::RunCommand((prog_ / "Intakvo").string() + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(stdfs::exists(dat));
  };
  // The record first, then the scan: the scan refreshes the agent's unit.
  importDat();
  EXPECT_EQ(RunProgram(Quoted(job.Record()), lab_.get()), 0);
  auto u = Units();
  ASSERT_EQ(u.size(), 1u) << testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
  EXPECT_EQ(u[0].at("DiscoveryStat").ToText(), "1");
  EXPECT_EQ(u[0].at("UpdateStat").ToText(), "NEW");
  EXPECT_EQ(u[0].at("Datamaskinnavn").ToText(), "H2-PC");
  EXPECT_EQ(u[0].at("OS").ToText(), "Debian GNU/Linux 12");

  // The scan first, then the record: the import takes the scanned unit over.
  stdfs::remove(db_);
  dbtest::WriteFixture(db_.string(), 0);
  EXPECT_EQ(RunProgram(Quoted(job.Record()), lab_.get()), 0);
  u = Units();
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].at("DiscoveryStat").ToText(), "2");
  importDat();
  u = Units();
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].at("DiscoveryStat").ToText(), "0");
  EXPECT_EQ(u[0].at("MAC").ToText(), labtest::kH2Mac);
}

TEST_F(DiscoveryLab, WithoutRootItSendsNothingAndStoresNothing) {
  if (testsupport::RunCommand("command -v setpriv").empty()) GTEST_SKIP();
  for (const stdfs::path& p : {dir_.path(), prog_, share_, dir_ / "reg"}) chmod(p.c_str(), 0755);
  testsupport::WriteFile(sink_, "");
  chmod(sink_.c_str(), 0666);
  chmod((dir_ / "reg" / "machine.db").c_str(), 0644);
  // The database is open to the user, so that only the echo can fail.
  chmod(share_.c_str(), 0777);
  chmod(db_.c_str(), 0666);
  const DiscoveryJob job = Job("0", "00:00");
  reg::CloseRegistry();
  int status = -1;
  testsupport::RunCommand(lab_->Exec() + "setpriv --reuid 65534 --regid 65534 --clear-groups " +
                              (prog_ / "discovery").string() + " " + Quoted(job.Record()) + " 2>&1",
                          &status);
  EXPECT_EQ(status, 0);
  int unable = 0;
  for (const auto& e : evlog::ReadSinkFile(sink_)) {
    if (e.text == "Unable to Create File Handle") {
      ++unable;
      EXPECT_EQ(e.type, 1);
      EXPECT_EQ(e.eventId, 1002u);
    }
  }
  EXPECT_GE(unable, 1) << testsupport::ReadFile(sink_);
  EXPECT_TRUE(Units().empty());
}

}  // namespace
