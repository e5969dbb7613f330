// The bar's picture: region, theme colours, track and bar gradients, outline and text.

#include "updater/window/ProgressBar.h"

#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "platform/gdi/Gdi.h"

namespace updalink {

namespace {

int Nearest(double x) {
  return updater::RoundToInt32(x);
}

// Red is the low byte of a Colour, the reverse of the RRGGBB order in kThemes and of QRgb, so
// channels are taken apart here before they go to qRgb.
int Red(Colour c) {
  return static_cast<int>(c & 0xFF);
}
int Green(Colour c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
int Blue(Colour c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
// Nothing is masked, so each channel must already lie in 0 to 255; a larger one would spill into
// its neighbour.
Colour Rgb(int r, int g, int b) {
  return static_cast<Colour>(r | (g << 8) | (b << 16));
}
// Swaps the outer bytes of an RRGGBB number: 0xCBA639 becomes the Colour 0x39A6CB.
constexpr Colour Hex(std::uint32_t rrggbb) {
  return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

// Slots 0, 2, ..., 16 of themes 1 to 9.
constexpr std::uint32_t kThemes[9][9] = {
    {0xF8F6F2, 0xE9E3D3, 0xE2D7B6, 0xEFE9D7, 0xFBF4DF, 0xEFD585, 0xCBA639, 0xEDE0BB, 0xCCA83E},
    {0xF7F8F2, 0xE7E9D3, 0xDEE2B6, 0xEDEFD7, 0xF9FBDF, 0xE6EF85, 0xBECB39, 0xE9EDBB, 0xC0CC3E},
    {0xF2F8F3, 0xD3E9D5, 0xB6E2BA, 0xD7EFD9, 0xDFFBE1, 0x85EF8E, 0x39CB46, 0xBBEDBF, 0x3ECC4A},
    {0xF2F8F7, 0xD3E9E7, 0xB6E2DE, 0xD7EFED, 0xDFFBF9, 0x85EFE6, 0x39CBBE, 0xBBEDE9, 0x3ECCC0},
    {0xF3F2F8, 0xD5D3E9, 0xBAB6E2, 0xD9D7EF, 0xE1DFFB, 0x8E85EF, 0x4639CB, 0xBFBBED, 0x4A3ECC},
    {0xF8F2F7, 0xE9D3E7, 0xE2B6DE, 0xEFD7ED, 0xFBDFF9, 0xEF85E6, 0xCB39BE, 0xEDBBE9, 0xCC3EC0},
    {0xF8F2F2, 0xE9D3D3, 0xE2B6B6, 0xEFD7D7, 0xFBDFDF, 0xEF8585, 0xCB3939, 0xEDBBBB, 0xCC3E3E},
    {0xFAFDFE, 0xE4F3FC, 0xC7E6F9, 0xEDF7FD, 0xE1F7FF, 0x43D0FF, 0x3F70E9, 0x3FE2F6, 0x178BD3},
    {0xE7F3E8, 0xE1DBE1, 0xB3BDB3, 0xE2EEE2, 0xDFFBDF, 0x6CFF6C, 0x1AE41A, 0xD9F4D9, 0xBCB8BC},
};

// Any language but Norwegian formats the percentage the US English way.
text::Locale UserLocale() {
  return strings::CurrentLanguage() == strings::Language::kNorwegian ? text::Locale::kNbNo
                                                                     : text::Locale::kEnUs;
}

}  // namespace

// Adds the amount to each channel and stops at 255: with 180, a channel of 57 becomes 237 and one
// of 203 becomes 255. The absolute value matters only for a negative amount, which
// LoadThemeColours does not pass.
Colour LightenColour(Colour c, int a) {
  auto ch = [&](int v) { return std::min(255, std::abs(v + a)); };
  return Rgb(ch(Red(c)), ch(Green(c)), ch(Blue(c)));
}

Colour GreyColour(Colour c) {
  const double v = static_cast<double>(c);
  // The divisions keep the lower bytes as a fraction, so green and blue can round up by one. For
  // 0x39A6CB the parts are 203, 167 and 58, their sum 428 and the grey 143.
  const double sum =
      std::fmod(v, 256.0) + Nearest(std::fmod(v, 65536.0) / 256.0) + Nearest(v / 65536.0);
  // The limit is needed for white: its parts are 255, 256 and 256, and a third of 767 rounds to
  // 256.
  const int g = std::min(255, Nearest(sum / 3.0));
  return Rgb(g, g, g);
}

std::vector<std::array<std::uint8_t, 3>> GradientLine(const std::array<std::uint8_t, 3>& start,
                                                      const std::array<std::uint8_t, 3>& end,
                                                      int count) {
  // One entry more than count, so that both end colours are in the line; a count of zero or less
  // gives the start colour alone.
  std::vector<std::array<std::uint8_t, 3>> line(static_cast<std::size_t>(std::max(0, count) + 1));
  for (int k = 0; k < 3; ++k) {
    const int diff = end[k] - start[k];
    const float step = diff == 0 || count == 0 ? 0.0f : static_cast<float>(diff) / count;
    for (int i = 0; i <= std::max(0, count); ++i) {
      // Each entry is worked out from the start instead of adding steps up, so rounding errors do
      // not gather. From 0 to 10 with count 4 the step is 2.5 and the third entry is exactly 5.
      const float v = static_cast<float>(start[k]) + static_cast<float>(i) * step;
      line[static_cast<std::size_t>(i)][k] =
          static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::nearbyint(v)), 0, 255));
    }
  }
  return line;
}

QRegion RoundedRegion(int w, int h, int r) {
  if (w <= 0 || h <= 0) return {};
  if (r <= 1) return QRegion(0, 0, w, h);
  // The radii are capped at half the size, so the corner bands at top and bottom cannot overlap in
  // a low bar.
  const double a = std::min(r, w) / 2.0, b = std::min(r, h) / 2.0;
  QRegion region;
  for (int y = 0; y < h; ++y) {
    // Each row is measured at its pixel centre. For w 100, h 20 and r 10 both radii are 5; row 0
    // has dy 4.5 and t 0.9, which gives an inset of 3 and a run of 94 pixels from x = 3. Rows
    // between the corner bands keep dy 0 and the full width.
    const double cy = y + 0.5;
    double dy = 0;
    if (cy < b) dy = b - cy;
    if (cy > h - b) dy = cy - (h - b);
    const double t = dy / b;
    const int inset = t > 0 ? Nearest(a - a * std::sqrt(std::max(0.0, 1.0 - t * t))) : 0;
    if (w - 2 * inset > 0) region += QRegion(inset, y, w - 2 * inset, 1);
  }
  return region;
}

void ProgressBar::GradientTwoColour(gdi::HDC dc, int direction, Colour startColor, Colour endColor,
                                    int left, int top, int width, int height) {
  QImage* image = gdi::DCImage(dc);
  if (!image || (direction != 0 && direction != 1)) return;
  const bool vertical = direction == 1;
  // The number of colour steps is the distance between the edges, since width and height are edges
  // here. Returning on zero or less also keeps the division by n valid.
  const int n = vertical ? height - top : width - left;
  if (n <= 0 || width <= left || height <= top) return;
  // The vertices carry 16-bit channels: the byte in the high half.
  auto channel = [&](int a, int b, int i) {
    // Step i of n falls short of the end colour: from 0 to 255 in 10 steps, step 5 gives 127 and
    // the last, step 9, gives 229. The 64-bit type keeps the product from overflowing over long
    // distances.
    const long long from = static_cast<long long>(a) << 8, to = static_cast<long long>(b) << 8;
    return static_cast<int>((from + (to - from) * i / n) >> 8);
  };
  auto colourAt = [&](int i) {
    return qRgb(channel(Red(startColor), Red(endColor), i),
                channel(Green(startColor), Green(endColor), i),
                channel(Blue(startColor), Blue(endColor), i));
  };
  // Only the painted area is clipped. The colours still count from left and top, so a gradient
  // that starts outside the image keeps its place.
  const int x0 = std::max(0, left), x1 = std::min(image->width(), width);
  const int y0 = std::max(0, top), y1 = std::min(image->height(), height);
  if (x0 >= x1 || y0 >= y1) return;
  uchar* bits = image->bits();
  const qsizetype stride = image->bytesPerLine();
  if (vertical) {
    for (int y = y0; y < y1; ++y) {
      // Pixels are written directly as QRgb, so the image behind the DC must have 32 bits per
      // pixel.
      auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
      std::fill(row + x0, row + x1, colourAt(y - top));
    }
    return;
  }
  // Across the bar each row is the same, so one line is computed and copied down.
  std::vector<QRgb> line(static_cast<std::size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) line[static_cast<std::size_t>(x - x0)] = colourAt(x - left);
  for (int y = y0; y < y1; ++y)
    std::copy(line.begin(), line.end(), reinterpret_cast<QRgb*>(bits + y * stride) + x0);
}

// Unlike in GradientTwoColour, width and height are sizes here. The two side columns are blended
// from top to bottom first, then each row is blended between them.
void ProgressBar::DrawGradientFourColour(gdi::HDC dc, int left, int top, int width, int height,
                                         Colour topLeft, Colour topRight, Colour bottomLeft,
                                         Colour bottomRight) {
  if (width < 1 || height < 1) return;  // nothing to draw, rather than a failed allocation
  // Blue comes first because a 24-bit DIB stores its pixels in that order.
  auto bgr = [](Colour c) {
    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(Blue(c)),
                                       static_cast<std::uint8_t>(Green(c)),
                                       static_cast<std::uint8_t>(Red(c))};
  };
  const auto leftColumn = GradientLine(bgr(topLeft), bgr(bottomLeft), height);
  const auto rightColumn = GradientLine(bgr(topRight), bgr(bottomRight), height);
  // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>((width * 3 + 3) / 4 * 4));
  for (int y = 0; y < height; ++y) {
    const auto row = GradientLine(leftColumn[static_cast<std::size_t>(y)],
                                  rightColumn[static_cast<std::size_t>(y)], width);
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k)
        buffer[static_cast<std::size_t>(x * 3 + k)] = row[static_cast<std::size_t>(x)][k];
    // Each line goes out as a DIB one row high and at its own size, so nothing is scaled and the
    // row order of a DIB plays no part.
    gdi::StretchDIBits24(dc, left, top + y, width, 1, 0, 0, width, 1, buffer.data(), width, 1,
                         gdi::kSrcCopy);
  }
}

void ProgressBar::LoadThemeColours() {
  Colour colours[9];
  // The range test must come before the table is read, because SetTheme takes any number.
  if (theme_ >= 1 && theme_ <= 9) {
    for (int i = 0; i < 9; ++i) colours[i] = Hex(kThemes[theme_ - 1][i]);
  } else if (theme_ == 10) {
    // The second colour gives the four track shades, the first the four shades of the filled part
    // and, unchanged, the outline.
    const Colour c1 = custom1_, c2 = custom2_;
    const Colour row[9] = {LightenColour(c2, 180),
                           LightenColour(c2, 50),
                           c2,
                           LightenColour(c2, 80),
                           LightenColour(c1, 180),
                           LightenColour(c1, 50),
                           c1,
                           LightenColour(c1, 80),
                           c1};
    std::copy(std::begin(row), std::end(row), colours);
  } else {
    return;  // the table keeps the last drawing's colours
  }
  // Each shade fills a pair of slots, so entry 4 lands in 8 and 9; the drawing reads the even
  // ones. The ninth entry stands alone in slot 16 as the outline.
  for (int i = 0; i < 8; ++i) themeColours_[2 * i] = themeColours_[2 * i + 1] = colours[i];
  themeColours_[16] = colours[8];
}

void ProgressBar::DrawOutline(int right, int bottom, Colour colour) {
  // The outline's pixels depend on the size and the corners alone: found once with the
  // drawing layer's RoundRect, then painted in the colour of each drawing.
  const OutlineKey key{right, bottom, roundedValue_};
  if (!(key == outlineKey_)) {
    outlineKey_ = key;
    outline_.clear();
    // One pixel larger than the shape each way, and at least 1 by 1, so there is an image to draw
    // on even for a bar without size.
    QImage scratch(std::max(1, right + 1), std::max(1, bottom + 1), QImage::Format_RGB32);
    // The white ground, black pen and null brush work together: the inside stays white, so a pixel
    // that is not white belongs to the outline.
    scratch.fill(0xFFFFFFFFu);
    const gdi::HDC sdc = gdi::CreateImageDC(&scratch);
    const gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, 0);
    const gdi::HGDIOBJ oldPen = gdi::SelectObject(sdc, pen);
    const gdi::HGDIOBJ oldBrush = gdi::SelectObject(sdc, gdi::GetStockObject(gdi::kNullBrush));
    gdi::RoundRect(sdc, 0, 0, right, bottom, roundedValue_, roundedValue_);
    // The old objects go back first, because a GDI pen must not be deleted while a DC still has it
    // selected.
    gdi::SelectObject(sdc, oldBrush);
    gdi::SelectObject(sdc, oldPen);
    gdi::DeleteObject(pen);
    gdi::DeleteDC(sdc);
    for (int y = 0; y < scratch.height(); ++y)
      for (int x = 0; x < scratch.width(); ++x)
        if (scratch.pixel(x, y) != 0xFFFFFFFFu) outline_.emplace_back(x, y);
  }
  QImage& image = BackImage();
  const QRgb rgb = qRgb(Red(colour), Green(colour), Blue(colour));
  const int iw = image.width(), ih = image.height();
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  // The list comes from the scratch image, so each point is checked against the back image before
  // it is written.
  for (const QPoint& p : outline_)
    if (p.x() < iw && p.y() < ih) reinterpret_cast<QRgb*>(bits + p.y() * stride)[p.x()] = rgb;
}

// Paints from back to front: track, filled part, outline, text. The setters and each resize come
// through here, so the mask and the outline's points are kept from one drawing to the next.
void ProgressBar::DrawBar() {
  ++redraws_;
  drawnText_.clear();
  const double w = width(), h = height();
  const gdi::HDC dc = hDC();
  const OutlineKey regionKey{Nearest(w), Nearest(h), roundedValue_};
  if (!(regionKey == regionKey_)) {
    // The mask depends on size and corners alone, so a new Value does not build the region again.
    // The key starts at -1, which no width equals, so the first drawing sets it.
    regionKey_ = regionKey;
    setMask(RoundedRegion(regionKey.w, regionKey.h, roundedValue_));
  }

  double p = 0;
  int length = 0;
  // With Max at 0 the share and the length stay 0, which avoids the division. Otherwise Value 30
  // of Max 120 gives p 25, and a bar 200 wide is filled for 50 pixels. Min plays no part.
  if (Max() != 0) {
    p = static_cast<double>(Value()) * 100.0 / Max();
    length = Nearest((orientations_ == 2 ? h : w) * p / 100.0);
  }
  LoadThemeColours();
  // The greying follows the loading because it changes the table itself; slot 16 is included, so
  // the outline turns grey too.
  if (!enabled_)
    for (Colour& c : themeColours_) c = GreyColour(c);
  Cls();
  const auto& t = themeColours_;
  if (orientations_ == 1) {
    // Both halves use the same rounded middle, so an odd height leaves no gap or overlap between
    // them. The break between the two gradients gives the glossy look.
    const int hh = Nearest(h / 2);
    GradientTwoColour(dc, 1, t[0], t[2], 0, 0, Nearest(w), hh);
    GradientTwoColour(dc, 1, t[4], t[6], 0, hh, Nearest(w), Nearest(h));
    if (Value() >= 1) {
      GradientTwoColour(dc, 1, t[8], t[10], 0, 0, length, hh);
      GradientTwoColour(dc, 1, t[12], t[14], 0, hh, length, Nearest(h));
    }
  } else if (orientations_ == 2) {
    const int hw = Nearest(w / 2);
    // The halves now lie side by side and shade across, while the filled part grows down from the
    // top edge.
    GradientTwoColour(dc, 0, t[0], t[2], 0, 0, hw, Nearest(h));
    GradientTwoColour(dc, 0, t[4], t[6], hw, 0, Nearest(w), Nearest(h));
    if (Value() >= 1) {
      GradientTwoColour(dc, 0, t[8], t[10], 0, 0, hw, length);
      GradientTwoColour(dc, 0, t[12], t[14], hw, 0, Nearest(w), length);
    }
  }
  // Drawn after the gradients, which would otherwise cover it.
  DrawOutline(Nearest(w - 1), Nearest(h - 1), t[16]);

  switch (textStyle_) {
    case 1:
      DrawBarText(std::to_string(Value()), textAlignment_);
      break;
    case 2:
      // Shows the share worked out above with one decimal, not the rounded fill length.
      DrawBarText(text::Format(p, "0.0", UserLocale()) + "%", textAlignment_);
      break;
    case 3:
      DrawBarText(text_, textAlignment_);
      break;
    default:
      break;
  }
  // The picture is already in the back image; this only asks Qt to show it.
  update();
}

void ProgressBar::DrawBarText(const std::string& s, int alignment) {
  Colour fore = textForeColor_, effect = textEffectColor_;
  if (!enabled_) {
    fore = GreyColour(fore);
    effect = GreyColour(effect);
  }
  const gdi::HDC dc = hDC();
  int cx = 0, cy = 0;
  gdi::GetTextExtentPoint32(dc, s, &cx, &cy);
  const double w = width(), h = height(), tw = cx, th = cy;
  int x = 0, y = 0;
  // The numbers run down the columns: 1 to 3 are left, 4 to 6 centred, 7 to 9 right, each from top
  // to bottom. So 5 is the middle of the bar, and a text 40 wide in a bar of 200 starts at x = 79.
  // Outside 1 to 9 the text stays at the top-left corner.
  if (alignment >= 1 && alignment <= 9) {
    const int column = (alignment - 1) / 3, row = (alignment - 1) % 3;
    x = column == 0 ? 1 : column == 1 ? Nearest(w / 2 - tw / 2 - 1) : Nearest(w - tw - 3);
    y = row == 0 ? 0 : row == 1 ? Nearest(h / 2 - th / 2 - 1) : Nearest(h - th - 1);
  }
  struct Copy {
    Colour colour;
    int dx, dy;
  };
  constexpr Colour kGrey = 0x808080;
  // The copies are drawn in list order, so the one in the text's own colour comes last and lies on
  // top of its shadows.
  std::vector<Copy> copies;
  switch (textEffect_) {
    case 1:
      copies = {{fore, 0, 0}};
      break;
    case 2:
      copies = {{effect, -1, -1}, {kGrey, 1, 1}, {fore, 0, 0}};
      break;
    case 3:
      copies = {{effect, 1, 1}, {kGrey, -1, 0}, {fore, 0, 0}};
      break;
    case 4:
      copies = {{effect, 1, 0}, {effect, -1, 0}, {effect, 0, -1}, {effect, 0, 1}, {fore, 0, 0}};
      break;
    case 5:
      copies = {{effect, 1, 1}, {fore, 0, 0}};
      break;
    default:
      // Without a known effect no text is drawn, and DrawnText stays empty as DrawBar left it.
      return;
  }
  drawnText_ = s;
  drawnTextAt_ = QPoint(x, y);
  // An opaque background would make each copy wipe out the gradient and the copies beneath it.
  gdi::SetBkMode(dc, gdi::kTransparent);
  for (const Copy& c : copies) {
    gdi::SetTextColor(dc, c.colour);
    gdi::TextOut(dc, x + c.dx, y + c.dy, s);
  }
}

}  // namespace updalink
