// The unit window on a database file with fake browser controls, a scripted prompt and PDF
// printing: loading, change tracking, the status, SNMP, WMI and SMBIOS panes, the note's tool
// strip, the printed sheet and screenshots of the seven panes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>

#include "common/rtf/RtfReader.h"
#include "common/strings/StringTables.h"
#include "common/ui/ImageList.h"
#include "common/ui/PrintDialog.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmHardware.h"
#include "manager/print/PrintModule.h"
#include "platform/com/ObjectFactory.h"
#include "platform/ctlhost/DrawnControl.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/NullBrowsers.h"
#include "uicontrols/zvButton.h"

namespace {

using manager::frmHardware;

// The GUIDs link a unit's Tabell1 row to its rows in Messages and CustomVal, while the form's Tag
// holds the numeric ID. The tests need both keys: ID 1 goes with kGuidA and ID 2 with kGuidB.
constexpr const char* kGuidA = "{AAAAAAAA-0000-0000-0000-000000000001}";
constexpr const char* kGuidB = "{BBBBBBBB-0000-0000-0000-000000000002}";

// Stands in for the SNMP control and records what the form asks of it. GetDataFile returns a fixed
// tree that differs from the fixture's "root|stored", so a test can tell a freshly walked tree
// from the one already in the row.
struct FakeSnmp : testsupport::NullSnmpBrowser {
  void AddHost(const std::string& host, const std::string&, bool& answered) override {
    walks.push_back(host);
    // Runs before the answer is reported, so a test can change the shown unit while the form is
    // still inside its walk.
    if (duringWalk) duringWalk();
    answered = answers;
  }
  void Clear() override { ++clears; }
  void OpenFile(std::string& data) override { opened.push_back(data); }
  std::string GetDataFile() override { return "root|walked"; }
  snmpbrowser::Record GetSNMPRecord() override { return record; }
  bool answers = true;
  std::vector<std::string> walks;
  std::vector<std::string> opened;
  int clears = 0;
  snmpbrowser::Record record;
  std::function<void()> duringWalk;
};

// Connect records the value hostName has at that moment, so the form must set hostName first.
// Later changes to hostName do not alter the recorded list.
struct FakeWmi : testsupport::NullWmiBrowser {
  void Connect() override { connects.push_back(hostName); }
  void Clear() override { ++clears; }
  std::vector<std::string> connects;
  int clears = 0;
};

// Each test gets its own database file and a set of services whose controls, prompt and ping are
// fakes. The form writes through db_, and the tests read the file back by path, so what they
// compare is what was stored and not what the form remembers.
class HardwareFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    path_ = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
    // The insertion order matters, because the tests address these rows as ID 1 and ID 2. Both
    // units share one address, which the SNMP test relies on to show that a second unit there
    // causes no new walk. Unit 2 has an empty text, not Null, as its stored tree.
    dbtest::AddRows(path_, "Tabell1",
                    {{{"uGUID", kGuidA},
                      {"Datamaskinnavn", "PC-A"},
                      {"IPAdr", "127.0.0.1"},
                      {"SNMPData", "root|stored"},
                      {"SMBios", testsupport::ReadFile(testsupport::SourceDir() /
                                                       "fuzz/smbios/corpus/all-types-2.6.txt")}},
                     {{"uGUID", kGuidB},
                      {"Datamaskinnavn", "PC-B"},
                      {"IPAdr", "127.0.0.1"},
                      {"SNMPData", ""}}});
    // Only two of the ten names defined.
    ASSERT_TRUE(dbtest::Open(path_)->Execute("DELETE FROM CustomDef").ok());
    // ID is the index of the custom label: 0 names lblCustom[0] and 3 names lblCustom[3].
    dbtest::AddRows(path_, "CustomDef",
                    {{{"ID", 0}, {"Value", "Owner"}}, {{"ID", 3}, {"Value", "Room"}}});
    ws_.SetLockTimeout(300);
    ASSERT_TRUE(ws_.OpenDatabase(path_, &db_).ok());
    // The keys are message levels. "Debug" is left out, so a message of that level gets no icon in
    // the status pane.
    for (const char* key : {"Info", "Warning", "Error"})
      status_.Add(key, forms::Icon(key).toImage());
    services_.database = [this] { return db_.get(); };
    services_.prompt = &prompt_;
    services_.ilsStatus = &status_;
    // The form takes ownership of the fake, and snmp_ only observes it. The pointer is valid while
    // that form lives, and a later Make() redirects it to the new form's control. The same holds
    // for wmi_ below.
    services_.createSnmp = [this](long*) {
      auto s = std::make_unique<FakeSnmp>();
      snmp_ = s.get();
      return s;
    };
    services_.createWmi = [this](long*) {
      auto w = std::make_unique<FakeWmi>();
      wmi_ = w.get();
      return w;
    };
    services_.install = [](std::string_view) {};
    // A pingStatus of 0 lets the WMI pane connect. The WMI test sets 11010 to stand for a host
    // that does not reply.
    services_.ping = [this](const std::string& a) {
      pings.push_back(a);
      return pingStatus;
    };
  }
  // Some tests end with Norwegian in force, so the override is dropped here to keep it from
  // reaching the next test.
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  // A test that replaces a service does so before calling this, since the browser controls are
  // created along with the form. The size is in twips at 15 to the pixel, which gives 705 by 657
  // pixels.
  std::unique_ptr<frmHardware> Make() {
    auto f = std::make_unique<frmHardware>(services_);
    f->resize(10575 / 15, 9855 / 15);
    return f;
  }
  // What the unit display does: the Tag, cleared fields, the Hardware pane.
  void ShowUnit(frmHardware& f, int id) {
    // The Tag takes the unit's ID as text. Clearing afterwards removes what was typed for the
    // previous unit, and ending on pane 0 means that a test's next click on another tab is a real
    // change of pane.
    f.Shown().tag = std::to_string(id);
    f.ClearDataChange(true);
    f.zvButton2_Click(0);
  }
  // Reads the file by its path instead of through the form's connection. A unit without a row
  // gives an empty Row, so tests that care about the number of rows count them separately.
  dbtest::Row CustomRow(const char* guid) {
    auto rows = dbtest::ReadRows(
        path_, std::string("SELECT * FROM CustomVal WHERE uGUID = '") + guid + "'");
    return rows.empty() ? dbtest::Row{} : rows[0];
  }

  // Members are destroyed in reverse order, so the directory must stay ahead of the workspace and
  // the database: db_ closes first, then ws_, and the directory goes after both.
  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
  ui::ImageList status_;
  ui::ScriptedPrompt prompt_;
  manager::HardwareServices services_;
  FakeSnmp* snmp_ = nullptr;
  FakeWmi* wmi_ = nullptr;
  std::vector<std::string> pings;
  int pingStatus = 0;
};

TEST_F(HardwareFormTest, LoadNamesCustomValuesAndFillsTheLists) {
  auto f = Make();
  EXPECT_EQ(f->lblCustom[0]->text(), "Owner");
  EXPECT_EQ(f->lblCustom[3]->text(), "Room");
  // Two of the ten labels have a CustomDef row. The other eight all fall back to the same text,
  // "Custom0", whatever their index.
  int custom0 = 0;
  for (auto* l : f->lblCustom) custom0 += l->text() == "Custom0";
  EXPECT_EQ(custom0, 8);
  EXPECT_EQ(f->ComboFontSize->count(), 16);
  EXPECT_EQ(f->ComboFontSize->currentText(), "10");
  EXPECT_EQ(f->Combo1Box->count(), 6);
  EXPECT_EQ(f->Combo1Box->itemText(5), "Unknown");
  EXPECT_FALSE(f->zvButtonSave->Enabled());
  EXPECT_TRUE(f->zvButton2[0]->Checked());
  // The second tab starts disabled, so a test that wants its pane has to enable it first, as the
  // screenshot test does.
  EXPECT_FALSE(f->zvButton2[1]->Enabled());
  EXPECT_EQ(wmi_->border, 0);
  EXPECT_EQ(snmp_->border, 0);
}

TEST_F(HardwareFormTest, BrowserCreationRetriesOnceAfterRegistering) {
  // The first creation fails as not registered, and the form then tries to register the control. A
  // result of 4 leads to a second creation, so two adds and a live control. A result of 1 ends the
  // attempt after one add, with no control.
  struct Case {
    std::int32_t registered;
    int wantWmiAdds;
    bool wantWmi;
  } cases[] = {{4, 2, true}, {1, 1, false}};
  for (const auto& c : cases) {
    int wmiAdds = 0;
    int snmpAdds = 0;
    std::vector<std::string> registeredPaths;
    services_.createWmi = [&](long* error) -> std::unique_ptr<com::WMIBrowser> {
      // Only the first call fails. A form that kept retrying would therefore still succeed, and
      // the count of adds is what shows that it tried exactly once more.
      if (++wmiAdds == 1) {
        *error = com::kErrControlNotRegistered;
        return nullptr;
      }
      return std::make_unique<FakeWmi>();
    };
    services_.createSnmp = [&](long*) {
      ++snmpAdds;
      return std::make_unique<FakeSnmp>();
    };
    services_.registerServer = [&](const std::filesystem::path& p) {
      registeredPaths.push_back(p.filename().string());
      return c.registered;
    };
    auto f = Make();
    EXPECT_EQ(wmiAdds, c.wantWmiAdds);
    EXPECT_EQ(f->WMIBrowserControl() != nullptr, c.wantWmi);
    // The path is reduced to its file name, because the directory depends on where the test runs.
    // One entry in both cases means that registration is attempted once, whether it works or not.
    EXPECT_EQ(registeredPaths, std::vector<std::string>{"zvWMIBrowser.ocx"});
    EXPECT_EQ(snmpAdds, 1);  // the SNMP road runs on its own
    EXPECT_NE(f->SNMPBrowserControl(), nullptr);
  }
}

TEST_F(HardwareFormTest, ChangeTracking) {
  auto f = Make();
  ShowUnit(*f, 1);
  struct Case {
    const char* what;
    std::function<void(frmHardware&)> act;
    bool saveEnabled;
    bool changed;
  } cases[] = {
      {"typing in a box", [](frmHardware& w) { w.txtCustom[4]->insert("x"); }, true, true},
      {"the note", [](frmHardware& w) { w.RichTextBox1->insertPlainText("n"); }, true, true},
      {"the state list only", [](frmHardware& w) { w.SetCombo1(2); }, false, false},
      {"a box set by code", [](frmHardware& w) { w.txtCustom[9]->setText("c"); }, true, true},
  };
  for (const auto& c : cases) {
    // Every case starts from a clean state. Without this the first case would leave Save enabled,
    // and the state list case, which expects no change, would fail.
    f->ClearDataChange(true);
    c.act(*f);
    EXPECT_EQ(f->zvButtonSave->Enabled(), c.saveEnabled) << c.what;
    EXPECT_EQ(f->CheckDataChange(), c.changed) << c.what;
  }
  for (auto* box : f->txtCustom) box->setText("full");
  f->RichTextBox1->setPlainText("note");
  // With false the texts stay and just the change marks go. With true, further down, the boxes and
  // the note are emptied too. Setting a text from code normally counts as a change, so the marks
  // must end up clear after the emptying.
  f->ClearDataChange(false);
  EXPECT_EQ(f->txtCustom[7]->text(), "full");
  EXPECT_FALSE(f->zvButtonSave->Enabled());
  f->ClearDataChange(true);
  for (auto* box : f->txtCustom) EXPECT_TRUE(box->text().isEmpty());
  EXPECT_TRUE(f->RichTextBox1->toPlainText().isEmpty());
  EXPECT_FALSE(f->CheckDataChange());
  EXPECT_FALSE(f->zvButtonSave->Enabled());
}

TEST_F(HardwareFormTest, StatusPaneMessagesAndSave) {
  // Of these six rows four belong in unit 1's list: the one without a date is skipped and "other"
  // is unit 2's. They are inserted out of date order, second before first, so the list has to sort
  // them.
  dbtest::AddRows(
      path_, "Messages",
      {{{"Date", "2026-03-02 10:00:00"},
        {"Level", "Warning"},
        {"Header", "second"},
        {"uGUID", kGuidA}},
       {{"Date", "2026-03-01 10:00:00"}, {"Level", ""}, {"Header", "first"}, {"uGUID", kGuidA}},
       {{"Date", "2026-03-03 10:00:00"},
        {"Level", "Debug"},
        {"Header", "third"},
        {"uGUID", kGuidA}},
       {{"Date", "2026-03-04 10:00:00"},
        {"Level", "Error"},
        {"Header", "fourth"},
        {"uGUID", kGuidA}},
       {{"Date", ""}, {"Level", "Error"}, {"Header", "no date"}, {"uGUID", kGuidA}},
       {{"Date", "2026-03-01 09:00:00"},
        {"Level", "Error"},
        {"Header", "other"},
        {"uGUID", kGuidB}}});
  auto f = Make();
  ShowUnit(*f, 1);
  f->zvButton2_Click(2);
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 4);
  const char* headers[] = {"first", "second", "third", "fourth"};
  const char* icons[] = {"Info", "Warning", "", "Error"};
  for (int i = 0; i < 4; ++i) {
    const QTreeWidgetItem* item = f->ListView1->topLevelItem(i);
    EXPECT_EQ(item->text(1), headers[i]);
    // This compares whether an icon is present, not which one. The message with an empty Level
    // still has an icon, while "Debug" has none.
    EXPECT_EQ(item->icon(0).isNull(), std::string(icons[i]).empty()) << headers[i];
  }
  // The date column's text begins with a space, which the comparison includes.
  EXPECT_EQ(f->ListView1->topLevelItem(0)->text(0), " 2026-03-01 10:00:00");
  // Filling the pane sets texts from code, and that must not leave the form marked as changed.
  EXPECT_FALSE(f->zvButtonSave->Enabled());

  // The fourth box alone: the first save makes the row with it and the note.
  f->txtCustom[3]->setText("Room 12");
  ASSERT_TRUE(f->zvButtonSave->Enabled());
  f->zvButtonSave_Click();
  EXPECT_FALSE(f->zvButtonSave->Enabled());
  dbtest::Row row = CustomRow(kGuidA);
  EXPECT_EQ(row["CustomValue3"].ToText(), "Room 12");
  // An untouched box leaves its column Null in the new row. An empty text there would load later
  // as a stored value.
  EXPECT_TRUE(row["CustomValue0"].IsNull());
  EXPECT_TRUE(rtf::LooksLikeRtf(row["CustomInfo"].ToText()));

  // 256 characters: a box, nothing stored, Save still on.
  f->txtCustom[1]->setText(QString(256, 'x'));
  f->zvButtonSave_Click();
  ASSERT_EQ(prompt_.asked().size(), 1u);
  // The style is a combination of flags, so the critical flag is masked out before comparing.
  EXPECT_EQ(prompt_.asked()[0].style & ui::kVbCritical, ui::kVbCritical);
  EXPECT_TRUE(f->zvButtonSave->Enabled());
  EXPECT_TRUE(CustomRow(kGuidA)["CustomValue1"].IsNull());

  // Another writer changed value 3 and the note meanwhile: a save of box 2 alone keeps value 3,
  // writes the note shown, and asks nothing.
  f->txtCustom[1]->setText("short");
  // No WHERE is needed, as unit 1's row is the only one in CustomVal at this point.
  ASSERT_TRUE(
      db_->Execute("UPDATE CustomVal SET CustomValue3 = 'B room', CustomInfo = 'B note'").ok());
  f->zvButtonSave_Click();
  EXPECT_EQ(prompt_.asked().size(), 1u);
  EXPECT_FALSE(f->zvButtonSave->Enabled());
  row = CustomRow(kGuidA);
  EXPECT_EQ(row["CustomValue1"].ToText(), "short");
  EXPECT_EQ(row["CustomValue3"].ToText(), "B room");
  EXPECT_TRUE(rtf::LooksLikeRtf(row["CustomInfo"].ToText())) << row["CustomInfo"].ToText();

  // The save lands on the unit the Tag names, whatever else moved.
  ShowUnit(*f, 2);
  f->zvButton2_Click(2);
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 1);
  f->txtCustom[0]->setText("B owner");
  f->zvButtonSave_Click();
  EXPECT_EQ(CustomRow(kGuidB)["CustomValue0"].ToText(), "B owner");
  // One row for each unit: the repeated saves for unit 1 updated its row and did not add more.
  EXPECT_EQ(dbtest::ReadRows(path_, "SELECT * FROM CustomVal").size(), 2u);
}

TEST_F(HardwareFormTest, ColumnsWithoutAValueLeaveTheirBoxAndTheNoteAsShown) {
  // Value 0 stored, value 1 an empty text, the others and the note without a value.
  dbtest::AddRows(path_, "CustomVal",
                  {{{"uGUID", kGuidA}, {"CustomValue0", "stored"}, {"CustomValue1", ""}}});
  auto f = Make();
  ShowUnit(*f, 1);
  f->zvButton2_Click(2);
  EXPECT_EQ(f->txtCustom[0]->text(), "stored");
  EXPECT_TRUE(f->RichTextBox1->toPlainText().isEmpty());
  // One box of each kind: 0 has a stored text, 1 a stored empty text and 2 no value at all.
  for (int i : {0, 1, 2}) f->txtCustom[i]->setText("typed");
  f->RichTextBox1->setPlainText("typed note");
  // Away and back: the stored value and the empty text come again, the rest stays typed, and
  // nothing counts as changed.
  f->zvButton2_Click(0);
  f->zvButton2_Click(2);
  EXPECT_EQ(f->txtCustom[0]->text(), "stored");
  EXPECT_EQ(f->txtCustom[1]->text(), "");
  EXPECT_EQ(f->txtCustom[2]->text(), "typed");
  EXPECT_EQ(f->RichTextBox1->toPlainText(), "typed note");
  EXPECT_FALSE(f->CheckDataChange());
  EXPECT_FALSE(f->zvButtonSave->Enabled());
  // A save then leaves the unchanged box's column without a value; the note is written.
  f->txtCustom[5]->setText("five");
  f->zvButtonSave_Click();
  dbtest::Row row = CustomRow(kGuidA);
  EXPECT_EQ(row["CustomValue5"].ToText(), "five");
  // Box 2 still shows "typed", but reopening the pane cleared its change mark. The save goes by
  // the marks and not by what is shown, so the column stays Null.
  EXPECT_TRUE(row["CustomValue2"].IsNull());
  EXPECT_NE(row["CustomInfo"].ToText().find("typed note"), std::string::npos);
}

TEST_F(HardwareFormTest, ANoteWithAPictureOpensReadOnlyAndIsKept) {
  const std::string note = testsupport::ReadFile(testsupport::SourceDir() /
                                                 "tests/common/rtf/fixtures/richedit-pict.rtf");
  dbtest::AddRows(path_, "CustomVal", {{{"uGUID", kGuidA}, {"CustomInfo", note}}});
  auto f = Make();
  ShowUnit(*f, 1);
  f->zvButton2_Click(2);
  EXPECT_TRUE(f->NoteReadOnly());
  EXPECT_TRUE(f->RichTextBox1->isReadOnly());
  // Changing a box turns Save on. A save normally writes the note again from the editor, which for
  // a read-only note would replace the stored text, so the comparison below is with the complete
  // original.
  f->txtCustom[0]->setText("x");
  f->zvButtonSave_Click();
  EXPECT_EQ(CustomRow(kGuidA)["CustomInfo"].ToText(), note);
}

TEST_F(HardwareFormTest, SnmpPane) {
  auto f = Make();
  // The record has to be filled before the pane opens, because the walk copies its values into the
  // unit's row. Status 2 then selects index 1 in the state list.
  snmp_->record.SystemStatus = 2;
  snmp_->record.SNMPClient = 3;
  ShowUnit(*f, 1);
  f->zvButton2_Click(3);
  ASSERT_EQ(snmp_->walks.size(), 1u);
  auto rows = dbtest::ReadRows(path_, "SELECT * FROM Tabell1 WHERE ID = 1");
  EXPECT_EQ(rows[0]["SNMPData"].ToText(), "root|walked");
  EXPECT_EQ(rows[0]["SystemStatus"].ToText(), "2");
  EXPECT_EQ(rows[0]["SNMPClient"].ToText(), "3");
  EXPECT_EQ(f->Combo1Box->currentIndex(), 1);
  // The state list was set from the walk's result, and that does not count as a choice made by the
  // user.
  EXPECT_FALSE(f->Combo1Changed());

  f->zvButton2_Click(0);
  f->zvButton2_Click(3);
  EXPECT_EQ(snmp_->walks.size(), 1u);  // same unit, same address: no walk

  // Another unit at that address: no walk, the control keeps the first unit's tree.
  const int clears = snmp_->clears;
  ShowUnit(*f, 2);
  f->zvButton2_Click(3);
  EXPECT_EQ(snmp_->walks.size(), 1u);
  // The count was taken before ShowUnit, so it covers the change of unit as well as the opening of
  // the pane.
  EXPECT_EQ(snmp_->clears, clears);
  EXPECT_TRUE(snmp_->opened.empty());

  // At an address of its own and silent: its empty stored tree goes to the control (which
  // then asks for a file); its row is unchanged. Without a stored tree nothing is opened.
  snmp_->answers = false;
  // The address must differ from the one last walked, or the pane would skip the walk. The two
  // clicks leave the pane and open it again, which makes the form look at the row anew.
  ASSERT_TRUE(db_->Execute("UPDATE Tabell1 SET IPAdr = '127.0.0.9' WHERE ID = 2").ok());
  f->zvButton2_Click(0);
  f->zvButton2_Click(3);
  EXPECT_EQ(snmp_->walks.size(), 2u);
  EXPECT_EQ(snmp_->opened, std::vector<std::string>{""});
  EXPECT_TRUE(dbtest::ReadRows(path_, "SELECT * FROM Tabell1 WHERE ID = 2")[0]["SNMPData"]
                  .ToText()
                  .empty());
  // Null, unlike the empty text before it, means there is no stored tree. The new address still
  // causes a third walk, but the list of opened trees stays at one entry.
  ASSERT_TRUE(
      db_->Execute("UPDATE Tabell1 SET IPAdr = '127.0.0.8', SNMPData = Null WHERE ID = 2").ok());
  f->zvButton2_Click(0);
  f->zvButton2_Click(3);
  EXPECT_EQ(snmp_->walks.size(), 3u);
  EXPECT_EQ(snmp_->opened.size(), 1u);
  snmp_->opened.clear();

  // Unit 1 silent now: its stored tree.
  ASSERT_TRUE(db_->Execute("UPDATE Tabell1 SET IPAdr = '127.0.0.2' WHERE ID = 1").ok());
  ShowUnit(*f, 1);
  f->zvButton2_Click(3);
  // This is the tree the first walk of this test stored, which had replaced the fixture's
  // "root|stored".
  EXPECT_EQ(snmp_->opened, std::vector<std::string>{"root|walked"});

  // Two error entries give one box of two lines, after the row was stored; another unit shown
  // during the walk: only the walked row changes, the shown unit's state list is left alone.
  snmp_->answers = true;
  // Split at the semicolons, this gives an empty entry, two full ones and "short". The text after
  // the second bar becomes a line, so the result is "Fan slow" and "Disk failed", and the two
  // entries without bars add nothing.
  snmp_->record.ErrorMessage = ";1|w|Fan slow;2|e|Disk failed;short";
  snmp_->duringWalk = [&] { ShowUnit(*f, 2); };
  ASSERT_TRUE(db_->Execute("UPDATE Tabell1 SET IPAdr = '127.0.0.3' WHERE ID = 1").ok());
  // Index 5 differs from index 1, which the record's status 2 would select, so an unwanted update
  // of the list would show.
  f->SetCombo1(5);
  f->ClearCombo1Changed();
  f->Shown().tag = "1";
  f->zvButton2_Click(0);
  f->zvButton2_Click(3);
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, "Fan slow\r\nDisk failed\r\n");
  EXPECT_EQ(f->Combo1Box->currentIndex(), 5);
  EXPECT_EQ(dbtest::ReadRows(path_, "SELECT * FROM Tabell1 WHERE ID = 1")[0]["SNMPData"].ToText(),
            "root|walked");
  EXPECT_TRUE(dbtest::ReadRows(path_, "SELECT * FROM Tabell1 WHERE ID = 2")[0]["SNMPData"]
                  .ToText()
                  .empty());
}

TEST_F(HardwareFormTest, WmiPane) {
  auto f = Make();
  ShowUnit(*f, 1);
  f->zvButton2_Click(5);
  EXPECT_EQ(pings, std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(wmi_->connects, std::vector<std::string>{"127.0.0.1"});
  f->zvButton2_Click(0);
  f->zvButton2_Click(5);
  EXPECT_EQ(wmi_->connects.size(), 1u);  // the same host stays

  // A host that drops the echo: cleared, host unchanged, pinged again next time.
  ASSERT_TRUE(db_->Execute("UPDATE Tabell1 SET IPAdr = '10.9.9.9' WHERE ID = 2").ok());
  pingStatus = 11010;
  ShowUnit(*f, 2);
  // Taken after ShowUnit, so that the difference checked below comes from the pane clicks alone.
  const int clears = wmi_->clears;
  f->zvButton2_Click(5);
  f->zvButton2_Click(0);
  f->zvButton2_Click(5);
  // One ping for unit 1's first visit and one for each of the two failed visits to unit 2.
  // Returning to the host already connected did not ping.
  EXPECT_EQ(pings.size(), 3u);
  EXPECT_EQ(wmi_->clears, clears + 2);
  EXPECT_EQ(wmi_->connects.size(), 1u);
  // The host name changes only when a connection is made, so a failed ping leaves the last
  // connected host in place.
  EXPECT_EQ(wmi_->hostName, "127.0.0.1");

  // No address: the control as it was, neither cleared nor pinged for.
  ASSERT_TRUE(db_->Execute("UPDATE Tabell1 SET IPAdr = '' WHERE ID = 2").ok());
  f->zvButton2_Click(0);
  f->zvButton2_Click(5);
  EXPECT_EQ(wmi_->hostName, "127.0.0.1");
  EXPECT_EQ(wmi_->clears, clears + 2);
  EXPECT_EQ(pings.size(), 3u);
}

TEST_F(HardwareFormTest, SmbiosPaneRebuildsItsTree) {
  auto f = Make();
  ShowUnit(*f, 1);
  f->zvButton2_Click(6);
  const int nodes = f->tvwSMBios->topLevelItemCount();
  EXPECT_GT(nodes, 0);
  // The top nodes in the order of their texts, the fields of each in their own order.
  for (int i = 1; i < nodes; ++i)
    EXPECT_LE(f->tvwSMBios->topLevelItem(i - 1)->text(0), f->tvwSMBios->topLevelItem(i)->text(0));
  // Without the recursive flag findItems looks at top-level nodes alone, so a field with the same
  // text could not match.
  const auto bios = f->tvwSMBios->findItems("Bios Information", Qt::MatchExactly);
  ASSERT_EQ(bios.size(), 1);
  ASSERT_EQ(bios[0]->childCount(), 4);
  int at = 0;
  // Sorted by text these would run Date, Size, Vendor, Version. The expected order shows that the
  // sorting stops at the top level.
  for (const char* label : {"Vendor: ", "Version: ", "Date: ", "Size: "})
    EXPECT_TRUE(bios[0]->child(at++)->text(0).startsWith(label)) << label;
  f->zvButton2_Click(0);
  f->zvButton2_Click(6);
  // The same count after a second visit shows that the old nodes are removed before the tree is
  // filled, as otherwise they would add up.
  EXPECT_EQ(f->tvwSMBios->topLevelItemCount(), nodes);
}

TEST_F(HardwareFormTest, NoteToolStrip) {
  auto f = Make();
  ShowUnit(*f, 1);
  f->zvButton2_Click(2);
  QTextEdit* note = f->RichTextBox1;
  QTextCursor c(note->document());
  QTextCharFormat arial;
  arial.setFontFamilies({"Arial"});
  arial.setFontPointSize(8.5);
  QTextCharFormat boldCourier;
  boldCourier.setFontFamilies({"Courier New"});
  boldCourier.setFontPointSize(8.5);
  boldCourier.setFontWeight(QFont::Bold);
  // The note becomes "plain bold": positions 0 to 5 are Arial and 6 to 9 bold Courier New. The
  // positions used below depend on this text.
  c.insertText("plain ", arial);
  c.insertText("bold", boldCourier);
  auto select = [&](int from, int to) {
    QTextCursor s(note->document());
    s.setPosition(from);
    s.setPosition(to, QTextCursor::KeepAnchor);
    note->setTextCursor(s);
  };
  auto boldAt = [&](int pos) {
    QTextCursor s(note->document());
    // A cursor reports the format of the character before it, so the character at pos is read from
    // pos + 1.
    s.setPosition(pos + 1);
    return s.charFormat().fontWeight() >= QFont::Bold;
  };
  select(0, 10);  // partly bold: all bold, then none
  f->zvButton8_Click(2);
  EXPECT_TRUE(boldAt(0));
  EXPECT_TRUE(boldAt(8));
  f->zvButton8_Click(2);
  EXPECT_FALSE(boldAt(0));
  EXPECT_FALSE(boldAt(8));

  // A cancelled picker: no colour, only its own button flips.
  services_.pickColor = [](QWidget*, std::int32_t) { return -1; };
  // A second form is made so that it starts with the replaced picker. The first keeps its text for
  // the size and font checks further down.
  auto g = Make();
  ShowUnit(*g, 1);
  g->RichTextBox1->setPlainText("abc");
  const bool before[5] = {g->zvButton8[0]->Checked(), g->zvButton8[1]->Checked(),
                          g->zvButton8[2]->Checked(), g->zvButton8[3]->Checked(),
                          g->zvButton8[4]->Checked()};
  g->zvButton8_Click(3);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(g->zvButton8[i]->Checked(), i == 3 ? !before[i] : before[i]);
  // NoBrush means that no foreground was set on the text at all, which is different from having
  // been set to black.
  EXPECT_EQ(
      g->RichTextBox1->document()->begin().begin().fragment().charFormat().foreground().style(),
      Qt::NoBrush);

  // Sizes: the fraction after a click, a whole number after a key.
  select(1, 1);
  f->UpdateToolbar(false);
  EXPECT_EQ(f->ComboFontSize->currentText(), "8.5");
  f->UpdateToolbar(true);
  EXPECT_EQ(f->ComboFontSize->currentText(), "9");
  // Two fonts in the selection: the list keeps what it showed.
  select(2, 3);
  // This selection lies within one font and gives the list a known value. The next one spans both
  // fonts and must leave that value alone.
  f->UpdateToolbar(false);
  const QString shown = f->ComboFont->currentText();
  select(0, 10);
  f->UpdateToolbar(false);
  EXPECT_EQ(f->ComboFont->currentText(), shown);
  EXPECT_FALSE(f->zvButton8[2]->Checked());
}

TEST_F(HardwareFormTest, PrintedSheetPages) {
  // While this is set, printing produces numbered PDF files in the test's directory, named after
  // the printer.
  testsupport::ScopedEnv pdf("ZENVOLTA_PRINTER_PDF_DIR", dir_.path().c_str());
  auto f = Make();
  f->Utskrift();  // no unit shown
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, "You must select a unit!");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "default.1.pdf"));

  ShowUnit(*f, 1);
  // The values sit on both sides of each page break. The first page holds 42 rows and the second
  // 46, so 88 rows still fit on two pages and the 89th starts a third.
  struct Case {
    int rows, pages;
  } cases[] = {{42, 1}, {43, 2}, {88, 2}, {89, 3}};
  int n = 0;
  for (const auto& c : cases) {
    // Rows from the previous case would otherwise add to this one and shift the page count.
    f->lvwUnitData().Clear();
    for (int i = 0; i < c.rows; ++i)
      f->lvwUnitData().AddRow({"r" + std::to_string(i), "Field " + std::to_string(i), "", {"v"}});
    f->Utskrift();
    const std::filesystem::path file = dir_ / ("default." + std::to_string(++n) + ".pdf");
    const std::string info = testsupport::RunCommand("pdfinfo '" + file.string() + "'");
    // The run of spaces is the padding pdfinfo puts after its label and has to match exactly.
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages)), std::string::npos)
        << c.rows;
    const std::string text = testsupport::RunCommand("pdftotext '" + file.string() + "' -");
    EXPECT_NE(text.find("Report from Zenvolta Lumitax v. 3.0"), std::string::npos);
  }
  // Still the one box from the attempt without a unit, so the four sheets printed without asking
  // anything.
  EXPECT_EQ(prompt_.asked().size(), 1u);

  // The form was made in English and is not rebuilt, so the sheet must look up its texts when it
  // prints.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  f->Utskrift();
  const std::string text = testsupport::RunCommand(
      "pdftotext '" + (dir_ / ("default." + std::to_string(++n) + ".pdf")).string() + "' -");
  EXPECT_NE(text.find("Enhetsinformasjon"), std::string::npos);
  EXPECT_NE(text.find("Utskrift fra Zenvolta Lumitax v. 3.0"), std::string::npos);
}

// The main window's Print finds the window by its print interface and prints a sheet a copy.
TEST_F(HardwareFormTest, TheMainPrintDialogPrintsOneSheetACopy) {
  testsupport::ScopedEnv pdf("ZENVOLTA_PRINTER_PDF_DIR", dir_.path().c_str());
  auto f = Make();
  ShowUnit(*f, 1);
  ctlhost::Form* form = f.get();
  // A cast across from one base of the window to another. It yields null if the window does not
  // implement the print interface, hence the assertion before it is used.
  auto* printable = dynamic_cast<print::Printable*>(form);
  ASSERT_NE(printable, nullptr);
  // Two copies on the printer "Office" come out as two separate documents, Office.1.pdf and
  // Office.2.pdf.
  ui::ScriptedPrintDialog dialog(ui::PrintChoice{"Office", 2});
  print::PrintEnv env{dialog, prompt_, {}, {}};
  EXPECT_EQ(print::PrintWithDialog(env, *printable), print::PrintResult::kPrinted);
  for (const char* name : {"Office.1.pdf", "Office.2.pdf"}) {
    const std::string text = testsupport::RunCommand("pdftotext '" + (dir_ / name).string() + "' -");
    EXPECT_NE(text.find("Report from Zenvolta Lumitax v. 3.0"), std::string::npos) << name;
  }
  EXPECT_TRUE(prompt_.asked().empty());
}

TEST_F(HardwareFormTest, ScreenshotsOfThePanes) {
  dbtest::AddRows(path_, "Messages",
                  {{{"Date", "2026-03-01 10:00:00"},
                    {"Level", "Warning"},
                    {"Header", "Low disk space"},
                    {"uGUID", kGuidA}}});
  dbtest::AddRows(
      path_, "CustomVal",
      {{{"uGUID", kGuidA},
        {"CustomValue0", "IT"},
        {"CustomValue3", "2.14"},
        {"CustomInfo", testsupport::ReadFile(testsupport::SourceDir() /
                                             "tests/common/rtf/fixtures/richedit-note.rtf")}}});
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    // Set before Make(), so that the captions are built in this language.
    strings::SetLanguageOverride(lang);
    auto f = Make();
    f->resize(9600 / 15 + 14, 9000 / 15);
    f->show();
    ShowUnit(*f, 1);
    f->lvwUnitData().AddRow({"1", "Computer name", "", {"PC-A"}});
    f->lvwUnitData().AddRow({"2", "IP address", "", {"127.0.0.1"}});
    const char* names[] = {"hardware", "software", "status", "snmp", "user", "wmi", "smbios"};
    // ShowUnit has already selected pane 0, so it comes last here, where its click is again a
    // change of pane.
    for (int i : {1, 2, 3, 4, 5, 6, 0}) {
      f->zvButton2[1]->SetEnabled(true);
      f->zvButton2_Click(i);
      // Lets pending layout and paint events run, so that the grab shows the pane just selected.
      QApplication::processEvents();
      const QImage shot = f->grab().toImage();
      const std::string file = std::string("frmHardware-") + names[i] +
                               (lang == strings::Language::kNorwegian ? "-nb" : "-en") + ".png";
      ASSERT_TRUE(shot.save(QString::fromStdString((testsupport::ArtifactsDir() / file).string())));
      // Equal widths also mean that one image pixel is one window pixel, which the colour check
      // below needs to find its point.
      EXPECT_EQ(shot.width(), f->width());
      if (i == 2) {
        // The status pane takes the holder's colour: a point right of Check1, above the bar.
        const ctlhost::TwipsRect pane = ctlhost::TwipsGeometry(f->picStatus);
        EXPECT_EQ(pane.left, 10);
        EXPECT_EQ(pane.top, 397);
        // Twips to pixels: (10 + 7800) / 15 is 520 and (397 + 400) / 15 is 53, both rounded down.
        const QColor at = shot.pixelColor((pane.left + 7800) / 15, (pane.top + 400) / 15);
        EXPECT_EQ(at, services_.holderBackColor) << at.name().toStdString();
      }
    }
    if (lang == strings::Language::kNorwegian) {
      EXPECT_EQ(f->zvButtonLabel[1]->Caption(), "Meldinger");
    } else {
      EXPECT_EQ(f->zvButtonLabel[0]->Caption(), "Custon values");
    }
    // The window is narrower than the tab row's layout places: the seven tabs share the panel,
    // each overlapping the next as in the layout, the last within the panel's right edge.
    const ctlhost::TwipsRect panel = ctlhost::TwipsGeometry(f->zvButton1);
    // Seven tabs at their layout places need 11775 twips. The panel must be narrower than that, or
    // the checks below would not exercise the sharing of its width.
    ASSERT_LT(panel.width, 1680 * 6 + 1695);
    for (int t = 0; t < 7; ++t) {
      const ctlhost::TwipsRect tab = ctlhost::TwipsGeometry(f->zvButton2[t]);
      if (t == 0) {
        EXPECT_EQ(tab.left, 0);
      } else {  // one pixel of rounding either way
        const ctlhost::TwipsRect before = ctlhost::TwipsGeometry(f->zvButton2[t - 1]);
        // Neighbours overlap by 15 twips, one pixel. The tolerance is another pixel, because the
        // positions are rounded to whole pixels and converted back.
        EXPECT_NEAR(tab.left, before.left + before.width - 15, 15) << t;
      }
      EXPECT_LE(tab.left + tab.width, panel.width) << t;
      EXPECT_TRUE(f->zvButton2[t]->isVisible()) << t;
    }
    // The status pane as laid out: the right column from the pane's width.
    const ctlhost::TwipsRect pane = ctlhost::TwipsGeometry(f->picStatus);
    EXPECT_EQ(ctlhost::TwipsGeometry(f->txtCustom[5]).width, pane.width / 4);
  }
}

}  // namespace
