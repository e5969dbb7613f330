#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/registry/Registry.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/Damage.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

class DbCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { reg::CloseRegistry(); }
  void TearDown() override { reg::CloseRegistry(); }
  int RunManager(const std::string& args, std::string* out = nullptr) {
    reg::CloseRegistry();
    int status = -1;
    const std::string o =
        // Bounded: a run that hangs is killed, and its status tells.
        testsupport::RunCommand("timeout -s KILL 120 " +
                                    (testsupport::BinaryDir() / "dist/manager/manager").string() +
                                    " " + args + " </dev/null 2>&1",
                                &status);
    if (out) *out = o;
    return status;
  }
  static std::string Version(const std::string& path) {
    const auto rows = dbtest::ReadRows(path, "SELECT * FROM Version");
    return rows.empty() ? "" : rows[0].at("DBVersion").ToText();
  }
  void Store(reg::HKey root, const std::string& key, const char* name, const std::string& v) {
    EXPECT_EQ(registry::CreateRegKey(key, root), 0);
    EXPECT_EQ(registry::SetRegValue(root, key, name, v, reg::kRegSz), 0);
  }

  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv temp_{"TEMP", dir_.path().c_str()};
  ScopedEnv display_{"DISPLAY", nullptr};
};

TEST_F(DbCheckTest, UpgradesTheLastFileAndTheImportDatabase) {
  const std::string last = (dir_ / "last.mdb").string();
  const std::string import = (dir_ / "import.mdb").string();
  dbtest::WriteFixture(last, 280);
  dbtest::WriteFixture(import, 300);
  Store(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager", "LastFile", last);
  Store(reg::kHkeyLocalMachine, "Software\\Zenvolta\\manager\\ImportServer", "DBFile", import);
  EXPECT_EQ(RunManager("/dbCheck"), 0);
  EXPECT_EQ(Version(last), "305");
  EXPECT_EQ(Version(import), "305");
  EXPECT_TRUE(dbtest::TableNames(import).size() > 0);
}

// No to the upgrade question of the first file ends the check: the import database (old
// enough to be upgraded without a question) is left as it was.
TEST_F(DbCheckTest, NoToTheFirstQuestionEndsTheCheck) {
  const std::string last = (dir_ / "last.mdb").string();
  const std::string import = (dir_ / "import.mdb").string();
  dbtest::WriteFixture(last, 200);
  dbtest::WriteFixture(import, 280);
  Store(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager", "LastFile", last);
  Store(reg::kHkeyLocalMachine, "Software\\Zenvolta\\manager\\ImportServer", "DBFile", import);
  std::string out;
  RunManager("/dbCheck", &out);  // nobody at the terminal: the question takes No
  EXPECT_EQ(Version(last), "200");
  EXPECT_EQ(Version(import), "280") << out;
  std::size_t asked = 0;
  for (std::size_t at = out.find("-> No"); at != std::string::npos; at = out.find("-> No", at + 1))
    ++asked;
  EXPECT_EQ(asked, 1u) << out;
}

TEST_F(DbCheckTest, WithoutSettingsItEndsAtOnce) {
  EXPECT_EQ(RunManager("/dbCheck"), 0);
  EXPECT_EQ(RunManager("x/dbCheckY"), 0);  // inside a longer argument
}

TEST_F(DbCheckTest, OtherCommandLinesNeedADisplay) {
  ScopedEnv wayland{"WAYLAND_DISPLAY", nullptr};
  ScopedEnv platform{"QT_QPA_PLATFORM", nullptr};
  for (const char* args : {"", "/DBCHECK", "/dbcheck"}) {
    std::string out;
    EXPECT_EQ(RunManager(args, &out), 1) << args;
    EXPECT_NE(out.find("needs a display"), std::string::npos) << args;
  }
}

// The window program offscreen, its boxes written to the prompt log.
TEST_F(DbCheckTest, MissingLastFileShowsTheBoxThenTheWindowAndEndsOnSigterm) {
  const std::string missing = (dir_ / "gone.mdb").string();
  const std::string log = (dir_ / "prompt.log").string();
  Store(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager", "LastFile", missing);
  Store(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager", "ProgFile", "X");
  reg::CloseRegistry();
  int status = -1;
  const std::string out = testsupport::RunCommand(
      "export QT_QPA_PLATFORM=offscreen ZENVOLTA_PROMPT_LOG='" + log + "' ZENVOLTA_SERVICES_DIR='" +
          (dir_ / "services").string() + "'; " +
          (testsupport::BinaryDir() / "dist/manager/manager").string() +
          " </dev/null >/dev/null 2>&1 & pid=$!; "
          "for i in $(seq 100); do grep -q 'File not found' '" +
          log +
          "' 2>/dev/null && break; sleep 0.1; done; sleep 0.5; kill -TERM $pid; wait $pid; "
          "echo code=$?",
      &status);
  EXPECT_NE(out.find("code=0"), std::string::npos) << out;
  std::string text;
  {
    std::ifstream in(log);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  EXPECT_NE(text.find("16\tZenvolta Lumitax Manager\tFile not found " + missing), std::string::npos)
      << text;
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager", "LastFile"),
            missing);
}

// ---- A database damaged as a disk damages it ----

struct DamageCase {
  const char* name;
  dbdamage::Kind kind;
  bool offersRepair;  // the check cannot read the file's tables
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) {
  return os << c.name;
}

class dbcheck_damaged : public DbCheckTest, public ::testing::WithParamInterface<DamageCase> {};

// The check over a damaged last file of the current version (and an old import database
// beside it): it ends by itself, not by a signal nor a hang, and leaves the damaged one as it
// was; a file it can read still lets the other be upgraded. A file it cannot read is offered
// the repair, which nobody is there to accept: that No ends the check, the other file as well.
TEST_P(dbcheck_damaged, EndsByItselfAndLeavesTheFile) {
  const DamageCase& c = GetParam();
  const std::string last = (dir_ / "last.mdb").string();
  const std::string import = (dir_ / "import.mdb").string();
  dbtest::WriteFixture(last, 0);
  dbdamage::FillUnitsGroupsMessages(last);
  ASSERT_TRUE(dbdamage::Damage(last, c.kind));
  dbtest::WriteFixture(import, 300);
  Store(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager", "LastFile", last);
  Store(reg::kHkeyLocalMachine, "Software\\Zenvolta\\manager\\ImportServer", "DBFile", import);
  const std::string before = testsupport::RunCommand("sha256sum < '" + last + "'");
  std::string out;
  const int status = RunManager("/dbCheck", &out);
  EXPECT_GE(status, 0) << out;
  EXPECT_LT(status, 128) << "ended by a signal: " << out;
  EXPECT_EQ(Version(import), c.offersRepair ? "300" : "305");
  EXPECT_EQ(testsupport::RunCommand("sha256sum < '" + last + "'"), before);
  EXPECT_EQ(out.find("Error reading database") != std::string::npos, c.offersRepair) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, dbcheck_damaged,
    ::testing::Values(DamageCase{"UnitLongText", dbdamage::Kind::kUnitLongText, false},
                      DamageCase{"MessageRow", dbdamage::Kind::kMessageRow, false},
                      DamageCase{"GroupRow", dbdamage::Kind::kGroupRow, false},
                      DamageCase{"CutShort", dbdamage::Kind::kCutShort, true}),
    [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// A database that cannot be brought up to date ends the check with 1: missing, damaged (the
// repair question gets No when nobody can answer) or held exclusively by another program.
// A file that fails to open does not keep the import database from its upgrade.
TEST_F(DbCheckTest, ADatabaseThatCannotBeCheckedEndsWithOne) {
  const std::string last = (dir_ / "last.mdb").string();
  const std::string import = (dir_ / "import.mdb").string();
  Store(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager", "LastFile", last);
  Store(reg::kHkeyLocalMachine, "Software\\Zenvolta\\manager\\ImportServer", "DBFile", import);
  enum Kind { kMissing, kDamaged, kHeld };
  for (const Kind kind : {kMissing, kDamaged, kHeld}) {
    SCOPED_TRACE(kind);
    stdfs::remove(last);
    stdfs::remove(import);
    dbtest::WriteFixture(import, 300);
    if (kind == kDamaged) testsupport::WriteFile(last, std::string(4096, 'x'));
    if (kind == kHeld) dbtest::WriteFixture(last, 300);
    std::string out;
    if (kind == kHeld) {
      dbtest::Child holder([&] {
        jet::Workspace ws;
        std::unique_ptr<jet::Database> db;
        return ws.OpenDatabase(last, &db, true).ok() && (db.release(), true);
      });
      ASSERT_TRUE(holder.ok());
      EXPECT_EQ(RunManager("/dbCheck", &out), 1) << out;
      EXPECT_NE(out.find("3051:"), std::string::npos) << out;
    } else {
      EXPECT_EQ(RunManager("/dbCheck", &out), 1) << out;
    }
    // The damaged file is left as it was; after a failed open the import database is upgraded.
    if (kind == kDamaged) {
      EXPECT_EQ(testsupport::ReadFile(last), std::string(4096, 'x'));
      EXPECT_EQ(Version(import), "300");
    } else {
      EXPECT_EQ(Version(import), "305");
    }
  }
  // Both current: 0.
  stdfs::remove(last);
  dbtest::WriteFixture(last, 305);
  EXPECT_EQ(RunManager("/dbCheck"), 0);
}

}  // namespace
