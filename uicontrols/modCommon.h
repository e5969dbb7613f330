#pragma once
// The procedures the controls share: colour depth, the split of a colour value into
// channels, the colour at a point of a two-colour gradient, one-pixel lines and the light-blue
// theme background of the splitter and the form holder. Each control calls them with its own
// colours, size and device context; none keeps state.

#include <cstdint>

#include "platform/com/Value.h"
#include "platform/gdi/Gdi.h"

namespace zv {

// A colour split into channels, each a whole number held in a double.
struct RGB {
  double Red = 0;
  double Green = 0;
  double Blue = 0;
};

// The two ends of a gradient: position 0 and position -255.
struct tColor {
  RGB StartColor;
  RGB StopColor;
};

// The light-blue theme's ends.
constexpr std::int32_t kThemeStartColor = 0xFFDBBF;
constexpr std::int32_t kThemeStopColor = 0xB07D56;

// 2 to the power of planes x bits per pixel (4294967296 on a 32-bit display, 256 on a palette
// display); error 6 when the product overflows.
float DeviceColors(gdi::HDC hdc, com::Error* error = nullptr);

RGB LongToRGB(std::int32_t color);

// Position 0 gives the start colour, -255 the stop colour; channels are clamped to 0..255.
std::int32_t GradientColor(const tColor& colors, long position);

// A solid one-pixel line; the end point is not painted.
void DrawLine(gdi::HDC hdc, int x1, int y1, int x2, int y2, std::int32_t color);

// Rows from the start colour two thirds of the way toward the stop colour at two thirds of the
// height, then back to one third of the way at the bottom.
void PaintThemeBackground(const tColor& colors, long width, long height, gdi::HDC hdc);

// On a display of more than 256 colours: theme 5 and the light-blue ends; otherwise nothing.
void InitThemeColors(gdi::HDC hdc, long* currentTheme, tColor* colors);

// Half-to-even rounding, as the programs' runtime rounds.
long RoundEven(double v);

}  // namespace zv
