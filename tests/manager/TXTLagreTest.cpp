/*
 * Feeds unit files to DatImport, singly or as a whole folder, and checks the stored rows, the log
 * in manager.err and which files remain. The fixture opens a new database in the shared state
 * behind db::Db(), which the import stores into, so a test calls Release before it reads or seeds
 * the file through dbtest. Stored files are removed from the folder; refused ones stay, are logged
 * and raise ImportErrorCount, which ends the manager once it passes its limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "manager/import/TXTLagre.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/common/import/DatFixture.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using importtest::MakeRecord;
using importtest::WriteDat;
using testsupport::ScopedEnv;
using testsupport::TempDir;

class TXTLagreTest : public ::testing::Test {
 protected:
  // The members are built before this runs, so the environment already names this test's registry
  // folder; closing first drops any registry left open from an earlier one.
  void SetUp() override {
    reg::CloseRegistry();
    stdfs::create_directories(prog_);
    dbtest::WriteFixture(path_, 0);
    ASSERT_TRUE(db::OpenDatabase(path_, shell_));
  }
  void TearDown() override {
    db::Db().Release();
    // The state outlives the test, so it is replaced with a fresh one and the next test starts
    // from its defaults.
    db::Db() = db::DbState();
    reg::CloseRegistry();
  }
  std::string ErrorLog() { return testsupport::ReadFile(prog_ / "manager.err"); }

  // Has to stay ahead of regDir_, prog_ and path_, whose initialisers use it.
  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  stdfs::path prog_ = dir_ / "prog";
  std::string path_ = (dir_ / "Lumitax.mdb").string();
  dbtest::TestShell shell_;
};

TEST_F(TXTLagreTest, ImportsIntoTheOpenDatabaseAndReadsTheCompanionWithItsOwnLength) {
  manager::DatImport import(shell_, prog_);
  WriteDat(dir_ / "A.DAT", MakeRecord({"00:AA:00:00:00:01", "PC01", "10.0.0.1"}));
  // The manager's companion record is 20000 bytes long.
  importtest::WriteSoi(dir_ / "A.SOI", ";short", ";list", 20000);
  import.TXTLagre((dir_ / "A.DAT").string());
  db::Db().Release();
  const auto u = dbtest::ReadRows(path_, "SELECT * FROM Tabell1");
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].at("Software").ToText(), ";short");
  EXPECT_EQ(import.ImportErrorCount, 0);
  EXPECT_FALSE(stdfs::exists(dir_ / "A.DAT"));
  EXPECT_FALSE(stdfs::exists(prog_ / "manager.err"));
}

TEST_F(TXTLagreTest, ACompanionLongerThanTheManagersRecordKeepsBothFilesAndTheStoredLists) {
  manager::DatImport import(shell_, prog_);
  WriteDat(dir_ / "A.DAT", MakeRecord({"00:AA:00:00:00:01", "PC01", "10.0.0.1"}));
  // The list alone has 25000 characters, more than the 20000 bytes the manager's record holds, so
  // it cannot be read whole.
  importtest::WriteSoi(dir_ / "A.SOI", std::string(25000, 's'), ";list", 32767);
  import.TXTLagre((dir_ / "A.DAT").string());
  // Two files are kept but one error is counted: the pair is a single import.
  EXPECT_EQ(import.ImportErrorCount, 1);
  EXPECT_TRUE(stdfs::exists(dir_ / "A.DAT"));
  EXPECT_TRUE(stdfs::exists(dir_ / "A.SOI"));
  db::Db().Release();
  // A companion that cannot be read holds back the unit as well, not just its lists.
  EXPECT_TRUE(dbtest::ReadRows(path_, "SELECT * FROM Tabell1").empty());
  EXPECT_NE(ErrorLog().find("File kept: " + (dir_ / "A.SOI").string()), std::string::npos);
}

// The import of a folder keeps every file cut short of its record, stores the good ones and
// ends once no new file comes, instead of retrying the damaged ones until the manager ends.
TEST_F(TXTLagreTest, AutoImportKeepsFilesCutShortAndStoresTheOthers) {
  db::Db().Release();
  dbtest::AddRows(path_, "Tabell1",
                  {{{"MAC", jet::Value("00:AA:00:00:00:09")},
                    {"Datamaskinnavn", jet::Value("STORED")},
                    {"OS", jet::Value("stored system")}}});
  const auto before = dbtest::ReadRows(path_, "SELECT * FROM Tabell1");
  ASSERT_TRUE(db::OpenDatabase(path_, shell_));
  // The cut files name the stored unit but carry another OS, so if one were stored in spite of its
  // length, the comparison with the earlier row at the end would show it.
  dat::UnitRecord same = MakeRecord({"00:AA:00:00:00:09", "STORED", "10.0.0.9"});
  same.OS = dat::Variant("cut system");
  std::vector<stdfs::path> cut;
  for (std::size_t length : importtest::kCutLengths) {
    cut.push_back(dir_ / ("CUT" + std::to_string(length) + ".DAT"));
    importtest::WriteCutDat(cut.back(), same, length);
  }
  WriteDat(dir_ / "A.DAT", MakeRecord({"00:AA:00:00:00:01", "PC01", "10.0.0.1"}));
  // The lower-case name checks that the extension is matched in either case.
  WriteDat(dir_ / "b.dat", MakeRecord({"00:AA:00:00:00:02", "PC02", "10.0.0.2"}));

  manager::DatImport import(shell_, prog_);
  import.AutoImport(dir_.path());
  EXPECT_EQ(shell_.endCalls, 0);
  EXPECT_EQ(import.ImportErrorCount, static_cast<int>(cut.size()));
  EXPECT_FALSE(stdfs::exists(dir_ / "A.DAT"));
  EXPECT_FALSE(stdfs::exists(dir_ / "b.dat"));
  const std::string log = ErrorLog();
  for (size_t i = 0; i < cut.size(); ++i) {
    EXPECT_TRUE(stdfs::exists(cut[i]));
    // The path is expected twice: once after "File kept: " and once at the head of the reason
    // itself.
    EXPECT_NE(log.find("File kept: " + cut[i].string() + ": " + cut[i].string() +
                       ": the file holds " + std::to_string(importtest::kCutLengths[i]) +
                       " bytes"),
              std::string::npos)
        << log;
  }
  db::Db().Release();
  const auto units = dbtest::ReadRows(path_, "SELECT * FROM Tabell1");
  // The unit stored beforehand plus the two from the whole files.
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0], before[0]);
}

// A stored file that is still in the folder afterwards (its deletion failed) is not handed over
// again in the same run: the passes end instead of storing it over and over.
TEST_F(TXTLagreTest, AutoImportHandsEachFileOverOnceARunThoughItStaysInTheFolder) {
  // The shell's event pump runs after each removal; it puts the file back as a failed
  // deletion would leave it, at most a few times so a fault cannot hang the test.
  struct StayingShell : dbtest::TestShell {
    void DoEvents() override {
      if (!dat.empty() && !stdfs::exists(dat) && restored < 5) {
        WriteDat(dat, MakeRecord({"00:AA:00:00:00:01", "PC01", "10.0.0.1"}));
        ++restored;
      }
    }
    stdfs::path dat;
    int restored = 0;
  } shell;
  // SetUp opened the database with shell_, so it is closed and opened again with the shell whose
  // event pump puts the file back.
  db::Db().Release();
  db::Db() = db::DbState();
  ASSERT_TRUE(db::OpenDatabase(path_, shell));
  shell.dat = dir_ / "A.DAT";
  WriteDat(shell.dat, MakeRecord({"00:AA:00:00:00:01", "PC01", "10.0.0.1"}));

  manager::DatImport import(shell, prog_);
  import.AutoImport(dir_.path());
  // One removal, one return. A second handover in the same run would have removed the file again
  // and made this 2.
  EXPECT_EQ(shell.restored, 1);
  EXPECT_TRUE(stdfs::exists(shell.dat));
  EXPECT_EQ(import.ImportErrorCount, 0);
  // A new run takes it again.
  import.AutoImport(dir_.path());
  EXPECT_EQ(shell.restored, 2);
  db::Db().Release();
  // Both runs stored the same MAC, so the second updated the unit instead of adding another.
  EXPECT_EQ(dbtest::ReadRows(path_, "SELECT * FROM Tabell1").size(), 1u);
}

TEST_F(TXTLagreTest, FailuresAreLoggedAndTheFiftyFirstEndsTheManager) {
  manager::DatImport import(shell_, prog_);
  const std::string bad = (dir_ / "BAD.DAT").string();
  // Four bytes are too few for a record, so each call fails alike and leaves the file in place for
  // the next.
  testsupport::WriteFile(bad, std::string("\x08\x00\xFF\x7F", 4));
  import.TXTLagre(bad);
  EXPECT_EQ(import.ImportErrorCount, 1);
  const std::string log = ErrorLog();
  EXPECT_NE(log.find(" Import-error: : 0:File kept: " + bad), std::string::npos) << log;
  EXPECT_TRUE(stdfs::exists(bad));

  // These 49 calls and the one above make 50 errors, the most that are taken without ending the
  // manager; the next call is the 51st.
  for (int i = 1; i < 50; ++i) import.TXTLagre(bad);
  EXPECT_EQ(import.ImportErrorCount, 50);
  EXPECT_EQ(shell_.endCalls, 0);
  import.TXTLagre(bad);
  EXPECT_EQ(shell_.endCalls, 1);
  ASSERT_EQ(shell_.prompt.asked().size(), 1u);
  EXPECT_EQ(shell_.prompt.asked()[0].text,
            "Several import-errors! Check " + (prog_ / "manager.err").string());
  EXPECT_EQ(shell_.prompt.asked()[0].style, 16);
  // The 51st is not logged: 50 lines.
  const std::string all = ErrorLog();
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 50);
}

}  // namespace
