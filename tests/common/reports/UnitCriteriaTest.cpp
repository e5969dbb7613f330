/*
 * Checks how the criteria of a unit report become a Where condition, by making the same selection
 * in two ways. Run builds the condition with BuildUnitCriteria, reads the rows through the engine
 * and passes each one's type to UnitTypeSelected; Sql sends a hand-written condition to SQLite on
 * the same file. Both return sets of IDs, so row order and wording do not matter. Criteria that
 * cannot be built come back as a refused text, and then no row is read. The last tests need no
 * database and compare the built text and the reading of whole numbers.
 */
#include "common/reports/UnitCriteria.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "tests/common/db/DbTestSupport.h"

namespace reports {
namespace {

using dbtest::Row;
using jet::Value;

// Units that tell the criteria apart; IDs count from 1 in this order.
std::vector<Row> Units() {
  // The type is passed as a Value and not as a string, because the first unit needs Null, which
  // differs from the empty text of the second.
  const auto unit = [](Value type, const char* name, const char* os, long mem, long cpu,
                       long active, const char* group, const char* user) {
    return Row{{"UnitType", type},       {"Datamaskinnavn", Value(name)},
               {"OS", Value(os)},        {"MemoryTotal", Value(mem)},
               {"CPUSpeed", Value(cpu)}, {"ActiveState", Value(active)},
               {"gGUID", Value(group)},  {"User", Value(user)}};
  };
  // Several values sit right at the limits used below: memory 512 and 513 around "> 512", and
  // speed 1500 for "> 1500". O'Brien and obrien differ by the quote alone.
  return {
      unit(Value(), "null", "Windows XP", 256, 800, 1, "{G1}", "a"),                         // 1
      unit(Value(""), "empty", "Windows Vista Business", 1024, 2000, 1, "{G2}", "O'Brien"),  // 2
      unit(Value("pc"), "lower", "Windows Server 2008", 512, 1000, 1, "{G1}", "obrien"),     // 3
      unit(Value("PC"), "ws1", "Windows XP Professional", 2048, 3000, 0, "{G1}",
           "x O'Brien y"),                                                                 // 4
      unit(Value("PC"), "ws2", "Windows 2008", 513, 1500, 1, "{G2}", "admin"),             // 5
      unit(Value("Server"), "srv", "Windows Server 2003", 4096, 2400, 1, "{G1}", "adm'"),  // 6
      unit(Value("Printer"), "prn", "", 0, 0, 1, "", "1 Or 1=1"),                          // 7
  };
}

// A condition carries its operator as text, so the number is converted here.
UnitCondition cond(const char* column, int op, const char* value) {
  return UnitCondition{column, std::to_string(op), value};
}

class unitquery_criteria : public ::testing::Test {
 protected:
  void SetUp() override {
    dbtest::WriteFixture(path_, 0);
    dbtest::AddRows(path_, "Tabell1", Units());
    // The fields are read from the table itself; the builder needs their types to tell text
    // columns from number columns.
    columns_ = dbtest::Table(path_, "Tabell1").Fields();
  }

  // The IDs the criteria select through the engine, refused text in *refused.
  std::set<long> Run(const UnitCriteria& c, std::string* refused = nullptr) {
    const BuiltCriteria built = BuildUnitCriteria(c, columns_);
    if (refused != nullptr) *refused = built.refused;
    std::set<long> ids;
    // The refused text has to be looked at before the Where text is used.
    if (!built.refused.empty()) return ids;
    // The Where text is not the whole selection: a row's type must also pass UnitTypeSelected
    // before its ID counts.
    for (const Row& r : dbtest::ReadRows(path_, "SELECT * FROM Tabell1 WHERE " + built.where))
      if (UnitTypeSelected(c, r.at("UnitType"))) ids.insert(r.at("ID").AsLong());
    return ids;
  }
  // The same by hand in SQLite's own SQL.
  std::set<long> Sql(const std::string& where) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::set<long> ids;
    const std::string sql = "SELECT ID FROM Tabell1 WHERE " + where;
    sqlite3_stmt* s = nullptr;
    // If the statement cannot be prepared, s stays null: the loop is skipped and sqlite3_finalize
    // accepts null. Finalizing comes before closing, since sqlite3_close refuses while a statement
    // is still open.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    while (s != nullptr && sqlite3_step(s) == SQLITE_ROW) ids.insert(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ids;
  }

  testsupport::TempDir dir_;
  std::string path_ = (dir_ / "units.mdb").string();
  std::vector<jet::Field> columns_;
};

TEST_F(unitquery_criteria, SameUnitsAsHandWrittenSql) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*set)(UnitCriteria&);
    std::string sql;
  };
  // The SQL side spells out what the criteria mean. For the 2008 server the number alone is
  // searched, which also finds the "Windows 2008" of unit 5, while 2003 is searched together with
  // the word Server.
  const Case cases[] = {
      {"none checked", [](UnitCriteria&) {}, "UnitType IS NOT NULL"},
      {"unknown", [](UnitCriteria& c) { c.unitTypes = std::vector<int>{1438}; },
       "UnitType = ''"},
      {"workstations", [](UnitCriteria& c) { c.unitTypes = std::vector<int>{1433}; },
       "UnitType = 'PC'"},
      {"two types",
       [](UnitCriteria& c) {
         c.unitTypes = std::vector<int>{1434, 1436};
       },
       "UnitType IN ('Server','Printer')"},
      {"contains O'Brien",
       [](UnitCriteria& c) {
         // The quote belongs to the search text, so unit 3 with obrien is left out.
         c.conditions = std::vector<UnitCondition>{cond("User", kContains, "O'Brien")};
       },
       "UnitType IS NOT NULL AND lower(User) LIKE '%o''brien%'"},
      {"start with",
       [](UnitCriteria& c) {
         c.conditions = std::vector<UnitCondition>{cond("User", kStartWith, "ADM")};
       },
       "UnitType IS NOT NULL AND lower(User) LIKE 'adm%'"},
      {"end with",
       [](UnitCriteria& c) {
         c.conditions = std::vector<UnitCondition>{cond("User", kEndWith, "'")};
       },
       "UnitType IS NOT NULL AND User LIKE '%'''"},
      {"not contains",
       [](UnitCriteria& c) {
         c.conditions = std::vector<UnitCondition>{cond("User", kNotContains, "brien")};
       },
       "UnitType IS NOT NULL AND lower(User) NOT LIKE '%brien%'"},
      {"text equal",
       [](UnitCriteria& c) {
         // The engine ignores case when it compares text, while = in SQLite does not, hence
         // lower() on the SQL side.
         c.conditions = std::vector<UnitCondition>{cond("Datamaskinnavn", kEqual, "WS1")};
       },
       "UnitType IS NOT NULL AND lower(Datamaskinnavn) = 'ws1'"},
      {"long greater",
       [](UnitCriteria& c) {
         // Units 2, 4 and 6 remain; unit 5 has exactly 1500 and stays out.
         c.conditions = std::vector<UnitCondition>{cond("CPUSpeed", kGreater, "1500")};
       },
       "UnitType IS NOT NULL AND CPUSpeed > 1500"},
      {"long not equal",
       [](UnitCriteria& c) {
         c.conditions = std::vector<UnitCondition>{cond("CPUSpeed", kNotEqual, "0")};
       },
       "UnitType IS NOT NULL AND CPUSpeed <> 0"},
      {"or joined",
       [](UnitCriteria& c) {
         // Units 5 and 7 are selected. Unit 1 is also slower than 900, but its type is Null.
         c.conditions = std::vector<UnitCondition>{cond("CPUSpeed", kLess, "900"),
                                                   cond("User", kEqual, "admin")};
         c.orJoined = true;
       },
       "UnitType IS NOT NULL AND (CPUSpeed < 900 OR User = 'admin')"},
      {"and joined",
       [](UnitCriteria& c) {
         c.conditions = std::vector<UnitCondition>{cond("CPUSpeed", kGreater, "900"),
                                                   cond("OS", kContains, "XP")};
       },
       "UnitType IS NOT NULL AND CPUSpeed > 900 AND OS LIKE '%XP%'"},
      {"inactive out", [](UnitCriteria& c) { c.excludeInactive = true; },
       "UnitType IS NOT NULL AND ActiveState <> 0"},
      {"memory",
       [](UnitCriteria& c) {
         c.memory = Criterion{">", "512"};
       },
       "UnitType IS NOT NULL AND MemoryTotal > 512"},
      {"memory half given",
       [](UnitCriteria& c) {
         // An operator without a value is ignored, not refused.
         c.memory = Criterion{">", ""};
       },
       "UnitType IS NOT NULL"},
      {"cpu",
       [](UnitCriteria& c) {
         c.cpu = Criterion{"=", "2400"};
       },
       "UnitType IS NOT NULL AND CPUSpeed = 2400"},
      {"server 2008", [](UnitCriteria& c) { c.os = "Windows Server 2008"; },
       "UnitType IS NOT NULL AND OS LIKE '%2008%'"},
      {"server 2003", [](UnitCriteria& c) { c.os = "Windows Server 2003"; },
       "UnitType IS NOT NULL AND OS LIKE '%Server 2003%'"},
      {"vista", [](UnitCriteria& c) { c.os = "Windows Vista"; },
       "UnitType IS NOT NULL AND OS LIKE '%Vista%'"},
      {"group",
       [](UnitCriteria& c) {
         // Group {G2} holds units 2 and 5, one with an empty type and one PC, and both types are
         // checked here.
         c.unitTypes = std::vector<int>{1433, 1438};
         c.groupGuid = "{G2}";
       },
       "gGUID = '{G2}' AND (UnitType IS NULL OR UnitType NOT IN ('Server','Printer'))"},
  };
  for (const Case& c : cases) {
    UnitCriteria criteria;
    c.set(criteria);
    EXPECT_EQ(Run(criteria), Sql(c.sql)) << c.what;
  }
  // The hand-written side itself: Null out, only "" unknown, "PC" a workstation.
  EXPECT_EQ(Sql(cases[0].sql), (std::set<long>{2, 3, 4, 5, 6, 7}));
  // The indexes follow the order of the table above, so a new case must not be put before the
  // fifth.
  EXPECT_EQ(Sql(cases[1].sql), (std::set<long>{2}));
  // Unit 3 has the type "pc" in lower case and is not counted: types are compared exactly, unlike
  // the text conditions.
  EXPECT_EQ(Sql(cases[2].sql), (std::set<long>{4, 5}));
  EXPECT_EQ(Sql(cases[4].sql), (std::set<long>{2, 4}));
}

TEST_F(unitquery_criteria, TamperedPartsRefusedBeforeAnyStatement) {
  struct Case {
    const char* what;
    void (*set)(UnitCriteria&);
    // For a bad column this is the column's name; for a bad operator or value it is the operator,
    // a space and the value.
    std::string refused;
  };
  const Case cases[] = {
      {"attribute",
       [](UnitCriteria& c) {
         c.conditions = std::vector<UnitCondition>{{"1) Or (1=1", "1710", "x"}};
       },
       "1) Or (1=1"},
      {"operator id",
       [](UnitCriteria& c) {
         c.conditions = std::vector<UnitCondition>{{"User", "200", "x"}};
       },
       "200 x"},
      {"empty operator",
       [](UnitCriteria& c) {
         // The empty operator leaves just the space and the value.
         c.conditions = std::vector<UnitCondition>{{"User", "", "x"}};
       },
       " x"},
      {"text operator on a number",
       [](UnitCriteria& c) {
         // 1709 is the "contains" operator, which is accepted for text columns but not for a
         // number column.
         c.conditions = std::vector<UnitCondition>{{"CPUSpeed", "1709", "5"}};
       },
       "1709 5"},
      {"long value",
       [](UnitCriteria& c) {
         c.conditions = std::vector<UnitCondition>{{"CPUSpeed", "1710", "1 Or 1=1"}};
       },
       "1710 1 Or 1=1"},
      {"bracketed name",
       [](UnitCriteria& c) {
         c.conditions = std::vector<UnitCondition>{{"Datoversjon] Or [ID", "1710", "1"}};
       },
       "Datoversjon] Or [ID"},
      {"memory text",
       [](UnitCriteria& c) {
         c.memory = Criterion{">", "512 MB"};
       },
       "> 512 MB"},
      {"memory operator",
       [](UnitCriteria& c) {
         c.memory = Criterion{">=", "512"};
       },
       ">= 512"},
      {"cpu text",
       [](UnitCriteria& c) {
         c.cpu = Criterion{"<", "fast"};
       },
       "< fast"},
      {"unit type",
       [](UnitCriteria& c) {
         // One unknown type refuses the whole criteria, even beside the valid 1433.
         c.unitTypes = std::vector<int>{1433, 9999};
       },
       "9999"},
  };
  for (const Case& c : cases) {
    std::string refused;
    UnitCriteria criteria;
    c.set(criteria);
    EXPECT_TRUE(Run(criteria, &refused).empty()) << c.what;
    // An empty set could also mean that no unit matched; the refused text tells the two apart.
    EXPECT_EQ(refused, c.refused) << c.what;
  }
}

TEST(unitquery_criteria_text, TextsOnlyAsQuotedLiterals) {
  // OS and gGUID are not listed, yet both conditions appear below: only the column names in
  // conditions are looked up here.
  const std::vector<jet::Field> columns = {jet::Field("UnitType", jet::kText),
                                           jet::Field("User", jet::kText),
                                           jet::Field("MemoryTotal", jet::kLong)};
  UnitCriteria c;
  c.unitTypes = {1433};
  // The column is found regardless of case and written as the table spells it, [User].
  c.conditions = {{"user", "1709", "a' Or ''='"}};
  // The number is read and written anew, so +0512 comes out as 512.
  c.memory = Criterion{"<", "+0512"};
  c.os = "X' Or 'a";
  c.groupGuid = "{G'}";
  // Each quote inside a text is doubled: a' Or ''=' becomes a'' Or ''''=''. The stars are the
  // engine's wildcards, where SQLite has the percent sign.
  EXPECT_EQ(BuildUnitCriteria(c, columns).where,
            "([UnitType] = 'PC') And ([User] Like '*a'' Or ''''=''*') And [MemoryTotal] < 512"
            " And [OS] Like '*X'' Or ''a*' And [gGUID] = '{G''}'");
}

TEST(unitquery_criteria_text, WholeNumbersOnly) {
  // The whole text must be digits after at most one sign. The upper limit is that of a 32-bit
  // number, so 2147483648 gives no value even where long is wider.
  const std::pair<const char*, std::optional<long>> cases[] = {
      {"512", 512},       {"-3", -3},     {"+7", 7},    {"2147483647", 2147483647L},
      {"2147483648", {}}, {"512 MB", {}}, {" 512", {}}, {"", {}},
      {"-", {}},          {"+", {}},      {"1e3", {}},  {"0x10", {}},
      {"1.5", {}},        {"+-1", {}},
  };
  for (const auto& [text, n] : cases) EXPECT_EQ(WholeNumber(text), n) << text;
}

}  // namespace
}  // namespace reports
