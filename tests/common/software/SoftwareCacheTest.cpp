/*
 * Checks the two keyed collections, clsSWCache and clsSW, which hand out shared handles to their
 * entries. An entry is found by its key or by its position, counted from 1 in the order of adding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/software/clsSW.h"
#include "common/software/clsSWCache.h"

namespace {

using software::clsSW;
using software::clsSWCache;

TEST(SoftwareCache, SecondAddOfAKeyKeepsTheFirstEntry) {
  clsSWCache cache;
  auto first = cache.Add("42");
  first->Key = "42";
  first->Value = "Editor 1.0";
  first->gGUID = "{G1}";
  // Adding a taken key gives a new entry that the cache doesn't hold. The caller gets something to
  // write to instead of null, but those writes don't reach the stored entry.
  auto second = cache.Add("42");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  second->Value = "lost";
  second->gGUID = "{G2}";

  EXPECT_EQ(cache.count(), 1);
  auto stored = cache.Item("42");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Value, "Editor 1.0");
  EXPECT_EQ(stored->gGUID, "{G1}");
  // Writes through the first handle reach the stored entry.
  first->Name = "later";
  EXPECT_EQ(cache.Item("42")->Name, "later");
}

TEST(SoftwareCache, MissingKeysAndPositions) {
  clsSWCache cache;
  EXPECT_EQ(cache.Item("7"), nullptr);
  EXPECT_EQ(cache.Item(1L), nullptr);
  // The two ways of removing fail with different codes: an unknown key is an invalid argument, a
  // position out of range a subscript error.
  EXPECT_EQ(cache.Remove("7"), software::kErrInvalidArgument);
  EXPECT_EQ(cache.Remove(1L), software::kErrSubscript);

  cache.Add("1")->Value = "a";
  cache.Add("2")->Value = "b";
  cache.Add("3")->Value = "c";
  EXPECT_EQ(cache.Item("4"), nullptr);
  EXPECT_EQ(cache.Item(0L), nullptr);
  EXPECT_EQ(cache.Item(4L), nullptr);
  EXPECT_EQ(cache.Item(2L)->Value, "b");
  // Keys are compared exactly.
  EXPECT_EQ(cache.Item("1 "), nullptr);
}

TEST(SoftwareCache, RemoveKeepsTheOrderOfTheOthers) {
  clsSWCache cache;
  for (const char* k : {"10", "11", "12", "13"}) cache.Add(k)->Key = k;
  EXPECT_EQ(cache.Remove("11"), 0);
  // Positions close up after a removal: with "11" gone the list is 10, 12, 13, so position 3 now
  // means "13".
  EXPECT_EQ(cache.Remove(3L), 0);  // "13"
  std::vector<std::string> keys;
  for (const auto& e : cache) keys.push_back(e->Key);
  EXPECT_EQ(keys, (std::vector<std::string>{"10", "12"}));
  EXPECT_EQ(cache.Item("11"), nullptr);
  // A removed key can be added again, at the end.
  cache.Add("11")->Key = "11";
  EXPECT_EQ(cache.Item(3L)->Key, "11");
}

TEST(SoftwareFilterCollection, AddOfATakenKeyGivesAnUnstoredEntry) {
  clsSW filter;
  auto a = filter.Add("Filter0");
  a->Software = "Hotfix";
  auto b = filter.Add("Filter0");
  b->Software = "other";
  EXPECT_EQ(filter.count(), 1);
  EXPECT_EQ(filter.Item("Filter0")->Software, "Hotfix");
}

}  // namespace
