// The control's window offscreen: panes in pixels from the twips layout, the tree's nodes and
// images, and a screenshot after AddHost kept in build/test-artifacts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>

#include "snmpbrowser/SnmpRequests.h"
#include "snmpbrowser/SnmpSettings.h"
#include "snmpbrowser/control/SNMPBrowser.h"
#include "snmpbrowser/widget/NodeImages.h"
#include "snmpbrowser/widget/SNMPBrowserWidget.h"
#include "tests/snmpbrowser/BrowserDouble.h"
#include "tests/snmpbrowser/SnmpdPeer.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(BrowserImages, SixtyImagesWithTheMaskTransparent) {
  for (int n = 1; n <= 60; ++n) {
    const QPixmap pm = snmpbrowser::NodeImage(std::to_string(n));
    ASSERT_FALSE(pm.isNull()) << n;
    EXPECT_EQ(pm.size(), QSize(16, 16));
  }
  EXPECT_TRUE(snmpbrowser::NodeImage("61").isNull());
  EXPECT_TRUE(snmpbrowser::NodeImage("nosuch").isNull());
  // The mask colour is see-through; the mark lies over the base in a composite.
  const QImage card = snmpbrowser::NodeImage("card").toImage();
  EXPECT_EQ(qAlpha(card.pixel(0, 0)), 0);
  const QImage fail = snmpbrowser::NodeImage("card-fail").toImage();
  EXPECT_EQ(fail.pixelColor(1, 8), card.pixelColor(1, 8));  // base kept
  EXPECT_GT(fail.pixelColor(15, 15).red(), 150);            // the red cross over it
  EXPECT_LT(fail.pixelColor(15, 15).green(), 80);
}

TEST(BrowserWidget, PanesTreeAndScreenshotAfterAddHost) {
  if (!snmptest::HaveProgram("snmpd")) GTEST_SKIP() << "snmpd not installed";
  testsupport::TempDir dir;
  snmptest::SnmpdConfig config;
  config.community = "public";
  config.sysObjectId = ".1.3.6.1.4.1.43.1.8.5";
  snmptest::SnmpdPeer peer(dir.path(), config);
  std::string error;
  ASSERT_TRUE(peer.Start(&error)) << error;
  const snmpbrowser::SnmpSettings saved = snmpbrowser::GetSnmpSettings();
  snmpbrowser::SnmpSettings s = saved;
  s.agentPort = peer.port();
  s.defaultWait = std::chrono::milliseconds(600);
  snmpbrowser::SetSnmpSettings(s);

  snmptest::BrowserDouble knowledge;
  snmpbrowser::SNMPBrowser control{false};
  auto* widget = new snmpbrowser::SNMPBrowserWidget(control, nullptr);
  widget->resize(600, 240);  // 9000 twips wide
  widget->show();
  QApplication::processEvents();
  EXPECT_EQ(widget->treePane()->width(), 600);  // no detail view: the tree alone
  control.SetDetailView(true);
  QApplication::processEvents();
  EXPECT_EQ(widget->treePane()->width(), 4475 / 15);
  EXPECT_EQ(widget->splitterBar()->x(), 4475 / 15);
  EXPECT_EQ(widget->listPane()->x(), 4475 / 15 + 50 / 15);
  EXPECT_EQ(widget->treeView()->pos(), QPoint(-2, -2));
  EXPECT_EQ(widget->listView()->viewMode(), QListView::ListMode);

  bool res = false;
  control.AddHost("127.0.0.1", "", res);
  ASSERT_TRUE(res);
  control.SelectNode("127.0.0.1Network");
  control.TreeClick();
  QApplication::processEvents();
  ASSERT_EQ(widget->treeView()->topLevelItemCount(), 1);
  QTreeWidgetItem* host = widget->treeView()->topLevelItem(0);
  EXPECT_EQ(host->text(0), "127.0.0.1 (lt-test-host)");
  EXPECT_TRUE(host->isExpanded());
  EXPECT_EQ(widget->listView()->count(),
            static_cast<int>(control.tree().Find("127.0.0.1Network")->children.size()));
  widget->treeView()->expandAll();
  QApplication::processEvents();

  const QImage shot = widget->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const auto folder = testsupport::BinaryDir() / "test-artifacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(shot.save(QString::fromStdString((folder / "snmpbrowser-addhost.png").string())));
  // The host's 3Com badge is drawn left in the first row.
  const QRect row = widget->treeView()->visualItemRect(host);
  const QPoint inTree = widget->treeView()->viewport()->mapTo(widget, row.topLeft());
  bool green = false;
  for (int x = inTree.x(); x < inTree.x() + 60 && !green; ++x) {
    const QColor c = shot.pixelColor(x, inTree.y() + row.height() / 2);
    green = c.green() > 100 && c.red() < 60 && c.blue() < 110;
  }
  EXPECT_TRUE(green);
  // A drag on the bar with the left button widens the tree; with the right one nothing moves.
  const auto drag = [&](Qt::MouseButtons buttons, int x) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 5),
                     widget->splitterBar()->mapToGlobal(QPointF(x, 5)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(widget->splitterBar(), &move);
  };
  drag(Qt::RightButton, 20);
  EXPECT_DOUBLE_EQ(control.layout().treeWidth, 4475);
  drag(Qt::LeftButton, 20);
  EXPECT_DOUBLE_EQ(control.layout().treeWidth, 4475 + 300);
  EXPECT_EQ(widget->treePane()->width(), (4475 + 300) / 15);

  // A found host is walked by a click on its row.
  control.Clear();
  knowledge.walks = 0;
  control.AddHostObject("127.0.0.1", "");
  QApplication::processEvents();
  QTreeWidgetItem* found = widget->treeView()->topLevelItem(0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->childCount(), 3);
  const QPoint at = widget->treeView()->visualItemRect(found).center();
  QMouseEvent release(QEvent::MouseButtonRelease, at,
                      widget->treeView()->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget->treeView()->viewport(), &release);
  EXPECT_EQ(knowledge.walks, 1);
  EXPECT_GT(found->childCount(), 3);
  EXPECT_TRUE(widget->treeView()->isEnabled());
  delete widget;
  snmpbrowser::SetSnmpSettings(saved);
}

}  // namespace
