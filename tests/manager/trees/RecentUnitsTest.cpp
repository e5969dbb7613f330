// The recent-units tree: its list in the registry, and its clicks.
#include <QTest>

#include "common/registry/Registry.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/trees/NavigationCommands.h"
#include "manager/trees/RecentUnitClicks.h"
#include "manager/trees/RecentUnits.h"
#include "platform/registry/Registry.h"
#include "tests/manager/trees/NavigationFixture.h"
#include "tests/support/RegistryEnvironment.h"

namespace {

// Store, Stored, Load and Add all go through this one key under the current user, so what a test
// writes is what the tree code is given to read.
const std::string kKey = "Software\\Zenvolta\\Manager";

class recentunits : public navtest::NavFixture {
 protected:
  void SetUp() override {
    NavFixture::SetUp();
    // The key has to exist before a value can be set in it. Removing RecentList afterwards gives
    // each test a start without a list, which the exact comparisons with Stored() depend on.
    EXPECT_EQ(registry::CreateRegKey(kKey, reg::kHkeyCurrentUser), 0);
    (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, kKey,
                                   "RecentList");  // absent already is as good
  }
  std::string Stored() const {
    return registry::GetRegValue(reg::kHkeyCurrentUser, kKey, "RecentList");
  }
  void Store(const std::string& list) {
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, kKey, "RecentList", list, reg::kRegSz),
              0);
  }
  void Load() { trees::LoadtvwMenu2(nav_.recentWidget, nav_.recent, kKey); }
  void Add(std::int32_t id, bool write = true) {
    trees::AddRecentUnit(nav_.recentWidget, nav_.recent, id, write, kKey);
  }
  // key text image, one node a line, top first.
  std::string Nodes() const {
    // Reads the Qt widget itself, so the result shows the displayed order and not just which keys
    // are known. An empty tree gives an empty string, since each node brings its own line end.
    std::string out;
    for (int i = 0; i < nav_.recentWidget.topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = nav_.recentWidget.topLevelItem(i);
      out += trees::NodeKey(item) + " " + item->text(0).toStdString() + " " +
             item->data(0, ui::kImageKeyRole).toString().toStdString() + "\n";
    }
    return out;
  }
};

TEST_F(recentunits, LoadsTheStoredOrderWithoutWriting) {
  AddUnit(12, "PC12", "PC");
  AddUnit(5, "SRV5", "Server", "", 2);
  AddUnit(9, "PRN9", "Printer", "", 3, 0);
  OpenDb();
  // The ids are not in rising order, so sorting them would show up in Nodes(). The blanks and the
  // last bar must be tolerated on reading, and a load that wrote the list back in tidy form would
  // fail the check of Stored() below.
  Store(" 12|5|9| ");
  Load();
  EXPECT_EQ(
      Nodes(),
      "12@dbID PC12 workstation-ok\n5@dbID SRV5 server-warning\n9@dbID PRN9 printer-inactive\n");
  EXPECT_EQ(Stored(), " 12|5|9| ");
  // A second load replaces the nodes of the first: with an empty list the three units are gone
  // again.
  Store("");
  Load();
  EXPECT_EQ(Nodes(), "");
}

TEST_F(recentunits, AnEighthUnitDropsTheOldest) {
  for (int id = 1; id <= 8; ++id) AddUnit(id, "PC" + std::to_string(id), "PC");
  OpenDb();
  // Each new unit goes on top, so after ids 1 to 8 the order is 8 down to 1, and the limit of
  // seven pushes out 1, the last one.
  for (int id = 1; id <= 8; ++id) Add(id);
  EXPECT_EQ(nav_.recentWidget.topLevelItemCount(), 7);
  EXPECT_EQ(trees::NodeKey(nav_.recentWidget.topLevelItem(0)), "8@dbID");
  // The keyed tree is asked as well as the widget, because a key left behind would make unit 1
  // count as present although no node shows it.
  EXPECT_FALSE(nav_.recent.HasNode("1@dbID"));
  EXPECT_EQ(Stored(), "8|7|6|5|4|3|2");
  // Loading from the stored text must give the same order again: index 6 is the last of seven
  // nodes and holds unit 2.
  Load();
  EXPECT_EQ(trees::NodeKey(nav_.recentWidget.topLevelItem(6)), "2@dbID");
}

// A unit counts as listed by its computer name, exactly and with case: a listed unit keeps its
// place, and of two units of one name only the first opened enters.
TEST_F(recentunits, ListedByNameStays) {
  AddUnit(1, "PC01", "PC");
  AddUnit(2, "PC01", "Server");
  AddUnit(3, "pc01", "Server");
  AddUnit(4, "PC04", "PC");
  OpenDb();
  Add(1);
  Add(4);
  // A marker that no write of ids could produce. Finding it again after the two adds shows that
  // neither of them stored anything.
  Store("unchanged");
  Add(2);
  Add(1);
  EXPECT_EQ(Nodes(), "4@dbID PC04 workstation-ok\n1@dbID PC01 workstation-ok\n");
  EXPECT_EQ(Stored(), "unchanged");
  // "pc01" differs from "PC01" by case alone, so unit 3 is new and goes on top. The stored list is
  // then made from the nodes, 3|4|1, and the marker is replaced, not added to.
  Add(3);
  EXPECT_EQ(Nodes(),
            "3@dbID pc01 server-ok\n4@dbID PC04 workstation-ok\n1@dbID PC01 workstation-ok\n");
  EXPECT_EQ(Stored(), "3|4|1");
  // Renamed since: still one node, where it stood.
  Shell("UPDATE Tabell1 SET Datamaskinnavn='PC01-NEW' WHERE ID=1");
  // The update came from another process, so the open recordset is queried again before Add looks
  // up the unit's new name.
  EXPECT_TRUE(db::Db().rsUnits->Requery().ok());
  // No node has the text PC01-NEW, so the name does not find the unit, yet its key 1@dbID is in
  // the tree already. The node keeps its place and also its old text.
  Add(1);
  EXPECT_EQ(Nodes(),
            "3@dbID pc01 server-ok\n4@dbID PC04 workstation-ok\n1@dbID PC01 workstation-ok\n");
}

TEST_F(recentunits, DeletedAndNonNumbersSkipped) {
  AddUnit(3, "PC3", "PC");
  AddUnit(4, "PC4", "PC");
  AddUnit(40000, "BIG", "<null>", "", 2);
  OpenDb();
  // Three entries survive: 3, 4 and 40000. "abc" is no number, the empty entry between two bars
  // has no id, and no unit has the ids 99 or -1. 40000 lies above 32767, so it would not fit a
  // signed 16-bit id.
  Store("3|abc|99||4|-1|40000");
  Load();
  EXPECT_EQ(
      Nodes(),
      "3@dbID PC3 workstation-ok\n4@dbID PC4 workstation-ok\n40000@dbID BIG unknown-warning\n");
  // An id without a unit changes neither the nodes nor the stored text, which still holds the
  // entries that loading skipped.
  Add(99);
  EXPECT_EQ(Stored(), "3|abc|99||4|-1|40000");
  EXPECT_EQ(nav_.recentWidget.topLevelItemCount(), 3);
}

TEST_F(recentunits, OneUnitIsStored) {
  AddUnit(7, "PC7", "PC");
  OpenDb();
  Add(7);
  EXPECT_EQ(Stored(), "7");
  Add(7, false);
  EXPECT_EQ(Stored(), "7");
}

class recentclicks : public navtest::NavFixture {
 protected:
  void SetUp() override {
    NavFixture::SetUp();
    nav_.RegisterStandIns();
    // The same units stand in both trees because a click on a recent unit also selects it in the
    // unit tree, which the first test checks through currentItem.
    for (int id : {1, 2, 3}) {
      nav_.recent.AddNode("", trees::UnitNodeKey(id), "PC" + std::to_string(id), "pc");
      nav_.units.AddNode("", trees::UnitNodeKey(id), "PC" + std::to_string(id), "pc");
    }
    // Unit 0 is put in the recent tree alone.
    nav_.recent.AddNode("", "0@dbID", "ZERO", "pc");
  }
  std::string Click(const std::string& key, int button = 1) {
    // The handler gets a button but no position, so it works on the current item, which must be
    // set first. The log is emptied after that, leaving just the lines of the click.
    nav_.recentWidget.setCurrentItem(nav_.recent.Item(key));
    nav_.log.lines.clear();
    trees::tvwMenu1_MouseUp(nav_, button);
    return nav_.log.Text();
  }
};

TEST_F(recentclicks, LeftClickOpensTheUnit) {
  // Starting from another section makes the click load Hardware itself. The test of unit 0 starts
  // from Hardware, and its log has no LoadtvwMenu line.
  nav_.LoadtvwMenu("Report");
  EXPECT_EQ(Click("2@dbID"),
            "MenuTag 0 2@dbID\nPointer 11\nDoEvents\nLock\nSplitterVisible zvSplit2 1\n"
            "zvSplit2.Left 3000\nLoadtvwMenu Hardware\nHolderWidth middle 6000\n"
            "Attach frmHardware\nShowUnitHardware 2 out again\ntvwUnits.Tag 2@dbID\nUnlock\n"
            "Pointer 0\nDoEvents\n");
  EXPECT_EQ(trees::NodeKey(nav_.unitsWidget.currentItem()), "2@dbID");
  EXPECT_TRUE(nav_.sections[0]);
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(nav_.sections[i]);
  EXPECT_EQ(trees::NodeKey(nav_.recentWidget.topLevelItem(1)), "2@dbID");  // order kept
  // Hardware shown already, the side holder open: no reload, its width is taken off too.
  nav_.holderVisible[commands::Holder::kSide] = true;
  // With the side holder open the middle one gets 4000 instead of 6000. The form was attached by
  // the first click, so it must not be attached again.
  const std::string again = Click("3@dbID");
  EXPECT_EQ(again.find("LoadtvwMenu"), std::string::npos);
  EXPECT_NE(again.find("HolderWidth middle 4000\n"), std::string::npos);
  EXPECT_EQ(again.find("Attach frmHardware"), std::string::npos);
}

TEST_F(recentclicks, UnitZeroOpensNothingButSetsThePanes) {
  nav_.LoadtvwMenu("Hardware");
  // Compared with an ordinary unit just the ShowUnitHardware line is absent here. The form is
  // still attached and the tag is still set to the key of unit 0.
  EXPECT_EQ(Click("0@dbID"),
            "MenuTag 0 0@dbID\nPointer 11\nDoEvents\nLock\nSplitterVisible zvSplit2 1\n"
            "zvSplit2.Left 3000\nHolderWidth middle 6000\nAttach frmHardware\n"
            "tvwUnits.Tag 0@dbID\nUnlock\nPointer 0\nDoEvents\n");
}

TEST_F(recentclicks, RightClickPopsTheUnitMenuOfTheNodeClicked) {
  EXPECT_EQ(Click("1@dbID", 2), "MenuTag 0 1@dbID\nPopup 0\n");
  // The current item is put on unit 1 so that the real mouse click on unit 3 has to move it before
  // the handler reads it. Otherwise the menu would get the tag of unit 1.
  nav_.recentWidget.setCurrentItem(nav_.recent.Item("1@dbID"));
  trees::NavigationEvents events(nav_);
  nav_.recentWidget.resize(300, 300);
  nav_.recentWidget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav_.recentWidget));
  nav_.log.lines.clear();
  const QRect r = nav_.recentWidget.visualItemRect(nav_.recent.Item("3@dbID"));
  QTest::mouseClick(nav_.recentWidget.viewport(), Qt::RightButton, {}, r.center());
  EXPECT_EQ(nav_.log.Text(), "MenuTag 0 3@dbID\nPopup 0\n");
  // With the nodes gone there is no current item, and a left click must then do nothing at all,
  // not even set the menu tag.
  nav_.recentWidget.clear();
  nav_.recent.Clear();
  nav_.log.lines.clear();
  trees::tvwMenu1_MouseUp(nav_, 1);
  EXPECT_EQ(nav_.log.Text(), "");
}

TEST_F(recentclicks, Unit40000Opens) {
  nav_.recent.AddNode("", "40000@dbID", "BIG", "pc");
  EXPECT_NE(Click("40000@dbID").find("ShowUnitHardware 40000 out again"), std::string::npos);
}

}  // namespace
