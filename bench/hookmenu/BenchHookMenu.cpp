// The menu control's pop-up: a 30-item menu with icons and a submenu from the click to its
// finished paint, and a hover move from one item to the next, beside a QMenu of the same items.
// Run under Xvfb (xvfb-run -a) for the figures of a real display; offscreen otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>

#include "hookmenu/zvMenuControl.h"
#include "platform/menu/MenuWindows.h"

namespace {

// Times two menus of 30 items each in the same Qt event loop, one opened by a MenuBarStrip over a
// FormMenus model and one a plain QMenu. The pop-up cases time the opening together with the
// processEvents that follows it, and close the menu with the clock stopped. The hover cases open
// the menu once and time one synthetic mouse move per iteration, alternating between items 1 and
// 2. BenchForm does the set-up for both cases of the menu control, and Square gives both sides the
// same icon.
constexpr int kItems = 30;

QImage Square(QRgb colour) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// A form whose File menu holds 30 items, every third with an icon, the tenth a submenu.
struct BenchForm {
  QWidget widget;
  // Must stay below widget: members are built in declaration order, and this one takes the address
  // of the finished widget.
  winmsg::HWND hwnd = winmsg::BindWidget(&widget, "ThunderRT6FormDC");
  menu::FormMenus menus;
  menu::MenuBarStrip* strip = nullptr;
  std::shared_ptr<zv::zvMenuControl> control = zv::zvMenuControl::Create();
  BenchForm() {
    widget.setGeometry(20, 20, 400, 300);
    auto* layout = new QVBoxLayout(&widget);
    menu::MenuControl& file = menus.Add("mnuFile", "&File");
    for (int i = 0; i < kItems; ++i) {
      menu::MenuControl& item = menus.Add(
          "mnuItem", "Item &" + std::to_string(i) + "\tCtrl+" + std::to_string(i), &file, i);
      // Index 9 is the tenth item; passing it as the parent hangs the entry beneath it.
      if (i == 9) menus.Add("mnuSub", "Sub item", &item);
    }
    menus.Attach(hwnd);
    strip = new menu::MenuBarStrip(hwnd, &widget);
    layout->addWidget(strip);
    layout->addStretch();
    widget.show();
    control->InitProperties(hwnd);
    // Indices 0, 3, 6 up to 27 get a bitmap, ten in all, looked up by the name and index they were
    // added with.
    for (int i = 0; i < kItems; i += 3)
      control->SetBitmap(*menus.Find("mnuItem", i),
                         ctlhost::StdPicture::FromImage(Square(0xFF2060C0)));
    // Works off the form's own show and paint events here, so that the first timed iteration does
    // not pay for them.
    QApplication::processEvents();
  }
};

void Escape() {
  if (QWidget* popup = QApplication::activePopupWidget()) {
    // sendEvent runs the handler before it returns and takes no ownership, so the event can live
    // on the stack.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup, &esc);
  }
  QApplication::processEvents();
}

// The event carries the point in both systems, the pop-up's own and the screen's; with no button
// held it counts as a hover, not a drag.
void Hover(QWidget* popup, QPoint global) {
  QMouseEvent move(QEvent::MouseMove, popup->mapFromGlobal(global), global, Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(popup, &move);
}

void BM_MenuControlPopupToPaint(benchmark::State& state) {
  BenchForm form;
  for (auto _ : state) {
    form.strip->OpenItem(0);
    QApplication::processEvents();
    state.PauseTiming();
    Escape();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MenuControlPopupToPaint)->Unit(benchmark::kMillisecond);

void BM_QMenuPopupToPaint(benchmark::State& state) {
  QWidget owner;
  owner.show();
  QMenu menu(&owner);
  const QIcon icon(QPixmap::fromImage(Square(0xFF2060C0)));
  for (int i = 0; i < kItems; ++i) {
    // arg replaces both %1 marks: 4 gives "Item &4", a tab, then "Ctrl+4".
    const QString text = QString("Item &%1\tCtrl+%1").arg(i);
    if (i == 9) {
      menu.addMenu(text)->addAction("Sub item");
    } else {
      QAction* a = menu.addAction(text);
      if (i % 3 == 0) a->setIcon(icon);
    }
  }
  for (auto _ : state) {
    // popup returns at once, unlike exec, so the painting is left to processEvents.
    menu.popup(QPoint(20, 40));
    QApplication::processEvents();
    state.PauseTiming();
    menu.hide();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_QMenuPopupToPaint)->Unit(benchmark::kMillisecond);

void BM_MenuControlHoverMove(benchmark::State& state) {
  BenchForm form;
  form.strip->OpenItem(0);
  QApplication::processEvents();
  QWidget* popup = QApplication::activePopupWidget();
  const menu::HMENU file = menu::GetSubMenu(menu::GetMenu(form.hwnd), 0);
  int i = 0;
  for (auto _ : state) {
    // i++ % 2 gives 0, 1, 0, 1, so the target changes with each move and the highlight has to
    // change too.
    winmsg::Rect r;
    // Items 1 and 2: neither opens the submenu.
    menu::GetMenuItemRect(form.hwnd, file, static_cast<winmsg::UINT>(1 + i++ % 2), &r);
    if (popup) Hover(popup, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    QApplication::processEvents();
  }
  Escape();
}
BENCHMARK(BM_MenuControlHoverMove)->Unit(benchmark::kMillisecond);

void BM_QMenuHoverMove(benchmark::State& state) {
  QWidget owner;
  owner.show();
  QMenu menu(&owner);
  const QIcon icon(QPixmap::fromImage(Square(0xFF2060C0)));
  for (int i = 0; i < kItems; ++i) {
    QAction* a = menu.addAction(QString("Item &%1\tCtrl+%1").arg(i));
    if (i % 3 == 0) a->setIcon(icon);
  }
  menu.popup(QPoint(20, 40));
  QApplication::processEvents();
  int i = 0;
  for (auto _ : state) {
    // actionGeometry answers in the menu's coordinates, hence the mapToGlobal before Hover.
    const QRect r = menu.actionGeometry(menu.actions()[1 + i++ % 2]);
    Hover(&menu, menu.mapToGlobal(r.center()));
    QApplication::processEvents();
  }
  menu.hide();
}
BENCHMARK(BM_QMenuHoverMove)->Unit(benchmark::kMillisecond);

}  // namespace
