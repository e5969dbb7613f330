#pragma once
// The popup window of a run: it keeps the back image that the picker draws into and turns its
// Qt events into the window messages that the picker's procedure answers.

#include <QImage>
#include <QWidget>

#include <set>

#include "platform/gdi/Gdi.h"

namespace colorpicker {

class cColorPicker;

class PickerPopup : public QWidget {
 public:
  PickerPopup(cColorPicker* picker, QWidget* owner, bool dialogFrame);
  ~PickerPopup() override;

  gdi::HDC dc() const { return dc_; }
  QImage& image() { return back_; }
  void Resize(int width, int height);
  // The width of the window's frame around the client area: drawing and hit-testing happen in
  // client coordinates, which start this far in from the window's corner.
  int inset() const { return inset_; }
  QPoint ClientToGlobal(QPoint client) const;

  // The two message lists and the routing of one message through them.
  std::set<int> before;
  std::set<int> after;
  long Route(int message, long wParam, long lParam);
  // The close message: the window's own procedure destroys it.
  void PostClose();
  // Destroyed from the picker or from outside: sends the destroy message once.
  void Destroy();
  bool destroyed() const { return destroyed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  long DefaultProcedure(int message, long wParam, long lParam);

  cColorPicker* picker_;
  QImage back_;
  gdi::HDC dc_ = 0;
  int inset_ = 0;
  bool destroyed_ = false;
  bool closePosted_ = false;
};

}  // namespace colorpicker
