/*
 * Runs units::DeleteCurrentUnit and units::ChangeUnitType on a fixture database in a temporary
 * folder, with in-memory trees and lists in place of the windows. A test adds rows, puts rsUnits_
 * on a unit with Position, calls the command and then checks the stored rows, the software cache
 * and the views. data_ points at the fixture's recordset members, so the command works on the row
 * rsUnits_ stands on and can leave new recordsets in the other two. Opening the database again
 * drops the recordsets, so Position has to follow Open and come before the command.
 */
#include "common/units/UnitCommands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "common/units/UnitViews.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using jet::Value;
using units::UnitListId;
using units::UnitTreeId;

// Answers from plain members that the tests set directly. Trees and lists come into being at first
// use, so one that a test never filled is empty, not null.
class FakeViews : public units::UnitViews {
 public:
  bool IsFormLoaded(std::string_view name) const override {
    return loaded.count(std::string(name)) != 0;
  }
  std::string HostedFormName() const override { return hosted; }
  bool SplitUnits() const override { return split; }
  ui::KeyedTree* Tree(UnitTreeId id) override {
    // The find results are the one tree that can be absent: it is null until frmFind is in loaded.
    if (id == UnitTreeId::kFindResults && !IsFormLoaded("frmFind")) return nullptr;
    return &trees[id];
  }
  // Gives a list also for a form that is not loaded, so it is up to the command to ask
  // IsFormLoaded first; ListsOfFormsThatAreNotLoadedAreLeftAlone depends on this.
  ui::KeyedList* List(UnitListId id) override { return &lists[id]; }

  std::set<std::string> loaded;
  std::string hosted;
  bool split = true;
  // A map keeps its elements in place when others are added, so a reference from UnitsTree stays
  // good while further trees appear.
  std::map<UnitTreeId, ui::MemoryTree> trees;
  std::map<UnitListId, ui::MemoryList> lists;
};

ui::MemoryTree& UnitsTree(FakeViews& v) {
  return v.trees[UnitTreeId::kUnits];
}

class UnitCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ChangeUnitType takes captions of the current language, so the tests need a fixed one.
    strings::SetLanguageOverride(strings::Language::kEnglish);
    path_ = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
    Open(false);
  }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  // Closes whatever is open and opens the same file again, so rows written before remain. The
  // recordsets are released before the database they were opened on, and rsUnits_ is null until
  // the next Position.
  void Open(bool readOnly) {
    rsUnits_.reset();
    rsMessages_.reset();
    rsCustomVal_.reset();
    db_.reset();
    ASSERT_TRUE(ws_.OpenDatabase(path_, &db_, false, readOnly).ok());
    // db_ now owns a new object, so its raw pointer has to be taken again.
    data_ = {db_.get(), &rsUnits_, &rsMessages_, &rsCustomVal_};
  }

  // Adds one row and sets only the named fields. A failed ASSERT leaves this helper but not the
  // calling test.
  void Insert(const char* table, std::vector<std::pair<const char*, Value>> values) {
    std::unique_ptr<jet::Recordset> rs;
    ASSERT_TRUE(db_->OpenRecordset(std::string("SELECT * FROM ") + table, &rs).ok());
    ASSERT_TRUE(rs->AddNew().ok());
    for (const auto& [n, v] : values) ASSERT_TRUE(rs->SetValue(n, v).ok()) << n;
    ASSERT_TRUE(rs->Update().ok());
  }

  // Adds a unit and returns its ID.
  long AddUnit(const char* name, const Value& uGUID, const char* type = "Server", long status = 1) {
    Insert("Tabell1", {{"Datamaskinnavn", name},
                       {"UnitType", type},
                       {"uGUID", uGUID},
                       {"SystemStatus", Value::Long(status)},
                       {"ActiveState", Value::Long(1)}});
    // Walks the whole table and takes the last ID, which relies on the new row being read last.
    return Count("SELECT * FROM Tabell1", true);
  }

  // The number of rows; with last, the ID of the last row.
  long Count(const std::string& sql, bool last = false) {
    std::unique_ptr<jet::Recordset> rs;
    EXPECT_TRUE(db_->OpenRecordset(sql, &rs).ok()) << sql;
    // No expected count is negative, so a query that fails to open cannot pass for an empty
    // result.
    if (!rs) return -1;
    long n = 0, id = 0;
    EXPECT_TRUE(jet::Walk(*rs, [&] {
                  ++n;
                  // ID is read only on request: the CustomVal table that one test creates anew has
                  // no such column.
                  if (last) id = rs->ValueOrNull("ID").AsLong();
                }).ok());
    return last ? id : n;
  }

  // Puts rsUnits on the unit.
  void Position(long id) {
    // The search runs on a local recordset that replaces rsUnits_ only once the unit is found. It
    // is a dynaset because the commands edit and delete through it.
    std::unique_ptr<jet::Recordset> rs;
    ASSERT_TRUE(db_->OpenRecordset("SELECT * FROM Tabell1", &rs, jet::kOpenDynaset).ok());
    ASSERT_TRUE(rs->FindFirst("ID = " + std::to_string(id)).ok());
    ASSERT_FALSE(rs->NoMatch());
    rsUnits_ = std::move(rs);
  }

  // The key of a unit's nodes and rows, for example "12@dbID" for ID 12. The software cache uses
  // the bare number instead.
  static std::string Key(long id) { return std::to_string(id) + "@dbID"; }

  // Members are destroyed in reverse order, so the recordsets, the database and the workspace are
  // gone before the folder that holds the file.
  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
  std::shared_ptr<jet::Recordset> rsUnits_, rsMessages_, rsCustomVal_;
  units::UnitRecordsets data_;
  software::clsSWCache cache_;
  FakeViews views_;
};

TEST_F(UnitCommandsTest, DeletingAUnitRemovesExactlyItsRows) {
  const long keep = AddUnit("KEEP", "{U-KEEP}");
  const long gone = AddUnit("GONE", "{U-GONE}");
  for (const char* h : {"one", "two", "three"}) {
    Insert("Messages", {{"Header", h}, {"uGUID", "{U-GONE}"}});
  }
  Insert("Messages", {{"Header", "other"}, {"uGUID", "{U-KEEP}"}});
  // Belongs to no unit and has to outlive the deletion.
  Insert("Messages", {{"Header", "orphan"}, {"uGUID", ""}});
  Insert("CustomVal", {{"uGUID", "{U-GONE}"}, {"CustomValue0", "x"}});
  Insert("CustomVal", {{"uGUID", "{U-KEEP}"}, {"CustomValue0", "y"}});
  cache_.Add(std::to_string(gone))->Key = std::to_string(gone);
  cache_.Add(std::to_string(keep))->Key = std::to_string(keep);
  ui::MemoryTree& tree = UnitsTree(views_);
  tree.AddNode("", "Root", "Root", "root");
  tree.AddNode("Root", "server", "Servers", "server");
  tree.AddNode("server", Key(gone), "GONE", "server-ok");
  views_.trees[UnitTreeId::kRecent].AddNode("", Key(gone), "GONE", "server-ok");
  // Both lists that hold the unit belong to loaded forms, so both must lose its row.
  views_.loaded = {"frmListUnits", "frmReport3"};
  views_.lists[UnitListId::kListUnits].AddRow({Key(gone), "GONE", "", {}});
  views_.lists[UnitListId::kListUnits].AddRow({Key(keep), "KEEP", "", {}});
  views_.lists[UnitListId::kReport3].AddRow({Key(gone), "GONE", "", {}});

  Position(gone);
  EXPECT_TRUE(units::DeleteCurrentUnit(Key(gone), data_, cache_, views_).ok());

  EXPECT_EQ(Count("SELECT * FROM Tabell1"), 1);
  EXPECT_EQ(Count("SELECT * FROM Tabell1 WHERE ID = " + std::to_string(keep)), 1);
  // Of five messages the three of the deleted unit go; "other" and "orphan" remain.
  EXPECT_EQ(Count("SELECT * FROM Messages"), 2);
  EXPECT_EQ(Count("SELECT * FROM Messages WHERE uGUID = '{U-GONE}'"), 0);
  EXPECT_EQ(Count("SELECT * FROM CustomVal"), 1);
  EXPECT_EQ(Count("SELECT * FROM CustomVal WHERE uGUID = '{U-KEEP}'"), 1);
  // The globals are left on the unit's now empty rows.
  ASSERT_NE(rsMessages_, nullptr);
  EXPECT_TRUE(rsMessages_->Eof());
  ASSERT_NE(rsCustomVal_, nullptr);
  EXPECT_TRUE(rsCustomVal_->Eof());

  EXPECT_EQ(cache_.Item(std::to_string(gone)), nullptr);
  EXPECT_NE(cache_.Item(std::to_string(keep)), nullptr);
  EXPECT_FALSE(tree.HasNode(Key(gone)));
  EXPECT_TRUE(tree.HasNode("server")) << "the folder stays, also when empty";
  EXPECT_FALSE(views_.trees[UnitTreeId::kRecent].HasNode(Key(gone)));
  EXPECT_FALSE(views_.lists[UnitListId::kListUnits].HasRow(Key(gone)));
  EXPECT_TRUE(views_.lists[UnitListId::kListUnits].HasRow(Key(keep)));
  EXPECT_FALSE(views_.lists[UnitListId::kReport3].HasRow(Key(gone)));
}

// An empty text and a Null uGUID are tried in turn. Deleting child rows by an empty uGUID would
// take the orphans that belong to nobody, so for such a unit Messages and CustomVal must stay
// untouched.
TEST_F(UnitCommandsTest, AUnitWithoutIdentityDeletesOnlyItsOwnRow) {
  for (const Value& noGuid : {Value(""), Value()}) {
    const long other = AddUnit("OTHER", "{U-OTHER}");
    const long blank = AddUnit("BLANK", noGuid);
    Insert("Messages", {{"Header", "orphan"}, {"uGUID", ""}});
    Insert("Messages", {{"Header", "other"}, {"uGUID", "{U-OTHER}"}});
    Insert("CustomVal", {{"uGUID", ""}});
    // Rows of the first round are still there in the second, so the counts are taken anew and not
    // written as fixed numbers.
    const long messages = Count("SELECT * FROM Messages");
    const long custom = Count("SELECT * FROM CustomVal");

    Position(blank);
    EXPECT_TRUE(units::DeleteCurrentUnit(Key(blank), data_, cache_, views_).ok());
    EXPECT_EQ(Count("SELECT * FROM Tabell1 WHERE ID = " + std::to_string(blank)), 0);
    EXPECT_EQ(Count("SELECT * FROM Tabell1 WHERE ID = " + std::to_string(other)), 1);
    EXPECT_EQ(Count("SELECT * FROM Messages"), messages);
    EXPECT_EQ(Count("SELECT * FROM CustomVal"), custom);
  }
}

TEST_F(UnitCommandsTest, AUnitRowThatCannotBeDeletedKeepsEverything) {
  const long id = AddUnit("HELD", "{U-HELD}");
  Insert("Messages", {{"Header", "m"}, {"uGUID", "{U-HELD}"}});
  Insert("CustomVal", {{"uGUID", "{U-HELD}"}});
  cache_.Add(std::to_string(id))->Key = std::to_string(id);
  UnitsTree(views_).AddNode("", Key(id), "HELD", "server-ok");
  views_.loaded = {"frmListUnits"};
  views_.lists[UnitListId::kListUnits].AddRow({Key(id), "HELD", "", {}});

  Open(true);  // a file this user may only read
  Position(id);
  EXPECT_FALSE(units::DeleteCurrentUnit(Key(id), data_, cache_, views_).ok());
  // The counts are read from the file opened anew. This drops rsUnits_, hence the second Position
  // below.
  Open(false);
  EXPECT_EQ(Count("SELECT * FROM Tabell1"), 1);
  EXPECT_EQ(Count("SELECT * FROM Messages"), 1);
  EXPECT_EQ(Count("SELECT * FROM CustomVal"), 1);
  EXPECT_NE(cache_.Item(std::to_string(id)), nullptr);
  EXPECT_TRUE(UnitsTree(views_).HasNode(Key(id)));
  EXPECT_TRUE(views_.lists[UnitListId::kListUnits].HasRow(Key(id)));

  // Without a current row there is nothing to delete either.
  Position(id);
  // The table has this one unit, so the step goes past the end and leaves no current record.
  EXPECT_TRUE(rsUnits_->MoveNext().ok());
  EXPECT_EQ(units::DeleteCurrentUnit(Key(id), data_, cache_, views_).Number(),
            jet::kNoCurrentRecord);
  EXPECT_EQ(Count("SELECT * FROM Tabell1"), 1);
}

// The unit's row goes first; when one of its other rows cannot go, the deletion is rolled back
// as a whole: the unit, its messages and custom values, its views and rsUnits stay as they were.
TEST_F(UnitCommandsTest, AChildRowThatCannotBeDeletedKeepsEverything) {
  const long id = AddUnit("HELD", "{U-HELD}");
  Insert("Messages", {{"Header", "one"}, {"uGUID", "{U-HELD}"}});
  Insert("Messages", {{"Header", "two"}, {"uGUID", "{U-HELD}"}});
  Insert("CustomVal", {{"uGUID", "{U-HELD}"}});
  cache_.Add(std::to_string(id))->Key = std::to_string(id);
  UnitsTree(views_).AddNode("", Key(id), "HELD", "server-ok");
  views_.trees[UnitTreeId::kRecent].AddNode("", Key(id), "HELD", "server-ok");
  views_.loaded = {"frmListUnits"};
  views_.lists[UnitListId::kListUnits].AddRow({Key(id), "HELD", "", {}});

  // Goes to the file through a connection of its own, past the jet layer, to set up states the
  // layer is then confronted with.
  auto raw = [&](const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
  };
  // breakIt makes the deletion of custom values fail, mendIt restores a table with the unit's row,
  // so that the next case, and the deletion at the end, start from a whole unit. number is the
  // error the command must report.
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    std::function<void()> mendIt;
    int number;
  };
  // The first case fails on the table, the second on a row: its trigger aborts each DELETE on
  // CustomVal. The two give different error numbers, so the cause must reach the caller.
  const Case cases[] = {
      {"custom value table missing", [&] { ASSERT_TRUE(db_->DeleteTableDef("CustomVal").ok()); },
       [&] { raw("CREATE TABLE CustomVal (uGUID VARCHAR(50)); INSERT INTO CustomVal VALUES "
                 "('{U-HELD}')"); },
       jet::kNoSuchTable},
      {"custom value row kept by the file",
       [&] {
         raw("CREATE TRIGGER keep BEFORE DELETE ON CustomVal BEGIN SELECT RAISE(ABORT, 'kept'); "
             "END");
       },
       [&] { raw("DROP TRIGGER keep"); }, jet::kInvalidOperation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt();
    Position(id);
    EXPECT_EQ(units::DeleteCurrentUnit(Key(id), data_, cache_, views_).Number(), c.number);
    // The failed command must end its transaction; one left open would take in the work that
    // follows.
    EXPECT_EQ(ws_.TransactionLevel(), 0);
    EXPECT_EQ(Count("SELECT * FROM Tabell1 WHERE ID = " + std::to_string(id)), 1);
    EXPECT_EQ(Count("SELECT * FROM Messages WHERE uGUID = '{U-HELD}'"), 2);
    ASSERT_FALSE(rsUnits_->Eof());
    // The rollback has to reach the open recordset as well as the file: it still stands on the
    // unit and counts its one row.
    EXPECT_EQ(rsUnits_->ValueOrNull("ID"), Value::Long(id)) << "rsUnits stays on the unit";
    EXPECT_EQ(rsUnits_->RecordCount(), 1);
    EXPECT_NE(cache_.Item(std::to_string(id)), nullptr);
    EXPECT_TRUE(UnitsTree(views_).HasNode(Key(id)));
    EXPECT_TRUE(views_.trees[UnitTreeId::kRecent].HasNode(Key(id)));
    EXPECT_TRUE(views_.lists[UnitListId::kListUnits].HasRow(Key(id)));
    c.mendIt();
  }
  // Mended, the same rsUnits deletes the unit.
  EXPECT_TRUE(units::DeleteCurrentUnit(Key(id), data_, cache_, views_).ok());
  EXPECT_EQ(Count("SELECT * FROM Tabell1"), 0);
  EXPECT_EQ(Count("SELECT * FROM Messages"), 0);
  EXPECT_EQ(Count("SELECT * FROM CustomVal"), 0);
  EXPECT_FALSE(UnitsTree(views_).HasNode(Key(id)));
  EXPECT_EQ(cache_.Item(std::to_string(id)), nullptr);
}

// Runs the command on the process-wide db::Db() in place of the fixture's own members, and checks
// that the new messages recordset lands there.
TEST_F(UnitCommandsTest, TheManagersRecordsetsAreUsedAndReplaced) {
  const long id = AddUnit("A", "{U-A}");
  Insert("Messages", {{"Header", "m"}, {"uGUID", "{U-A}"}});
  db::DbState& state = db::Db();
  Position(id);
  // Hands the database over to the global state; db_ is empty until the Open at the end.
  state.DB = std::move(db_);
  state.rsUnits = rsUnits_;
  // Holding on to the old recordset keeps its address taken, so the inequality below can only mean
  // that it was replaced.
  const std::shared_ptr<jet::Recordset> before = state.rsMessages;
  EXPECT_TRUE(units::DeleteCurrentUnit(Key(id), units::RecordsetsOf(state), cache_, views_).ok());
  EXPECT_NE(state.rsMessages, nullptr);
  EXPECT_NE(state.rsMessages, before);
  EXPECT_TRUE(state.rsMessages->Eof());
  // The global state outlives this test, so it is emptied here, after the test has let go of its
  // own share of the recordset. Only then is the file opened again for the counts.
  rsUnits_.reset();
  db_ = nullptr;
  state.Release();
  Open(false);
  EXPECT_EQ(Count("SELECT * FROM Tabell1"), 0);
  EXPECT_EQ(Count("SELECT * FROM Messages"), 0);
}

TEST_F(UnitCommandsTest, ListsOfFormsThatAreNotLoadedAreLeftAlone) {
  const long id = AddUnit("A", "{U-A}");
  views_.lists[UnitListId::kListUnits].AddRow({Key(id), "A", "", {}});
  views_.lists[UnitListId::kReport3].AddRow({Key(id), "A", "", {}});
  Position(id);
  EXPECT_TRUE(units::DeleteCurrentUnit(Key(id), data_, cache_, views_).ok());
  // The deletion succeeded, yet the rows stay, because loaded is empty and neither form counts as
  // open.
  EXPECT_TRUE(views_.lists[UnitListId::kListUnits].HasRow(Key(id)));
  EXPECT_TRUE(views_.lists[UnitListId::kReport3].HasRow(Key(id)));
}

// The split tree: Root, a group G with a server folder holding the unit.
class ChangeUnitTypeTest : public UnitCommandsTest {
 protected:
  // Below a group, a folder's key is the type's key, a hyphen and the group's key, so "server" and
  // "{G-1}" make "server-{G-1}"; directly under Root it is the type's key alone. The unit has
  // status 2, so its images end in -warning, and that suffix must survive each change of type.
  void SetUp() override {
    UnitCommandsTest::SetUp();
    id_ = AddUnit("SRV1", "{U-1}", "Server", 2);
    ui::MemoryTree& t = UnitsTree(views_);
    t.AddNode("", "Root", "Root", "root");
    t.AddNode("Root", kGroup, "Group G", "grp");
    t.AddNode(kGroup, "server-" + std::string(kGroup), "Servers", "server");
    t.AddNode("server-" + std::string(kGroup), Key(id_), "SRV1", "server-warning");
    views_.trees[UnitTreeId::kRecent].AddNode("", Key(id_), "SRV1", "server-warning");
    Position(id_);
  }

  // Reads through a recordset of its own, not rsUnits_, so it shows what was stored and not what
  // is being edited.
  std::string StoredType() {
    std::unique_ptr<jet::Recordset> rs;
    EXPECT_TRUE(
        db_->OpenRecordset("SELECT * FROM Tabell1 WHERE ID = " + std::to_string(id_), &rs).ok());
    return rs->ValueOrNull("UnitType").ToText();
  }

  static constexpr const char* kGroup = "{G-1}";
  long id_ = 0;
};

// The caption Workstations stands for the type PC, whose key is workstation. The group has no such
// folder yet, so the command creates it with the plain type image and moves the unit in with its
// text kept.
TEST_F(ChangeUnitTypeTest, TheOnlyServerOfAGroupMovesToItsWorkstationFolder) {
  ASSERT_TRUE(units::ChangeUnitType("Workstations", Key(id_), data_, views_).ok());
  EXPECT_EQ(StoredType(), "PC");
  ui::MemoryTree& t = UnitsTree(views_);
  EXPECT_FALSE(t.HasNode("server-{G-1}")) << "the emptied folder goes";
  const ui::TreeNode* folder = t.Find("workstation-{G-1}");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->parentKey, kGroup);
  EXPECT_EQ(folder->text, "Workstations");
  EXPECT_EQ(folder->image, "workstation");
  const ui::TreeNode* node = t.Find(Key(id_));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->parentKey, "workstation-{G-1}");
  EXPECT_EQ(node->text, "SRV1");
  EXPECT_EQ(node->image, "workstation-warning");
  // The recent list has no type folders, so there only the image changes.
  EXPECT_EQ(views_.trees[UnitTreeId::kRecent].Find(Key(id_))->image, "workstation-warning");
}

TEST_F(ChangeUnitTypeTest, UnderRootAnExistingFolderIsUsedAndAFullOneStays) {
  ui::MemoryTree& t = UnitsTree(views_);
  t.Clear();
  t.AddNode("", "Root", "Root", "root");
  t.AddNode("Root", "server", "Servers", "server");
  t.AddNode("server", Key(id_), "SRV1", "server-warning");
  t.AddNode("server", "99@dbID", "OTHER", "server-ok");
  t.AddNode("Root", "workstation", "Workstations", "workstation");
  t.AddNode("workstation", "98@dbID", "PC98", "workstation-ok");

  ASSERT_TRUE(units::ChangeUnitType("Workstations", Key(id_), data_, views_).ok());
  // The old folder still holds another unit and is therefore not removed.
  EXPECT_EQ(t.Children("server"), std::vector<std::string>{"99@dbID"});
  // No second folder is made, and the unit goes after the child already there.
  EXPECT_EQ(t.Children("workstation"), (std::vector<std::string>{"98@dbID", Key(id_)}));
}

TEST_F(ChangeUnitTypeTest, UnknownAndTheSameTypeAgain) {
  ASSERT_TRUE(units::ChangeUnitType("Unknown", Key(id_), data_, views_).ok());
  EXPECT_EQ(StoredType(), "Unknown");
  EXPECT_EQ(UnitsTree(views_).Find(Key(id_))->parentKey, "unknown-{G-1}");
  EXPECT_EQ(UnitsTree(views_).Find(Key(id_))->image, "unknown-warning");

  // Old and new folder are now the same one. It must not be taken for emptied and removed, nor be
  // added twice.
  ASSERT_TRUE(units::ChangeUnitType("Unknown", Key(id_), data_, views_).ok());
  EXPECT_EQ(UnitsTree(views_).Find(Key(id_))->parentKey, "unknown-{G-1}");
  EXPECT_EQ(UnitsTree(views_).Children(kGroup), std::vector<std::string>{"unknown-{G-1}"});
}

TEST_F(ChangeUnitTypeTest, WithoutSplitUnitsOnlyTheImageChanges) {
  views_.split = false;
  ui::MemoryTree& t = UnitsTree(views_);
  t.Clear();
  t.AddNode("", Key(id_), "SRV1", "server-warning");
  ASSERT_TRUE(units::ChangeUnitType("Printers", Key(id_), data_, views_).ok());
  EXPECT_EQ(StoredType(), "Printer");
  EXPECT_EQ(t.Find(Key(id_))->parentKey, "");
  EXPECT_EQ(t.Find(Key(id_))->image, "printer-warning");
  // No type folder was created: the unit is still the tree's only node.
  EXPECT_EQ(t.size(), 1u);
}

// The list to update is chosen by HostedFormName, since loaded names only frmFind. Two changes for
// each form make sure the icon follows each call: first network-warning, then portable-warning.
TEST_F(ChangeUnitTypeTest, TheHostedFormAndTheFindWindowFollow) {
  struct Case {
    const char* hosted;
    UnitListId list;
  } cases[] = {{"frmReport3", UnitListId::kReport3},
               {"frmReport", UnitListId::kReport},
               {"frmSoftTotal", UnitListId::kSoftTotal},
               {"frmSoftTotalInst", UnitListId::kSoftTotalInst}};
  views_.loaded = {"frmFind"};
  views_.trees[UnitTreeId::kFindResults].AddNode("", Key(id_), "SRV1", "server-warning");
  for (const Case& c : cases) {
    views_.hosted = c.hosted;
    views_.lists[c.list].AddRow({Key(id_), "SRV1", "server-warning", {}});
    ASSERT_TRUE(units::ChangeUnitType("Network", Key(id_), data_, views_).ok());
    EXPECT_EQ(views_.lists[c.list].Find(Key(id_))->smallIcon, "network-warning") << c.hosted;
    ASSERT_TRUE(units::ChangeUnitType("Portables", Key(id_), data_, views_).ok());
    EXPECT_EQ(views_.lists[c.list].Find(Key(id_))->smallIcon, "portable-warning") << c.hosted;
  }
  EXPECT_EQ(views_.trees[UnitTreeId::kFindResults].Find(Key(id_))->image, "portable-warning");

  views_.hosted = "frmListUnits";
  views_.lists[UnitListId::kListUnits].AddRow({Key(id_), "SRV1", "", {}});
  ASSERT_TRUE(units::ChangeUnitType("Servers", Key(id_), data_, views_).ok());
  // In this list the unit's row is taken out instead of getting another icon.
  EXPECT_FALSE(views_.lists[UnitListId::kListUnits].HasRow(Key(id_)));
}

// ActiveState 0 outranks the stored status 2, so the result is vm-inactive and not vm-warning.
TEST_F(ChangeUnitTypeTest, AnInactiveUnitGetsTheInactiveImage) {
  ASSERT_TRUE(rsUnits_->Edit().ok());
  ASSERT_TRUE(rsUnits_->SetValue("ActiveState", Value::Long(0)).ok());
  ASSERT_TRUE(rsUnits_->Update().ok());
  ASSERT_TRUE(units::ChangeUnitType("Virtual Machines", Key(id_), data_, views_).ok());
  EXPECT_EQ(UnitsTree(views_).Find(Key(id_))->image, "vm-inactive");
}

// The type is stored before the views are touched, so a write refused by the read-only file leaves
// tree and image as they were.
TEST_F(ChangeUnitTypeTest, NothingMovesWhenTheTypeCannotBeStored) {
  Open(true);
  Position(id_);
  EXPECT_FALSE(units::ChangeUnitType("Workstations", Key(id_), data_, views_).ok());
  EXPECT_EQ(StoredType(), "Server");
  EXPECT_EQ(UnitsTree(views_).Find(Key(id_))->parentKey, "server-{G-1}");
  EXPECT_EQ(UnitsTree(views_).Find(Key(id_))->image, "server-warning");
  // The failed change must not leave the row in edit mode, as rsUnits is shared with whoever uses
  // it next.
  EXPECT_EQ(rsUnits_->EditMode(), jet::kEditNone);
}

TEST_F(ChangeUnitTypeTest, CaptionsOfTheCurrentLanguageOnly) {
  // GPS has an image key of its own but is still refused here, as are a caption of the other
  // language and one in another case.
  EXPECT_FALSE(units::ChangeUnitType("GPS", Key(id_), data_, views_).ok());
  EXPECT_FALSE(units::ChangeUnitType("Arbeidsstasjoner", Key(id_), data_, views_).ok());
  EXPECT_FALSE(units::ChangeUnitType("workstations", Key(id_), data_, views_).ok());
  EXPECT_EQ(StoredType(), "Server");

  // After the switch the Norwegian caption is taken. The folder's text follows the language, while
  // its key and the stored type do not; TearDown clears the override.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  ASSERT_TRUE(units::ChangeUnitType("Arbeidsstasjoner", Key(id_), data_, views_).ok());
  EXPECT_EQ(StoredType(), "PC");
  EXPECT_EQ(UnitsTree(views_).Find("workstation-{G-1}")->text, "Arbeidsstasjoner");
}

}  // namespace
