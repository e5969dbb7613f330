// The field editor open on a unit while the import server imports a newer DAT file of it; and
// this PC's unit as its agent writes it and the import server imports it.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/text/VbStrings.h"
#include "common/registry/Registry.h"
#include "manager/unitviews/ShowUnit.h"
#include "manager/unitviews/UnitData.h"
#include "platform/registry/Registry.h"
#include "tests/common/import/DatFixture.h"
#include "tests/manager/unitviews/UnitViewsFixture.h"

namespace unitviewstest {
namespace {

namespace stdfs = std::filesystem;
constexpr const char* kKey = "Software\\Zenvolta\\Manager\\ImportServer";

// Runs the real import server as a process of its own on the database that the manager code in
// this process has open. That lets a test change a unit between the opening of the editor and its
// OK.
class ImportMeanwhile : public UnitViewsFixture {
 protected:
  void SetUp() override {
    UnitViewsFixture::SetUp();
    stdfs::create_directories(prog_);
    stdfs::copy_file(testsupport::BinaryDir() / "dist/importserver/Intakvo", prog_ / "Intakvo");
    reg::CloseRegistry();
    EXPECT_EQ(registry::CreateRegKey(kKey, reg::kHkeyLocalMachine), 0);
    // Points the import server to the fixture's database. The registry is closed afterwards, so
    // this process does not hold it open when the server starts.
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, kKey, "DBFile", path_, reg::kRegSz), 0);
    reg::CloseRegistry();
  }
  // Imports a DAT file of the unit with these User and OS, as the import server does.
  void Import(const std::string& user, const std::string& os) {
    // Address and name stay the same in each call, so a second import updates the unit and adds no
    // other one.
    dat::UnitRecord r = importtest::MakeRecord({"00:AA:00:00:00:01", "PCX", "10.0.0.9", "", user});
    r.OS = dat::Variant(os);
    const stdfs::path dat = dir_.path() / "PCX.DAT";
    importtest::WriteDat(dat, r);
    importtest::Age(dat, 600);
    RunIntakvo();
    // The server removes a file it has imported, so the missing file is the sign that it was
    // taken.
    ASSERT_FALSE(stdfs::exists(dat));
  }
  void RunIntakvo() {
    reg::CloseRegistry();
    // Starts at -1, so a command that did not set the status can't pass for a success.
    int status = -1;
    testsupport::RunCommand((prog_ / "Intakvo").string() + " 2>&1", &status);
    ASSERT_EQ(status, 0);
  }
  void Open() {
    // A new editor starts its count again, so shown must be 1 after each Open. It records the edit
    // and does not wait for a user, which leaves room to import before Ok.
    editor_ = RecordingEditor();
    ASSERT_EQ(window_.data.Select("User"), 0);
    unitviews::lvwUnitData_DblClick(window_, db::Db(), editor_, {});
    ASSERT_EQ(editor_.shown, 1);
  }
  void Ok(int answer) {
    // A new prompt for each OK, so asked() holds only the questions of this one. The answer is
    // used if the code asks.
    prompt_ = ui::ScriptedPrompt({answer});
    editor_.Type("mine");
    unitviews::Command1_Click(editor_, window_, db::Db(), prompt_);
  }

  // dir_ belongs to the base class and is built before these members, so they may use its path.
  stdfs::path prog_ = dir_.path() / "prog";
  testsupport::ScopedEnv temp_{"TEMP", dir_.path().c_str()};
  testsupport::ScopedEnv lang_{"LANG", "C"};
  RecordingEditor editor_;
  ui::ScriptedPrompt prompt_;
};

TEST_F(ImportMeanwhile, OkAsksWithTheImportedUser) {
  Import("olduser", "Debian 11");
  // The import gives the unit its ID, so the test reads it back. The line end in the output does
  // no harm, as std::stoi stops at it.
  const std::string id = Shell("SELECT ID FROM Tabell1");
  ASSERT_FALSE(id.empty());
  OpenDb();
  const std::int32_t unit = std::stoi(id);
  unitviews::ShowUnitHardware(host_, window_, db::Db(), unit, false, true);
  Open();
  EXPECT_EQ(editor_.text, "olduser");
  Import("newuser", "Debian 12");
  Ok(ui::kVbNo);
  ASSERT_EQ(prompt_.asked().size(), 1u);
  // The question has to quote the value now in the database, not "olduser", with which the editor
  // was opened.
  EXPECT_NE(prompt_.asked()[0].text.find("\"newuser\""), std::string::npos)
      << prompt_.asked()[0].text;
  const std::string after = Shell("SELECT User, OS FROM Tabell1");
  // Answering No keeps both imported values, and "mine" is dropped.
  EXPECT_EQ(after, "newuser|Debian 12\n");

  Open();
  Import("third", "Debian 13");
  // Taken after the import and before OK. If OK wrote back the whole record as it was when opened,
  // OS would return to Debian 12 and differ from this.
  const std::string imported = Shell("SELECT * FROM Tabell1");
  Ok(ui::kVbYes);
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(Shell("SELECT User, OS FROM Tabell1"), "mine|Debian 13\n");
  // Only User changed (and DiscoveryStat, which the import leaves as it was).
  std::string expected = imported;
  expected.replace(expected.find("third"), 5, "mine");
  EXPECT_EQ(Shell("SELECT * FROM Tabell1"), expected);
}

// The agent of this PC writes its DAT file into the database folder; the import server imports
// it. Each fixed row shows its column as sqlite3 prints it, split at ";".
TEST_F(ImportMeanwhile, ThisPcsUnit) {
  const stdfs::path agent = dir_.path() / "agent";
  stdfs::create_directories(agent);
  stdfs::create_directories(dir_.path() / "run");
  // The XDG rules want the runtime directory to be open to its owner only.
  stdfs::permissions(dir_.path() / "run", stdfs::perms::owner_all);
  stdfs::copy_file(testsupport::BinaryDir() / "dist/agent/lumitax", agent / "lumitax");
  testsupport::WriteFile(dir_.path() / "LUMITAX.INI", "[Options]\r\nStartDelay=0\r\n");
  const std::string d = dir_.path().string();
  int status = -1;
  // "env -i" starts the agent with an empty environment, so it sees only the variables listed
  // here, and its registry and temporary files stay below the test's folder.
  const std::string out = testsupport::RunCommand(
      "env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C HOME='" + d + "' TEMP='" + d + "' TMP='" +
          d + "' XDG_RUNTIME_DIR='" + d + "/run' ZENVOLTA_REGISTRY_DIR='" + d +
          "/agentreg' ZENVOLTA_SNMP_WAIT_MS=200 '" + (agent / "lumitax").string() + "' '" + d +
          "' 2>&1",
      &status);
  ASSERT_EQ(status, 0) << out;
  // The file is named by the agent and its name isn't fixed here, so the test goes by the
  // extension.
  for (const auto& e : stdfs::directory_iterator(dir_.path())) {
    if (e.path().extension() == ".DAT") importtest::Age(e.path(), 600);
  }
  RunIntakvo();
  const std::string id = Shell("SELECT ID FROM Tabell1");
  ASSERT_FALSE(id.empty()) << out;
  OpenDb();
  unitviews::ShowUnitHardware(host_, window_, db::Db(), std::stoi(id), false, true);
  int checked = 0;
  for (const unitviews::UnitDataField& f : unitviews::UnitDataFields()) {
    if (std::string(f.column) == "IPAdr") continue;
    // The first column tells Null from empty text: "1|" is Null, while "0|" followed by nothing is
    // an empty value that still has a row. substr(2) cuts this flag off.
    const std::string printed =
        Shell(std::string("SELECT ") + f.column + " IS NULL, " + f.column + " FROM Tabell1");
    if (printed.rfind("1|", 0) == 0) continue;  // Null: no row
    std::string value = printed.substr(2);
    value.pop_back();  // sqlite3's line end
    // For example ";a;b;" loses its first ";" and splits into a, b and an empty entry, which is
    // dropped to give a and b. Empty entries in the middle stay, and a value that is empty
    // altogether still counts as one empty entry.
    if (!value.empty() && value[0] == ';') value.erase(0, 1);
    std::vector<std::string> entries = text::Split(text::Trim(value), ";");
    if (entries.size() > 1 && entries.back().empty()) entries.pop_back();
    if (entries.empty()) entries.push_back("");
    // A caption of 0 means that the field has a fixed text instead of a resource.
    const std::string caption =
        f.caption != 0 ? strings::LoadResString("manager", f.caption) : f.fixedCaption;
    std::vector<std::string> shown;
    bool in = false;
    // A field with several values takes several rows, and only the first bears the caption.
    // Collecting starts at the row with that key and ends at the next row that has a text.
    for (const ui::ListRow& r : window_.data.Rows()) {
      if (r.key == caption) {
        in = true;
      } else if (in && !r.text.empty()) {
        break;
      }
      if (in) shown.push_back(r.subItems.at(0));
    }
    EXPECT_EQ(shown, entries) << f.column;
    ++checked;
  }
  // What a PC reports varies, so this is a lower bound. It keeps the test from passing when nearly
  // all columns are Null.
  EXPECT_GT(checked, 10);
  // A software row for each listed program.
  std::string reg = Shell("SELECT RegSoftware FROM Tabell1");
  reg.pop_back();
  std::size_t listed = 0;
  // The comparison gives 0 or 1 and so skips one leading separator if there is one.
  for (const std::string& e : text::Split(text::Trim(reg.substr(reg[0] == ';')), ";")) {
    const auto p = text::Split(e, "|");
    // An entry counts if its first part is filled, unless it has six parts with the fifth or sixth
    // filled. "A|1||||" counts, "A|1|||x|" does not.
    if (!p.empty() && !p[0].empty() && !(p.size() == 6 && (!p[4].empty() || !p[5].empty()))) {
      ++listed;
    }
  }
  // Without this, no programs and no rows would agree below and prove nothing.
  EXPECT_GT(listed, 0u);
  // Without SOFTINFO.INI there are no file rows.
  EXPECT_EQ(window_.software.Rows().size(), listed);
}

}  // namespace
}  // namespace unitviewstest
