// The find query, the unit picker's filters, the group entries and the add-and-change store
// over fixture databases.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/db/DbState.h"
#include "manager/software/GroupList.h"
#include "manager/units/AddUnit.h"
#include "manager/units/FindUnits.h"
#include "manager/units/GroupChoice.h"
#include "manager/units/GroupEditor.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/manager/units/UnitsFixture.h"

namespace {

using jet::Value;

// The rows are written before db_.Open(). Tests that need more rows close the database, add them
// and open it again, so that the recordsets are made afresh.
class findunits : public unitstest::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    db_.Add("Groups", {{{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G1}")}}});
    // The apostrophe tests the quoting in the query, and the blanks around X1 test the trimming of
    // the shown value.
    AddUnit(1, "PC42", Value::Text("PC"),
            {{"User", Value::Text("O'Brien")}, {"AssetTag", Value::Text(" X1 ")}});
    // Status 2 gives the "-warning" icon here, and ActiveState 0 on the next unit gives
    // "-inactive".
    AddUnit(2, "ws-01", Value::Text("PC"),
            {{"gGUID", Value::Text("{G1}")}, {"SystemStatus", Value::Long(2)}});
    AddUnit(3, "WX-02", Value::Text("Server"), {{"ActiveState", Value::Long(0)}});
    AddUnit(4, "aa", Value::Text("PC"));
    db_.Open();
  }
  // Flattens each hit to "key|text|image" and sorts the result, so the tests do not depend on the
  // order in which the query returns rows.
  std::vector<std::string> Texts(const std::string& column, const std::string& text,
                                 const std::string& group = "") {
    std::vector<std::string> out;
    for (const ui::TreeNode& n : units::FindHits(*db::Db().DB, column, text, group))
      out.push_back(n.key + "|" + n.text + "|" + n.image);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(findunits, QueryQuotesAndKeepsPatterns) {
  // The stars on both sides turn the text into a "contains" search, and each apostrophe is doubled
  // so that it does not end the literal. An empty group leaves the gGUID condition out.
  EXPECT_EQ(units::FindQuery("User", "o'b", ""),
            "SELECT * FROM Tabell1 WHERE [User] Like '*o''b*'");
  EXPECT_EQ(units::FindQuery("MAC", "x", "{G'1}"),
            "SELECT * FROM Tabell1 WHERE [gGUID] = '{G''1}' And [MAC] Like '*x*'");
}

TEST_F(findunits, FindsByPatternCaseAndGroup) {
  EXPECT_EQ(Texts("User", "o'b"), std::vector<std::string>{"1@dbID|PC42    (O'Brien)|workstation"});
  // Typed wildcards stay active; the case of letters is ignored.
  EXPECT_EQ(Texts("Datamaskinnavn", "w?-0*"),
            (std::vector<std::string>{"2@dbID|ws-01    (ws-01)|workstation-warning",
                                      "3@dbID|WX-02    (WX-02)|server-inactive"}));
  EXPECT_EQ(Texts("Datamaskinnavn", "pc4").size(), 1u);
  // The value shows trimmed in brackets.
  EXPECT_EQ(Texts("AssetTag", "X1"), std::vector<std::string>{"1@dbID|PC42    (X1)|workstation"});
  // WX-02 contains a w as well, but it is not in {G1}.
  EXPECT_EQ(Texts("Datamaskinnavn", "w", "{G1}"),
            std::vector<std::string>{"2@dbID|ws-01    (ws-01)|workstation-warning"});
  EXPECT_TRUE(Texts("Datamaskinnavn", "nothing").empty());
  jet::Status s;
  // The bracket inside the column name ends the [..] quoting too early, so the query fails. The
  // hits are empty just as when nothing matches; only the status tells the two apart.
  EXPECT_TRUE(units::FindHits(*db::Db().DB, "a]b", "x", "", &s).empty());
  EXPECT_FALSE(s.ok());
}

TEST_F(findunits, GroupEntriesKeepBothOfOneName) {
  db_.Close();
  db_.Add("Groups", {{{"Name", Value::Text("Oslo")}, {"gGUID", Value::Text("{G2}")}},
                     {{"Name", Value::Text("bergen")}, {"gGUID", Value::Text("{G3}")}}});
  db_.Open();
  const auto entries = units::GroupEntries(db::Db().rsGroups.get(), true);
  // Three groups plus an empty entry in front. Sorting ignores case: by plain bytes "Oslo" would
  // come before "bergen".
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].gGUID, "");
  EXPECT_EQ(entries[1].name, "bergen");
  EXPECT_EQ(entries[2].gGUID, "{G1}");
  EXPECT_EQ(entries[3].gGUID, "{G2}");
  std::string filter;
  EXPECT_TRUE(units::ChooseGroupEntry(db::Db().rsGroups.get(), entries[3], filter));
  EXPECT_EQ(filter, "{G2}");
  EXPECT_EQ(software::CurrentGroupName(), "Oslo");
  // Entry 3 was chosen, but the remembered choice is found again as the first entry named Oslo,
  // which is index 2. The filter still holds {G2}, so the two can point to different groups.
  EXPECT_EQ(units::RememberedGroupEntry(entries), std::optional<std::size_t>(2));
  // A group gone meanwhile leaves the choice as it was.
  EXPECT_FALSE(units::ChooseGroupEntry(db::Db().rsGroups.get(), {"x", "{gone}"}, filter));
  EXPECT_EQ(filter, "{G2}");
  // Choosing the empty entry clears the filter and the remembered name together.
  EXPECT_TRUE(units::ChooseGroupEntry(db::Db().rsGroups.get(), entries[0], filter));
  EXPECT_EQ(filter, "");
  EXPECT_EQ(software::CurrentGroupName(), "");
}

TEST_F(findunits, PickerFiltersAndHandsOver) {
  db_.Close();
  // These three probe the edges of the type filter: wrong case, null, and the word "Workstation",
  // which is not the stored code "PC". None of them may pass as a workstation.
  AddUnit(5, "lower", Value::Text("pc"));
  AddUnit(6, "none", Value());
  AddUnit(7, "ws", Value::Text("Workstation"), {{"gGUID", Value::Text("")}});
  db_.Open();
  const auto keys = [](const units::PickerFilter& f) {
    std::vector<std::string> k;
    for (const ui::ListRow& r : units::PickerRows(*db::Db().rsUnits, f)) k.push_back(r.key);
    return k;
  };
  EXPECT_EQ(keys({}).size(), 7u);
  EXPECT_EQ(keys({"Workstations", "", false}),
            (std::vector<std::string>{"1@dbID", "2@dbID", "4@dbID"}));
  // "Unknown" filters no type, like the empty entry.
  EXPECT_EQ(keys({"Unknown", "", false}), keys({}));
  EXPECT_EQ(keys({"", "{G1}", false}), std::vector<std::string>{"2@dbID"});
  // The flag asks for units without a group, which drops only unit 2; the empty text of unit 7
  // counts as no group. Together with a group key, as below, nothing can match, since the
  // conditions all have to hold.
  EXPECT_EQ(keys({"", "", true}).size(), 6u);
  EXPECT_TRUE(keys({"", "{G1}", true}).empty());

  const auto rows = units::PickerRows(*db::Db().rsUnits, {"", "", false});
  // The picked row is turned into a row for the group window, with two leading blanks in its text
  // and two columns beside it.
  const ui::ListRow member = units::MemberRowOfPicked(rows[0]);
  EXPECT_EQ(member.text, "  PC42");
  EXPECT_EQ(member.subItems.size(), 2u);
}

class addunit : public unitstest::UnitsTest {
 protected:
  // The boxes go by position: 0 is the name, 1 MaskinType and 2 Serienummer. Type item 0 stores
  // "PC", 10 is Unknown and -1 means that no type is chosen.
  units::UnitEntry Entry(const std::string& name, const std::string& serial, int type = 0) {
    units::UnitEntry e;
    e.typeItem = type;
    e.boxes = {name, "T", serial, "10.0.0.1", "u"};
    e.items = units::AttributeItems(db::Db().rsCustomDef.get(), {});
    return e;
  }
  // The seeded definitions; the first one named, the others without a name.
  void OpenCustomDef() {
    db_.Sql("UPDATE CustomDef SET Value = CASE ID WHEN 0 THEN 'Room' ELSE '' END");
    std::unique_ptr<jet::Recordset> r;
    ASSERT_TRUE(db::Db().DB->OpenRecordset("SELECT * FROM CustomDef", &r, jet::kOpenDynaset).ok());
    db::Db().rsCustomDef = std::move(r);
  }
  // Change mode on the unit of that uGUID, named "PC-01", serial "S", a workstation.
  static units::UnitEntry ChangeEntry(const std::string& uGUID,
                                      const std::vector<std::pair<int, std::string>>& searches) {
    units::UnitEntry e;
    e.changeMode = true;
    e.unitGUID = uGUID;
    e.typeItem = 0;
    e.boxes = {"PC-01", "", "S", "", ""};
    e.items = units::AttributeItems(db::Db().rsCustomDef.get(), searches);
    return e;
  }
  units::AddUnitResult Store(const units::UnitEntry& e) {
    db::DbState& s = db::Db();
    return units::StoreUnit(e, *s.DB, *s.rsUnits, s.rsGroups.get());
  }
};

TEST_F(addunit, AddsTheFirstUnitAndRefusesDuplicates) {
  db_.Open();
  auto r = Store(Entry("PC-01", "S1"));
  ASSERT_TRUE(r.status.ok()) << r.status.Description();
  EXPECT_EQ(r.message, 0);
  // The 38 characters are the braces around a GUID of 32 hex digits and 4 hyphens.
  EXPECT_EQ(db_.Sql("SELECT Datamaskinnavn, UnitType, UpdateStat, DiscoveryStat, length(uGUID) "
                    "FROM Tabell1"),
            "PC-01|PC|NEW|0|38");
  EXPECT_EQ(db_.Sql("SELECT uGUID FROM Tabell1"), r.uGUID);
  const std::string before = db_.Sql("SELECT * FROM Tabell1");
  struct Case {
    std::string name, serial;
    int type, message;
  };
  // 2703 refuses a name already in use and 2704 a serial number already in use, both without
  // regard to case. 2702 covers a missing name, serial number or type.
  for (const Case& c :
       {Case{"pc-01", "S2", 0, 2703}, Case{"other", "s1", 0, 2704}, Case{"", "S3", 0, 2702},
        Case{"x", "", 0, 2702}, Case{"x", "y", -1, 2702}}) {
    EXPECT_EQ(Store(Entry(c.name, c.serial, c.type)).message, c.message) << c.name;
  }
  EXPECT_EQ(db_.Sql("SELECT * FROM Tabell1"), before);
  // "Unknown" stores the empty text.
  ASSERT_TRUE(Store(Entry("o'neil", "S9", 10)).status.ok());
  // quote() shows the empty text as '' and a null as NULL, which a plain SELECT might not keep
  // apart.
  EXPECT_EQ(db_.Sql("SELECT quote(UnitType) FROM Tabell1 WHERE Datamaskinnavn='o''neil'"), "''");
}

TEST_F(addunit, ChangeModeWritesOnlyWhatChanged) {
  // The old date and "OLD" serve as markers: any write that touches the unit's row would replace
  // them.
  AddUnit(40000, "PC-01", Value::Text("PC"),
          {{"Datoversjon", Value::Text("1/2/2020")}, {"UpdateStat", Value::Text("OLD")}});
  AddUnit(2, "other", Value::Text("PC"));
  db_.Open();
  OpenCustomDef();
  units::UnitEntry e = ChangeEntry("{U-40000}", {{1, "Search"}});
  // rsUnits stands elsewhere: the unit is found by its uGUID.
  EXPECT_TRUE(db::Db().rsUnits->MoveFirst().ok());
  const std::string before = db_.Sql("SELECT * FROM Tabell1 ORDER BY ID");
  ASSERT_TRUE(Store(e).status.ok());
  EXPECT_EQ(db_.Sql("SELECT * FROM Tabell1 ORDER BY ID"), before);
  EXPECT_EQ(db_.Sql("SELECT COUNT(*) FROM CustomVal"), "0");

  // Only a custom value: only CustomVal.
  for (auto& item : e.items)
    if (item.kind == units::AttributeKind::kCustomValue || item.key == "UserValue1") {
      // The searched item UserValue1 is filled in as well, yet Tabell1 must stay as it was.
      item.value = "B12";
      item.entered = true;
    }
  ASSERT_TRUE(Store(e).status.ok());
  EXPECT_EQ(db_.Sql("SELECT * FROM Tabell1 ORDER BY ID"), before);
  // Definition 0 is stored in the column CustomValue0, in a row found by the unit's uGUID.
  EXPECT_EQ(db_.Sql("SELECT uGUID, CustomValue0 FROM CustomVal"), "{U-40000}|B12");

  e.boxChanged[1] = true;  // emptied: the stored MaskinType stays
  e.boxes[2] = "S2";
  // The flag marks a box as changed, not a comparison with the stored text. This first real change
  // to the unit also sets UpdateStat and the date; the date depends on the day of the run, so it
  // is only compared with the old one.
  e.boxChanged[2] = true;
  ASSERT_TRUE(Store(e).status.ok());
  EXPECT_EQ(db_.Sql("SELECT Serienummer, UpdateStat, Datoversjon <> '1/2/2020' FROM Tabell1 "
                    "WHERE ID=40000"),
            "S2|UPDATED|1");

  // Deleted meanwhile: nothing stored, the window is told.
  db_.Sql("DELETE FROM Tabell1 WHERE ID=40000");
  // Opening again gives a fresh rsUnits without the deleted row.
  db_.Close();
  db_.Open();
  EXPECT_TRUE(Store(e).unitGone);
}

TEST_F(addunit, AHeldLockStoresNothingHalf) {
  AddUnit(1, "PC-01", Value::Text("PC"));
  db_.Open();
  OpenCustomDef();
  units::UnitEntry e = ChangeEntry("{U-1}", {});
  e.typeItem = 1;
  e.typeChanged = true;
  // The comma keeps both assignments under the one if. With the new type, the entry now has
  // something to write to Tabell1 and to CustomVal, so a half-stored change would show in one of
  // them.
  for (auto& item : e.items)
    if (item.kind == units::AttributeKind::kCustomValue) item.value = "x", item.entered = true;
  const std::string before = db_.Sql("SELECT * FROM Tabell1") + db_.Sql("SELECT * FROM CustomVal");
  db::Db().WS->SetLockTimeout(50);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_.path().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock for a second connection: others can still read, but
  // their writes fail once the lock timeout has run out.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto r = Store(e);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(r.status.ok());
  EXPECT_EQ(db_.Sql("SELECT * FROM Tabell1") + db_.Sql("SELECT * FROM CustomVal"), before);
}

TEST(addunit_list, FieldItemsAndTypes) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  // Without a recordset of definitions the list still holds the unit's own fields and, at the end,
  // the searched items, whose key is built from their number: 3 gives "UserValue3".
  const auto items = units::AttributeItems(nullptr, {{3, "Antivirus"}});
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().key, "x204");
  EXPECT_EQ(items.front().column, "FulltNavn");
  for (const auto& item : items) {
    EXPECT_NE(item.key, "x201");
    EXPECT_NE(item.key, "x246");
  }
  EXPECT_EQ(items.back().key, "UserValue3");
  EXPECT_EQ(units::AddUnitTypeItem(Value::Text("PC")), 0);
  // The match is exact, so "pc" falls to Unknown, while a null type selects nothing.
  EXPECT_EQ(units::AddUnitTypeItem(Value::Text("pc")), 10);
  EXPECT_EQ(units::AddUnitTypeItem(Value()), -1);
  // This test has no fixture, so it clears the override itself; otherwise the language would carry
  // over into later tests of the same process.
  strings::SetLanguageOverride(std::nullopt);
}

}  // namespace
