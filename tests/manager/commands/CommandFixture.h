/*
 * Prepares everything commands::ExecuteCommand works on, runs a command by its text and gives
 * tests ways to look at the result. SetUp writes a database file, opens it into the shared
 * db::Db() and points env_ at the fixture's own members, which Run then hands to the command.
 * Tests see the data from two sides: rows read through path_, and the current row of the open
 * rsUnits. The database state and the language override are global, so TearDown resets both for
 * the next test.
 */
#pragma once
// A manager with an open inventory database of a few units, a fake main window with stub forms
// and a program folder of its own for manager.err.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/registry/Registry.h"
#include "common/software/clsSWCache.h"
#include "common/strings/StringTables.h"
#include "manager/commands/Commands.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/manager/commands/FakeMainWindow.h"
#include "tests/support/TestSupport.h"

namespace cmdtest {

// The text follows the current language, which SetUp fixes to English.
inline std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

class CommandTest : public ::testing::Test {
 public:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    path_ = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
    // Group {G-1} gets two units, {G-2} one and {G-3} none, so commands can be tried on full and
    // empty groups.
    AddUnit("PC7", "127.0.0.1", "{G-1}", "PC");
    AddUnit("PC8", "127.0.0.2", "{G-1}", "Server");
    AddUnit("PC9", "127.0.0.3", "{G-2}", "PC");
    dbtest::AddRows(path_, "Groups",
                    {{{"Name", "One"}, {"gGUID", "{G-1}"}},
                     {{"Name", "Two"}, {"gGUID", "{G-2}"}},
                     {{"Name", "Empty"}, {"gGUID", "{G-3}"}}});
    OpenDb();
    EXPECT_EQ(registry::CreateRegKey("SOFTWARE\\Zenvolta\\Manager", reg::kHkeyCurrentUser), 0);
    // env_ holds addresses of members, so what a command changes through it, such as editGroupKey_
    // or swCacheOn_, can be read straight from the fixture.
    env_.main = &main_;
    env_.db = &db::Db();
    env_.cache = &cache_;
    env_.reports = &reports_;
    env_.editGroupKey = &editGroupKey_;
    env_.swCacheOn = &swCacheOn_;
    env_.programFolder = dir_.path() / "program";
    std::filesystem::create_directories(env_.programFolder);
  }
  void TearDown() override {
    // Forms are unloaded while the database is still open; only then is it released and replaced
    // by a fresh state.
    main_.UnloadAll();
    db::Db().Release();
    db::Db() = db::DbState();
    strings::SetLanguageOverride(std::nullopt);
  }

  // Names should be unique, as IdOf and StandOn search by them. The uGUID is built from the name:
  // PC7 gets {U-PC7}.
  void AddUnit(const std::string& name, const std::string& ip, const std::string& group,
               const std::string& type) {
    dbtest::AddRows(path_, "Tabell1",
                    {{{"Datamaskinnavn", name},
                      {"IPAdr", ip},
                      {"gGUID", group},
                      {"UnitType", type},
                      {"uGUID", "{U-" + name + "}"},
                      {"MAC", "00:11:22:33:44:55"},
                      {"SNMPCommunity", "s3cret-community"}}});
  }

  void OpenDb() { ASSERT_TRUE(dbtest::OpenManagerDb(path_, true)); }

  // The ID of the unit with that name.
  std::string IdOf(const std::string& name) {
    // Reads through path_ and leaves the position of rsUnits alone. An unknown name gives "0", so
    // KeyOf then gives "0@dbID".
    for (const auto& row : dbtest::ReadRows(path_, "SELECT * FROM Tabell1")) {
      if (row.at("Datamaskinnavn").ToText() == name) return row.at("ID").ToText();
    }
    return "0";
  }
  std::string KeyOf(const std::string& name) { return IdOf(name) + "@dbID"; }

  // Moves rsUnits onto the unit of that name.
  void StandOn(const std::string& name) {
    ASSERT_TRUE(db::Db().rsUnits->FindFirst("[Datamaskinnavn] = '" + name + "'").ok());
    // FindFirst can succeed as a call and still find nothing, hence the second check.
    ASSERT_FALSE(db::Db().rsUnits->NoMatch());
  }
  // Leaves rsUnits standing on the changed unit. Edit must come before SetValue, and Update stores
  // the row.
  void SetField(const std::string& name, const char* field, const jet::Value& v) {
    StandOn(name);
    jet::Recordset& rs = *db::Db().rsUnits;
    ASSERT_TRUE(rs.Edit().ok());
    ASSERT_TRUE(rs.SetValue(field, v).ok());
    ASSERT_TRUE(rs.Update().ok());
  }
  const ui::ScriptedPrompt::Question& LastQuestion() {
    EXPECT_FALSE(main_.prompt.asked().empty());
    // Static, so the returned reference stays valid when no question was asked; the test is
    // already marked as failed by then.
    static const ui::ScriptedPrompt::Question none{};
    return main_.prompt.asked().empty() ? none : main_.prompt.asked().back();
  }
  std::string Current(const char* field = "Datamaskinnavn") {
    const jet::Recordset& rs = *db::Db().rsUnits;
    // Past either end there is no current row to read a field from.
    if (rs.Eof() || rs.Bof()) return "(none)";
    return rs.ValueOrNull(field).ToText();
  }

  void Run(const std::string& text, std::string key = "") {
    std::string second;
    commands::ExecuteCommand(env_, text, second, key);
    // Copied after the call, so a key rewritten by the command shows up in lastKey_.
    lastKey_ = key;
  }
  void RunId(int id, std::string key = "") { Run(Res(id), std::move(key)); }

  std::string ErrLog() {
    const auto p = env_.programFolder / "manager.err";
    // A missing log and an empty one both give an empty string.
    return std::filesystem::exists(p) ? testsupport::ReadFile(p) : std::string();
  }
  std::vector<std::string> ErrLines() {
    std::vector<std::string> out;
    const std::string all = ErrLog();
    std::size_t start = 0;
    while (start < all.size()) {
      const std::size_t end = all.find("\r\n", start);
      // On a last line without a line end, end is npos and substr stops at the end of the text.
      // "a\r\nb\r\n" gives a and b, with no empty line after them.
      out.push_back(all.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return out;
  }
  // Counts the rows returned, so a SELECT COUNT(*) would give 1.
  long Count(const std::string& sql) {
    return static_cast<long>(dbtest::ReadRows(path_, sql).size());
  }

  testsupport::TempDir dir_;
  std::string path_;
  // Declared before main_ and reports_, which are both constructed with it.
  Log log_;
  FakeMainWindow main_{log_};
  FakeReports reports_{log_};
  software::clsSWCache cache_;
  std::string editGroupKey_;
  bool swCacheOn_ = false;
  commands::CommandEnv env_;
  std::string lastKey_;
};

}  // namespace cmdtest
