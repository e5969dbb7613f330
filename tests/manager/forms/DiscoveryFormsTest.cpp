// The discovery window and the start-up wizard, offscreen, on a fixture database, a registry of
// the test's own and, for the scan, a network namespace whose loopback answers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTime>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/text/VbStrings.h"
#include "common/crypto/CryptText.h"
#include "common/crypto/CryptoSettings.h"
#include "common/crypto/cCrypto.h"
#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/discovery/DiscoveryJob.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/OctetBoxes.h"
#include "manager/forms/frmDiscovery.h"
#include "manager/forms/frmWizard.h"
#include "platform/ctlhost/Form.h"
#include "platform/fs/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Workspace.h"
#include "tests/common/db/Damage.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/platform/sysinfo/NetNamespace.h"
#include "tests/support/RegistryEnvironment.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextBoxes.h"

namespace {

namespace stdfs = std::filesystem;
using manager::frmDiscovery;
using manager::frmWizard;

std::string Res(int id) {
  return strings::LoadResString(strings::kManager, id);
}

void Events() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

std::string ReadAll(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fixture database opened as the manager's, a clean registry and scripted boxes.
class FormsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    const char* dir = std::getenv("ZENVOLTA_REGISTRY_DIR");
    ASSERT_NE(dir, nullptr);
    for (const char* f : {"machine.db", "user.db"}) stdfs::remove(stdfs::path(dir) / f);
    strings::SetLanguageOverride(strings::Language::kEnglish);
    stdfs::create_directories(data_);
  }
  void TearDown() override {
    db::Db().Release();
    db::Db() = db::DbState();
    reg::CloseRegistry();
    strings::SetLanguageOverride(std::nullopt);
  }
  void OpenDatabase(const std::string& name = "Lumitax.mdb") {
    path_ = (data_ / name).string();
    dbtest::WriteFixture(path_, 0);
    ASSERT_TRUE(db::OpenDatabase(path_, shell_));
  }
  const std::vector<ui::ScriptedPrompt::Question>& Asked() const { return prompt_.asked(); }
  std::string LastText() const { return Asked().empty() ? "" : Asked().back().text; }
  std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    for (const auto& j : discovery::ReadDiscoveryJobs().jobs) names.push_back(j.JobName);
    return names;
  }

  testsupport::TempDir tmp_;
  stdfs::path data_ = tmp_.path() / "data";
  std::string path_;
  dbtest::TestShell shell_;
  ui::ScriptedPrompt prompt_;
};

// ---------------------------------------------------------------------------------------------
// The discovery window.

class discovery_window : public FormsFixture {
 protected:
  std::unique_ptr<frmDiscovery> Make() {
    manager::DiscoveryContext c;
    c.prompt = &prompt_;
    c.serviceState = [this](const std::string& name) {
      serviceAsked_ = name;
      return serviceState_;
    };
    c.loadTreeView = [this] { ++treeLoads_; };
    c.endApplication = [this] { ++ended_; };
    c.scan = scan_;
    c.doEvents = [this] {
      QApplication::processEvents();
      if (onYield_) onYield_();
    };
    return std::make_unique<frmDiscovery>(c);
  }
  // Fills the editor with a valid job.
  void Fill(frmDiscovery& f, const std::string& name, const std::string& last = "20") {
    const char* octets[] = {"10", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) f.txtIPAdr[i]->setText(octets[i]);
    f.txtIPAdr[7]->setText(QString::fromStdString(last));
    f.Check1->setChecked(false);
    f.Text1->setText("admin");
    f.Text2->setText("pw");
    f.Text4->setText(QString::fromStdString(name));
  }
  void Store(const std::vector<discovery::DiscoveryJob>& jobs) {
    ASSERT_EQ(discovery::SaveDiscoveryJobs(jobs, discovery::ReadDiscoveryJobs()), 0);
  }
  static discovery::DiscoveryJob Job(const std::string& name, const std::string& range) {
    discovery::DiscoveryJob j;
    j.JobName = name;
    j.WmiUser = "u";
    j.IPRange = range;
    return j;
  }

  std::int32_t serviceState_ = 4;
  std::string serviceAsked_;
  int treeLoads_ = 0;
  int ended_ = 0;  // calls of the main window's EndApplication
  mdiscovery::ScanServices scan_;
  std::function<void()> onYield_;
};

TEST_F(discovery_window, WithoutADatabaseItSays803AndCloses) {
  ctlhost::FormRegistry forms;
  manager::RegisterDiscoveryForm(forms, [this] {
    manager::DiscoveryContext c;
    c.prompt = &prompt_;
    return c;
  });
  ctlhost::Form* form = forms.Get("frmDiscovery");
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0].text, "Select a database file first.");
  EXPECT_EQ(Asked()[0].style, ui::kVbInformation);
  form->Show();
  EXPECT_FALSE(form->isVisible());
  Events();
  EXPECT_FALSE(forms.IsFormLoaded("frmDiscovery"));
}

TEST_F(discovery_window, OpensWithListsColumnsCaptionAndStoredJobs) {
  OpenDatabase();
  discovery::DiscoveryJob hourly = Job("hourly", "10.0.0.1-10.0.0.9");
  hourly.DayCode = "8";
  hourly.StartTime = "00:30";
  Store({Job("nightly", "10.0.0.1-10.0.0.20"), hourly});
  const int hour = QTime::currentTime().hour();
  auto f = Make();
  EXPECT_EQ(f->windowTitle().toStdString(), "Unit Discovery");
  EXPECT_EQ(serviceAsked_, "Zenvolta Lumitax Import Server");
  ASSERT_EQ(f->Combo1->count(), 9);
  EXPECT_EQ(f->Combo1->itemText(2).toStdString(), "Monday");
  EXPECT_EQ(f->Combo1->itemText(8).toStdString(), "Every hour");
  EXPECT_EQ(f->Combo1->currentIndex(), 0);
  ASSERT_EQ(f->Combo2->count(), 48);
  EXPECT_EQ(f->Combo2->itemText(47).toStdString(), "23:30");
  EXPECT_EQ(f->Combo2->currentIndex(), hour * 2);
  EXPECT_EQ(f->ListView1->headerItem()->text(1).toStdString(), "TCP/IP Range");
  EXPECT_EQ(f->ListView1->headerItem()->text(4).toStdString(), "Start time");
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
  std::vector<std::string> rows;
  for (int i = 0; i < 2; ++i) {
    const QTreeWidgetItem* it = f->ListView1->topLevelItem(i);
    rows.push_back(it->text(0).toStdString() + ";" + it->text(1).toStdString() + ";" +
                   it->text(2).toStdString() + ";" + it->text(4).toStdString());
  }
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows[0], "hourly;10.0.0.1-10.0.0.9;u;Every hour 00:30");
  EXPECT_EQ(rows[1], "nightly;10.0.0.1-10.0.0.20;u;Every day 00:00");
  // The credentials start disabled while "Login as current user" is ticked.
  EXPECT_EQ(f->Check1->checkState(), Qt::Checked);
  EXPECT_FALSE(f->Text1->isEnabled());
  EXPECT_FALSE(f->txtIPAdr[4]->isEnabled());
  EXPECT_EQ(f->Text2->echoMode(), QLineEdit::Password);
  // Every hour has no start time.
  f->Combo1->setCurrentIndex(8);
  EXPECT_FALSE(f->Combo2->isEnabled());
  f->Combo1->setCurrentIndex(3);
  EXPECT_TRUE(f->Combo2->isEnabled());
}

TEST_F(discovery_window, NorwegianTexts) {
  OpenDatabase();
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  auto f = Make();
  EXPECT_EQ(f->windowTitle().toStdString(), "Enhets utforsker");
  EXPECT_EQ(f->Combo1->itemText(1).toStdString(), "Søndag");
  EXPECT_EQ(f->Command2->text().toStdString(), "Legg til/lagre jobb");
  EXPECT_EQ(f->Command3->text().toStdString(), "&Lukk");
  EXPECT_EQ(f->ListView1->headerItem()->text(4).toStdString(), "Starttid");
  // The fixed heading and the input checks are the same in both languages.
  EXPECT_EQ(forms::ControlAs<QLabel>(*f, "Label8(4)")->text().toStdString(), "Schedule");
  Fill(*f, "");
  f->SaveDiscoveryJob();
  EXPECT_EQ(LastText(), "Du må spesifisere et navn på jobben");
  stdfs::create_directories(testsupport::ArtifactsDir());
  EXPECT_TRUE(f->grab().save(
      QString::fromStdString((testsupport::ArtifactsDir() / "discovery-no.png").string())));
}

TEST_F(discovery_window, WithoutTheImportServiceTheJobControlsAreOff) {
  OpenDatabase();
  for (std::int32_t state : {0, 8}) {
    serviceState_ = state;
    auto f = Make();
    for (QWidget* w : std::initializer_list<QWidget*>{f->Command2, f->Command4, f->Text4, f->Combo1,
                                                      f->Combo2, f->ListView1})
      EXPECT_FALSE(w->isEnabled()) << state << " " << w->objectName().toStdString();
    EXPECT_TRUE(f->Command1->isEnabled());
    EXPECT_TRUE(f->Command3->isEnabled());
    // The status line says why.
    const QList<QLabel*> panels = f->StatusBar1->findChildren<QLabel*>();
    ASSERT_FALSE(panels.isEmpty());
    EXPECT_NE(panels.front()->text().toStdString().find("Import Server"), std::string::npos);
  }
  serviceState_ = 1;
  auto f = Make();
  EXPECT_TRUE(f->Command2->isEnabled());
  EXPECT_EQ(f->StatusBar1->findChildren<QLabel*>().front()->text(), "");
}

TEST_F(discovery_window, DefaultsFillCommunityAndCredentials) {
  OpenDatabase();
  const std::string key = "Software\\Zenvolta\\manager\\Discovery";
  EXPECT_EQ(registry::CreateRegKey(key, reg::kHkeyCurrentUser), 0);
  EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, key, "DefaultSNMPCommunity",
                                  std::string("private"), reg::kRegSz),
            0);
  cipher::cCrypto c;
  ASSERT_TRUE(c.SetEncryptionAlgorithm(4));
  c.SetPassword(cipher::StoredCredentialsPassPhrase());
  std::string enc;
  ASSERT_TRUE(c.EncryptData("DOM\\admin|p|w", &enc));
  EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, key, "DefaultWMISecurity",
                                  c.ConvertBinary2Hex(enc), reg::kRegSz),
            0);
  auto f = Make();
  EXPECT_EQ(f->Text3->text().toStdString(), "private");
  EXPECT_EQ(f->Text1->text().toStdString(), "DOM\\admin");
  // Split at the first "|": the password may hold one.
  EXPECT_EQ(f->Text2->text().toStdString(), "p|w");
  EXPECT_TRUE(f->Check1->isChecked());
  EXPECT_TRUE(Asked().empty());
}

TEST_F(discovery_window, OctetEntry) {
  OpenDatabase();
  auto f = Make();
  f->show();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
  QLineEdit* const* box = f->txtIPAdr;
  const auto focused = [] { return QApplication::focusWidget(); };

  // 1, 9, 2 fill box 0, copy into box 4, and move on to box 1.
  box[0]->setFocus();
  QTest::keyClicks(box[0], "192");
  EXPECT_EQ(box[0]->text(), "192");
  EXPECT_EQ(box[4]->text(), "192");
  EXPECT_EQ(focused(), box[1]);
  // "." after 10 moves on without a dot; "." in an empty box is dropped.
  QTest::keyClicks(box[1], ".");
  EXPECT_EQ(box[1]->text(), "");
  EXPECT_EQ(focused(), box[1]);
  QTest::keyClicks(box[1], "10.");
  EXPECT_EQ(box[1]->text(), "10");
  EXPECT_EQ(box[5]->text(), "10");
  EXPECT_EQ(focused(), box[2]);
  // Letters never get in.
  QTest::keyClicks(box[2], "a5");
  EXPECT_EQ(box[2]->text(), "5");
  // Backspace with nothing selected does nothing; with the text selected it clears the box.
  box[2]->deselect();
  box[2]->setCursorPosition(1);
  QTest::keyClick(box[2], Qt::Key_Backspace);
  EXPECT_EQ(box[2]->text(), "5");
  box[2]->selectAll();
  QTest::keyClick(box[2], Qt::Key_Backspace);
  EXPECT_EQ(box[2]->text(), "");
  EXPECT_EQ(box[6]->text(), "");
  // Delete types no character: it edits the box as any text box does, the mirror following.
  box[2]->setText("57");
  box[2]->deselect();
  box[2]->setCursorPosition(0);
  QTest::keyClick(box[2], Qt::Key_Delete);
  EXPECT_EQ(box[2]->text(), "7");
  EXPECT_EQ(box[6]->text(), "7");
  box[2]->selectAll();
  QTest::keyClick(box[2], Qt::Key_Delete);
  EXPECT_EQ(box[2]->text(), "");
  // A click into the box that has the focus selects its text too.
  box[2]->setText("42");
  box[2]->setFocus();
  box[2]->deselect();
  QTest::mouseClick(box[2], Qt::LeftButton, {}, box[2]->rect().center());
  Events();
  EXPECT_EQ(box[2]->selectedText(), "42");
  // Entering a box selects its text, so typing replaces it.
  box[0]->setFocus();
  EXPECT_EQ(box[0]->selectedText(), "192");
  QTest::keyClicks(box[0], "17");
  EXPECT_EQ(box[0]->text(), "17");
  // The third box's next is box 7, then Check1.
  box[3]->setFocus();
  QTest::keyClicks(box[3], "1.");
  EXPECT_EQ(focused(), box[7]);
  QTest::keyClicks(box[7], "254");
  EXPECT_EQ(focused(), f->Check1);
  // Leaving a box that holds 300 keeps the focus in it; the text stays.
  box[3]->setFocus();
  box[3]->setText("300");
  box[7]->setFocus();
  Events();
  EXPECT_EQ(focused(), box[3]);
  EXPECT_EQ(box[3]->text(), "300");
  box[3]->setText("255");
  box[7]->setFocus();
  Events();
  EXPECT_EQ(focused(), box[7]);
}

TEST_F(discovery_window, AddSaveChecksItsInput) {
  OpenDatabase();
  auto f = Make();
  // The last box of the first address empty: nothing said but the import file's warning, no
  // row.
  Fill(*f, "job");
  f->txtIPAdr[3]->setText("");
  const std::size_t asked = Asked().size();
  f->SaveDiscoveryJob();
  ASSERT_EQ(Asked().size(), asked + 1);
  EXPECT_EQ(LastText(), Res(1650));
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);
  // No WMI user, and no name.
  Fill(*f, "job");
  f->Text1->setText("");
  f->SaveDiscoveryJob();
  EXPECT_EQ(LastText(), "Du må spesifisere en WMI bruker");
  EXPECT_EQ(Asked().back().style, ui::kVbExclamation);
  Fill(*f, "");
  f->SaveDiscoveryJob();
  EXPECT_EQ(LastText(), "Du må spesifisere et navn på jobben");
  // "|" would shift the stored fields.
  Fill(*f, "a|b");
  f->SaveDiscoveryJob();
  EXPECT_NE(LastText().find("|"), std::string::npos);
  Fill(*f, "job");
  f->Text2->setText("p|w");
  f->SaveDiscoveryJob();
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 0);
  // Nothing reached the registry.
  EXPECT_TRUE(StoredNames().empty());
}

TEST_F(discovery_window, AddSaveAddsReplacesAndWarnsAboutTheImportFile) {
  OpenDatabase();
  auto f = Make();
  Fill(*f, "pc1");
  f->Combo1->setCurrentIndex(2);
  f->Combo2->setCurrentIndex(5);
  f->SaveDiscoveryJob();
  // No import file configured: said, and the save goes on.
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0].text, Res(1650));
  ASSERT_EQ(f->Jobs().size(), 1u);
  EXPECT_EQ(f->Jobs()[0].Record(), "pc1|2|02:30|admin|pw|public|0|0|10.0.0.1-10.0.0.20|0");
  const QTreeWidgetItem* row = f->ListView1->topLevelItem(0);
  EXPECT_EQ(row->text(1).toStdString(), "10.0.0.1-10.0.0.20");
  EXPECT_EQ(row->text(4).toStdString(), "Monday 02:30");

  // Another import file than the open database: said too.
  EXPECT_EQ(
      registry::CreateRegKey("Software\\Zenvolta\\manager\\ImportServer", reg::kHkeyLocalMachine),
      0);
  EXPECT_EQ(
      registry::SetRegValue(reg::kHkeyLocalMachine, "Software\\Zenvolta\\manager\\ImportServer",
                            "DBFile", std::string("/srv/other.mdb"), reg::kRegSz),
      0);
  // The same name replaces the row; so does a name that differs only in capitals.
  Fill(*f, "pc1", "30");
  f->SaveDiscoveryJob();
  EXPECT_EQ(LastText(), Res(1651));
  Fill(*f, "PC1", "40");
  f->SaveDiscoveryJob();
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(f->Jobs()[0].JobName, "PC1");
  EXPECT_EQ(f->ListView1->topLevelItem(0)->text(1).toStdString(), "10.0.0.1-10.0.0.40");
  // The import file of the open database, in other capitals: nothing to say.
  EXPECT_EQ(
      registry::SetRegValue(reg::kHkeyLocalMachine, "Software\\Zenvolta\\manager\\ImportServer",
                            "DBFile", text::UCase(path_), reg::kRegSz),
      0);
  const std::size_t said = Asked().size();
  Fill(*f, "other");
  f->SaveDiscoveryJob();
  EXPECT_EQ(Asked().size(), said);
  EXPECT_EQ(f->ListView1->topLevelItemCount(), 2);

  // Status only: neither a WMI user nor a valid range is needed.
  for (int i = 0; i < 8; ++i) f->txtIPAdr[i]->setText("");
  f->Text1->setText("");
  f->Text4->setText("status");
  f->Check4->setChecked(true);
  f->SaveDiscoveryJob();
  ASSERT_EQ(f->Jobs().size(), 3u);
  EXPECT_EQ(f->Jobs()[2].StatusOnly, "1");
  EXPECT_EQ(f->Jobs()[2].IPRange, "...-...");
  // Nothing is written before Close.
  EXPECT_TRUE(StoredNames().empty());
}

TEST_F(discovery_window, DeleteIsStoredByCloseNotByTheCloseBox) {
  OpenDatabase();
  Store({Job("a", "10.0.0.1-10.0.0.2"), Job("b", "10.0.0.1-10.0.0.3")});
  ctlhost::FormRegistry forms;
  manager::RegisterDiscoveryForm(forms, [this] {
    manager::DiscoveryContext c;
    c.prompt = &prompt_;
    c.serviceState = [](const std::string&) { return 4; };
    c.loadTreeView = [this] { ++treeLoads_; };
    return c;
  });
  const auto open = [&] {
    auto* f = dynamic_cast<frmDiscovery*>(forms.Get("frmDiscovery"));
    f->Show();
    f->ListView1->setCurrentItem(f->ListView1->topLevelItem(0));
    f->DeleteJob();
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 1);
    return f;
  };
  open()->close();
  Events();
  EXPECT_FALSE(forms.IsFormLoaded("frmDiscovery"));
  EXPECT_EQ(StoredNames().size(), 2u);
  frmDiscovery* f = open();
  const std::string kept = f->Jobs()[0].JobName;
  f->Command3->click();
  Events();
  EXPECT_FALSE(forms.IsFormLoaded("frmDiscovery"));
  EXPECT_EQ(StoredNames(), std::vector<std::string>{kept});
  // No scan ran: the tree is not rebuilt.
  EXPECT_EQ(treeLoads_, 0);
}

TEST_F(discovery_window, ClickingARowLoadsTheJob) {
  OpenDatabase();
  discovery::DiscoveryJob ten = Job("ten", "192.168.1.10-192.168.1.90");
  ten.DayCode = "3";
  ten.StartTime = "14:30";
  ten.WmiPassword = "pw";
  ten.Community = "c";
  ten.AgentsOnly = "1";
  ten.StatusOnly = "1";
  Store({ten});
  // A record of nine fields, as an older editor wrote it.
  std::string nine = "nine|0|01:00|u2|p2|public|0|1|10.1.1.1-10.1.1.5";
  cipher::CryptText(nine, "", "encrypt", false);
  EXPECT_EQ(registry::SetRegValue(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, "nine", nine,
                                  reg::kRegSz),
            0);
  auto f = Make();
  ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
  const auto click = [&](const std::string& name) {
    for (int i = 0; i < 2; ++i)
      if (f->ListView1->topLevelItem(i)->text(0).toStdString() == name)
        f->ListView1->setCurrentItem(f->ListView1->topLevelItem(i));
    f->ListView1Click();
  };
  click("ten");
  EXPECT_EQ(f->Octets().Address(false), "192.168.1.10");
  EXPECT_EQ(f->Octets().Address(true), "192.168.1.90");
  EXPECT_EQ(f->Text4->text(), "ten");
  EXPECT_EQ(f->Text2->text(), "pw");
  EXPECT_EQ(f->Combo1->currentIndex(), 3);
  EXPECT_EQ(f->Combo2->currentText(), "14:30");
  EXPECT_FALSE(f->Check1->isChecked());
  EXPECT_TRUE(f->Check2->isChecked());
  // Status only: credentials, options and the eight boxes are off.
  EXPECT_TRUE(f->Check4->isChecked());
  EXPECT_FALSE(f->Text1->isEnabled());
  EXPECT_FALSE(f->Check2->isEnabled());
  EXPECT_FALSE(f->txtIPAdr[0]->isEnabled());
  click("nine");
  EXPECT_FALSE(f->Check4->isChecked());
  EXPECT_TRUE(f->Check3->isChecked());
  EXPECT_EQ(f->Text1->text(), "u2");
  // Unchecked, all eight boxes can be edited, the mirrors too; Text1 follows Check1.
  for (QLineEdit* box : f->txtIPAdr) EXPECT_TRUE(box->isEnabled());
  EXPECT_TRUE(f->Text1->isEnabled());
}

// The scan in a network namespace of the test's own: 127.0.0.1-6 answer on its loopback.
class discovery_window_scan : public discovery_window {
 protected:
  void SetUp() override {
    discovery_window::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    ns_ = std::make_unique<testsupport::ScopedNetNamespace>("dwin");
    if (!ns_->ok()) GTEST_SKIP() << "network namespaces not permitted";
    ASSERT_TRUE(ns_->Enter());
    OpenDatabase();
    scan_.browsers = [] { return std::unique_ptr<mdiscovery::ScanBrowsers>(); };
    scan_.hostName = [](const std::string& a) { return "host-" + a; };
    scan_.remoteUser = [](const std::string&) { return std::string(); };
    scan_.macAddress = [](const std::string&) { return std::string(); };
    scan_.macVendor = [](const std::string&) { return std::string(); };
    scan_.errorLog = [](const std::string&) {};
    prompt_.fallback = ui::kVbOk;
  }
  void TearDown() override {
    ns_.reset();
    discovery_window::TearDown();
  }
  // The window on 127.0.0.1-6, with a job of that name in the list when one is given.
  std::unique_ptr<frmDiscovery> Ready(const std::string& job = "") {
    auto f = Make();
    if (!job.empty()) {
      Fill(*f, job);
      f->SaveDiscoveryJob();
    }
    const char* octets[] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) f->txtIPAdr[i]->setText(octets[i]);
    f->txtIPAdr[7]->setText("6");
    f->show();
    return f;
  }
  std::unique_ptr<testsupport::ScopedNetNamespace> ns_;
};

TEST_F(discovery_window_scan, StartFillsListStatusAndProgress) {
  auto f = Ready("nightly");
  std::vector<std::string> captions, statuses;
  const QList<QLabel*> panels = f->StatusBar1->findChildren<QLabel*>();
  ASSERT_FALSE(panels.isEmpty());
  onYield_ = [&] {
    captions.push_back(f->Command3->text().toStdString());
    statuses.push_back(panels.front()->text().toStdString());
  };
  f->Command1->click();
  ASSERT_EQ(f->List1->count(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(f->List1->item(i)->text().toStdString(),
              "127.0.0." + std::to_string(i + 1) + " - Saved");
  EXPECT_EQ(f->ProgressBar1->value(), f->ProgressBar1->maximum());
  EXPECT_EQ(f->ProgressBar1->maximum(), 7);
  // The address under way while the scan runs; nothing once it has finished.
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "Scanning 127.0.0.6");
  EXPECT_EQ(panels.front()->text().toStdString(), "");
  EXPECT_EQ(LastText(), "Finished!");
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.front(), "Stop");
  EXPECT_EQ(f->Command3->text().toStdString(), "&Close");
  EXPECT_EQ(dbtest::ReadRows(path_, "SELECT * FROM Tabell1").size(), 6u);
  f->List1->setCurrentRow(-1);
  stdfs::create_directories(testsupport::ArtifactsDir());
  EXPECT_TRUE(f->grab().save(
      QString::fromStdString((testsupport::ArtifactsDir() / "discovery-offscreen.png").string())));
}

// A save past 50 unexpected errors: the window shows 804 with the program folder's error log as
// a critical message and ends the program, and the scan looks at no further address.
TEST_F(discovery_window_scan, TooManySaveErrorsEndTheProgram) {
  scan_.programFolder = "/opt/lumitax/manager/";
  auto f = Ready();
  // Most columns missing: every write of one of them is an error.
  db::DbState& s = db::Db();
  std::unique_ptr<jet::Recordset> narrow;
  ASSERT_TRUE(s.DB->OpenRecordset("SELECT Datamaskinnavn, MAC, IPAdr FROM Tabell1", &narrow,
                                  jet::kOpenDynaset)
                  .ok());
  s.rsUnits = std::move(narrow);
  f->Command1->click();
  EXPECT_EQ(ended_, 1);
  ASSERT_FALSE(Asked().empty());
  EXPECT_EQ(LastText(), "Several import-errors! Check /opt/lumitax/manager/manager.err");
  EXPECT_EQ(Asked().back().style, ui::kVbCritical);
  EXPECT_EQ(f->List1->count(), 1);
  EXPECT_TRUE(dbtest::ReadRows(path_, "SELECT * FROM Tabell1").empty());
}

// The status-only pass over units whose third row cannot be read: the window lists the two rows
// before it and shows the engine's text in a plain box, not "Finished!".
TEST_F(discovery_window_scan, AnUnreadableUnitsRowIsShownInAPlainBox) {
  const std::string damaged = (data_ / "Damaged.mdb").string();
  dbtest::WriteFixture(damaged, 0);
  std::vector<dbtest::Row> rows;
  for (int i = 1; i <= 4; ++i)
    rows.push_back({{"IPAdr", jet::Value::Text("127.0.0." + std::to_string(i))},
                    {"SNMPClient", jet::Value::Long(1)},
                    {"SNMPCommunity", jet::Value::Text("public")}});
  rows[2]["RegSoftware"] = jet::Value::Text(std::string(20000, 'x'));
  dbtest::AddRows(damaged, "Tabell1", rows);
  ASSERT_TRUE(dbdamage::Damage(damaged, dbdamage::Kind::kUnitLongText));
  jet::Workspace ws;
  std::unique_ptr<jet::Database> db;
  ASSERT_TRUE(ws.OpenDatabase(damaged, &db).ok());
  std::unique_ptr<jet::Recordset> units;
  ASSERT_TRUE(db->OpenRecordset("SELECT * FROM Tabell1", &units, jet::kOpenDynaset).ok());
  auto f = Ready();
  // The window's units are the damaged file's, given back before that file closes.
  struct GiveBack {
    ~GiveBack() { db::Db().rsUnits.reset(); }
  } giveBack;
  db::Db().rsUnits = std::move(units);
  f->Check4->setChecked(true);
  f->Command1->click();
  ASSERT_EQ(f->List1->count(), 2);
  EXPECT_EQ(f->List1->item(1)->text().toStdString(), "127.0.0.2 - Saved");
  ASSERT_FALSE(Asked().empty());
  EXPECT_EQ(LastText(), jet::ErrorText(jet::kUnrecognizedFormat, damaged));
  EXPECT_EQ(Asked().back().style, ui::kVbOkOnly);
  // The error leaves "Stop": its first press only resets the flag and the caption.
  EXPECT_EQ(f->Command3->text().toStdString(), "Stop");
  const bool shown = f->isVisible();
  f->Command3->click();
  Events();
  EXPECT_EQ(f->isVisible(), shown) << "the window stays";
  EXPECT_EQ(f->Command3->text().toStdString(), "&Close");
}

TEST_F(discovery_window_scan, EscStopsAndWritesThenClosesAndRebuildsTheTreeOnce) {
  auto f = Ready("kept");
  bool pressed = false;
  onYield_ = [&] {
    if (pressed || f->List1->count() < 2) return;
    pressed = true;
    QTest::keyClick(f->List1, Qt::Key_Escape);
  };
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
  f->Command1->click();
  ASSERT_TRUE(pressed);
  EXPECT_LT(f->List1->count(), 6);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(StoredNames(), std::vector<std::string>{"kept"});
  EXPECT_EQ(treeLoads_, 0);
  QTest::keyClick(f->List1, Qt::Key_Escape);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(treeLoads_, 1);
}

TEST_F(discovery_window_scan, TheCloseBoxMidScanOnlyStops) {
  auto f = Ready("unsaved");
  bool closed = false;
  onYield_ = [&] {
    if (closed || f->List1->count() < 2) return;
    closed = true;
    f->close();
  };
  f->Command1->click();
  ASSERT_TRUE(closed);
  EXPECT_LT(f->List1->count(), 6);
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->State().ScanRunning);
  EXPECT_TRUE(StoredNames().empty());
  EXPECT_EQ(treeLoads_, 0);
  // After the scan the close box closes, still without writing or rebuilding.
  f->close();
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(StoredNames().empty());
  EXPECT_EQ(treeLoads_, 0);
  f.release()->deleteLater();
  Events();
}

// ---------------------------------------------------------------------------------------------
// The start-up wizard.

class startup_wizard : public FormsFixture {
 protected:
  void SetUp() override {
    FormsFixture::SetUp();
    stdfs::create_directories(prog_);
    stdfs::create_directories(tmp_.path() / "server");
    // A stand-in discovery program: its arguments, input and command line go to files.
    const stdfs::path stub = tmp_.path() / "server" / "discovery";
    std::ofstream(stub) << "#!/bin/sh\n"
                        << "d=" << tmp_.path().string() << "\n"
                        << "printf '%s\\n' \"$@\" > $d/argv.tmp\n"
                        << "cat > $d/stdin.tmp\n"
                        << "tr '\\0' ' ' < /proc/$$/cmdline > $d/cmdline.tmp\n"
                        << "for f in argv stdin cmdline; do mv $d/$f.tmp $d/$f; done\n";
    stdfs::permissions(stub, stdfs::perms::owner_all);
  }
  std::unique_ptr<frmWizard> Make() {
    manager::WizardContext c;
    c.prompt = &prompt_;
    c.programFolder = prog_;
    return std::make_unique<frmWizard>(c);
  }
  // A wizard filled for a good Finish.
  void Fill(frmWizard& w) {
    w.Combo3->setCurrentIndex(0);
    const char* first[] = {"10", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) w.txtIPAdr[i]->setText(first[i]);
    w.txtIPAdr[7]->setText("50");
    w.Text1->setText("DOM\\admin");
    w.Text2->setText("s3cret-pw");
    w.Text4->setText("First");
  }
  void Finish(frmWizard& w) {
    for (int i = 0; i < 6; ++i) w.NextClick();
  }
  std::string WizardSetting() {
    return registry::GetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager",
                                 "StartupWizard");
  }
  std::vector<std::string> StoredValues() {
    std::vector<std::string> names, values;
    // The count is the vectors' size; a missing key lists nothing.
    (void)registry::EnumRegValues(reg::kHkeyLocalMachine, discovery::kDiscoveryKey, names, values);
    return values;
  }
  bool WaitFor(const stdfs::path& p) {
    for (int i = 0; i < 100 && !stdfs::exists(p); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return stdfs::exists(p);
  }
  stdfs::path prog_ = tmp_.path() / "manager";
};

// Every text of every page is whole in both languages: the header's bold title and its wrapped
// subtitle, and the labels of the pages, each within its box and its page.
TEST_F(startup_wizard, EveryPagesTextsAreWholeInBothLanguages) {
  for (const auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    const bool no = language == strings::Language::kNorwegian;
    SCOPED_TRACE(no ? "Norwegian" : "English");
    strings::SetLanguageOverride(language);
    auto w = Make();
    Fill(*w);
    w->show();
    for (int page = 0; page < frmWizard::kPages; ++page) {
      ASSERT_TRUE(w->PageShown(page));
      for (QLabel* label : w->Picture1[page]->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(w.get())) continue;
        EXPECT_EQ(testsupport::ClippedText(*label), "") << "page " << page;
      }
      if (page + 1 < frmWizard::kPages) w->NextClick();
    }
  }
  strings::SetLanguageOverride(strings::Language::kEnglish);
}

TEST_F(startup_wizard, PagesGoForwardAndBack) {
  auto w = Make();
  EXPECT_EQ(w->windowTitle().toStdString(), "Startup Wizard");
  const auto shown = [&] {
    int n = -1, count = 0;
    for (int i = 0; i < frmWizard::kPages; ++i)
      if (w->PageShown(i)) n = i, ++count;
    return count == 1 ? n : -1;
  };
  EXPECT_EQ(shown(), 0);
  EXPECT_FALSE(w->Command1->isEnabled());
  EXPECT_EQ(w->Command2->text().toStdString(), "&Next");
  EXPECT_EQ(w->Combo3->currentIndex(), -1);
  EXPECT_EQ(w->Check1->checkState(), Qt::Checked);
  EXPECT_EQ(w->Check3->checkState(), Qt::Unchecked);
  ASSERT_EQ(w->Combo3->count(), 3);
  EXPECT_EQ(w->Combo3->itemText(2).toStdString(), "Novell Netware NDS");
  for (int i = 1; i <= 5; ++i) {
    w->NextClick();
    EXPECT_EQ(shown(), i);
    EXPECT_TRUE(w->Command1->isEnabled());
  }
  EXPECT_EQ(w->Command2->text().toStdString(), "&Finish");
  w->PreviousClick();
  EXPECT_EQ(shown(), 4);
  EXPECT_EQ(w->Command2->text().toStdString(), "&Next");
  for (int i = 0; i < 4; ++i) w->PreviousClick();
  EXPECT_EQ(shown(), 0);
  EXPECT_FALSE(w->Command1->isEnabled());
  w->PreviousClick();
  EXPECT_EQ(w->Page(), 0);
}

TEST_F(startup_wizard, FinishStoresTheJobWritesTheSettingsAndStartsDiscovery) {
  OpenDatabase();
  auto w = Make();
  w->show();
  Fill(*w);
  Finish(*w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(Asked().empty()) << LastText();
  EXPECT_EQ(WizardSetting(), "0");
  EXPECT_EQ(ReadAll(data_ / "LUMITAX.INI"), "[Options]\r\nNetworkOS=NT\r\nMSAD=1\r\n");
  const std::vector<std::string> values = StoredValues();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].substr(0, 4), "vryl");
  std::string clear = values[0];
  cipher::CryptText(clear, "", "decrypt", false);
  const int hour = QTime::currentTime().hour();
  const std::string hh = (hour < 10 ? "0" : "") + std::to_string(hour);
  // Untouched lists: every day, the full hour of the opening.
  EXPECT_EQ(clear, "First|0|" + hh + ":00|DOM\\admin|s3cret-pw|public|0|0|10.0.0.1-10.0.0.50|0");
  ASSERT_TRUE(WaitFor(tmp_.path() / "cmdline"));
  EXPECT_EQ(ReadAll(tmp_.path() / "argv"), "-\n");
  EXPECT_EQ(ReadAll(tmp_.path() / "stdin"), values[0]);
  EXPECT_EQ(ReadAll(tmp_.path() / "cmdline").find("s3cret"), std::string::npos);
  EXPECT_EQ(ReadAll(tmp_.path() / "cmdline").find("vryl"), std::string::npos);
}

TEST_F(startup_wizard, AMissingDiscoveryProgramIsSaidAfterTheJobIsStored) {
  OpenDatabase();
  stdfs::remove(tmp_.path() / "server" / "discovery");
  auto w = Make();
  Fill(*w);
  Finish(*w);
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(LastText(), "File not found");
  EXPECT_EQ(StoredValues().size(), 1u);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(startup_wizard, AJobOfTheSameNameIsReplacedAndNetwareWritesNW) {
  OpenDatabase();
  for (const char* last : {"50", "60"}) {
    auto w = Make();
    Fill(*w);
    w->Combo3->setCurrentIndex(2);
    w->Text4->setText(last[0] == '5' ? "First" : "FIRST");
    w->txtIPAdr[7]->setText(last);
    w->Check1->setChecked(false);
    Finish(*w);
  }
  const std::vector<std::string> values = StoredValues();
  ASSERT_EQ(values.size(), 1u);
  std::string clear = values[0];
  cipher::CryptText(clear, "", "decrypt", false);
  EXPECT_NE(clear.find("10.0.0.1-10.0.0.60"), std::string::npos);
  EXPECT_EQ(ReadAll(data_ / "LUMITAX.INI"), "[Options]\r\nNetworkOS=NW\r\nMSAD=0\r\n");
  EXPECT_FALSE(stdfs::exists(tmp_.path() / "argv"));
}

TEST_F(startup_wizard, RefusedFinishStillWritesTheSettingsAndCloses) {
  OpenDatabase();
  struct Case {
    const char* what;
    std::function<void(frmWizard&)> spoil;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"no WMI user", [](frmWizard& w) { w.Text1->clear(); }, "Du må spesifisere en WMI bruker"},
      {"no name", [](frmWizard& w) { w.Text4->clear(); }, "Du må spesifisere et navn på jobben"},
      // A range that is not two addresses stores nothing and says nothing, before any other
      // check.
      {"box 7 empty", [](frmWizard& w) { w.txtIPAdr[7]->clear(); }, ""},
      {"first address out of range", [](frmWizard& w) { w.txtIPAdr[0]->setText("300"); }, ""},
      {"bad range and no WMI user",
       [](frmWizard& w) {
         w.txtIPAdr[7]->clear();
         w.Text1->clear();
       },
       ""},
      {"bar in the user", [](frmWizard& w) { w.Text1->setText("a|b"); }, discovery::JobRefusal([] {
         discovery::DiscoveryJob j;
         j.JobName = "x";
         j.WmiUser = "a|b";
         return j;
       }())},
  };
  for (const Case& c : cases) {
    stdfs::remove(data_ / "LUMITAX.INI");
    (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\manager",
                                   "StartupWizard");  // absent already is as good
    auto w = Make();
    w->show();
    Fill(*w);
    c.spoil(*w);
    const std::size_t before = Asked().size();
    Finish(*w);
    if (c.said.empty()) {
      EXPECT_EQ(Asked().size(), before) << c.what;
    } else {
      ASSERT_EQ(Asked().size(), before + 1) << c.what;
      EXPECT_EQ(LastText(), c.said) << c.what;
    }
    EXPECT_FALSE(w->isVisible()) << c.what;
    EXPECT_TRUE(StoredValues().empty()) << c.what;
    EXPECT_EQ(WizardSetting(), "0") << c.what;
    EXPECT_EQ(ReadAll(data_ / "LUMITAX.INI"), "[Options]\r\nNetworkOS=NT\r\nMSAD=1\r\n") << c.what;
  }
  EXPECT_FALSE(stdfs::exists(tmp_.path() / "argv"));
}

TEST_F(startup_wizard, CancelWritesOnlyTheSwitchWhenTicked) {
  OpenDatabase();
  auto w = Make();
  Fill(*w);
  w->CancelClick();
  EXPECT_EQ(WizardSetting(), "");
  EXPECT_FALSE(stdfs::exists(data_ / "LUMITAX.INI"));
  EXPECT_TRUE(StoredValues().empty());
  auto again = Make();
  again->Check3->setChecked(true);
  again->CancelClick();
  EXPECT_EQ(WizardSetting(), "0");
  EXPECT_FALSE(stdfs::exists(data_ / "LUMITAX.INI"));
  EXPECT_TRUE(StoredValues().empty());
}

TEST_F(startup_wizard, ALongDatabaseNameKeepsTheSettingsBesideIt) {
  OpenDatabase("LumitaxInventory.mdb");  // 20 characters
  auto w = Make();
  Fill(*w);
  w->Check1->setChecked(false);
  Finish(*w);
  EXPECT_EQ(ReadAll(data_ / "LUMITAX.INI"), "[Options]\r\nNetworkOS=NT\r\nMSAD=1\r\n");
  EXPECT_EQ(StoredValues().size(), 1u);
}

TEST_F(startup_wizard, WithoutADatabaseFinishSaysSoAfterTheSwitch) {
  auto w = Make();
  Fill(*w);
  Finish(*w);
  EXPECT_EQ(WizardSetting(), "0");
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(LastText(), "Invalid procedure call or argument");
  EXPECT_TRUE(StoredValues().empty());
}

TEST_F(startup_wizard, PagesInBothLanguages) {
  const stdfs::path out = testsupport::ArtifactsDir();
  stdfs::create_directories(out);
  for (auto [lang, tag, title] :
       {std::tuple{strings::Language::kEnglish, "en", "Startup Wizard"},
        std::tuple{strings::Language::kNorwegian, "no", "Oppstartsveiviser"}}) {
    strings::SetLanguageOverride(lang);
    auto w = Make();
    EXPECT_EQ(w->windowTitle().toStdString(), title);
    w->show();
    for (int page = 0; page < frmWizard::kPages; ++page) {
      Events();
      const QImage shot = w->grab().toImage();
      // The page's white header band across the top (taller where the subtitle needs three
      // lines), the face colour below it.
      EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 255, 255)) << tag << page;
      EXPECT_NE(shot.pixelColor(5, 80), QColor(255, 255, 255)) << tag << page;
      const std::string name = std::string("wizard_") + tag + "_" + std::to_string(page) + ".png";
      EXPECT_TRUE(shot.save(QString::fromStdString((out / name).string())));
      if (page < frmWizard::kPages - 1) w->NextClick();
    }
    EXPECT_EQ(w->Command2->text().toStdString(), Res(2407));
  }
}

}  // namespace
