// The options dialog offscreen: its opening, tabs and lists, the handlers, Cancel, OK with its
// box, the hosted unit window's labels, and a picture of every tab in both languages.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <QTabBar>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/crypto/StoredCredentials.h"
#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmOptions.h"
#include "manager/shell/m_Common.h"
#include "platform/ini/Profile.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace stdfs = std::filesystem;
using manager::frmOptions;
using strings::Language;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

// The key under the current user that holds the stored credentials for discovery.
constexpr const char* kDiscoveryKey = "Software\\Zenvolta\\manager\\Discovery";

// Dialog builds a dialog on scripted surroundings and Opened also loads it. Prompts, the platform,
// the hosted window and the file dialog are answered from the members, and settings go to a
// temporary INI file, registry and database.
class OptionsDialogTest : public ::testing::Test {
 protected:
  // The database is only written here, not opened. A test that needs it calls OpenDb, and the
  // first two leave it closed on purpose.
  void SetUp() override {
    reg::CloseRegistry();
    strings::SetLanguageOverride(Language::kEnglish);
    dbtest::WriteFixture(dbPath_, 0);
  }
  // The dialog goes first, while the database is still open. If it has already deleted itself the
  // QPointer is null, and deleting null does nothing.
  void TearDown() override {
    delete dialog_.data();
    db::Db().Release();
    db::Db() = db::DbState();
    reg::CloseRegistry();
    strings::SetLanguageOverride(std::nullopt);
  }
  void OpenDb() { ASSERT_TRUE(db::OpenDatabase(dbPath_, shell_)); }
  // There is one dialog at a time: a new call deletes the one before, so a reference from an
  // earlier call must not be used again.
  frmOptions& Dialog(std::uint32_t platform = manager::kVerPlatformWin32Nt) {
    manager::OptionsContext c;
    c.prompt = &prompt_;
    // The platform is captured by value because the parameter is gone by the time the dialog asks
    // for it.
    c.platformId = [platform] { return platform; };
    c.hostedForm = [this] { return hosted_; };
    // This and hostedForm read the members at the moment of the call, so a test may change the
    // answer after the dialog is built.
    c.openDatabaseDialog = [this](QWidget*) { return browseAnswer_; };
    // An unload outside the event loop deletes the dialog itself.
    delete dialog_.data();
    dialog_ = new frmOptions(c);
    return *dialog_;
  }
  // Runs the load directly and does not show the dialog. Tests that need it on screen call show()
  // themselves.
  frmOptions& Opened(std::uint32_t platform = manager::kVerPlatformWin32Nt) {
    frmOptions& d = Dialog(platform);
    EXPECT_TRUE(d.FormLoad());
    return d;
  }
  std::string Ini() const {
    const stdfs::path p = dir_ / "LUMITAX.INI";
    return stdfs::exists(p) ? ReadFile(p) : "<none>";
  }
  static std::vector<std::string> Items(const QComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
  }
  // sendEvent delivers the key before it returns and does not take ownership, so the event can
  // live on the stack.
  static void Key(QWidget* target, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
  }

  TempDir dir_;
  TempDir registry_;
  ScopedEnv registryEnv_{"ZENVOLTA_REGISTRY_DIR", registry_.path().c_str()};
  std::string dbPath_ = (dir_ / "Lumitax.mdb").string();
  dbtest::TestShell shell_;
  ui::ScriptedPrompt prompt_{{}};
  // The dialog may delete itself when it unloads. The QPointer then turns null, which lets
  // TearDown and Dialog delete it without checking.
  QPointer<frmOptions> dialog_;
  QWidget* hosted_ = nullptr;
  std::string browseAnswer_;
};

// The INI file holds a value that must not turn up: Text1 staying empty shows that loading stopped
// at the missing database.
TEST_F(OptionsDialogTest, WithoutADatabaseOnlyBox803IsShown) {
  WriteFile(dir_ / "LUMITAX.INI", "[Options]\r\nRollOutINIFile=never read\r\n");
  frmOptions& d = Dialog();
  // Shown as the dispatcher shows it: the box, and the dialog never appears.
  d.Show();
  EXPECT_FALSE(d.isVisible());
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, "Select a database file first.");
  EXPECT_EQ(prompt_.asked()[0].style, ui::kVbInformation);
  EXPECT_EQ(d.Text1->text().toStdString(), "");
  EXPECT_FALSE(d.Loaded());
  // The unload is queued, so the posted events are run first. The deferred delete is then asked
  // for by type, since no event loop is there to deliver it.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog_.isNull()) << "unloaded";
}

TEST_F(OptionsDialogTest, WithoutADatabaseBox803SpeaksNorwegian) {
  strings::SetLanguageOverride(Language::kNorwegian);
  Dialog().Show();
  // The box was shown and its text recorded during Show, so the override can be dropped before the
  // checks.
  strings::SetLanguageOverride(std::nullopt);
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text, "Velg databasefil først.");
}

TEST_F(OptionsDialogTest, TitleTabsAndListsInBothLanguages) {
  OpenDb();
  struct Case {
    Language language;
    std::vector<std::string> tabs;
    std::vector<std::string> kinds;
    std::string ok, cancel;
  };
  const Case cases[] = {
      {Language::kEnglish,
       {"General", "DAT-files", "Rollout setup", "Lumitax Server setup", "Lumitax Agent setup",
        "Custom search", "Custon values", "Unit Discovery"},
       {"INI-File", "Registry", "Enviroment"},
       "&OK",
       "&Cancel"},
      {Language::kNorwegian,
       {"Generelt", "DAT-filer", "Rollout oppsett", "Lumitax Server oppsett",
        "Lumitax Agent oppsett", "Egendefinert søk", "Egendefinerte verdier",
        "Enhets utforsker"},
       {"INI-fil", "Registry", "Miljøvariabel"},
       "&OK",
       "&Avbryt"},
  };
  for (const Case& c : cases) {
    // The language must be set before the dialog is opened, since its captions are fetched then.
    strings::SetLanguageOverride(c.language);
    frmOptions& d = Opened();
    // The title is the same in both languages, unlike the tabs and buttons.
    EXPECT_EQ(d.windowTitle().toStdString(), "Alternativer for Lumitax");
    // The loops below index eight tabs and eight expected captions, so a wrong count has to end
    // the test here.
    ASSERT_EQ(d.SSTab1->count(), 8);
    std::vector<std::string> tabs;
    for (int i = 0; i < 8; ++i) tabs.push_back(d.SSTab1->tabText(i).toStdString());
    EXPECT_EQ(tabs, c.tabs);
    // Every caption whole on its tab, the tabs of one width; a row wider than the dialog
    // scrolls to each of them.
    QTabBar* bar = d.SSTab1->tabBar();
    EXPECT_EQ(bar->elideMode(), Qt::ElideNone);
    EXPECT_TRUE(bar->usesScrollButtons());
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(c.tabs[static_cast<std::size_t>(i)]);
      // The & that marks a shortcut is not drawn, so it is left out of the width. tabText returns
      // a copy, so removing it does not change the tab.
      EXPECT_GE(bar->tabRect(i).width(),
                bar->fontMetrics().horizontalAdvance(d.SSTab1->tabText(i).remove('&')));
      EXPECT_EQ(bar->tabRect(i).width(), bar->tabRect(0).width());
    }
    EXPECT_EQ(Items(d.Combo1), (std::vector<std::string>{"Microsoft Active Directory",
                                                         "Microsoft NT", "Novell Netware NDS"}));
    EXPECT_EQ(Items(d.Combo2), (std::vector<std::string>{"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                         "HKEY_LOCAL_MACHINE", "HKEY_USERS"}));
    EXPECT_EQ(Items(d.Combo3), c.kinds);
    EXPECT_EQ(Items(d.Combo4), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(d.Combo3->currentIndex(), 0);
    // isHidden is asked because the dialog is not shown here, and isVisible would then be false
    // for both frames.
    EXPECT_FALSE(d.Frame1[0]->isHidden());
    EXPECT_TRUE(d.Frame1[1]->isHidden());
    EXPECT_EQ(d.cmdOK->text().toStdString(), c.ok);
    EXPECT_EQ(d.cmdCancel->text().toStdString(), c.cancel);
    EXPECT_EQ(d.ListView1->headerItem()->text(0).toStdString(),
              c.language == Language::kEnglish ? "Name" : "Navn");
    EXPECT_EQ(d.Text12->text().toStdString(), "public");
    // With no password stored the box holds twelve stars as its real text, in addition to the
    // masked display checked next.
    EXPECT_EQ(d.Text14->text().toStdString(), "************");
    EXPECT_EQ(d.Text14->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.SSTab1->currentIndex(), 0);
    // The service panel's texts are fixed.
    EXPECT_EQ(d.panel.svcFrame->title().toStdString(), "Lumitax Services Status");
  }
}

TEST_F(OptionsDialogTest, CtrlTabWalksTheTabsAndOutsideNtPassesTheServerTab) {
  OpenDb();
  frmOptions& d = Opened();
  d.show();
  d.SSTab1->setCurrentIndex(7);
  // The key goes to a text box inside the dialog, so it must be caught wherever the focus is. From
  // the last tab, 7, the walk wraps round to 0.
  Key(d.Text12, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(d.SSTab1->currentIndex(), 0);
  d.SSTab1->setCurrentIndex(2);
  Key(d.Text1, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(d.SSTab1->currentIndex(), 3);
  EXPECT_TRUE(d.SSTab1->isTabEnabled(3));
  EXPECT_TRUE(d.panel.svcStart->isEnabled());
  EXPECT_TRUE(d.panel.Timer1->isActive());
  d.close();

  // This deletes the first dialog, so d is no longer valid. On the other platform the server tab,
  // both service buttons and the timer are off.
  frmOptions& old = Opened(manager::kVerPlatformWindows);
  old.show();
  EXPECT_FALSE(old.SSTab1->isTabEnabled(3));
  EXPECT_FALSE(old.panel.svcStart->isEnabled());
  EXPECT_FALSE(old.panel.svcStop->isEnabled());
  EXPECT_FALSE(old.panel.Timer1->isActive());
  EXPECT_EQ(old.SSTab1->currentIndex(), 0);
  old.SSTab1->setCurrentIndex(2);
  Key(old.Text1, Qt::Key_Tab, Qt::ControlModifier);
  // Tab 3 is disabled here, so the step from tab 2 lands on 4.
  EXPECT_EQ(old.SSTab1->currentIndex(), 4);
}

TEST_F(OptionsDialogTest, TheNetworkChoiceShowsTheDomainBox) {
  WriteFile(dir_ / "LUMITAX.INI", "[Options]\r\nNetworkOS=XX\r\nMSAD=0\r\n");
  OpenDb();
  frmOptions& d = Opened();
  // "XX" matches none of the three systems, which leaves the choice empty and the domain box
  // hidden.
  EXPECT_EQ(d.Combo1->currentIndex(), -1);
  EXPECT_TRUE(d.Text10->isHidden());
  // Index 1 is Microsoft NT, the one choice tried here that shows the domain box and its label.
  d.Combo1->setCurrentIndex(1);
  EXPECT_FALSE(d.Text10->isHidden());
  EXPECT_FALSE(d.Label17->isHidden());
  d.Combo1->setCurrentIndex(2);
  EXPECT_TRUE(d.Text10->isHidden());
}

TEST_F(OptionsDialogTest, CustomSearchesAreAddedLoadedBackAndRemovedOnlyInTheList) {
  // A stored value is a mark for the kind followed by its parts, all set off by semicolons. The
  // second entry carries the marks of two kinds so that both splits apply to it.
  const std::string ini =
      "[CustomSearch1]\r\nName=Asset\r\nValue=;INI;c:\\a.ini;Info;Tag\r\n"
      "[CustomSearch2]\r\nName=Odd\r\nValue=;INI;a;b;x;ENV\r\n";
  WriteFile(dir_ / "LUMITAX.INI", ini);
  OpenDb();
  frmOptions& d = Opened();
  ASSERT_EQ(d.ListView1->topLevelItemCount(), 2);
  // A click on the odd one: split as an INI search, then again as an environment one, whose
  // frame is the one shown.
  d.ListView1->setCurrentItem(d.ListView1->topLevelItem(1));
  d.ListView1_Click();
  EXPECT_EQ(d.Combo3->currentIndex(), 2);
  EXPECT_FALSE(d.Frame1[2]->isHidden());
  EXPECT_TRUE(d.Frame1[0]->isHidden());
  EXPECT_EQ(d.Text4[0]->text().toStdString(), "a");
  EXPECT_EQ(d.Text5[0]->text().toStdString(), "b");
  // The last part takes all that is left, so ";INI;a;b;x;ENV" splits into "a", "b" and "x;ENV" and
  // does not stop at the fourth semicolon.
  EXPECT_EQ(d.Text6[0]->text().toStdString(), "x;ENV");
  EXPECT_EQ(d.Text4[2]->text().toStdString(), "a;b;x;ENV");
  EXPECT_EQ(d.Text7->text().toStdString(), "Odd");
  // A plain one loaded and added again unchanged: refused.
  d.ListView1->setCurrentItem(d.ListView1->topLevelItem(0));
  d.ListView1_Click();
  EXPECT_EQ(d.Combo3->currentIndex(), 0);
  EXPECT_EQ(d.Text4[0]->text().toStdString(), "c:\\a.ini");
  d.Command1_Click();
  ASSERT_EQ(prompt_.asked().size(), 1u);
  // The unchanged entry counts as a duplicate, and the box says so instead of a second line being
  // added.
  EXPECT_EQ(prompt_.asked()[0].text, "Denne eksissterer fra før.");
  // A registry search.
  d.Combo3->setCurrentIndex(1);
  EXPECT_FALSE(d.Frame1[1]->isHidden());
  EXPECT_TRUE(d.Frame1[0]->isHidden());
  d.Combo2->setCurrentIndex(2);
  d.Text5[1]->setText("Software\\Zenvolta");
  // One empty box is enough to refuse the entry, which is why the count below is 3 and not 4.
  d.Text6[1]->setText("");
  d.Command1_Click();
  EXPECT_EQ(prompt_.asked().back().text, "Fyll inn alle tekstbokser.");
  d.Text6[1]->setText("Owner");
  d.Text7->setText("Eier");
  d.Command1_Click();
  ASSERT_EQ(d.ListView1->topLevelItemCount(), 3);
  // Built as the mark, the root key's name, the path and the value name, the same layout as the
  // INI entries.
  EXPECT_EQ(d.Searches().back().value, ";REG;HKEY_LOCAL_MACHINE;Software\\Zenvolta;Owner");
  d.ListView1->setCurrentItem(d.ListView1->topLevelItem(0));
  d.ListView1_Click();
  // Loading an INI entry switches the kind back and with it the frame shown, so the registry entry
  // can be loaded afresh afterwards.
  EXPECT_EQ(d.Combo3->currentIndex(), 0);
  EXPECT_FALSE(d.Frame1[0]->isHidden());
  d.ListView1->setCurrentItem(d.ListView1->topLevelItem(2));
  d.ListView1_Click();
  EXPECT_EQ(d.Combo2->currentText().toStdString(), "HKEY_LOCAL_MACHINE");
  // Ten at most, even with empty boxes.
  d.Combo3->setCurrentIndex(2);
  // Three entries are there already and seven more make ten. The names VAR0 to VAR6 differ so that
  // none is refused as a duplicate.
  for (int i = 0; i < 7; ++i) {
    d.Text4[2]->setText(QString("VAR%1").arg(i));
    d.Command1_Click();
  }
  ASSERT_EQ(d.ListView1->topLevelItemCount(), 10);
  d.Text4[2]->clear();
  d.Text7->clear();
  d.Command1_Click();
  // The limit is checked before the empty boxes, since both conditions hold here and it is the
  // limit that is reported.
  EXPECT_EQ(prompt_.asked().back().text, "Maximum 10 custom search");
  // Removing, then Cancel: the settings file is as it was.
  d.ListView1->setCurrentItem(d.ListView1->topLevelItem(0));
  d.Command2_Click();
  EXPECT_EQ(d.ListView1->topLevelItemCount(), 9);
  Key(d.Text7, Qt::Key_Escape, Qt::NoModifier);
  // The adding and removing above touched only the list in memory. Escape works as Cancel, so the
  // file must match its starting text exactly.
  EXPECT_EQ(Ini(), ini);
}

TEST_F(OptionsDialogTest, OkStoresAndOneBoxNamesWhatWasRefused) {
  OpenDb();
  frmOptions& d = Opened();
  // A value in the INI file takes up one line, so this text cannot be stored, and the save is
  // expected to carry on with the rest.
  d.Text1->setText("line\nbreak");
  d.Text2->setText("Section");
  d.Check1->setChecked(true);
  d.cmdOK_Click();
  ASSERT_EQ(prompt_.asked().size(), 1u);
  EXPECT_EQ(prompt_.asked()[0].text,
            "These settings were not stored:\n"
            "LUMITAX.INI [Options] RollOutINIFile: a line break or NUL cannot be stored");
  // Section was stored even though the setting beside it was refused: one failure does not undo or
  // stop the others.
  EXPECT_EQ(ini::GetPrivateProfileString("Options", "RollOutSection", "", dir_ / "LUMITAX.INI"),
            "Section");
  // The second opening reads the manager's switch back.
  frmOptions& again = Opened();
  EXPECT_TRUE(again.Check1->isChecked());
  EXPECT_FALSE(again.Check2->isChecked());
}

TEST_F(OptionsDialogTest, TheStoredPasswordIsInItsMaskedBoxOnly) {
  std::string hex;
  // The password contains a bar on purpose, and must come back whole and not be cut at that
  // character.
  ASSERT_TRUE(cipher::EncryptStoredCredentials({"admin", "Sekr3t|x"}, &hex));
  ASSERT_EQ(registry::CreateRegKey(kDiscoveryKey, reg::kHkeyCurrentUser), 0);
  ASSERT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, kDiscoveryKey, "DefaultWMISecurity", hex,
                                  reg::kRegSz),
            0);
  OpenDb();
  frmOptions& d = Opened();
  EXPECT_EQ(d.Text13->text().toStdString(), "admin");
  EXPECT_EQ(d.Text14->text().toStdString(), "Sekr3t|x");
  EXPECT_EQ(d.Text14->echoMode(), QLineEdit::Password);
  // displayText is what the box paints, which in password mode is mask characters and not the text
  // itself.
  EXPECT_EQ(d.Text14->displayText().toStdString().find("Sekr3t"), std::string::npos);
  // Searches all the line edits at any depth, so a box added later is covered as well.
  for (QLineEdit* box : d.findChildren<QLineEdit*>())
    if (box != d.Text14)
      EXPECT_EQ(box->text().toStdString().find("Sekr3t"), std::string::npos)
          << box->objectName().toStdString();
  for (QLabel* label : d.findChildren<QLabel*>())
    EXPECT_EQ(label->text().toStdString().find("Sekr3t"), std::string::npos);
  // OK with nothing changed must write back credentials that decrypt to the same user and
  // password.
  d.cmdOK_Click();
  cipher::StoredCredentials kept;
  ASSERT_TRUE(cipher::DecryptStoredCredentials(
      registry::GetRegValue(reg::kHkeyCurrentUser, kDiscoveryKey, "DefaultWMISecurity"), &kept));
  EXPECT_EQ(kept.user, "admin");
  EXPECT_EQ(kept.password, "Sekr3t|x");

  // A new password and community, saved while stores fail: neither reaches stderr or a box.
  const stdfs::path err = dir_ / "stderr.txt";
  // Standard error is redirected at the descriptor, so output is caught however it is written. The
  // old descriptor is kept in order to restore it.
  const int saved = dup(2);
  const int file = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  dup2(file, 2);
  frmOptions& again = Opened();
  again.Text14->setText("N3wPass");
  again.Text12->setText("c0mmunity");
  // The line break makes one store fail, so that something is logged while the new secrets are
  // being saved.
  again.Text1->setText("line\nbreak");
  again.cmdOK_Click();
  // Standard error is put back before the checks, so that their own messages appear as usual and
  // do not end up in the file.
  dup2(saved, 2);
  close(saved);
  close(file);
  const std::string logged = ReadFile(err);
  // Without this the search for secrets could pass on an empty log.
  EXPECT_NE(logged.find("ImportServer"), std::string::npos) << "the failures were logged";
  for (const char* secret : {"Sekr3t", "N3wPass", "c0mmunity"}) {
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    for (const auto& q : prompt_.asked()) EXPECT_EQ(q.text.find(secret), std::string::npos);
  }
  cipher::StoredCredentials read;
  ASSERT_TRUE(cipher::DecryptStoredCredentials(
      registry::GetRegValue(reg::kHkeyCurrentUser, kDiscoveryKey, "DefaultWMISecurity"), &read));
  EXPECT_EQ(read.user, "admin");
  // The new password was stored although another setting failed, and the user name beside it was
  // kept.
  EXPECT_EQ(read.password, "N3wPass");
}

TEST_F(OptionsDialogTest, LoadingSetsAndClearsTheModifiedFlags) {
  WriteFile(dir_ / "LUMITAX.INI", "[Options]\r\nStartDelay=10\r\nSNMPCommunity=intern\r\n");
  OpenDb();
  frmOptions& d = Opened();
  // Both settings come from the file, but after loading only the start delay counts as edited; the
  // community's flag is clear again.
  EXPECT_TRUE(d.Edits().startDelay);
  EXPECT_FALSE(d.Edits().agentCommunity);
  EXPECT_FALSE(d.Edits().dbFile);
  EXPECT_FALSE(d.Edits().logLevel);
  EXPECT_TRUE(d.Edits().customNames[0]);  // "Custom Value 0"
  // Changing the text and putting it back still leaves the flag set: it records that the box was
  // changed, not whether its value differs.
  const QString path = d.Text9->text();
  d.Text9->setText(path + "x");
  d.Text9->setText(path);
  EXPECT_TRUE(d.Edits().dbFile);
  // Browsing puts the chosen file into the box; a cancelled dialog leaves it.
  browseAnswer_ = "/srv/other.mdb";
  d.Command3_Click();
  EXPECT_EQ(d.Text9->text().toStdString(), "/srv/other.mdb");
  // An empty answer stands for a cancelled file dialog.
  browseAnswer_ = "";
  d.Command3_Click();
  EXPECT_EQ(d.Text9->text().toStdString(), "/srv/other.mdb");
}

TEST_F(OptionsDialogTest, ARenamedCustomValueRelabelsTheHostedUnitWindow) {
  OpenDb();
  ctlhost::Form unit("frmHardware");
  ASSERT_TRUE(forms::LoadForm(unit));
  auto* label = forms::ControlAs<QLabel>(unit, "lblCustom(3)");
  ASSERT_NE(label, nullptr);
  label->setText("Custom Value 3");
  ctlhost::Form other("frmHomePage");
  // The home page comes first, since its pass must leave the label alone. The other way round the
  // label would already read "Garanti".
  for (QWidget* hosted : {static_cast<QWidget*>(&other), static_cast<QWidget*>(&unit)}) {
    hosted_ = hosted;
    frmOptions& d = Opened();
    d.txtCustDef[3]->setText(hosted == &unit ? "Garanti" : "Innkjøpt");
    d.cmdOK_Click();
    EXPECT_EQ(label->text().toStdString(), hosted == &unit ? "Garanti" : "Custom Value 3");
  }
  const auto rows = dbtest::ReadRows(dbPath_, "SELECT * FROM CustomDef WHERE ID = 3");
  // OK was pressed twice with different names, yet there is one row for ID 3: a definition is
  // replaced, not added again.
  ASSERT_EQ(rows.size(), 1u);
}

TEST_F(OptionsDialogTest, PicturesOfEveryTab) {
  OpenDb();
  for (Language language : {Language::kEnglish, Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    frmOptions& d = Opened();
    // Microsoft NT is chosen so that the domain box, hidden for the other choices, is in the
    // picture.
    d.Combo1->setCurrentIndex(1);
    d.show();
    for (int tab = 0; tab < 8; ++tab) {
      d.SSTab1->setCurrentIndex(tab);
      const QImage image = d.grab().toImage();
      // The client area of 8805 x 5490 twips.
      EXPECT_EQ(image.width(), 587);
      EXPECT_EQ(image.height(), 366);
      // The names run from "frmOptions-en-tab0.png" to "frmOptions-no-tab7.png", one for each
      // language and tab, so no picture replaces another.
      const std::string name = std::string("frmOptions-")
                                   .append(language == Language::kEnglish ? "en" : "no")
                                   .append("-tab")
                                   .append(std::to_string(tab))
                                   .append(".png");
      EXPECT_TRUE(
          image.save(QString::fromStdString((testsupport::ArtifactsDir() / name).string())));
    }
    d.close();
  }
}

}  // namespace
