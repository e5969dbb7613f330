#pragma once
// The windows that show menus: a bar strip on a form, and pop-up windows of the class
// "#32768" (frameless Qt pop-ups without a drop shadow) that run the menu loop: mouse,
// arrows, Enter, Esc and mnemonics (the item's "&" letter, else WM_MENUCHAR). From the
// keyboard, Alt with an access letter opens that bar menu, and Alt alone or F10 selects the bar,
// where the arrows move, Enter or Down opens and Esc leaves. The form's window (the owner) gets the
// loop, init, select, measure, draw and command messages; a pop-up window gets its create,
// 0x01E2, frame, erase, position, show and destroy messages, so whoever subclasses it may
// paint its frame. Owner-drawn items are drawn by the owner into the window's surface; other
// items get a plain classic look.

#include <QImage>
#include <QPointer>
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
  // The bar selected from the keyboard (Alt or F10), no menu open.
  bool BarSelected() const { return barSelected_; }
  int HotItem() const { return hot_; }
  int OpenItemPosition() const { return open_; }
  // The selected item of the innermost open pop-up; -1 for none.
  int SelectedItem() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Alt, Alt+letter and F10 pressed anywhere in the strip's window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class MenuLoop;
  void SelectBar(int position);
  void LeaveBar();
  // Opens the item's menu from the keyboard: its first item selected.
  void OpenFromKeyboard(int position);
  // The bar item whose access letter is ch; -1 for none.
  int BarMnemonic(int ch) const;
  void PaintItems();
  int ItemAt(QPoint point) const;
  void RecordRects();
  HWND owner_;
  std::vector<QRect> rects_;
  QImage image_;
  int hot_ = -1;
  int open_ = -1;
  bool barSelected_ = false;
  bool altAlone_ = false;  // Alt is down and no other key came since
  QPointer<QWidget> focusBefore_;
  std::unique_ptr<MenuLoop> loop_;
};

// How many pop-up windows are alive now, for leak tests.
int LivePopupWindowCount();

}  // namespace menu
