/*
 * Checks that a refresh carries unit states changed in the database into the icons of the unit
 * tree, the recent tree and the list of the hosted form. The fixture loads the unit tree from six
 * units and puts a few matching rows into the other views by hand. A test then changes a row
 * through Shell, calls Refresh and compares image names, write counts and logged calls.
 */
#include <gtest/gtest.h>

#include "tests/manager/trees/TreesFixture.h"

namespace {

using units::UnitListId;

class refreshicons : public treetest::TreeFixture {
 protected:
  void SetUp() override {
    TreeFixture::SetUp();
    for (long id = 1; id <= 6; ++id) AddUnit(id, "u" + std::to_string(id), "PC");
    OpenDb();
    trees::LoadTreeView(main_, cache_);
    main_.recentTree.AddNode("", "5@dbID", "u5", "workstation-ok");
    // Both lists get the same rows, so a write to the list of a form that is not hosted can be
    // told from one to the hosted list.
    for (UnitListId id : {UnitListId::kListUnits, UnitListId::kReport}) {
      for (const char* k : {"4@dbID", "5@dbID"})
        main_.lists[id].AddRow({k, k, "workstation-ok", {}});
    }
    // Reset last, so that the exact counts in the tests cover the refresh and nothing from the
    // loading.
    main_.tree.writes = 0;
    main_.calls.clear();
  }
  void Refresh() { main_.RefreshIcons(); }
};

// A state written by another program reaches both trees and the hosted list, once.
TEST_F(refreshicons, ChangedStateOneWriteEach) {
  main_.hosted = "frmListUnits";
  EXPECT_TRUE(db::Db().rsUnits->MoveFirst().ok());
  EXPECT_TRUE(db::Db().rsUnits->MoveNext().ok());
  // The recordset is shared, so a refresh that walks through it must put it back on the row where
  // it stood, here the second.
  const long position = db::Db().rsUnits->AbsolutePosition();
  Shell("UPDATE Tabell1 SET SystemStatus=2 WHERE ID=5");
  Refresh();
  EXPECT_EQ(main_.tree.NodeImage("5@dbID"), "workstation-warning");
  EXPECT_EQ(main_.recentTree.NodeImage("5@dbID"), "workstation-warning");
  EXPECT_EQ(main_.lists[UnitListId::kListUnits].SmallIcon("5@dbID"), "workstation-warning");
  EXPECT_EQ(main_.lists[UnitListId::kListUnits].SmallIcon("4@dbID"), "workstation-ok");
  EXPECT_EQ(main_.lists[UnitListId::kReport].SmallIcon("5@dbID"), "workstation-ok");
  // Six units are checked but one image differs, so one write is expected. The second Refresh
  // finds every image right and leaves the counters at 1.
  EXPECT_EQ(main_.tree.writes, 1);
  EXPECT_EQ(main_.recentTree.writes, 1);
  EXPECT_EQ(main_.lists[UnitListId::kListUnits].writes, 1);
  Refresh();
  EXPECT_EQ(main_.tree.writes, 1);
  EXPECT_EQ(main_.recentTree.writes, 1);
  EXPECT_EQ(main_.lists[UnitListId::kListUnits].writes, 1);
  EXPECT_EQ(db::Db().rsUnits->AbsolutePosition(), position);
  EXPECT_EQ(main_.calls, (std::vector<std::string>{"RefreshIcons", "RefreshIcons"}));
}

// frmReport hosted: its ListView3 only; frmReport3 loaded: its list filled once per call.
TEST_F(refreshicons, HostedReportAndLoadedReport3) {
  main_.hosted = "frmReport";
  main_.loaded = {"frmReport3"};
  Shell("UPDATE Tabell1 SET ActiveState=0 WHERE ID=4");
  Refresh();
  EXPECT_EQ(main_.lists[UnitListId::kReport].SmallIcon("4@dbID"), "workstation-inactive");
  EXPECT_EQ(main_.lists[UnitListId::kListUnits].SmallIcon("4@dbID"), "workstation-ok");
  EXPECT_EQ(main_.tree.NodeImage("4@dbID"), "workstation-inactive");
  EXPECT_EQ(main_.calls, (std::vector<std::string>{"RefreshIcons", "ListUnits"}));
  main_.hosted = "";
  Refresh();
  // The loaded form counts without being hosted: one ListUnits from each of the two refreshes
  // makes 2.
  EXPECT_EQ(std::count(main_.calls.begin(), main_.calls.end(), "ListUnits"), 2);
}

// Null columns: an empty ActiveState draws inactive; an empty type draws "unknown", never the
// previous unit's type.
TEST_F(refreshicons, NullColumns) {
  Shell("UPDATE Tabell1 SET ActiveState=NULL WHERE ID=2");
  Shell("UPDATE Tabell1 SET UnitType=NULL, SystemStatus=3 WHERE ID=3");
  Refresh();
  EXPECT_EQ(main_.tree.NodeImage("2@dbID"), "workstation-inactive");
  // The units around it are workstations, so a type carried over from another row would give
  // "workstation-failure" here.
  EXPECT_EQ(main_.tree.NodeImage("3@dbID"), "unknown-failure");
  EXPECT_EQ(main_.tree.NodeImage("1@dbID"), "workstation-ok");
}

}  // namespace
