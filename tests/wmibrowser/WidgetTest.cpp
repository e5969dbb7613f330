// The control's panes in twips, its looks and stored properties, and its window offscreen:
// images, tree, lists, status pane, menu and screenshots (fixture and this PC) kept in
// build/test-artifacts.

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "platform/ctlhost/PropertyBag.h"
#include "tests/wmibrowser/WmiFixture.h"
#include "wmibrowser/WMIBrowser.h"
#include "wmibrowser/widget/WMIBrowserWidget.h"

namespace {

using wmibrowser::Module;

// The temperatures are tenths of a kelvin: 3482 is 348.2 K, about 75°C. The first zone lies
// between its passive 70°C and critical 90°C, the second at about 95°C is past the critical point,
// and the disk predicts no failure. The three status rows therefore show a warning, an error and
// an ok.
const std::string kProvider = std::string(wmitest::kThisPC) + R"([root\cimv2:Win32_Keyboard]
Caption = Standard keyboard
DeviceID : key = HID\\KBD
[root\cimv2:Win32_Processor]
Caption = CPU0
Name = Test CPU
CurrentClockSpeed : u32 = 2400
[root\WMI:MSAcpi_ThermalZoneTemperature]
CurrentTemperature : u32 = 3482
PassiveTripPoint : u32 = 3432
CriticalTripPoint : u32 = 3632
[root\WMI:MSAcpi_ThermalZoneTemperature]
CurrentTemperature : u32 = 3682
PassiveTripPoint : u32 = 3432
CriticalTripPoint : u32 = 3632
[root\WMI:MSStorageDriver_FailurePredictStatus]
InstanceName = IDE\Disk1
Active : b = true
PredictFailure : b = false
Reason : u32 = 0
)";

QString Q(const char* s) {
  return QString::fromUtf8(s);
}

// An ASSERT that fails here leaves only this helper; the calling test goes on.
void Save(QWidget* w, const std::string& name) {
  const QImage shot = w->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString::fromStdString((testsupport::ArtifactsDir() / name).string())));
}

class WidgetTest : public wmitest::WmiTest {};

TEST_F(WidgetTest, PanesInTwips) {
  wmibrowser::WMIBrowser control(9000, 6000);
  EXPECT_DOUBLE_EQ(control.layout().panes.treeWidth, 2975);
  EXPECT_DOUBLE_EQ(control.layout().panes.listWidth, 4475);
  EXPECT_DOUBLE_EQ(control.layout().statusHeight, 1500);
  // The same size as at construction still changes the list: it now takes what the tree and the 50
  // twips of the splitter leave, 5975 in place of 4475.
  control.Resize(9000, 6000);
  EXPECT_DOUBLE_EQ(control.layout().panes.listWidth, 9000 - 2975 - 50);
  control.SplitterMouseMove(2, 300);  // the right button: nothing
  EXPECT_DOUBLE_EQ(control.layout().panes.treeWidth, 2975);
  // The second argument is a distance, not a position: 2975 + 300 = 3275.
  control.SplitterMouseMove(1, 300);
  EXPECT_DOUBLE_EQ(control.layout().panes.treeWidth, 3275);
  EXPECT_DOUBLE_EQ(control.layout().panes.listWidth, 9000 - 3275 - 50);
  control.Resize(60, 400);  // too narrow: the widths stay
  EXPECT_DOUBLE_EQ(control.layout().panes.treeWidth, 3275);
  EXPECT_DOUBLE_EQ(control.layout().panes.listWidth, 9000 - 3275 - 50);
  // The height is still taken over when the widths are not: a quarter of 400 twips.
  EXPECT_DOUBLE_EQ(control.layout().statusHeight, 100);
}

TEST_F(WidgetTest, OneWindowFromTheFactory) {
  wmibrowser::WMIBrowser control;
  EXPECT_EQ(control.Widget(nullptr), nullptr);  // created without a window
  control.SetWidgetFactory(&wmibrowser::CreateWMIBrowserWidget);
  QWidget* widget = control.Widget(nullptr);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(control.Widget(nullptr), widget);
  // The control must notice that its window is gone. Clear then has to work without one, and the
  // next call to Widget makes a new one.
  delete widget;  // the control goes on without it
  control.Clear();
  EXPECT_EQ(control.Widget(nullptr) != nullptr, true);
  delete control.Widget(nullptr);
}

TEST_F(WidgetTest, LooksOfThePanes) {
  wmibrowser::WMIBrowser control;
  wmibrowser::WMIBrowserWidget widget(control, nullptr);
  EXPECT_EQ(widget.treePane()->frameShape(), QFrame::Panel);
  control.SetBorderStyle(0);
  EXPECT_EQ(control.BorderStyle(), 0);
  for (QFrame* pane : {widget.treePane(), widget.listPane(), widget.statusPane()}) {
    EXPECT_EQ(pane->frameShape(), QFrame::NoFrame);
  }
  // The splitter bar is outside the border style and keeps its box.
  EXPECT_EQ(widget.splitterBar()->frameShape(), QFrame::Box);
  control.SetBorderStyle(5);  // outside the enumeration: stored, not applied
  EXPECT_EQ(control.BorderStyle(), 0);
  EXPECT_EQ(control.storedBorderStyle(), 5);
  control.SetAppearance(0);
  EXPECT_EQ(control.Appearance(), 0);
  EXPECT_EQ(widget.treeView()->frameShadow(), QFrame::Plain);

  // Saved with Appearance 0, loaded unapplied; defaults are not written.
  ctlhost::PropertyBag bag;
  control.SetBorderStyle(1);
  control.WriteProperties(bag);
  // The border style was put back to 1 and the stray 5 is gone, so Appearance is the one value
  // that differs from its default.
  EXPECT_EQ(bag.Keys(), std::vector<std::string>{"Appearance"});
  wmibrowser::WMIBrowser loaded;
  loaded.ReadProperties(bag);
  EXPECT_EQ(loaded.storedAppearance(), 0);
  EXPECT_EQ(loaded.storedBorderStyle(), 1);
  // The getter tells the applied look and the stored getter tells the loaded one; until something
  // applies it, the two differ.
  EXPECT_EQ(loaded.Appearance(), 1);
}

// In pixels of 96 dpi (8.25 points are 11, 9 are 12), as the panes' twips are: a font in points
// would grow on a screen of more dots per inch while its boxes stay.
TEST_F(WidgetTest, TheDesignFontUnlessSegoeUIIsThere) {
  wmibrowser::WMIBrowser control;
  wmibrowser::WMIBrowserWidget widget(control, nullptr);
  bool segoe = false;
  for (const QString& f : QFontDatabase::families()) segoe = segoe || f.toLower() == "segoe ui";
  for (QWidget* w :
       {static_cast<QWidget*>(widget.treeView()), static_cast<QWidget*>(widget.listView()),
        static_cast<QWidget*>(widget.statusView())}) {
    EXPECT_EQ(w->font().family(), segoe ? Q("Segoe UI") : Q("MS Sans Serif"));
    // Qt gives -1 as the pixel size of a font that was set in points, so this also proves that the
    // size was set in pixels.
    EXPECT_EQ(w->font().pixelSize(), segoe ? 12 : 11);
  }
}

TEST_F(WidgetTest, FourteenImagesWithTheMaskTransparent) {
  wmibrowser::WMIBrowser control;
  wmibrowser::WMIBrowserWidget widget(control, nullptr);
  const ui::ImageList& images = widget.images();
  EXPECT_EQ(images.size(), 14u);
  for (const char* key :
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "ok", "warning", "error"}) {
    const QImage im = images.Image(key);
    ASSERT_FALSE(im.isNull()) << key;
    EXPECT_EQ(im.size(), QSize(16, 16)) << key;
    EXPECT_EQ(qAlpha(im.pixel(0, 15)), 0) << key;  // a corner of the mask colour
  }
  // The sample points lie inside the drawn marks: (3, 7) for ok and error, (7, 13) for warning.
  // The status pane is tested with the same points further down.
  const QColor ok = images.Image("ok").pixelColor(3, 7);
  EXPECT_GT(ok.green(), ok.red());
  const QColor error = images.Image("error").pixelColor(3, 7);
  EXPECT_GT(error.red(), 150);
  EXPECT_LT(error.green(), 80);
  const QColor warning = images.Image("warning").pixelColor(7, 13);
  EXPECT_GT(warning.red(), 200);
  EXPECT_GT(warning.green(), 150);
  EXPECT_LT(warning.blue(), 80);
  // A marked category keeps the category picture and adds the mark.
  EXPECT_EQ(images.Image("3").pixelColor(2, 6), images.Image("2").pixelColor(2, 6));
  EXPECT_NE(images.Image("3").pixelColor(11, 11), images.Image("2").pixelColor(11, 11));
}

TEST_F(WidgetTest, ConnectOnAFormWithTheFixture) {
  for (const auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    const bool english = language == strings::Language::kEnglish;
    strings::SetLanguageOverride(language);
    UseFixtureText(kProvider);
    // The module outlives each pass of the loop, so a host left by the English pass must not reach
    // the Norwegian one.
    Module().host.clear();
    wmibrowser::WMIBrowser control;
    // The widget holds on to the control and is deleted by hand at the end of the pass, before the
    // control leaves its scope.
    auto* widget = new wmibrowser::WMIBrowserWidget(control, nullptr);
    widget->resize(600, 400);  // 9000 x 6000 twips
    widget->show();
    QApplication::processEvents();
    control.SetHost("");
    control.Connect();
    QApplication::processEvents();

    QTreeWidget* tree = widget->treeView();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), english ? Q("Computer: 127.0.0.1") : Q("Datamaskin: 127.0.0.1"));
    EXPECT_TRUE(root->isExpanded());
    // The categories are a fixed set: all 44 nodes appear although the fixture has instances for
    // only a few classes.
    ASSERT_EQ(root->childCount(), 44);
    EXPECT_EQ(root->child(0)->text(0), Q("Battery"));
    EXPECT_EQ(root->child(1)->text(0), Q("Bios"));
    EXPECT_EQ(root->child(2)->text(0), Q("Bus"));
    EXPECT_EQ(root->child(3)->text(0), Q("Cache Memory"));
    EXPECT_EQ(root->child(43)->text(0), Q("Video Controller"));

    // The summary in the list, two columns of 2500 and 8000 twips.
    QTreeWidget* list = widget->listView();
    EXPECT_EQ(list->headerItem()->text(0), english ? Q("Unit") : Q("Enhet"));
    EXPECT_EQ(list->headerItem()->text(1), english ? Q("Value") : Q("Verdi"));
    // Whole pixels, cut off: 2500 / 15 is 166 and 8000 / 15 is 533.
    EXPECT_EQ(list->columnWidth(0), 2500 / 15);
    EXPECT_EQ(list->columnWidth(1), 8000 / 15);
    EXPECT_GT(list->topLevelItemCount(), 10);

    // The status pane: a quarter of the height along the bottom, the panes above it.
    EXPECT_TRUE(widget->statusPane()->isVisible());
    // 6000 twips of height give a status pane of 1500, which is 100 pixels from pixel 300 down.
    EXPECT_EQ(widget->statusPane()->height(), 100);
    EXPECT_EQ(widget->statusPane()->y(), 300);
    EXPECT_EQ(widget->treePane()->height(), 300);
    EXPECT_EQ(widget->treePane()->width(), 2975 / 15);
    EXPECT_EQ(widget->listPane()->width(), 5975 / 15);
    QTreeWidget* status = widget->statusView();
    ASSERT_EQ(status->topLevelItemCount(), 3);
    EXPECT_EQ(status->topLevelItem(0)->text(1),
              Q("Current: 75°C ,  PassivePoint: 70°C ,  CriticalPoint: 90°C"));
    // Draws the icon of a status row at 16 x 16 and reads one pixel, which tells the three
    // severities apart without comparing whole pictures.
    const auto iconColour = [&](int row, QPoint at) {
      return status->topLevelItem(row)->icon(0).pixmap(16, 16).toImage().pixelColor(at);
    };
    EXPECT_GT(iconColour(0, {7, 13}).green(), 150);                         // warning: yellow
    EXPECT_LT(iconColour(1, {3, 7}).green(), 80);                           // error: red
    EXPECT_GT(iconColour(2, {3, 7}).green(), iconColour(2, {3, 7}).red());  // ok: green
    Save(widget, english ? "wmibrowser-fixture.png" : "wmibrowser-fixture-nb.png");

    // The menu only with the root selected.
    control.core().SelectNode("Win32_Keyboard");
    // A right click counts by the node that is selected, not by the one under the pointer: the
    // same point opens the menu once the root is selected.
    widget->TreeMouseUp(Qt::RightButton, {5, 5});
    EXPECT_FALSE(widget->menu()->isVisible());
    control.core().SelectNode("127.0.0.1");
    widget->TreeMouseUp(Qt::LeftButton, {5, 5});
    EXPECT_FALSE(widget->menu()->isVisible());
    widget->TreeMouseUp(Qt::RightButton, {5, 5});
    EXPECT_TRUE(widget->menu()->isVisible());
    EXPECT_EQ(widget->refreshItem()->text(), english ? Q("&Refresh") : Q("&Oppdater"));
    widget->menu()->hide();

    // A click on a category in the window lists its instances.
    QTreeWidgetItem* keyboard = nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
      if (root->child(i)->text(0) == Q("Keyboard")) keyboard = root->child(i);
    }
    ASSERT_NE(keyboard, nullptr);
    // Emitting the view's signal takes the same road as a mouse click, without having to find the
    // item's place on the screen.
    emit tree->itemClicked(keyboard, 0);
    EXPECT_EQ(list->columnCount(), 1);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), Q("Standard keyboard"));
    // A double click on an instance row selects its node in the tree, and the list changes from
    // one column of instances to two columns of properties.
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    EXPECT_EQ(tree->currentItem()->text(0), Q("Standard keyboard"));
    EXPECT_EQ(list->columnCount(), 2);
    if (english) Save(widget, "wmibrowser-fixture-instance.png");

    control.Clear();
    EXPECT_FALSE(widget->statusPane()->isVisible());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    // Without the status pane the panes above it take the whole height of 400 pixels.
    EXPECT_EQ(widget->treePane()->height(), 400);
    delete widget;
  }
}

TEST_F(WidgetTest, ConnectOnAFormOnThisPC) {
  // No fixture is set here, so the values depend on the machine. The test therefore checks only
  // the fixed number of categories and that the summary has more than ten rows.
  Module().host.clear();
  wmibrowser::WMIBrowser control;
  auto* widget = new wmibrowser::WMIBrowserWidget(control, nullptr);
  widget->resize(750, 450);
  widget->show();
  control.SetHost("");
  control.Connect();
  QApplication::processEvents();
  ASSERT_EQ(widget->treeView()->topLevelItemCount(), 1);
  EXPECT_EQ(widget->treeView()->topLevelItem(0)->childCount(), 44);
  EXPECT_GT(widget->listView()->topLevelItemCount(), 10);
  Save(widget, "wmibrowser-thispc.png");
  delete widget;
}

// The control's own boxes, opened by their real roads: the connection error with the
// critical-error icon, a failed associator query with none; OK closes each.
TEST_F(WidgetTest, BoxesShowTheIconTheirRoadAsks) {
  struct Seen {
    QMessageBox::Icon icon;
    QString text, title;
  };
  std::vector<Seen> seen;
  QTimer answer;
  answer.setInterval(10);
  // A modal box blocks the call that opened it, but its own event loop still runs timers. The tick
  // finds the open box, notes its looks and presses OK, which lets Connect or ListAssociators
  // return.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Ticks that come before a box is up, or between two boxes, do nothing.
    if (!box || !box->isVisible()) return;
    seen.push_back({box->icon(), box->text(), box->windowTitle()});
    if (seen.size() == 1) Save(box, "wmibrowser-connect-error.png");
    box->button(QMessageBox::Ok)->click();
  });
  answer.start();

  UseFixtureText("@host pc19\n@missing root\\WMI\n");  // a host without root\WMI
  wmibrowser::WMIBrowser control;
  auto* widget = new wmibrowser::WMIBrowserWidget(control, nullptr);
  widget->show();
  control.SetHost("pc19");
  control.Connect();
  // Exactly one box for the failed connection, and below, the tree has stayed empty.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
  EXPECT_EQ(seen[0].text, Q("WMI Connect error -2147217394\r\nInvalid namespace "));
  EXPECT_EQ(seen[0].title, Q(""));
  EXPECT_EQ(widget->treeView()->topLevelItemCount(), 0);

  UseFixtureText(kProvider);
  // The same control connects after the failure, so an earlier error must not stop a later
  // attempt.
  control.SetHost("");
  control.Connect();
  ASSERT_EQ(widget->treeView()->topLevelItemCount(), 1);
  control.core().ListAssociators("Win32_Keyboard WHERE Caption", "A");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen[1].text, Q("-2147217385Invalid query "));
  delete widget;
}

}  // namespace
