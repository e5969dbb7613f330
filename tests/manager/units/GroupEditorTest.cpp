/*
 * Checks how a group is loaded and saved, and that a save keeps four places in step: the Groups
 * table, the units' gGUID, the software cache and the tree. DiffMembers compares the members at
 * load with the rows in the window, and SaveGroup acts on the difference alone. The fixture builds
 * the cache and a tree that matches its tables by hand, so every test starts from a consistent
 * state and can see what a save touched. Refused and failed saves are compared with a snapshot
 * taken before them.
 */
#include "manager/units/GroupEditor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/manager/units/UnitsFixture.h"

namespace {

using jet::Value;

TEST(editgroup, DiffersByKey) {
  struct Case {
    // atLoad holds plain IDs and rows holds node keys such as "2@dbID". With 1, 2, 3 at load and
    // only "2@dbID" left, 1 and 3 have left and nobody has joined.
    std::vector<long> atLoad;
    std::vector<std::string> rows;
    std::vector<long> left, joined;
  };
  const Case cases[] = {
      {{}, {}, {}, {}},
      {{1, 2}, {"2@dbID", "1@dbID"}, {}, {}},  // order does not matter; deleted and re-added
      {{1, 2, 3}, {"2@dbID"}, {1, 3}, {}},
      {{}, {"5@dbID", "40000@dbID"}, {}, {5, 40000}},
      {{1}, {"7@dbID", "x@dbID"}, {1}, {7}},  // a key without an ID joins nothing
  };
  for (const Case& c : cases) {
    const auto d = units::DiffMembers(c.atLoad, c.rows);
    EXPECT_EQ(d.left, c.left);
    EXPECT_EQ(d.joined, c.joined);
  }
}

class editgroup_db : public unitstest::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    db_.Add("Groups", {{{"Name", Value::Text("A")},
                        {"gGUID", Value::Text("{A}")},
                        {"Description", Value::Text("first")}},
                       {{"Name", Value::Text("B")}, {"gGUID", Value::Text("{B}")}}});
    AddUnit(1, "a1", Value::Text("PC"),
            {{"gGUID", Value::Text("{A}")},
             {"SystemStatus", Value::Long(1)},
             {"MaskinType", Value::Text("T")},
             {"IPAdr", Value::Text("10.1.1.1")}});
    AddUnit(2, "a2", Value::Text("Server"), {{"gGUID", Value::Text("{A}")}});
    AddUnit(3, "b1", Value::Text("PC"), {{"gGUID", Value::Text("{B}")}});
    AddUnit(4, "b2", Value::Text("PC"), {{"gGUID", Value::Text("{B}")}});
    db_.Open();
    // The keys follow the pattern SaveGroup works with: the group's gGUID, then type and gGUID for
    // a folder, then the unit. A unit missing here could not be moved from its old folder.
    ui::MemoryTree& t = tree_;
    t.AddNode("", "Root", "All", "root");
    for (const char* g : {"{A}", "{B}"}) t.AddNode("Root", g, g, "grp");
    t.AddNode("{A}", "workstation-{A}", "Workstations", "workstation");
    t.AddNode("workstation-{A}", Key(1), "a1", "workstation-ok");
    t.AddNode("{A}", "server-{A}", "Servers", "server");
    t.AddNode("server-{A}", Key(2), "a2", "server");
    t.AddNode("{B}", "workstation-{B}", "Workstations", "workstation");
    t.AddNode("workstation-{B}", Key(3), "b1", "workstation");
    t.AddNode("workstation-{B}", Key(4), "b2", "workstation");
    // The "?" is a marker that no save writes, so an entry that still has it was not touched.
    for (const char* id : {"1", "2", "3", "4"}) cache_.Add(id)->gGUID = "?";
  }
  // Hands out plain pointers to the open database's recordsets and to the fixture's cache and
  // tree, so it is called afresh for each save and only while the database is open.
  units::GroupStore Store() {
    db::DbState& s = db::Db();
    return {s.DB.get(), s.rsUnits.get(), s.rsGroups.get(), &cache_, &tree_};
  }
  std::string Units() { return db_.Sql("SELECT ID, gGUID FROM Tabell1 ORDER BY ID"); }

  software::clsSWCache cache_;
  ui::MemoryTree tree_;
};

TEST_F(editgroup_db, LoadsFieldsAndMembers) {
  const auto f = units::LoadGroupFields(db::Db().rsGroups.get(), "{A}");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "A");
  EXPECT_EQ(f->description, "first");
  // The Info column was not filled for this group and reads as empty text.
  EXPECT_EQ(f->info, "");
  // "Root" is the key of the tree's top node and not a group, so there are no fields to load.
  EXPECT_FALSE(units::LoadGroupFields(db::Db().rsGroups.get(), "Root"));
  EXPECT_FALSE(units::LoadGroupFields(db::Db().rsGroups.get(), "{gone}"));
  const auto rows = units::GroupMemberRows(*db::Db().rsUnits, "{A}");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].key, Key(1));
  // One leading blank belongs to the text; the two columns are MaskinType and IPAdr.
  EXPECT_EQ(rows[0].text, " a1");
  EXPECT_EQ(rows[0].smallIcon, "workstation-ok");
  EXPECT_EQ(rows[0].subItems, (std::vector<std::string>{"T", "10.1.1.1"}));
  EXPECT_TRUE(units::GroupMemberRows(*db::Db().rsUnits, "Root").empty());
}

TEST_F(editgroup_db, NewGroupTakesMembersOfTwoGroups) {
  // "Root" as the key means a new group. The list at load is empty, so all three keys count as
  // joined, whichever group they were in before.
  const auto r = units::SaveGroup("Root", {"New", "d", "i"}, {}, {Key(1), Key(2), Key(3)}, Store());
  ASSERT_TRUE(r.status.ok()) << r.status.Description();
  ASSERT_EQ(r.gGUID.size(), 38u);
  const std::string& g = r.gGUID;
  EXPECT_EQ(db_.Sql("SELECT Name, Description, Info FROM Groups WHERE gGUID='" + g + "'"),
            "New|d|i");
  EXPECT_EQ(Units(), "1|" + g + "\n2|" + g + "\n3|" + g + "\n4|{B}");
  EXPECT_EQ(cache_.Item("1")->gGUID, g);
  EXPECT_EQ(cache_.Item("3")->gGUID, g);
  EXPECT_EQ(cache_.Item("4")->gGUID, "?");
  EXPECT_EQ(tree_.ParentKey(g), "Root");
  EXPECT_EQ(tree_.Find(g)->image, "grp");
  EXPECT_EQ(tree_.Find(g)->text, "New");
  // The folders under the new group are made as they are needed, one per type: units 1 and 3 share
  // one, and the server gets its own.
  EXPECT_EQ(tree_.Children("workstation-" + g), (std::vector<std::string>{Key(1), Key(3)}));
  EXPECT_EQ(tree_.Children("server-" + g), std::vector<std::string>{Key(2)});
  // {A} lost every unit: its folders went, the group node stays.
  EXPECT_TRUE(tree_.Children("{A}").empty());
  EXPECT_TRUE(tree_.HasNode("{A}"));
  // Unit 4 stays behind, so this folder still has a child and is kept.
  EXPECT_EQ(tree_.Children("workstation-{B}"), std::vector<std::string>{Key(4)});
  EXPECT_FALSE(r.renamed);
}

TEST_F(editgroup_db, RemovingAllMovesToTheRootFolders) {
  // Both members were there at load and no rows are left, so 3 and 4 leave and their gGUID is
  // emptied.
  const auto r = units::SaveGroup("{B}", {"B", "", ""}, {3, 4}, {}, Store());
  ASSERT_TRUE(r.status.ok());
  EXPECT_EQ(Units(), "1|{A}\n2|{A}\n3|\n4|");
  EXPECT_EQ(cache_.Item("3")->gGUID, "");
  // The fixture's tree has no such folder, so the save had to create it under the root.
  EXPECT_EQ(tree_.ParentKey("workstation"), "Root");
  EXPECT_EQ(tree_.Children("workstation"), (std::vector<std::string>{Key(3), Key(4)}));
  EXPECT_FALSE(tree_.HasNode("workstation-{B}"));
  EXPECT_TRUE(tree_.HasNode("{B}"));
  EXPECT_FALSE(r.renamed);
}

TEST_F(editgroup_db, RenameAndUnchangedMembers) {
  // The rows come in reverse order, which is no change of members; only the fields are written.
  auto r = units::SaveGroup("{A}", {"A2", "x", "y"}, {1, 2}, {Key(2), Key(1)}, Store());
  ASSERT_TRUE(r.status.ok());
  EXPECT_TRUE(r.renamed);
  EXPECT_EQ(db_.Sql("SELECT Name, Description, Info FROM Groups WHERE gGUID='{A}'"), "A2|x|y");
  EXPECT_EQ(cache_.Item("1")->gGUID, "?");  // unchanged members are not touched
  r = units::SaveGroup("{A}", {"A2", "x", "y"}, {1, 2}, {Key(1), Key(2)}, Store());
  // The name is already "A2", so saving it again is not a rename.
  EXPECT_FALSE(r.renamed);
  // Two groups of one name are fine.
  r = units::SaveGroup("{B}", {"A2", "", ""}, {3, 4}, {Key(3), Key(4)}, Store());
  ASSERT_TRUE(r.status.ok());
  EXPECT_EQ(db_.Sql("SELECT COUNT(*) FROM Groups WHERE Name='A2'"), "2");
}

TEST_F(editgroup_db, RefusalsWriteNothing) {
  const std::string before = db_.Sql("SELECT * FROM Groups ORDER BY gGUID") + Units();
  // In both refusals unit 1 is offered as a new member and must still be in {A} afterwards.
  auto r = units::SaveGroup("Root", {"", "d", ""}, {}, {Key(1)}, Store());
  EXPECT_TRUE(r.blankName);
  r = units::SaveGroup("{gone}", {"X", "", ""}, {}, {Key(1)}, Store());
  EXPECT_TRUE(r.groupGone);
  // A member whose unit went is passed over; the rest is stored.
  r = units::SaveGroup("{B}", {"B", "", ""}, {3, 4}, {Key(3), Key(4), Key(99)}, Store());
  EXPECT_TRUE(r.status.ok());
  // One comparison covers all three saves: the last one stores the same name and members again,
  // and the unknown key 99 adds nothing.
  EXPECT_EQ(db_.Sql("SELECT * FROM Groups ORDER BY gGUID") + Units(), before);
}

TEST_F(editgroup_db, AHeldLockStoresNothing) {
  const std::string before = db_.Sql("SELECT * FROM Groups ORDER BY gGUID") + Units();
  const std::size_t nodes = tree_.size();
  db::Db().WS->SetLockTimeout(50);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_.path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // This save would add a group, move units out of two others and make new folders, so a partial
  // result would be visible in the tables or in the tree.
  const auto r = units::SaveGroup("Root", {"New", "", ""}, {}, {Key(1), Key(3)}, Store());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(r.status.ok());
  EXPECT_EQ(db_.Sql("SELECT * FROM Groups ORDER BY gGUID") + Units(), before);
  // The cache and the tree must not run ahead of the database: after the failed write there is no
  // new node, unit 1 is in its old folder and its cache entry still has the marker.
  EXPECT_EQ(tree_.size(), nodes);
  EXPECT_EQ(tree_.ParentKey(Key(1)), "workstation-{A}");
  EXPECT_EQ(cache_.Item("1")->gGUID, "?");
}

}  // namespace
