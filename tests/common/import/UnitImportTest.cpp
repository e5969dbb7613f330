#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/crypto/CryptText.h"
#include "common/import/FileRemoval.h"
#include "common/import/TextMap.h"
#include "common/import/UnitImport.h"
#include "common/import/UnitIndex.h"
#include "common/rules/ImportRules.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/common/import/DatFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

namespace stdfs = std::filesystem;
using dbtest::Row;
using importtest::Identity;
using importtest::MakeRecord;
using importtest::WriteDat;
using importtest::WriteSoi;
using jet::Value;
using testsupport::TempDir;

// A fresh database, its two recordsets, and the hooks of the import server; with or without
// the index (both must find the same units).
class UnitImportTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { dbtest::WriteFixture(db_, 0); }

  // Another connection runs the statement on the file, as another program would.
  void ExecOnTheFile(const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &h), SQLITE_OK);
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << sql;
  }

  void Open() {
    Close();
    ASSERT_TRUE(ws_.OpenDatabase(db_, &db).ok());
    std::unique_ptr<jet::Recordset> u, m;
    ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Tabell1", &u, jet::kOpenDynaset).ok());
    ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Messages", &m, jet::kOpenDynaset).ok());
    units = std::move(u);
    messages = std::move(m);
    if (GetParam()) {
      ASSERT_TRUE(index_.Build(*units).ok());
    }
  }
  void Close() {
    units.reset();
    messages.reset();
    rules_.reset();
    if (db) {
      EXPECT_TRUE(db->Close().ok());
    }
    db.reset();
  }
  void TearDown() override { Close(); }

  import::ImportResult Import(const stdfs::path& path) { if (!db) Open();
  import::ImportHooks hooks;
  hooks.soiRecordLength = dat::kSoiRecordLengthServer;
  hooks.failure = [this](int n, const std::string& d) {
    failures.push_back(std::to_string(n) + ":" + d);
  };
  hooks.vendorOf = [](const std::string& mac) {
    return mac.rfind("00:0C:29", 0) == 0 ? "VMware, Inc." : "";
  };
  hooks.applyRules = [this](const jet::Recordset& u, bool isNew) {
    return rules::ApplyImportRules(*db, rules_, u, isNew);
  };
  hooks.database = db.get();
  return import::ImportUnitFile(path, *units, *messages, GetParam() ? &index_ : nullptr, hooks);
} import::ImportResult ImportRecord(const dat::UnitRecord& r, const std::string& name = "U.DAT") {
  const stdfs::path p = dir_ / name;
  WriteDat(p, r);
  return Import(p);
}
void AddUnits(const std::vector<Row>& rows) {
  Close();
  dbtest::AddRows(db_, "Tabell1", rows);
}
std::vector<Row> Units() {
  Close();
  return dbtest::ReadRows(db_, "SELECT * FROM Tabell1");
}
std::vector<Row> Messages() {
  Close();
  return dbtest::ReadRows(db_, "SELECT * FROM Messages");
}

TempDir dir_;
std::string db_ = (dir_ / "Lumitax.mdb").string();
jet::Workspace ws_;
std::unique_ptr<jet::Database> db;
std::shared_ptr<jet::Recordset> units, messages, rules_;
import::UnitIndex index_;
std::vector<std::string> failures;
};  // namespace

TEST_P(UnitImportTest, NewUnitTakesEveryMemberAndTheColumnsTheImportSets) {
  dat::UnitRecord r = MakeRecord({"00:0C:29:AA:BB:CC", "PC01", "10.0.0.5", "pc01.lan", "kari"});
  r.CPUSpeed = dat::Variant::Long(2400);
  r.MacVendor = dat::Variant("from the record");
  r.MAC = dat::Variant("member 21");
  r.MonitorEDID = dat::Variant(";M|00FF");
  const auto res = ImportRecord(r);
  EXPECT_EQ(res.outcome, import::ImportOutcome::kImported);
  EXPECT_TRUE(res.newUnit);
  EXPECT_TRUE(failures.empty()) << failures[0];
  const auto u = Units();
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].at("MAC").ToText(), "00:0C:29:AA:BB:CC");
  EXPECT_EQ(u[0].at("IPHost").ToText(), "pc01.lan");
  EXPECT_EQ(u[0].at("User").ToText(), "kari");
  EXPECT_EQ(u[0].at("OS").ToText(), "Debian GNU/Linux 12");
  EXPECT_EQ(u[0].at("CPUSpeed").ToText(), "2400");
  EXPECT_EQ(u[0].at("UnitType").ToText(), "PC");
  EXPECT_EQ(u[0].at("UpdateStat").ToText(), "NEW");
  EXPECT_EQ(u[0].at("DiscoveryStat").ToText(), "0");
  EXPECT_EQ(u[0].at("MacVendor").ToText(), "VMware, Inc.");
  EXPECT_EQ(u[0].at("SystemStatus").ToText(), "1");
  EXPECT_EQ(u[0].at("ActiveState").ToText(), "1");
  EXPECT_EQ(u[0].at("MonitorEDID").ToText(), ";M|00FF");
  EXPECT_EQ(u[0].at("RegSoftware").ToText(), ";prog|1.0|/opt|maker||");
  EXPECT_EQ(u[0].at("uGUID").ToText().size(), 38u);
  EXPECT_TRUE(u[0].at("SNMPData").IsNull());
  EXPECT_FALSE(stdfs::exists(dir_ / "U.DAT"));
}

TEST_P(UnitImportTest, FindsTheUnitByTheOrderOfTheIdentityFields) {
  AddUnits({
      {{"MAC", Value("00:AA:00:00:00:01")}, {"Datamaskinnavn", Value("MACUNIT")}},
      {{"Datamaskinnavn", Value("SERIALPC")},
       {"Serienummer", Value("SN-1")},
       {"IPAdr", Value("10.1.1.1")}},
      {{"Datamaskinnavn", Value("IPPC")}, {"IPAdr", Value("10.2.2.2")}},
      {{"Datamaskinnavn", Value("O'Hara")}},
      {{"IPAdr", Value("10.3.3.3")}},
      {{"IPHost", Value("host.only")}},
      {{"User", Value("onlyuser")}},
      {{"Datamaskinnavn", Value("")}, {"Serienummer", Value("")}, {"IPAdr", Value("")}},
      {{"Datamaskinnavn", Value("NOSERIAL")}, {"Serienummer", Value("")}, {"IPAdr", Value("10.4.4.4")}},
      {{"Datamaskinnavn", Value("NOIP")}, {"IPAdr", Value("")}},
  });
  // Each record finds the stored unit of the same position; a pair is searched even when the
  // record's values in it are empty, an empty one as the empty text, which a Null does not
  // equal (IPPC's Null serial does not stop the search by name and address).
  const Identity cases[] = {
      {"00:aa:00:00:00:01", "renamed", "10.9.9.9"},  // MAC in other letters
      {"00:AA:00:00:00:02", "serialpc", "10.7.7.7", "", "", "SN-1"},
      {"00:AA:00:00:00:03", "IPPC", "10.2.2.2", "", "", "other"},
      {"", "o'hara", "1.2.3.4", "h", "u"},  // name alone, with a quote
      {"", "", "10.3.3.3", "h", "u"},
      {"", "", "", "HOST.ONLY"},
      {"", "", "", "", "OnlyUser"},
      {"00:AA:00:00:00:04"},  // no name and no serial: the unit without them
      {"00:AA:00:00:00:05", "noserial", "10.8.8.8"},  // name and an empty serial
      {"00:AA:00:00:00:06", "noip", "", "", "", "SN-9"},  // name and an empty address
  };
  for (const Identity& c : cases) {
    const auto res = ImportRecord(MakeRecord(c));
    ASSERT_EQ(res.outcome, import::ImportOutcome::kImported) << res.description;
    EXPECT_FALSE(res.newUnit) << c.mac << " " << c.name;
  }
  const auto u = Units();
  ASSERT_EQ(u.size(), 10u);
  EXPECT_EQ(u[0].at("Datamaskinnavn").ToText(), "renamed");
  EXPECT_EQ(u[1].at("MAC").ToText(), "00:AA:00:00:00:02");  // takes the record's MAC
  EXPECT_EQ(u[2].at("MAC").ToText(), "00:AA:00:00:00:03");
  EXPECT_EQ(u[3].at("IPAdr").ToText(), "1.2.3.4");
  EXPECT_EQ(u[4].at("IPHost").ToText(), "h");
  EXPECT_EQ(u[5].at("IPHost").ToText(), "HOST.ONLY");
  EXPECT_EQ(u[6].at("User").ToText(), "OnlyUser");
  EXPECT_EQ(u[7].at("MAC").ToText(), "00:AA:00:00:00:04");
  EXPECT_EQ(u[8].at("MAC").ToText(), "00:AA:00:00:00:05");
  EXPECT_EQ(u[8].at("IPAdr").ToText(), "10.8.8.8");
  EXPECT_EQ(u[9].at("MAC").ToText(), "00:AA:00:00:00:06");
}

TEST_P(UnitImportTest, ARecordWithoutIdentityAddsNothingAndIsDeleted) {
  WriteSoi(dir_ / "U.SOI", "a", "b");
  dat::UnitRecord r = MakeRecord({});
  r.ErrorMessage = dat::Variant(";d|Info|text;");
  const auto res = ImportRecord(r);
  EXPECT_EQ(res.outcome, import::ImportOutcome::kNoIdentity);
  EXPECT_FALSE(stdfs::exists(dir_ / "U.DAT"));
  EXPECT_FALSE(stdfs::exists(dir_ / "U.SOI"));
  EXPECT_TRUE(Units().empty());
  EXPECT_TRUE(Messages().empty());
}

TEST_P(UnitImportTest, IdentityMembersAreDecryptedAndCutAtNulOthersAsRead) {
  std::string mac = "00:AA:BB:CC:DD:EE";
  cipher::CryptText(mac, "", "encrypt", false);
  dat::UnitRecord r = MakeRecord({mac, std::string("PC01\0junk", 9), "10.0.0.1"});
  std::string os = "vrylSecret";
  r.OS = dat::Variant(std::string("OS\0tail", 7));
  r.CPU = dat::Variant(os);
  EXPECT_EQ(ImportRecord(r).outcome, import::ImportOutcome::kImported);
  const auto u = Units();
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].at("MAC").ToText(), "00:AA:BB:CC:DD:EE");
  EXPECT_EQ(u[0].at("Datamaskinnavn").ToText(), "PC01");
  EXPECT_EQ(u[0].at("OS").ToText(), std::string("OS\0tail", 7));
  EXPECT_EQ(u[0].at("CPU").ToText(), os);
}

TEST_P(UnitImportTest, StoredTypeMarkAndStateFollowTheRules) {
  AddUnits({
      {{"MAC", Value("M1")},
       {"UnitType", Value("VM")},
       {"UpdateStat", Value("NEW")},
       {"ActiveState", Value(0)}},
      {{"MAC", Value("M2")}, {"UnitType", Value("VM")}, {"UpdateStat", Value("")}},
      {{"MAC", Value("M3")}, {"UnitType", Value("VM")}},
  });
  struct Case {
    const char* mac;
    const char* type;
  } cases[] = {{"M1", "PC"}, {"M2", "ThinClient"}, {"M3", "pc"}, {"M4", ""}};
  for (const Case& c : cases) {
    dat::UnitRecord r = MakeRecord({c.mac, "n"});
    r.UnitType = dat::Variant(c.type);
    EXPECT_EQ(ImportRecord(r).outcome, import::ImportOutcome::kImported);
  }
  const auto u = Units();
  ASSERT_EQ(u.size(), 4u);
  EXPECT_EQ(u[0].at("UnitType").ToText(), "PC");
  EXPECT_EQ(u[1].at("UnitType").ToText(), "VM");
  EXPECT_EQ(u[2].at("UnitType").ToText(), "VM");
  EXPECT_EQ(u[3].at("UnitType").ToText(), "");
  EXPECT_EQ(u[0].at("UpdateStat").ToText(), "NEW");
  EXPECT_EQ(u[1].at("UpdateStat").ToText(), "UPDATED");
  EXPECT_EQ(u[2].at("UpdateStat").ToText(), "UPDATED");
  EXPECT_EQ(u[0].at("ActiveState").ToText(), "1");
}

TEST_P(UnitImportTest, EveryStatusEntryBecomesAMessageRowOfTheUnit) {
  dat::UnitRecord r = MakeRecord({"00:AA:00:00:00:01", "PC01", "10.0.0.5"});
  r.ErrorMessage = dat::Variant(";12/16/2026|Warning|Disk almost full;12/16/2026|Error|Fan;");
  EXPECT_EQ(ImportRecord(r).outcome, import::ImportOutcome::kImported);
  dat::UnitRecord none = MakeRecord({"00:AA:00:00:00:02", "PC02", "10.0.0.6"});
  none.ErrorMessage = dat::Variant(";");
  EXPECT_EQ(ImportRecord(none).outcome, import::ImportOutcome::kImported);
  const auto m = Messages();
  const auto u = Units();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].at("Date").ToText(), "12/16/2026");
  EXPECT_EQ(m[0].at("Level").ToText(), "Warning");
  EXPECT_EQ(m[0].at("Header").ToText(), "Disk almost full PC01 (10.0.0.5)");
  EXPECT_EQ(m[0].at("Message").ToText(), "Disk almost full PC01 (10.0.0.5)");
  EXPECT_EQ(m[1].at("Level").ToText(), "Error");
  EXPECT_EQ(m[0].at("uGUID").ToText(), u[0].at("uGUID").ToText());
  EXPECT_EQ(m[1].at("uGUID").ToText(), u[0].at("uGUID").ToText());
}

TEST_P(UnitImportTest, AMessageThatCannotBeStoredLeavesNothingOfTheFile) {
  AddUnits({{{"MAC", Value("00:AA:00:00:00:01")},
             {"Datamaskinnavn", Value("PC01")},
             {"OS", Value("old system")}}});
  Close();
  ASSERT_NO_FATAL_FAILURE(
      ExecOnTheFile("CREATE TRIGGER refuse BEFORE INSERT ON Messages "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

  dat::UnitRecord known = MakeRecord({"00:AA:00:00:00:01", "PC01", "10.0.0.5"});
  known.ErrorMessage = dat::Variant(";d|Info|one;");
  dat::UnitRecord fresh = MakeRecord({"00:AA:00:00:00:02", "PC02", "10.0.0.6"});
  fresh.ErrorMessage = dat::Variant(";d|Info|two;");
  EXPECT_EQ(ImportRecord(known, "A.DAT").outcome, import::ImportOutcome::kKept);
  EXPECT_EQ(ImportRecord(fresh, "B.DAT").outcome, import::ImportOutcome::kKept);

  // The unit rows written before the message failed are rolled back with it.
  const auto u = Units();
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].at("OS").ToText(), "old system");
  EXPECT_TRUE(u[0].at("UpdateStat").IsNull());
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(stdfs::exists(dir_ / "A.DAT"));
  EXPECT_TRUE(stdfs::exists(dir_ / "B.DAT"));
}

// One batch: a file whose message cannot be stored and a damaged one in the middle roll back
// alone and are told at once; the others are deleted only after the commit, and a later file
// of the batch finds the unit an earlier one added.
TEST_P(UnitImportTest, ABatchStoresItsGoodFilesAndKeepsTheFailedOnesAlone) {
  AddUnits({{{"MAC", Value("00:AA:00:00:00:0B")}, {"OS", Value("old system")}}});
  Close();
  ASSERT_NO_FATAL_FAILURE(
      ExecOnTheFile("CREATE TRIGGER refuse BEFORE INSERT ON Messages WHEN "
                    "NEW.Message LIKE 'refuse%' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  Open();

  dat::UnitRecord b = MakeRecord({"00:AA:00:00:00:0B", "PCB", "10.0.0.2"});
  b.ErrorMessage = dat::Variant(";d|Info|refuse this;");
  WriteDat(dir_ / "A.DAT", MakeRecord({"00:AA:00:00:00:0A", "PCA", "10.0.0.1"}));
  WriteDat(dir_ / "B.DAT", b);
  importtest::WriteCutDat(dir_ / "C.DAT", MakeRecord({"00:AA:00:00:00:0C", "PCC"}), 700);
  dat::UnitRecord d = MakeRecord({"00:AA:00:00:00:0A", "PCA-renamed", "10.0.0.1"});
  WriteDat(dir_ / "D.DAT", d);

  import::ImportHooks hooks;
  hooks.soiRecordLength = dat::kSoiRecordLengthServer;
  hooks.database = db.get();
  std::vector<import::ImportResult> told;
  {
    import::ImportBatch batch(*units, *messages, GetParam() ? &index_ : nullptr, hooks,
                              [&](const import::ImportResult& r) { told.push_back(r);
  });
  for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT"}) batch.Add(dir_ / name);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].dat, dir_ / "B.DAT");
  EXPECT_EQ(told[0].outcome, import::ImportOutcome::kKept);
  EXPECT_EQ(told[1].dat, dir_ / "C.DAT");
  EXPECT_NE(told[1].description.find("holds 700 bytes"), std::string::npos);
  // Stored but not committed: still in the folder.
  EXPECT_TRUE(stdfs::exists(dir_ / "A.DAT"));
  EXPECT_TRUE(stdfs::exists(dir_ / "D.DAT"));
  batch.Finish();
}
ASSERT_EQ(told.size(), 4u);
EXPECT_EQ(told[2].dat, dir_ / "A.DAT");
EXPECT_TRUE(told[2].newUnit);
EXPECT_EQ(told[3].dat, dir_ / "D.DAT");
EXPECT_FALSE(told[3].newUnit);
EXPECT_FALSE(stdfs::exists(dir_ / "A.DAT"));
EXPECT_FALSE(stdfs::exists(dir_ / "D.DAT"));
EXPECT_TRUE(stdfs::exists(dir_ / "B.DAT"));
EXPECT_TRUE(stdfs::exists(dir_ / "C.DAT"));
const auto u = Units();
ASSERT_EQ(u.size(), 2u);
EXPECT_EQ(u[0].at("OS").ToText(), "old system");
EXPECT_TRUE(u[0].at("UpdateStat").IsNull());
EXPECT_EQ(u[1].at("Datamaskinnavn").ToText(), "PCA-renamed");
EXPECT_EQ(Messages().size(), 0u);
}

// A commit that cannot get the file from a reader in another process stores nothing: every
// file of the batch stays, and the next import does not trust the rows that never were.
TEST_P(UnitImportTest, ABatchWhoseCommitFailsKeepsEveryFile) {
  ws_.SetLockTimeout(300);
  Open();
  const std::string path = db_;
  testsupport::Child reader([&] {
    sqlite3* h = nullptr;
    if (sqlite3_open(path.c_str(), &h) != SQLITE_OK) return false;
    return sqlite3_exec(h, "BEGIN; SELECT count(*) FROM Tabell1;", nullptr, nullptr, nullptr) ==
           SQLITE_OK;
  });
  ASSERT_TRUE(reader.ok());
  WriteDat(dir_ / "A.DAT", MakeRecord({"00:AA:00:00:00:0A", "PCA"}));
  WriteDat(dir_ / "B.DAT", MakeRecord({"00:AA:00:00:00:0B", "PCB"}));
  import::ImportHooks hooks;
  hooks.soiRecordLength = dat::kSoiRecordLengthServer;
  hooks.database = db.get();
  std::vector<import::ImportResult> told;
  {
    import::ImportBatch batch(*units, *messages, GetParam() ? &index_ : nullptr, hooks,
                              [&](const import::ImportResult& r) { told.push_back(r);
  });
  batch.Add(dir_ / "A.DAT");
  batch.Add(dir_ / "B.DAT");
}
reader.Release();
ASSERT_EQ(told.size(), 2u);
for (const auto& r : told) {
  EXPECT_EQ(r.outcome, import::ImportOutcome::kKept);
  EXPECT_NE(r.number, 0);
}
EXPECT_TRUE(stdfs::exists(dir_ / "A.DAT"));
EXPECT_TRUE(stdfs::exists(dir_ / "B.DAT"));
EXPECT_EQ(Import(dir_ / "A.DAT").outcome, import::ImportOutcome::kImported);
EXPECT_EQ(ImportRecord(MakeRecord({"00:AA:00:00:00:0A", "PCA2"})).newUnit, false);
EXPECT_EQ(Units().size(), 1u);
}

// A unit that another program stored after the index was read (the discovery program, say)
// is found by the next batch, not added a second time.
TEST_P(UnitImportTest, ABatchFindsAUnitAnotherProgramStoredMeanwhile) {
  Open();
  WriteDat(dir_ / "A.DAT", MakeRecord({"00:AA:00:00:00:0A", "PCA"}));
  WriteDat(dir_ / "B.DAT", MakeRecord({"00:0C:29:77:00:02", "PCB"}));
  import::ImportHooks hooks;
  hooks.soiRecordLength = dat::kSoiRecordLengthServer;
  hooks.database = db.get();
  std::vector<import::ImportResult> told;
  import::ImportBatch batch(*units, *messages, GetParam() ? &index_ : nullptr, hooks,
                            [&](const import::ImportResult& r) { told.push_back(r);
});
batch.Add(dir_ / "A.DAT");
batch.Finish();
ASSERT_NO_FATAL_FAILURE(
    ExecOnTheFile("INSERT INTO Tabell1 (MAC, Datamaskinnavn, DiscoveryStat) "
                  "VALUES ('00:0C:29:77:00:02', '10.77.0.2', '2')"));
batch.Add(dir_ / "B.DAT");
batch.Finish();
ASSERT_EQ(told.size(), 2u);
EXPECT_TRUE(told[0].newUnit);
EXPECT_FALSE(told[1].newUnit);
const auto u = Units();
ASSERT_EQ(u.size(), 2u);
EXPECT_EQ(u[1].at("Datamaskinnavn").ToText(), "PCB");
}

// An agent delivers its record again under the same name (by a rename, as agents write) at
// each point of a run: the newer record is never lost. It is either the one read, or it stays
// in the folder for the next run, which stores it; a file read twice in one batch is deleted
// once, by the import that read it last.
TEST_P(UnitImportTest, ANewerDeliveryUnderTheSameNameIsNeverLost) {
  enum Point { kBeforeRead, kAfterRead, kAfterCommit, kReadAgainInTheBatch };
  const struct {
    Point point;
    const char* what;
  } cases[] = {{kBeforeRead, "before the read"},
               {kAfterRead, "between the read and the commit"},
               {kAfterCommit, "after the commit, before the deletion"},
               {kReadAgainInTheBatch, "and read again in the same batch"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Close();
    stdfs::remove(db_);
    dbtest::WriteFixture(db_, 0);
    Open();
    failures.clear();
    const stdfs::path dat = dir_ / "PC000001.DAT";
    const stdfs::path delivery = dir_ / "PC000001.tmp";
    WriteDat(dat, MakeRecord({"00:AA:00:00:00:01", "PC-OLD", "10.0.0.1"}));
    bool delivered = false;
    auto deliver = [&] {
      if (delivered) return;
      delivered = true;
      WriteDat(delivery, MakeRecord({"00:AA:00:00:00:01", "PC-NEW", "10.0.0.1"}));
      stdfs::rename(delivery, dat);
    };
    int forFileCalls = 0;
    import::ImportHooks hooks;
    hooks.soiRecordLength = dat::kSoiRecordLengthServer;
    hooks.database = db.get();
    hooks.failure = [this](int n, const std::string& d) {
      failures.push_back(std::to_string(n) + ":" + d);
    };
    // Before a file's import and again before its deletion once its batch is committed.
    hooks.forFile = [&](const stdfs::path&) {
      ++forFileCalls;
      if ((c.point == kBeforeRead && forFileCalls == 1) ||
          (c.point == kAfterCommit && forFileCalls == 2)) {
        deliver();
      }
    };
    // The first yield comes right after the DAT file is read.
    hooks.doEvents = [&] {
      if ((c.point == kAfterRead || c.point == kReadAgainInTheBatch) && forFileCalls == 1) {
        deliver();
      }
    };
    std::vector<import::ImportResult> told;
    const auto tell = [&](const import::ImportResult& r) { told.push_back(r); };
    {
      import::ImportBatch batch(*units, *messages, GetParam() ? &index_ : nullptr, hooks, tell);
      batch.Add(dat);
      if (c.point == kReadAgainInTheBatch) batch.Add(dat);
      batch.Finish();
    }
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(failures.empty()) << failures[0];
    for (const auto& r : told) EXPECT_EQ(r.outcome, import::ImportOutcome::kImported);
    // The next run takes what the folder still holds.
    if (stdfs::exists(dat)) {
      EXPECT_EQ(Import(dat).outcome, import::ImportOutcome::kImported);
    }
    EXPECT_FALSE(stdfs::exists(dat));
    const auto u = Units();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].at("Datamaskinnavn").ToText(), "PC-NEW");
    // No claimed file is left behind in the folder.
    for (const auto& e : stdfs::directory_iterator(dir_.path())) {
      EXPECT_EQ(e.path().extension() == ".del", false) << e.path();
    }
  }
}

// Files of many batches, one damaged among them: each stored file is gone only once its unit
// is committed (seen by another connection whenever the run hands control out), and every
// file is told once, in order, with the others of its batch before any later file.
TEST_P(UnitImportTest, FilesOfManyBatchesGoOnlyOnceCommittedAndAreToldOnceInOrder) {
  Open();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db_.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(other, 5000);
  auto committed = [&](const std::string& mac) {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(other, "SELECT count(*) FROM Tabell1 WHERE MAC = ?", -1, &q, nullptr);
    sqlite3_bind_text(q, 1, mac.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(q) == SQLITE_ROW && sqlite3_column_int(q, 0) == 1;
    sqlite3_finalize(q);
    return found;
  };
  // The damaged file comes first in its batch, so the files are told in the order given.
  constexpr int kFiles = 23, kDamaged = 8;
  std::vector<stdfs::path> files;
  std::vector<std::string> macs;
  for (int i = 0; i < kFiles; ++i) {
    char mac[32];
    std::snprintf(mac, sizeof mac, "00:AA:00:00:01:%02X", i);
    macs.push_back(mac);
    files.push_back(dir_ / ("PC" + std::to_string(100 + i) + ".DAT"));
    const dat::UnitRecord r = MakeRecord({mac, "PC" + std::to_string(i)});
    if (i == kDamaged) {
      importtest::WriteCutDat(files.back(), r, 700);
    } else {
      WriteDat(files.back(), r);
    }
  }
  if (GetParam()) WriteSoi(dir_ / "PC103.SOI", ";from soi", ";soi|2.0");
  // A file that is gone has its unit committed, whenever the run calls out.
  auto check = [&] {
    for (int i = 0; i < kFiles; ++i) {
      if (!stdfs::exists(files[i])) {
        EXPECT_TRUE(committed(macs[i])) << files[i];
      }
    }
  };
  import::ImportHooks hooks;
  hooks.soiRecordLength = dat::kSoiRecordLengthServer;
  hooks.database = db.get();
  hooks.forFile = [&](const stdfs::path&) { check(); };
  hooks.doEvents = check;
  std::vector<stdfs::path> told;
  import::BatchBounds bounds;
  bounds.files = 4;
  bounds.handover = std::chrono::milliseconds(0);
  {
    import::ImportBatch batch(
        *units, *messages, GetParam() ? &index_ : nullptr, hooks,
        [&](const import::ImportResult& r) {
          check();
          told.push_back(r.dat);
          const bool damaged = r.dat == files[kDamaged];
          EXPECT_EQ(r.outcome, damaged ? import::ImportOutcome::kKept
                                       : import::ImportOutcome::kImported)
              << r.dat;
          EXPECT_EQ(stdfs::exists(r.dat), damaged) << r.dat;
        },
        bounds);
    for (const stdfs::path& f : files) batch.Add(f);
  }
  sqlite3_close(other);
  EXPECT_EQ(told, files);
  EXPECT_TRUE(failures.empty()) << failures[0];
  // Left behind: the damaged file alone, and no claimed name.
  std::vector<stdfs::path> left;
  for (const auto& e : stdfs::directory_iterator(dir_.path())) {
    if (e.path().extension() != ".mdb" && e.path().extension() != ".mdb-journal") {
      left.push_back(e.path());
    }
  }
  EXPECT_EQ(left, std::vector<stdfs::path>{files[kDamaged]});
  EXPECT_EQ(Units().size(), static_cast<std::size_t>(kFiles - 1));
}

// A stored file that cannot be removed (immutable) is still told stored, after the failure of
// its removal, which is counted for it: the file is named before the failure, and the file
// whose steps run is named again afterwards.
TEST_P(UnitImportTest, AFailedRemovalIsToldForItsOwnFile) {
  Open();
  const stdfs::path a = dir_ / "A.DAT", b = dir_ / "B.DAT", c = dir_ / "C.DAT";
  WriteDat(a, MakeRecord({"00:AA:00:00:00:0A", "PCA"}));
  WriteDat(b, MakeRecord({"00:AA:00:00:00:0B", "PCB"}));
  importtest::WriteCutDat(c, MakeRecord({"00:AA:00:00:00:0C", "PCC"}), 700);
  const int fd = ::open(a.c_str(), O_RDONLY);
  int flags = 0;
  const bool fixed = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  struct Unfix {
    int fd;
    ~Unfix() {
      int f = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &f) == 0) {
        f &= ~FS_IMMUTABLE_FL;
        (void)::ioctl(fd, FS_IOC_SETFLAGS, &f);
      }
      if (fd >= 0) ::close(fd);
    }
  } unfix{fd};
  if (!fixed) GTEST_SKIP() << "the file system cannot make a file immutable here";

  std::vector<std::string> events;
  import::ImportHooks hooks;
  hooks.soiRecordLength = dat::kSoiRecordLengthServer;
  hooks.database = db.get();
  hooks.forFile = [&](const stdfs::path& p) { events.push_back("for " + p.filename().string()); };
  hooks.failure = [&](int n, const std::string& d) {
    events.push_back("failure " + std::to_string(n) + " " + d);
  };
  import::BatchBounds bounds;
  bounds.files = 2;
  {
    import::ImportBatch batch(
        *units, *messages, GetParam() ? &index_ : nullptr, hooks,
        [&](const import::ImportResult& r) {
          events.push_back("told " + r.dat.filename().string() +
                           (r.outcome == import::ImportOutcome::kImported ? " stored" : " kept"));
        },
        bounds);
    for (const stdfs::path& f : {a, b, c}) batch.Add(f);
  }
  const std::vector<std::string> want = {
      "for A.DAT", "for B.DAT",                            // the imports
      "for A.DAT", "for B.DAT",                            // their removals, once committed
      "for C.DAT",                                         // the next file's import
      "for A.DAT", "failure 70 Permission denied", "told A.DAT stored",
      "told B.DAT stored", "for C.DAT", "told C.DAT kept"};
  EXPECT_EQ(events, want);
  EXPECT_TRUE(stdfs::exists(a));
  EXPECT_FALSE(stdfs::exists(b));
}

// The same, when the other program commits before the batch is made: after the recordset and
// the index were read (the import server opens the database, then reads its folder) or between
// two files of the manager's file-by-file import, each in a batch of its own.
TEST_P(UnitImportTest, AUnitCommittedBeforeTheBatchBeganIsFoundNotAddedAgain) {
  for (const bool importFirst : {false, true}) {
    SCOPED_TRACE(importFirst ? "between two files" : "before the first file");
    Close();
    stdfs::remove(db_);
    dbtest::WriteFixture(db_, 0);
    Open();
    if (importFirst) {
      ASSERT_TRUE(ImportRecord(MakeRecord({"00:AA:00:00:00:0A", "PCA"}), "A.DAT").newUnit);
    }
    ASSERT_NO_FATAL_FAILURE(
        ExecOnTheFile("INSERT INTO Tabell1 (MAC, Datamaskinnavn, DiscoveryStat) "
                      "VALUES ('00:0C:29:77:00:02', '10.77.0.2', '2')"));
    const import::ImportResult r = ImportRecord(MakeRecord({"00:0C:29:77:00:02", "PCB"}), "B.DAT");
    EXPECT_EQ(r.outcome, import::ImportOutcome::kImported);
    EXPECT_FALSE(r.newUnit);
    const auto u = Units();
    ASSERT_EQ(u.size(), importFirst ? 2u : 1u);
    EXPECT_EQ(u.back().at("MAC").ToText(), "00:0C:29:77:00:02");
    EXPECT_EQ(u.back().at("Datamaskinnavn").ToText(), "PCB");
  }
}


TEST_P(UnitImportTest, AHeaderTooLongForItsColumnLeavesTheFullTextInMessage) {
  dat::UnitRecord r = MakeRecord({"00:AA:00:00:00:01", "PC01", "10.0.0.5"});
  const std::string longText(300, 'x');
  r.ErrorMessage = dat::Variant(";d|Info|" + longText + ";");
  EXPECT_EQ(ImportRecord(r).outcome, import::ImportOutcome::kImported);
  EXPECT_EQ(failures.size(), 1u);
  const auto m = Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_TRUE(m[0].at("Header").IsNull());
  EXPECT_EQ(m[0].at("Message").ToText(), longText + " PC01 (10.0.0.5)");
}

TEST_P(UnitImportTest, TheCompanionReplacesTheSoftwareListsAndGoesWithTheFile) {
  WriteSoi(dir_ / "U.soi", ";from soi", ";soi|2.0");
  EXPECT_EQ(ImportRecord(MakeRecord({"00:AA:00:00:00:01", "PC01"})).outcome,
            import::ImportOutcome::kImported);
  const auto u = Units();
  EXPECT_EQ(u[0].at("Software").ToText(), ";from soi");
  EXPECT_EQ(u[0].at("RegSoftware").ToText(), ";soi|2.0");
  EXPECT_FALSE(stdfs::exists(dir_ / "U.soi"));
  EXPECT_FALSE(stdfs::exists(dir_ / "U.DAT"));
}

TEST_P(UnitImportTest, DamagedFilesStayAndNothingIsWritten) {
  // A companion whose lists run past the reader's record.
  testsupport::WriteFile(dir_ / "U.SOI", std::string("\x08\x00\xFF\x7F", 4));
  auto res = ImportRecord(MakeRecord({"00:AA:00:00:00:01", "PC01"}));
  EXPECT_EQ(res.outcome, import::ImportOutcome::kKept);
  EXPECT_EQ(res.file, dir_ / "U.SOI");
  EXPECT_TRUE(stdfs::exists(dir_ / "U.DAT"));
  EXPECT_TRUE(stdfs::exists(dir_ / "U.SOI"));
  EXPECT_TRUE(Units().empty());

  testsupport::WriteFile(dir_ / "BAD.DAT", std::string("\x08\x00\xFF\x7F", 4));
  res = Import(dir_ / "BAD.DAT");
  EXPECT_EQ(res.outcome, import::ImportOutcome::kKept);
  EXPECT_TRUE(stdfs::exists(dir_ / "BAD.DAT"));
  // A link is never read.
  stdfs::create_symlink(dir_ / "U.DAT", dir_ / "LINK.DAT");
  EXPECT_EQ(Import(dir_ / "LINK.DAT").outcome, import::ImportOutcome::kKept);
  EXPECT_TRUE(Units().empty());
}

TEST_P(UnitImportTest, UnitNumbersAbove32767Work) {
  Close();
  {
    auto d = dbtest::Open(db_);
    ASSERT_TRUE(
        d->Execute("INSERT INTO Tabell1 (ID, MAC, Datamaskinnavn) VALUES (40000, 'BIG', 'big')")
            .ok());
  }
  const auto res = ImportRecord(MakeRecord({"big", "renamed"}));
  EXPECT_FALSE(res.newUnit);
  const auto u = Units();
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].at("ID").ToText(), "40000");
  EXPECT_EQ(u[0].at("Datamaskinnavn").ToText(), "renamed");
}

// One rule of each operator on OS "Debian GNU/Linux 12"; a second rule that also matches never
// decides, and a rule for new units only is passed over on an update.
TEST_P(UnitImportTest, TheFirstMatchingRuleOfEachOperatorGivesTheGroup) {
  const std::string sep = "\xC2\xA4";
  struct Case {
    const char* op;
    const char* value;
  } cases[] = {{"1707", "DEBIAN"},
               {"1708", "linux 12"},
               {"1709", "gnu"},
               {"1714", "windows"},
               {"1710", "debian gnu/linux 12"},
               {"1711", "e"},
               {"1712", "a"},
               {"1713", "x"}};
  int n = 0;
  for (const Case& c : cases) {
    Close();
    {
      auto d = dbtest::Open(db_);
      ASSERT_TRUE(d->Execute("DELETE FROM ImportRules").ok());
    }
    dbtest::AddRows(db_, "ImportRules",
                    {{{"Rule", Value(std::string(c.op) + sep + "OS" + sep + c.value)},
                      {"gGUID", Value("{G1}")},
                      {"Order", Value(1)},
                      {"OnlyNewUnits", Value(1)}},
                     {{"Rule", Value("1709" + sep + "OS" + sep + "debian")},
                      {"gGUID", Value("{G2}")},
                      {"Order", Value(2)}}});
    const std::string mac = "00:AA:00:00:00:" + std::to_string(10 + n++);
    EXPECT_EQ(ImportRecord(MakeRecord({mac, "PC"})).outcome, import::ImportOutcome::kImported);
    auto u = Units();
    EXPECT_EQ(u.back().at("gGUID").ToText(), "{G1}") << c.op;
    // Again, as an update: the rule for new units is passed over, the second one applies.
    EXPECT_EQ(ImportRecord(MakeRecord({mac, "PC"})).outcome, import::ImportOutcome::kImported);
    u = Units();
    EXPECT_EQ(u.back().at("gGUID").ToText(), "{G2}") << c.op;
  }
}

TEST_P(UnitImportTest, NoMatchingRuleKeepsTheStoredGroup) {
  AddUnits({{{"MAC", Value("M1")}, {"gGUID", Value("{OLD}")}}});
  EXPECT_EQ(ImportRecord(MakeRecord({"M1", "n"})).outcome, import::ImportOutcome::kImported);
  EXPECT_EQ(Units()[0].at("gGUID").ToText(), "{OLD}");
}

INSTANTIATE_TEST_SUITE_P(IndexOrSearch, UnitImportTest, ::testing::Bool());

}  // namespace

namespace {

TEST(CompanionIndexTest, FindsTheCompanionOfAnyCaseListedOnceOrWrittenSince) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "a.soi", "x");
  std::filesystem::create_directory(dir / "C.SOI");
  const import::CompanionIndex index(dir.path());
  EXPECT_EQ(index.Find(dir / "A.DAT"), dir / "a.soi");
  EXPECT_EQ(index.Find(dir / "C.DAT"), std::filesystem::path());  // a folder is no companion
  testsupport::WriteFile(dir / "B.SOI", "x");                     // written after the listing
  EXPECT_EQ(index.Find(dir / "B.DAT"), dir / "B.SOI");
  std::filesystem::remove(dir / "a.soi");
  EXPECT_EQ(index.Find(dir / "A.DAT"), std::filesystem::path());
  EXPECT_EQ(import::FindCompanion(dir / "b.dat"), dir / "B.SOI");
}

}  // namespace

namespace {

// Rows sharing a key come and go in any order; a search always finds the first remaining one.
TEST(UnitIndexTest, RowsOfOneKeyKeepTheirOrderThroughPutsAndRemovals) {
  import::UnitIndex index;
  import::UnitKeys k;
  k.name = "pc";
  k.hasName = true;
  for (std::int64_t b : {5, 3, 9, 7, 3}) index.Put(b, k);
  EXPECT_EQ(index.Find(import::Search::kName, "PC"), 3);
  const std::vector<std::pair<std::int64_t, std::int64_t>> removals = {
      {7, 3}, {3, 5}, {3, 5}, {5, 9}, {9, -1}};
  for (const auto& [gone, first] : removals) {
    index.Remove(gone);
    EXPECT_EQ(index.Find(import::Search::kName, "pc"), first) << "after removing " << gone;
  }
  // A row whose key changes leaves its old key.
  index.Put(4, k);
  k.name = "other";
  index.Put(4, k);
  EXPECT_EQ(index.Find(import::Search::kName, "pc"), -1);
  EXPECT_EQ(index.Find(import::Search::kName, "OTHER"), 4);
}

// Pairs match on both parts only, letters beyond ASCII fold as the engine folds them, and
// rows changed many times over (which repacks the stored texts) are still found as last put.
TEST(UnitIndexTest, KeysMatchAsTheEngineComparesThroughManyChanges) {
  import::UnitIndex index;
  import::UnitKeys k;
  k.name =
      "pc\x1F"
      "1";
  k.serial = "2";
  k.hasName = k.hasSerial = true;
  index.Put(1, k);
  k.name = "ærø-pc";
  k.serial = "s1";
  k.ip = "10.0.0.1";
  k.hasIp = true;
  index.Put(2, k);
  struct Case {
    import::Search search;
    const char *a, *b;
    std::int64_t want;
  };
  const Case cases[] = {
      {import::Search::kNameSerial, "pc",
       "1\x1F"
       "2",
       -1},
      {import::Search::kNameSerial,
       "PC\x1F"
       "1",
       "2", 1},
      {import::Search::kName, "ÆRØ-PC", "", 2},
      {import::Search::kNameSerial, "ÆRØ-pc", "S1", 2},
      {import::Search::kNameIp, "ærø-pc", "10.0.0.1", 2},
      {import::Search::kNameIp, "ærø-pc", "10.0.0.2", -1},
      {import::Search::kIp, "10.0.0.1", "", 2},
      {import::Search::kMac, "", "", -1},
      {import::Search::kUser, "", "", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index.Find(c.search, c.a, c.b), c.want) << c.a << " / " << c.b;
  }
  import::UnitKeys m;
  m.hasMac = m.hasHost = true;
  for (int round = 0; round < 3000; ++round) {
    for (std::int64_t b = 10; b < 20; ++b) {
      m.mac = "mac-" + std::to_string(b) + "-" + std::to_string(round) + std::string(20, 'x');
      m.host = "host-" + std::to_string(b % 3);
      index.Put(b, m);
    }
  }
  EXPECT_EQ(index.Find(import::Search::kMac, "MAC-17-2999" + std::string(20, 'X')), 17);
  EXPECT_EQ(index.Find(import::Search::kMac, "mac-17-2998" + std::string(20, 'x')), -1);
  EXPECT_EQ(index.Find(import::Search::kHost, "HOST-2"), 11);
  EXPECT_EQ(index.Find(import::Search::kName, "ærø-pc"), 2);
  index.Remove(11);
  EXPECT_EQ(index.Find(import::Search::kHost, "host-2"), 14);
}

// A search's table made late (after puts, removals and repacking) finds what a table made at
// once finds. A change of some fields keeps the others, and says whether the keys moved.
TEST(UnitIndexTest, LateTablesAndPartialChangesFindWhatWasLastPut) {
  using import::Search;
  const Search all[] = {Search::kMac, Search::kNameSerial, Search::kNameIp, Search::kName,
                        Search::kIp,  Search::kHost,       Search::kUser};
  import::UnitIndex early, late;
  for (Search s : all) EXPECT_EQ(early.Find(s, "nothing", "yet"), -1);
  const auto both = [&](const auto& step) {
    step(early);
    step(late);
  };
  for (int round = 0; round < 200; ++round) {
    both([&](import::UnitIndex& index) {
      for (std::int64_t b = 1; b <= 40; ++b) {
        import::UnitKeys k;
        k.mac = "m" + std::to_string(b) + "-" + std::to_string(round);
        k.name = "pc" + std::to_string(b % 7);
        k.serial = "s" + std::to_string(b % 3);
        k.ip = "10.0.0." + std::to_string(b);
        k.user = "u" + std::to_string(b % 5);
        k.hasMac = k.hasName = k.hasSerial = k.hasIp = true;
        k.hasUser = b % 2 == 0;
        index.Put(b, k);
      }
      for (std::int64_t b = 3; b <= 40; b += 9) index.Remove(b);
    });
  }
  struct Case {
    Search search;
    std::string a, b;
    std::int64_t want;
  };
  const Case cases[] = {
      {Search::kMac, "M17-199", "", 17},     {Search::kMac, "m17-198", "", -1},
      {Search::kMac, "m3-199", "", -1},      {Search::kName, "PC3", "", 10},
      {Search::kNameSerial, "pc1", "s2", 8}, {Search::kNameIp, "pc0", "10.0.0.14", 14},
      {Search::kIp, "10.0.0.21", "", -1},    {Search::kUser, "u1", "", 6},
      {Search::kHost, "", "", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(early.Find(c.search, c.a, c.b), c.want) << c.a << " / " << c.b;
    EXPECT_EQ(late.Find(c.search, c.a, c.b), c.want) << "made late: " << c.a << " / " << c.b;
  }
  // Only the name given: the MAC stays; the same name in other letters moves nothing.
  import::UnitKeys k;
  k.name = "Renamed";
  k.hasName = true;
  EXPECT_TRUE(late.Change(17, k, import::kKeyName));
  EXPECT_EQ(late.Find(Search::kName, "RENAMED"), 17);
  EXPECT_EQ(late.Find(Search::kMac, "m17-199"), 17);
  EXPECT_EQ(late.Find(Search::kNameIp, "renamed", "10.0.0.17"), 17);
  k.name = "RENAMED";
  EXPECT_FALSE(late.Change(17, k, import::kKeyName));
  // A field given without a value leaves its key; an unknown row takes the fields given.
  k.hasName = false;
  EXPECT_TRUE(late.Change(17, k, import::kKeyName | import::kKeyMac));
  EXPECT_EQ(late.Find(Search::kName, "renamed"), -1);
  EXPECT_EQ(late.Find(Search::kMac, "m17-199"), -1);
  EXPECT_EQ(late.Find(Search::kIp, "10.0.0.17"), 17);
  k.ip = "10.9.9.9";
  k.hasIp = true;
  EXPECT_TRUE(late.Change(99, k, import::kKeyIp));
  EXPECT_EQ(late.Find(Search::kIp, "10.9.9.9"), 99);
  EXPECT_EQ(late.Find(Search::kNameIp, "", "10.9.9.9"), -1);
}

// A set of removals on the threads: each file goes only while it bears its stamp, a newer
// delivery stays, and of two removals of one name only the later (the newer read) acts.
TEST(RemovalsTest, EachFileGoesOnlyAsReadAndOneNameIsRemovedOnce) {
  TempDir dir;
  std::vector<import::Removal> set;
  for (int i = 0; i < 40; ++i) {
    const stdfs::path p = dir / ("U" + std::to_string(i) + ".DAT");
    testsupport::WriteFile(p, "record " + std::to_string(i));
    set.push_back({p, {}, dat::StampOfPath(p), {}});
  }
  // Delivered again after its read: the removal finds another file and leaves it.
  const stdfs::path newer = set[7].dat;
  testsupport::WriteFile(dir / "new.tmp", "a newer record");
  stdfs::rename(dir / "new.tmp", newer);
  // Read twice, the first time as another file that lay under the name then.
  const stdfs::path twice = set[3].dat;
  import::Removal stale = set[3];
  stale.datStamp = set[7].datStamp;  // a stamp the file never had
  set.insert(set.begin() + 3, stale);
  import::Removals removals;
  removals.Start(set);
  const std::vector<import::Removal> done = removals.Wait();
  ASSERT_EQ(done.size(), set.size());
  EXPECT_TRUE(done[3].skip);
  EXPECT_EQ(done[3].removed, 0);
  EXPECT_FALSE(done[4].skip);
  for (const import::Removal& r : done) {
    EXPECT_EQ(r.errors[0], 0) << r.dat;
    EXPECT_EQ(r.errors[1], 0) << r.dat;
  }
  EXPECT_FALSE(stdfs::exists(twice));
  EXPECT_EQ(testsupport::ReadFile(newer), "a newer record");
  std::vector<stdfs::path> left;
  for (const auto& e : stdfs::directory_iterator(dir.path())) left.push_back(e.path());
  EXPECT_EQ(left, std::vector<stdfs::path>{newer});
  EXPECT_TRUE(removals.Wait().empty());
}

// Keys found after the table has grown many times over; keys that are prefixes of others and
// the empty key are keys of their own; a key made twice keeps its first value.
TEST(TextMapTest, KeysAreFoundThroughGrowthAndMadeOnce) {
  import::TextMap<int> map;
  EXPECT_EQ(map.Find("none"), nullptr);
  for (int i = 0; i < 5000; ++i) {
    const auto [value, made] = map.Emplace("{K" + std::to_string(i) + "}");
    ASSERT_TRUE(made);
    *value = i;
  }
  int next = 5001;
  for (const char* key : {"", "a", "ab"}) *map.Emplace(key).first = next++;
  EXPECT_EQ(map.size(), 5003u);
  for (int i = 0; i < 5000; i += 7) {
    const int* v = map.Find("{K" + std::to_string(i) + "}");
    ASSERT_NE(v, nullptr) << i;
    EXPECT_EQ(*v, i);
  }
  EXPECT_EQ(*map.Find(""), 5001);
  EXPECT_EQ(*map.Find("a"), 5002);
  EXPECT_EQ(*map.Find("ab"), 5003);
  EXPECT_EQ(map.Find("{K5000}"), nullptr);
  EXPECT_EQ(map.Find("{k1}"), nullptr);
  const auto [again, made] = map.Emplace("{K42}");
  EXPECT_FALSE(made);
  EXPECT_EQ(*again, 42);
}

}  // namespace
