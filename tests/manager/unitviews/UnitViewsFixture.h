/*
 * Lets the unit-view code run without real forms: the recorders keep what they are told in public
 * fields or as logged calls, and the fixture owns a temporary database. A test adds its units,
 * then calls OpenDb, which fills the global db::Db() state that is handed to the code under test;
 * TearDown empties it again. Shell works on the same database file from a separate process, so
 * tests can check what was stored or change a unit behind the window's back.
 */
#pragma once
// Recording stand-ins of the unit window and the main window, over a fixture database written
// from the schema; the real forms implement the same interfaces.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/strings/StringTables.h"
#include "common/ui/KeyedTree.h"
#include "common/ui/Prompt.h"
#include "manager/unitviews/FieldEdit.h"
#include "manager/unitviews/UnitWindow.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace unitviewstest {

class RecordingWindow : public unitviews::UnitWindow {
 public:
  ui::KeyedList& lvwUnitData() override { return data; }
  ui::KeyedList& lvwUnitSW() override { return software; }
  ui::KeyedList& lvwUserInfo() override { return users; }
  unitviews::ShownUnit& Shown() override { return shown; }
  void ClearSMBiosTree() override { calls.push_back("ClearSMBiosTree"); }
  // Raises the flag just for a different value: with check1 at 0, SetCheck1(0) leaves it alone and
  // SetCheck1(1) marks a change. A test that assigns check1 directly bypasses the flag.
  void SetCheck1(int value) override {
    if (check1 != value) check1Changed = true;
    check1 = value;
  }
  int Check1() const override { return check1; }
  void SetCheck1Enabled(bool e) override { check1Enabled = e; }
  bool Check1Changed() const override { return check1Changed; }
  void ClearCheck1Changed() override { check1Changed = false; }
  void SetCombo1(int index) override {
    if (combo1 != index) combo1Changed = true;
    combo1 = index;
  }
  int Combo1() const override { return combo1; }
  bool Combo1Changed() const override { return combo1Changed; }
  void ClearCombo1Changed() override { combo1Changed = false; }
  void SetPaneButtonEnabled(int index, bool enabled) override { panes[index] = enabled; }
  void SetzvButton1Caption(const std::string& c) override { caption = c; }
  void zvButton2_Click(int index) override {
    calls.push_back("zvButton2_Click " + std::to_string(index));
  }
  // Lowers the combo flag whatever the argument says; the flag of Check1 is left as it is.
  void ClearDataChange(bool all) override {
    calls.push_back(std::string("ClearDataChange ") + (all ? "True" : "False"));
    combo1Changed = false;
  }
  void AutoSizeSoftwareColumns() override { calls.push_back("AutoSizeColumns"); }
  void Show() override { calls.push_back("Show"); }

  ui::MemoryList data, software, users;
  unitviews::ShownUnit shown;
  int check1 = 0;
  bool check1Enabled = true, check1Changed = false;
  int combo1 = -1;
  bool combo1Changed = false;
  // An index appears once its button has been set, so comparing the whole map also shows which
  // buttons were left untouched.
  std::map<int, bool> panes;
  std::string caption;
  std::vector<std::string> calls;
};

class RecordingHost : public unitviews::UnitViewsHost {
 public:
  void SetMousePointer(int p) override { calls.push_back("Pointer " + std::to_string(p)); }
  void SetMainEnabled(bool e) override { calls.push_back(e ? "Enabled" : "Disabled"); }
  void AddRecentUnit(std::int32_t id, bool store) override {
    calls.push_back("AddRecentUnit " + std::to_string(id) + (store ? " True" : " False"));
  }
  void RefreshIcons() override { calls.push_back("RefreshIcons"); }
  bool ShowOnlyUnitsWithData() const override { return onlyWithData; }
  bool UnitDataFilling() const override { return filling; }
  // Stores and logs the flag, so code called during a fill can read it and a test can check where
  // the fill began and ended. Assigning filling directly leaves no log entry.
  void SetUnitDataFilling(bool f) override {
    filling = f;
    calls.push_back(std::string("UnitDataFilling ") + (f ? "True" : "False"));
  }
  void DoEvents() override { calls.push_back("DoEvents"); }
  void PopupEventListMenu() override { calls.push_back("PopupMenu mnu(8)"); }

  int Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
  bool onlyWithData = false;
  bool filling = false;
  std::vector<std::string> calls;
};

class RecordingEditor : public unitviews::FieldEditor {
 public:
  unitviews::FieldEditorState& State() override { return state; }
  void SetUnitCaption(const std::string& c) override { caption = c; }
  // Raises the flag even when code loads the text, so after a load ClearValueChanged is needed
  // before typing can be told apart.
  void SetValueText(const std::string& t) override {
    text = t;
    changed = true;
  }
  std::string ValueText() const override { return text; }
  bool ValueChanged() const override { return changed; }
  void ClearValueChanged() override { changed = false; }
  void SetReportFont() override { font = "Courier New 9"; }
  void SetOkEnabled(bool e) override { okEnabled = e; }
  void SetIconKey(const std::string& k) override { icon = k; }
  // Returns at once instead of waiting for the user; tests type and click OK after the opening
  // call has come back.
  void ShowModal() override { ++shown; }
  void Close() override { ++closed; }
  // The user's typing.
  void Type(const std::string& t) { SetValueText(t); }

  unitviews::FieldEditorState state;
  std::string caption, text, font, icon;
  bool changed = false, okEnabled = true;
  int shown = 0, closed = 0;
};

using Row = dbtest::Row;

inline jet::Value T(const char* s) {
  return jet::Value::Text(s);
}
inline jet::Value L(std::int32_t v) {
  return jet::Value::Long(v);
}

// Holds SQLite's write lock from another process (BEGIN IMMEDIATE) until it is destroyed.
class LockHolder {
 public:
  // The child sends one byte on ready once it has tried to take the lock, then waits on done. The
  // constructor waits for that byte, so held() is settled when it returns. If a pipe fails, pid_
  // stays -1 and held() is false.
  explicit LockHolder(const std::string& path) {
    int ready[2], done[2];
    if (pipe(ready) != 0 || pipe(done) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // The child must drop its own copy of the write end, or its read below would not see the end
      // of the pipe when the parent closes.
      close(done[1]);
      sqlite3* db = nullptr;
      char c = 0;
      if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
          sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        c = 1;
      }
      if (write(ready[1], &c, 1) != 1) _exit(1);
      if (read(done[0], &c, 1) < 0) _exit(1);
      // _exit skips the exit handlers and buffered output copied from the test process; as the
      // process ends, the system closes the database file and the lock goes with it.
      _exit(0);
    }
    // With this end closed, a child that dies early gives an end of file instead of a read that
    // blocks forever.
    close(ready[1]);
    close(done[0]);
    char c = 0;
    held_ = read(ready[0], &c, 1) == 1 && c == 1;
    close(ready[0]);
    done_ = done[1];
  }
  // Closing done_ ends the child's read, and waiting for its exit means the lock is gone when this
  // returns.
  ~LockHolder() {
    if (pid_ <= 0) return;
    close(done_);
    waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
  bool held_ = false;
};

class UnitViewsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    path_ = (dir_.path() / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
  }
  // Releases the connection while dir_ still exists, then puts back a default state, because
  // db::Db() outlives the single test.
  void TearDown() override {
    db::Db().Release();
    db::Db() = db::DbState();
    strings::SetLanguageOverride(std::nullopt);
  }

  // A unit with the given ID and columns.
  void AddUnit(std::int32_t id, Row columns) {
    // The ID is set by a second statement that finds the new row by its GUID: unit 7 is inserted
    // as {U-7} and then given ID 7.
    const std::string guid = "{U-" + std::to_string(id) + "}";
    columns["uGUID"] = jet::Value::Text(guid);
    dbtest::AddRows(path_, "Tabell1", {columns});
    Shell("UPDATE Tabell1 SET ID=" + std::to_string(id) + " WHERE uGUID='" + guid + "'");
  }
  // Runs SQL through the sqlite3 shell, as another program; its output.
  std::string Shell(const std::string& sql) {
    int status = 0;
    // The SQL goes into double quotes on a shell command line, so it must put its texts in single
    // quotes and avoid characters the shell expands there, such as $ and the backtick.
    const std::string out =
        testsupport::RunCommand("sqlite3 '" + path_ + "' \"" + sql + "\"", &status);
    EXPECT_EQ(status, 0) << sql;
    return out;
  }
  std::string Stored(std::int32_t id, const std::string& column) {
    // The output keeps its line end: a stored 6 reads as "6\n", and Null and an empty text both
    // read as "\n".
    return Shell("SELECT " + column + " FROM Tabell1 WHERE ID=" + std::to_string(id));
  }

  void OpenDb() {
    db::DbState& s = db::Db();
    s.DatabasePath = path_;
    s.DatabaseFolder = dir_.path().string() + "/";
    s.WS = std::make_shared<jet::Workspace>();
    s.WS->SetLockTimeout(300);
    std::unique_ptr<jet::Database> d;
    ASSERT_TRUE(s.WS->OpenDatabase(path_, &d).ok());
    s.DB = std::move(d);
    std::unique_ptr<jet::Recordset> r;
    // The recordset is opened through s.DB, so the database has to be moved into the state first.
    ASSERT_TRUE(s.DB->OpenRecordset(db::kSqlUnits, &r, jet::kOpenDynaset).ok());
    s.rsUnits = std::move(r);
  }

  testsupport::TempDir dir_;
  std::string path_;
  RecordingWindow window_;
  RecordingHost host_;
};

// The rows of a list as "key|text|icon|sub1|sub2..." lines.
inline std::vector<std::string> Lines(const ui::KeyedList& list) {
  std::vector<std::string> out;
  for (const ui::ListRow& r : list.Rows()) {
    std::string line = r.key + "|" + r.text + "|" + r.smallIcon;
    for (const std::string& s : r.subItems) line += "|" + s;
    out.push_back(line);
  }
  return out;
}

}  // namespace unitviewstest
