#pragma once
// The picker's constant colour tables. Colours are written #RRGGBB (0xRRGGBB here); turn them
// into colour values with gdi::FromHex.

#include <array>
#include <cstdint>

namespace colorpicker {

struct WebColor {
  const char* name;
  std::uint32_t rrggbb;
};

// The 48 colours of the palette page, rows of 8.
extern const std::array<std::uint32_t, 48> kDefaultPalette;
// The row after the defaults when the palette holds nothing else.
extern const std::array<std::uint32_t, 8> kBasicRow;
// Names of system colours 0 to 30, and their indices in name order.
extern const std::array<const char*, 31> kSystemColorNames;
extern const std::array<int, 31> kSystemNameOrder;
// The 140 web colours in name order; the other orders list positions in this table.
extern const std::array<WebColor, 140> kWebColors;
extern const std::array<int, 140> kWebByHue;
extern const std::array<int, 140> kWebByLightness;
extern const std::array<int, 140> kWebBySaturation;

}  // namespace colorpicker
