#pragma once
// The windows that show menus: a bar strip on a form, and pop-up windows of the class
// "#32768" (frameless Qt pop-ups without a drop shadow) that run the menu loop: mouse,
// arrows, Enter, Esc and mnemonics through WM_MENUCHAR. The form's window (the owner) gets the
// loop, init, select, measure, draw and command messages; a pop-up window gets its create,
// 0x01E2, frame, erase, position, show and destroy messages, so whoever subclasses it may
// paint its frame. Owner-drawn items are drawn by the owner into the window's surface; other
// items get a plain classic look.

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/menu/Menu.h"

namespace menu {

class MenuLoop;

class MenuBarStrip : public QWidget {
 public:
  // owner: the form's window; its menu bar (GetMenu) is what the strip shows.
  MenuBarStrip(HWND owner, QWidget* parent);
  ~MenuBarStrip() override;

  HWND Owner() const { return owner_; }
  // Measures the items again (after DrawMenuBar).
  void Relayout();
  // The item's place in the strip; empty for no item.
  QRect ItemRect(int position) const;
  // Opens the item's pop-up as a click does; false when the item has none.
  bool OpenItem(int position);
  // The pop-up windows open now, outermost first.
  std::vector<HWND> OpenPopups() const;
  bool InMenuLoop() const;
  int HotItem() const { return hot_; }
  int OpenItemPosition() const { return open_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  friend class MenuLoop;
  void PaintItems();
  int ItemAt(QPoint point) const;
  void RecordRects();
  HWND owner_;
  std::vector<QRect> rects_;
  QImage image_;
  int hot_ = -1;
  int open_ = -1;
  std::unique_ptr<MenuLoop> loop_;
};

// How many pop-up windows are alive now, for leak tests.
int LivePopupWindowCount();

}  // namespace menu
