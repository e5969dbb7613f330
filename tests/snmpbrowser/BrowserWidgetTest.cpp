// The control's window offscreen: panes in pixels from the twips layout, the tree's nodes and
// images, and a screenshot after AddHost kept in build/test-artifacts.
#include <gtest/gtest.h>

#include <QFontDatabase>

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

// The panes draw the design font in pixels of 96 dpi (8.25 points are 11, Segoe UI's 9 are 12),
// as their twips are: a font in points would grow on a screen of more dots per inch.
TEST(BrowserWidget, ThePanesFontIsInPixelsOfNinetySixDpi) {
  snmpbrowser::SNMPBrowser control{false};
  snmpbrowser::SNMPBrowserWidget widget(control, nullptr);
  bool segoe = false;
  for (const QString& f : QFontDatabase::families()) segoe = segoe || f.toLower() == "segoe ui";
  for (QWidget* w : {static_cast<QWidget*>(widget.treeView()),
                     static_cast<QWidget*>(widget.listView())}) {
    EXPECT_EQ(w->font().family(), segoe ? QString("Segoe UI") : QString("MS Sans Serif"));
    EXPECT_EQ(w->font().pixelSize(), segoe ? 12 : 11);
  }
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

class PathChooser : public snmpbrowser::FileChooser {
 public:
  std::string ShowOpenDialog() override { return open; }
  std::string ShowSaveDialog() override { return {}; }
  std::string open;
};

// A tree file whose chain runs 200 000 levels deep is read into a cut tree that the window
// shows and frees; a file longer than the control reads adds nothing and tells why.
TEST(BrowserWidget, ADeepTreeFileIsCutAndTheWindowClosesWithoutCrashing) {
  testsupport::TempDir dir;
  std::string deep = "root|P|n0|K|n0|T||I|\r\n";
  for (int i = 1; i < 200000; ++i) {
    deep += "n" + std::to_string(i - 1) + "|P|n" + std::to_string(i) + "|K|n" + std::to_string(i) +
            "|T||I|\r\n";
  }
  testsupport::WriteFile(dir / "deep.zvb", deep);
  std::string huge = "root|P|h|K|h|T||I|\r\n";
  huge.resize(snmpbrowser::kMaxTreeTextBytes + 1, 'x');
  testsupport::WriteFile(dir / "huge.zvb", huge);

  snmpbrowser::SNMPBrowser control{false};
  auto* widget = new snmpbrowser::SNMPBrowserWidget(control, nullptr);
  PathChooser chooser;
  control.SetFileChooser(&chooser);
  widget->resize(600, 240);
  widget->show();
  chooser.open = (dir / "deep.zvb").string();
  std::string data;
  control.OpenFile(data);
  QApplication::processEvents();
  EXPECT_EQ(control.LastFileError(), 0);
  EXPECT_EQ(control.tree().size(), static_cast<std::size_t>(snmpbrowser::kMaxTreeDepth));
  const snmpbrowser::BrowserNode* last = control.tree().Find("n31");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->depth, snmpbrowser::kMaxTreeDepth);
  int shownDepth = 0;
  for (QTreeWidgetItem* item = widget->treeView()->topLevelItem(0); item;
       item = item->childCount() ? item->child(0) : nullptr) {
    ++shownDepth;
  }
  EXPECT_EQ(shownDepth, snmpbrowser::kMaxTreeDepth);
  // A node cannot be taken below the deepest one either.
  EXPECT_NE(control.tree().MoveNode("n1", "n31"), 0);

  snmpbrowser::SNMPBrowser other{false};
  other.SetFileChooser(&chooser);
  chooser.open = (dir / "huge.zvb").string();
  std::string none;
  other.OpenFile(none);
  EXPECT_EQ(other.LastFileError(), EFBIG);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(other.tree().size(), 0u);
  // The same text handed over (as a unit's stored tree is) adds nothing either.
  other.OpenFile(huge);
  EXPECT_EQ(other.tree().size(), 0u);

  control.Clear();
  control.OpenFile(deep);
  QApplication::processEvents();
  delete widget;
}

}  // namespace
