/*
 * Checks the in-memory tree and list, whose entries are found by unique text keys. Changes return
 * 0 or an error code, and lookups afterwards show what the change did. In the tree an empty parent
 * key stands for the top level.
 */
#include "common/ui/KeyedTree.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryTree, RefusesDuplicateKeysAndMissingParents) {
  ui::MemoryTree t;
  EXPECT_EQ(t.AddNode("", "Root", "Root", "root"), 0);
  // The key is refused even under another parent, as keys are unique over the whole tree.
  EXPECT_EQ(t.AddNode("Root", "Root", "again", "root"), ui::kErrKeyNotUnique);
  EXPECT_EQ(t.AddNode("nope", "child", "c", "x"), ui::kErrElementNotFound);
  EXPECT_FALSE(t.HasNode("child"));
  EXPECT_EQ(t.size(), 1u);
}

TEST(MemoryTree, RemoveTakesTheSubtreeAndMoveKeepsChildren) {
  ui::MemoryTree t;
  t.AddNode("", "a", "A", "");
  t.AddNode("a", "b", "B", "");
  t.AddNode("b", "c", "C", "");
  t.AddNode("", "d", "D", "");
  // Moving b takes its child c along, so d now stands above both. Removing d below therefore
  // removes c, while a, their former ancestor, stays.
  EXPECT_EQ(t.MoveNode("b", "d"), 0);
  EXPECT_EQ(t.Children("d"), std::vector<std::string>{"b"});
  // Accepting this would make a loop cut off from the top level, so it is refused with the same
  // code as a missing key.
  EXPECT_EQ(t.MoveNode("d", "c"), ui::kErrElementNotFound);  // under its own descendant
  EXPECT_EQ(t.RemoveNode("d"), 0);
  EXPECT_FALSE(t.HasNode("c"));
  EXPECT_TRUE(t.HasNode("a"));
  EXPECT_EQ(t.RemoveNode("d"), ui::kErrElementNotFound);
}

TEST(MemoryTree, SortedTopLevelOrdersByTextOnly) {
  ui::MemoryTree t;
  t.AddNode("", "k1", "Zeta", "");
  t.AddNode("", "k2", "Alpha", "");
  t.AddNode("k1", "k3", "z", "");
  t.AddNode("k1", "k4", "a", "");
  EXPECT_EQ(t.Children(""), (std::vector<std::string>{"k1", "k2"}));
  // The sort compares texts, not keys, and applies to nodes already added. Children further down
  // keep the order in which they were added.
  t.SetTopLevelSorted(true);
  EXPECT_EQ(t.Children(""), (std::vector<std::string>{"k2", "k1"}));
  EXPECT_EQ(t.Children("k1"), (std::vector<std::string>{"k3", "k4"}));
}

TEST(MemoryTree, ParentsAndChildCounts) {
  ui::MemoryTree t;
  t.AddNode("", "Root", "Root", "root");
  t.AddNode("Root", "server", "Servers", "server");
  t.AddNode("server", "1@dbID", "srv1", "server-ok");
  t.AddNode("server", "2@dbID", "srv2", "server-ok");
  EXPECT_EQ(t.ParentKey("1@dbID"), "server");
  EXPECT_EQ(t.ParentKey(t.ParentKey("1@dbID")), "Root");
  // A top-level node and a missing one both give "", so HasNode is needed to tell them apart.
  EXPECT_EQ(t.ParentKey("Root"), "");
  EXPECT_EQ(t.ParentKey("missing"), "");
  EXPECT_EQ(t.ChildCount("server"), 2);
  EXPECT_EQ(t.ChildCount("1@dbID"), 0);
  EXPECT_EQ(t.ChildCount("missing"), 0);
  t.RemoveNode("2@dbID");
  EXPECT_EQ(t.ChildCount("server"), 1);
}

TEST(MemoryList, SmallIconOfAKeyedRow) {
  ui::MemoryList l;
  l.AddRow({"7@dbID", "pc7", "workstation-ok", {}});
  EXPECT_EQ(l.SetSmallIcon("7@dbID", "workstation-failure"), 0);
  EXPECT_EQ(l.Find("7@dbID")->smallIcon, "workstation-failure");
  EXPECT_EQ(l.SetSmallIcon("8@dbID", "x"), ui::kErrElementNotFound);
  // Find returns null for an unknown key, so its result needs a check before use unless the row is
  // known to exist.
  EXPECT_EQ(l.Find("8@dbID"), nullptr);
}

TEST(MemoryList, KeysAreUnique) {
  ui::MemoryList l;
  EXPECT_EQ(l.AddRow({"1@dbID", "pc1", "", {}}), 0);
  EXPECT_EQ(l.AddRow({"1@dbID", "pc1", "", {}}), ui::kErrKeyNotUnique);
  EXPECT_EQ(l.RemoveRow("2@dbID"), ui::kErrElementNotFound);
  EXPECT_EQ(l.RemoveRow("1@dbID"), 0);
  EXPECT_TRUE(l.rows().empty());
}

}  // namespace
