/*
 * Draws two lines, each one pixel thick, across a widget of fixed height. Their positions are kept
 * in twips: the constructor sets the tops, resizeEvent stretches both to the new width, and
 * paintEvent converts them to pixels.
 */
#include "common/ui/zv3DLine.h"

#include <QPainter>

#include <cmath>

#include "platform/gdi/System.h"

namespace ui {

namespace {

using gdi::kTwipsPerPixel;
constexpr int kHeightTwips = 50;

int ToPixels(int twips) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

QColor SysColor(int index) {
  const gdi::ColorRef c = gdi::GetSysColor(index);
  return QColor(gdi::RValue(c), gdi::GValue(c), gdi::BValue(c));
}

}  // namespace

zv3DLine::zv3DLine(QWidget* parent, int line1Top) : QWidget(parent) {
  line1_.y = line1Top;
  line2_.y = line1Top + 10;
  resize(ToPixels(line1_.x2), ToPixels(kHeightTwips));
}

void zv3DLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  line1_.x2 = width() * kTwipsPerPixel;
  line2_.x2 = width() * kTwipsPerPixel;
  const int height = ToPixels(kHeightTwips);
  // Undoes a height set from outside. The resize brings a second resizeEvent, in which the height
  // already matches, so the recursion ends there.
  if (this->height() != height) resize(width(), height);
}

void zv3DLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), SysColor(gdi::kColorBtnFace));
  painter.fillRect(QRect(0, ToPixels(line1_.y), ToPixels(line1_.x2), 1),
                   SysColor(gdi::kColorAppWorkspace));
  painter.fillRect(QRect(0, ToPixels(line2_.y), ToPixels(line2_.x2), 1),
                   SysColor(gdi::kColorHighlightText));
}

}  // namespace ui
