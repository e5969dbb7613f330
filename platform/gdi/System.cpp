/*
 * Answers the programs' questions about the display from constants and a colour table rather than
 * from the desktop. The colour depth is the one value that can change: a plain global, read and
 * set with no lock. Fonts take a single path: MakeFont maps the name through FontFamilyFor and
 * sizes the result with SetScreenPoints, while SubstituteProgramFonts feeds the same mapping to Qt
 * for fonts built elsewhere.
 */
#include "platform/gdi/System.h"

#include <QFont>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/text/VbStrings.h"

namespace gdi {

namespace {

int g_bitsPerPixel = 32;

struct SysColor {
  int index;
  std::uint32_t rrggbb;
};

// The classic scheme.
constexpr SysColor kSysColors[] = {
    {kColorScrollBar, 0xD4D0C8},
    {kColorBackground, 0x3A6EA5},
    {kColorActiveCaption, 0x0A246A},
    {kColorInactiveCaption, 0x808080},
    {kColorMenu, 0xD4D0C8},
    {kColorWindow, 0xFFFFFF},
    {kColorWindowFrame, 0x000000},
    {kColorMenuText, 0x000000},
    {kColorWindowText, 0x000000},
    {kColorCaptionText, 0xFFFFFF},
    {kColorActiveBorder, 0xD4D0C8},
    {kColorInactiveBorder, 0xD4D0C8},
    {kColorAppWorkspace, 0x808080},
    {kColorHighlight, 0x0A246A},
    {kColorHighlightText, 0xFFFFFF},
    {kColorBtnFace, 0xD4D0C8},
    {kColorBtnShadow, 0x808080},
    {kColorGrayText, 0x808080},
    {kColorBtnText, 0x000000},
    {kColorInactiveCaptionText, 0xD4D0C8},
    {kColorBtnHighlight, 0xFFFFFF},
    {kColor3DDkShadow, 0x404040},
    {kColor3DLight, 0xD4D0C8},
    {kColorInfoText, 0x000000},
    {kColorInfoBk, 0xFFFFE1},
    {kColorHotLight, 0x000080},
    {kColorGradientActiveCaption, 0xA6CAF0},
    {kColorGradientInactiveCaption, 0xC0C0C0},
    {kColorMenuHilight, 0x0A246A},
    {kColorMenuBar, 0xD4D0C8},
};

}  // namespace

// Searches the table from the top. Index 25 has no entry and gives 0, which a caller cannot tell
// from black.
ColorRef GetSysColor(int index) {
  for (const SysColor& c : kSysColors) {
    if (c.index == index) return FromHex(c.rrggbb);
  }
  return 0;
}

// The low byte of a system colour is its index: 0x8000000F gives 15, the button face. Other values
// lose their top byte, so 0x02123456 becomes 0x123456.
ColorRef ResolveOleColor(std::uint32_t value) {
  if (value & 0x80000000u) return GetSysColor(static_cast<int>(value & 0xFF));
  return value & 0xFFFFFF;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case kSmCxScreen:
      return 1024;
    case kSmCyScreen:
      return 768;
    case kSmCxVScroll:
    case kSmCyHScroll:
      return 17;
    case kSmCxBorder:
    case kSmCyBorder:
      return 1;
    case kSmCxDlgFrame:
    case kSmCyDlgFrame:
      return 3;
    case kSmCxIcon:
    case kSmCyIcon:
      return 32;
    case kSmCyMenu:
      return 19;
    case kSmCxEdge:
    case kSmCyEdge:
      return 2;
    case kSmCxSmIcon:
    case kSmCySmIcon:
      return 16;
    case kSmCxMenuCheck:
    case kSmCyMenuCheck:
      return 13;
    default:
      return 0;
  }
}

int DisplayBitsPerPixel() {
  return g_bitsPerPixel;
}
void SetDisplayBitsPerPixel(int bits) {
  g_bitsPerPixel = bits;
}

bool FlatMenus() {
  return false;
}
bool HighContrast() {
  return false;
}

FontFace MenuFont() {
  return FontFace{"Tahoma", 8, false};
}

namespace {

// Keys must be in upper case, because FontFamilyFor compares them with the upper-cased name.
const std::pair<const char*, const char*> kAliases[] = {
      {"TAHOMA", "Liberation Sans"},
      {"MS SANS SERIF", "Liberation Sans"},
      {"MICROSOFT SANS SERIF", "Liberation Sans"},
      {"ARIAL", "Liberation Sans"},
      {"VERDANA", "Liberation Sans"},
      {"TIMES NEW ROMAN", "Liberation Serif"},
      {"COURIER NEW", "Liberation Mono"},
};

}  // namespace

// The static initialiser runs the loop on the first call; later calls skip it. A name added here
// needs an entry in kAliases too, or it is substituted by itself.
void SubstituteProgramFonts() {
  static const bool done = [] {
    for (const char* name : {"Tahoma", "MS Sans Serif", "Microsoft Sans Serif", "Arial",
                             "Verdana", "Times New Roman", "Courier New"})
      QFont::insertSubstitution(QString::fromLatin1(name),
                                QString::fromStdString(FontFamilyFor(name)));
    return true;
  }();
  (void)done;
}

// Case does not matter for the lookup. A name without an alias comes back in its own spelling.
std::string FontFamilyFor(std::string_view name) {
  const std::string upper = text::UCase(std::string(name));
  for (const auto& [from, to] : kAliases) {
    if (upper == from) return to;
  }
  return name.empty() ? std::string("Liberation Sans") : std::string(name);
}

// 8 points give 8 * 96 / 72 = 10.67, so 11 pixels. The lower bound of 1 is there because Qt
// refuses a pixel size of zero.
void SetScreenPoints(QFont& font, double points) {
  // The platform rounds the cell height to whole pixels: -MulDiv(points, 96, 72).
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kDpi / 72.0))));
}

QFont MakeFont(std::string_view name, double points, bool bold, bool italic, bool underline,
               bool strikeout) {
  QFont font(QString::fromStdString(FontFamilyFor(name)));
  // CreateFontIndirect converts pixels to points first and this turns them back: 13 pixels arrive
  // as 9.75 points and end as 13.
  SetScreenPoints(font, points);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  font.setStrikeOut(strikeout);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

}  // namespace gdi
