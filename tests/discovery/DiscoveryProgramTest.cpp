#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/text/Cp1252.h"
#include "base/text/VbStrings.h"
#include "common/crypto/CryptText.h"
#include "common/discovery/BrowserObjects.h"
#include "common/discovery/DiscoveryJob.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/text/VbDate.h"
#include "discovery/m_ICMP.h"
#include "discovery/m_LTXDiscovery.h"
#include "manager/discovery/ScanRange.h"
#include "platform/com/ObjectFactory.h"
#include "platform/com/SNMPBrowser.h"
#include "platform/com/WMIBrowser.h"
#include "platform/eventlog/EventLog.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/Damage.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/common/import/DatFixture.h"
#include "tests/discovery/NetLab.h"
#include "tests/importserver/KillRuns.h"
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

// Stands in for the platform's handle: keeps what it was asked to send, answers as told and
// refuses its close on request.
class FakeHandle : public ltxdiscovery::IcmpHandle {
 public:
  bool valid = true, closes = true;
  int replies = 1;
  std::int32_t status = 0;
  int sends = 0, ttl = 0, timeoutMs = 0;
  std::string payload;
  bool Valid() const override { return valid && !closed_; }
  int SendEcho(std::uint32_t, std::string_view p, int timeout, int t,
               icmp::EchoReply* reply) override {
    ++sends;
    payload = p;
    timeoutMs = timeout;
    ttl = t;
    reply->Status = status;
    reply->RoundTripTime = 7;
    return replies;
  }
  bool Close() override {
    closed_ = true;
    return closes;
  }

 private:
  bool closed_ = false;
};

TEST(discovery_program, TheEchoAndItsHandlesFailures) {
  TempDir dir;
  const std::string sink = (dir / "events.txt").string();
  ScopedEnv events("ZENVOLTA_EVENTLOG_FILE", sink.c_str());
  struct Case {
    const char* address;
    bool valid, closes;
    int replies;
    std::int32_t status;
    const char* result;
    int sends;
    const char* event;  // the one event reported, or null
  } cases[] = {
      {"10.0.0.1", true, true, 1, 0, "Success", 1, nullptr},
      {"10.0.0.1", true, true, 0, 11003, "Dest Host Not Reachable", 1, nullptr},
      {"10.0.0.1", true, true, 0, 11010, "", 1, nullptr},  // no reply in time
      {"10.0.0", true, true, 1, 0, "", 0, nullptr},
      {"10.0.0.1.5", true, true, 1, 0, "", 0, nullptr},
      {"10.0.0.1", false, true, 1, 0, "", 0, "Unable to Create File Handle"},
      {"10.0.0.1", true, false, 1, 0, "Success", 1, "ICMP Closed with Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " " + std::to_string(c.status) + " " +
                 (c.event ? c.event : ""));
    stdfs::remove(sink);
    FakeHandle h;
    h.valid = c.valid;
    h.closes = c.closes;
    h.replies = c.replies;
    h.status = c.status;
    std::int32_t roundTrip = -1;
    EXPECT_EQ(ltxdiscovery::EchoIPAddress(h, c.address, &roundTrip), c.result);
    EXPECT_EQ(h.sends, c.sends);
    if (c.sends > 0) {
      EXPECT_EQ(h.payload, "abcdefghijklmnopqrstuvwabcdefghi");
      EXPECT_EQ(h.ttl, 255);
      EXPECT_EQ(h.timeoutMs, 1000);
    }
    EXPECT_EQ(roundTrip, std::string(c.result).empty() ? -1 : 7);
    const auto reported = evlog::ReadSinkFile(sink);
    ASSERT_EQ(reported.size(), c.event ? 1u : 0u);
    if (c.event) {
      EXPECT_EQ(reported[0].text, c.event);
      EXPECT_EQ(reported[0].source, "LTXDiscovery");
      EXPECT_EQ(reported[0].type, 1);
    }
  }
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
    EXPECT_EQ(registry::CreateRegKey(kKey, reg::kHkeyLocalMachine), 0);
    Set("DBFile", db_.string());
    Set("LogLevel", "2");
  }
  void TearDown() override { reg::CloseRegistry(); }

  void Set(const char* name, const std::string& value) {
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, kKey, name, value, reg::kRegSz), 0);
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

// Each ends the run before its jobs with 1; a missing value silently.
TEST_F(DiscoveryRun, SettingsItCannotWorkWith) {
  reg::HKey key = 0;
  ASSERT_EQ(reg::RegOpenKeyEx(reg::kHkeyLocalMachine, kKey, 0, reg::kKeyAllAccess, &key), 0);
  EXPECT_EQ(reg::RegDeleteValue(key, "DBFile"), 0);
  reg::RegCloseKey(key);
  EXPECT_EQ(RunProgram(""), ltxdiscovery::kExitNotRun);
  EXPECT_FALSE(stdfs::exists(prog_ / ltxdiscovery::kLogFile));
  EXPECT_TRUE(evlog::ReadSinkFile(sink_).empty());
  Set("DBFile", "");
  EXPECT_EQ(RunProgram(""), ltxdiscovery::kExitNotRun);
  EXPECT_EQ(Count("Lumitax Import Server is not configured."), 1);
  Set("DBFile", (share_ / "missing.mdb").string());
  EXPECT_EQ(RunProgram(""), ltxdiscovery::kExitNotRun);
  EXPECT_EQ(Count("Cannot find file: " + (share_ / "missing.mdb").string()), 1);
  // A long file name is a name like any other.
  const stdfs::path longName = share_ / "a-twenty-char-db.mdb";
  stdfs::copy_file(db_, longName);
  Set("DBFile", longName.string());
  EXPECT_EQ(RunProgram(""), 0);
  EXPECT_EQ(Count("Discovery - End"), 1);
}

// Silent: no log line, no event, not even the event source's registration; 75, which the
// service unit counts as success.
TEST_F(DiscoveryRun, ASecondInstanceEndsSilently) {
  const std::string lock = (prog_ / ltxdiscovery::kLockFile).string();
  const stdfs::path common = dir_ / "common";
  stdfs::create_directories(common / "Zenvolta");
  testsupport::WriteFile(common / "Zenvolta" / "zvEventMsg.DLL", "");
  const char* kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
  EXPECT_EQ(registry::CreateRegKey(kCurrentVersion, reg::kHkeyLocalMachine), 0);
  EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, kCurrentVersion, "CommonFilesDir",
                                  common.string(), reg::kRegSz),
            0);
  EXPECT_EQ(RunProgram("", nullptr, "flock " + Quoted(lock) + " "),
            ltxdiscovery::kExitAnotherInstance);
  EXPECT_FALSE(stdfs::exists(prog_ / ltxdiscovery::kLogFile));
  EXPECT_TRUE(evlog::ReadSinkFile(sink_).empty());
  const auto source = [] {
    reg::CloseRegistry();
    return registry::GetRegValueRaw(reg::kHkeyLocalMachine, evlog::SourceKeyPath("LTXDiscovery"),
                                    "EventMessageFile");
  };
  EXPECT_EQ(source(), "");
  // Alone, the same start registers its source.
  EXPECT_EQ(RunProgram(""), 0);
  EXPECT_NE(source(), "");
  const std::string service =
      testsupport::ReadFile(testsupport::BinaryDir() / "dist/server/zenvolta-discovery.service");
  EXPECT_NE(service.find("\nSuccessExitStatus=75\n"), std::string::npos) << service;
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
    EXPECT_EQ(reg::RegCreateKeyEx(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, 0,
                                  reg::kKeyAllAccess, &key, nullptr),
              0);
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

// The file's header overwritten: the engine cannot read it and compaction cannot either. Held
// open by another process, the file is theirs: the repair is refused (3356) before it looks.
TEST_F(DiscoveryRun, ADamagedDatabaseIsKeptAndEachJobSkipped) {
  DiscoveryJob a = Job("0", "10:00"), b = Job("0", "10:00");
  a.JobName = "A";
  b.JobName = "B";
  StoreJobs({a, b});
  const std::string path = db_.string();
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held by another process" : "alone");
    stdfs::remove(db_);
    dbtest::WriteFixture(path, 0);
    std::unique_ptr<dbtest::Child> holder;
    if (held) {
      holder = std::make_unique<dbtest::Child>([path] {
        jet::Workspace ws;
        std::unique_ptr<jet::Database> db;
        return ws.OpenDatabase(path, &db).ok() && (db.release(), true);
      });
      ASSERT_TRUE(holder->ok());
    }
    std::string bytes = testsupport::ReadFile(db_);
    std::fill(bytes.begin(), bytes.begin() + 100, 'x');
    testsupport::WriteFile(db_, bytes);
    const std::string before = testsupport::RunCommand("sha256sum < " + Quoted(path));
    stdfs::remove(prog_ / ltxdiscovery::kLogFile);
    EXPECT_EQ(RunProgram("", nullptr, "ZENVOLTA_DISCOVERY_NOW='2026-12-15 10:00' "), 0);
    EXPECT_EQ(testsupport::RunCommand("sha256sum < " + Quoted(path)), before);
    EXPECT_FALSE(stdfs::exists(share_ / "Lumitax.md2"));
    EXPECT_GE(Count("Running DB Repair"), 1);
    EXPECT_EQ(Count("Discovery job skipped, no database: A"), 1);
    EXPECT_EQ(Count("Discovery job skipped, no database: B"), 1);
    const std::string refused = "DB Repair failed: " + path + ": " + (held ? "3356" : "3343") + ":";
    bool described = false, refusedLogged = false;
    for (const auto& l : LogLines()) {
      if (l.size() > 6 && l.compare(l.size() - 7, 7, ": 3343:") == 0) described = true;
      if (l.rfind(refused, 0) == 0) refusedLogged = true;
    }
    EXPECT_TRUE(described) << testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
    EXPECT_TRUE(refusedLogged) << testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
  }
}

// ---- A database damaged as a disk damages it ----

struct DamageCase {
  const char* name;
  dbdamage::Kind kind;
  const char* endsWith;  // the text of "End because of error", or null: the run goes on
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) {
  return os << c.name;
}

class discovery_damaged : public DiscoveryRun, public ::testing::WithParamInterface<DamageCase> {};

// A status job walks every unit: a row it cannot read ends the run through the error path,
// logged once with the engine's text; the run itself ends by itself with 0 (bounded).
TEST_P(discovery_damaged, TheStatusPassLogsTheErrorAndEndsTheRun) {
  const DamageCase& c = GetParam();
  dbdamage::FillUnitsGroupsMessages(db_.string());
  ASSERT_TRUE(dbdamage::Damage(db_.string(), c.kind));
  DiscoveryJob j = Job("0", "10:00");
  j.StatusOnly = "1";
  EXPECT_EQ(RunProgram(Quoted(j.Record()), nullptr, "timeout -s KILL 60 "),
            c.endsWith ? ltxdiscovery::kExitNotRun : 0);
  const std::string log = testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
  if (c.endsWith) {
    EXPECT_EQ(Count("End because of error"), 0) << log;  // the line carries the text
    int ended = 0;
    for (const std::string& l : LogLines())
      if (l.rfind("End because of error", 0) == 0 && l.find(c.endsWith) != std::string::npos)
        ++ended;
    EXPECT_EQ(ended, 1) << log;
    EXPECT_EQ(Count("Discovery - End"), 0) << log;
  } else {
    EXPECT_EQ(Count("Discovery - End"), 1) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, discovery_damaged,
    ::testing::Values(DamageCase{"UnitLongText", dbdamage::Kind::kUnitLongText, "3343"},
                      DamageCase{"MessageRow", dbdamage::Kind::kMessageRow, nullptr},
                      DamageCase{"GroupRow", dbdamage::Kind::kGroupRow, nullptr},
                      DamageCase{"CutShort", dbdamage::Kind::kCutShort, nullptr}),
    [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// At level 0 the error path writes no line of its own; the exit code still tells.
TEST_F(DiscoveryRun, AtLevelZeroTheErrorPathWritesNothing) {
  Set("LogLevel", "0");
  dbdamage::FillUnitsGroupsMessages(db_.string());
  ASSERT_TRUE(dbdamage::Damage(db_.string(), dbdamage::Kind::kUnitLongText));
  DiscoveryJob j = Job("0", "10:00");
  j.StatusOnly = "1";
  EXPECT_EQ(RunProgram(Quoted(j.Record()), nullptr, "timeout -s KILL 60 "),
            ltxdiscovery::kExitNotRun);
  for (const std::string& l : LogLines()) EXPECT_NE(l.rfind("End", 0), 0u) << l;
  for (const auto& e : evlog::ReadSinkFile(sink_)) {
    EXPECT_NE(e.text.rfind("End", 0), 0u) << e.text;
    EXPECT_EQ(e.eventId, 1000u);
  }
}

// SIGTERM while a job's pass runs over 20 000 stored units: the run stops at the next row or
// address, releases what it holds and ends with 0, not by the signal.
TEST_F(DiscoveryRun, ASignalDuringAPassEndsTheRunCleanly) {
  testsupport::RunCommand(
      "sqlite3 " + Quoted(db_.string()) +
      " \"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO Tabell1 (ID, uGUID, Datamaskinnavn, IPAdr) SELECT i, printf('{U-%d}', i), "
      "printf('pc%05d', i), printf('10.77.%d.%d', i / 250, i % 250 + 1) FROM n\"");
  DiscoveryJob j = Job("0", "10:00");
  j.IPRange = "10.77.0.1-10.77.0.250";
  j.NewUnitsOnly = "1";  // every address is stored: each is looked up, none is pinged
  j.AgentsOnly = "1";
  const std::string log = (prog_ / ltxdiscovery::kLogFile).string();
  const std::string script =
      (prog_ / "discovery").string() + " " + Quoted(j.Record()) + " >/dev/null 2>&1 & pid=$!; " +
      "for i in $(seq 600); do grep -q 'Discovery - 10.77.0.1 to' " + Quoted(log) +
      " 2>/dev/null && break; sleep 0.05; done; kill -TERM $pid; " +
      "( sleep 30; kill -KILL $pid ) >/dev/null 2>&1 & w=$!; wait $pid; rc=$?; " +
      "kill $w 2>/dev/null; " + "echo $rc";
  reg::CloseRegistry();
  const stdfs::path run = dir_ / "signal-run.sh";
  testsupport::WriteFile(run, script + "\n");
  const std::string rc = testsupport::RunCommand("bash " + Quoted(run.string()));
  const std::string text = testsupport::ReadFile(log);
  EXPECT_EQ(rc, "0\n") << text;
  EXPECT_NE(text.find("Discovery - 10.77.0.1 to"), std::string::npos) << text;
  EXPECT_EQ(Count("End because of error"), 0) << text;
  EXPECT_EQ(Count("End"), 1) << text;
}

// In this process, with no library beside the program to install: the WMI class is not
// registered, so the first creation fails; the installed copy is registered and the second one
// makes the object. Without a copy to register the object stays unavailable and the run goes
// on with its database.
TEST_F(DiscoveryRun, AnUnregisteredWmiLibraryIsRegisteredAtTheSecondTry) {
  const stdfs::path common = dir_ / "common";
  stdfs::create_directories(common / "Zenvolta");
  ScopedEnv commonEnv("CommonProgramFiles", common.c_str());
  EXPECT_EQ(registry::CreateRegKey("Software\\Microsoft\\Windows\\CurrentVersion",
                                   reg::kHkeyLocalMachine),
            0);
  EXPECT_EQ(
      registry::SetRegValue(reg::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                            "CommonFilesDir", common.string(), reg::kRegSz),
      0);
  ltxdiscovery::RunState& r = ltxdiscovery::Run();
  r.DBFile = db_.string();
  r.LogLevel = "0";
  const auto open = [&r] {
    const bool opened = ltxdiscovery::OpenUnitDatabase();
    const bool snmp = r.SnmpAvailable, wmi = r.WmiAvailable;
    r.Release();
    r.browsers.reset();
    r.SnmpAvailable = r.WmiAvailable = false;
    return std::make_pair(opened, std::make_pair(snmp, wmi));
  };
  const auto unavailable = std::make_pair(true, std::make_pair(false, false));
  EXPECT_EQ(open(), unavailable);

  stdfs::copy_file(prog_ / discovery::kWmiLibrary, common / "Zenvolta" / discovery::kWmiLibrary);
  long error = 0;
  EXPECT_FALSE(com::CreateObject<com::WMIBrowser>(discovery::kWmiProgId, &error));
  EXPECT_EQ(error, com::kErrCantCreateObject);
  // Only the WMI library is registered: the SNMP class stays unknown.
  EXPECT_EQ(open(), std::make_pair(true, std::make_pair(false, true)));
  EXPECT_TRUE(com::CreateObject<com::WMIBrowser>(discovery::kWmiProgId, &error));
  EXPECT_FALSE(com::CreateObject<com::SNMPBrowser>(discovery::kSnmpProgId, &error));
  EXPECT_FALSE(stdfs::exists(fsys::ProgramFolder() / ltxdiscovery::kLogFile));
}

// Browser objects that answer as told, for the address steps in this process.
class StepBrowsers : public discovery::ScanBrowsers {
 public:
  std::string community;  // the record's SNMPCommunity
  bool software = true, classList = true;
  std::string softwareList, classListText = "class list";
  std::vector<std::string> asked;  // the communities the SNMP agent was asked with

  void SnmpClear() override {}
  bool SnmpHostInfo(const std::string&, const std::string& c,
                    discovery::MemberReader* record) override {
    asked.push_back(c);
    *record = [this](std::string_view name, dat::Variant* v) {
      if (name != "SNMPCommunity") return false;
      *v = dat::Variant(community);
      return true;
    };
    return true;
  }
  std::string SnmpDataFile() override { return "tree"; }
  std::int16_t SnmpSystemState(std::int16_t, const std::string&, const std::string&,
                               bool* answered) override {
    *answered = false;
    return 0;
  }
  bool WmiHostInfo(const std::string& address, const std::string&, const std::string&,
                   discovery::MemberReader* record) override {
    name_ = "wmi-" + address;
    *record = [this](std::string_view name, dat::Variant* v) {
      if (name != "SystemName") return false;
      *v = dat::Variant(name_);
      return true;
    };
    return true;
  }
  std::string InstalledSoftware(const std::string&, const std::string&, const std::string&,
                                bool* answered) override {
    *answered = software;
    return softwareList;
  }
  std::string WmiClassList(const std::string&, const std::string&, const std::string&,
                           const std::string&, bool* answered) override {
    *answered = classList;
    return classList ? classListText : std::string();
  }

 private:
  std::string name_;
};

// The WMI mark follows the answered flag as the last WMI call of the address left it; the
// community the SNMP record reports is the one the next address is asked with and the one
// stored.
TEST_F(DiscoveryRun, TheAddressStepsTakeTheFlagsAndCommunityAsTheCallsLeaveThem) {
  ltxdiscovery::RunState& r = ltxdiscovery::Run();
  r.DBFile = db_.string();
  r.LogLevel = "0";
  ASSERT_TRUE(ltxdiscovery::OpenUnitDatabase());
  auto owned = std::make_unique<StepBrowsers>();
  StepBrowsers& b = *owned;
  r.browsers = std::move(owned);
  r.SnmpAvailable = r.WmiAvailable = true;
  r.OnlyAgents = false;
  r.community = "job-community";
  struct Case {
    const char* address;
    bool software;
    const char* list;
    bool classList;
    const char* wbemStat;
    const char* regSoftware;
  } cases[] = {
      {"127.0.0.2", true, "p1|1.0", false, "2", "p1|1.0"},  // no class list asked
      {"127.0.0.3", false, "", true, "2", "class list"},
      {"127.0.0.4", false, "", false, "0", ""},
      {"127.0.0.5", true, "", false, "0", ""},
  };
  b.community = "record-community";
  for (const Case& c : cases) {
    b.software = c.software;
    b.softwareList = c.list;
    b.classList = c.classList;
    ltxdiscovery::RunAddressSteps(c.address);
  }
  EXPECT_EQ(b.asked, (std::vector<std::string>{"job-community", "record-community",
                                               "record-community", "record-community"}));
  r.Release();
  r.browsers.reset();
  r.SnmpAvailable = r.WmiAvailable = false;
  for (const Case& c : cases) {
    const auto* u = Unit(c.address);
    ASSERT_TRUE(u) << c.address;
    EXPECT_EQ(u->at("WBEMStat").ToText(), c.wbemStat) << c.address;
    EXPECT_EQ(u->at("RegSoftware").ToText(), c.regSoftware) << c.address;
    EXPECT_EQ(u->at("SNMPCommunity").ToText(), "record-community") << c.address;
    EXPECT_EQ(u->at("SNMPStat").ToText(), "2") << c.address;
  }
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
  EXPECT_EQ(capture.other, 0) << capture.otherFrames;
  // One echo at a time, with time to live 255: an answering address has its agents asked
  // before the next address is pinged.
  const std::vector<std::string>& seq = capture.sequence;
  const auto at = [&seq](const std::string& frame) {
    return std::find(seq.begin(), seq.end(), frame) - seq.begin();
  };
  std::string frames;
  for (const std::string& f : seq) {
    frames += f + "\n";
    if (f.rfind("echo ", 0) == 0) EXPECT_EQ(f.substr(f.size() - 8), " ttl 255") << f;
  }
  const auto echo4 = at("echo 10.77.0.4 ttl 255"), snmp4 = at("snmp 10.77.0.4");
  const auto echo6 = at("echo 10.77.0.6 ttl 255");
  EXPECT_LT(echo4, snmp4) << frames;
  EXPECT_LT(snmp4, echo6) << frames;
  EXPECT_LT(echo6, static_cast<std::ptrdiff_t>(seq.size())) << frames;
  EXPECT_LT(at("snmp 10.77.0.2"), at("echo 10.77.0.3 ttl 255")) << frames;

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

// A status job asks each stored unit with an agent kind that answers its echo, with its own
// community, and stores the state its agent gives; no unit is added and the others stay.
TEST_F(DiscoveryRun, AStatusJobRefreshesTheUnitsWhoseAgentsAnswer) {
  labtest::NetLab lab(dir_ / "lab", false, true);
  if (!lab.ok()) GTEST_SKIP() << lab.why();
  const auto row = [](const char* ip, int client, const char* community, int state) {
    return dbtest::Row{{"IPAdr", jet::Value::Text(ip)},
                       {"SNMPClient", jet::Value::Long(client)},
                       {"SNMPCommunity", jet::Value::Text(community)},
                       {"SystemStatus", jet::Value::Long(state)}};
  };
  dbtest::AddRows(db_.string(), "Tabell1",
                  {row("10.77.0.4", 1, labtest::kCommunity, 5),  // answers
                   row("10.77.0.3", 1, labtest::kCommunity, 5),  // no echo
                   row("10.77.0.2", 1, labtest::kCommunity, 3),  // echo, no agent
                   row("10.77.0.6", 0, labtest::kCommunity, 2)});
  DiscoveryJob j = Job("0", "10:00");
  j.StatusOnly = "1";
  EXPECT_EQ(RunProgram(Quoted(j.Record()), &lab), 0);
  const std::string log = testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
  std::vector<std::string> refreshed;
  for (const std::string& l : LogLines())
    if (l.rfind("Discovery - SNMPStatus ", 0) == 0) refreshed.push_back(l);
  ASSERT_EQ(refreshed.size(), 1u) << log;
  const std::string prefix = "Discovery - SNMPStatus 10.77.0.4 to level ";
  ASSERT_EQ(refreshed[0].rfind(prefix, 0), 0u) << refreshed[0];
  const std::string state = refreshed[0].substr(prefix.size());
  EXPECT_NE(state, "5");
  const std::map<std::string, std::string> expected = {
      {"10.77.0.4", state}, {"10.77.0.3", "5"}, {"10.77.0.2", "3"}, {"10.77.0.6", "2"}};
  const auto units = Units();
  ASSERT_EQ(units.size(), 4u);
  for (const auto& u : units)
    EXPECT_EQ(u.at("SystemStatus").ToText(), expected.at(u.at("IPAdr").ToText()))
        << u.at("IPAdr").ToText();
  EXPECT_EQ(Count("Starter Discovery - SNMPStatus"), 1);
  EXPECT_EQ(Count("Discovery - End"), 1) << log;
}

// A units table that has lost most of its columns: every write of one of them is an error, so
// the first save passes 50 of them; the program ends there, with nothing of that save stored,
// no later address looked at and no closing line.
TEST_F(DiscoveryLab, TooManyErrorsInOneSaveEndTheProgram) {
  std::string drops;
  for (const char* c : {"CPU",
                        "MEM",
                        "Disk",
                        "OS",
                        "Pixel",
                        "CDROM",
                        "Lydkort",
                        "Nettverkskort",
                        "Display",
                        "BiosVer",
                        "BiosDato",
                        "RollOutImage",
                        "Tastatur",
                        "Mus",
                        "VGAChip",
                        "VGAMem",
                        "HDC",
                        "HardDisk",
                        "BackupEnhet",
                        "MaskinType",
                        "Serienummer",
                        "Ports",
                        "Monitor",
                        "USB",
                        "ISDN",
                        "NTService",
                        "Modem",
                        "PCMCIA",
                        "Infrared",
                        "System",
                        "Printer",
                        "IPMask",
                        "FulltNavn",
                        "Software",
                        "RegSoftware",
                        "Shares",
                        "SNMPStat",
                        "MIBContact",
                        "MIBDescription",
                        "MIBLocation",
                        "CPUSpeed",
                        "MemoryTotal",
                        "WBEMStat",
                        "AssetTag",
                        "ChassisType",
                        "SNMPData",
                        "SNMPCommunity",
                        "MacVendor",
                        "DiskRaidController",
                        "DiskRaidDisk",
                        "DiskRaidVolume",
                        "SMBios",
                        "MonitorEDID"})
    drops += std::string("ALTER TABLE Tabell1 DROP COLUMN ") + c + ";";
  int status = -1;
  testsupport::RunCommand("sqlite3 " + Quoted(db_.string()) + " " + Quoted(drops) + " 2>&1",
                          &status);
  ASSERT_EQ(status, 0);
  DiscoveryJob job = Job("0", "00:00");
  job.IPRange = "10.77.0.2-10.77.0.6";
  EXPECT_EQ(RunProgram(Quoted(job.Record()), lab_.get()), ltxdiscovery::kExitNotRun);
  const std::string log = testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
  int errors = 0;
  for (const std::string& l : LogLines()) errors += l.rfind("Import-error: : ", 0) == 0;
  EXPECT_EQ(errors, 50) << log;
  EXPECT_EQ(Count("Import-error: too many errors, nothing saved for 10.77.0.2"), 1) << log;
  EXPECT_EQ(Count("Discovery - 10.77.0.4"), 0) << log;
  EXPECT_EQ(Count("Discovery - End"), 0) << log;
  EXPECT_EQ(Count("End"), 0) << log;
  EXPECT_TRUE(Units().empty());
}

// The program stamps the last inventory right after Pixel: on h2's stored unit, 40 days old and
// not made by discovery, the empty CPU found (written before) empties the stored one, the empty
// CDROM found (written after) keeps it.
TEST_F(DiscoveryLab, TheStampAfterPixelEndsTheAgeRuleForTheLaterColumns) {
  const std::string old =
      text::FormatDate(text::Now() - 40, text::DateForm::kGeneralDate, text::Locale::kEnUs);
  dbtest::AddRows(db_.string(), "Tabell1",
                  {{{"MAC", jet::Value::Text(labtest::kH2Mac)},
                    {"Datamaskinnavn", jet::Value::Text("H2-PC")},
                    {"CPU", jet::Value::Text("stored cpu")},
                    {"CDROM", jet::Value::Text("stored cd")},
                    {"DiscoveryStat", jet::Value::Text("1")},
                    {"Datoversjon", jet::Value::Text(old)}}});
  DiscoveryJob job = Job("0", "00:00");
  job.IPRange = "10.77.0.2-10.77.0.2";
  EXPECT_EQ(RunProgram(Quoted(job.Record()), lab_.get()), 0);
  const auto units = Units();
  ASSERT_EQ(units.size(), 1u) << testsupport::ReadFile(prog_ / ltxdiscovery::kLogFile);
  EXPECT_EQ(units[0].at("CPU").ToText(), "");
  EXPECT_EQ(units[0].at("CDROM").ToText(), "stored cd");
  EXPECT_NE(units[0].at("Datoversjon").ToText(), old);
}

// With only new units, an address a stored unit holds is neither pinged nor saved.
TEST_F(DiscoveryLab, OnlyNewUnitsLeavesStoredAddressesUnpinged) {
  dbtest::AddRows(db_.string(), "Tabell1",
                  {{{"IPAdr", jet::Value::Text("10.77.0.4")},
                    {"Datamaskinnavn", jet::Value::Text("stored-h4")}}});
  DiscoveryJob job = Job("0", "00:00");
  job.IPRange = "10.77.0.2-10.77.0.4";
  job.NewUnitsOnly = "1";
  ASSERT_TRUE(lab_->StartCapture());
  EXPECT_EQ(RunProgram(Quoted(job.Record()), lab_.get()), 0);
  const labtest::NetLab::Capture capture = lab_->StopCapture();
  std::vector<std::string> pinged;
  for (const std::string& f : capture.sequence)
    if (f.rfind("echo ", 0) == 0) pinged.push_back(f);
  EXPECT_EQ(pinged, (std::vector<std::string>{"echo 10.77.0.2 ttl 255", "echo 10.77.0.3 ttl 255"}));
  EXPECT_EQ(Count("Discovery - 10.77.0.4"), 0);
  const auto* h4 = Unit("10.77.0.4");
  ASSERT_TRUE(h4);
  EXPECT_EQ(h4->at("Datamaskinnavn").ToText(), "stored-h4");
  EXPECT_EQ(h4->at("SNMPStat").ToText(), "");
  EXPECT_TRUE(Unit("10.77.0.2"));
  EXPECT_EQ(Units().size(), 2u);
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

// The manager's scan of lab hosts .2-.6 in a child process (in the scanner's namespace), over
// and over until Stop(): its own workspace on the database, no browser objects and no name
// lookups, so each address goes by ping, ARP and the save.
class ManagerScans {
 public:
  struct Report {
    int scans = 0;
    int saves = 0;    // addresses saved
    int refused = 0;  // addresses listed but not saved
    int logged = 0;   // lines of its error log
  };

  ManagerScans(const labtest::NetLab& lab, const std::string& dbPath) {
    if (pipe2(stop_, O_CLOEXEC) != 0 || pipe2(back_, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ != 0) return;
    Report r;
    if (lab.EnterScanner() < 0) _exit(1);
    strings::SetLanguageOverride(strings::Language::kEnglish);
    const std::string saved = " - " + strings::LoadResString(strings::kManager, 1613);
    {
      jet::Workspace ws;
      std::unique_ptr<jet::Database> db;
      std::unique_ptr<jet::Recordset> units, messages;
      if (!ws.OpenDatabase(dbPath, &db).ok() ||
          !db->OpenRecordset("SELECT * FROM Tabell1", &units, jet::kOpenDynaset).ok() ||
          !db->OpenRecordset("SELECT * FROM Messages", &messages, jet::kOpenDynaset).ok())
        _exit(1);
      mdiscovery::ScanServices services;
      services.browsers = [] { return std::unique_ptr<mdiscovery::ScanBrowsers>(); };
      services.hostName = [](const std::string&) { return std::string(); };
      services.remoteUser = [](const std::string&) { return std::string(); };
      services.errorLog = [&r](const std::string&) { ++r.logged; };
      fcntl(stop_[0], F_SETFL, O_NONBLOCK);
      char c;
      while (read(stop_[0], &c, 1) != 1) {
        LabView view;
        mdiscovery::ScanState state;
        mdiscovery::ScanRange(view, state, services, *db, *units, *messages);
        ++r.scans;
        for (const std::string& line : view.lines) {
          const bool ok = line.size() > saved.size() &&
                          line.compare(line.size() - saved.size(), saved.size(), saved) == 0;
          ++(ok ? r.saves : r.refused);
        }
      }
    }
    (void)!write(back_[1], &r, sizeof r);
    _exit(0);
  }
  ~ManagerScans() { Stop(); }

  Report Stop() {
    Report r;
    if (pid_ <= 0) return r;
    (void)!write(stop_[1], "x", 1);
    if (read(back_[0], &r, sizeof r) != sizeof r) r.scans = -1;
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    for (int fd : {stop_[0], stop_[1], back_[0], back_[1]}) close(fd);
    return r;
  }

 private:
  class LabView : public mdiscovery::DiscoveryView {
   public:
    std::vector<std::string> lines;
    bool LoginAsCurrentUser() const override { return true; }
    std::string WmiUser() const override { return {}; }
    std::string WmiPassword() const override { return {}; }
    std::string Community() const override { return labtest::kCommunity; }
    bool AgentsOnly() const override { return false; }
    bool NewUnitsOnly() const override { return false; }
    bool StatusOnly() const override { return false; }
    std::string Octet(int i) const override {
      static const char* octets[] = {"10", "77", "0", "2", "10", "77", "0", "6"};
      return octets[i];
    }
    void ClearList() override { lines.clear(); }
    void AddListLine(const std::string& t) override { lines.push_back(t); }
    void AppendToLastLine(const std::string& t) override { lines.back() += t; }
    void SetStatusText(const std::string&) override {}
    void SetProgress(int, int) override {}
    void SetCloseCaption(const std::string&) override {}
    void SetBusyPointer(bool) override {}
    void ShowMessage(const std::string&, Icon) override {}
    void DoEvents() override {}
    void RefreshIcons() override {}
    void EndApplication() override {}
  };

  int stop_[2] = {-1, -1};
  int back_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// Three programs on one database at once: the import server over 300 DAT files (three of them
// the agents' records of the lab hosts h2, h4 and h6), killed at each step of its commits and
// deletions and run again; the discovery program's job over the lab, run after run; and the
// manager's scan of the same hosts. After clean last runs every file and every host is one unit,
// no MAC address is stored twice, the file is whole, no DAT file is left, and every save that
// was refused is in its program's log.
TEST_F(DiscoveryLab, NothingIsLostWhileThreeProgramsShareTheDatabase) {
  stdfs::copy_file(testsupport::BinaryDir() / "dist/importserver/Intakvo", prog_ / "Intakvo");
  Set("LogLevel", "1");
  constexpr int kFiles = 300;
  const std::vector<importtest::Identity> hosts = {{labtest::kH2Mac, "H2-PC", "10.77.0.2"},
                                                   {"02:00:0A:4D:00:04", "LABHOST4", "10.77.0.4"},
                                                   {"02:00:0A:4D:00:06", "LABHOST6", "10.77.0.6"}};
  std::set<std::string> wanted;
  for (int i = 0; i < kFiles; ++i) {
    const importtest::Identity id =
        i < static_cast<int>(hosts.size()) ? hosts[i] : importtest::RunFileIdentity(i);
    const stdfs::path dat = share_ / ("F" + std::to_string(1000 + i) + ".DAT");
    importtest::WriteDat(dat, importtest::MakeRecord(id));
    importtest::Age(dat, 600);
    wanted.insert(id.mac);
  }
  reg::CloseRegistry();

  ManagerScans scans(*lab_, db_.string());
  // The discovery program's runs, each log read and removed before the next run.
  std::atomic<bool> stop{false};
  std::atomic<int> runs{0};
  int programSaves = 0;
  std::vector<std::string> unlogged;
  DiscoveryJob job = Job("0", "00:00");
  job.IPRange = "10.77.0.2-10.77.0.6";
  std::thread program([&] {
    const stdfs::path log = prog_ / ltxdiscovery::kLogFile;
    while (!stop) {
      testsupport::RunCommand(lab_->Exec() + (prog_ / "discovery").string() + " " +
                              Quoted(job.Record()) + " 2>&1");
      ++runs;
      const std::vector<std::string> lines = LogLines();
      stdfs::remove(log);
      // Each address's save ends in its finding line or in an "Import-error: " line.
      std::string current;
      std::set<std::string> started, done;
      for (const std::string& l : lines) {
        const std::string save = "Discovery - Start Save ";
        if (l.rfind(save, 0) == 0) {
          current = l.substr(save.size());
          started.insert(current);
        } else if (l.find("enhet med ip adress ") != std::string::npos) {
          done.insert(l.substr(l.rfind(' ') + 1));
          ++programSaves;
        } else if (l.rfind("Import-error: ", 0) == 0) {
          done.insert(current);
        }
      }
      for (const std::string& a : started)
        if (!done.count(a)) unlogged.push_back(a);
    }
  });

  const auto left = [&] { return fsys::FindAllNoCase(share_, "*.DAT").size(); };
  const auto runIntakvo = [&](const std::string& env) {
    int status = -1;
    testsupport::RunCommand(env + " " + (prog_ / "Intakvo").string() + " 2>&1", &status);
    return status;
  };
  const int killed = importtest::RunKilledAtEachPoint(runIntakvo, left);
  // A run that finds the database busy past its wait (the other two write) ends with 1 and
  // leaves its files for the next; none may crash.
  for (int run = 0; run < 8 && left() > 0; ++run) {
    const int code = runIntakvo("");
    EXPECT_TRUE(code == 0 || code == 1) << code;
  }
  // Each of the other two ends the run it is in.
  stop = true;
  program.join();
  const ManagerScans::Report manager = scans.Stop();

  EXPECT_GE(killed, 10);
  EXPECT_EQ(left(), 0u);
  EXPECT_FALSE(stdfs::exists(share_ / "Lumitax.mdb-journal"));
  EXPECT_GE(manager.scans, 1);
  EXPECT_GT(manager.saves, 0);
  EXPECT_LE(manager.refused, manager.logged);
  EXPECT_GE(runs, 1);
  EXPECT_GT(programSaves, 0);
  EXPECT_TRUE(unlogged.empty()) << unlogged.size() << " refused saves of the program unlogged";

  std::map<std::string, int> macs;
  for (const auto& u : Units()) ++macs[text::UCase(u.at("MAC").ToText())];
  for (const auto& [mac, n] : macs) EXPECT_EQ(n, 1) << mac << " stored " << n << " times";
  for (const std::string& mac : wanted) EXPECT_EQ(macs.count(mac), 1u) << mac << " lost";
  EXPECT_EQ(macs.size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(importtest::IntegrityCheck(db_.string()), "ok");
  // The scans and the records met in one unit per host.
  for (const auto& h : hosts) {
    const auto* u = Unit(h.ip);
    ASSERT_TRUE(u) << h.ip;
    EXPECT_EQ(u->at("MAC").ToText(), h.mac);
  }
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
  // Each echo opens a handle of its own: one report for each address of .1 to .6.
  EXPECT_EQ(unable, 6) << testsupport::ReadFile(sink_);
  EXPECT_TRUE(Units().empty());
}

}  // namespace
