// The tools page's compaction and verification of the open database.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "manager/tools/m_Tools.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/RegistryEnvironment.h"

namespace {

using dbtest::Row;
using dbtest::TestShell;

// Expected texts come from the manager's string table by number, so the tests do not depend on the
// wording.
std::string Res(int id) {
  return strings::LoadResString("manager", id);
}

// sha256sum prints the digest and then the path; the first 64 characters are the digest in hex.
std::string Sha256(const std::string& path) {
  return testsupport::RunCommand("sha256sum '" + path + "' | cut -c1-64");
}

// Reads the file from outside the open database. The answer keeps its line end, hence "1\n" in the
// expectations. The statement stands in double quotes for the shell, so it can hold single quotes
// but no double ones.
std::string Sql(const std::string& path, const std::string& sql) {
  return testsupport::RunCommand("sqlite3 '" + path + "' \"" + sql + "\"");
}

// The database state is one global object, so it is released and replaced both before and after a
// test. Tests add their rows to the fresh file at path_ and then call Open, except where having no
// open database is the point.
class Tools : public testing::Test {
 protected:
  void SetUp() override {
    db::Db().Release();
    db::Db() = db::DbState();
    path_ = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
  }
  void TearDown() override {
    db::Db().Release();
    db::Db() = db::DbState();
  }
  void Open() {
    TestShell shell;
    std::string p = path_;
    ASSERT_TRUE(db::OpenDatabase(p, shell));
  }
  // The texts of the boxes, with their icon.
  static std::vector<std::string> Boxes(const TestShell& shell) {
    std::vector<std::string> out;
    // The mask 0x70 keeps the icon bits of a Visual Basic message box (16 critical, 32 question,
    // 64 information) and drops its buttons. An information box thus becomes "64:" and its text.
    for (const auto& q : shell.prompt.asked())
      out.push_back(std::to_string(q.style & 0x70) + ":" + q.text);
    return out;
  }
  testsupport::TempDir dir_;
  std::string path_;
  std::vector<bool> pointer_;
  // Records the calls in order, so {true, false} means the busy pointer was switched on once and
  // off again.
  tools::BusyPointer busy_ = [this](bool on) { pointer_.push_back(on); };
};

TEST_F(Tools, tools_page_VerificationFixesExactlyTheRowsWithoutKeys) {
  const jet::Value null;
  // Two of the six rows survive, "kept" and "orphan". A row goes when its text or its unit key is
  // empty or null; a key that is filled but belongs to no unit is no reason to delete it.
  dbtest::AddRows(path_, "Messages",
                  {{{"Message", "kept"}, {"uGUID", "{U1}"}},
                   {{"Message", ""}, {"uGUID", "{U1}"}},  // empty text of an existing unit
                   {{"Message", null}, {"uGUID", "{U1}"}},
                   {{"Message", "no unit"}, {"uGUID", ""}},
                   {{"Message", "null unit"}, {"uGUID", null}},
                   {{"Message", "orphan"}, {"uGUID", "{NOBODY}"}}});
  dbtest::AddRows(path_, "CustomVal", {{{"uGUID", "{U1}"}}, {{"uGUID", ""}}, {{"uGUID", null}}});
  // Groups and units without a key are not deleted as messages are: they get a new one.
  dbtest::AddRows(path_, "Groups",
                  {{{"Name", "G1"}, {"gGUID", "{G1}"}},
                   {{"Name", "G2"}, {"gGUID", ""}},
                   {{"Name", "G3"}, {"gGUID", null}}});
  dbtest::AddRows(path_, "Tabell1",
                  {{{"Datamaskinnavn", "PC1"}, {"uGUID", "{U1}"}},
                   {{"Datamaskinnavn", "PC2"}, {"uGUID", null}},
                   {{"Datamaskinnavn", "PC3"}, {"uGUID", ""}, {"gGUID", "{NOGROUP}"}}});
  Open();
  TestShell shell;
  EXPECT_TRUE(tools::VerifyOpenDatabase(shell, busy_));
  EXPECT_EQ(Boxes(shell), std::vector<std::string>{"64:" + Res(1465)});
  EXPECT_EQ(pointer_, (std::vector<bool>{true, false}));
  EXPECT_EQ(Sql(path_, "SELECT Message FROM Messages ORDER BY ID"), "kept\norphan\n");
  EXPECT_EQ(Sql(path_, "SELECT count(*) FROM CustomVal"), "1\n");
  // Braces, 32 hex digits and four dashes make the 38 characters checked below.
  const std::regex guid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  const auto groups = dbtest::ReadRows(path_, "SELECT * FROM Groups ORDER BY Name");
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].at("gGUID").ToText(), "{G1}");
  for (int i : {1, 2}) {
    const std::string g = groups[i].at("gGUID").ToText();
    EXPECT_EQ(g.size(), 38u);
    EXPECT_TRUE(std::regex_match(g, guid)) << g;
  }
  const auto units = dbtest::ReadRows(path_, "SELECT * FROM Tabell1 ORDER BY Datamaskinnavn");
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].at("uGUID").ToText(), "{U1}");
  EXPECT_TRUE(std::regex_match(units[1].at("uGUID").ToText(), guid));
  EXPECT_TRUE(std::regex_match(units[2].at("uGUID").ToText(), guid));
  // Two units repaired in the same run must not end up sharing a key.
  EXPECT_NE(units[1].at("uGUID").ToText(), units[2].at("uGUID").ToText());
  EXPECT_EQ(units[2].at("gGUID").ToText(), "{NOGROUP}");  // not verified
  // The global recordsets show the result.
  EXPECT_EQ(db::Db().rsMessages->RecordCount(), 2);
  EXPECT_EQ(db::Db().rsCustomVal->RecordCount(), 1);
}

TEST_F(Tools, tools_page_ASoundDatabaseStaysAsItWasAndStillGetsTheClosingBox) {
  dbtest::AddRows(path_, "Messages", {{{"Message", "m"}, {"uGUID", "{U1}"}}});
  dbtest::AddRows(path_, "Tabell1", {{{"Datamaskinnavn", "PC1"}, {"uGUID", "{U1}"}}});
  Open();
  // Taken after Open, so that whatever opening writes is not counted against the verification. The
  // dump holds schema and rows, so a change to either shows.
  const std::string before = Sql(path_, ".dump");
  TestShell shell;
  EXPECT_TRUE(tools::VerifyOpenDatabase(shell, busy_));
  EXPECT_EQ(Boxes(shell), std::vector<std::string>{"64:" + Res(1465)});
  EXPECT_EQ(Sql(path_, ".dump"), before);
}

TEST_F(Tools, tools_page_ALockedMessagesTableFailsItsStepTheOthersAreDone) {
  dbtest::AddRows(path_, "Messages", {{{"Message", ""}, {"uGUID", "{U1}"}}});
  dbtest::AddRows(path_, "Tabell1", {{{"Datamaskinnavn", "PC2"}, {"uGUID", ""}}});
  dbtest::AddRows(path_, "CustomVal", {{{"uGUID", ""}}});
  // The trigger makes a delete from Messages fail, as a lock would. It fires per deleted row, so
  // the row with the empty text above is needed to set it off.
  Sql(path_,
      "CREATE TRIGGER held BEFORE DELETE ON Messages BEGIN SELECT RAISE(ABORT, 'locked'); "
      "END;");
  Open();
  TestShell shell;
  EXPECT_FALSE(tools::VerifyOpenDatabase(shell, busy_));
  ASSERT_EQ(shell.prompt.asked().size(), 1u) << "one box for the step, no closing box";
  EXPECT_EQ(shell.prompt.asked()[0].style, ui::kVbCritical);
  EXPECT_NE(shell.prompt.asked()[0].text.find('\r'), std::string::npos);
  // The message is still there, while the CustomVal row is gone and the unit has its 38-character
  // key: one failed step does not stop the others, though the result as a whole is false.
  EXPECT_EQ(Sql(path_, "SELECT count(*) FROM Messages"), "1\n");
  EXPECT_EQ(Sql(path_, "SELECT count(*) FROM CustomVal"), "0\n");
  EXPECT_EQ(Sql(path_, "SELECT length(uGUID) FROM Tabell1"), "38\n");
}

// Many rows, most of them deleted again: the file has room to lose.
void FillAndThin(const std::string& path) {
  // Of 3000 rows with 500 characters each, the 300 whose ID is divisible by 10 remain. SQLite
  // keeps the pages freed by a delete in the file unless it is vacuumed, so the file stays large
  // until it is compacted.
  Sql(path,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
      "INSERT INTO Messages(Message, uGUID) SELECT printf('%0500d', i), '{U1}' FROM n;"
      "DELETE FROM Messages WHERE ID % 10 <> 0;");
}

TEST_F(Tools, tools_page_CompactionMakesTheFileSmallerKeepsItsRowsAndReopensIt) {
  FillAndThin(path_);
  dbtest::AddRows(path_, "Tabell1", {{{"Datamaskinnavn", "PC1"}}});
  Open();
  const auto before = std::filesystem::file_size(path_);
  TestShell shell({ui::kVbYes});
  EXPECT_TRUE(tools::CompactOpenDatabase(shell, busy_));
  EXPECT_EQ(Boxes(shell), (std::vector<std::string>{"32:" + Res(608), "64:" + Res(607)}));
  EXPECT_EQ(pointer_, (std::vector<bool>{true, false}));
  EXPECT_LT(std::filesystem::file_size(path_), before);
  // The copy under this name must be gone after success, since a leftover one makes the next
  // compaction fail, as the test below shows.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Lumitax.md2"));
  EXPECT_EQ(Sql(path_, "PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(Sql(path_, "SELECT count(*) FROM Messages"), "300\n");
  // Compaction needs the database closed, so the global state must hold an open one again
  // afterwards, with the same path and usable recordsets.
  ASSERT_TRUE(db::Db().DB);
  EXPECT_EQ(db::Db().DatabasePath, path_);
  EXPECT_EQ(db::Db().rsMessages->RecordCount(), 300);
  EXPECT_EQ(db::Db().rsUnits->RecordCount(), 1);
}

TEST_F(Tools, tools_page_NoAHeldFileOrAStaleCopyLeaveTheFileAsItWas) {
  FillAndThin(path_);
  Open();
  // One digest serves all three blocks and is compared at the end, so a change made by any of them
  // shows.
  const std::string sha = Sha256(path_);
  {
    TestShell shell({ui::kVbNo});
    EXPECT_FALSE(tools::CompactOpenDatabase(shell, busy_));
    EXPECT_EQ(Boxes(shell), std::vector<std::string>{"32:" + Res(608)});
    EXPECT_TRUE(db::Db().DB) << "reopened after No";
    // This must be checked in the first block: pointer_ collects calls for the whole test, and the
    // later blocks answer Yes.
    EXPECT_TRUE(pointer_.empty());
  }
  {
    // Another program holds the file.
    dbtest::Child holder([&] {
      // The statics keep the database open after the lambda returns; as locals they would be
      // destroyed at once and nothing would hold the file.
      static jet::Workspace ws;
      static std::unique_ptr<jet::Database> other;
      return ws.OpenDatabase(path_, &other).ok();
    });
    ASSERT_TRUE(holder.ok());
    TestShell shell({ui::kVbYes});
    EXPECT_FALSE(tools::CompactOpenDatabase(shell, busy_));
    ASSERT_EQ(shell.prompt.asked().size(), 2u);
    EXPECT_EQ(shell.prompt.asked()[1].style, ui::kVbCritical);
    EXPECT_EQ(shell.prompt.asked()[1].text.substr(0, 5), "3356\r");
  }
  {
    // An existing file under the copy's name is neither overwritten nor removed: compaction gives
    // up with an error box, and the content is still "stale" afterwards.
    testsupport::WriteFile(dir_ / "Lumitax.md2", "stale");
    TestShell shell({ui::kVbYes});
    EXPECT_FALSE(tools::CompactOpenDatabase(shell, busy_));
    ASSERT_EQ(shell.prompt.asked().size(), 2u);
    EXPECT_EQ(shell.prompt.asked()[1].text.substr(0, 5), "3204\r");
    EXPECT_EQ(testsupport::ReadFile(dir_ / "Lumitax.md2"), "stale");
  }
  EXPECT_EQ(Sha256(path_), sha);
  EXPECT_TRUE(db::Db().DB);
}

TEST_F(Tools, tools_page_WithNoDatabaseCompactionAsksForOneAndEndsWithoutIt) {
  // Open was not called, so compaction turns to the file dialog. It gets no file there and ends
  // before asking its Yes/No question, which leaves the prepared answer unused.
  TestShell shell({ui::kVbYes});
  EXPECT_FALSE(tools::CompactOpenDatabase(shell, busy_));
  EXPECT_EQ(shell.dialogCalls, 1);
  EXPECT_TRUE(shell.prompt.asked().empty());
  // A chosen one is compacted.
  TestShell chooses({ui::kVbYes});
  // With a file chosen in the dialog, compaction goes on as for an open database, and the chosen
  // path becomes the current one.
  chooses.dialogAnswer = path_;
  EXPECT_TRUE(tools::CompactOpenDatabase(chooses, busy_));
  EXPECT_EQ(db::Db().DatabasePath, path_);
}

}  // namespace
