// The public colour functions: conversion, names, inverse, grey, web-safe and HTML forms.

#include <cctype>
#include <cstdio>

#include "manager/colorpicker/PaletteTables.h"
#include "manager/colorpicker/cColorPicker.h"
#include "platform/gdi/System.h"

namespace colorpicker {

namespace {

// Turns a colour value into plain RGB, a name, its inverse, a grey, a web-safe colour or an HTML
// string. A value holds red in its low byte and blue in its third, while 0x80000000 plus an index
// stands for a system colour. The functions that work on channels go through ReturnRGBvalues,
// which resolves with ConvertSysColor first, so they take both kinds. No member state is read
// here.
constexpr std::int32_t kSysBase = static_cast<std::int32_t>(0x80000000u);
constexpr std::uint32_t kAqua = 0xFFFF00;     // #00FFFF
constexpr std::uint32_t kFuchsia = 0xFF00FF;  // #FF00FF

std::int32_t RgbOf(int r, int g, int b) {
  return static_cast<std::int32_t>(gdi::Rgb(r, g, b));
}

}  // namespace

std::int32_t cColorPicker::ConvertSysColor(std::int32_t color) {
  const std::uint32_t u = static_cast<std::uint32_t>(color);
  if (u >= 0x80000000u && u <= 0x80FFFFFFu)
    return static_cast<std::int32_t>(gdi::ResolveOleColor(u));
  // Anything else with a set top byte just loses it: 0x02123456 becomes 0x123456, and -1 becomes
  // 0xFFFFFF, white.
  if ((u & 0xFF000000u) == 0) return color;
  return static_cast<std::int32_t>(u & 0xFFFFFFu);
}

std::string cColorPicker::ReturnNamedColorByValue(std::int32_t color, bool aqua, bool fuchsia) {
  if (color == 0) return "Black";
  if (color < 0) {
    // 0x8000000F gives index 15. A value such as -1 lands far above 30 and has no name.
    const std::int64_t index = static_cast<std::int64_t>(color) - kSysBase;
    if (index >= 0 && index <= 30) return kSystemColorNames[static_cast<size_t>(index)];
    return "";
  }
  const auto value = static_cast<std::uint32_t>(color);
  // Two values have two names each. With both flags false the answers are "Cyan" and "Magenta".
  if (value == kAqua) return aqua ? "Aqua" : "Cyan";
  if (value == kFuchsia) return fuchsia ? "Fuchsia" : "Magenta";
  for (const WebColor& w : kWebColors) {
    if (gdi::FromHex(w.rrggbb) == value) return w.name;
  }
  return "";
}

void cColorPicker::ReturnRGBvalues(std::int32_t color, std::uint8_t& red, std::uint8_t& green,
                                   std::uint8_t& blue) {
  const auto c = static_cast<std::uint32_t>(ConvertSysColor(color));
  red = static_cast<std::uint8_t>(c & 255);
  green = static_cast<std::uint8_t>((c >> 8) & 255);
  blue = static_cast<std::uint8_t>((c >> 16) & 255);
}

std::int32_t cColorPicker::ReturnInvertedColor(std::int32_t color) {
  std::uint8_t r, g, b;
  ReturnRGBvalues(color, r, g, b);
  return RgbOf(255 - r, 255 - g, 255 - b);
}

std::int32_t cColorPicker::ReturnGrayScale(std::int32_t color) {
  std::uint8_t r, g, b;
  ReturnRGBvalues(color, r, g, b);
  // The plain mean, rounded down: pure red gives 255 / 3 = 85.
  const int grey = (r + g + b) / 3;
  return RgbOf(grey, grey, grey);
}

std::int32_t cColorPicker::ReturnWebSafeColor(std::int32_t color) {
  std::uint8_t r, g, b;
  ReturnRGBvalues(color, r, g, b);
  // Goes to the nearest multiple of 51: 25 gives 0, 26 gives 52 / 51 * 51 = 51, and 255 stays.
  auto safe = [](int c) { return c % 51 < 26 ? c - c % 51 : (c + 26) / 51 * 51; };
  return RgbOf(safe(r), safe(g), safe(b));
}

std::string cColorPicker::ReturnHTMLtag_ColorName(std::int32_t color, bool aqua, bool fuchsia) {
  std::string out;
  // The colour is resolved before the lookup, so a system colour yields the web name of its
  // current RGB value, or an empty string if that has none.
  for (char ch : ReturnNamedColorByValue(ConvertSysColor(color), aqua, fuchsia)) {
    if (ch != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return out;
}

std::string cColorPicker::ReturnHTMLtag_RGB(std::int32_t color) {
  std::uint8_t r, g, b;
  ReturnRGBvalues(color, r, g, b);
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r, g, b);
  return buf;
}

}  // namespace colorpicker
