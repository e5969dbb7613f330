#pragma once
// The display's fixed facts as the programs ask for them: system colours, metrics, colour
// depth, the menu font and the font names the programs use. Linux has no desktop scheme of
// that kind, so the values are those of the platform's classic look.

#include <string>
#include <string_view>

#include "platform/gdi/Gdi.h"

namespace gdi {

// GetSysColor indices.
constexpr int kColorScrollBar = 0;
constexpr int kColorBackground = 1;
constexpr int kColorActiveCaption = 2;
constexpr int kColorInactiveCaption = 3;
constexpr int kColorMenu = 4;
constexpr int kColorWindow = 5;
constexpr int kColorWindowFrame = 6;
constexpr int kColorMenuText = 7;
constexpr int kColorWindowText = 8;
constexpr int kColorCaptionText = 9;
constexpr int kColorActiveBorder = 10;
constexpr int kColorInactiveBorder = 11;
constexpr int kColorAppWorkspace = 12;
constexpr int kColorHighlight = 13;
constexpr int kColorHighlightText = 14;
constexpr int kColorBtnFace = 15;
constexpr int kColorBtnShadow = 16;
constexpr int kColorGrayText = 17;
constexpr int kColorBtnText = 18;
constexpr int kColorInactiveCaptionText = 19;
constexpr int kColorBtnHighlight = 20;
constexpr int kColor3DDkShadow = 21;
constexpr int kColor3DLight = 22;
constexpr int kColorInfoText = 23;
constexpr int kColorInfoBk = 24;
constexpr int kColorHotLight = 26;
constexpr int kColorGradientActiveCaption = 27;
constexpr int kColorGradientInactiveCaption = 28;
constexpr int kColorMenuHilight = 29;
constexpr int kColorMenuBar = 30;

// The colour of an index; 0 for an unknown one.
ColorRef GetSysColor(int index);
// A colour value of the programs' kind: a system colour (high bit set, 0x800000nn) becomes
// that system colour, any other value stays.
ColorRef ResolveOleColor(std::uint32_t value);

// GetSystemMetrics indices.
constexpr int kSmCxScreen = 0;
constexpr int kSmCyScreen = 1;
constexpr int kSmCxVScroll = 2;
constexpr int kSmCyHScroll = 3;
constexpr int kSmCxBorder = 5;
constexpr int kSmCyBorder = 6;
constexpr int kSmCxDlgFrame = 7;
constexpr int kSmCyDlgFrame = 8;
constexpr int kSmCxIcon = 11;
constexpr int kSmCyIcon = 12;
constexpr int kSmCyMenu = 15;
constexpr int kSmCxEdge = 45;
constexpr int kSmCyEdge = 46;
constexpr int kSmCxSmIcon = 49;
constexpr int kSmCySmIcon = 50;
constexpr int kSmCxMenuCheck = 71;
constexpr int kSmCyMenuCheck = 72;
int GetSystemMetrics(int index);

// Colour depth of every context: 32 bits, 1 plane, 96 dots per inch. Tests force 8 bits to
// see the programs' paths for palette displays.
int DisplayBitsPerPixel();
void SetDisplayBitsPerPixel(int bits);
constexpr int kDpi = 96;
constexpr int kTwipsPerPixel = 15;

// No flat menus and no high contrast on Linux.
bool FlatMenus();
bool HighContrast();

// The menu font of the desktop: Tahoma 8 points.
struct FontFace {
  std::string name;
  double points = 8;
  bool bold = false;
};
FontFace MenuFont();

// The installed family that stands for a font name of the programs (Tahoma, MS Sans Serif and
// Arial are Liberation Sans; Times New Roman Liberation Serif; Courier New Liberation Mono).
std::string FontFamilyFor(std::string_view name);
// Sets the font's size of points as the screens the forms were laid out for draw it: whole
// pixels at 96 dpi, whatever the dpi of the X screen, so that texts keep to their boxes (which
// are twips at 15 a pixel); a scale factor of Qt's scales both alike.
void SetScreenPoints(QFont& font, double points);
// Makes Qt draw the programs' font names (Tahoma, MS Sans Serif, ...) in their installed
// families, so that a QFont keeps the name it was designed with; once is enough.
void SubstituteProgramFonts();
// A font of the name and size, mapped to the installed family, sized in pixels at 96 dpi.
QFont MakeFont(std::string_view name, double points, bool bold = false, bool italic = false,
               bool underline = false, bool strikeout = false);

}  // namespace gdi
