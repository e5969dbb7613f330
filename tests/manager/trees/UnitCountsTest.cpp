/*
 * Checks the status panel texts, the software cache entries and the hook calls that
 * trees::LoadTreeView leaves behind, plus the tree it builds from an empty table. Each test adds
 * its rows before OpenDb, then loads and reads the results back from main_ and cache_. The view is
 * picked with main_.split before the load. Old panel texts and an old cache entry are planted in
 * some tests to show that a load replaces them.
 */
#include <gtest/gtest.h>

#include "tests/manager/trees/TreesFixture.h"

namespace {

class unittree_counts : public treetest::TreeFixture,
                        public ::testing::WithParamInterface<std::tuple<bool, strings::Language>> {
};

// One unit of each type: every panel reads 1, in both views and both languages.
TEST_P(unittree_counts, OneOfEachType) {
  const auto [split, language] = GetParam();
  strings::SetLanguageOverride(language);
  const char* types[] = {"Server", "PC",       "Portable", "ThinClient", "Printer", "Network",
                         "VM",     "IP-Phone", "PDA",      "GPS",        "odd"};
  long id = 1;
  // Even ids get the group: id 2 gives 3 % 2 = 1 and "{G}", id 1 gives 2 % 2 = 0 and no group.
  // Five units sit in the group and six outside it, and the panels must count both kinds.
  for (const char* t : types) {
    AddUnit(id, std::string("u") + t, t, (id + 1) % 2 ? "{G}" : "");
    ++id;
  }
  AddGroup("{G}", "g");
  OpenDb();
  main_.split = split;
  // The closing loop reaches panel 5 too, so this text has to be gone after the load.
  main_.SetStatusPanel(5, "old");
  trees::LoadTreeView(main_, cache_);
  const bool en = language == strings::Language::kEnglish;
  ASSERT_EQ(main_.panels.size(), 12u);
  EXPECT_EQ(main_.panels[1], en ? "Number of units: 11" : "Antall enheter: 11");
  EXPECT_EQ(main_.panels[2], en ? "Servers: 1" : "Servere: 1");
  EXPECT_EQ(main_.panels[3], en ? "Workstations: 1" : "Arbeidsstasjoner: 1");
  EXPECT_EQ(main_.panels[10].substr(0, 3), "PDA");
  EXPECT_EQ(main_.panels[11], "GPS: 1");
  if (en) {
    EXPECT_EQ(main_.panels[12], "Unknown: 1");
  }
  // The colon and blank belong to the check: a count of 11 would end in " 11" and fail.
  for (int p = 2; p <= 12; ++p)
    EXPECT_EQ(main_.panels[p].substr(main_.panels[p].size() - 3), ": 1");
}

INSTANTIATE_TEST_SUITE_P(ViewsAndLanguages, unittree_counts,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(strings::Language::kEnglish,
                                                              strings::Language::kNorwegian)));

class unittree_counts_cache : public treetest::TreeFixture {};

// An entry per unit with software: its key and text, the group only when the unit has one.
TEST_F(unittree_counts_cache, EntriesPerUnitWithSoftware) {
  AddUnit(3, "a", "PC", "{G}", 1, 1, "Word;Excel");
  AddUnit(4, "b", "PC", "<null>", 1, 1, "Paint");
  AddUnit(5, "c", "PC", "{G}", 1, 1, "");
  AddUnit(6, "d", "PC", "{G}", 1, 1, "<null>");
  AddGroup("{G}", "g");
  OpenDb();
  cache_.Add("99");  // a previous build's
  // The second pass starts with the cache the first one filled, so a count of 2 shows that entries
  // do not pile up.
  for (bool split : {true, false}) {
    main_.split = split;
    trees::LoadTreeView(main_, cache_);
    ASSERT_EQ(cache_.count(), 2);
    EXPECT_EQ(cache_.Item("3")->Key, "3");
    EXPECT_EQ(cache_.Item("3")->Value, "Word;Excel");
    EXPECT_EQ(cache_.Item("3")->gGUID, "{G}");
    EXPECT_EQ(cache_.Item("4")->gGUID, "");
    EXPECT_EQ(main_.panels[1], "Number of units: 4");
    EXPECT_EQ(main_.panels[3], "Workstations: 4");
  }
}

// No units: zeros everywhere, every folder kept in the order it was made, the root
// collapsed, no icons pass; the index hook still runs, last.
TEST_F(unittree_counts_cache, EmptyTable) {
  AddGroup("{G}", "g");
  OpenDb();
  main_.panels[1] = "Number of units: 5";
  trees::LoadTreeView(main_, cache_);
  for (int p = 1; p <= 12; ++p) EXPECT_EQ(main_.panels[p].back(), '0') << p;
  // The group holds one folder per type; the root holds the same eleven plus the group, hence 12
  // below.
  EXPECT_EQ(main_.tree.ChildCount("{G}"), 11);
  EXPECT_TRUE(main_.tree.HasNode("unknown"));
  EXPECT_EQ(main_.tree.ChildCount(trees::kRootKey), 12);
  ASSERT_EQ(main_.widget.topLevelItemCount(), 1);
  QTreeWidgetItem* root = main_.widget.topLevelItem(0);
  EXPECT_FALSE(root->isExpanded());
  ASSERT_EQ(root->childCount(), 12);
  EXPECT_EQ(root->child(0)->text(0).toStdString(), "g");
  EXPECT_EQ(root->child(1)->text(0).toStdString(), "Servers");
  EXPECT_EQ(root->child(2)->text(0).toStdString(), "Workstations");
  EXPECT_EQ(root->child(11)->text(0).toStdString(), "Unknown");
  EXPECT_EQ(root->child(0)->child(1)->text(0).toStdString(), "Workstations");
  EXPECT_EQ(std::count(main_.calls.begin(), main_.calls.end(), "RefreshIcons"), 0);
  EXPECT_EQ(main_.calls.back(), "BuildSoftwareIndex");
  EXPECT_EQ(std::count(main_.calls.begin(), main_.calls.end(), "BuildSoftwareIndex"), 1);
}

// The total is not held to 16 bits.
TEST_F(unittree_counts_cache, ThirtyThreeThousandUnits) {
  // 33000 lies above 32767, the largest signed 16-bit number. One recursive INSERT makes the rows
  // u1 to u33000 without a call per unit.
  Shell(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<33000) "
      "INSERT INTO Tabell1 (Datamaskinnavn, UnitType) SELECT 'u' || i, 'PC' FROM n");
  OpenDb();
  main_.split = false;
  trees::LoadTreeView(main_, cache_);
  EXPECT_EQ(main_.panels[1], "Number of units: 33000");
  EXPECT_EQ(main_.panels[3], "Workstations: 33000");
  EXPECT_EQ(main_.widget.topLevelItemCount(), 33000);
}

}  // namespace
