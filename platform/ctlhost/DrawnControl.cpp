/*
 * Gives a widget a lasting drawing surface: drawing goes through a device context into an image,
 * and painting copies that image to the screen. Colour and font changes reach the context and
 * affect later drawing only; what is already drawn stays until Cls or new drawing replaces it. On
 * displays scaled above 1, pictures registered with DrawSharp are painted over the image at full
 * resolution. The free functions convert between twips and pixels, 15 to 1, and turn Qt buttons,
 * modifiers and keys into VB's numeric codes.
 */
#include "platform/ctlhost/DrawnControl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QVariant>

#include <cmath>

#include "platform/ctlhost/Window.h"
#include "platform/gdi/System.h"

namespace ctlhost {

namespace {

std::uint32_t Pixel(gdi::ColorRef c) {
  // Builds the opaque 0xAARRGGBB form that QImage uses, so pure red gives 0xFFFF0000.
  return 0xFF000000u | (gdi::RValue(c) << 16) | (gdi::GValue(c) << 8) | gdi::BValue(c);
}

}  // namespace

DrawnControl::DrawnControl(QWidget* parent) : QWidget(parent) {
  // Qt need not clear the widget before painting, since paintEvent covers it with the image.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // At least 1 by 1, because a QImage without area is null and cannot be painted on.
  back_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  back_.fill(Pixel(gdi::ResolveOleColor(surfaceColor_)));
  dc_ = gdi::CreateImageDC(&back_);
  gdi::SetBkMode(dc_, gdi::kTransparent);
  gdi::SetTextColor(dc_, gdi::ResolveOleColor(surfaceTextColor_));
  gdi::SetBkColor(dc_, gdi::ResolveOleColor(surfaceColor_));
  SetDrawingFont(drawingFont_);
}

DrawnControl::~DrawnControl() {
  // The context goes first, as the font is still selected into it.
  gdi::DeleteDC(dc_);
  if (font_) gdi::DeleteObject(font_);
}

long DrawnControl::hWnd() { return WindowHandle(this); }

void DrawnControl::SetSurfaceColor(std::uint32_t oleColor) {
  surfaceColor_ = oleColor;
  gdi::SetBkColor(dc_, gdi::ResolveOleColor(oleColor));
}

void DrawnControl::SetSurfaceTextColor(std::uint32_t oleColor) {
  surfaceTextColor_ = oleColor;
  gdi::SetTextColor(dc_, gdi::ResolveOleColor(oleColor));
}

void DrawnControl::Cls() {
  // Registered pictures must go as well, or the next paint would put them back on the cleared
  // surface.
  sharp_.clear();
  back_.fill(Pixel(gdi::ResolveOleColor(surfaceColor_)));
  gdi::MoveToEx(dc_, 0, 0);
  update();
}

void DrawnControl::SetDrawingFont(const StdFont& font) {
  drawingFont_ = font;
  const gdi::HFONT next = gdi::CreateFontFromQFont(font.ToQFont());
  // The new font is selected before the old one is deleted, so the context does not refer to a
  // deleted font.
  gdi::SelectObject(dc_, next);
  if (font_) gdi::DeleteObject(font_);
  font_ = next;
}

void DrawnControl::MoveTwips(int left, int top, int w, int h) {
  // Integer division drops the remainder: 100 twips become 6 pixels here, while SetTwipsGeometry
  // rounds them to 7.
  setGeometry(left / 15, top / 15, std::max(0, w / 15), std::max(0, h / 15));
}

void DrawnControl::SetWidthTwips(int w) { resize(std::max(0, w / 15), height()); }
void DrawnControl::SetHeightTwips(int h) { resize(width(), std::max(0, h / 15)); }

void DrawnControl::PropertyChanged(const std::string& name) {
  if (propertyChanged) propertyChanged(name);
}

// Takes over the region: the handle is deleted here even when it yields no mask, so the caller
// must not use it again.
void DrawnControl::SetWindowRegion(gdi::HRGN region) {
  if (const QRegion* r = gdi::RegionOf(region)) setMask(*r);
  gdi::DeleteObject(region);
}

void DrawnControl::DrawSharp(const QRect& rect, const StdPicture& picture) {
  if (!picture.HasSharp() || rect.isEmpty()) return;
  // The ground is copied at the moment of the call. On scaled displays, anything drawn inside the
  // rectangle later is covered by this copy and the icon.
  sharp_.push_back({rect, back_.copy(rect), picture.Icon()});
}

void DrawnControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, back_);
  const qreal ratio = devicePixelRatioF();
  if (ratio <= 1) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const Sharp& s : sharp_) {
    // The saved ground hides the coarse picture in the image, which would otherwise show around
    // the sharp one's edges.
    painter.drawImage(s.rect, s.ground);
    painter.drawPixmap(s.rect, s.icon.pixmap(s.rect.size(), ratio));
  }
}

void DrawnControl::resizeEvent(QResizeEvent*) {
  // The persistent image keeps what was drawn; new area shows the surface colour.
  const int w = std::max(1, width()), h = std::max(1, height());
  if (w != back_.width() || h != back_.height()) {
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(Pixel(gdi::ResolveOleColor(surfaceColor_)));
    QPainter painter(&next);
    painter.drawImage(0, 0, back_);
    // The painter must let go of the image before it is moved.
    painter.end();
    back_ = std::move(next);
    // The context has to be pointed at the new pixels before anyone draws again.
    gdi::SetDCImage(dc_, &back_);
    // The saved grounds belong to the old image, so sharp pictures have to be registered again
    // after a change of size.
    sharp_.clear();
  }
  // Called last, so an override can already draw on the resized surface.
  OnResized();
}

void DrawnControl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ThemeChange || event->type() == QEvent::StyleChange) {
    OnThemeChanged();
  }
  if (event->type() == QEvent::EnabledChange) OnEnabledChanged();
  QWidget::changeEvent(event);
}

namespace {

int ToPixels(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

QRect PixelsOf(const TwipsRect& r) {
  return QRect(ToPixels(r.left), ToPixels(r.top), std::max(0, ToPixels(r.width)),
               std::max(0, ToPixels(r.height)));
}

}  // namespace

void SetTwipsGeometry(QWidget* widget, const TwipsRect& r) {
  // Keeps the exact twips, which pixels cannot hold: 100 twips become 7 pixels, and those would
  // read back as 105. They are stored before the move, so handlers it triggers see the new values.
  widget->setProperty("lt_twips", QRect(r.left, r.top, r.width, r.height));
  widget->setGeometry(PixelsOf(r));
}

TwipsRect TwipsGeometry(const QWidget* widget) {
  const QVariant v = widget->property("lt_twips");
  if (v.isValid()) {
    const QRect t = v.toRect();
    const TwipsRect r{t.x(), t.y(), t.width(), t.height()};
    // The stored twips count only while they still match the widget's pixels; after a move by
    // other means the answer comes from the real geometry.
    if (PixelsOf(r) == widget->geometry()) return r;
  }
  const QRect g = widget->geometry();
  return TwipsRect{g.x() * 15, g.y() * 15, g.width() * 15, g.height() * 15};
}

int VbButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

// The codes add up as bits: left and right held together give 3.
int VbButtons(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
         (buttons & Qt::MiddleButton ? 4 : 0);
}

int VbShift(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
         (m & Qt::AltModifier ? 4 : 0);
}

// Letters give their upper-case code whatever the Shift state, and F5 gives 112 + 4 = 116. A key
// without an entry gives 0.
int VbKeyCode(const QKeyEvent* e) {
  const int k = e->key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Space:
      return 32;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    default:
      return 0;
  }
}

}  // namespace ctlhost
