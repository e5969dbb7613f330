#pragma once
// A 16 x 16 icon for the buttons of the gallery and the benchmark: a blue disc with a white
// centre on a transparent ground.

#include <QColor>
#include <QImage>
#include <QPainter>

namespace zvtest {

inline QImage TestIconImage() {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x20, 0x50, 0xC0));
  p.drawEllipse(1, 1, 14, 14);
  p.setBrush(Qt::white);
  p.drawEllipse(5, 5, 6, 6);
  p.end();
  return image;
}

}  // namespace zvtest
