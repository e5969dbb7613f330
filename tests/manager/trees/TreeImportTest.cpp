// Units that arrive while the tree is shown: the import server stores DAT files into the open
// database (the tree keeps what it shows until Refresh, which builds it again with them), and
// nodes added into a sorted parent take their places.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/registry/Registry.h"
#include "platform/registry/Registry.h"
#include "tests/common/import/DatFixture.h"
#include "tests/manager/trees/TreesFixture.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::ScopedEnv;

std::vector<std::string> ChildTexts(const QTreeWidgetItem* parent) {
  std::vector<std::string> out;
  for (int i = 0; i < parent->childCount(); ++i)
    out.push_back(parent->child(i)->text(0).toStdString());
  return out;
}

class unittree_import : public treetest::TreeFixture {
 protected:
  void SetUp() override {
    TreeFixture::SetUp();
    reg::CloseRegistry();
    stdfs::create_directories(prog_);
    stdfs::copy_file(testsupport::BinaryDir() / "dist/importserver/Intakvo", prog_ / "Intakvo");
    constexpr const char* kKey = "Software\\Zenvolta\\Manager\\ImportServer";
    EXPECT_EQ(registry::CreateRegKey(kKey, reg::kHkeyLocalMachine), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, kKey, "DBFile", path_, reg::kRegSz), 0);
    reg::CloseRegistry();
  }
  void TearDown() override {
    reg::CloseRegistry();
    TreeFixture::TearDown();
  }
  void Dat(const std::string& name, const importtest::Identity& id) {
    const stdfs::path p = dir_ / name;
    importtest::WriteDat(p, importtest::MakeRecord(id));
    importtest::Age(p, 600);
  }

  stdfs::path prog_ = dir_ / "prog";
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv events_{"ZENVOLTA_EVENTLOG_FILE", (dir_ / "events.txt").c_str()};
  ScopedEnv temp_{"TEMP", dir_.path().c_str()};
  ScopedEnv tmp_{"TMP", dir_.path().c_str()};
  ScopedEnv lang_{"LANG", "C"};
};

// Three DAT files imported by the import server while the manager has the database open and
// the tree shown: nothing moves until Refresh; then the units stand in the tree, the count +3.
TEST_F(unittree_import, TheImportServersUnitsShowAfterRefresh) {
  AddGroup("{G}", "Office");
  AddUnit(1, "WS-01", "PC", "{G}");
  AddUnit(2, "SRV-01", "Server");
  OpenDb();
  for (bool split : {true, false}) {
    main_.split = split;
    trees::LoadTreeView(main_, cache_);
    EXPECT_EQ(main_.panels[1], "Number of units: 2");
  }
  Dat("00AA11BB22C1.DAT", {"00:AA:11:BB:22:C1", "new-b", "10.0.0.1"});
  Dat("00AA11BB22C2.DAT", {"00:AA:11:BB:22:C2", "New-A", "10.0.0.2"});
  Dat("PC03.DAT", {"", "new-c", "10.0.0.3"});
  int status = -1;
  const std::string out = testsupport::RunCommand((prog_ / "Intakvo").string() + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;
  const std::vector<dbtest::Row> rows = dbtest::ReadRows(path_, "SELECT ID FROM Tabell1");
  ASSERT_EQ(rows.size(), 5u);
  // Shown as it was: the import server's rows are not in the tree yet.
  const std::string before = treetest::Dump(main_.widget);
  EXPECT_EQ(main_.tree.Item(rows[2].at("ID").ToText() + "@dbID"), nullptr);
  EXPECT_EQ(treetest::Dump(main_.widget), before);
  for (bool split : {true, false}) {
    main_.split = split;
    trees::LoadTreeView(main_, cache_);
    EXPECT_EQ(main_.panels[1], "Number of units: 5");
    for (const dbtest::Row& r : rows)
      EXPECT_NE(main_.tree.Item(r.at("ID").ToText() + "@dbID"), nullptr) << r.at("ID").ToText();
  }
  // The plain view: every unit at the top level, in the order of the names without case.
  std::vector<std::string> top;
  for (int i = 0; i < main_.widget.topLevelItemCount(); ++i)
    top.push_back(main_.widget.topLevelItem(i)->text(0).toStdString());
  EXPECT_EQ(top, (std::vector<std::string>{"New-A", "new-b", "new-c", "SRV-01", "WS-01"}));
}

// A node added after the sort takes its place: before a greater text, after the equal ones.
TEST_F(unittree_import, NodesAddedLaterKeepTheSortOrder) {
  AddGroup("{G}", "Office");
  AddUnit(1, "ws-02", "PC", "{G}");
  AddUnit(2, "WS-04", "PC", "{G}");
  AddUnit(3, "Øst", "PC", "{G}");
  OpenDb();
  trees::LoadTreeView(main_, cache_);
  QTreeWidgetItem* folder = main_.tree.Item("workstation-{G}");
  ASSERT_NE(folder, nullptr);
  ASSERT_EQ(ChildTexts(folder), (std::vector<std::string>{"ws-02", "WS-04", "Øst"}));
  const struct {
    const char* key;
    const char* text;
  } adds[] = {{"10@dbID", "WS-03"},
              {"11@dbID", "a"},
              {"12@dbID", "WS-02"},
              {"13@dbID", "zz"},
              {"14@dbID", "øST"}};
  for (const auto& a : adds) {
    ASSERT_EQ(trees::AddNodeSorted(main_.tree, main_.widget, "workstation-{G}", a.key, a.text,
                                   "workstation"),
              0);
  }
  EXPECT_EQ(ChildTexts(folder), (std::vector<std::string>{"a", "ws-02", "WS-02", "WS-03", "WS-04",
                                                          "zz", "Øst", "øST"}));
  // A parent never sorted keeps the order of adding; a duplicate key is the tree's error.
  ASSERT_EQ(main_.tree.AddNode(trees::kRootKey, "loose", "loose", "grp"), 0);
  for (const char* t : {"b", "a"}) {
    ASSERT_EQ(
        trees::AddNodeSorted(main_.tree, main_.widget, "loose", std::string("l-") + t, t, "grp"),
        0);
  }
  EXPECT_EQ(ChildTexts(main_.tree.Item("loose")), (std::vector<std::string>{"b", "a"}));
  EXPECT_NE(trees::AddNodeSorted(main_.tree, main_.widget, "loose", "l-a", "c", "grp"), 0);
  // The plain view's top level is sorted too.
  main_.split = false;
  trees::LoadTreeView(main_, cache_);
  ASSERT_EQ(trees::AddNodeSorted(main_.tree, main_.widget, "", "20@dbID", "WS-03", "workstation"),
            0);
  std::vector<std::string> top;
  for (int i = 0; i < main_.widget.topLevelItemCount(); ++i)
    top.push_back(main_.widget.topLevelItem(i)->text(0).toStdString());
  EXPECT_EQ(top, (std::vector<std::string>{"ws-02", "WS-03", "WS-04", "Øst"}));
}

}  // namespace
