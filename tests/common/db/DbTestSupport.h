#pragma once
// Helpers for the inventory database tests: files of any schema version written from the
// schema file, units added to them, a shell that records what the procedures asked of it, and
// a child process that holds a file open.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/db/DbShell.h"
#include "common/db/DbState.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Walk.h"
#include "platform/jet/Workspace.h"
#include "resources/schema/SchemaFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace dbtest {

inline const schema::Schema& TheSchema() {
  static const schema::Schema s = [] {
    schema::Schema out;
    std::string error;
    const std::string file =
        (testsupport::SourceDir() / "resources/schema/Lumitax.schema").string();
    if (!schema::LoadSchema(file, &out, &error)) ADD_FAILURE() << error;
    return out;
  }();
  return s;
}

// Writes a database file of that version (0: current); false without a Version table.
inline void WriteFixture(const std::string& path, int version, bool versionRow = true) {
  schema::WriteOptions o;
  o.version = version;
  o.versionRow = versionRow;
  const jet::Status s = schema::WriteDatabase(TheSchema(), path, o);
  ASSERT_TRUE(s.ok()) << s.Number() << " " << s.Description();
}

using Row = std::map<std::string, jet::Value>;

inline std::unique_ptr<jet::Database> Open(const std::string& path) {
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  const jet::Status s = ws.OpenDatabase(path, &db);
  EXPECT_TRUE(s.ok()) << s.Number() << " " << s.Description();
  return db;
}

inline void AddRows(const std::string& path, const std::string& table,
                    const std::vector<Row>& rows) {
  auto db = Open(path);
  ASSERT_TRUE(db);
  std::unique_ptr<jet::Recordset> rs;
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM " + table, &rs).ok());
  for (const Row& r : rows) {
    ASSERT_TRUE(rs->AddNew().ok());
    for (const auto& [name, value] : r) {
      const jet::Status s = rs->SetValue(name, value);
      ASSERT_TRUE(s.ok()) << name << ": " << s.Description();
    }
    ASSERT_TRUE(rs->Update().ok());
  }
}

// Every row of the table, in stored order, by column name.
inline std::vector<Row> ReadRows(const std::string& path, const std::string& sql) {
  std::vector<Row> out;
  auto db = Open(path);
  if (!db) return out;
  std::unique_ptr<jet::Recordset> rs;
  const jet::Status s = db->OpenRecordset(sql, &rs);
  EXPECT_TRUE(s.ok()) << sql << ": " << s.Description();
  if (!s.ok()) return out;
  const jet::Status walked = jet::Walk(*rs, [&] {
    Row r;
    for (int i = 0; i < rs->FieldCount(); ++i) {
      jet::Value v;
      EXPECT_TRUE(rs->GetValue(i, &v).ok());
      r[rs->FieldInfo(i).Name()] = v;
    }
    out.push_back(std::move(r));
  });
  EXPECT_TRUE(walked.ok()) << sql << ": " << walked.Description();
  return out;
}

inline std::vector<std::string> TableNames(const std::string& path) {
  std::vector<std::string> out;
  auto db = Open(path);
  std::vector<jet::TableDef> tds;
  if (db && db->GetTableDefs(&tds).ok()) {
    for (const auto& t : tds) out.push_back(t.Name());
  }
  return out;
}

inline jet::TableDef Table(const std::string& path, const std::string& name) {
  jet::TableDef td;
  auto db = Open(path);
  if (db) {
    EXPECT_TRUE(db->GetTableDef(name, &td).ok()) << name;
  }
  return td;
}

// A shell for tests: scripted answers, and a record of the window calls.
class TestShell : public db::DbShell {
 public:
  explicit TestShell(std::vector<int> answers = {}) : prompt(std::move(answers)) {}
  ui::Prompt& Prompt() override { return prompt; }
  void SplashNotTopMost() override { ++splashCalls; }
  std::string OpenDatabaseDialog(const std::string&) override {
    ++dialogCalls;
    return dialogAnswer;
  }
  void DoEvents() override {}
  void LockMainWindowUpdate(bool lock) override { calls.push_back(lock ? "lock" : "unlock"); }
  void LoadTreeView() override { calls.push_back("LoadTreeView"); }
  void LoadtvwMenu2() override { calls.push_back("LoadtvwMenu2"); }
  bool MainWindowVisible() const override { return visible; }
  void zvBNav_Click(int index) override {
    calls.push_back("zvBNav_Click " + std::to_string(index));
  }
  void EndProgram() override { ++endCalls; }

  ui::ScriptedPrompt prompt;
  int splashCalls = 0;
  int dialogCalls = 0;
  int endCalls = 0;
  std::string dialogAnswer;
  bool visible = false;
  std::vector<std::string> calls;
};

using testsupport::Child;

// Makes the file the manager's open database (db::Db()) with its recordsets: the units
// (twice), messages and groups, and with all set the custom fields, reports, licences and
// import rules too.
inline ::testing::AssertionResult OpenManagerDb(const std::string& path, bool all) {
  db::DbState& s = db::Db();
  s.DatabasePath = path;
  s.WS = std::make_shared<jet::Workspace>();
  std::unique_ptr<jet::Database> d;
  if (!s.WS->OpenDatabase(path, &d).ok()) return ::testing::AssertionFailure() << path;
  s.DB = std::move(d);
  const std::pair<const char*, db::RecordsetPtr*> sets[] = {
      {db::kSqlUnits, &s.rsUnits},         {db::kSqlUnits, &s.rsUnits2},
      {db::kSqlMessages, &s.rsMessages},   {db::kSqlGroups, &s.rsGroups},
      {db::kSqlCustomDef, &s.rsCustomDef}, {db::kSqlCustomVal, &s.rsCustomVal},
      {db::kSqlReports, &s.rsReports},     {db::kSqlLicense, &s.rsLicense},
      {db::kSqlImportRules, &s.rsImportRules}};
  for (std::size_t i = 0; i < (all ? std::size(sets) : 4); ++i) {
    std::unique_ptr<jet::Recordset> r;
    if (!s.DB->OpenRecordset(sets[i].first, &r, jet::kOpenDynaset).ok())
      return ::testing::AssertionFailure() << sets[i].first;
    *sets[i].second = std::move(r);
  }
  return ::testing::AssertionSuccess();
}

// Runs body in a child process and waits for it; true when it returned true.
inline bool InChild(const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace dbtest
