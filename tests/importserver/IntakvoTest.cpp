#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/registry/Registry.h"
#include "importserver/DBBase.h"
#include "manager/import/TXTLagre.h"
#include "platform/eventlog/EventLog.h"
#include "platform/fs/Files.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/Damage.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/common/import/DatFixture.h"
#include "tests/importserver/KillRuns.h"
#include "tests/support/OtherWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Waits.h"

namespace {

namespace stdfs = std::filesystem;
using importtest::Age;
using importtest::MakeRecord;
using importtest::WriteDat;
using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr const char* kKey = "Software\\Zenvolta\\Manager\\ImportServer";

// A copy of the program in a folder of its own (its log and lock lie beside it), a registry,
// an event sink and a share folder with a fresh database.
class IntakvoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    stdfs::create_directories(prog_);
    stdfs::create_directories(share_);
    stdfs::copy_file(testsupport::BinaryDir() / "dist/importserver/Intakvo", prog_ / "Intakvo");
    stdfs::permissions(prog_ / "Intakvo", stdfs::perms::owner_all);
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
  int RunIntakvo(const std::string& env = {}) {
    reg::CloseRegistry();
    int status = -1;
    testsupport::RunCommand(env + " " + (prog_ / "Intakvo").string() + " 2>&1", &status);
    return status;
  }
  // The body of a second program that holds the database's exclusive lock, and its commit.
  std::function<bool()> ExclusiveWriter() {
    return [this] {
      return sqlite3_open(db_.c_str(), &writer_) == SQLITE_OK &&
             sqlite3_exec(writer_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    };
  }
  std::function<void()> WriterCommits() {
    return [this] { sqlite3_exec(writer_, "COMMIT", nullptr, nullptr, nullptr); };
  }
  // Starts the program held (stopped) by the shim where stopAt says (LT_STOP_AT_DAT_OPEN=n: as
  // it opens its n-th DAT file; LT_STOP_AT_SLEEP=n: at its n-th sleep), sends it SIGTERM there
  // and lets it go on: the signal comes at that point however fast or slow the run is. atStop
  // is called while it is held. Its exit code; -1 when it did not stop there, -2 when it did
  // not end.
  int RunAndStopAt(const std::string& stopAt, const std::function<void()>& atStop = {}) {
    reg::CloseRegistry();
    const std::string prog = (prog_ / "Intakvo").string();
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.push_back(importtest::KillShim());
    env.push_back(stopAt);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(prog.c_str()), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      // Quiet where it can be; the test reads the log, not the output.
      (void)::dup2(null, 1);
      (void)::dup2(null, 2);
      ::execve(prog.c_str(), argv, envp.data());
      ::_exit(127);
    }
    if (!testsupport::StoppedWithin(pid, 120)) {
      (void)testsupport::EndedWithin(pid, 0);  // kills and reaps it; the -1 says why
      return -1;
    }
    if (atStop) atStop();
    EXPECT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(::kill(pid, SIGCONT), 0);
    int status = 0;
    if (!testsupport::EndedWithin(pid, 120, &status)) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // The log's lines without their date and time.
  std::vector<std::string> LogLines() {
    std::vector<std::string> out;
    const std::string text = testsupport::ReadFile(prog_ / "Intakvo.log");
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      // "date time: text" - the date of either form holds no ": ".
      const size_t sep = line.find(": ");
      out.push_back(sep == std::string::npos ? line : line.substr(sep + 2));
      start = end + 2;
    }
    return out;
  }
  bool Logged(const std::string& text) {
    for (const auto& l : LogLines()) {
      if (l == text) return true;
    }
    return false;
  }
  bool LoggedPart(const std::string& part) {
    for (const auto& l : LogLines()) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  stdfs::path Dat(const std::string& name, const importtest::Identity& id) {
    const stdfs::path p = share_ / name;
    WriteDat(p, MakeRecord(id));
    Age(p, 600);
    return p;
  }
  // File i of a run: "F<1000 + i>.DAT", MAC 00:AA:00:00:hh:ll, name PC<i>; its stem.
  std::string RunFile(int i) {
    const std::string stem = "F" + std::to_string(1000 + i);
    Dat(stem + ".DAT", importtest::RunFileIdentity(i));
    return stem;
  }
  std::vector<dbtest::Row> Units() {
    return dbtest::ReadRows(db_.string(), "SELECT * FROM Tabell1");
  }

  TempDir dir_;
  stdfs::path prog_ = dir_ / "prog";
  stdfs::path share_ = dir_ / "share";
  stdfs::path db_ = share_ / "Lumitax.mdb";
  std::string sink_ = (dir_ / "events.txt").string();
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv events_{"ZENVOLTA_EVENTLOG_FILE", sink_.c_str()};
  ScopedEnv temp_{"TEMP", dir_.path().c_str()};
  ScopedEnv tmp_{"TMP", dir_.path().c_str()};
  ScopedEnv lang_{"LANG", "C"};
  sqlite3* writer_ = nullptr;  // the second program's, in its own process
};

TEST_F(IntakvoTest, ImportsThreeOldFilesLogsEveryLineAndDeletesThem) {
  const stdfs::path a = Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01", "10.0.0.1"});
  const stdfs::path b = Dat("00AA11BB22C2.dat", {"00:AA:11:BB:22:C2", "PC02", "10.0.0.2"});
  const stdfs::path c = Dat("PC03.DAT", {"", "PC03", "10.0.0.3"});
  ASSERT_EQ(RunIntakvo(), 0);

  EXPECT_FALSE(stdfs::exists(a));
  EXPECT_FALSE(stdfs::exists(b));
  EXPECT_FALSE(stdfs::exists(c));
  const auto units = Units();
  ASSERT_EQ(units.size(), 3u);
  for (const auto& u : units) {
    EXPECT_EQ(u.at("UpdateStat").ToText(), "NEW");
    EXPECT_EQ(u.at("ActiveState").ToText(), "1");
    EXPECT_EQ(u.at("uGUID").ToText().size(), 38u);
  }

  const std::string folder = share_.string() + "/";
  const std::vector<std::string> want = {
      "DBFile - " + db_.string(),
      "DBPath - " + folder,
      "3DAT-files found on " + folder,
      "Starting import of 3 record(s).",
      "NewRecord",
      "NewRecord",
      "NewRecord",
      "Imported 3 record(s).",
  };
  EXPECT_EQ(LogLines(), want);
  const auto events = evlog::ReadSinkFile(sink_);
  ASSERT_EQ(events.size(), want.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].source, "LTXIntakvo");
    EXPECT_EQ(events[i].eventId, 1007u);
    EXPECT_EQ(events[i].type, 0);
    EXPECT_EQ(events[i].text, want[i]);
  }
}

// Three listed files, one of them a record without any of the five identity fields: nothing is
// stored for it, it is deleted, and the closing line counts all three.
TEST_F(IntakvoTest, ARecordWithoutIdentityIsDeletedAndCountedAsImported) {
  const stdfs::path a = Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01", "10.0.0.1"});
  const stdfs::path none = Dat("NOBODY.DAT", {});
  const stdfs::path b = Dat("00AA11BB22C2.DAT", {"00:AA:11:BB:22:C2", "PC02", "10.0.0.2"});
  ASSERT_EQ(RunIntakvo(), 0);
  for (const stdfs::path& f : {a, none, b}) EXPECT_FALSE(stdfs::exists(f)) << f;
  EXPECT_EQ(Units().size(), 2u);
  EXPECT_TRUE(Logged("3DAT-files found on " + share_.string() + "/"));
  EXPECT_TRUE(Logged("Imported 3 record(s)."))
      << testsupport::ReadFile(prog_ / "Intakvo.log");
}

TEST_F(IntakvoTest, ADamagedFileStaysAndIsNamedWhileTheOthersAreImported) {
  Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01", "10.0.0.1"});
  Dat("00AA11BB22C2.DAT", {"00:AA:11:BB:22:C2", "PC02", "10.0.0.2"});
  Dat("00AA11BB22C3.DAT", {"00:AA:11:BB:22:C3", "PC03", "10.0.0.3"});
  const stdfs::path bad = share_ / "BROKEN.DAT";
  // A text member whose length runs past the record's end.
  std::string bytes(32767, '\0');
  bytes[0] = 8;
  bytes[2] = '\xFF';
  bytes[3] = '\x7F';
  testsupport::WriteFile(bad, bytes);
  Age(bad, 600);
  Set("LogLevel", "1");
  ASSERT_EQ(RunIntakvo(), 0);

  EXPECT_TRUE(stdfs::exists(bad));
  EXPECT_EQ(Units().size(), 3u);
  EXPECT_TRUE(LoggedPart("File kept for the next run: " + bad.string()))
      << testsupport::ReadFile(prog_ / "Intakvo.log");
  // The closing count is that of the files imported: the damaged one stays.
  EXPECT_TRUE(Logged("Imported 3 record(s)."));
  const auto events = evlog::ReadSinkFile(sink_);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, 1);
  for (const auto& e : events) EXPECT_EQ(e.eventId, 1006u);
}

// A copy cut short of its record would empty the later fields of the unit it matches: each
// one stays with its line, beside two good files that are stored.
TEST_F(IntakvoTest, FilesCutShortOfTheirRecordStayAndChangeNoStoredUnit) {
  dbtest::AddRows(db_.string(), "Tabell1",
                  {{{"MAC", jet::Value("00:AA:11:BB:22:C9")},
                    {"Datamaskinnavn", jet::Value("STORED")},
                    {"OS", jet::Value("stored system")},
                    {"UpdateStat", jet::Value("")}}});
  const auto before = Units();
  dat::UnitRecord same = MakeRecord({"00:AA:11:BB:22:C9", "STORED", "10.0.0.9"});
  same.OS = dat::Variant("cut system");
  std::vector<stdfs::path> cut;
  for (std::size_t length : importtest::kCutLengths) {
    cut.push_back(share_ / ("CUT" + std::to_string(length) + ".DAT"));
    importtest::WriteCutDat(cut.back(), same, length);
    Age(cut.back(), 600);
  }
  const stdfs::path empty = share_ / "EMPTY.DAT";
  importtest::WriteCutDat(empty, same, 0);
  Age(empty, 600);
  const stdfs::path a = Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01", "10.0.0.1"});
  const stdfs::path b = Dat("00AA11BB22C2.DAT", {"00:AA:11:BB:22:C2", "PC02", "10.0.0.2"});
  ASSERT_EQ(RunIntakvo(), 0);

  EXPECT_FALSE(stdfs::exists(a));
  EXPECT_FALSE(stdfs::exists(b));
  EXPECT_FALSE(stdfs::exists(empty));  // no identity: nothing to store, deleted
  const std::string log = testsupport::ReadFile(prog_ / "Intakvo.log");
  for (size_t i = 0; i < cut.size(); ++i) {
    EXPECT_TRUE(stdfs::exists(cut[i])) << cut[i];
    EXPECT_TRUE(LoggedPart("File kept for the next run: " + cut[i].string() +
                           ": 0:" + cut[i].string() + ": the file holds " +
                           std::to_string(importtest::kCutLengths[i]) + " bytes"))
        << log;
  }
  EXPECT_FALSE(LoggedPart("EditRecord")) << log;
  const auto units = Units();
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0], before[0]);
  EXPECT_EQ(units[1].at("Datamaskinnavn").ToText(), "PC01");
  EXPECT_EQ(units[2].at("Datamaskinnavn").ToText(), "PC02");
}

TEST_F(IntakvoTest, SecondRunUpdatesTheUnitInsteadOfAddingIt) {
  Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01", "10.0.0.1"});
  ASSERT_EQ(RunIntakvo(), 0);
  // The stored mark NEW stays; clear it to see UPDATED.
  {
    auto db = dbtest::Open(db_.string());
    ASSERT_TRUE(db->Execute("UPDATE Tabell1 SET UpdateStat = ''").ok());
  }
  Dat("00AA11BB22C1.DAT", {"00:aa:11:bb:22:c1", "PC01-renamed", "10.0.0.9"});
  ASSERT_EQ(RunIntakvo(), 0);
  const auto units = Units();
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].at("UpdateStat").ToText(), "UPDATED");
  EXPECT_EQ(units[0].at("Datamaskinnavn").ToText(), "PC01-renamed");
  EXPECT_TRUE(Logged("EditRecord - 00:AA:11:BB:22:C1"));
}

TEST_F(IntakvoTest, TheCompanionOfAnyCaseGivesTheSoftwareListsAndGoesWithIt) {
  const stdfs::path a = Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01"});
  const stdfs::path soi = share_ / "00aa11bb22c1.soi";
  importtest::WriteSoi(soi, ";from soi", ";soi|1.0");
  ASSERT_EQ(RunIntakvo(), 0);
  EXPECT_TRUE(Logged("SOIfile - " + soi.string()));
  EXPECT_FALSE(stdfs::exists(a));
  EXPECT_FALSE(stdfs::exists(soi));
  const auto units = Units();
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].at("RegSoftware").ToText(), ";soi|1.0");
}

// A units table of nine columns: the import's 76 column writes fail 68 times for one file, and
// the failures after the 50th are logged.
TEST_F(IntakvoTest, FailuresOfOneFileAreLoggedFromTheFiftyFirstOn) {
  stdfs::remove(db_);
  {
    jet::Workspace ws;
    std::unique_ptr<jet::Database> db;
    ASSERT_TRUE(ws.CreateDatabase(db_.string(), &db).ok());
    jet::TableDef units = db->CreateTableDef("Tabell1");
    jet::Field id = units.CreateField("ID", jet::kLong);
    id.SetAttributes(jet::kAutoIncrField);
    ASSERT_TRUE(units.AppendField(id).ok());
    for (const char* name : {"MAC", "Datamaskinnavn", "IPAdr", "User", "IPHost", "Serienummer",
                             "UpdateStat", "uGUID"}) {
      ASSERT_TRUE(units.AppendField(units.CreateField(name, jet::kText)).ok());
    }
    ASSERT_TRUE(db->AppendTableDef(units).ok());
    jet::TableDef messages = db->CreateTableDef("Messages");
    for (const char* name : {"Date", "Level", "Header", "Message", "uGUID"}) {
      ASSERT_TRUE(messages.AppendField(messages.CreateField(name, jet::kText)).ok());
    }
    ASSERT_TRUE(db->AppendTableDef(messages).ok());
  }
  const stdfs::path a = Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01"});
  Set("LogLevel", "0");
  ASSERT_EQ(RunIntakvo(), 0);
  int errors = 0;
  for (const auto& line : LogLines()) {
    if (line.find(" Import-error: : ") != std::string::npos) ++errors;
  }
  EXPECT_EQ(errors, 18) << testsupport::ReadFile(prog_ / "Intakvo.log");
  // The row itself was stored, so the file is gone.
  EXPECT_FALSE(stdfs::exists(a));
  EXPECT_EQ(Units().size(), 1u);
}

// A stored file whose deletion fails is told so only after its batch's commit, while later
// files are being read: that failure is the file's own, so one each passes unlogged however
// many files share the batch.
TEST_F(IntakvoTest, DeletionFailuresAfterTheCommitCountForTheirOwnFile) {
  Set("LogLevel", "0");
  constexpr int kFiles = 60;
  for (int i = 0; i < kFiles; ++i) RunFile(i);
  ASSERT_EQ(RunIntakvo(importtest::KillShim() + " LT_FAIL_REMOVE=.DAT"), 0);
  EXPECT_FALSE(LoggedPart(" Import-error: ")) << testsupport::ReadFile(prog_ / "Intakvo.log");
  EXPECT_EQ(fsys::FindAllNoCase(share_, "*.DAT").size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(Units().size(), static_cast<size_t>(kFiles));
}

// Runs of several hundred files stopped with SIGKILL at each step of a commit (the syncs, the
// journal's deletion), between the commit and the deletions, and among the deletions: after
// clean runs every file is one unit, none is doubled and the database is whole.
TEST_F(IntakvoTest, AKilledRunNeverLosesNorDoublesAFile) {
  Set("LogLevel", "0");
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) {
    const std::string stem = RunFile(i);
    if (i % 10 == 0)
      importtest::WriteSoi(share_ / (stem + ".SOI"), ";soi " + std::to_string(i), ";r");
  }
  auto left = [&] {
    return fsys::FindAllNoCase(share_, "*.DAT").size() +
           fsys::FindAllNoCase(share_, "*.SOI").size();
  };
  bool storedButLeft = false;  // a kill fell between a commit and its deletions
  const int killed = importtest::RunKilledAtEachPoint(
      [&](const std::string& env) { return RunIntakvo(env); }, left,
      [&] {
        if (Units().size() + fsys::FindAllNoCase(share_, "*.DAT").size() >
            static_cast<size_t>(kFiles)) {
          storedButLeft = true;
        }
      });
  EXPECT_GE(killed, 10);
  EXPECT_TRUE(storedButLeft);
  for (int run = 0; run < 3 && left() > 0; ++run) ASSERT_EQ(RunIntakvo(), 0);
  EXPECT_EQ(left(), 0u);
  EXPECT_FALSE(stdfs::exists(share_ / "Lumitax.mdb-journal"));

  const auto units = Units();
  EXPECT_EQ(units.size(), static_cast<size_t>(kFiles));
  std::set<std::string> macs;
  // A kill between a companion's deletion and its DAT file's leaves the DAT file, stored again
  // with its own lists; every other unit with a companion carries the companion's.
  std::string ownList;
  for (const auto& u : units) {
    if (std::stoi(u.at("Datamaskinnavn").ToText().substr(2)) % 10 != 0) {
      ownList = u.at("Software").ToText();
      break;
    }
  }
  int ownListsOfCompanionUnits = 0;
  for (const auto& u : units) {
    EXPECT_TRUE(macs.insert(u.at("MAC").ToText()).second) << "doubled: " << u.at("MAC").ToText();
    const int i = std::stoi(u.at("Datamaskinnavn").ToText().substr(2));
    if (i % 10 == 0) {
      const std::string software = u.at("Software").ToText();
      if (software == ownList) {
        ++ownListsOfCompanionUnits;
      } else {
        EXPECT_EQ(software, ";soi " + std::to_string(i));
      }
    }
  }
  EXPECT_LE(ownListsOfCompanionUnits, killed);
  EXPECT_EQ(importtest::IntegrityCheck(db_.string()), "ok");
}

// The same files, copied into a second folder, through the manager's import of that folder and
// through a run of the import server: the same units and messages (bar their new identifiers).
TEST_F(IntakvoTest, TheManagersImportOfAFolderGivesTheSameUnits) {
  const stdfs::path other = dir_ / "manager";
  stdfs::create_directories(other);
  const std::string otherDb = (other / "Lumitax.mdb").string();
  dbtest::WriteFixture(otherDb, 0);
  const std::vector<dbtest::Row> stored = {
      {{"MAC", jet::Value("00:AA:00:00:00:01")},
       {"Datamaskinnavn", jet::Value("OLD1")},
       {"UnitType", jet::Value("VM")},
       {"UpdateStat", jet::Value("")}},
      {{"Datamaskinnavn", jet::Value("BYNAME")}, {"Serienummer", jet::Value("SN-7")}},
      {{"Datamaskinnavn", jet::Value("NOMAC")}, {"ActiveState", jet::Value(0)}}};
  dbtest::AddRows(db_.string(), "Tabell1", stored);
  dbtest::AddRows(otherDb, "Tabell1", stored);

  std::vector<std::pair<std::string, dat::UnitRecord>> files;
  files.push_back({"A.DAT", MakeRecord({"00:aa:00:00:00:01", "RENAMED", "10.0.0.1"})});
  files.push_back(
      {"B.DAT", MakeRecord({"00:AA:00:00:00:02", "BYNAME", "10.0.0.2", "", "", "SN-7"})});
  files.push_back({"C.DAT", MakeRecord({"", "nomac", "10.0.0.3", "h3", "u3"})});
  files.push_back({"D.DAT", MakeRecord({"00:AA:00:00:00:04", "NEW4", "10.0.0.4"})});
  files.back().second.ErrorMessage = dat::Variant(";d1|Warning|Disk full;d2|Error|Fan;");
  files.back().second.UnitType = dat::Variant("Server");
  files.push_back({"E.DAT", MakeRecord({"00:AA:00:00:00:05", "NEW5", "10.0.0.5"})});
  files.push_back({"F.DAT", MakeRecord({})});
  for (const auto& [name, record] : files) {
    WriteDat(share_ / name, record);
    Age(share_ / name, 600);
    WriteDat(other / name, record);
  }
  importtest::WriteSoi(share_ / "E.SOI", ";from soi", ";soi|1");
  importtest::WriteSoi(other / "E.SOI", ";from soi", ";soi|1", 20000);
  importtest::WriteCutDat(share_ / "G.DAT", files[0].second, 700);
  importtest::WriteCutDat(other / "G.DAT", files[0].second, 700);
  Age(share_ / "G.DAT", 600);

  ASSERT_EQ(RunIntakvo(), 0);
  {
    std::string path = otherDb;
    dbtest::TestShell shell;
    ASSERT_TRUE(db::OpenDatabase(path, shell));
    manager::DatImport import(shell, dir_ / "managerprog");
    import.AutoImport(other);
    db::Db().Release();
    db::Db() = db::DbState();
  }
  auto strip = [](std::vector<dbtest::Row> rows) {
    for (auto& r : rows) r.erase("uGUID");
    return rows;
  };
  const auto serverUnits = Units();
  ASSERT_EQ(serverUnits.size(), 5u);  // three stored, two new
  EXPECT_EQ(strip(serverUnits), strip(dbtest::ReadRows(otherDb, "SELECT * FROM Tabell1")));
  const auto serverMessages = dbtest::ReadRows(db_.string(), "SELECT * FROM Messages");
  EXPECT_EQ(serverMessages.size(), 2u);
  EXPECT_EQ(strip(serverMessages), strip(dbtest::ReadRows(otherDb, "SELECT * FROM Messages")));
  for (const auto& folder : {share_, other}) {
    EXPECT_TRUE(stdfs::exists(folder / "G.DAT"));
    EXPECT_EQ(fsys::FindAllNoCase(folder, "*.DAT").size(), 1u);
  }
}

TEST_F(IntakvoTest, FilesTooNewAreLeftForTheNextRun) {
  const stdfs::path fresh = share_ / "FRESH.DAT";
  WriteDat(fresh, MakeRecord({"00:AA:11:BB:22:C1", "PC01"}));
  ASSERT_EQ(RunIntakvo(), 0);
  EXPECT_TRUE(stdfs::exists(fresh));
  EXPECT_TRUE(Logged("No DAT-files found."));
  EXPECT_TRUE(Units().empty());
}

TEST_F(IntakvoTest, SettingsDecideWhetherTheRunStarts) {
  // No DBFile at all: nothing is logged.
  (void)registry::DeleteRegValue(reg::kHkeyLocalMachine, kKey,
                                 "DBFile");  // absent already is as good
  ASSERT_EQ(RunIntakvo(), 0);
  EXPECT_FALSE(stdfs::exists(prog_ / "Intakvo.log"));

  // A run that cannot start exits with 1: a service manager or a script sees it.
  Set("DBFile", "");
  Set("LogLevel", "");
  ASSERT_EQ(RunIntakvo(), 1);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Lumitax Import Server is not configured."});
  const auto events = evlog::ReadSinkFile(sink_);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, 2);
  EXPECT_EQ(events[0].eventId, 1005u);

  // A long file name still has its folder.
  const stdfs::path longName = share_ / "AVeryLongInventoryName.mdb";
  Set("DBFile", longName.string());
  ASSERT_EQ(RunIntakvo(), 1);
  EXPECT_TRUE(Logged("Cannot find file: " + longName.string()));
}

TEST_F(IntakvoTest, AnotherRunningInstanceIsReportedAndNothingIsImported) {
  const stdfs::path a = Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01"});
  const int fd = ::open((prog_ / "Intakvo.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  ASSERT_EQ(RunIntakvo(), intakvo::kExitAnotherInstance);
  ::close(fd);
  EXPECT_TRUE(stdfs::exists(a));
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Another instance is running."});
  const auto events = evlog::ReadSinkFile(sink_);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].eventId, 1005u);
  EXPECT_EQ(events[0].type, 2);
}

// The timer starts a run each minute: a start beside a manual run must not mark the service
// failed, so its unit counts that exit code as success, and only that one.
TEST(IntakvoService, TheUnitCountsAStartBesideAnotherRunAsSuccess) {
  const std::string unit = testsupport::ReadFile(testsupport::BinaryDir() /
                                                 "dist/importserver/zenvolta-importserver.service");
  ASSERT_FALSE(unit.empty());
  EXPECT_NE(unit.find("\nSuccessExitStatus=" + std::to_string(intakvo::kExitAnotherInstance) +
                      "\n"),
            std::string::npos)
      << unit;
  EXPECT_NE(intakvo::kExitAnotherInstance, 1);  // 1 stays a run that failed
}

// Another process inside a write transaction: the run waits for the lock once for its batch,
// not once a file, then leaves every file with a line that says why; the other process's
// write is committed afterwards, whole.
TEST_F(IntakvoTest, FilesSurviveWhileAnotherProcessHoldsTheWriteLock) {
  std::vector<stdfs::path> files;
  for (int i = 1; i <= 8; ++i) {
    files.push_back(Dat("00AA11BB22C" + std::to_string(i) + ".DAT",
                        {"00:AA:11:BB:22:C" + std::to_string(i), "PC0" + std::to_string(i)}));
  }
  const std::string path = db_.string();
  sqlite3* h = nullptr;
  dbtest::Child holder(
      [&] {
        if (sqlite3_open(path.c_str(), &h) != SQLITE_OK) return false;
        return sqlite3_exec(h,
                            "BEGIN IMMEDIATE; INSERT INTO \"Tabell1\" (\"MAC\", "
                            "\"Datamaskinnavn\") VALUES ('00:AA:11:BB:22:FF', 'HOLDER');",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
      },
      [&] { sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr); });
  ASSERT_TRUE(holder.ok());
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(RunIntakvo(), 0);
  const auto waited = std::chrono::steady_clock::now() - t0;
  holder.Release();
  EXPECT_GE(waited, std::chrono::milliseconds(1500));  // the workspace's wait for the lock
  EXPECT_LT(waited, std::chrono::milliseconds(6000));  // eight waits would take 16 s
  const std::string log = testsupport::ReadFile(prog_ / "Intakvo.log");
  for (const stdfs::path& f : files) {
    EXPECT_TRUE(stdfs::exists(f));
    EXPECT_TRUE(LoggedPart("File kept for the next run: " + f.string() + ": 3218:")) << log;
  }
  EXPECT_TRUE(Logged("Imported 0 record(s).")) << log;
  auto units = Units();
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].at("Datamaskinnavn").ToText(), "HOLDER");

  ASSERT_EQ(RunIntakvo(), 0);
  EXPECT_EQ(Units().size(), 9u);
  for (const stdfs::path& f : files) EXPECT_FALSE(stdfs::exists(f));
}

// Another process writing a row every 5 ms through its own workspace while the import server
// stores a run of 255 files: each takes the lock between the other's transactions, nobody
// gives up and no write of either is lost.
TEST_F(IntakvoTest, AWriterBesideTheRunAndTheRunBothKeepEveryWrite) {
  Set("LogLevel", "1");
  constexpr int kFiles = 255;
  for (int i = 0; i < kFiles; ++i) RunFile(i);
  testsupport::OtherWriter writer(db_.string(), "Other", std::chrono::milliseconds(5));
  writer.Begin();
  ASSERT_EQ(RunIntakvo(), 0);
  const testsupport::OtherWriter::Report report = writer.Stop();
  EXPECT_GT(report.writes, 0);
  EXPECT_EQ(report.failed, 0);
  EXPECT_EQ(Units().size(), static_cast<size_t>(kFiles));
  EXPECT_TRUE(fsys::FindAllNoCase(share_, "*.DAT").empty());
  EXPECT_TRUE(Logged("Imported 255 record(s).")) << testsupport::ReadFile(prog_ / "Intakvo.log");
  EXPECT_EQ(dbtest::ReadRows(db_.string(), "SELECT * FROM Messages WHERE Level = 'Other'").size(),
            static_cast<size_t>(report.writes - report.failed));
}

TEST_F(IntakvoTest, ADamagedDatabaseIsRepairedIntoASeparateFileAndNeverLost) {
  Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01"});
  const std::string garbage(4096, 'x');
  testsupport::WriteFile(db_, garbage);
  ASSERT_EQ(RunIntakvo(), 1);
  EXPECT_TRUE(LoggedPart(": 3343:"));
  EXPECT_TRUE(Logged("Running DB Repair"));
  EXPECT_TRUE(LoggedPart("DB Repair failed: " + db_.string()));
  // The repair could not make a database of it: the file is as it was.
  EXPECT_EQ(testsupport::ReadFile(db_), garbage);
}

// ---- A database damaged as a disk damages it ----

struct DamageCase {
  const char* name;
  dbdamage::Kind kind;
  bool imported;             // the run stores the file's unit and deletes the file
  const char* logged;        // text within a log line, or null for a run without a database error
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) {
  return os << c.name;
}

class intakvo_damaged : public IntakvoTest, public ::testing::WithParamInterface<DamageCase> {};

// One run over the damaged file ends by itself (bounded: a hang is killed and fails), logs the
// engine's error where a read fails, tries the repair, leaves the file's DAT where it cannot
// store it and then ends with 1, as a run that failed; else with 0.
TEST_P(intakvo_damaged, LogsTheErrorAndEndsOrGoesOn) {
  const DamageCase& c = GetParam();
  dbdamage::FillUnitsGroupsMessages(db_.string());
  ASSERT_TRUE(dbdamage::Damage(db_.string(), c.kind));
  const stdfs::path dat = Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PCNEW", "10.0.0.9"});
  EXPECT_EQ(RunIntakvo("timeout -s KILL 60"), c.logged ? 1 : 0)
      << testsupport::ReadFile(prog_ / "Intakvo.log");
  EXPECT_EQ(stdfs::exists(dat), !c.imported) << testsupport::ReadFile(prog_ / "Intakvo.log");
  if (c.logged) {
    EXPECT_TRUE(LoggedPart(c.logged)) << testsupport::ReadFile(prog_ / "Intakvo.log");
    EXPECT_TRUE(Logged("Running DB Repair"));
    // The repair cannot read the file either, and says so with the engine's error for it.
    EXPECT_TRUE(LoggedPart("DB Repair failed: " + db_.string() + ": 3343:"));
  } else {
    EXPECT_FALSE(LoggedPart("Running DB Repair")) << testsupport::ReadFile(prog_ / "Intakvo.log");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, intakvo_damaged,
    ::testing::Values(// The unit index reads every unit: the damaged one is an error of the open.
                      DamageCase{"UnitLongText", dbdamage::Kind::kUnitLongText, false, ": 3343:"},
                      DamageCase{"MessageRow", dbdamage::Kind::kMessageRow, false, ": 3343:"},
                      DamageCase{"GroupRow", dbdamage::Kind::kGroupRow, true, nullptr},
                      DamageCase{"CutShort", dbdamage::Kind::kCutShort, false, ": 3343:"}),
    [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// SIGTERM in the middle of a run of 200 files: the run stops before its next file, stores and
// deletes what it imported, logs what it imported, leaves the rest for the next run and ends
// with 0, not by the signal.
TEST_F(IntakvoTest, ASignalMidRunEndsItCleanlyAndLosesNoFile) {
  constexpr int kFiles = 200;
  constexpr int kSignalAt = 20;  // the file being read when the signal comes
  for (int i = 0; i < kFiles; ++i) RunFile(i);
  EXPECT_EQ(RunAndStopAt("LT_STOP_AT_DAT_OPEN=" + std::to_string(kSignalAt)), 0)
      << testsupport::ReadFile(prog_ / "Intakvo.log");
  const size_t left = fsys::FindAllNoCase(share_, "*.DAT").size();
  const size_t stored = Units().size();
  EXPECT_EQ(stored + left, static_cast<size_t>(kFiles));
  // The file being read is finished; the next one is not begun.
  EXPECT_EQ(stored, static_cast<size_t>(kSignalAt));
  EXPECT_TRUE(Logged("Imported " + std::to_string(stored) + " record(s)."))
      << testsupport::ReadFile(prog_ / "Intakvo.log");
  // The next run takes the rest.
  EXPECT_EQ(RunIntakvo("timeout -s KILL 120"), 0);
  EXPECT_EQ(Units().size(), static_cast<size_t>(kFiles))
      << testsupport::ReadFile(prog_ / "Intakvo.log").substr(0, 6000);
  EXPECT_TRUE(fsys::FindAllNoCase(share_, "*.DAT").empty());
}

// SIGTERM while the run waits for another's lock on the database: the run ends as asked, with
// 0 and no line of a database it could not open, and the file waits for the next run.
TEST_F(IntakvoTest, ASignalDuringTheLockWaitEndsTheRunAsAStop) {
  const stdfs::path a = Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01"});
  dbtest::Child writer(ExclusiveWriter(), WriterCommits());
  ASSERT_TRUE(writer.ok());
  // The signal comes at the wait's first step, however long the machine keeps this test from
  // sending it; the wait itself would give up after 2 s.
  std::string atStop;
  const int rc = RunAndStopAt("LT_STOP_AT_SLEEP=1",
                              [&] { atStop = testsupport::ReadFile(prog_ / "Intakvo.log"); });
  writer.Release();
  const std::string text = testsupport::ReadFile(prog_ / "Intakvo.log");
  EXPECT_EQ(rc, 0) << text;
  // Held within the wait: past the last line before the open, short of its error.
  EXPECT_NE(atStop.find("Starting import of 1 record(s)."), std::string::npos) << atStop;
  EXPECT_EQ(atStop.find("Cannot open the database"), std::string::npos) << atStop;
  EXPECT_TRUE(Logged("Starting import of 1 record(s).")) << text;
  EXPECT_FALSE(LoggedPart("Cannot open the database")) << text;
  EXPECT_TRUE(stdfs::exists(a));
  ASSERT_EQ(RunIntakvo(), 0);
  EXPECT_FALSE(stdfs::exists(a));
}

// A database that another program holds ends the run with 1 and a line that says how it is
// held: opened exclusively (3051), or only busy with another's write past the wait (3009).
TEST_F(IntakvoTest, AHeldOrBusyDatabaseEndsTheRunWithOneAndSaysWhich) {
  const stdfs::path a = Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "PC01"});
  const std::string path = db_.string();
  {
    dbtest::Child holder([&] {
      jet::Workspace ws;
      std::unique_ptr<jet::Database> db;
      return ws.OpenDatabase(path, &db, true).ok() && (db.release(), true);
    });
    ASSERT_TRUE(holder.ok());
    EXPECT_EQ(RunIntakvo(), 1);
  }
  EXPECT_TRUE(LoggedPart("Cannot open the database " + path + ": 3051:"))
      << testsupport::ReadFile(prog_ / "Intakvo.log");
  stdfs::remove(prog_ / "Intakvo.log");
  {
    dbtest::Child writer(ExclusiveWriter(), WriterCommits());
    ASSERT_TRUE(writer.ok());
    EXPECT_EQ(RunIntakvo(), 1);
  }
  const std::string log = testsupport::ReadFile(prog_ / "Intakvo.log");
  EXPECT_TRUE(LoggedPart("Cannot open the database " + path + ": 3009:")) << log;
  EXPECT_FALSE(LoggedPart("3051")) << log;
  EXPECT_TRUE(stdfs::exists(a));
  ASSERT_EQ(RunIntakvo(), 0);
  EXPECT_FALSE(stdfs::exists(a));
}

}  // namespace
