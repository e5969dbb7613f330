/*
 * Turns colour values into channels and back, and paints gradients as one-pixel rows.
 * PaintThemeBackground takes the colour of each row from GradientColor and hands it to DrawLine.
 * InitThemeColors asks DeviceColors for the colour depth before it sets up the ends of such a
 * gradient.
 */
#include "uicontrols/modCommon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

long RoundEven(double v) { return static_cast<long>(std::nearbyint(v)); }

float DeviceColors(gdi::HDC hdc, com::Error* error) {
  const long long planes = gdi::GetDeviceCaps(hdc, gdi::kPlanes);
  const long long bits = gdi::GetDeviceCaps(hdc, gdi::kBitsPixel);
  const long long product = planes * bits;
  if (product > std::numeric_limits<std::int32_t>::max() ||
      product < std::numeric_limits<std::int32_t>::min()) {
    if (error) *error = com::MakeError(com::kErrOverflow, "zvControl1");
    return 0;
  }
  if (error) *error = {};
  return static_cast<float>(std::pow(2.0, static_cast<double>(product)));
}

RGB LongToRGB(std::int32_t c) {
  RGB out;
  // Peels off the highest byte first: 0xFFDBBF gives blue 255, then green 219, and red 191 is
  // left.
  out.Blue = std::trunc(c / 256.0 / 256.0);
  out.Green = std::trunc((c - out.Blue * 65536) / 256.0);
  out.Red = std::trunc(c - out.Blue * 65536 - out.Green * 256);
  return out;
}

// Positions run downward from 0, so f is negative and moves the channel from start to stop: 191 to
// 86 at -128 gives 191 + 105 * -0.502, rounded to 138.
std::int32_t GradientColor(const tColor& colors, long position) {
  const double f = position / 255.0;
  auto channel = [f](double start, double stop) {
    return std::clamp(RoundEven(start + (start - stop) * f), 0L, 255L);
  };
  const long r = channel(colors.StartColor.Red, colors.StopColor.Red);
  const long g = channel(colors.StartColor.Green, colors.StopColor.Green);
  const long b = channel(colors.StartColor.Blue, colors.StopColor.Blue);
  return static_cast<std::int32_t>(r + 256 * g + 65536 * b);
}

void DrawLine(gdi::HDC hdc, int x1, int y1, int x2, int y2, std::int32_t color) {
  const gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, static_cast<gdi::ColorRef>(color));
  const gdi::HGDIOBJ old = gdi::SelectObject(hdc, pen);
  gdi::MoveToEx(hdc, x1, y1);
  gdi::LineTo(hdc, x2, y2);
  // The old pen goes back first, because GDI does not delete an object that is still selected.
  gdi::SelectObject(hdc, old);
  gdi::DeleteObject(pen);
}

void PaintThemeBackground(const tColor& colors, long width, long height, gdi::HDC hdc) {
  // A height of 0 fails the division and leaves the step at 0.
  const double step = height != 0 ? 255.0 / height : 0.0;
  const double third = height / 1.5;
  const int w = static_cast<int>(width);
  for (long i = 0; i <= third; ++i) {
    DrawLine(hdc, 0, static_cast<int>(i), w, static_cast<int>(i),
             GradientColor(colors, RoundEven(-step * i)));
  }
  // The position climbs back from here: at height 300 the step is 0.85, row 200 has -170 and row
  // 300 has -85.
  for (double i = third; i <= height; i += 1) {
    const std::int32_t c = GradientColor(colors, RoundEven(-step * (third - (i - third))));
    const int row = static_cast<int>(RoundEven(i));
    DrawLine(hdc, 0, row, w, row, c);
  }
}

void InitThemeColors(gdi::HDC hdc, long* currentTheme, tColor* colors) {
  if (DeviceColors(hdc) > 256) {
    *currentTheme = 5;
    colors->StartColor = LongToRGB(kThemeStartColor);
    colors->StopColor = LongToRGB(kThemeStopColor);
  }
}

}  // namespace zv
