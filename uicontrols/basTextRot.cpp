/*
 * Draws a line of text turned about its centre by temporarily selecting a rotated copy of the
 * context's current font.
 */
#include "uicontrols/basTextRot.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <cmath>

#include "uicontrols/modCommon.h"

namespace zv {

bool DrawRotatedText(gdi::HDC hdc, const std::string& text, int x, int y, float angle) {
  const gdi::HFONT previous = gdi::GetCurrentObject(hdc, gdi::kObjFont);
  const QFont* face = previous ? gdi::FontOf(previous) : nullptr;
  if (!face) return false;
  QFont turned = *face;
  turned.setStyleStrategy(QFont::PreferAntialias);
  const gdi::HFONT font = gdi::CreateFontFromQFont(turned, RoundEven(angle * 10.0));
  if (!gdi::SelectObject(hdc, font)) {
    gdi::DeleteObject(font);
    return false;
  }
  const QFontMetrics metrics(turned);
  const double cx = metrics.horizontalAdvance(QString::fromStdString(text));
  const double cy = metrics.height();
  // Unrotated top-left corner: text 40 by 10 centred on (100, 100) starts at (80, 95), and a 90
  // degree turn moves that to (95, 120), from where it runs upwards.
  gdi::Point start{static_cast<int>(RoundEven(x - cx / 2)),
                   static_cast<int>(RoundEven(y - cy / 2))};
  RotatePoint({x, y}, &start, angle);
  const bool drawn = gdi::TextOut(hdc, start.x, start.y, text);
  // The old font goes back before the turned one is deleted, so the context never holds a deleted
  // font.
  gdi::SelectObject(hdc, previous);
  gdi::DeleteObject(font);
  return drawn;
}

void RotatePoint(const gdi::Point& c, gdi::Point* p, float angle) {
  const float r = static_cast<float>(3.14159265358979 / 180 * angle);
  const double dx = p->x - c.x;
  const double dy = p->y - c.y;
  p->x = static_cast<int>(RoundEven(dy * std::sin(r) + dx * std::cos(r) + c.x));
  p->y = static_cast<int>(RoundEven(c.y - (dx * std::sin(r) - dy * std::cos(r))));
}

}  // namespace zv
