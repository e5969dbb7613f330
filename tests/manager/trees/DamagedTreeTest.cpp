// The unit tree over a database that cannot be read to its end: a damaged page under one
// unit's long text, another program's write lock taken in the middle of the pass, a stop
// asked for. The build ends at the row with the engine's message, once, and keeps the nodes
// made so far.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "manager/trees/NavigationTree.h"
#include "platform/jet/Connection.h"
#include "platform/jet/Status.h"
#include "platform/jet/Walk.h"
#include "tests/common/db/Damage.h"
#include "tests/manager/trees/TreesFixture.h"

namespace {

using treetest::Dump;

class damaged_tree : public treetest::TreeFixture {
 protected:
  // 200 workstations pc001 … pc200, IDs 1 … 200.
  void FillUnits() {
    Shell(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO Tabell1 (ID, uGUID, Datamaskinnavn, UnitType, SystemStatus, ActiveState) "
        "SELECT i, '{U-' || i || '}', printf('pc%03d', i), 'PC', 1, 1 FROM n");
  }
  // The unit keys the tree holds, each once; a key met twice is counted in doubled.
  std::set<std::string> UnitKeys(int* doubled) const {
    std::set<std::string> keys;
    *doubled = 0;
    std::vector<QTreeWidgetItem*> todo;
    for (int i = 0; i < main_.widget.topLevelItemCount(); ++i)
      todo.push_back(main_.widget.topLevelItem(i));
    while (!todo.empty()) {
      QTreeWidgetItem* item = todo.back();
      todo.pop_back();
      const std::string key = trees::NodeKey(item);
      if (key.find("@dbID") != std::string::npos && !keys.insert(key).second) ++*doubled;
      for (int i = 0; i < item->childCount(); ++i) todo.push_back(item->child(i));
    }
    return keys;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const std::string& c : main_.calls)
      if (c.rfind("error ", 0) == 0) out.push_back(c);
    return out;
  }
};

// One bad page under unit 150's software list: the build ends there with the engine's text,
// the 149 units before it stand in the tree, and the later steps do not run.
TEST_F(damaged_tree, ABadPageEndsTheBuildAtItsRowWithTheMessage) {
  FillUnits();
  Shell("UPDATE Tabell1 SET RegSoftware = hex(randomblob(20000)) WHERE ID = 150");
  ASSERT_TRUE(dbdamage::Damage(path_, dbdamage::Kind::kUnitLongText));
  ASSERT_TRUE(dbdamage::ShellFindsDamage(path_));
  OpenDb();
  main_.split = false;
  main_.panels.clear();
  trees::LoadTreeView(main_, cache_);
  ASSERT_EQ(Errors(),
            (std::vector<std::string>{"error " + jet::ErrorText(jet::kUnrecognizedFormat, path_)}));
  int doubled = 0;
  const std::set<std::string> keys = UnitKeys(&doubled);
  EXPECT_EQ(doubled, 0);
  EXPECT_EQ(keys.size(), 149u);
  EXPECT_TRUE(keys.contains("149@dbID"));
  EXPECT_FALSE(keys.contains("150@dbID"));
  // A build that ends early brings neither the counts nor the icons up to date.
  EXPECT_TRUE(main_.panels.empty());
  EXPECT_EQ(std::count(main_.calls.begin(), main_.calls.end(), "RefreshIcons"), 0);
  // The window is still there for the next command: the same build ends the same way.
  main_.calls.clear();
  trees::LoadTreeView(main_, cache_);
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(UnitKeys(&doubled).size(), 149u);
}

// A unit ID beyond the engine's Long, as another program's row or a damaged page leaves it:
// the build and the icon refresh go on, that unit under the key of its number's text.
TEST_F(damaged_tree, AnIdBeyondTheLongRangeKeepsItsUnitAndTheBuild) {
  FillUnits();
  Shell("UPDATE Tabell1 SET ID = 3000000000 WHERE ID = 7");
  OpenDb();
  main_.split = false;
  main_.panels.clear();
  trees::LoadTreeView(main_, cache_);
  EXPECT_TRUE(Errors().empty());
  int doubled = 0;
  const std::set<std::string> keys = UnitKeys(&doubled);
  EXPECT_EQ(keys.size(), 200u);
  EXPECT_TRUE(keys.contains("3000000000@dbID"));
  EXPECT_FALSE(keys.contains("7@dbID"));
  EXPECT_EQ(main_.panels.size(), 12u);
  EXPECT_EQ(std::count(main_.calls.begin(), main_.calls.end(), "RefreshIcons"), 1);
  EXPECT_EQ(main_.widget.findItems("pc007", Qt::MatchRecursive).size(), 1);
}

// A stop asked for (the signal handler's) ends the pass at its next row without a message:
// the program is about to end, not to report.
TEST_F(damaged_tree, AStopEndsTheBuildQuietly) {
  FillUnits();
  OpenDb();
  main_.split = false;
  main_.panels.clear();
  jet::RequestStop();
  trees::LoadTreeView(main_, cache_);
  jet::ClearStop();
  EXPECT_TRUE(Errors().empty());
  int doubled = 0;
  EXPECT_TRUE(UnitKeys(&doubled).empty());
  EXPECT_TRUE(main_.panels.empty());
  // The next build, without the stop, is whole.
  trees::LoadTreeView(main_, cache_);
  EXPECT_EQ(UnitKeys(&doubled).size(), 200u);
}

// Another connection takes the write lock as the pass reads its next rows, and keeps it past
// the lock timeout: the build ends with the lock error once, each unit read stands in the tree
// once, and none is counted again when the lock goes.
std::atomic<sqlite3*> holder{nullptr};
std::atomic<bool> taken{false};
std::string lockedPath;

TEST_F(damaged_tree, ALockTakenMidWalkGivesOneErrorAndNoDoubledUnit) {
  FillUnits();
  OpenDb();
  main_.split = false;
  main_.panels.clear();
  lockedPath = path_;
  taken = false;
  jet::detail::SetPrepareTrace([](const std::string& sql) {
    // The pass's own query, read a range at a time.
    if (taken.load() || sql.find("BETWEEN") == std::string::npos ||
        sql.find("SELECT rowid, \"Datamaskinnavn\", \"RegSoftware\"") == std::string::npos)
      return;
    sqlite3* h = nullptr;
    if (sqlite3_open(lockedPath.c_str(), &h) != SQLITE_OK) return;
    if (sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(h);
      return;
    }
    taken = true;
    holder = h;
  });
  // The lock goes after more than twice the lock timeout.
  std::thread release([] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (holder.load() == nullptr && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    if (sqlite3* h = holder.exchange(nullptr)) {
      sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(h);
    }
  });
  trees::LoadTreeView(main_, cache_);
  jet::detail::SetPrepareTrace(nullptr);
  release.join();
  ASSERT_TRUE(taken.load());
  ASSERT_EQ(Errors(), (std::vector<std::string>{
                          "error " + jet::ErrorText(jet::kTableLockedWhileOpening, "Tabell1")}));
  int doubled = 0;
  const std::set<std::string> keys = UnitKeys(&doubled);
  EXPECT_EQ(doubled, 0);
  EXPECT_GE(keys.size(), 1u);  // the rows read before the lock
  EXPECT_LT(keys.size(), 200u);
  EXPECT_TRUE(main_.panels.empty()) << "the build went on and counted the units";
}

}  // namespace
