// The picker's colour functions against the values callers rely on.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "manager/colorpicker/cColorPicker.h"
#include "platform/gdi/System.h"

namespace {

using colorpicker::cColorPicker;

// Builds a system colour: the top bit marks it and the low bits hold the index, so Sys(5) is
// 0x80000005. The bits are joined unsigned because 0x80000000 does not fit in an int32_t.
constexpr std::int32_t Sys(int index) {
  return static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(index));
}

TEST(colorfn, ConvertSysColor) {
  struct Case {
    std::int32_t in;
    std::int32_t out;
  };
  // -1 has the top bit set too, yet it comes out as white and not as a system colour.
  const Case cases[] = {
      {-1, 0xFFFFFF},
      {0x01000000, 0},
      {0x123456, 0x123456},
      {Sys(5), static_cast<std::int32_t>(gdi::GetSysColor(gdi::kColorWindow))},
      {Sys(15), static_cast<std::int32_t>(gdi::GetSysColor(gdi::kColorBtnFace))},
      // An index the system colour table lacks gives 0.
      {Sys(25), 0},
      {Sys(0xFF), 0},
      // Past the system range only the low 24 bits stay.
      {static_cast<std::int32_t>(0x81123456u), 0x123456},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cColorPicker::ConvertSysColor(c.in), c.out) << std::hex << c.in;
  }
}

TEST(colorfn, Names) {
  struct Case {
    std::int32_t color;
    bool aqua;
    bool fuchsia;
    const char* name;
  };
  // The flags choose between two names for one value: 0xFFFF00 is Aqua with the first flag and
  // Cyan without it, and 0xFF00FF is Fuchsia or Magenta by the second. A value without a name
  // gives an empty string.
  const Case cases[] = {
      {0, false, false, "Black"},
      {Sys(5), false, false, "Window Background"},
      {Sys(30), false, false, "Flat Menu Bar"},
      {Sys(31), false, false, ""},
      {-1, false, false, ""},
      {0xFFFF00, true, false, "Aqua"},
      {0xFFFF00, false, false, "Cyan"},
      {0xFF00FF, false, true, "Fuchsia"},
      {0xFF00FF, false, false, "Magenta"},
      {0xFFF8F0, false, false, "Alice Blue"},
      {0x32CD9A, false, false, "Yellow Green"},
      {0x123457, false, false, ""},
      // The value is not converted: window white is not "White".
      {0x01FFFFFF, false, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cColorPicker::ReturnNamedColorByValue(c.color, c.aqua, c.fuchsia), c.name)
        << std::hex << c.color;
  }
}

TEST(colorfn, HtmlForms) {
  EXPECT_EQ(cColorPicker::ReturnHTMLtag_ColorName(0xFFF8F0, false, false), "aliceblue");
  EXPECT_EQ(cColorPicker::ReturnHTMLtag_ColorName(0xD2FAFA, false, false), "lightgoldenrodyellow");
  EXPECT_EQ(cColorPicker::ReturnHTMLtag_ColorName(0xFFFF00, true, false), "aqua");
  EXPECT_EQ(cColorPicker::ReturnHTMLtag_ColorName(0x123457, false, false), "");
  // A system colour gets the web name of its value, never its own name.
  EXPECT_EQ(cColorPicker::ReturnHTMLtag_ColorName(Sys(5), false, false), "white");
  // Red is the lowest byte of the value but comes first in the tag: 0x00FF8000 has red 00, green
  // 80 and blue FF, which gives #0080FF.
  EXPECT_EQ(cColorPicker::ReturnHTMLtag_RGB(0x00FF8000), "#0080FF");
  EXPECT_EQ(cColorPicker::ReturnHTMLtag_RGB(0), "#000000");
  EXPECT_EQ(cColorPicker::ReturnHTMLtag_RGB(0x0A0B0C), "#0C0B0A");
  EXPECT_EQ(cColorPicker::ReturnHTMLtag_RGB(-1), "#FFFFFF");
}

TEST(colorfn, DerivedColours) {
  const auto rgb = [](int r, int g, int b) { return static_cast<std::int32_t>(gdi::Rgb(r, g, b)); };
  // Each channel moves to the nearest multiple of 51: 25 falls to 0, 26 rises to 51 and 230 to
  // 255. In the next check 76 falls to 51 while 77 rises to 102.
  EXPECT_EQ(cColorPicker::ReturnWebSafeColor(rgb(25, 26, 230)), rgb(0, 51, 255));
  EXPECT_EQ(cColorPicker::ReturnWebSafeColor(rgb(51, 76, 77)), rgb(51, 51, 102));
  // The gray level is cut down, not rounded: 255, 255 and 254 give 254, and 1, 1 and 0 give 0.
  EXPECT_EQ(cColorPicker::ReturnGrayScale(rgb(255, 255, 254)), rgb(254, 254, 254));
  EXPECT_EQ(cColorPicker::ReturnGrayScale(0xFFFFFF), 0xFFFFFF);
  EXPECT_EQ(cColorPicker::ReturnGrayScale(rgb(1, 1, 0)), 0);
  EXPECT_EQ(cColorPicker::ReturnInvertedColor(0), 0xFFFFFF);
  EXPECT_EQ(cColorPicker::ReturnInvertedColor(rgb(1, 2, 3)), rgb(254, 253, 252));
  const auto face = static_cast<std::int32_t>(gdi::GetSysColor(gdi::kColorBtnFace));
  // A system colour is resolved before it is inverted, so the result follows the button face's
  // value and not its index.
  EXPECT_EQ(cColorPicker::ReturnInvertedColor(Sys(15)), 0xFFFFFF - face);
  std::uint8_t r = 0, g = 0, b = 0;
  // The top byte 7F is dropped, and red is read from the lowest byte.
  cColorPicker::ReturnRGBvalues(static_cast<std::int32_t>(0x7F112233), r, g, b);
  EXPECT_EQ(r, 0x33);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x11);
}

}  // namespace
