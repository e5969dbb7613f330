/*
 * Checks how import rules assign a unit to a group. The first tests call the operator comparison
 * and the rule parser directly, without a database. The fixture tests store rules and units in a
 * temporary database, apply the rules to the current unit row, and look at both the returned group
 * and the row on which the rules recordset was left. A unit must be current in its recordset
 * before the rules are applied. The last test goes through the global database state instead of
 * the fixture's own objects.
 */
#include "common/rules/ImportRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using jet::Value;
using rules::RuleMatches;

const std::string kSep = "\xC2\xA4";  // the rule's separator, U+00A4

// Gives, for example, "1709¤MAC¤a". The separator is two bytes in UTF-8, and nothing escapes it
// inside a value.
std::string RuleText(int op, const std::string& column, const std::string& value) {
  return std::to_string(op) + kSep + column + kSep + value;
}

// The test order is not the numeric order: 1714 comes right after 1709. The table below fixes that
// order together with the captions in both languages.
TEST(ImportRuleOperators, NumbersCaptionsAndTestOrder) {
  struct Op {
    int number;
    const char* english;
    const char* norwegian;
  } ops[] = {
      {1707, "Start with", "Starter med"},
      {1708, "End with", "Ender med"},
      {1709, "Contains", "Inneholder"},
      {1714, "Not contains", "Ikke inneholder"},
      {1710, "=", "="},
      {1711, "<", "<"},
      {1712, ">", ">"},
      {1713, "<>", "<>"},
  };
  ASSERT_EQ(std::size(rules::kOperatorTestOrder), std::size(ops));
  for (std::size_t i = 0; i < std::size(ops); ++i) {
    EXPECT_EQ(rules::kOperatorTestOrder[i], ops[i].number);
    EXPECT_EQ(strings::LoadResString(strings::kManager, ops[i].number, strings::Language::kEnglish),
              ops[i].english);
    EXPECT_EQ(
        strings::LoadResString(strings::kManager, ops[i].number, strings::Language::kNorwegian),
        ops[i].norwegian);
  }
}

TEST(ImportRuleOperators, TestsOfEveryOperator) {
  struct Case {
    int op;
    const char* column;
    const char* value;
    bool matches;
  } cases[] = {
      {1707, "10.1.2.3", "10.1.", true},
      {1707, "110.1.2.3", "10.1.", false},
      {1707, "SRV-01", "srv", true},
      {1707, "sr", "srv", false},
      {1707, "", "", true},
      {1707, "anything", "", true},
      {1708, "host.Example.COM", ".example.com", true},
      {1708, "com", ".com", false},
      {1708, "x", "", true},
      {1709, "Windows Server 2003", "SERVER", true},
      {1709, "Windows XP", "server", false},
      {1709, "anything", "", true},
      {1709, "", "", false},  // an empty column contains nothing, not even the empty text
      {1709, "", "a", false},
      {1714, "Windows XP", "server", true},
      {1714, "Windows Server", "server", false},
      {1714, "anything", "", false},
      {1714, "", "", true},
      {1710, "Windows XP", "windows xp", true},
      {1710, "Windows XP", "windows xp ", false},
      {1710, "ÆØÅ", "æøå", true},  // the code page's letters fold too
      {1713, "Windows XP", "WINDOWS XP", false},
      {1713, "Windows XP", "Windows 2000", true},
      // ">" and "<" on numbers compare their values.
      {1712, "2400", "1000", true},
      {1712, "1000", "900", true},
      {1712, "900", "1000", false},
      {1712, "1000", "1000", false},
      {1711, "10", "9", false},
      {1711, "999", "1000", true},
      {1711, "1.5", "1.25", false},
      {1712, " 1000 ", "-2e3", true},
      // Otherwise the texts by character code, after lower case.
      {1711, "alpha", "Beta", true},
      {1712, "Alpha", "beta", false},
      {1711, "10.1.2.3", "9.0.0.1", true},  // addresses are no numbers
      {1712, "1000MHz", "900", false},
      {1712, "abc", "", true},
      {1711, "", "a", true},
      // Not an operator.
      {1706, "a", "a", false},
      {1715, "a", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RuleMatches(c.op, c.column, c.value), c.matches)
        << c.op << " '" << c.column << "' '" << c.value << "'";
  }
}

TEST(ImportRuleText, SplitsIntoExactlyThreeParts) {
  rules::Rule r;
  ASSERT_TRUE(rules::ParseRule(RuleText(1709, "MAC", ""), &r));
  EXPECT_EQ(r.op, 1709);
  EXPECT_EQ(r.column, "MAC");
  EXPECT_EQ(r.value, "");
  ASSERT_TRUE(rules::ParseRule(RuleText(1707, "IPAdr", " 10.1. "), &r));
  EXPECT_EQ(r.value, " 10.1. ");  // kept as typed

  // These have too few or too many parts, an unknown, empty or malformed operator number, or a
  // wrong separator. In the last one the single byte A4 stands where the two UTF-8 bytes are
  // required.
  for (const std::string& bad :
       {std::string(), std::string("1709"), "1709" + kSep + "MAC",
        RuleText(1709, "MAC", "a" + kSep + "b"), RuleText(1706, "MAC", "a"),
        " 1709" + kSep + "MAC" + kSep + "a", "17o9" + kSep + "MAC" + kSep + "a",
        kSep + "MAC" + kSep + "a", std::string("1709|MAC|a"),
        std::string("1709\xA4"
                    "MAC\xA4"
                    "a")}) {
    EXPECT_FALSE(rules::ParseRule(bad, &r)) << bad;
  }
}

// A database of the current schema, or of one older than the rules table.
class ImportRulesTest : public ::testing::Test {
 protected:
  // Version 0 asks for the current schema; a test that needs an older one calls Make again with
  // its number.
  void SetUp() override { Make(0); }

  // The recordsets are let go before the database they were opened on. The counter gives each call
  // a new file name, so a second call in the same test does not meet the first file.
  void Make(int version) {
    units_.reset();
    rsImportRules_.reset();
    db_.reset();
    const std::string path = (dir_ / ("Lumitax" + std::to_string(++files_) + ".mdb")).string();
    dbtest::WriteFixture(path, version);
    ASSERT_TRUE(ws_.OpenDatabase(path, &db_).ok());
  }

  // The rule and group are taken as values, not strings, so that a test can store Null in either.
  // The order number is independent of the order in which rows are inserted.
  void AddRule(long order, const Value& rule, const Value& group, long onlyNew = 0) {
    std::unique_ptr<jet::Recordset> rs;
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM ImportRules", &rs, jet::kOpenDynaset).ok());
    ASSERT_TRUE(rs->AddNew().ok());
    ASSERT_TRUE(rs->SetValue("Order", Value::Long(order)).ok());
    ASSERT_TRUE(rs->SetValue("OnlyNewUnits", Value::Long(onlyNew)).ok());
    ASSERT_TRUE(rs->SetValue("Rule", rule).ok());
    ASSERT_TRUE(rs->SetValue("gGUID", group).ok());
    ASSERT_TRUE(rs->Update().ok());
  }

  // Stores a unit and leaves units_ on its row.
  void AddUnit(std::initializer_list<std::pair<const char*, Value>> values) {
    // This replaces the recordset of an earlier unit, so only the latest unit can be classified.
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &units_, jet::kOpenDynaset).ok());
    ASSERT_TRUE(units_->AddNew().ok());
    for (const auto& [name, v] : values) ASSERT_TRUE(units_->SetValue(name, v).ok());
    ASSERT_TRUE(units_->Update().ok());
    // After Update the added row is not sure to be the current one, so the recordset is moved to
    // it by its bookmark. The rules read their column values from the current row.
    ASSERT_TRUE(units_->SetBookmark(units_->LastModified()).ok());
  }

  // rsImportRules_ is handed over to be replaced by the recordset the call opens, which lets the
  // tests inspect where the search stopped.
  std::string Apply(bool newUnit) {
    return rules::ApplyImportRules(*db_, rsImportRules_, *units_, newUnit);
  }

  // Members are destroyed in reverse order of declaration. The recordsets therefore go first, then
  // the database and the workspace, and the directory with the files last. Keep this order when
  // adding members.
  testsupport::TempDir dir_;
  int files_ = 0;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
  std::unique_ptr<jet::Recordset> units_;
  std::shared_ptr<jet::Recordset> rsImportRules_;
};

// The rules are inserted as 2, 1, 3 to show that the Order column decides and not the order of
// insertion. The first unit matches all three and gets the group of order 1.
TEST_F(ImportRulesTest, TheLowestOrderThatMatchesDecides) {
  AddRule(2, RuleText(1707, "IPAdr", "10.1."), "{G-ADDRESS}");
  AddRule(1, RuleText(1709, "Datamaskinnavn", "srv"), "{G-NAME}");
  AddRule(3, RuleText(1710, "OS", "windows xp"), "{G-OS}");
  AddUnit({{"Datamaskinnavn", "SRV-01"}, {"IPAdr", "10.1.2.3"}, {"OS", "Windows XP"}});
  EXPECT_EQ(Apply(false), "{G-NAME}");
  ASSERT_NE(rsImportRules_, nullptr);
  // After a match the recordset stays on the matching rule, so its other columns can still be
  // read; without a match it ends at Eof.
  EXPECT_FALSE(rsImportRules_->Eof());
  EXPECT_EQ(rsImportRules_->ValueOrNull("gGUID").ToText(), "{G-NAME}");

  // This name has no "srv", so order 1 fails. Both the address and the system match, and the lower
  // order, 2, wins.
  AddUnit({{"Datamaskinnavn", "PC-7"}, {"IPAdr", "10.1.9.9"}, {"OS", "Windows XP"}});
  EXPECT_EQ(Apply(false), "{G-ADDRESS}");
  AddUnit({{"Datamaskinnavn", "PC-8"}, {"IPAdr", "192.168.0.8"}, {"OS", "WINDOWS XP"}});
  EXPECT_EQ(Apply(false), "{G-OS}");
  AddUnit({{"Datamaskinnavn", "PC-9"}, {"IPAdr", "192.168.0.9"}, {"OS", "Windows 7"}});
  EXPECT_EQ(Apply(false), "");
  EXPECT_TRUE(rsImportRules_->Eof());
}

TEST_F(ImportRulesTest, NumericGreaterOnALongColumn) {
  AddRule(1, RuleText(1712, "CPUSpeed", "900"), "{FAST}");
  // 1000 against "900" shows that the values are compared as numbers, since as text "1" sorts
  // below "9". A speed of 900 is equal and so not greater.
  for (auto [speed, group] : {std::pair{1000, "{FAST}"}, {2400, "{FAST}"}, {900, ""}, {850, ""}}) {
    AddUnit({{"Datamaskinnavn", "x"}, {"CPUSpeed", Value::Long(speed)}});
    EXPECT_EQ(Apply(true), group) << speed;
  }
}

TEST_F(ImportRulesTest, RulesThatCannotMatchLeaveTheDecisionToTheNext) {
  AddRule(1, RuleText(1709, "NoSuchColumn", ""), "{MISSING}");
  // MAC is Null in this unit, and a Null column matches nothing, not even "not contains". An empty
  // text would have matched this rule.
  AddRule(2, RuleText(1714, "MAC", "zz"), "{NULL-COLUMN}");
  AddRule(3, Value(), "{NULL-RULE}");
  AddRule(4, RuleText(1709, "OS", "a" + kSep + "b"), "{FOUR-PARTS}");
  AddRule(5, "1709" + kSep + "OS", "{TWO-PARTS}");
  AddRule(6, RuleText(1799, "OS", "win"), "{BAD-OPERATOR}");
  AddRule(7, RuleText(1707, "maskintype", "OPTI"), "{MODEL}");  // column case does not count
  AddUnit({{"OS", "Windows"}, {"MaskinType", "OptiPlex"}});     // MAC stays Null
  EXPECT_EQ(Apply(true), "{MODEL}");
}

// Both rules fit the unit. For a new unit the lower order wins; for a known one the rule flagged
// as new only is passed over and the next decides.
TEST_F(ImportRulesTest, RulesForNewUnitsOnly) {
  AddRule(1, RuleText(1709, "OS", "server"), "{NEW-SERVERS}", 1);
  AddRule(2, RuleText(1709, "OS", "server"), "{SERVERS}", 0);
  AddUnit({{"OS", "Windows Server 2003"}});
  EXPECT_EQ(Apply(true), "{NEW-SERVERS}");
  EXPECT_EQ(Apply(false), "{SERVERS}");
}

TEST_F(ImportRulesTest, AnEmptyValueContainedInEveryNonEmptyColumn) {
  AddRule(1, RuleText(1709, "MAC", ""), "{HAS-MAC}");
  AddUnit({{"MAC", "00:11:22:33:44:55"}});
  EXPECT_EQ(Apply(false), "{HAS-MAC}");
  // The column now holds an empty text, and "contains" finds nothing in an empty column, even when
  // the value sought is empty too.
  AddUnit({{"MAC", ""}});
  EXPECT_EQ(Apply(false), "");
}

TEST_F(ImportRulesTest, AMatchWithANullGroupEndsTheSearchEmpty) {
  AddRule(1, RuleText(1710, "OS", "linux"), Value());
  AddRule(2, RuleText(1709, "OS", "lin"), "{LATER}");
  AddUnit({{"OS", "Linux"}});
  // The first rule matches and ends the search, so the second, which would also match, is not
  // reached. The empty result looks the same as no match; the recordset not being at Eof tells
  // them apart.
  EXPECT_EQ(Apply(false), "");
  EXPECT_FALSE(rsImportRules_->Eof()) << "left on the rule that matched";
}

TEST_F(ImportRulesTest, TheRowBeingAddedIsClassified) {
  AddRule(1, RuleText(1708, "Datamaskinnavn", "-dc"), "{DC}");
  // The row is left pending, with no Update, so the values have to come from the edit buffer. A
  // call that saved or cancelled the row would change the edit mode checked below.
  ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &units_, jet::kOpenDynaset).ok());
  ASSERT_TRUE(units_->AddNew().ok());
  ASSERT_TRUE(units_->SetValue("Datamaskinnavn", "OSLO-DC").ok());
  EXPECT_EQ(Apply(true), "{DC}");
  EXPECT_EQ(units_->EditMode(), jet::kEditAdd) << "the caller's row is left as it was";
}

TEST_F(ImportRulesTest, NoRulesOrNoRulesTable) {
  // Schema 303 has no ImportRules table, so opening it fails. The result is empty and the null
  // pointer is left alone, while an existing but empty table gives a recordset at Eof.
  Make(303);
  AddUnit({{"OS", "Windows"}});
  EXPECT_EQ(Apply(true), "");
  EXPECT_EQ(rsImportRules_, nullptr) << "kept as it was when the table cannot be opened";
  Make(0);
  AddUnit({{"OS", "Windows"}});
  EXPECT_EQ(Apply(true), "");
  ASSERT_NE(rsImportRules_, nullptr);
  EXPECT_TRUE(rsImportRules_->Eof());
}

TEST_F(ImportRulesTest, EveryCallReadsTheRulesAfresh) {
  AddUnit({{"OS", "Windows"}});
  EXPECT_EQ(Apply(false), "");
  // Holding on to the first recordset keeps its address in use, so the later check for a different
  // pointer cannot be fooled by memory being reused.
  const std::shared_ptr<jet::Recordset> first = rsImportRules_;
  AddRule(1, RuleText(1707, "OS", "win"), "{WIN}");
  EXPECT_EQ(Apply(false), "{WIN}");
  EXPECT_NE(rsImportRules_, first);
}

TEST_F(ImportRulesTest, TheManagerUsesItsOpenDatabaseAndGlobalRules) {
  AddRule(1, RuleText(1709, "OS", "win"), "{WIN}");
  AddUnit({{"OS", "Windows"}});
  db::DbState& state = db::Db();
  // Without an open database the overload that takes just the unit and the flag gives an empty
  // group rather than failing.
  EXPECT_EQ(rules::ApplyImportRules(*units_, false), "") << "no database open";

  // Ownership moves to the global state, while units_ is still open on that same database.
  state.DB = std::move(db_);
  EXPECT_EQ(rules::ApplyImportRules(*units_, false), "{WIN}");
  ASSERT_NE(state.rsImportRules, nullptr);
  EXPECT_EQ(state.rsImportRules->ValueOrNull("gGUID").ToText(), "{WIN}");
  // units_ was opened on the database that the state now owns, so it is let go before the state is
  // released.
  units_.reset();
  state.Release();
}

}  // namespace
