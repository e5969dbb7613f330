/*
 * Pixels come from one grab path: a single pixel is a 1x1 grab, and a test image, when set, takes
 * the place of the X11 root window. A grab covers one screen only, the one holding the area's top
 * left corner or else the primary one. What that screen doesn't cover stays black in the result.
 */
#include "platform/screen/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace screen {

namespace {

// Borrowed, so the image must stay alive until another pointer or null replaces it.
const QImage* g_testScreen = nullptr;

}  // namespace

void SetTestScreen(const QImage* image) {
  g_testScreen = image;
}

bool CanGrab() {
  return g_testScreen || QGuiApplication::platformName() == QLatin1String("xcb");
}

std::optional<QImage> Grab(const QRect& area) {
  if (g_testScreen) {
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), *g_testScreen, area);
    return out;
  }
  if (!CanGrab()) return std::nullopt;
  QScreen* screen = QGuiApplication::screenAt(area.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  const QRect geometry = screen->geometry();
  QImage out(area.size(), QImage::Format_RGB32);
  out.fill(Qt::black);
  const QRect inside = area.intersected(geometry);
  if (!inside.isEmpty()) {
    // Window 0 is the root window: what the screen shows, other programs included.
    const QPixmap shot = screen->grabWindow(0, inside.x() - geometry.x(), inside.y() - geometry.y(),
                                            inside.width(), inside.height());
    if (shot.isNull()) return std::nullopt;
    QPainter p(&out);
    // Shifts the shot to its place in the result: for a screen starting at x 0, an area from x -5
    // is drawn from column 5, leaving five black columns.
    p.drawPixmap(inside.topLeft() - area.topLeft(), shot);
  }
  return out;
}

std::optional<gdi::ColorRef> Pixel(QPoint at) {
  const auto one = Grab(QRect(at, QSize(1, 1)));
  if (!one) return std::nullopt;
  const QRgb c = one->pixel(0, 0);
  return gdi::Rgb(qRed(c), qGreen(c), qBlue(c));
}

QPoint CursorPos() {
  return QCursor::pos();
}

QRect WorkArea(QPoint at) {
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace screen
