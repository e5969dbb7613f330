// The report windows of the wired main window on an X display of their own: each opened as a
// person opens it, then a real right click with the pointer on a row of its list. The main
// window's unit menu must come up, bound to the row under the pointer, in both languages.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <string>

#include "common/db/DbState.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "common/ui/QtKeyedViews.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/MDIForm1.h"
#include "manager/main/MainWiring.h"
#include "manager/main/StartupChecks.h"
#include "manager/trees/NavigationTree.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/MainWindowScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "uicontrols/AnimatedChart.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ClickAt;
using testsupport::PointerAt;
using testsupport::RowCentre;
using testsupport::WaitFor;

[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("1280x1024x24", "lt-reportclicks"));

class report_rightclick : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    const std::string path = NewDatabase();
    // Two units share a name and a serial number: the duplicate check lists both.
    const struct {
      const char* name;
      const char* serial;
    } units[] = {{"WS-ALPHA", "SN-1"}, {"WS-BETA", "SN-2"}, {"WS-ALPHA", "SN-1"}};
    for (std::size_t i = 0; i < std::size(units); ++i)
      dbtest::AddRows(path, "Tabell1",
                      {{{"uGUID", jet::Value::Text("{U-" + std::to_string(i) + "}")},
                        {"Datamaskinnavn", jet::Value::Text(units[i].name)},
                        {"UnitType", jet::Value::Text("PC")},
                        {"Serienummer", jet::Value::Text(units[i].serial)},
                        {"OS", jet::Value::Text(i < 2 ? "Windows XP Professional" : "Linux")},
                        {"RegSoftware", jet::Value::Text(";Acme Zip|1.0")},
                        {"SystemStatus", jet::Value::Long(1)},
                        {"ActiveState", jet::Value::Long(1)}}});
    testsupport::SetUserValue(testsupport::kManagerKey, "LastFile", path);
  }
  void TearDown() override {
    if (main_ != nullptr) main_->EndApplication();
    delete main_;
    wiring_.reset();
    db::Db().Release();
    db::Db() = db::DbState();
    MainWindowTest::TearDown();
  }

  manager::MDIForm1& Open() {
    main_ = NewMainWindow(forms_, &prompt_, &wiring_, [] {});
    wiring_->swCacheOn = true;  // the software query's program list comes from the cache
    main_->resize(1200, 900);
    main_->Show();
    main_->Load();
    testsupport::RunEventsFor(500);
    return *main_;
  }

  // A left click with the pointer on a node of the navigation tree's Report section.
  void OpenReportNode(const std::string& key) {
    main_->LoadtvwMenu("Report");
    QTreeWidget& menu = main_->MenuWidget();
    menu.expandAll();
    testsupport::RunEventsFor(200);
    QTreeWidgetItem* node = main_->MenuTree().Item(key);
    ASSERT_NE(node, nullptr) << key;
    menu.scrollToItem(node);
    testsupport::RunEventsFor(100);
    ClickAt(RowCentre(menu, node), 1);
    const char* form = key == "Report3"   ? "frmReport3"
                       : key == "Report4" ? "frmReport2"
                       : key == "Report2" ? "frmReport1"
                                          : "frmReport";
    ASSERT_TRUE(WaitFor([&] { return forms_.IsFormLoaded(form); })) << key;
  }

  // A right click with the pointer on the row; the popup that came up, and what it holds.
  QWidget* RightClick(QTreeWidget& list, QTreeWidgetItem* row, std::string* shown) {
    list.scrollToItem(row);
    testsupport::RunEventsFor(200);
    ClickAt(RowCentre(list, row), 3);
    WaitFor([] { return QApplication::activePopupWidget() != nullptr; });
    QWidget* popup = QApplication::activePopupWidget();
    if (auto* m = qobject_cast<QMenu*>(popup))
      for (QAction* a : m->actions()) *shown += a->text().toStdString() + " ";
    return popup;
  }

  void ExpectUnitMenu(QWidget* popup, const std::string& shown, const std::string& key,
                      const std::string& shot) {
    QAction* unit = main_->Menu("mnu(7)");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(popup, unit->menu()) << "came up instead: " << shown;
    EXPECT_EQ(unit->data().toString().toStdString(), key);
    // The unit menu speaks the program's language: its Ping item is string 904.
    EXPECT_NE(shown.find(strings::LoadResString(strings::kManager, 904)), std::string::npos)
        << shown;
    testsupport::RunTool("import -window root " +
                         (testsupport::ArtifactsDir() / (shot + "-" + Lang() + ".png")).string());
    if (popup != nullptr) popup->close();
    testsupport::RunEventsFor(100);
  }

  ui::ScriptedPrompt prompt_;
  std::unique_ptr<manager::MainWiring> wiring_;
  ctlhost::FormRegistry forms_;
  manager::MDIForm1* main_ = nullptr;
};

TEST_P(report_rightclick, SystemStateListOpensTheUnitMenuOfTheRowClicked) {
  Open();
  OpenReportNode("Report3");
  auto* list = forms::ControlAs<QTreeWidget>(*forms_.Get("frmReport3"), "ListView1");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 3);
  QTreeWidgetItem* row = list->topLevelItem(1);
  const std::string key = row->data(0, ui::kKeyRole).toString().toStdString();
  std::string shown;
  QWidget* popup = RightClick(*list, row, &shown);
  ExpectUnitMenu(popup, shown, key, "report3-unitmenu");
  // A click on the first column's header sorts by it, and a refresh keeps that order.
  const auto names = [list] {
    std::string out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      out += list->topLevelItem(i)->text(0).toStdString() + ";";
    return out;
  };
  const std::string filled = names();
  QHeaderView* header = list->header();
  ClickAt(header->viewport()->mapToGlobal(
              QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2)),
          1);
  ASSERT_TRUE(WaitFor([&] { return names() != filled; })) << filled;
  const std::string sorted = names();
  main_->RefreshIcons();
  EXPECT_EQ(names(), sorted);
}

TEST_P(report_rightclick, UnitQueryResultOpensTheUnitMenuOfTheRowClicked) {
  Open();
  OpenReportNode("Report1");
  ctlhost::Form* query = forms_.Get("frmReport");
  auto* getData = forms::ControlAs<QPushButton>(*query, "Command1");
  auto* list = forms::ControlAs<QTreeWidget>(*query, "ListView3");
  ASSERT_TRUE(getData && list);
  ClickAt(getData->mapToGlobal(getData->rect().center()), 1);
  ASSERT_TRUE(WaitFor([&] { return list->topLevelItemCount() == 3; }));
  QTreeWidgetItem* row = list->topLevelItem(2);
  const std::string key = row->data(0, ui::kKeyRole).toString().toStdString();
  std::string shown;
  QWidget* popup = RightClick(*list, row, &shown);
  ExpectUnitMenu(popup, shown, key, "report1-unitmenu");
}

TEST_P(report_rightclick, SoftwareQueryResultOpensTheUnitMenuOfTheRowClicked) {
  Open();
  OpenReportNode("Report4");
  ctlhost::Form* query = forms_.Get("frmReport2");
  auto* programs = forms::ControlAs<QTreeWidget>(*query, "ListView2");
  auto* getData = forms::ControlAs<QPushButton>(*query, "Command1");
  auto* list = forms::ControlAs<QTreeWidget>(*query, "ListView3");
  ASSERT_TRUE(programs && getData && list);
  ASSERT_EQ(programs->topLevelItemCount(), 1);
  programs->topLevelItem(0)->setCheckState(0, Qt::Checked);
  ClickAt(getData->mapToGlobal(getData->rect().center()), 1);
  ASSERT_TRUE(WaitFor([&] { return list->topLevelItemCount() == 3; }));
  QTreeWidgetItem* row = list->topLevelItem(1);
  const std::string key = row->data(0, ui::kKeyRole).toString().toStdString();
  std::string shown;
  QWidget* popup = RightClick(*list, row, &shown);
  ExpectUnitMenu(popup, shown, key, "report2-unitmenu");
}

TEST_P(report_rightclick, DuplicatePaneOpensTheUnitMenuOfTheNodeClicked) {
  Open();
  std::string none;
  main_->executeCommand(strings::LoadResString(strings::kManager, 1468), none);
  ASSERT_TRUE(forms_.IsFormLoaded("frmDuplicate"));
  auto* tree = forms::ControlAs<QTreeWidget>(*forms_.Get("frmDuplicate"), "TreeView2");
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(WaitFor([&] { return tree->isVisible() && tree->topLevelItemCount() == 2; }));
  QTreeWidgetItem* node = tree->topLevelItem(1);
  const std::string key = node->data(0, ui::kKeyRole).toString().toStdString();
  std::string shown;
  QWidget* popup = RightClick(*tree, node, &shown);
  ExpectUnitMenu(popup, shown, key, "duplicates-unitmenu");
}

// The operating-system chart as a person uses it: the pointer selects a bar and its information
// label shows; the chart's menu opens the legend; the label dragged away stays, a double click
// hides it, and "Auto Move Information" from the menu lets it follow the selection again.
TEST_P(report_rightclick, OperatingSystemChartByThePointerAndItsMenu) {
  Open();
  ASSERT_NO_FATAL_FAILURE(OpenReportNode("Report2"));
  auto* chart = dynamic_cast<zv::AnimatedChart*>(forms::Control(*forms_.Get("frmReport1"),
                                                                "ActiveChart1"));
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(WaitFor([&] { return chart->AnimationDone(); }));
  ASSERT_EQ(chart->BarTops().size(), 2u);  // Windows XP twice, Linux once
  const double bottom = chart->HeightTwips() - 825;
  const auto onBar = [&](int c) {
    const double x = 825 + chart->ColumnWidth() * (c + 0.5);
    const double y = (chart->BarTops()[c] + bottom) / 2;
    return chart->mapToGlobal(QPoint(static_cast<int>(x / 15), static_cast<int>(y / 15)));
  };
  ClickAt(onBar(0), 1);
  ASSERT_TRUE(WaitFor([&] { return chart->SelectedColumn() == 0; }));
  QLabel* info = chart->lblInfo();
  ASSERT_TRUE(WaitFor([&] { return info->isVisible(); }));
  EXPECT_NE(info->text().toStdString().find("Windows XP"), std::string::npos)
      << info->text().toStdString();

  // The chart's menu, by a right click on the surface, and one of its items by the pointer.
  // The menu runs its own loop until it closes: the item is picked from a timer inside it.
  const auto chooseFromMenu = [&](const std::string& caption, std::string* shown) {
    QMenu* seen = nullptr;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (m == nullptr || seen != nullptr || !m->isVisible()) return;
      seen = m;
      timer.stop();
      for (QAction* a : m->actions()) {
        if (!a->isVisible()) continue;
        *shown += a->text().toStdString() + "|";
      }
      for (QAction* a : m->actions()) {
        if (a->isVisible() && a->text().toStdString() == caption) {
          ClickAt(m->mapToGlobal(m->actionGeometry(a).center()), 1);
          return;
        }
      }
      m->close();
    });
    timer.start();
    ClickAt(chart->mapToGlobal(QPoint(8, 8)), 3);
    WaitFor([&] { return seen != nullptr && QApplication::activePopupWidget() == nullptr; });
    timer.stop();
    return seen;
  };
  std::string shown;
  EXPECT_EQ(chooseFromMenu("&Display Legend", &shown), chart->mnuMain());
  EXPECT_EQ(shown, "Save &As|&Copy||Selection &Information|Auto &Move Information|&Display Legend|");
  ASSERT_TRUE(WaitFor([&] { return chart->LegendVisible(); }));
  testsupport::RunTool("import -window root " +
                       (testsupport::ArtifactsDir() / ("oschart-legend-" + Lang() + ".png")).string());

  // The pointer left the bars for the menu: hot tracking took the selection away.
  EXPECT_EQ(chart->SelectedColumn(), -1);
  ClickAt(onBar(0), 1);
  ASSERT_TRUE(WaitFor([&] { return chart->SelectedColumn() == 0 && info->isVisible(); }));
  // The label dragged with the pointer stays where it was dropped.
  const QPoint grab = info->mapToGlobal(QPoint(6, 6));
  PointerAt(grab, "mousedown 1 mousemove " + std::to_string(grab.x() - 40) + " " +
                      std::to_string(grab.y() - 60) + " mouseup 1");
  ASSERT_TRUE(WaitFor([&] { return chart->InfoTag() == "Fix"; }));
  const QPoint dropped = info->pos();
  ClickAt(onBar(1), 1);
  ASSERT_TRUE(WaitFor([&] { return chart->SelectedColumn() == 1; }));
  EXPECT_EQ(info->pos(), dropped);
  // A double click hides it; the menu's "Auto Move Information" then places it again.
  const QPoint at = info->mapToGlobal(QPoint(6, 6));
  PointerAt(at, "click --repeat 2 --delay 80 1");
  ASSERT_TRUE(WaitFor([&] { return !info->isVisible(); }));
  EXPECT_EQ(chart->InfoTag(), "");
  shown.clear();
  EXPECT_EQ(chooseFromMenu("Auto &Move Information", &shown), chart->mnuMain());
  EXPECT_TRUE(chart->mnuAutoMoveInfo()->isChecked());
  EXPECT_EQ(chart->InfoTag(), "");
  ClickAt(onBar(0), 1);
  ASSERT_TRUE(WaitFor([&] { return chart->SelectedColumn() == 0 && info->isVisible(); }));
  EXPECT_NE(info->pos(), dropped);
  testsupport::RunTool("import -window root " +
                       (testsupport::ArtifactsDir() / ("oschart-info-" + Lang() + ".png")).string());
  // A click on the slider strip shuts the legend and gives the plot its width back.
  const double opened = chart->MarginRightTwips();
  QWidget* slider = chart->lblSlider();
  ClickAt(slider->mapToGlobal(slider->rect().center()), 1);
  ASSERT_TRUE(WaitFor([&] { return !chart->LegendVisible(); }));
  EXPECT_DOUBLE_EQ(chart->MarginRightTwips(), opened - chart->picLegend()->width() * 15);
  EXPECT_FALSE(chart->mnuViewLegend()->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Languages, report_rightclick, testsupport::BothLanguages(),
                         testsupport::LanguageName);

}  // namespace
