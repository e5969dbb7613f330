// The menu control on a real X display of its own: a test form's File menu opened with a
// click from xdotool, the screen taken with ImageMagick's import.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>
#include <string>

#include "hookmenu/zvMenuControl.h"
#include "platform/menu/MenuWindows.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace winmsg;
using zv::zvMenuControl;

[[maybe_unused]] testing::Environment* const kXvfb =
    testing::AddGlobalTestEnvironment(new testsupport::XvfbEnvironment("800x600x24", "lt-menu"));

void Click(QPoint global) {
  testsupport::RunTool("xdotool mousemove " + std::to_string(global.x()) + " " + std::to_string(global.y()) +
        " click 1");
  testsupport::RunEventsFor(300);
}

QImage Shot(const std::string& name) {
  const fs::path path = testsupport::ArtifactsDir() / ("menu-" + name + ".png");
  testsupport::RunTool("import -window root " + path.string());
  return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
}

ctlhost::Picture Icon(QRgb colour) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(0);
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 14; ++x) image.setPixel(x, y, colour);
  return ctlhost::StdPicture::FromImage(image, ctlhost::StdPicture::kIcon);
}

// A top-level form with a bar strip over its content, its menus from menu controls.
struct ScreenForm {
  QWidget widget;
  HWND hwnd = 0;
  menu::FormMenus menus;
  menu::MenuBarStrip* strip = nullptr;
  ScreenForm(int x, int y) {
    widget.setGeometry(x, y, 360, 260);
    auto* layout = new QVBoxLayout(&widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    hwnd = BindWidget(&widget, "ThunderRT6FormDC");
    menu::MenuControl& file = menus.Add("mnuFile", "&File");
    menus.Add("mnuOpen", "&Open...\tCtrl+O", &file);
    menus.Add("mnuSave", "&Save\tCtrl+S", &file);
    menus.Add("mnuSep", "-", &file);
    menus.Add("mnuCheck", "&Word wrap", &file).SetChecked(true);
    menu::MenuControl& recent = menus.Add("mnuRecent", "&Recent files", &file);
    menus.Add("mnuMru", "&1 inventory.dat", &recent, 0);
    menus.Add("mnuMru", "&2 network.dat", &recent, 1);
    menus.Add("mnuExit", "E&xit", &file);
    menu::MenuControl& edit = menus.Add("mnuEdit", "&Edit");
    menus.Add("mnuUndo", "&Undo\tCtrl+Z", &edit);
    menus.Attach(hwnd);
    strip = new menu::MenuBarStrip(hwnd, &widget);
    layout->addWidget(strip);
    layout->addStretch();
    widget.show();
    testsupport::RunEventsFor(300);
    strip->Relayout();
  }
};

TEST(menu_screen, FileOpensWithItsFrameIconsAndShadowAndAnotherMenuStaysPlain) {
  testsupport::RunTool("xsetroot -solid '#3A6EA5'");
  ScreenForm form(60, 60);
  auto control = zvMenuControl::Create();
  control->InitProperties(form.hwnd);
  control->SetBitmap(*form.menus.Find("mnuOpen"), Icon(0xFF2060C0));
  control->SetBitmap(*form.menus.Find("mnuExit"), Icon(0xFFC02020));
  form.strip->Relayout();
  testsupport::RunEventsFor(200);
  const QRect item = form.strip->ItemRect(0);
  const QPoint itemTopLeft = form.strip->mapToGlobal(item.topLeft());
  const int itemBottom = itemTopLeft.y() + item.height();
  const QImage before = Shot("before");
  Click(form.strip->mapToGlobal(item.center()));
  ASSERT_TRUE(form.strip->InMenuLoop());
  ASSERT_EQ(form.strip->OpenPopups().size(), 1u);
  const HWND popup = form.strip->OpenPopups()[0];
  EXPECT_EQ(control->PopupWindows(), std::vector<HWND>{popup});
  Rect wr;
  GetWindowRect(popup, &wr);
  // The pop-up's top at the bar item's bottom - 1, its left at the item's.
  EXPECT_EQ(wr.top, itemBottom - 1);
  EXPECT_EQ(wr.left, itemTopLeft.x());
  const QImage open = Shot("file-open");
  ASSERT_FALSE(open.isNull());
  auto px = [&](int x, int y) { return QColor(open.pixel(x, y)); };
  const QColor border(0x80, 0x80, 0x80);
  const QColor column(0xDB, 0xD8, 0xD1);
  const int W = wr.right - wr.left, Hh = wr.bottom - wr.top, F = 3;
  const int limit = W - 2 * F + 1, Hb = Hh - 2 * F + 3;
  EXPECT_EQ(px(wr.left, wr.top + 20), border);
  EXPECT_EQ(px(wr.left + limit - 1, wr.top + 20), border);
  EXPECT_EQ(px(wr.left + 20, wr.top + Hb - 1), border);
  // The opening across the bar item: the top border gives way to the icon column colour.
  EXPECT_EQ(px(wr.left + 2, wr.top), column);
  EXPECT_EQ(px(wr.left + item.width() - 3, wr.top), column);
  EXPECT_EQ(px(wr.left + limit - 3, wr.top), border);
  // The icon column and the first item's icon.
  EXPECT_EQ(px(wr.left + 3, wr.top + Hb - 5), column);
  bool blue = false;
  for (int y = wr.top + 2; y < wr.top + 30 && !blue; ++y)
    for (int x = wr.left + 2; x < wr.left + 30 && !blue; ++x)
      blue = px(x, y) == QColor(0x20, 0x60, 0xC0);
  EXPECT_TRUE(blue);
  // The shadow darkens what was behind: the right one full weight, 64.
  const int sx = wr.left + limit, sy = wr.top + 40;
  const QColor behind(before.pixel(sx, sy));
  const auto shade = [](int c, int w) {
    return static_cast<int>(std::nearbyint((255 - w) * c / 255.0));
  };
  EXPECT_NEAR(px(sx, sy).red(), shade(behind.red(), 64), 1);
  EXPECT_NEAR(px(sx, sy).blue(), shade(behind.blue(), 64), 1);
  // Esc ends the loop; the window is given back and its frame image goes.
  testsupport::RunTool("xdotool key Escape");
  testsupport::RunEventsFor(300);
  EXPECT_FALSE(form.strip->InMenuLoop());
  EXPECT_TRUE(control->PopupWindows().empty());
  EXPECT_FALSE(control->HasFrameImage(popup));

  // Another window's menu, outside the control's loop: the platform's plain look.
  ScreenForm other(460, 60);
  const QRect otherItem = other.strip->ItemRect(0);
  Click(other.strip->mapToGlobal(otherItem.center()));
  ASSERT_EQ(other.strip->OpenPopups().size(), 1u);
  const HWND plain = other.strip->OpenPopups()[0];
  EXPECT_TRUE(control->PopupWindows().empty());
  Rect pr;
  GetWindowRect(plain, &pr);
  const QImage shot = Shot("other-plain");
  EXPECT_NE(QColor(shot.pixel(pr.left + 1, pr.top + 10)), border);
  EXPECT_NE(QColor(shot.pixel(pr.left + 6, pr.top + 10)), column);
  testsupport::RunTool("xdotool key Escape");
  testsupport::RunEventsFor(200);
}

}  // namespace
