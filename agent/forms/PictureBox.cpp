/*
 * Wraps a DrawnControl in a QFrame and keeps that surface, and its back image, exactly as large as
 * the frame's contents. Methods that draw or change the size call Sync first or last, so that
 * drawing does not land in an image of an outdated size.
 */
#include "agent/forms/PictureBox.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include "platform/gdi/System.h"

namespace agentforms {

PictureBox::PictureBox(QWidget* parent)
    : QFrame(parent), surface_(new ctlhost::DrawnControl(this)) {
  Sync();
  surface_->Cls();
}

void PictureBox::Sync() {
  // A hidden widget gets its resize events only when shown; the surface's image follows now.
  if (surface_->geometry() == contentsRect() &&
      surface_->BackImage().size() == contentsRect().size())
    return;
  // Read before setGeometry, as the resize event must carry the former size.
  const QSize old = surface_->size();
  surface_->setGeometry(contentsRect());
  QResizeEvent event(surface_->size(), old);
  QCoreApplication::sendEvent(surface_, &event);
}

void PictureBox::SetBorderStyle(int style) {
  borderStyle_ = style;
  // The border takes its room from the contents: a box 100 pixels wide keeps 96 inside style 1,
  // hence the Sync below.
  setFrameStyle(style == 0 ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
  setLineWidth(style == 0 ? 0 : 2);
  Sync();
}

void PictureBox::Cls() {
  Sync();
  surface_->Cls();
}

void PictureBox::SetBackColor(std::uint32_t color) {
  Sync();
  surface_->SetSurfaceColor(color);
  surface_->Cls();
}

double PictureBox::ScaleWidth() const {
  const int px = contentsRect().width();
  return scaleMode_ == kScalePixels ? px : px * 15.0;
}

double PictureBox::ScaleHeight() const {
  const int px = contentsRect().height();
  return scaleMode_ == kScalePixels ? px : px * 15.0;
}

void PictureBox::SetWidthTwips(int twips) {
  // Whole pixels only: 1000 twips give 66 pixels, which WidthTwips reads back as 990. Negative
  // widths become 0.
  resize(std::max(0, twips / 15), height());
  Sync();
}

void PictureBox::FillBox(int x1, int y1, int x2, int y2, std::uint32_t color) {
  Sync();
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::ResolveOleColor(color));
  gdi::FillRect(surface_->hDC(), gdi::Rect{x1, y1, x2, y2}, brush);
  gdi::DeleteObject(brush);
  surface_->update();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Sync();
  // Runs after Sync, so the callback can draw on a surface that already has the new size.
  if (onResize) onResize();
}

}  // namespace agentforms
