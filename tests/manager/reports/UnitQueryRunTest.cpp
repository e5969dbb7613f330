/*
 * Runs unit queries against a temporary database with three units and checks the rows, the
 * refusals and the SQL that gets prepared. A query takes the shared database state, the criteria
 * and the columns, and returns its rows while leaving recordsets behind in that state, so the
 * tests look at both. Two text helpers, for the title count and the search cell, are tested
 * without a database.
 */
#include "manager/reports/UnitQueryRun.h"

#include <gtest/gtest.h>

#include "common/db/DbState.h"
#include "platform/jet/Connection.h"
#include "tests/common/db/DbTestSupport.h"

namespace reports {
namespace {

using dbtest::Row;
using jet::Value;

class unitquery_run : public ::testing::Test {
 protected:
  // The units differ on purpose: the second has no name and no CustomVal row, the third is
  // inactive, and the first has two CustomVal rows whose uGUIDs differ only in case.
  void SetUp() override {
    dbtest::WriteFixture(path_, 0);
    dbtest::AddRows(path_, "Tabell1",
                    {
                        Row{{"Datamaskinnavn", Value("alpha")},
                            {"UnitType", Value("PC")},
                            {"uGUID", Value("{U1}")},
                            {"UserValue1", Value("Name|42")},
                            {"OS", Value(";Windows XP")},
                            {"SystemStatus", Value(std::int32_t{1})}},
                        Row{{"UnitType", Value("PC")},
                            {"uGUID", Value("{U2}")},
                            {"UserValue1", Value("a|b|c")},
                            {"OS", Value("Vista")}},
                        Row{{"Datamaskinnavn", Value("srv")},
                            {"UnitType", Value("Server")},
                            {"uGUID", Value("{U3}")},
                            {"ActiveState", Value(std::int32_t{0})},
                            {"UserValue1", Value("x")}},
                    });
    dbtest::AddRows(path_, "CustomVal",
                    {Row{{"uGUID", Value("{u1}")}, {"CustomValue3", Value("cv3")}},
                     Row{{"uGUID", Value("{U1}")}, {"CustomValue3", Value("second")}},
                     Row{{"uGUID", Value("{U3}")}, {"CustomValue3", Value(";s3")}}});
    state_.DatabasePath = path_;
    // The database is released from the owner that Open returns, so state_.DB alone controls its
    // lifetime.
    state_.DB = std::shared_ptr<jet::Database>(dbtest::Open(path_).release());
  }
  // Flattens a result to one string, so a single comparison covers row order, key, text, icon and
  // cells. The Name column arrives as row.text, and the other columns follow as cells after a bar.
  std::string Rows(const QueryResult& r) {
    std::string out;
    for (const QueryRow& row : r.rows) {
      out += "[" + row.key + " " + row.text + " " + row.icon;
      for (const std::string& c : row.cells) out += "|" + c;
      out += "]";
    }
    return out;
  }
  testsupport::TempDir dir_;
  std::string path_ = (dir_ / "units.mdb").string();
  db::DbState state_;
  // The second value tells a column where to read: "UserValue1" is the field behind Search, and
  // "3" leads to CustomValue3.
  const std::vector<QueryColumn> columns_ = {
      {"Name", ""}, {"OS", ""}, {"Search", "UserValue1"}, {"Custom", "3"}};
};

TEST_F(unitquery_run, CellsByColumnKind) {
  const QueryResult r = RunUnitQuery(state_, UnitCriteria(), columns_);
  EXPECT_TRUE(r.status.ok()) << r.status.Description();
  // "Name|42" gives 42, ";" dropped, the custom values of the first row of a uGUID without
  // case, none for a unit without a row, a search value of three parts empty.
  EXPECT_EQ(Rows(r),
            "[1@dbID alpha workstation-ok|Windows XP|42|cv3][2@dbID  workstation|Vista||]"
            "[3@dbID srv server-inactive|||s3]");
  ASSERT_TRUE(state_.rsUnits2);
  EXPECT_EQ(state_.rsUnits2->RecordCount(), 3);
}

// The lower-case "xp" has to match inside ";Windows XP", which leaves unit 1 alone. Although the
// result has one row, the recordset kept in the state must still span all three units.
TEST_F(unitquery_run, CriteriaNarrowAndRsUnits2EndsWhole) {
  UnitCriteria c;
  c.unitTypes = {1433};
  c.excludeInactive = true;
  c.conditions = {{"OS", "1709", "xp"}};
  const QueryResult r = RunUnitQuery(state_, c, {{"Name", ""}});
  EXPECT_EQ(Rows(r), "[1@dbID alpha workstation-ok]");
  EXPECT_EQ(state_.rsUnits2->RecordCount(), 3);
}

// The condition's field name would close a bracket and add its own SQL, so the query is refused,
// the name is reported back and neither recordset is opened.
TEST_F(unitquery_run, RefusedOrNoDatabaseOpensNothing) {
  UnitCriteria tampered;
  tampered.conditions = {{"1) Or (1=1", "1710", "1"}};
  QueryResult r = RunUnitQuery(state_, tampered, columns_);
  EXPECT_EQ(r.refused, "1) Or (1=1");
  EXPECT_TRUE(r.rows.empty());
  EXPECT_FALSE(state_.rsUnits2);
  EXPECT_FALSE(state_.rsCustomVal);

  // state_.DB is still set here, so the empty path alone makes this the case without a database.
  // It yields no rows but is not an error.
  state_.DatabasePath.clear();
  r = RunUnitQuery(state_, UnitCriteria(), columns_);
  EXPECT_TRUE(r.rows.empty());
  EXPECT_TRUE(r.status.ok());
  EXPECT_FALSE(state_.rsUnits2);
}

// A function-level static lets the trace lambda reach the list without a capture. It outlives a
// test, so it is cleared before use.
std::vector<std::string>& Prepared() {
  static std::vector<std::string> sql;
  return sql;
}

TEST_F(unitquery_run, TypedTextsOnlyAsParameters) {
  UnitCriteria c;
  c.conditions = {{"User", "1709", "O'Brien"}, {"Datamaskinnavn", "1710", "alpha"}};
  c.os = "Windows XP";
  c.groupGuid = "{G-77}";
  c.memory = Criterion{">", "512"};
  Prepared().clear();
  // The trace stays on for both queries and is removed before the checks, so later statements are
  // not recorded.
  jet::detail::SetPrepareTrace([](const std::string& sql) { Prepared().push_back(sql); });
  const QueryResult r = RunUnitQuery(state_, c, columns_);
  UnitCriteria tampered;
  tampered.conditions = {{"User", "200", "x"}};
  // Statements from this index on belong to the refused query.
  const std::size_t before = Prepared().size();
  const QueryResult refused = RunUnitQuery(state_, tampered, columns_);
  jet::detail::SetPrepareTrace(nullptr);
  EXPECT_TRUE(r.status.ok()) << r.status.Description();
  EXPECT_EQ(refused.refused, "200 x");
  // Refused: the table's columns read, no statement over its rows.
  for (std::size_t i = before; i < Prepared().size(); ++i)
    EXPECT_EQ(Prepared()[i].find("Tabell1\""), std::string::npos) << Prepared()[i];
  // The search for typed texts would also pass on an empty list. Seeing MemoryTotal, which the
  // memory criterion brings in, proves the real query was recorded.
  bool sawQuery = false;
  for (const std::string& sql : Prepared()) {
    sawQuery |= sql.find("MemoryTotal") != std::string::npos;
    // Fragments are searched instead of whole values: "Brien" is found even if the quote in
    // O'Brien had been doubled or escaped.
    for (const char* typed : {"Brien", "alpha", "XP", "G-77"})
      EXPECT_EQ(sql.find(typed), std::string::npos) << sql;
  }
  EXPECT_TRUE(sawQuery);
}

// Only a final space plus digits in brackets counts as an old count and is replaced. "Report(3)"
// lacks the space and "Report ()" the digits, so both keep their ending and get the new count
// appended.
TEST(unitquery_run_text, TitleAndSearchCells) {
  const std::pair<const char*, const char*> titles[] = {
      {"Unit report", "Unit report (12)"},
      {"Unit report (3)", "Unit report (12)"},
      {"Report (old) x", "Report (old) x (12)"},
      {"Report (old)", "Report (old) (12)"},
      {"Report ()", "Report () (12)"},
      {"Report(3)", "Report(3) (12)"},
      {"", " (12)"},
  };
  for (const auto& [title, expected] : titles) EXPECT_EQ(TitleWithCount(title, 12), expected);
  // Applying the count twice must not stack it, so a title can be refreshed after each run.
  EXPECT_EQ(TitleWithCount(TitleWithCount("Unit report", 12), 12), "Unit report (12)");
  // A cell is filled only when the stored text has exactly two parts, and then with the second:
  // "|v" gives "v", while "x" with one part and "a|b|c" with three give nothing.
  const std::pair<const char*, const char*> cells[] = {
      {"Name|42", "42"}, {"a|b|c", ""}, {"x", ""}, {"|", ""}, {"n|", ""}, {"|v", "v"}};
  for (const auto& [stored, cell] : cells) EXPECT_EQ(CustomSearchCell(stored), cell) << stored;
}

}  // namespace
}  // namespace reports
