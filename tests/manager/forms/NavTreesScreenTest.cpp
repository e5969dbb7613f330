// The main window's recent-units and navigation trees after a load of a database with seven
// recent units in four states and two saved reports, grabbed per section in both languages;
// the PNGs land in the build folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "common/db/DbState.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/MainHomePage.h"
#include "manager/forms/frmHomePage.h"
#include "manager/main/StartupChecks.h"
#include "manager/trees/NavigationTree.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"
#include "uicontrols/zvButton.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// The key under the current user where Set puts the program's settings, and where the window's
// load finds them.
constexpr const char* kKey = "Software\\Zenvolta\\manager";

// Each test runs once per language against its own registry, services folder and database file.
// The settings and rows are written first, then the main window is made and loaded, since it reads
// them during Load.
class navtree_screen : public ::testing::TestWithParam<strings::Language> {
 protected:
  void SetUp() override {
    // Members are built before SetUp runs, so the registry variable already points into the
    // temporary directory. Closing here drops anything an earlier test may have left open.
    reg::CloseRegistry();
    strings::SetLanguageOverride(GetParam());
    Set("ProgFile", "X");
    EXPECT_EQ(registry::CreateRegKey("Software\\Zenvolta\\Updalink", reg::kHkeyCurrentUser), 0);
    // The date is worked out at run time, so the stored day is the day of the test run and not one
    // that grows old.
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\Updalink", "1",
                                    manager::FormatYmd(manager::Today()), reg::kRegSz),
              0);
  }
  void TearDown() override {
    db::Db().Release();
    db::Db() = db::DbState();
    reg::CloseRegistry();
    strings::SetLanguageOverride(std::nullopt);
  }
  // Creates the key on each call, which must also succeed when it is already there, since a test
  // sets several values under it.
  void Set(const char* name, const std::string& value) {
    EXPECT_EQ(registry::CreateRegKey(kKey, reg::kHkeyCurrentUser), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, kKey, name, value, reg::kRegSz), 0);
  }
  // The short language name goes into the picture names, so the two runs of a test do not
  // overwrite each other's files.
  std::string Lang() const { return GetParam() == strings::Language::kEnglish ? "en" : "nb"; }

  // Has to be declared before the two environment members, whose values are built from its path;
  // members are initialised in the order they are declared.
  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv services_{"ZENVOLTA_SERVICES_DIR", (dir_ / "services").c_str()};
  // Handed to the main window by reference, so it must outlive it. The tests delete the window
  // themselves before the fixture goes.
  ctlhost::FormRegistry forms_;
  ui::ScriptedPrompt prompt_;
};

TEST_P(navtree_screen, SectionsAndSevenRecentUnits) {
  const std::string path = (dir_ / "Lumitax.mdb").string();
  dbtest::WriteFixture(path, 0);
  // Seven units: ok, warning, failure and inactive, of four types.
  const struct {
    const char* name;
    const char* type;
    // An inactive unit shows the inactive icon whatever its status: LAP-OFF has status 1 and is
    // still "portable-inactive". Status 3 and 4 both end up as a failure.
    long status, active;
  } units[] = {{"WS-OK", "PC", 1, 1},         {"SRV-WARN", "Server", 2, 1},
               {"PRN-FAIL", "Printer", 3, 1}, {"LAP-OFF", "Portable", 1, 0},
               {"WS-WARN", "PC", 2, 1},       {"SRV-OK", "Server", 1, 1},
               {"NET-FAIL", "Network", 4, 1}};
  std::string list;
  for (std::size_t i = 0; i < std::size(units); ++i) {
    // The rows are added one at a time in array order, so that reading them back by ID gives
    // keys[i] for units[i].
    dbtest::AddRows(path, "Tabell1",
                    {{{"uGUID", jet::Value::Text("{U-" + std::to_string(i) + "}")},
                      {"Datamaskinnavn", jet::Value::Text(units[i].name)},
                      {"UnitType", jet::Value::Text(units[i].type)},
                      {"SystemStatus", jet::Value::Long(units[i].status)},
                      {"ActiveState", jet::Value::Long(units[i].active)}}});
  }
  std::vector<std::string> keys;
  // Every row of the table goes into the list, so the fixture must bring no units of its own:
  // exactly seven are expected later.
  for (const dbtest::Row& r : dbtest::ReadRows(path, "SELECT ID FROM Tabell1 ORDER BY ID")) {
    // The bar goes between the IDs and not in front of the first, so IDs 1, 2 and 3 would give
    // "1|2|3".
    list += (list.empty() ? "" : "|") + r.at("ID").ToText();
    keys.push_back(r.at("ID").ToText() + "@dbID");
  }
  dbtest::AddRows(path, "Reports",
                  {{{"rGUID", jet::Value::Text("{R-A}")},
                    {"DisplayName", jet::Value::Text("All servers")},
                    {"Parameters", jet::Value::Text("1434|||||")}},
                   {{"rGUID", jet::Value::Text("{R-Z}")},
                    {"DisplayName", jet::Value::Text("Zone printers")},
                    {"Parameters", jet::Value::Text("1436|||||")}}});
  // Both settings must be stored before Load, which takes the database file and the recent units
  // from them.
  Set("LastFile", path);
  Set("RecentList", list);

  manager::MDIForm1::Options o;
  o.programPath = dir_ / "manager";
  o.prompt = &prompt_;
  // Ending the application does nothing here, so EndApplication below leaves the test process
  // running.
  o.exit = [] {};
  auto* f = new manager::MDIForm1(forms_, o);
  // A fixed size keeps the pictures comparable from one run to the next.
  f->resize(1280, 900);
  f->Show();
  f->Load();
  // Lets events run for a moment so that layout and painting are done before positions are read.
  QTest::qWait(50);
  // The load filled the recent list from the registry, in its order, with the state icons.
  QTreeWidget& recent = f->RecentWidget();
  ASSERT_EQ(recent.topLevelItemCount(), 7);
  // The first half of each name comes from the unit type and the second from its state. SRV-WARN,
  // a Server with status 2 that is active, gives "server-warning".
  const std::string images[] = {"workstation-ok",    "server-warning",      "printer-failure",
                                "portable-inactive", "workstation-warning", "server-ok",
                                "network-failure"};
  for (int i = 0; i < 7; ++i) {
    // Row i must be unit i, so this checks that the order of the stored list is kept as well as
    // its contents.
    EXPECT_EQ(trees::NodeKey(recent.topLevelItem(i)), keys[i]);
    EXPECT_EQ(recent.topLevelItem(i)->data(0, ui::kImageKeyRole).toString().toStdString(),
              images[i]);
  }
  QWidget* pane = forms::ControlAs<QWidget>(*f, "zvBfr1");
  ASSERT_TRUE(pane);
  for (const char* section : {"Hardware", "Software", "Report"}) {
    // The same menu tree is filled again for each section, so the picture has to be taken before
    // the next pass.
    f->LoadtvwMenu(section);
    QTest::qWait(20);
    const QImage shot = pane->grab().toImage();
    const std::string name = std::string("navtree_") + section + "_" + Lang() + ".png";
    ASSERT_TRUE(shot.save(QString::fromStdString((testsupport::BinaryDir() / name).string())));
    // The root's icon is drawn where its item stands.
    QTreeWidget& menu = f->MenuWidget();
    // The rectangle is invalid when the item is not visible in the view, so this fails if the tree
    // came up empty or hidden.
    const QRect r = menu.visualItemRect(menu.topLevelItem(0));
    ASSERT_TRUE(r.isValid()) << section;
    EXPECT_EQ(menu.topLevelItem(0)->text(0).toStdString(), "Homepage");
  }
  // The last pass of the loop left the Report section showing, so these are that section's
  // entries.
  EXPECT_EQ(f->MenuWidget().topLevelItem(0)->childCount(), 6);
  // A click in the recent list: the unit's node in the unit tree, the Hardware section back.
  const QRect third = recent.visualItemRect(recent.topLevelItem(2));
  // The click goes to the viewport because visualItemRect gives viewport coordinates. It takes the
  // same path as a user's click, with no handler called directly.
  QTest::mouseClick(recent.viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(trees::TreeTag(f->MenuWidget()), "Hardware");
  // The menu entry has taken over the key of the unit clicked, the third in the list.
  EXPECT_EQ(f->Menu("mnu(7)")->data().toString().toStdString(), keys[2]);
  ASSERT_TRUE(f->UnitTreeWidget().currentItem());
  EXPECT_EQ(trees::NodeKey(f->UnitTreeWidget().currentItem()), keys[2]);
  // The application is ended while the window still exists. TearDown releases the database only
  // after the window is deleted.
  f->EndApplication();
  delete f;
}

// The program's home page in the main window: hosted by the load, filled on its activation,
// and the event list's Delete takes the two rows selected out of Messages.
TEST_P(navtree_screen, HomePageHostedAndTheEventListDelete) {
  const std::string path = (dir_ / "Lumitax.mdb").string();
  dbtest::WriteFixture(path, 0);
  dbtest::AddRows(path, "Tabell1",
                  {{{"uGUID", jet::Value::Text("{U-1}")},
                    {"Datamaskinnavn", jet::Value::Text("WS-1")},
                    {"UnitType", jet::Value::Text("PC")},
                    {"Datoversjon", jet::Value::Text("1/1/2100")}}});
  // The day is picked by the first letter: "first" becomes 1/3/2024, "second" 1/2/2024 and "third"
  // 1/1/2024. That makes "first" the newest.
  for (const char* h : {"first", "second", "third"})
    dbtest::AddRows(path, "Messages",
                    {{{"Date", jet::Value::Text(std::string("1/") +
                                                (h[0] == 'f'   ? "3"
                                                 : h[0] == 's' ? "2"
                                                               : "1") +
                                                "/2024")},
                      {"Level", jet::Value::Text("Info")},
                      {"Header", jet::Value::Text(h)}}});
  Set("LastFile", path);
  manager::MDIForm1::Options o;
  o.programPath = dir_ / "manager";
  o.prompt = &prompt_;
  o.exit = [] {};
  auto* f = new manager::MDIForm1(forms_, o);
  // The page has to be registered before Load, which hosts it, and after the window is made,
  // because it is given a reference to it.
  manager::RegisterMainHomePage(forms_, *f);
  f->resize(1280, 900);
  f->Show();
  f->Load();
  QTest::qWait(50);
  // The cast gives null both when no such form is registered and when it is of another type, so
  // one check covers both.
  auto* page = dynamic_cast<manager::frmHomePage*>(forms_.Get("frmHomePage"));
  ASSERT_TRUE(page);
  EXPECT_EQ(f->ChildFormName(commands::Holder::kMiddle), "frmHomePage");
  ASSERT_EQ(page->ListView1->topLevelItemCount(), 3);
  EXPECT_EQ(page->Label2[1]->text().toStdString(), "1");
  // Newest first: first, second, third; the first two go.
  page->ListView1->topLevelItem(0)->setSelected(true);
  page->ListView1->topLevelItem(1)->setSelected(true);
  // Index 0 is the Delete entry. It acts on the rows selected in the page's list, not on a row
  // passed to it.
  f->mnuEventList_Click(0);
  // The table is read from the file itself, so the test sees that the rows are gone from the
  // database as well as from the list.
  const auto rows = dbtest::ReadRows(path, "SELECT Header FROM Messages");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("Header").ToText(), "third");
  ASSERT_EQ(page->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(page->ListView1->topLevelItem(0)->text(1).toStdString(), "third");
  f->EndApplication();
  delete f;
}

// The tests of this fixture run only through this line, once with each language as GetParam().
INSTANTIATE_TEST_SUITE_P(Languages, navtree_screen,
                         ::testing::Values(strings::Language::kEnglish,
                                           strings::Language::kNorwegian));

}  // namespace
