// The field editor open on a unit while the import server imports a newer DAT file of it.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/registry/Registry.h"
#include "manager/unitviews/ShowUnit.h"
#include "platform/registry/Registry.h"
#include "tests/common/import/DatFixture.h"
#include "tests/manager/unitviews/UnitViewsFixture.h"

namespace unitviewstest {
namespace {

namespace stdfs = std::filesystem;
constexpr const char* kKey = "Software\\Zenvolta\\Manager\\ImportServer";

class ImportMeanwhile : public UnitViewsFixture {
 protected:
  void SetUp() override {
    UnitViewsFixture::SetUp();
    stdfs::create_directories(prog_);
    stdfs::copy_file(testsupport::BinaryDir() / "dist/importserver/Intakvo", prog_ / "Intakvo");
    reg::CloseRegistry();
    registry::CreateRegKey(kKey, reg::kHkeyLocalMachine);
    registry::SetRegValue(reg::kHkeyLocalMachine, kKey, "DBFile", path_, reg::kRegSz);
    reg::CloseRegistry();
  }
  // Imports a DAT file of the unit with these User and OS, as the import server does.
  void Import(const std::string& user, const std::string& os) {
    dat::UnitRecord r = importtest::MakeRecord({"00:AA:00:00:00:01", "PCX", "10.0.0.9", "", user});
    r.OS = dat::Variant(os);
    const stdfs::path dat = dir_.path() / "PCX.DAT";
    importtest::WriteDat(dat, r);
    importtest::Age(dat, 600);
    reg::CloseRegistry();
    int status = -1;
    testsupport::RunCommand((prog_ / "Intakvo").string() + " 2>&1", &status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(stdfs::exists(dat));
  }
  void Open() {
    editor_ = RecordingEditor();
    ASSERT_EQ(window_.data.Select("User"), 0);
    unitviews::lvwUnitData_DblClick(window_, db::Db(), editor_, {});
    ASSERT_EQ(editor_.shown, 1);
  }
  void Ok(int answer) {
    prompt_ = ui::ScriptedPrompt({answer});
    editor_.Type("mine");
    unitviews::Command1_Click(editor_, window_, db::Db(), prompt_);
  }

  stdfs::path prog_ = dir_.path() / "prog";
  testsupport::ScopedEnv temp_{"TEMP", dir_.path().c_str()};
  testsupport::ScopedEnv lang_{"LANG", "C"};
  RecordingEditor editor_;
  ui::ScriptedPrompt prompt_;
};

TEST_F(ImportMeanwhile, OkAsksWithTheImportedUser) {
  Import("olduser", "Debian 11");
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
  EXPECT_NE(prompt_.asked()[0].text.find("\"newuser\""), std::string::npos)
      << prompt_.asked()[0].text;
  const std::string after = Shell("SELECT User, OS FROM Tabell1");
  EXPECT_EQ(after, "newuser|Debian 12\n");

  Open();
  Import("third", "Debian 13");
  const std::string imported = Shell("SELECT * FROM Tabell1");
  Ok(ui::kVbYes);
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(Shell("SELECT User, OS FROM Tabell1"), "mine|Debian 13\n");
  // Only User changed (and DiscoveryStat, which the import leaves as it was).
  std::string expected = imported;
  expected.replace(expected.find("third"), 5, "mine");
  EXPECT_EQ(Shell("SELECT * FROM Tabell1"), expected);
}

}  // namespace
}  // namespace unitviewstest
