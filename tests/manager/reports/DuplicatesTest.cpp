/*
 * Checks which units FindDuplicates reports when they share a name or a serial number, and with
 * what key, text, icon and order. Each test writes rows into a fixture database, opens it into the
 * shared state, and only then runs the search on that state. Small hand-made tables fix the exact
 * rules, and a table of two thousand rows is compared with a query that SQLite answers on the same
 * file.
 */
#include "manager/reports/Duplicates.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "common/db/DbState.h"
#include "tests/common/db/DbTestSupport.h"

namespace reports {
namespace {

using dbtest::Row;
using jet::Value;

// Name and serial are Values rather than strings so that a case can leave them null. The defaults
// give an active unit with the icon "workstation-ok".
Row Unit(Value name, Value serial, const char* type = "PC", std::int32_t status = 1,
         std::int32_t active = 1) {
  return Row{{"Datamaskinnavn", std::move(name)},
             {"Serienummer", std::move(serial)},
             {"UnitType", Value(type)},
             {"SystemStatus", Value(status)},
             {"ActiveState", Value(active)}};
}

class duplicates : public ::testing::Test {
 protected:
  void Write(const std::vector<Row>& units) {
    dbtest::WriteFixture(path_, 0);
    dbtest::AddRows(path_, "Tabell1", units);
    state_.DB = std::shared_ptr<jet::Database>(dbtest::Open(path_).release());
  }
  // Flattens the result into one string, so that order, key, text and icon are compared together.
  std::string Nodes() {
    std::string out;
    for (const ResultNode& n : FindDuplicates(state_))
      out += "[" + n.key + " " + n.text + " " + n.image + "]";
    return out;
  }
  testsupport::TempDir dir_;
  std::string path_ = (dir_ / "units.mdb").string();
  db::DbState state_;
};

TEST_F(duplicates, ReasonsAndOrder) {
  struct Case {
    const char* what;
    std::vector<Row> units;
    std::string nodes;
  };
  // Keys carry the row number, from 1. Case is ignored and the text takes the later spelling. In
  // "both reasons", units 1 and 3 share the name n; units 2 and 3 share serial B, but 3 is already
  // listed, so only 2 is added. A unit without a serial is left out even when its name repeats,
  // and inactive wins over status in the icon.
  const Case cases[] = {
      {"same name, other serials",
       {Unit("ws", "S1"), Unit("WS", "S2", "Server", 3)},
       "[1@dbID WS workstation-ok][2@dbID WS server-failure]"},
      {"same serial, other names",
       {Unit("a", "X9"), Unit("b", "x9", "Printer", 2)},
       "[1@dbID (Snr:x9) workstation-ok][2@dbID (Snr:x9) printer-warning]"},
      {"three of one serial: three nodes",
       {Unit("a", "S"), Unit("b", "S"), Unit("c", "S", "PC", 1, 0)},
       "[1@dbID (Snr:S) workstation-ok][2@dbID (Snr:S) workstation-ok]"
       "[3@dbID (Snr:S) workstation-inactive]"},
      {"both reasons: once, by name",
       {Unit("n", "A"), Unit("m", "B"), Unit("n", "B")},
       "[1@dbID n workstation-ok][3@dbID n workstation-ok][2@dbID (Snr:B) workstation-ok]"},
      {"no serial, blank serial: no part",
       {Unit("n", Value()), Unit("n", "  "), Unit("n", ""), Unit("n", "S")},
       ""},
      {"blanks at the ends count", {Unit("a", "S1"), Unit("b", " S1"), Unit("c", "S1 ")}, ""},
      {"no names: serial only",
       {Unit(Value(), "S"), Unit("", "T"), Unit("", "U"), Unit(Value(), "s")},
       "[1@dbID (Snr:s) workstation-ok][4@dbID (Snr:s) workstation-ok]"},
      {"no duplicates", {Unit("a", "1"), Unit("b", "2")}, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path_);
    Write(c.units);
    EXPECT_EQ(Nodes(), c.nodes) << c.what;
    // Drops the open database before the next round deletes and rewrites its file.
    state_ = db::DbState();
  }
}

// The search leaves its recordset open for later use, read to the end.
TEST_F(duplicates, LeavesTheWholeTableInRsUnits2) {
  Write({Unit("a", "1"), Unit("a", "2")});
  FindDuplicates(state_);
  ASSERT_TRUE(state_.rsUnits2);
  EXPECT_TRUE(state_.rsUnits2->Eof());
  EXPECT_EQ(state_.rsUnits2->RecordCount(), 2);
}

TEST_F(duplicates, PlantedAmongTwoThousandAsSqliteGroupsThem) {
  std::vector<Row> units;
  for (int i = 0; i < 2000; ++i) {
    // Every 97th row shares one of five names; odd rows get them in capitals below, so row 97 is
    // "DUP2" and row 194 "Dup4".
    const std::string name = i % 97 == 0 ? "Dup" + std::to_string(i % 5) : "pc" + std::to_string(i);
    std::string serial = i % 131 == 0 ? "sn" + std::to_string(i % 3) : "SN" + std::to_string(i);
    if (i % 263 == 0) serial = "SN" + std::to_string(i % 2);
    // Comes last and so overrides the planted serials: row 0 ends with an empty serial and must
    // not be reported.
    if (i % 89 == 0) serial = i % 2 ? " " : "";
    units.push_back(
        Unit(Value(i % 97 == 0 && i % 2 ? "DUP" + std::to_string(i % 5) : name), Value(serial)));
  }
  Write(units);
  // Sets, because only membership is compared here; ReasonsAndOrder covers the order.
  std::set<std::string> keys;
  for (const ResultNode& n : FindDuplicates(state_)) keys.insert(n.key);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // States the same rules in SQL: rows with a blank serial are dropped first, then equal names or
  // serials are grouped without regard to case. lower() folds ASCII only, which is enough for
  // these values.
  const char* sql =
      "WITH u AS (SELECT * FROM Tabell1 WHERE Serienummer IS NOT NULL AND trim(Serienummer) <> '')"
      " SELECT ID FROM u WHERE Datamaskinnavn <> '' AND lower(Datamaskinnavn) IN (SELECT "
      "lower(Datamaskinnavn) FROM u GROUP BY lower(Datamaskinnavn) HAVING count(*) > 1)"
      " OR lower(Serienummer) IN (SELECT lower(Serienummer) FROM u GROUP BY lower(Serienummer)"
      " HAVING count(*) > 1)";
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::set<std::string> expected;
  while (sqlite3_step(s) == SQLITE_ROW)
    expected.insert(std::to_string(sqlite3_column_int64(s, 0)) + "@dbID");
  // The statement must be finalized first, or sqlite3_close refuses to close.
  sqlite3_finalize(s);
  sqlite3_close(db);
  // Guards against two empty sets agreeing with each other.
  EXPECT_GT(expected.size(), 20u);
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace reports
