// The stale-unit commands on 5 000 units in a child process killed at several moments: the
// database stays sound and every unit is whole (old or new values) or gone with all its rows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "manager/units/StaleUnits.h"
#include "tests/manager/units/UnitsFixture.h"

namespace {

constexpr int kUnits = 5000;

class staleunits_kill : public unitstest::UnitsTest {
 protected:
  void Fill() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.path().c_str(), &db), SQLITE_OK);
    const std::string n = std::to_string(kUnits);
    const std::string sql =
        "BEGIN;"
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<" +
        n +
        ") INSERT INTO Tabell1 (ID, Datamaskinnavn, UnitType, uGUID, ActiveState, gGUID) "
        "SELECT i, 'pc-' || i, 'PC', '{K-' || i || '}', 1, '{OLD}' FROM k;"
        "INSERT INTO Messages (uGUID, Message) SELECT uGUID, 'a' FROM Tabell1;"
        "INSERT INTO Messages (uGUID, Message) SELECT uGUID, 'b' FROM Tabell1;"
        "INSERT INTO CustomVal (uGUID) SELECT uGUID FROM Tabell1;"
        "COMMIT;";
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_close(db);
  }

  // Runs the command in a child and kills it after that many milliseconds (or lets it end).
  void RunKilled(int command, int afterMs) {
    const pid_t pid = fork();
    if (pid == 0) {
      db_.Open();
      software::clsSWCache cache;
      unitstest::MemoryViews views;
      std::vector<std::string> keys;
      for (int i = 1; i <= kUnits; ++i) keys.push_back(Key(i));
      db::DbState& s = db::Db();
      const units::StaleTargets targets{
          {s.DB.get(), &s.rsUnits, &s.rsMessages, &s.rsCustomVal}, &cache, &views, nullptr};
      if (command == 0) units::DeleteUnits(keys, targets);
      if (command == 1) units::MoveUnitsToGroup(keys, "{NEW}", targets);
      if (command == 2) units::SetUnitsInactive(keys, targets);
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
  }

  void ExpectSound() {
    EXPECT_EQ(db_.Sql("PRAGMA integrity_check"), "ok");
    // Every unit still there has all its rows; nothing is left of a unit gone.
    EXPECT_EQ(db_.Sql("SELECT COUNT(*) FROM Tabell1 t WHERE "
                      "(SELECT COUNT(*) FROM Messages m WHERE m.uGUID = t.uGUID) <> 2 OR "
                      "(SELECT COUNT(*) FROM CustomVal c WHERE c.uGUID = t.uGUID) <> 1"),
              "0");
    EXPECT_EQ(db_.Sql("SELECT COUNT(*) FROM Messages WHERE uGUID NOT IN (SELECT uGUID FROM "
                      "Tabell1)"),
              "0");
    EXPECT_EQ(db_.Sql("SELECT COUNT(*) FROM CustomVal WHERE uGUID NOT IN (SELECT uGUID FROM "
                      "Tabell1)"),
              "0");
    EXPECT_EQ(db_.Sql("SELECT COUNT(*) FROM Tabell1 WHERE gGUID NOT IN ('{OLD}', '{NEW}') OR "
                      "ActiveState NOT IN (0, 1)"),
              "0");
    // One transaction: all moved or none, all set inactive or none.
    EXPECT_EQ(db_.Sql("SELECT COUNT(DISTINCT gGUID) <= 1 AND COUNT(DISTINCT ActiveState) <= 1 "
                      "FROM Tabell1"),
              "1");
  }
};

TEST_F(staleunits_kill, EveryUnitWholeOrGone) {
  Fill();
  ASSERT_FALSE(HasFatalFailure());
  for (int command : {2, 1, 0}) {
    for (int ms : {30, 150, 600}) {
      SCOPED_TRACE("command " + std::to_string(command) + " killed after " + std::to_string(ms));
      RunKilled(command, ms);
      ExpectSound();
    }
  }
}

}  // namespace
