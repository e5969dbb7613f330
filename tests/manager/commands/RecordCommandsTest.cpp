// The commands that change records: deletion and type change of one unit or of a list's
// selection, moving a unit into a group, deleting groups and saved reports.

#include <sqlite3.h>

#include "common/ui/Prompt.h"
#include "tests/manager/commands/CommandFixture.h"

namespace cmdtest {
namespace {

using units::UnitListId;
using units::UnitTreeId;

// Runs the commands that change records against a real database file and checks both sides of a
// change: the rows read back from the file, and the list, tree and cache kept in memory. SetUp
// gives the units PC7, PC8, PC9, A1 and A2 one entry in each of these, so the counts start at
// five. A command is passed one unit's key, but the selection in an open frmListUnits or
// frmDuplicate takes that unit's place, unless frmDBTools is loaded. A selection is walked from
// the last item to the first.
class RecordCommandsTest : public CommandTest {
 public:
  void SetUp() override {
    CommandTest::SetUp();
    main_.RegisterStubs();
    // The rows are added with the database released and it is opened afterwards, so the recordsets
    // start out with them.
    db::Db().Release();
    AddUnit("A1", "10.0.0.1", "{G-2}", "PC");
    AddUnit("A2", "10.0.0.2", "{G-2}", "PC");
    for (const char* u : {"PC7", "PC8", "PC9", "A1", "A2"}) {
      dbtest::AddRows(path_, "Messages",
                      {{{"uGUID", std::string("{U-") + u + "}"}, {"Message", "m"}}});
      dbtest::AddRows(path_, "CustomVal", {{{"uGUID", std::string("{U-") + u + "}"}}});
    }
    OpenDb();
    for (const char* u : {"PC7", "PC8", "PC9", "A1", "A2"}) {
      main_.lists[UnitListId::kListUnits].AddRow({KeyOf(u), u, "pc", {}});
      Tree().AddNode("", KeyOf(u), u, "pc");
      // No group has this key, so a test that later finds a real group here knows that the command
      // wrote it.
      cache_.Add(IdOf(u))->gGUID = "{G-?}";
    }
  }
  ui::MemoryTree& Tree() { return main_.trees[UnitTreeId::kUnits]; }
  // Reads the file at path_ and not rsUnits, so it shows what was stored, wherever the recordset
  // stands.
  std::set<std::string> Names() {
    std::set<std::string> out;
    for (const auto& r : dbtest::ReadRows(path_, "SELECT * FROM Tabell1")) {
      out.insert(r.at("Datamaskinnavn").ToText());
    }
    return out;
  }
  // The walk takes items in reverse, while selected is a set and carries no order. The form is
  // returned so that a test can add keys that name no unit.
  StubForm& ListWith(const char* form, std::vector<std::string> names,
                     std::set<std::string> selected) {
    StubForm& f = *main_.Stub(form);
    for (const auto& n : names) f.items.push_back(KeyOf(n));
    for (const auto& n : selected) f.selected.insert(KeyOf(n));
    return f;
  }
};

TEST_F(RecordCommandsTest, DeletingAListSelectionTakesThoseUnitsAfterOneQuestion) {
  const std::string pc8 = KeyOf("PC8"), pc9 = KeyOf("PC9"), a1 = KeyOf("A1");
  ListWith("frmListUnits", {"PC8", "PC9", "A1", "A2"}, {"PC8", "PC9", "A1"});
  main_.prompt = ui::ScriptedPrompt({ui::kVbYes});
  // PC7 is not in the selection: it only gives the question its title, and its record stays.
  RunId(1406, KeyOf("PC7"));
  ASSERT_EQ(main_.prompt.asked().size(), 1u);
  EXPECT_EQ(main_.prompt.asked()[0].title, "PC7");
  EXPECT_EQ(main_.prompt.asked()[0].style, ui::kVbYesNo | ui::kVbQuestion);
  EXPECT_EQ(Names(), (std::set<std::string>{"PC7", "A2"}));
  EXPECT_EQ(Count("SELECT * FROM Messages"), 2);
  EXPECT_EQ(Count("SELECT * FROM CustomVal"), 2);
  for (const std::string& k : {pc8, pc9, a1}) {
    EXPECT_FALSE(main_.lists[UnitListId::kListUnits].HasRow(k)) << k;
    EXPECT_FALSE(Tree().HasNode(k)) << k;
  }
  EXPECT_TRUE(Tree().HasNode(KeyOf("PC7")));
  EXPECT_EQ(cache_.count(), 2);
  EXPECT_EQ(lastKey_, pc8);  // the lowest index is walked last
  EXPECT_EQ(main_.locks, 0);
  EXPECT_EQ(main_.pointer, commands::kPointerDefault);
  // The recordsets are opened again over the whole tables.
  EXPECT_TRUE(db::Db().rsMessages->MoveLast().ok());
  EXPECT_EQ(db::Db().rsMessages->RecordCount(), 2);
  EXPECT_EQ(ErrLog(), "");
}

TEST_F(RecordCommandsTest, AUnitThatCannotBeDeletedIsRolledBackAlone) {
  db::Db().Release();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
  // RAISE(ABORT) makes SQLite refuse the delete of PC9's row. PC9 stands between the others, so
  // the walk (A1, PC9, PC8) must go on after the failure to reach PC8.
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER keep_pc9 BEFORE DELETE ON Tabell1 "
                         "WHEN OLD.Datamaskinnavn = 'PC9' BEGIN SELECT RAISE(ABORT, 'held'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  OpenDb();
  ListWith("frmListUnits", {"PC8", "PC9", "A1"}, {"PC8", "PC9", "A1"});
  main_.prompt = ui::ScriptedPrompt({ui::kVbYes});
  RunId(1406, KeyOf("PC7"));
  EXPECT_EQ(Names(), (std::set<std::string>{"PC7", "PC9", "A2"}));
  // PC9 keeps its message along with its unit row. Of the five messages only those of PC8 and A1
  // are gone, which leaves the three counted next.
  EXPECT_EQ(Count("SELECT * FROM Messages WHERE uGUID = '{U-PC9}'"), 1);
  EXPECT_EQ(Count("SELECT * FROM Messages"), 3);
  EXPECT_TRUE(Tree().HasNode(KeyOf("PC9")));
  EXPECT_TRUE(main_.lists[UnitListId::kListUnits].HasRow(KeyOf("PC9")));
  EXPECT_FALSE(Tree().HasNode(KeyOf("PC8")));
  EXPECT_EQ(ErrLines().size(), 1u) << ErrLog();
}

TEST_F(RecordCommandsTest, AnsweringNoDeletesNothing) {
  ListWith("frmListUnits", {"PC8", "PC9"}, {"PC8", "PC9"});
  RunId(1406, KeyOf("PC7"));  // the scripted prompt answers No
  EXPECT_EQ(main_.prompt.asked().size(), 1u);
  EXPECT_EQ(Names().size(), 5u);
  EXPECT_EQ(Count("SELECT * FROM Messages"), 5);
  main_.Stub("frmListUnits")->Unload();
  // With the list closed the command concerns PC7 alone, and that unit stays too.
  RunId(1406, KeyOf("PC7"));
  EXPECT_EQ(Names().size(), 5u);
  EXPECT_EQ(Current(), "PC7");
}

TEST_F(RecordCommandsTest, TheDatabaseToolsWindowDeletesItsUnitAloneUnasked) {
  ListWith("frmListUnits", {"PC8", "PC9"}, {"PC8", "PC9"});
  // The loaded tools window overrides the list: the selected PC8 and PC9 are left alone, and A1
  // goes without a question.
  main_.Stub("frmDBTools");
  RunId(1406, KeyOf("A1"));
  EXPECT_TRUE(main_.prompt.asked().empty());
  EXPECT_EQ(Names(), (std::set<std::string>{"PC7", "PC8", "PC9", "A2"}));
  EXPECT_FALSE(Tree().HasNode(KeyOf("A1")));
}

TEST_F(RecordCommandsTest, TheDuplicatesTreeLosesItsSelectedNodesAndSearchesAgain) {
  StubForm& dup = ListWith("frmDuplicate", {"PC8"}, {"PC8"});
  // Put at the front, it is walked last. It must leave the tree like the others although there is
  // no record to delete for it.
  dup.items.insert(dup.items.begin(), "SERIAL-123");  // a node that names no unit
  dup.selected.insert("SERIAL-123");
  main_.prompt = ui::ScriptedPrompt({ui::kVbYes});
  const std::string pc8 = KeyOf("PC8");
  RunId(1406, KeyOf("PC7"));
  EXPECT_EQ(Names(), (std::set<std::string>{"PC7", "PC9", "A1", "A2"}));
  EXPECT_TRUE(log_.Has("frmDuplicate.RemoveItem " + pc8));
  EXPECT_TRUE(log_.Has("frmDuplicate.RemoveItem SERIAL-123"));
  EXPECT_TRUE(log_.Has("frmDuplicate.Command1_Click"));
  EXPECT_TRUE(dup.items.empty());
}

TEST_F(RecordCommandsTest, ATypeChangeWithTheListOpenChangesTheSelectedUnits) {
  ListWith("frmListUnits", {"PC8", "PC9", "A1"}, {"PC9", "A1"});
  RunId(1447, KeyOf("PC7"));  // Thin Client
  std::map<std::string, std::string> types;
  for (const auto& r : dbtest::ReadRows(path_, "SELECT * FROM Tabell1")) {
    types[r.at("Datamaskinnavn").ToText()] = r.at("UnitType").ToText();
  }
  EXPECT_EQ(types["PC9"], "ThinClient");
  EXPECT_EQ(types["A1"], "ThinClient");
  // PC8 is listed but not selected, and PC7 is only the key passed in, so both keep their types.
  EXPECT_EQ(types["PC8"], "Server");
  EXPECT_EQ(types["PC7"], "PC");
  EXPECT_TRUE(main_.prompt.asked().empty());
  main_.Stub("frmListUnits")->Unload();
  RunId(1437, KeyOf("PC7"));  // Network, the current unit alone
  EXPECT_EQ(Current("UnitType"), "Network");
}

// The walk moves to the first record before each find: after it rsUnits stands on the last
// unit found, or on the first record when the last item walked named no unit.
TEST_F(RecordCommandsTest, AWalkEndsOnItsLastUnitOrOnTheFirstRecord) {
  // The first key names a unit. The second has a number that no unit has and the third has no
  // number at all; both leave rsUnits on PC7, the first record.
  const std::pair<std::string, std::string> cases[] = {
      {KeyOf("PC9"), "PC9"}, {"99999@dbID", "PC7"}, {"x@dbID", "PC7"}};
  StubForm& list = *main_.Stub("frmListUnits");
  for (const auto& [last, expected] : cases) {
    // Starting away from PC7 makes sure that ending there is the walk's doing.
    StandOn("A2");
    // Index 0 is walked last, after A1 has been found.
    list.items = {last, KeyOf("A1")};
    list.selected = {last, KeyOf("A1")};
    RunId(1447, KeyOf("A2"));
    EXPECT_EQ(Current(), expected) << last;
    EXPECT_EQ(lastKey_, last);
  }
}

TEST_F(RecordCommandsTest, MovingTheOnlyUnitOfAFolderTakesTheFolderAway) {
  ui::MemoryTree& t = Tree();
  t.Clear();
  t.AddNode("", "{G-1}", "One", "group");
  t.AddNode("", "{G-2}", "Two", "group");
  // A folder's key is the type, a dash and the group's key, so server-{G-1} holds the servers of
  // {G-1}. PC8 moves to {G-2}, which has no such folder yet: server-{G-2} is made with the same
  // caption, and the emptied server-{G-1} is removed.
  t.AddNode("{G-1}", "server-{G-1}", "Servers", "server");
  t.AddNode("server-{G-1}", KeyOf("PC8"), "PC8", "server");
  main_.Stub("frmBrowseTreeview")->selectedKey = "{G-2}";
  RunId(1463, KeyOf("PC8"));
  EXPECT_FALSE(t.HasNode("server-{G-1}"));
  EXPECT_EQ(t.ParentKey(KeyOf("PC8")), "server-{G-2}");
  EXPECT_EQ(t.ParentKey("server-{G-2}"), "{G-2}");
  EXPECT_EQ(t.Find("server-{G-2}")->text, "Servers");
  EXPECT_EQ(t.Find(KeyOf("PC8"))->image, "server");  // SystemStatus 0: no state suffix
  EXPECT_EQ(editGroupKey_, "{G-2}");
  EXPECT_EQ(Current("gGUID"), "{G-2}");
  EXPECT_EQ(cache_.Item(IdOf("PC8"))->gGUID, "{G-2}");

  // Cancelled in the chooser: nothing changes.
  main_.Stub("frmBrowseTreeview")->selectedKey = "";
  RunId(1463, KeyOf("PC7"));
  EXPECT_EQ(Current("gGUID"), "{G-1}");
}

// A printer's new folder carries the type's caption ("Printers"), not the column's.
TEST_F(RecordCommandsTest, AMovedUnitsNewFolderIsCaptionedByItsType) {
  // The record must say Printer before the move, since the new folder's key and caption follow the
  // unit's type.
  SetField("PC9", "UnitType", jet::Value::Text("Printer"));
  ui::MemoryTree& t = Tree();
  t.Clear();
  t.AddNode("", "{G-1}", "One", "group");
  t.AddNode("", "{G-2}", "Two", "group");
  t.AddNode("{G-2}", "printer-{G-2}", Res(1436), "printer");
  t.AddNode("printer-{G-2}", KeyOf("PC9"), "PC9", "printer");
  main_.Stub("frmBrowseTreeview")->selectedKey = "{G-1}";
  RunId(1463, KeyOf("PC9"));
  ASSERT_NE(t.Find("printer-{G-1}"), nullptr);
  EXPECT_EQ(t.Find("printer-{G-1}")->text, Res(1436));
  EXPECT_EQ(t.ParentKey(KeyOf("PC9")), "printer-{G-1}");
}

// The plain view (units at the top level, no groups): the record moves, the tree stays.
TEST_F(RecordCommandsTest, MovingAUnitInThePlainViewLeavesTheTreeAsItWas) {
  ui::MemoryTree& t = Tree();
  t.Clear();
  for (const char* name : {"PC7", "PC8", "PC9"}) t.AddNode("", KeyOf(name), name, "workstation");
  main_.Stub("frmBrowseTreeview")->selectedKey = "{G-2}";
  RunId(1463, KeyOf("PC8"));
  EXPECT_EQ(Current("gGUID"), "{G-2}");
  ASSERT_TRUE(t.HasNode(KeyOf("PC8")));
  EXPECT_EQ(t.ParentKey(KeyOf("PC8")), "");
  // Still three nodes at the top, so no group or folder was added for {G-2}.
  EXPECT_EQ(t.Children("").size(), 3u);
}

TEST_F(RecordCommandsTest, AGroupIsDeletedOnlyWhenNoUnitNamesIt) {
  ui::MemoryTree& t = Tree();
  t.Clear();
  t.AddNode("", "{G-1}", "One", "group");  // stale: units still carry {G-1}
  t.AddNode("", "{G-3}", "Empty", "group");
  // The node has no children in the tree, yet the command refuses: membership is decided by the
  // unit records.
  RunId(1450, "{G-1}");
  ASSERT_EQ(main_.prompt.asked().size(), 1u);
  EXPECT_EQ(main_.prompt.asked()[0].text,
            "Du kan ikke sletter gruppe med medlemmer. Flytt disse først");
  EXPECT_EQ(main_.prompt.asked()[0].style, ui::kVbExclamation);
  EXPECT_TRUE(t.HasNode("{G-1}"));
  RunId(1450, "{G-3}");
  EXPECT_EQ(main_.prompt.asked().size(), 1u);  // unasked
  EXPECT_FALSE(t.HasNode("{G-3}"));
  EXPECT_EQ(Count("SELECT * FROM Groups"), 2);
  EXPECT_EQ(Count("SELECT * FROM Groups WHERE gGUID = '{G-3}'"), 0);
  RunId(1450, "{G-9}");  // no such node
  EXPECT_EQ(Count("SELECT * FROM Groups"), 2);
}

TEST_F(RecordCommandsTest, DeleteReportBindsTheSelectedKey) {
  // Two of the keys hold an apostrophe. Pasted into SQL text, {R'1} would end its string early,
  // and the third key would turn a comparison into a condition true for every row. Bound as a
  // value, the selected key matches only itself, and three reports become two.
  dbtest::AddRows(path_, "Reports",
                  {{{"rGUID", "{R'1}"}}, {{"rGUID", "{R-2}"}}, {{"rGUID", "x' OR '1'='1"}}});
  // The rows were added outside the open rsReports, which has to be read again to hold them.
  EXPECT_TRUE(db::Db().rsReports->Requery().ok());
  main_.selectedMenuKey = "{R'1}";
  main_.prompt = ui::ScriptedPrompt({ui::kVbYes});
  RunId(1705);
  ASSERT_EQ(main_.prompt.asked().size(), 1u);
  EXPECT_EQ(main_.prompt.asked()[0].title, Res(1705));
  EXPECT_EQ(Count("SELECT * FROM Reports"), 2);
  // Inside an SQL string a doubled apostrophe stands for one, so this looks for {R'1}.
  EXPECT_EQ(Count("SELECT * FROM Reports WHERE rGUID = '{R''1}'"), 0);
  EXPECT_TRUE(log_.Has("RemoveMenuNode {R'1}"));
  // No report of that key, or none selected: nothing is asked.
  main_.selectedMenuKey = "{R-9}";
  RunId(1705);
  main_.selectedMenuKey = "";
  RunId(1705);
  // This is still the one question from the deletion above.
  EXPECT_EQ(main_.prompt.asked().size(), 1u);
  EXPECT_EQ(ErrLog(), "");
}

}  // namespace
}  // namespace cmdtest
