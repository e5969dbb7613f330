/*
 * Paints the small pictures that the tree and lists show beside their items, and files each under
 * a string key. Draw prepares a canvas and runs one painting function on it; variants are made by
 * painting a base picture and then a coloured mark over it. The order of the table in
 * AddControlImages decides the numeric keys.
 */
#include "wmibrowser/widget/WMIImages.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <string>

namespace wmibrowser {
namespace {

const QColor kWarning(240, 190, 0);
const QColor kError(210, 30, 30);
const QColor kOk(40, 160, 60);

// Whatever the painting function leaves untouched keeps the mask colour, so a picture needs no
// background of its own.
QImage Draw(const std::function<void(QPainter&)>& paint) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(ui::ImageList::kMaskColor);
  QPainter p(&image);
  paint(p);
  return image;
}

void Computer(QPainter& p) {
  p.setPen(QColor(40, 40, 40));
  p.setBrush(QColor(225, 225, 225));
  // A one-pixel outline adds a pixel to each extent, so this frame covers x 1 to 14, while
  // fillRect covers exactly its size: the screen is x 3 to 12.
  p.drawRect(1, 1, 13, 9);
  p.fillRect(3, 3, 10, 6, QColor(30, 90, 170));
  p.fillRect(6, 11, 4, 2, QColor(90, 90, 90));
  p.drawRect(2, 13, 11, 2);
}

void Folder(QPainter& p) {
  p.setPen(QColor(120, 90, 20));
  p.setBrush(QColor(250, 215, 110));
  p.drawRect(1, 4, 13, 10);
  p.drawRect(1, 2, 5, 2);
}

void Chip(QPainter& p) {
  p.setPen(QColor(30, 30, 30));
  p.setBrush(QColor(70, 120, 90));
  p.drawRect(3, 3, 9, 9);
  // i takes 4, 7 and 10, giving three pins on each side of the body.
  for (int i = 4; i <= 10; i += 3) {
    p.drawLine(i, 1, i, 2);
    p.drawLine(i, 13, i, 14);
    p.drawLine(1, i, 2, i);
    p.drawLine(13, i, 14, i);
  }
}

void Dot(QPainter& p, QColor colour) {
  p.setPen(colour.darker(160));
  p.setBrush(colour);
  p.drawEllipse(4, 4, 7, 7);
}

// A small sign at the lower right over another picture.
void Mark(QPainter& p, QColor colour) {
  p.setPen(colour.darker(160));
  p.setBrush(colour);
  // With its outline the mark ends at pixel 15, the last of the image.
  p.drawEllipse(8, 8, 7, 7);
}

void Link(QPainter& p) {
  p.setPen(QPen(QColor(40, 70, 160), 2));
  // Without a brush the rings stay open and the second does not cover the first where they
  // overlap.
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(1, 5, 7, 6);
  p.drawEllipse(7, 5, 7, 6);
}

// A round sign with two white strokes on it.
void Sign(QPainter& p, QColor colour, QLine a, QLine b) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(colour.darker(150));
  p.setBrush(colour);
  p.drawEllipse(1, 1, 13, 13);
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(a);
  p.drawLine(b);
}

void Ok(QPainter& p) {
  // The strokes meet at 7, 11 to form a tick; those of Error cross as diagonals.
  Sign(p, kOk, {4, 8, 7, 11}, {7, 11, 12, 4});
}

void Warning(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath triangle;
  triangle.moveTo(7.5, 1);
  triangle.lineTo(15, 14.5);
  triangle.lineTo(0, 14.5);
  triangle.closeSubpath();
  p.setPen(kWarning.darker(170));
  p.setBrush(kWarning);
  p.drawPath(triangle);
  p.fillRect(7, 5, 2, 5, Qt::black);
  p.fillRect(7, 11, 2, 2, Qt::black);
}

void Error(QPainter& p) {
  Sign(p, kError, {5, 5, 10, 10}, {10, 5, 5, 10});
}

}  // namespace

void AddControlImages(ui::ImageList& images) {
  // A picture's place is its key, counted from 1. One inserted before Chip would move Chip from
  // "5" to "6" and shift those after it, so the order must match the keys in use.
  const std::function<void(QPainter&)> pictures[] = {
      Computer,
      Folder,
      [](QPainter& p) { Folder(p), Mark(p, kWarning); },
      [](QPainter& p) { Folder(p), Mark(p, kError); },
      Chip,
      [](QPainter& p) { Chip(p), Mark(p, kWarning); },
      [](QPainter& p) { Chip(p), Mark(p, kError); },
      [](QPainter& p) { Dot(p, QColor(90, 140, 220)); },
      [](QPainter& p) { Dot(p, kWarning); },
      [](QPainter& p) { Dot(p, kError); },
      Link,
  };
  int n = 0;
  for (const auto& paint : pictures) images.Add(std::to_string(++n), Draw(paint));
  images.Add("ok", Draw(Ok));
  images.Add("warning", Draw(Warning));
  images.Add("error", Draw(Error));
}

}  // namespace wmibrowser
