/*
 * Checks which units count as stale under a day limit, and what setting units inactive, moving
 * them to a group and deleting them does to the tables, the tree, the list and the cache. A
 * command test usually stores rows, opens the database, seeds the in-memory views and then runs a
 * command through Targets(). Stored results are read back with SQL rather than through the
 * recordsets the command used, and the views are compared with what was seeded. Commands work from
 * the last key to the first, which decides the order of the changed IDs and of moved nodes. The
 * later tests cover large moves, a units table with a damaged page, and the real clock.
 */
#include "manager/units/StaleUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "common/text/Locale.h"
#include "manager/units/GroupMove.h"
#include "platform/jet/Recordset.h"
#include "tests/common/db/Damage.h"
#include "tests/manager/units/UnitsFixture.h"

namespace {

using jet::Value;

using unitstest::DaysBack;
using unitstest::Today;

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::string> Keys(const std::vector<ui::ListRow>& rows) {
  std::vector<std::string> out;
  for (const ui::ListRow& r : rows) out.push_back(r.key);
  return out;
}

// A caption in the current language is turned into the type stored in the database. "Unknown" and
// a text that is no caption both give the empty type, so the result alone does not tell them
// apart.
TEST(staleunits, TypeCaptionsAndDayLimit) {
  strings::SetLanguageOverride(strings::Language::kEnglish);
  EXPECT_EQ(units::StaleUnitType("Workstations"), "PC");
  EXPECT_EQ(units::StaleUnitType("GPS"), "GPS");
  EXPECT_EQ(units::StaleUnitType("Unknown"), "");
  EXPECT_EQ(units::StaleUnitType("Nothing"), "");
  ASSERT_EQ(units::StaleTypeCaptions().size(), 11u);
  EXPECT_EQ(units::StaleTypeCaptions(),
            (std::vector<int>{1434, 1433, 1440, 1447, 1436, 1437, 1455, 1456, 1457, 1466, 1438}));
  EXPECT_EQ(units::StaleTypeCaptions().back(), 1438);
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  // The caption is read from the resources in Norwegian, yet the stored type stays "Server":
  // stored types do not follow the language.
  EXPECT_EQ(units::StaleUnitType(strings::LoadResString("manager", 1434)), "Server");
  // A plain TEST has no TearDown to do this, and the override would otherwise reach the tests that
  // run after it.
  strings::SetLanguageOverride(std::nullopt);
}

class staleunits_db : public unitstest::UnitsTest {
 protected:
  // Takes the database pointer as it is at the call, so call it after db_.Open() and build it anew
  // for each command. The recordsets are passed by the address of their holders in the shared
  // state, while the cache and views belong to the fixture.
  units::StaleTargets Targets() {
    db::DbState& s = db::Db();
    return {{s.DB.get(), &s.rsUnits, &s.rsMessages, &s.rsCustomVal}, &cache_, &views_, &list_};
  }
  // The day is passed in, so the limit is counted from the same Today() the tests use and not from
  // a second reading of the clock.
  std::vector<ui::ListRow> List(units::StaleCriteria c) {
    return units::ListStaleUnits(*db::Db().rsUnits, c, Today());
  }
  software::clsSWCache cache_;
  unitstest::MemoryViews views_;
  ui::MemoryList list_;
};

// The limit is strict: with 90 days, a unit dated 91 days back is listed and one dated 90 days
// back is not. The rows hold both date formats, and dates that are empty, Null or unreadable,
// which stay out under every limit tried here.
TEST_F(staleunits_db, ListsUnitsOlderThanTheLimit) {
  db_.Add("Groups", {{{"Name", Value::Text("O'Brien's")}, {"gGUID", Value::Text("{G1}")}}});
  AddUnit(1, "d91us", Value::Text("PC"), {{"Datoversjon", Value::Text(DaysBack(91, "us"))}});
  AddUnit(2, "d90us", Value::Text("PC"), {{"Datoversjon", Value::Text(DaysBack(90, "us"))}});
  // The late time of day must not bring this unit under the limit; only whole days count.
  AddUnit(3, "d91no", Value::Text("PC"),
          {{"Datoversjon", Value::Text(DaysBack(91, "no", " 23:59:59"))}});
  AddUnit(4, "d90no", Value::Text("PC"), {{"Datoversjon", Value::Text(DaysBack(90, "no"))}});
  AddUnit(5, "empty", Value::Text("PC"), {{"Datoversjon", Value::Text("")}});
  AddUnit(6, "null", Value::Text("PC"));
  AddUnit(7, "abc", Value::Text("PC"), {{"Datoversjon", Value::Text("abc")}});
  AddUnit(8, "inactive", Value::Text("PC"),
          {{"Datoversjon", Value::Text(DaysBack(200, "us"))}, {"ActiveState", Value::Long(0)}});
  AddUnit(9, "grouped", Value::Text("PC"),
          {{"Datoversjon", Value::Text(DaysBack(100, "us"))},
           {"gGUID", Value::Text("{G1}")},
           {"MaskinType", Value::Text("T1")},
           {"IPAdr", Value::Text("10.0.0.9")},
           {"SystemStatus", Value::Long(2)}});
  AddUnit(10, "today", Value::Text("PC"), {{"Datoversjon", Value::Text(DaysBack(0, "us"))}});
  AddUnit(11, "future", Value::Text("PC"), {{"Datoversjon", Value::Text(DaysBack(-3, "us"))}});
  // The type is compared exactly, so "pc" is not "PC", and a Null type matches neither "PC" nor
  // the empty type.
  AddUnit(12, "lower", Value::Text("pc"), {{"Datoversjon", Value::Text(DaysBack(100, "us"))}});
  AddUnit(13, "nulltype", Value::Null(), {{"Datoversjon", Value::Text(DaysBack(100, "us"))}});
  AddUnit(14, "srv", Value::Text("Server"), {{"Datoversjon", Value::Text(DaysBack(100, "us"))}});
  db_.Open();

  // The same three units must come out in both languages: reading a stored date does not depend on
  // the language of the window.
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(lang);
    SCOPED_TRACE(lang == strings::Language::kEnglish ? "en" : "no");
    units::StaleCriteria c;
    c.unitType = "PC";
    c.days = 90;
    EXPECT_EQ(Keys(List(c)), (std::vector<std::string>{"1@dbID", "3@dbID", "9@dbID"}));
    // A listing leaves the shared recordset at its end, so code that reads it afterwards must
    // position it first.
    EXPECT_TRUE(db::Db().rsUnits->Eof());
  }
  strings::SetLanguageOverride(strings::Language::kEnglish);
  units::StaleCriteria c;
  c.unitType = "PC";
  const auto rows = List(c);
  ASSERT_EQ(rows.size(), 3u);
  // The row text starts with a space, which the rows seeded in the command tests carry too.
  EXPECT_EQ(rows[2].text, " grouped");
  EXPECT_EQ(rows[2].smallIcon, "workstation-warning");
  EXPECT_EQ(rows[2].subItems, (std::vector<std::string>{"T1", "10.0.0.9", DaysBack(100, "us")}));

  // Unit 8, inactive and 200 days old, now joins units 1, 3 and 9.
  c.excludeInactive = false;
  EXPECT_EQ(List(c).size(), 4u);
  // Zero days lists units 1, 2, 3, 4, 8 and 9. Unit 10, dated today, is not older than today and
  // stays out.
  c.days = units::StaleDayLimit("0");
  EXPECT_EQ(List(c).size(), 6u);  // everything before today
  // A negative limit moves the boundary past today: units 10 (today) and 11 (3 days ahead) join
  // the six, while the three without a readable date still do not.
  c.days = units::StaleDayLimit("-5");
  EXPECT_EQ(List(c).size(), 8u);  // today and fewer than 5 days ahead too
  // The leading number is used and the text after it is ignored.
  c.days = units::StaleDayLimit("30 days");
  EXPECT_EQ(c.days, 30);

  // The name is matched without regard to case, and its apostrophes must not upset the search.
  c.groupGUID = units::GroupGUIDOfName(db::Db().rsGroups.get(), "o'brien's");
  EXPECT_EQ(c.groupGUID, "{G1}");
  // The group narrows the other criteria: unit 9 is the only one in {G1}, and at 100 days it
  // passes the limit of 30.
  EXPECT_EQ(Keys(List(c)), std::vector<std::string>{"9@dbID"});
  EXPECT_EQ(units::GroupGUIDOfName(db::Db().rsGroups.get(), "Nobody"), "");

  // Unknown: the empty type alone; neither "pc", another text, nor Null.
  AddUnit(15, "blank", Value::Text(""), {{"Datoversjon", Value::Text(DaysBack(100, "us"))}});
  AddUnit(16, "other", Value::Text("Unknown"), {{"Datoversjon", Value::Text(DaysBack(100, "us"))}});
  // Opened again so that the two units added after the first open are read.
  db_.Open();
  // The criteria are left at their defaults, whose empty unit type asks for units of unknown type.
  units::StaleCriteria u;
  EXPECT_EQ(Keys(List(u)), std::vector<std::string>{"15@dbID"});
}

TEST_F(staleunits_db, SetInactiveStoresAndReicons) {
  // Units 1 and 2 are changed, unit 3 is not asked for and must keep ActiveState 1, and 99 exists
  // only as a row in the list.
  AddUnit(1, "a", Value::Text("PC"), {{"SystemStatus", Value::Long(1)}});
  AddUnit(2, "b", Value::Text("Server"), {{"SystemStatus", Value::Long(2)}});
  AddUnit(3, "c", Value::Text("PC"));
  db_.Open();
  views_.tree.AddNode("", "{G}", "G", "group");
  views_.tree.AddNode("{G}", "workstation-{G}", "Workstations", "workstation");
  // Only unit 1 gets a node, so the command also has to get past a unit the tree does not show.
  views_.tree.AddNode("workstation-{G}", Key(1), "a", "workstation-ok");
  list_.AddRow({Key(1), " a", "workstation-ok", {}});
  list_.AddRow({Key(2), " b", "server-warning", {}});
  list_.AddRow({Key(99), " gone", "workstation", {}});

  const auto r = units::SetUnitsInactive({Key(1), Key(2), Key(99)}, Targets());
  ASSERT_TRUE(r.status.ok()) << r.status.Description();
  // 99 is not in the table, but that is neither an error nor the empty-table case; it is just left
  // out of changed.
  EXPECT_FALSE(r.noUnits);
  EXPECT_EQ(r.changed, (std::vector<long>{2, 1}));  // from the last row to the first
  EXPECT_EQ(db_.Sql("SELECT ID, ActiveState FROM Tabell1 ORDER BY ID"), "1|0\n2|0\n3|1");
  // The state part of the icon name is replaced and the type part kept: "workstation-ok" becomes
  // "workstation-inactive".
  EXPECT_EQ(views_.tree.NodeImage(Key(1)), "workstation-inactive");
  EXPECT_EQ(list_.SmallIcon(Key(1)), "workstation-inactive");
  EXPECT_EQ(list_.SmallIcon(Key(2)), "server-inactive");
  EXPECT_EQ(list_.RowCount(), 3);  // rows stay
}

TEST_F(staleunits_db, NothingStoredWhenTheTableIsEmpty) {
  db_.Open();
  const auto r = units::SetUnitsInactive({Key(1)}, Targets());
  // This flag tells an empty units table apart from a failed read, where the status carries an
  // error and the flag stays false.
  EXPECT_TRUE(r.noUnits);
  EXPECT_TRUE(r.changed.empty());
}

TEST_F(staleunits_db, MoveStoresGroupCacheAndTree) {
  AddUnit(1, "a", Value::Text("PC"),
          {{"gGUID", Value::Text("{A}")}, {"SystemStatus", Value::Long(1)}});
  AddUnit(2, "b", Value::Text("PC"), {{"gGUID", Value::Text("{A}")}});
  AddUnit(3, "c", Value::Text("PC"), {{"gGUID", Value::Text("{B}")}});
  AddUnit(4, "s", Value::Text("Server"), {{"gGUID", Value::Text("{A}")}});
  db_.Open();
  ui::MemoryTree& t = views_.tree;
  // Each group holds one folder per unit type, keyed by type and group as in "workstation-{A}",
  // and the units hang under the folder.
  for (const char* g : {"{A}", "{B}"}) t.AddNode("", g, g, "group");
  t.AddNode("{A}", "workstation-{A}", "Workstations", "workstation");
  t.AddNode("workstation-{A}", Key(1), "a", "workstation-ok");
  t.AddNode("workstation-{A}", Key(2), "b", "workstation");
  t.AddNode("{A}", "server-{A}", "Servers", "server");
  t.AddNode("server-{A}", Key(4), "s", "server");
  t.AddNode("{B}", "workstation-{B}", "Workstations", "workstation");
  t.AddNode("workstation-{B}", Key(3), "c", "workstation");
  // Unit 3 is left out of the cache on purpose: moving a unit that is not cached must still
  // succeed.
  for (long id : {1, 2, 4}) cache_.Add(std::to_string(id))->gGUID = "{A}";

  // Taken from the end: unit 3 goes to the end of its own folder in {B}, unit 4 gets a new server
  // folder there, and unit 1 is added last. That gives the child order 3, 1 checked below.
  const auto r = units::MoveUnitsToGroup({Key(1), Key(4), Key(3)}, "{B}", Targets());
  ASSERT_TRUE(r.status.ok()) << r.status.Description();
  EXPECT_EQ(db_.Sql("SELECT ID, gGUID FROM Tabell1 ORDER BY ID"), "1|{B}\n2|{A}\n3|{B}\n4|{B}");
  EXPECT_EQ(cache_.Item("1")->gGUID, "{B}");
  EXPECT_EQ(cache_.Item("2")->gGUID, "{A}");
  EXPECT_EQ(cache_.Item("4")->gGUID, "{B}");
  // The last server took its folder along; the workstation folder of {B} is reused, and the
  // unit already there went to its end.
  EXPECT_FALSE(t.HasNode("server-{A}"));
  EXPECT_EQ(t.Children("workstation-{A}"), std::vector<std::string>{Key(2)});
  EXPECT_EQ(t.Children("{B}"), (std::vector<std::string>{"workstation-{B}", "server-{B}"}));
  EXPECT_EQ(t.Children("workstation-{B}"), (std::vector<std::string>{Key(3), Key(1)}));
  EXPECT_EQ(t.Find("server-{B}")->text, "Servers");
  // The moved node keeps its icon, state included, and its text.
  EXPECT_EQ(t.NodeImage(Key(1)), "workstation-ok");
  EXPECT_EQ(t.Find(Key(4))->text, "s");
}

// The database decides the group, not the tree. With no node for {X} there is nowhere to show the
// unit, so its node goes, and so does the folder it leaves empty, while the status stays ok.
TEST_F(staleunits_db, MoveIntoAGroupWithoutANodeStillStores) {
  AddUnit(1, "a", Value::Text("PC"), {{"gGUID", Value::Text("{A}")}});
  db_.Open();
  views_.tree.AddNode("", "{A}", "A", "group");
  views_.tree.AddNode("{A}", "workstation-{A}", "Workstations", "workstation");
  views_.tree.AddNode("workstation-{A}", Key(1), "a", "workstation");
  const auto r = units::MoveUnitsToGroup({Key(1)}, "{X}", Targets());
  ASSERT_TRUE(r.status.ok());
  EXPECT_EQ(db_.Sql("SELECT gGUID FROM Tabell1"), "{X}");
  EXPECT_FALSE(views_.tree.HasNode(Key(1)));
  EXPECT_FALSE(views_.tree.HasNode("workstation-{A}"));
}

// Many units go a few hundred a statement; a key given twice, a unit gone from the file since
// the list was read and one never stored change nothing else, and only stored units count.
TEST_F(staleunits_db, MoveOfManyUnitsCountsOnlyTheStoredOnes) {
  db_.Sql(
      "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<1201) INSERT INTO "
      "Tabell1 (ID, Datamaskinnavn, UnitType, ActiveState, gGUID) SELECT i, 'pc-' || i, 'PC', 1, "
      "'{A}' FROM k");
  db_.Open();
  ui::MemoryTree& t = views_.tree;
  for (const char* g : {"{A}", "{B}"}) t.AddNode("", g, g, "group");
  t.AddNode("{A}", "workstation-{A}", "Workstations", "workstation");
  // Only three of the 1201 units have nodes, so the move must both carry nodes over and create
  // them.
  for (long id : {7, 1200, 1201}) t.AddNode("workstation-{A}", Key(id), "u", "workstation");
  cache_.Add("7")->gGUID = "{A}";
  std::vector<std::string> keys;
  for (long id = 1; id <= 1201; ++id) keys.push_back(Key(id));
  // Together with the 1201 keys above, the second 7 and the unknown 5000 make 1203 keys.
  keys.push_back(Key(7));
  keys.push_back(Key(5000));
  // Reading to the last row makes the open recordset take in unit 1201 before it is deleted from
  // the file, so the move meets a unit it has read but can no longer store.
  EXPECT_TRUE(db::Db().rsUnits->MoveLast().ok());
  db_.Sql("DELETE FROM Tabell1 WHERE ID = 1201");

  const auto r = units::MoveUnitsToGroup(keys, "{B}", Targets());
  ASSERT_TRUE(r.status.ok()) << r.status.Description();
  // Of the 1203 keys, 1201 and 5000 are not stored, which leaves 1201 entries; by chance that
  // equals the highest ID.
  EXPECT_EQ(r.changed.size(), 1201u);  // 1..1200, 7 twice
  // Working from the end, 5000 is passed over and the repeated 7 comes first.
  EXPECT_EQ(r.changed.front(), 7);
  EXPECT_EQ(std::count(r.changed.begin(), r.changed.end(), 1201L), 0);
  // A single line of output means no unit was left behind in {A}.
  EXPECT_EQ(db_.Sql("SELECT gGUID, COUNT(*) FROM Tabell1 GROUP BY gGUID"), "{B}|1200");
  EXPECT_EQ(cache_.Item("7")->gGUID, "{B}");
  // Nodes of units the tree lacked are added, as a single move does.
  const std::vector<std::string> moved = t.Children("workstation-{B}");
  // One node for each of the 1200 stored units: the repeated key must not give unit 7 a second
  // one.
  EXPECT_EQ(moved.size(), 1200u);
  EXPECT_EQ(std::count(moved.begin(), moved.end(), Key(7)), 1);
  EXPECT_EQ(t.Find(Key(12))->text, "pc-12");
  // The node of unit 1201 stays where it was, since nothing was stored for it, and so its folder
  // is not removed either.
  EXPECT_EQ(t.Children("workstation-{A}"), std::vector<std::string>{Key(1201)});
}

TEST_F(staleunits_db, DeleteTakesUnitsWithTheirRows) {
  AddUnit(1, "a", Value::Text("PC"));
  AddUnit(2, "b", Value::Text("PC"));
  AddUnit(3, "c", Value::Text("PC"));
  // Messages and CustomVal are tied to a unit by uGUID, not by ID. Unit 2 keeps its message, and
  // unit 3 has no such rows, which must not stop its deletion.
  db_.Add("Messages", {{{"uGUID", Value::Text("{U-1}")}, {"Message", Value::Text("m1")}},
                       {{"uGUID", Value::Text("{U-2}")}, {"Message", Value::Text("m2")}}});
  db_.Add("CustomVal", {{{"uGUID", Value::Text("{U-1}")}, {"CustomValue0", Value::Text("v1")}}});
  db_.Open();
  for (long id : {1, 2, 3}) {
    views_.tree.AddNode("", Key(id), "u", "workstation");
    list_.AddRow({Key(id), " u", "workstation", {}});
  }
  // In the list but not in the table: it is missing from changed, yet its row is taken away.
  list_.AddRow({Key(77), " gone", "workstation", {}});
  cache_.Add("1");

  const auto r = units::DeleteUnits({Key(1), Key(77), Key(3)}, Targets());
  ASSERT_TRUE(r.status.ok()) << r.status.Description();
  // Worked through from the end: 3 is deleted, 77 is not found, and 1 is deleted.
  EXPECT_EQ(r.changed, (std::vector<long>{3, 1}));
  EXPECT_EQ(db_.Sql("SELECT ID FROM Tabell1"), "2");
  EXPECT_EQ(db_.Sql("SELECT uGUID FROM Messages"), "{U-2}");
  EXPECT_EQ(db_.Sql("SELECT COUNT(*) FROM CustomVal"), "0");
  EXPECT_FALSE(cache_.Item("1"));
  EXPECT_FALSE(views_.tree.HasNode(Key(1)));
  EXPECT_TRUE(views_.tree.HasNode(Key(2)));
  EXPECT_EQ(list_.RowCount(), 1);  // 77 went too: it was checked
  EXPECT_TRUE(list_.HasRow(Key(2)));
}

// After the units are open, the middle page of their rows (in key order) goes bad, and the
// file's change counter moves so that no reader keeps the page's old bytes: a pass reads unit
// 1 and fails before unit 199.
bool BreakMiddleUnitPage(const std::string& path) {
  // Ordering by path gives the leaf pages in key order, so the middle entry lies in the middle of
  // the rows and not of the file.
  const std::vector<long> pages = dbdamage::Pages(
      path, "SELECT pageno FROM dbstat WHERE name='Tabell1' AND pagetype='leaf' ORDER BY path");
  // With fewer than three leaves the middle one would also be the first or the last, and the pass
  // could fail before reading a unit.
  if (pages.size() < 3) return false;
  const long page = pages[pages.size() / 2];
  // Pages are numbered from 1, so page 5 of a file with 4096-byte pages starts at byte 16384. The
  // bytes written there replace the start of the page header, which makes the page unreadable as a
  // b-tree page. Offset 24 holds the file's change counter; its new value contains zero bytes, so
  // the length 4 is given, as the string would otherwise end at the first of them.
  return dbdamage::Overwrite(path, (page - 1) * dbdamage::PageSize(path),
                             std::string(16, '\xee')) &&
         dbdamage::Overwrite(path, 24, std::string("\x7f\x00\x00\x01", 4));
}

// A units table that cannot be read to its end: each command ends with the engine's message
// and changes nothing, rather than storing the units read before the bad row and passing over
// the others as if they were gone.
TEST_F(staleunits_db, AnUnreadableRowEndsEachCommandWithItsError) {
  dbdamage::FillUnitsGroupsMessages(db_.path());
  // The shell reads the rows checked by their row numbers, never over the bad page.
  const std::string rows = "SELECT ID, ActiveState, gGUID FROM Tabell1 WHERE rowid IN (" +
                           db_.Sql("SELECT group_concat(rowid) FROM Tabell1 WHERE ID IN (1, 199)") +
                           ") ORDER BY ID";
  // The rows are read while the file is still sound, and this text is what every command must
  // leave unchanged.
  const std::string before = db_.Sql(rows);
  ASSERT_EQ(before, "1|1|{G-1}\n199|1|");
  // Opened before the page is damaged, so that the error comes up in the command's own pass over
  // the units and not while opening.
  db_.Open();
  ASSERT_TRUE(BreakMiddleUnitPage(db_.path()));
  const std::vector<std::string> keys{Key(1), Key(199)};
  // Both nodes are put at the top level, so an empty parent key afterwards shows that unit 199 was
  // not moved under a group.
  for (long id : {1L, 199L}) {
    views_.tree.AddNode("", Key(id), "u", "workstation-ok");
    list_.AddRow({Key(id), " u", "workstation-ok", {}});
  }

  // The commands run one after another on the same file and views. That works only because each
  // must change nothing; a change made by one would also show in the checks of the next.
  struct Case {
    const char* name;
    std::function<units::StaleResult()> run;
  };
  const Case cases[] = {
      {"inactive", [&] { return units::SetUnitsInactive(keys, Targets()); }},
      {"move", [&] { return units::MoveUnitsToGroup(keys, "{G-1}", Targets()); }},
      {"delete", [&] { return units::DeleteUnits(keys, Targets()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const units::StaleResult r = c.run();
    EXPECT_FALSE(r.status.ok());
    EXPECT_FALSE(r.noUnits);  // the table is not empty: the message is shown
    EXPECT_TRUE(r.changed.empty());
    EXPECT_EQ(db_.Sql(rows), before);
    EXPECT_EQ(views_.tree.NodeImage(Key(1)), "workstation-ok");
    // Unit 199 had no group before, so of the two units it is the one whose move to {G-1} would
    // show.
    EXPECT_EQ(views_.tree.ParentKey(Key(199)), "");
    EXPECT_TRUE(list_.HasRow(Key(1)));
    EXPECT_TRUE(list_.HasRow(Key(199)));  // a unit not read is not a unit gone
  }
}

}  // namespace

namespace {

// Under faketime (the staleunits_faketime test) the window's own today is the clock's.
class staleunits_clock : public staleunits_db {};

TEST_F(staleunits_clock, TheClocksTodayCountsTheDays) {
  // Without a faked clock the test is skipped, not failed, so an ordinary run of all tests stays
  // green.
  if (std::getenv("FAKETIME") == nullptr) GTEST_SKIP() << "runs under faketime";
  // Now() carries the time of day as a fraction, so it is cut to the whole day before it is
  // compared.
  EXPECT_EQ(std::floor(text::Now()), Today());
  AddUnit(1, "d91", Value::Text("PC"), {{"Datoversjon", Value::Text(DaysBack(91))}});
  // The closest case to the limit: 90 days back at the last second of that day, which must still
  // count as 90.
  AddUnit(2, "d90", Value::Text("PC"),
          {{"Datoversjon", Value::Text(DaysBack(90, "us", " 23:59:59"))}});
  db_.Open();
  units::StaleCriteria c;
  c.unitType = "PC";
  // Passes Now() with its time of day, where List() passes Today(). The fraction must not push the
  // 90-day unit over the limit.
  EXPECT_EQ(Keys(units::ListStaleUnits(*db::Db().rsUnits, c, text::Now())),
            std::vector<std::string>{"1@dbID"});
}

}  // namespace
