#include "common/ui/KeyedTree.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryTree, RefusesDuplicateKeysAndMissingParents) {
  ui::MemoryTree t;
  EXPECT_EQ(t.AddNode("", "Root", "Root", "root"), 0);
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
  EXPECT_EQ(t.MoveNode("b", "d"), 0);
  EXPECT_EQ(t.Children("d"), std::vector<std::string>{"b"});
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
  t.SetTopLevelSorted(true);
  EXPECT_EQ(t.Children(""), (std::vector<std::string>{"k2", "k1"}));
  EXPECT_EQ(t.Children("k1"), (std::vector<std::string>{"k3", "k4"}));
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
