/*
 * Places top-level windows by their outer frame and fits labels to their text. FitFrameTo turns
 * the wanted frame into a client rectangle with the margins known at that moment, then leaves a
 * FrameWatch on the window. The watch polls once the window is visible, repeats the placement when
 * the margins are no longer all zero, and removes itself.
 */
#include "common/ui/ScreenFit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMargins>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui {
namespace {

// A frame at 100,100 around a client area at 104,130 gives left 4 and top 30; all four are zero
// while no frame is known.
QMargins Margins(const QWidget& w) {
  const QRect frame = w.frameGeometry();
  const QRect client = w.geometry();
  return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                  frame.right() - client.right(), frame.bottom() - client.bottom());
}

void Apply(QWidget& w, const QRect& area) {
  const QMargins m = Margins(w);
  w.setGeometry(ClientForFrame(area, m.left(), m.top(), m.right(), m.bottom()));
}

// Places the window again once its frame's margins are known, then lets go. The window
// manager tells them some time after the window is shown, with no event of their own, so the
// watch looks every 50 ms, for at most 3 s from the showing.
class FrameWatch : public QObject {
 public:
  FrameWatch(QWidget& w, const QRect& area) : QObject(&w), window_(&w), area_(area) {
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    w.installEventFilter(this);
    // A window already on screen may send no further Show event, so polling starts here.
    if (w.isVisible()) Start();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show && !timer_.isActive()) Start();
    return false;
  }

 private:
  void Start() {
    looks_ = 0;
    timer_.start();
  }
  void Look() {
    // Sixty looks at 50 ms make the 3 s; after that the first placement stands, as for a window
    // that has no frame.
    if (!window_ || ++looks_ > 60) {
      Done();
      return;
    }
    if (Margins(*window_).isNull()) return;
    Apply(*window_, area_);
    Done();
  }
  void Done() {
    timer_.stop();
    if (window_) window_->removeEventFilter(this);
    // Deferred, because this runs inside the watch's own timer signal.
    deleteLater();
  }
  QPointer<QWidget> window_;
  QRect area_;
  QTimer timer_;
  int looks_ = 0;
};

}  // namespace

QRect ScreenArea(const QWidget& window) {
  QScreen* screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// An area of 1000 x 800 at 0,0 with margins 4, 30, 4, 4 gives 992 x 766 at 4,30. Oversized margins
// still leave a size of at least 1.
QRect ClientForFrame(const QRect& area, int left, int top, int right, int bottom) {
  return QRect(area.left() + left, area.top() + top, std::max(1, area.width() - left - right),
               std::max(1, area.height() - top - bottom));
}

void FitFrameTo(QWidget& window, const QRect& area) {
  if (area.isEmpty()) return;
  Apply(window, area);
  // One watch a window: a later placement replaces the one waiting.
  for (QObject* child : window.children()) {
    // FrameWatch has no Q_OBJECT, so qobject_cast cannot be used. Deleting at once would change
    // the child list being walked.
    if (auto* old = dynamic_cast<FrameWatch*>(child)) {
      window.removeEventFilter(old);
      old->deleteLater();
    }
  }
  new FrameWatch(window, area);
}

int FitLabelToText(QLabel& label) {
  if (QWidget* parent = label.parentWidget()) {
    const int room = parent->width() - label.x();
    if (room > 0 && label.width() > room) label.resize(room, label.height());
  }
  if (label.wordWrap()) {
    // The height taken by the label's frame and margins, added back to the text height measured
    // below.
    const int frame = label.height() - label.contentsRect().height();
    const QRect need = QFontMetrics(label.font())
                           .boundingRect(QRect(0, 0, label.contentsRect().width(), 100000),
                                         static_cast<int>(label.alignment()) | Qt::TextWordWrap,
                                         label.text());
    if (need.height() + frame > label.height()) label.resize(label.width(), need.height() + frame);
  }
  return label.y() + label.height();
}

}  // namespace ui
