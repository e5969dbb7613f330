/*
 * Numbers widgets on first request and keeps a map in each direction in one static record. The
 * maps have no lock, and entries leave both when the widget is destroyed.
 */
#include "platform/ctlhost/Window.h"

#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace ctlhost {

namespace {

struct Handles {
  QHash<QWidget*, long> byWidget;
  QHash<long, QPointer<QWidget>> byHandle;
  long next = 0x10010;
  std::function<long()> underCursor;
};

Handles& H() {
  static Handles handles;
  return handles;
}

}  // namespace

long WindowHandle(QWidget* widget) {
  if (!widget) return 0;
  Handles& h = H();
  auto it = h.byWidget.find(widget);
  if (it != h.byWidget.end()) return it.value();
  const long handle = h.next;
  // Widgets and reserved windows share this counter, so their numbers cannot collide: 0x10010,
  // then 0x10014.
  h.next += 4;
  h.byWidget.insert(widget, handle);
  h.byHandle.insert(handle, widget);
  // By now the pointer serves just as a key. Without the removal, a new widget at the same address
  // would inherit the old number.
  QObject::connect(widget, &QObject::destroyed, [widget, handle] {
    H().byWidget.remove(widget);
    H().byHandle.remove(handle);
  });
  return handle;
}

QWidget* WidgetOfHandle(long handle) {
  auto it = H().byHandle.find(handle);
  return it == H().byHandle.end() ? nullptr : it.value().data();
}

long ReserveWindowHandle() {
  const long handle = H().next;
  H().next += 4;
  return handle;
}

long WindowUnderCursor() {
  if (H().underCursor) return H().underCursor();
  return WindowHandle(QApplication::widgetAt(QCursor::pos()));
}

void SetWindowUnderCursor(std::function<long()> lookup) {
  H().underCursor = std::move(lookup);
}

}  // namespace ctlhost
