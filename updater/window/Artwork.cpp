/*
 * Draws the updater's pictures in code, without image files: the small icons that mark a step and
 * the two decorative panels. MarkerIcon paints into a fresh image at each call, while ArtworkPanel
 * paints itself whenever Qt asks, choosing the picture by the kind given at construction.
 */
#include "updater/window/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/gdi/System.h"

namespace updalink {

QImage MarkerIcon(Marker marker) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (marker) {
    // The braces are needed: without them the later case labels would jump over the initialization
    // of hand, which C++ forbids.
    case Marker::kHand: {
      // A hand pointing right: the palm, the curled fingers and the long index finger.
      p.setPen(QColor(0, 0, 0));
      p.setBrush(QColor(255, 224, 176));
      QPainterPath hand;
      hand.moveTo(1, 6);
      hand.lineTo(6, 4);
      hand.lineTo(14, 4);
      hand.lineTo(14, 7);
      hand.lineTo(8, 7);
      hand.lineTo(9, 12);
      hand.lineTo(3, 12);
      hand.lineTo(1, 10);
      hand.closeSubpath();
      p.drawPath(hand);
      p.drawLine(6, 9, 9, 9);
      p.drawLine(6, 11, 9, 11);
      break;
    }
    case Marker::kCross:
      // The square caps reach about 2 pixels past the end points, so 3 to 12 still fits the
      // 16-pixel image.
      p.setPen(QPen(QColor(204, 0, 0), 3, Qt::SolidLine, Qt::SquareCap));
      p.drawLine(3, 3, 12, 12);
      p.drawLine(12, 3, 3, 12);
      break;
    case Marker::kTick:
      p.setPen(QPen(QColor(0, 153, 0), 3, Qt::SolidLine, Qt::SquareCap));
      p.drawLine(2, 8, 6, 12);
      p.drawLine(6, 12, 13, 3);
      break;
  }
  return image;
}

void ArtworkPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  if (kind_ == kTexture) {
    // Blue strip of soft diagonal waves down the window's left side.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
    g.setColorAt(1, QColor(0x7A, 0xB0, 0xE0));
    p.fillRect(r, g);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    // Starting at minus the width covers the top right corner: in a strip 100 wide the first line
    // runs from (0, -100) to (100, 0).
    for (int y = -r.width(); y < r.height(); y += 12) p.drawLine(0, y, r.width(), y + r.width());
    p.setPen(QColor(255, 255, 255, 200));
    p.setFont(gdi::MakeFont("Arial", 14, true));
    p.save();
    // The origin moves to the strip's foot before the turn, so text drawn at 0, 0 runs upwards
    // from there; restore() undoes both.
    p.translate(r.width() / 2 + 6, r.height() - 12);
    p.rotate(-90);
    p.drawText(0, 0, "Updalink");
    p.restore();
  } else {
    // The maker's name beside a small mark.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x4E, 0x8C));
    p.drawEllipse(QRect(10, 12, 24, 24));
    p.setBrush(QColor(0xF0, 0xA0, 0x20));
    p.drawEllipse(QRect(18, 20, 8, 8));
    // Text is drawn with the pen, which was off for the circles; left off, the name would not
    // show.
    p.setPen(QColor(0x1F, 0x4E, 0x8C));
    p.setFont(gdi::MakeFont("Arial", 14, true));
    p.drawText(QRect(40, 0, r.width() - 40, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               "Zenvolta");
  }
}

}  // namespace updalink
