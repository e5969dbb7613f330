// The button's colour schemes and faces: slots per theme, the face of each style and state
// drawn as horizontal gradient lines, the layout and drawing of picture and caption, and the
// rounded corners.
#include "uicontrols/modButton.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "base/text/Cp1252.h"
#include "common/text/VbFormat.h"
#include "platform/gdi/System.h"
#include "uicontrols/modHDCPicture.h"
#include "uicontrols/zvButton.h"

namespace zv {

namespace {

// One row of the colour table. A row's index is its slot number, so the row order has to match the
// array in GradientSlot and the cases in ValueSlot. Colours are packed with red in the lowest
// byte, as GradientEnd packs them.
struct Row {
  const char* name;
  bool gradient;
  std::uint32_t v[7][2];  // per column: start, stop (stop unused for single colours)
  bool keptInLowColour;
};

// Marks a cell that ApplyScheme must skip, so the slot keeps the colour it had. A 24-bit colour
// can't collide with it, and SchemeTable tests only the start value of a cell for it.
constexpr std::uint32_t kKept = 0xFFFFFFFF;

// Columns: Blue, Oliven, Silver, LightBlue, Black, NonXP, LowColour.
constexpr Row kTable[kSlotCount] = {
    {"MenuBack", true, {{0xFEECDD, 0xE2A981}, {0xDEF7F4, 0x91C6B7}, {0xFAF4F3, 0xB59799}, {0xFFEFE3, 0xFFD3B1}, {0x000000, 0xC0C0C0}, {0xF2F4F5, 0xCAD2D5}, {0xD8E9EC, 0xD8E9EC}}, false},
    {"MenuHover", true, {{0xCEF7FF, 0x94D3FF}, {0xCEF7FF, 0x94D3FF}, {0xCEF7FF, 0x94D3FF}, {0xCCF5FF, 0x75DBFF}, {0xCCF5FF, 0x75DBFF}, {0xD2BDB6, 0xD2BDB6}, {0xFFFFFF, 0xFFFFFF}}, false},
    {"MenuPressed", true, {{0x87CBFE, 0x4C8FFE}, {0x87CBFE, 0x4C8FFE}, {0x87CBFE, 0x4C8FFE}, {0x3D97FC, 0x5EB8FF}, {0x3D97FC, 0x5EB8FF}, {0xB59285, 0xB59285}, {0x808000, 0x808000}}, false},
    {"MenuChecked", true, {{0x8CD5FF, 0x55ADFF}, {0x8CD5FF, 0x55ADFF}, {0x8CD5FF, 0x55ADFF}, {0x92CFFF, 0x49AFFF}, {0x92CFFF, 0x49AFFF}, {0xD8D5D4, 0xD8D5D4}, {0xFFFFFF, 0xFFFFFF}}, false},
    {"MenuBorder", false, {{0x800000, 0}, {0x385D3F, 0}, {0x6F4B4B, 0}, {0x69BDFF, 0}, {0x000000, 0}, {0x6A240A, 0}, {0x808000, 0}}, false},
    {"MenuSeparator", false, {{0x9C613B, 0}, {0x588060, 0}, {0x947C7C, 0}, {0xD99D6F, 0}, {0x000000, 0}, {0xD1D8DB, 0}, {0xD8E9EC, 0}}, false},
    {"NavBack", true, {{0xFCE1CB, 0xE0A47D}, {0xCFF0EA, 0x8CC0B1}, {0xECE2E1, 0xB19395}, {0xFFEFE3, 0xFFD1AD}, {0x000000, 0xC0C0C0}, {0xFFFFFF, 0xC9D1D5}, {0xD8E9EC, 0xD8E9EC}}, false},
    {"NavHover", true, {{0xDCFFFF, 0x5BC0F7}, {0xDCFFFF, 0x5BC0F7}, {0xDCFFFF, 0x5BC0F7}, {0xE4FEFF, 0x67D7FF}, {0xE4FEFF, 0x67D7FF}, {0xD2BDB6, 0xD2BDB6}, {0xFFFFFF, 0xFFFFFF}}, false},
    {"NavPressed", true, {{0x94EEFB, 0x1595EE}, {0x94EEFB, 0x1595EE}, {0x94EEFB, 0x1595EE}, {0x64D3FF, 0x3C8CFF}, {0x64D3FF, 0x3C8CFF}, {0xB59285, 0xB59285}, {0x808000, 0x808000}}, false},
    {"NavChecked", true, {{0x94EEFB, 0x1595EE}, {0x94EEFB, 0x1595EE}, {0x94EEFB, 0x1595EE}, {0x96E1FF, 0x3FABFF}, {0x96E1FF, 0x3FABFF}, {0xD8D5D4, 0xD8D5D4}, {0xFFFFFF, 0xFFFFFF}}, false},
    {"NavBorder", false, {{0x962D00, 0}, {0x588060, 0}, {0x947C7C, 0}, {0xCF9365, 0}, {0x000000, 0}, {0x808080, 0}, {0x99A8AC, 0}}, false},
    {"NoteShade", true, {{0xA7938A, 0x82726B}, {0xA7938A, 0x82726B}, {0xA7938A, 0x82726B}, {0xA7938A, 0x82726B}, {0xA7938A, 0x82726B}, {0xA7938A, 0x82726B}, {0x808080, 0x808080}}, false},
    {"FrameTitle", true, {{0xD68759, 0x933803}, {0x82C0AF, 0x447A63}, {0xBFA7A8, 0x916F70}, {0xFFEFE3, 0xFFD2AF}, {0x000000, 0xC0C0C0}, {0x808080, 0x808080}, {0x99A8AC, 0x99A8AC}}, false},
    {"LabelBack", true, {{0xFADAC4, 0xF5BFA0}, {0xE4F1F2, 0xAADADA}, {0xF7F3F3, 0xE6D8D8}, {0xFFE8D6, 0xFFE8D6}, {0x000000, 0xC0C0C0}, {0xF4F5F6, 0xCAD2D6}, {0xD8E9EC, 0xD8E9EC}}, false},
    {"LabelTopLine", false, {{0xF5BE9E, 0}, {0xA7D9D9, 0}, {0xE5D7D7, 0}, {0xFFFFFF, 0}, {0x000000, 0}, {0xC8D0D4, 0}, {0x99A8AC, 0}}, false},
    {"NoteInner", false, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {kKept, 0}}, true},
    {"ToolBarBack", true, {{0xF7CEB4, 0xF7CEB4}, {0xCBE7E7, 0xCBE7E7}, {0xEFE7E7, 0xEFE7E7}, {0xFFDBBF, 0xFFDBBF}, {0x000000, 0xC0C0C0}, {0xE1E5E7, 0xE1E5E7}, {0xC8D0D4, 0xC8D0D4}}, false},
    {"ExplorerBack", true, {{0xFEECDD, 0xC97A4A}, {0xDEF7F4, 0xDEF7F4}, {0xFAF4F3, 0xB5A2A2}, {0xFFEFE3, 0xFFEFE3}, {0xFFEFE3, 0xFFEFE3}, {0xF2F4F5, 0xC8D0D4}, {0xFFFFFF, 0xFFFFFF}}, false},
    {"Label2003Back", true, {{0xFEECDD, 0xE2A981}, {0xDEF7F4, 0x91C6B7}, {0xFAF4F3, 0xB59799}, {0xFFEFE3, 0xFFD3B1}, {0x000000, 0xC0C0C0}, {0xF2F4F5, 0xCAD2D5}, {0xD8E9EC, 0xD8E9EC}}, false},
    {"CommandStrip", true, {{0xD68759, 0x933803}, {0x82C0AF, 0x447A63}, {0xBFA7A8, 0x916F70}, {0xFFE8D7, 0xD99D6F}, {0xFFE8D7, 0xD99D6F}, {0x808080, 0x808080}, {0x99A8AC, 0x99A8AC}}, false},
    {"DisabledText", false, {{0x8D8D8D, 0}, {0x8D8D8D, 0}, {0x8D8D8D, 0}, {0x8D8D8D, 0}, {0x8D8D8D, 0}, {0x8D8D8D, 0}, {0x8D8D8D, 0}}, false},
    {"SelectedText", false, {{0x80000012, 0}, {0x80000012, 0}, {0x80000012, 0}, {0x80000012, 0}, {0x80000012, 0}, {0xFFFFFF, 0}, {0xFFFFFF, 0}}, false},
    {"ThemeBack", false, {{0xFADAC4, 0}, {0xE4F1F2, 0}, {0xF7F3F3, 0}, {0xFFDBBF, 0}, {0xFFDBBF, 0}, {0xF4F5F6, 0}, {0xFFFFFF, 0}}, false},
};

// Maps slots 0 to 19 to their gradient members and returns null from 20 up, which sends callers on
// to ValueSlot. Slots must not be negative. A new gradient row in the table needs its member
// inserted here at the same position and the limit of 20 raised together with the case numbers in
// ValueSlot.
tColor* GradientSlot(ButtonColors* c, int slot) {
  tColor* all[20] = {&c->MenuBack,     &c->MenuHover,    &c->MenuPressed,   &c->MenuChecked,
                       &c->MenuBorder,   &c->MenuSeparator, &c->NavBack,      &c->NavHover,
                       &c->NavPressed,   &c->NavChecked,   &c->NavBorder,     &c->NoteShade,
                       &c->FrameTitle,   &c->LabelBack,    &c->LabelTopLine,  &c->NoteInner,
                       &c->ToolBarBack,  &c->ExplorerBack, &c->Label2003Back, &c->CommandStrip};
  return slot < 20 ? all[slot] : nullptr;
}

// Maps slots 20 to 22, which hold one plain number instead of a colour pair. That lets
// SelectedText keep a value such as 0x80000012 unchanged, since its high bit would be lost if it
// were split into red, green and blue bytes. Callers dereference the result unchecked, so they may
// only pass slots below kSlotCount.
std::int32_t* ValueSlot(ButtonColors* c, int slot) {
  switch (slot) {
    case 20:
      return &c->DisabledText;
    case 21:
      return &c->SelectedText;
    case 22:
      return &c->ThemeBack;
    default:
      return nullptr;
  }
}

}  // namespace

// The scheme's numeric value is used directly as the column index, so the enumerators must run in
// the table's column order. A kept cell comes back as start 0 with set false; test set before
// using the colour, because 0 is also a real black.
SchemeCell SchemeTable(int slot, Scheme scheme) {
  const Row& r = kTable[slot];
  const int col = static_cast<int>(scheme);
  const bool kept = r.v[col][0] == kKept;
  return SchemeCell{kept ? 0 : r.v[col][0], r.gradient ? r.v[col][1] : 0, r.gradient, !kept};
}

const char* SlotName(int slot) { return kTable[slot].name; }

// Writes one scheme column over the whole colour set. Calling it for another scheme replaces the
// previous colours except in slots whose cell is marked as kept: NoteInner retains its old value
// when the low-colour column is applied.
void ApplyScheme(Scheme scheme, ButtonColors* colors) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const SchemeCell cell = SchemeTable(slot, scheme);
    if (!cell.set) continue;
    if (tColor* g = GradientSlot(colors, slot)) {
      g->StartColor = LongToRGB(static_cast<std::int32_t>(cell.start));
      // A gradient member backed by a single-colour row, such as MenuBorder, has only its start
      // written here; its stop colour stays as it was and shouldn't be read.
      if (cell.gradient) g->StopColor = LongToRGB(static_cast<std::int32_t>(cell.stop));
    } else {
      *ValueSlot(colors, slot) = static_cast<std::int32_t>(cell.start);
    }
  }
}

// Reads a slot back from live colours in the same form SchemeTable returns, so the two can be
// compared. The set flag is true throughout because a live slot has a colour even where the scheme
// kept it.
SchemeCell SlotOf(const ButtonColors& colors, int slot) {
  // The cast only lets the two slot lookups be shared with ApplyScheme; nothing is written through
  // it.
  auto& c = const_cast<ButtonColors&>(colors);
  if (const tColor* g = GradientSlot(&c, slot)) {
    const bool gradient = kTable[slot].gradient;
    return SchemeCell{static_cast<std::uint32_t>(GradientEnd(*g, 0)),
                      gradient ? static_cast<std::uint32_t>(GradientEnd(*g, -1)) : 0, gradient, true};
  }
  return SchemeCell{static_cast<std::uint32_t>(*ValueSlot(&c, slot)), 0, false, true};
}

// Flattens selected colours into packed numbers. The record is a snapshot, so it has to be rebuilt
// whenever the colours change, as ApplyColorScheme does after its last change to them.
tMenuColorType ButtonColorRecord(const ButtonColors& c) {
  tMenuColorType r;
  r.MenuButton.Back.StartColor = GradientEnd(c.MenuBack, 0);
  r.MenuButton.Back.StopColor = GradientEnd(c.MenuBack, -1);
  r.MenuButton.Move.StartColor = GradientEnd(c.MenuHover, 0);
  r.MenuButton.Frame.StartColor = GradientEnd(c.MenuHover, 0);
  r.NavigationButton.Frame.StartColor = GradientEnd(c.NavBorder, 0);
  r.ToolBar.Back.StartColor = GradientEnd(c.ToolBarBack, -1);
  r.DefaultBackColor = c.ThemeBack;
  return r;
}

// Packs one end of a gradient into a number: -1 picks the stop colour, any other value the start.
// Components are rounded first, then red 221, green 236 and blue 254 give 221 + 256 x 236 + 65536
// x 254 = 0xFEECDD.
std::int32_t GradientEnd(const tColor& colors, int which) {
  const RGB& c = which == -1 ? colors.StopColor : colors.StartColor;
  const long r = RoundEven(c.Red), g = RoundEven(c.Green), b = RoundEven(c.Blue);
  for (long v : {r, g, b}) {
    // One component out of range turns the whole colour into 0, which is black; nothing is
    // clamped.
    if (v < 0 || v > 255) return 0;
  }
  return static_cast<std::int32_t>(r + 256 * g + 65536 * b);
}

// Fills the rectangle when fill is 1 and draws just its outline for any other value. The colour
// may be a system colour, since it is resolved before the brush is made. The brush lives only for
// this call.
void DrawRect(gdi::HDC dc, int left, int top, int right, int bottom, std::uint32_t color,
              int fill) {
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::ResolveOleColor(color));
  if (fill == 1) {
    gdi::FillRect(dc, {left, top, right, bottom}, brush);
  } else {
    gdi::FrameRect(dc, {left, top, right, bottom}, brush);
  }
  gdi::DeleteObject(brush);
}

// Copies a block pixel by pixel and leaves the target untouched wherever the source has the mask
// colour. Both images are read as 32-bit pixels, so they must have such a format. The second
// context is not used. Rows and columns outside either image are skipped one at a time, so
// negative or oversized positions simply clip.
void MaskedCopy(gdi::HDC target, gdi::HDC, gdi::HDC source, int sourceX, int sourceY,
                int width, int height, int targetX, int targetY, std::uint32_t maskColor) {
  QImage* dst = gdi::DCImage(target);
  QImage* src = gdi::DCImage(source);
  if (!dst || !src) return;
  const std::uint32_t key = gdi::ResolveOleColor(maskColor) & 0xFFFFFF;
  // The mask has red in its low byte while an image pixel has blue there, so the outer bytes are
  // swapped: mask 0x0000FF (red) becomes pixel 0xFF0000. Without the swap only colours with equal
  // red and blue would match.
  const std::uint32_t keyPixel = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
  for (int y = 0; y < height; ++y) {
    const int sy = sourceY + y, ty = targetY + y;
    if (sy < 0 || sy >= src->height() || ty < 0 || ty >= dst->height()) continue;
    const auto* s = reinterpret_cast<const std::uint32_t*>(src->constScanLine(sy));
    auto* d = reinterpret_cast<std::uint32_t*>(dst->scanLine(ty));
    for (int x = 0; x < width; ++x) {
      const int sx = sourceX + x, tx = targetX + x;
      if (sx < 0 || sx >= src->width() || tx < 0 || tx >= dst->width()) continue;
      // Alpha is left out of the comparison, so a mask-coloured pixel is skipped whatever its
      // opacity.
      if ((s[sx] & 0xFFFFFF) == keyPixel) continue;
      // A target without an alpha channel gets its unused top byte set to 0xFF; one with alpha
      // takes over the source's own value.
      d[tx] = (s[sx] & 0xFFFFFF) | (dst->hasAlphaChannel() ? (s[sx] & 0xFF000000u) : 0xFF000000u);
    }
  }
}

// Makes the quarter-opaque copy used for faded pictures. The colour bytes are scaled along with
// the alpha because alpha blending expects premultiplied pixels: 255 becomes 64 and 128 becomes
// 32. Pure black is the transparent colour here, so black parts of the picture itself vanish too.
// If no pixel buffer could be made, the bitmap is returned without one, never as null.
std::unique_ptr<cAlphaBitmap> FadeToAlpha(const ctlhost::Picture& picture) {
  auto dib = std::make_unique<cAlphaBitmap>();
  dib->CreateFromPicture(picture);
  std::uint8_t* bits = dib->DIBSectionBitsPtr();
  if (!bits) return dib;
  // round(v x 64 / 255) for every byte value, worked out once.
  static const auto quarter = [] {
    std::array<std::uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = static_cast<std::uint8_t>(RoundEven(v * 64 / 255.0));
    return t;
  }();
  const long stride = dib->BytesPerScanLine();
  for (long y = 0; y < dib->Height(); ++y) {
    std::uint8_t* row = bits + y * stride;
    // Stops at the last whole 4-byte pixel of the row, so writing the alpha byte at x + 3 stays
    // inside the scan line.
    for (long x = 0; x <= stride - 4; x += 4) {
      const bool black = row[x] == 0 && row[x + 1] == 0 && row[x + 2] == 0;
      // Black becomes fully clear (its bytes are 0 already), the rest a quarter opaque.
      row[x + 3] = black ? 0 : 64;
      if (black) continue;
      for (int k = 0; k < 3; ++k) row[x + k] = quarter[row[x + k]];
    }
  }
  return dib;
}

// Builds a window shape with stepped corners: 1 cuts the left pair, 2 the right pair, 3 all four,
// and any other value leaves the full rectangle. Each corner loses two pixels in its outermost row
// and one in the next. The region is handed to the caller and not deleted here.
gdi::HRGN CornerRegion(int w, int h, int roundCorner) {
  const gdi::HRGN region = gdi::CreateRectRgn(0, 0, w, h);
  auto cut = [region](int l, int t, int r, int b) {
    const gdi::HRGN part = gdi::CreateRectRgn(l, t, r, b);
    gdi::CombineRgn(region, region, part, gdi::kRgnDiff);
    gdi::DeleteObject(part);
  };
  if (roundCorner == 1 || roundCorner == 3) {
    cut(0, 0, 2, 1);
    cut(0, h - 1, 2, h);
    cut(0, 1, 1, 2);
    cut(0, h - 2, 1, h - 1);
  }
  if (roundCorner == 2 || roundCorner == 3) {
    cut(w - 2, 0, w, 1);
    cut(w - 2, h - 1, w, h);
    cut(w - 1, 1, w, 2);
    cut(w - 1, h - 2, w, h - 1);
  }
  return region;
}

// --- The button's drawing ---

void zvButton::ApplyColorScheme() {
  // Displays with more than 256 colours get a themed scheme; the rest share the low-colour column.
  if (zv::DeviceColors(hDC()) > 256) {
    if (buttonType_ == Frame) SetForeColor(0xFFFFFF);
    // Without a forced theme the button uses LightBlue, so the NonXP colours are reached only by
    // forcing a theme that the switch below doesn't list.
    CurrentTheme = forceTheme_ != Default ? forceTheme_ : static_cast<long>(LightBlue);
    Scheme scheme = Scheme::kNonXP;
    switch (CurrentTheme) {
      case Blue:
        scheme = Scheme::kBlue;
        break;
      case Oliven:
        scheme = Scheme::kOliven;
        break;
      case Silver:
        scheme = Scheme::kSilver;
        break;
      case LightBlue:
        scheme = Scheme::kLightBlue;
        break;
      case Black:
        scheme = Scheme::kBlack;
        break;
      default:
        break;
    }
    ApplyScheme(scheme, &colors_);
    // These two schemes have a light start colour or their own look for frame titles, so the white
    // caption colour set above is replaced. This has to come after that first assignment.
    if ((scheme == Scheme::kLightBlue || scheme == Scheme::kBlack) && buttonType_ == Frame) {
      SetForeColor(0x8B4215);
    }
  } else {
    ApplyScheme(Scheme::kLowColour, &colors_);
  }
  // Both table rows hold the same colours in every column, so this changes nothing as the table
  // stands; if one row is edited, MenuBack wins. It must precede the snapshot in record_.
  colors_.Label2003Back = colors_.MenuBack;
  record_ = ButtonColorRecord(colors_);
  // A NoteFrame keeps the background colour it already has, while the other types take the
  // theme's.
  if (buttonType_ != NoteFrame) SetBackColor(static_cast<std::uint32_t>(colors_.ThemeBack));
}

// Chooses the face by priority: design mode shows the resting face whatever the mouse does, and
// pressed wins over hover. State 0 is the resting face, with hover painted over it, and state 2 is
// the pressed one.
void zvButton::PaintState() {
  if (!ambient().UserMode) {
    DrawFace(0, false, buttonType_);
  } else if (Pressed) {
    DrawFace(2, false, buttonType_);
  } else if (Hover) {
    DrawFace(0, true, buttonType_);
  } else {
    DrawFace(0, false, buttonType_);
  }
}

// Paints the whole background for one style and state, then borders, separator, grip and symbols
// on top. It also sets foreColor_, which DrawCaption uses, so the face has to be drawn before the
// caption.
void zvButton::DrawFace(int state, bool hover, long style) {
  const gdi::HDC dc = hDC();
  const int W = static_cast<int>(FaceWidth);
  const int S = SeparatorWidth;
  // This is a reference, so the 3 added for menu faces is written back to FaceHeight and is seen
  // by the later steps and by ApplyCornerRegion. FaceHeight has to be set afresh before each face,
  // or it grows by another 3.
  long& H = FaceHeight;
  float step = 0;
  // A failed division ends the face; what was drawn stays.
  auto adjustable = [&](double d) {
    if (d == 0) return false;
    step = static_cast<float>(colorAdjust_.empty() ? 255.0 / d : text::Val(colorAdjust_) / d);
    return true;
  };
  // Like adjustable, but with the style's own range in place of 255; colorAdjust_ still overrides
  // it.
  auto fixed = [&](double numerator, double d) {
    if (d == 0) return false;
    step = static_cast<float>((colorAdjust_.empty() ? numerator : text::Val(colorAdjust_)) / d);
    return true;
  };
  // Ignores colorAdjust_, so hover and pressed faces that use it look the same whatever the
  // adjustment is.
  auto plain = [&](double d) {
    if (d == 0) return false;
    step = static_cast<float>(255.0 / d);
    return true;
  };
  auto G = [](const tColor& c, long p) { return GradientColor(c, p); };
  // Gradient positions run from 0 downwards. With H = 20 and step 12.75, row 10 gives -128 and row
  // 20 gives -255.
  auto lin = [&](long i) { return RoundEven(static_cast<float>(-step * i)); };
  // Same end points as lin but slow at the top: with H = 20 and step 12.75, row 10 gives only -64
  // while row 20 still gives -255.
  auto q = [&](long i) {
    return RoundEven((static_cast<double>(i) / H) * i * (-static_cast<double>(step)));
  };
  auto row = [&](long y, std::int32_t c, int x1, int x2) {
    DrawLine(dc, x1, static_cast<int>(y), x2, static_cast<int>(y), c);
  };
  auto frame = [&](int l, int t, int r, int b, std::int32_t c) {
    DrawRect(dc, l, t, r, b, static_cast<std::uint32_t>(c), 0);
  };
  auto start = [](const tColor& c) { return GradientEnd(c, 0); };
  auto linear = [&](const tColor& c) {
    for (long i = 0; i <= H; ++i) row(i, G(c, lin(i)), 0, W);
  };
  auto quadratic = [&](const tColor& c) {
    for (long i = 0; i <= H; ++i) row(i, G(c, q(i)), 0, W);
  };
  // Lays the same gradient from the bottom up, so the start colour ends at the lower edge and the
  // face looks pushed in.
  auto reverse = [&](const tColor& c) {
    for (long i = 0; i <= H; ++i) row(H - i, G(c, lin(i)), 0, W);
  };
  // Splits the face at one third. The top part runs downwards, and the rest is laid from the
  // bottom upwards. With H = 24, rows 0 to 8 use positions 0 to -85, then i = 10 lands on row 22
  // with -106 and i = 24 on row 8 with -255, painting over the earlier row 8. Row 23 is left to
  // the border lines drawn afterwards.
  auto twoPart = [&](const tColor& c) {
    const long n = RoundEven(H / 3.0);
    for (long i = 0; i <= n; ++i) row(i, G(c, lin(i)), 0, W);
    for (long i = n + 2; i <= H; ++i) row(RoundEven(H - (i - H / 3.0)), G(c, lin(i)), 0, W);
  };
  const bool lightBlue = CurrentTheme == LightBlue;

  // The caption colour of this face.
  if (style == NavigationButton && (state == 2 || (hover && checked_))) {
    foreColor_ = static_cast<std::uint32_t>(colors_.SelectedText);
  } else {
    foreColor_ = SurfaceTextColor();
  }

  // The resting menu face is drawn 3 rows taller than the button. With FaceHeight 22, H becomes 25
  // and i runs from 1 to 23, filling rows 0 to 22.
  auto menuNormal = [&] {
    H += 3;
    if (!adjustable(H)) return false;
    for (long i = 1; i <= H - 2; ++i) row(i - 1, G(colors_.MenuBack, q(i)), 0, W);
    return true;
  };

  bool ok = true;
  // Styles from Frame to Label2003 look the same in every state, and a disabled button of any
  // style is drawn here as well, without hover or pressed effects. The range test depends on the
  // order of the style enumerators.
  if ((style >= Frame && style <= Label2003) || !isEnabled()) {
    switch (style) {
      case MenuButton:
        ok = menuNormal();
        break;
      case Frame:
        if ((ok = adjustable(H))) {
          linear(colors_.FrameTitle);
          // The border goes round the control's full height while the gradient covers only
          // FaceHeight, so the title strip can be shorter than the frame.
          frame(0, 0, W, height(), start(colors_.NavBorder));
        }
        break;
      case Label:
        if ((ok = adjustable(H))) {
          linear(colors_.LabelBack);
          row(0, start(colors_.LabelTopLine), 0, W);
          row(H - 1, start(colors_.NavBorder), 0, W);
        }
        break;
      case ToolBar:
        // A range of 50 uses only the first part of the gradient, which keeps the toolbar nearly
        // flat.
        if ((ok = fixed(50, H))) quadratic(colors_.ToolBarBack);
        break;
      case NoteFrame:
        step = 42.5f;
        // Seven nested one-pixel frames between the border at 0 and the inner line at 8. Positions
        // go from -42 for the outermost to -255 for the sixth and -298 for the seventh.
        for (int i = 1; i <= 7; ++i) {
          frame(i, i, W - i, static_cast<int>(H) - i, G(colors_.NoteShade, RoundEven(-42.5 * i)));
        }
        frame(0, 0, W, static_cast<int>(H), start(colors_.NavBorder));
        frame(8, 8, W - 8, static_cast<int>(H) - 8, start(colors_.NoteInner));
        break;
      case ExplorerBar:
        // A range of 383 passes position -255 at about four fifths of the height, so the gradient
        // has run its length before the bottom edge.
        if ((ok = fixed(383, H))) quadratic(colors_.ExplorerBack);
        break;
      case Label2003:
        if ((ok = fixed(383, H))) quadratic(colors_.Label2003Back);
        break;
      default:
        if ((ok = plain(H))) quadratic(colors_.MenuBack);
    }
  } else if (state == 0) {
    if (style == MenuButton && !checked_) {
      ok = menuNormal();
    } else if (style == MenuButton) {
      if ((ok = adjustable(H))) {
        for (long i = 0; i <= H; ++i) {
          row(i, G(colors_.MenuBack, q(i)), 0, S);
          row(i, G(colors_.MenuChecked, q(i)), S, W);
        }
        row(0, start(colors_.MenuBack), 0, W);
        frame(S, 1, W, static_cast<int>(H), start(colors_.MenuBorder));
      }
    } else if (style == NavigationButton) {
      if ((ok = adjustable(H))) {
        const tColor& c = checked_ ? colors_.NavChecked : colors_.NavBack;
        lightBlue ? twoPart(c) : linear(c);
      }
    }
    // Hover is painted over the resting face just drawn. An xButton has no resting background of
    // its own, so it gets one only here or when pressed.
    if (ok && hover) {
      if (style == MenuButton && !checked_) {
        if ((ok = plain(H))) {
          // H already includes the 3 from menuNormal, hence the smaller limits: with FaceHeight
          // 22, H is 25, the rows stop at 21 and the frame ends at 22.
          for (long i = 1; i <= H - 4; ++i) {
            row(i, G(colors_.MenuBack, q(i)), 0, S);
            row(i, G(colors_.MenuHover, lin(i)), S + 1, W);
          }
          if (office2003Border_) frame(S, 1, W, static_cast<int>(H) - 3, start(colors_.MenuBorder));
        }
      } else if (style == MenuButton) {
        // The checked resting face didn't grow H, so it's done here to let the frame below
        // subtract the same 3 as in the unchecked case.
        H += 3;
        if ((ok = adjustable(H))) {
          for (long i = 1; i <= H - 1; ++i) {
            row(i, G(colors_.MenuBack, q(i)), 0, S);
            row(H - i, G(colors_.MenuPressed, q(i)), S + 1, W);
          }
          if (office2003Border_) frame(S, 1, W, static_cast<int>(H) - 3, start(colors_.MenuBorder));
        }
      } else if (style == NavigationButton || style == xButton) {
        if ((ok = plain(H))) {
          if (!checked_) {
            lightBlue ? twoPart(colors_.NavHover) : quadratic(colors_.NavHover);
          } else {
            lightBlue ? twoPart(colors_.NavPressed) : reverse(colors_.NavPressed);
          }
          if (office2003Border_) frame(0, 0, W, static_cast<int>(H), start(colors_.NavBorder));
        }
      }
    }
  } else if (state == 2) {
    if (style == MenuButton) {
      // No 3 is added for the pressed menu face, so its frame reaches down to H itself.
      if ((ok = plain(H))) {
        row(0, G(colors_.MenuBack, RoundEven(-step)), 0, W);
        for (long i = 2; i <= H - 2; ++i) {
          row(i, G(colors_.MenuBack, q(i)), 0, S);
          row(H - i, G(colors_.MenuPressed, q(i)), S + 1, W);
        }
        row(H - 1, G(colors_.MenuBack, lin(H)), 0, W);
        row(H, G(colors_.MenuBack, lin(H)), 0, W);
        if (office2003Border_) frame(S, 1, W, static_cast<int>(H), start(colors_.MenuBorder));
      }
    } else if (style == NavigationButton || style == xButton) {
      if ((ok = plain(H))) {
        lightBlue ? twoPart(colors_.NavPressed) : reverse(colors_.NavPressed);
        if (office2003Border_) frame(0, 0, W, static_cast<int>(H), start(colors_.NavBorder));
      }
    }
  }
  // A zero height leaves before the finishing touches too.
  if (!ok) return;

  // Finishing touches.
  if (style == NavigationButton) {
    if (office2003Border_) frame(0, 0, W, static_cast<int>(H), start(colors_.NavBorder));
    // The bottom line is drawn for navigation buttons even when office2003Border_ is off, so
    // stacked buttons stay separated.
    row(H - 1, start(colors_.NavBorder), 0, W);
  }
  if (style == MenuButton && menuSeperator_) {
    // A coloured line with a white one a pixel to the right and below gives an engraved separator.
    DrawLine(dc, 2, 4, 2, 19, start(colors_.MenuSeparator));
    DrawLine(dc, 3, 5, 3, 20, 0xFFFFFF);
  }
  const int h = static_cast<int>(H);
  if (style == CommandBar) {
    for (long i = 0; i <= H; ++i) row(i, G(colors_.CommandStrip, q(i)), W - 12, W);
    row(0, start(colors_.CommandStrip), W - 13, W);
    row(H - 1, start(colors_.MenuSeparator), 0, W);
    // The arrow's segments are measured from the bottom right corner, so they follow the face when
    // it is resized.
    struct Seg {
      int x1, y1, x2, y2;
      std::int32_t c;
    } chevron[] = {
        {W - 10, h - 10, W - 5, h - 10, 0}, {W - 9, h - 9, W - 4, h - 9, 0xFFFFFF},
        {W - 10, h - 7, W - 5, h - 7, 0},   {W - 9, h - 6, W - 6, h - 6, 0},
        {W - 6, h - 6, W - 4, h - 6, 0xFFFFFF}, {W - 8, h - 5, W - 7, h - 5, 0},
        {W - 7, h - 5, W - 5, h - 5, 0xFFFFFF}, {W - 7, h - 4, W - 6, h - 4, 0xFFFFFF},
    };
    for (const Seg& s : chevron) DrawLine(dc, s.x1, s.y1, s.x2, s.y2, s.c);
  }
  if (style == CommandBar || style == Label2003) {
    const std::int32_t stop = GradientEnd(colors_.CommandStrip, -1);
    // Four grip dots, 4 rows apart. For k = 4 the dark lines lie on rows 9 and 10 and the white
    // highlight on rows 10 and 11.
    for (int k = 0; k <= 12; k += 4) {
      DrawLine(dc, 4, k + 5, 6, k + 5, stop);
      DrawLine(dc, 4, k + 6, 6, k + 6, stop);
      DrawLine(dc, 6, k + 6, 5, k + 6, 0xFFFFFF);
      DrawLine(dc, 5, k + 7, 7, k + 7, 0xFFFFFF);
    }
  }
  if (style == xButton) {
    // Each entry is start x, end x and row. Seven rows from h - 12 to h - 6 form each diagonal,
    // and the two cross on row h - 9.
    const int cross[14][3] = {
        {W - 12, W - 10, h - 12}, {W - 11, W - 9, h - 11}, {W - 10, W - 8, h - 10},
        {W - 9, W - 7, h - 9},    {W - 8, W - 6, h - 8},   {W - 7, W - 5, h - 7},
        {W - 6, W - 4, h - 6},    {W - 6, W - 4, h - 12},  {W - 7, W - 5, h - 11},
        {W - 8, W - 6, h - 10},   {W - 9, W - 7, h - 9},   {W - 10, W - 8, h - 8},
        {W - 11, W - 9, h - 7},   {W - 12, W - 10, h - 6},
    };
    for (const auto& c : cross) DrawLine(dc, c[0], c[2], c[1], c[2], 0);
  }
}

// Measures the caption at the width CaptionRect has on entry, so callers must reset it to
// InnerRect first; otherwise the previous, narrower result would set the wrapping width. The
// result starts at x = 10 and is centred vertically: with an inner top of 4, bottom of 26 and text
// height 13, the top is 4 + 9 / 2 = 8.
void zvButton::LayoutCaption() {
  const gdi::DrawTextParams params{1, 1, 1};
  // The text passes through the Windows-1252 code page exactly as in DrawCaption, so what is
  // measured is what gets drawn.
  const std::string ansi = text::Cp1252ToUtf8(text::Utf8ToCp1252(caption_));
  gdi::Rect r = CaptionRect;
  gdi::DrawTextEx(hDC(), ansi, &r,
                  gdi::kDtCalcRect | gdi::kDtWordBreak | gdi::kDtVCenter | gdi::kDtCenter, &params);
  const int tw = r.right - r.left, th = r.bottom - r.top;
  const int iT = InnerRect.top, iB = InnerRect.bottom;
  CaptionRect.left = 10;
  CaptionRect.top = iT + ((iB - iT) - th) / 2;
  CaptionRect.right = 10 + tw;
  CaptionRect.bottom = CaptionRect.top + th;
}

// Works out all rectangles from the current size, font and picture, and must run again after any
// of them changes, as FitCaption does. A Frame lays out its content in a 25-pixel title strip
// instead of the full height.
void zvButton::LayoutContent() {
  const int S = SeparatorWidth;
  ButtonRect = {S, 0, width() - 1, buttonType_ == Frame ? 25 : height() - 1};
  InnerRect = {ButtonRect.left + 4, ButtonRect.top + 4, ButtonRect.right - 3, ButtonRect.bottom - 3};
  const int iL = InnerRect.left, iT = InnerRect.top, iR = InnerRect.right, iB = InnerRect.bottom;
  const int PW = static_cast<int>(pictureWidth_), PH = static_cast<int>(pictureHeight_);
  const bool picture = CurrentPicture && CurrentPicture->type() != ctlhost::StdPicture::kNone &&
                       !pictureLeftOut_;
  if (!picture) {
    CaptionRect = InnerRect;
    LayoutCaption();
    return;
  }
  // A picture without a caption is centred whatever position and alignment are set.
  if (caption_.empty()) {
    PictureRect.left = iL + ((iR - iL) - PW) / 2;
    PictureRect.top = iT + ((iB - iT) - PH) / 2;
    PictureRect.right = PictureRect.left + PW;
    PictureRect.bottom = PictureRect.top + PH;
    return;
  }
  CaptionRect = InnerRect;
  LayoutCaption();
  const int tw = CaptionRect.right - CaptionRect.left, th = CaptionRect.bottom - CaptionRect.top;
  gdi::Rect& P = PictureRect;
  gdi::Rect& C = CaptionRect;
  switch (picturePosition_) {
    case gbLEFT:
      P.top = iT + ((iB - iT) - PH) / 2;
      if (alignment_ == LeftJustify) P.left = 10;
      // Centres picture, 4-pixel gap and caption as one block. With inner edges 4 and 96, a
      // 16-pixel picture and a 40-pixel caption, the picture starts at 4 + (92 - 60) / 2 = 20 and
      // the caption at 40.
      if (alignment_ == Center) P.left = iL + ((iR - iL) - (PW + 4 + tw)) / 2;
      P.right = P.left + PW;
      P.bottom = P.top + PH;
      C.left = P.right + 4;
      C.top = iT + ((iB - iT) - th) / 2;
      break;
    case gbRIGHT:
      if (alignment_ == LeftJustify) C.left = 10;
      if (alignment_ == Center) C.left = iL + ((iR - iL) - (PW + 4 + tw)) / 2;
      C.top = iT + ((iB - iT) - th) / 2;
      C.right = C.left + tw;
      P.top = iT + ((iB - iT) - PH) / 2;
      // With left alignment the picture goes to the far side, 10 pixels from the edge: x = 74 for
      // a 100-pixel button and a 16-pixel picture. Otherwise it follows the caption.
      P.left = alignment_ == LeftJustify ? static_cast<int>(RoundEven(width() - PW - 10.0))
                                         : C.right + 4;
      break;
    case gbTOP:
      P.top = iT + ((iB - iT) - (PH + 4 + th)) / 2;
      P.left = iL + ((iR - iL) - PW) / 2;
      P.bottom = P.top + PH;
      C.top = P.bottom + 4;
      C.left = iL + ((iR - iL) - tw) / 2;
      break;
    case gbBOTTOM:
      C.top = iT + ((iB - iT) - (PH + 4 + th)) / 2;
      C.left = iL + ((iR - iL) - tw) / 2;
      C.bottom = C.top + th;
      P.top = C.bottom + 4;
      P.left = iL + ((iR - iL) - PW) / 2;
      break;
    default:
      return;
  }
  // Each position above only has to fix the left and top corners; the sizes are applied here for
  // all of them.
  P.right = P.left + PW;
  P.bottom = P.top + PH;
  C.right = C.left + tw;
  C.bottom = C.top + th;
}

// Checks widths only; height is not considered. An empty caption counts as fitting, so a button
// with just a picture never loses it in FitCaption.
bool zvButton::CaptionFits() const {
  if (caption_.empty()) return true;
  // Within the face's inner border on the right, as the caption's left keeps clear of its left.
  const bool caption = CaptionRect.left >= ButtonRect.left && CaptionRect.right <= InnerRect.right;
  if (!CurrentPicture || CurrentPicture->type() == ctlhost::StdPicture::kNone || pictureLeftOut_)
    return caption;
  return caption && PictureRect.left >= ButtonRect.left && PictureRect.right <= ButtonRect.right;
}

// A caption wider than the face (a narrow button on a scaled screen, a longer translation) is
// never cut: the picture is left out first, then the caption drawn in the largest smaller size
// of the button's font that fits. The Font property itself stays as it was set.
void zvButton::FitCaption() {
  // Starts over from the full layout each time, so a button that has become wider gets its picture
  // and normal font size back.
  pictureLeftOut_ = false;
  if (!DrawingFont().SameAs(gFont_)) ApplyDrawingFont();
  LayoutContent();
  if (CaptionFits()) return;
  if (CurrentPicture && CurrentPicture->type() != ctlhost::StdPicture::kNone) {
    pictureLeftOut_ = true;
    LayoutContent();
    if (CaptionFits()) return;
  }
  ctlhost::StdFont smaller = gFont_;
  // Goes down in half-point steps, so a size of 8.25 tries 7.75, then 7.25, and so on. If nothing
  // fits, the last size tried and its layout stay in use.
  for (double size = gFont_.Size() - 0.5; size >= 1; size -= 0.5) {
    smaller.SetSize(size);
    SetDrawingFont(smaller);
    LayoutContent();
    if (CaptionFits()) return;
  }
}

// Needs CaptionRect from the layout and foreColor_ from DrawFace. The flags match those in
// LayoutCaption apart from the measuring one, so the lines wrap where they were measured.
void zvButton::DrawCaption() {
  if (caption_.empty()) return;
  const gdi::HDC dc = hDC();
  const gdi::DrawTextParams params{1, 1, 1};
  const std::string ansi = text::Cp1252ToUtf8(text::Utf8ToCp1252(caption_));
  gdi::SetTextColor(dc, gdi::ResolveOleColor(foreColor_));
  gdi::Rect r = CaptionRect;
  const unsigned flags = gdi::kDtWordBreak | gdi::kDtVCenter | gdi::kDtCenter;
  if (isEnabled()) {
    gdi::DrawTextEx(dc, ansi, &r, flags, &params);
  } else {
    const gdi::ColorRef old = gdi::GetTextColor(dc);
    gdi::SetTextColor(dc, gdi::ResolveOleColor(static_cast<std::uint32_t>(colors_.DisabledText)));
    gdi::DrawTextEx(dc, ansi, &r, flags, &params);
    gdi::SetTextColor(dc, old);
  }
}

// Draws by picture type and state; types other than bitmap and icon draw nothing. A disabled
// bitmap is the faded copy with the greyed version on top, and a hovered icon gets its faded copy
// underneath the normal one.
void zvButton::DrawPicture() {
  if (!CurrentPicture || pictureLeftOut_) return;
  const gdi::Rect copy = PictureRect;
  switch (CurrentPicture->type()) {
    case ctlhost::StdPicture::kBitmap:
      if (isEnabled()) {
        DrawBitmapPicture(true, PictureRect, false);
      } else {
        DrawFadedPicture(PictureRect);
        DrawBitmapPicture(false, PictureRect, false);
      }
      break;
    case ctlhost::StdPicture::kIcon:
      if (!isEnabled()) {
        DrawIconPicture(false, PictureRect, false);
      } else {
        if (Hover && !Pressed) DrawIconPicture(false, copy, true);
        DrawIconPicture(true, PictureRect, false);
      }
      break;
    default:
      break;
  }
  PictureRect = copy;
}

// Context a holds the picture at its original size and b the version scaled to the button. Enabled
// pictures are scaled first and masked afterwards, while disabled ones are masked first and then
// greyed.
void zvButton::DrawBitmapPicture(bool enabled, const gdi::Rect& rect, bool shadow) {
  const gdi::HDC surface = hDC();
  const int ow = static_cast<int>(OriginalPicSizeW), oh = static_cast<int>(OriginalPicSizeH);
  const int pw = static_cast<int>(pictureWidth_), ph = static_cast<int>(pictureHeight_);
  const gdi::HDC a = gdi::CreateCompatibleDC(surface);
  const gdi::HDC b = gdi::CreateCompatibleDC(surface);
  const gdi::HBITMAP bmA = gdi::CreateCompatibleBitmap(surface, ow, oh);
  const gdi::HBITMAP bmB = gdi::CreateCompatibleBitmap(surface, pw, ph);
  const gdi::HGDIOBJ oldA = gdi::SelectObject(a, bmA);
  const gdi::HGDIOBJ oldB = gdi::SelectObject(b, bmB);
  if (enabled) {
    DrawSharp(QRect(rect.left, rect.top, pw, ph), *CurrentPicture);
    gdi::DrawState(a, 0, CurrentPicture->Handle(), 0, 0, 0, 0, gdi::kDstBitmap);
    gdi::StretchBlt(b, 0, 0, pw, ph, a, 0, 0, ow, oh, gdi::kSrcCopy);
    MaskedCopy(surface, surface, b, 0, 0, pw, ph, rect.left, rect.top, maskColor_);
    // Takes bmB out of its context so that it can be deleted at the end; the other branch does
    // this itself.
    gdi::SelectObject(b, oldB);
  } else {
    const gdi::HDC c = gdi::CreateCompatibleDC(surface);
    // The bitmap belongs to CurrentPicture, so it is only borrowed: it is selected out again
    // before c goes and is never deleted here.
    const gdi::HGDIOBJ oldC = gdi::SelectObject(c, CurrentPicture->Handle());
    gdi::SetBkColor(a, 0xFFFFFF);
    // Masked pixels are skipped by the copy that follows, so they keep this white instead of
    // undefined content.
    DrawRect(a, 0, 0, ow, oh, 0xFFFFFF, 1);
    MaskedCopy(a, a, c, 0, 0, ow, oh, 0, 0, maskColor_);
    gdi::StretchBlt(b, 0, 0, pw, ph, a, 0, 0, ow, oh, gdi::kSrcCopy);
    // A bitmap can be selected into only one context at a time, so bmB must be released before
    // DrawState uses it as a source.
    gdi::SelectObject(b, oldB);
    if (shadow) {
      const gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::Rgb(146, 146, 146));
      gdi::DrawState(surface, brush, bmB, rect.left, rect.top, 0, 0, gdi::kDstBitmap | gdi::kDssMono);
      gdi::DeleteObject(brush);
    } else {
      gdi::DrawState(surface, 0, bmB, rect.left, rect.top, 0, 0, gdi::kDstBitmap | gdi::kDssDisabled);
    }
    gdi::SelectObject(c, oldC);
    gdi::DeleteDC(c);
  }
  gdi::SelectObject(a, oldA);
  gdi::DeleteObject(bmA);
  gdi::DeleteObject(bmB);
  gdi::DeleteDC(a);
  gdi::DeleteDC(b);
}

// Enabled icons are painted straight from their image with its transparency. Otherwise the icon is
// drawn off screen, scaled, captured and faded; the areas it leaves black come out clear because
// FadeToAlpha treats black as transparent. The last parameter is ignored.
void zvButton::DrawIconPicture(bool enabled, const gdi::Rect& rect, bool) {
  const gdi::HDC surface = hDC();
  if (enabled) {
    // A stretched draw of the whole icon that keeps its transparent areas.
    const QRect place(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    DrawSharp(place, *CurrentPicture);
    QPainter painter(gdi::DCImage(surface));
    painter.drawImage(place, CurrentPicture->Image());
    return;
  }
  const int ow = static_cast<int>(OriginalPicSizeW), oh = static_cast<int>(OriginalPicSizeH);
  const int pw = static_cast<int>(pictureWidth_), ph = static_cast<int>(pictureHeight_);
  const gdi::HDC a = gdi::CreateCompatibleDC(surface);
  const gdi::HDC b = gdi::CreateCompatibleDC(surface);
  const gdi::HBITMAP bmA = gdi::CreateCompatibleBitmap(surface, ow, oh);
  const gdi::HBITMAP bmB = gdi::CreateCompatibleBitmap(surface, pw, ph);
  const gdi::HGDIOBJ oldA = gdi::SelectObject(a, bmA);
  const gdi::HGDIOBJ oldB = gdi::SelectObject(b, bmB);
  gdi::DrawState(a, 0, CurrentPicture->Handle(), 0, 0, 0, 0, gdi::kDstIcon);
  gdi::StretchBlt(b, 0, 0, rect.right - rect.left, rect.bottom - rect.top, a, 0, 0, ow, oh,
                  gdi::kSrcCopy);
  const ctlhost::Picture captured = PictureFromDC(b, 0, 0, pw, ph);
  if (captured) {
    auto faded = FadeToAlpha(captured);
    // The position comes from PictureRect, not from rect, so both must agree, as they do in
    // DrawPicture. The size of -1 means the section's own, and 255 adds no fading beyond the
    // quarter opacity already in the pixels.
    faded->AlphaPaintPicture(surface, PictureRect.left, PictureRect.top, -1, -1, 0, 0, 255);
  }
  gdi::SelectObject(a, oldA);
  gdi::SelectObject(b, oldB);
  gdi::DeleteObject(bmA);
  gdi::DeleteObject(bmB);
  gdi::DeleteDC(a);
  gdi::DeleteDC(b);
}

// Paints at the size of the faded section, so only the left and top of the rectangle matter.
void zvButton::DrawFadedPicture(const gdi::Rect& rect) {
  auto faded = FadeToAlpha(CurrentPicture);
  faded->AlphaPaintPicture(hDC(), rect.left, rect.top, -1, -1, 0, 0, 255);
}

// Uses FaceHeight as it stands, including any rows DrawFace has added for a menu face, so the
// result depends on which is called first.
void zvButton::ApplyCornerRegion() {
  SetWindowRegion(CornerRegion(static_cast<int>(FaceWidth), static_cast<int>(FaceHeight),
                               static_cast<int>(roundCorner_)));
}

}  // namespace zv
