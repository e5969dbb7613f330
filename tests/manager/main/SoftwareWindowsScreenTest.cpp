// The software section's two windows in the real main window, on an X display of their own and
// used with the real pointer: the section button, the navigation node, a program clicked, then
// a right click on a unit of the lower list opens the main window's unit menu for that unit,
// and a double click on it opens the unit. In English and Norwegian; screenshots are kept.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QTextEdit>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "common/db/DbState.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/frmLicense.h"
#include "manager/forms/frmSoftTotal.h"
#include "manager/forms/frmSoftTotalInst.h"
#include "manager/main/MainWiring.h"
#include "manager/main/StartupChecks.h"
#include "manager/trees/NavigationTree.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/MainWindowScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "uicontrols/zvButton.h"

namespace {

namespace fs = std::filesystem;
using testsupport::PointerAt;
using testsupport::RowCentre;
using testsupport::WaitFor;

[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("1280x1024x24", "lt-software-screen"));

QTreeWidgetItem* Row(QTreeWidget& list, const std::string& text) {
  for (int i = 0; i < list.topLevelItemCount(); ++i)
    if (list.topLevelItem(i)->text(0).toStdString() == text) return list.topLevelItem(i);
  return nullptr;
}

std::string Texts(const QMenu& menu) {
  std::string out;
  for (QAction* a : menu.actions())
    if (!a->isSeparator()) out += a->text().toStdString() + "|";
  return out;
}

class software_screen : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    const std::string db = NewDatabase();
    const auto unit = [](const char* name, const char* type, const char* reg, const char* file) {
      return dbtest::Row{{"uGUID", jet::Value::Text(std::string("{U-") + name + "}")},
                         {"Datamaskinnavn", jet::Value::Text(name)},
                         {"User", jet::Value::Text(std::string("user-") + name)},
                         {"MAC", jet::Value::Text("00:11:22:33:44:55")},
                         {"UnitType", jet::Value::Text(type)},
                         {"RegSoftware", jet::Value::Text(reg)},
                         {"Software", jet::Value::Text(file)},
                         {"SystemStatus", jet::Value::Long(1)},
                         {"ActiveState", jet::Value::Long(1)}};
    };
    // IDs 1 and 2, in this order.
    dbtest::AddRows(db, "Tabell1",
                    {unit("WS-01", "PC", ";Acme Zip|1|C:\\|Acme;Office Writer|7",
                          ";C:\\Acme\\ZIP.EXE;ZIP.EXE;2020-01-01;5.1.0"),
                     unit("SRV-01", "Server", ";Acme Zip;Backup Agent|2",
                          ";C:\\Acme\\ZIP.EXE;ZIP.EXE;2020-01-01;5.2.0")});
    dbtest::AddRows(db, "License",
                    {{{"lGUID", jet::Value::Text("{L-1}")},
                      {"DisplayName", jet::Value::Text("Office Writer")},
                      {"Vendor", jet::Value::Text("Acme")},
                      {"Number", jet::Value::Text("5")}},
                     {{"lGUID", jet::Value::Text("{L-2}")},
                      {"DisplayName", jet::Value::Text("Zip Site")},
                      {"Vendor", jet::Value::Text("Acme")},
                      {"MoreInfo", jet::Value::Text("{\\rtf1 Keys in the safe}")}}});
    testsupport::WriteFile(dir_ / "SOFTINFO.INI",
                           "[General]\r\nScanInstSW=1\r\nSoftware1=Zip\r\n"
                           "[Zip]\r\nProgName=ZIP.EXE\r\nMinVer=5.0.0\r\nMaxVer=6.0.0\r\n");
    testsupport::SetUserValue(testsupport::kManagerKey, "LastFile", db);
  }
  manager::MDIForm1* Open() {
    main_ = NewMainWindow(forms_, &prompt_, &wiring_, [] {});
    main_->resize(1280, 1000);
    main_->Show();
    main_->Load();
    testsupport::RunEventsFor(300);
    return main_;
  }
  void Shot(const std::string& name) {
    testsupport::RunTool("import -window root " +
                         (testsupport::ArtifactsDir() / ("software-" + name + ".png")).string());
  }
  // Opens the software section's node with the pointer and gives the window hosted.
  void OpenNode(const std::string& key, const std::string& form) {
    QTreeWidget& nav = main_->MenuWidget();
    QTreeWidgetItem* node = main_->MenuTree().Item(key);
    ASSERT_NE(node, nullptr) << key;
    PointerAt(RowCentre(nav, node), "click 1");
    ASSERT_TRUE(WaitFor([&] { return main_->HostedFormName() == form; }))
        << key << " hosts " << main_->HostedFormName();
  }
  // A real right click on a unit of the lower list: the main window's unit menu for that unit,
  // its items in the program's language.
  void RightClickOpensTheUnitMenu(QTreeWidget& units, const std::string& name,
                                  const std::string& key, const std::string& shot) {
    QTreeWidgetItem* row = Row(units, name);
    ASSERT_NE(row, nullptr) << name;
    PointerAt(RowCentre(units, row), "click 3");
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) << "no menu";
    QAction* unitMenu = main_->Menu("mnu(7)");
    ASSERT_NE(unitMenu, nullptr);
    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, unitMenu->menu()) << "another menu: " << Texts(*shown);
    EXPECT_EQ(unitMenu->data().toString().toStdString(), key);
    const std::string ping = strings::LoadResString(strings::kManager, 904);
    EXPECT_EQ(Texts(*shown).rfind(ping + "|", 0), 0u) << Texts(*shown);
    EXPECT_TRUE(shown->geometry().contains(QCursor::pos())) << "the menu opens at the pointer";
    Shot(shot);
    testsupport::RunTool("xdotool key Escape");
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  }

  ctlhost::FormRegistry forms_;
  ui::ScriptedPrompt prompt_;
  manager::MDIForm1* main_ = nullptr;
  std::unique_ptr<manager::MainWiring> wiring_;
};

TEST_P(software_screen, RightClickOnTheUnitListsOpensTheUnitMenu) {
  manager::MDIForm1* f = Open();
  ASSERT_EQ(db::Db().DatabasePath, (dir_ / "Lumitax.mdb").string());
  zv::zvButton* section = f->Button("zvBNav(1)");
  ASSERT_NE(section, nullptr);
  PointerAt(section->mapToGlobal(section->rect().center()), "click 1");
  ASSERT_TRUE(WaitFor([f] { return f->MenuTree().Item("SWOverview2") != nullptr; }));

  // Program totals: the defined program clicked lists both units in its range.
  OpenNode("SWOverview2", "frmSoftTotal");
  auto* totals = dynamic_cast<manager::frmSoftTotal*>(forms_.Get("frmSoftTotal"));
  ASSERT_NE(totals, nullptr);
  QTreeWidgetItem* zip = Row(*totals->ListView1, "Zip");
  ASSERT_NE(zip, nullptr);
  PointerAt(RowCentre(*totals->ListView1, zip), "click 1");
  ASSERT_TRUE(WaitFor([totals] { return totals->ListView2->topLevelItemCount() == 2; }));
  EXPECT_EQ(zip->text(2).toStdString(), "2");
  RightClickOpensTheUnitMenu(*totals->ListView2, "SRV-01", "2@dbID", "totals-menu-" + Lang());

  // Installed software: a program clicked lists its units; the lower list's right click.
  OpenNode("SWOverview1", "frmSoftTotalInst");
  auto* installed = dynamic_cast<manager::frmSoftTotalInst*>(forms_.Get("frmSoftTotalInst"));
  ASSERT_NE(installed, nullptr);
  Shot("installed-" + Lang());
  // A click on the program column's header sorts the other way (a new list is ascending).
  QHeaderView* header = installed->ListView1->header();
  PointerAt(header->viewport()->mapToGlobal(
                QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2)),
            "click 1");
  ASSERT_TRUE(WaitFor(
      [installed] { return installed->ListView1->topLevelItem(0)->text(0) == "Office Writer"; }));
  // The columns were sized to their contents: no program name is cut.
  const int sized = installed->ListView1->columnWidth(0);
  installed->ListView1->resizeColumnToContents(0);  // as the view itself measures it
  EXPECT_GE(sized, installed->ListView1->columnWidth(0));
  QTreeWidgetItem* acme = Row(*installed->ListView1, "Acme Zip");
  ASSERT_NE(acme, nullptr);
  PointerAt(RowCentre(*installed->ListView1, acme), "click 1");
  ASSERT_TRUE(WaitFor([installed] { return installed->ListView2->topLevelItemCount() == 2; }));
  EXPECT_TRUE(installed->Command1->isEnabled());
  RightClickOpensTheUnitMenu(*installed->ListView2, "WS-01", "1@dbID", "installed-menu-" + Lang());

  // A double click on a unit shows it in the unit window.
  PointerAt(RowCentre(*installed->ListView2, Row(*installed->ListView2, "SRV-01")),
            "click --repeat 2 1");
  EXPECT_TRUE(WaitFor([f] { return f->HostedFormName() == "frmHardware"; })) << f->HostedFormName();
  f->EndApplication();
}

// The licence register: a right click on an agreement loads it and opens the main window's
// licence list menu; a right click in its notes opens the main window's edit menu.
TEST_P(software_screen, RightClicksInTheLicenceRegister) {
  manager::MDIForm1* f = Open();
  zv::zvButton* section = f->Button("zvBNav(4)");
  ASSERT_NE(section, nullptr);
  PointerAt(section->mapToGlobal(section->rect().center()), "click 1");
  ASSERT_TRUE(WaitFor([f] { return f->HostedFormName() == "frmLicense"; })) << f->HostedFormName();
  auto* license = dynamic_cast<manager::frmLicense*>(forms_.Get("frmLicense"));
  ASSERT_NE(license, nullptr);
  QTreeWidgetItem* zip = Row(*license->ListView1, "Zip Site");
  ASSERT_NE(zip, nullptr);
  PointerAt(RowCentre(*license->ListView1, zip), "click 3");
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  QAction* listMenu = f->Menu("mnu(12)");
  ASSERT_NE(listMenu, nullptr);
  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown, listMenu->menu()) << Texts(*shown);
  EXPECT_EQ(Texts(*shown), strings::LoadResString(strings::kManager, 1203) + "|");
  EXPECT_EQ(license->CurrentGUID().value_or(""), "{L-2}") << "the row clicked is the one loaded";
  Shot("license-menu-" + Lang());
  testsupport::RunTool("xdotool key Escape");
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));

  QTextEdit* notes = license->RichTextBox1;
  EXPECT_EQ(notes->toPlainText().toStdString(), "Keys in the safe");
  PointerAt(notes->viewport()->mapToGlobal(QPoint(20, 10)), "click 3");
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  QAction* edit = f->Menu("cMenuTop");
  ASSERT_NE(edit, nullptr);
  shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown, edit->menu()) << "another menu: " << Texts(*shown);
  Shot("license-notes-menu-" + Lang());
  testsupport::RunTool("xdotool key Escape");
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  f->EndApplication();
}

INSTANTIATE_TEST_SUITE_P(Languages, software_screen, testsupport::BothLanguages(),
                         testsupport::LanguageName);

}  // namespace
