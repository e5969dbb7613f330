// How the popup looks: the tab strip, the palette page with its hot frame, the tip under the
// eyedropper cell and the eyedropper glyph. Every page is drawn off screen and copied whole.

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <deque>
#include <utility>

#include "manager/colorpicker/PickerPopup.h"
#include "manager/colorpicker/cColorPicker.h"
#include "platform/gdi/System.h"

namespace colorpicker {

namespace {

// Draws the popup into its back image through GDI-style calls, and Repaint then asks Qt to copy
// that image to the screen. ShowTab is the full redraw: background and window frame, the palette
// page if chosen, then the tab strip, with the child lists or scroll bar shown last. HotTrackCell
// changes just the two cell frames involved and shows or hides the tip. Positions come from
// gridLeft, gridTop, itemHeight and clientRect, which must be set before any drawing.
// SetMoveTranslucency keeps a copy of the image while the popup is dragged.
gdi::ColorRef Sys(int index) {
  return gdi::GetSysColor(index);
}

void Fill(gdi::HDC dc, const gdi::Rect& r, gdi::ColorRef color) {
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
  gdi::FillRect(dc, r, brush);
  gdi::DeleteObject(brush);
}

void Frame(gdi::HDC dc, const gdi::Rect& r, gdi::ColorRef color) {
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
  gdi::FrameRect(dc, r, brush);
  gdi::DeleteObject(brush);
}

// Needs at least one point, since the first is read without a check. The old pen is selected back
// before the new one is deleted, as a pen must not be deleted while a DC uses it.
void Line(gdi::HDC dc, gdi::ColorRef color, std::initializer_list<gdi::Point> points) {
  const gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, color);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, pen);
  auto it = points.begin();
  gdi::MoveToEx(dc, it->x, it->y);
  for (++it; it != points.end(); ++it) gdi::LineTo(dc, it->x, it->y);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(pen);
}

// A cell drawn as a rectangle with the black pen: its inner 16 x 16 square is the swatch.
void Swatch(gdi::HDC dc, const gdi::Rect& r, gdi::ColorRef color) {
  Fill(dc, r, color);
  Frame(dc, r, 0);
}

// The raised dialog frame: two edges lit from the top left, then a ring of button face.
void DrawRaisedFrame(gdi::HDC dc, gdi::Rect r) {
  const std::pair<int, int> rings[] = {{gdi::kColor3DLight, gdi::kColor3DDkShadow},
                                       {gdi::kColorBtnHighlight, gdi::kColorBtnShadow}};
  for (const auto& [lit, dark] : rings) {
    // The bottom and right edges own the two corners where the colours meet.
    Fill(dc, {r.left, r.top, r.right - 1, r.top + 1}, Sys(lit));
    Fill(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, Sys(lit));
    Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, Sys(dark));
    Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, Sys(dark));
    // The second pair of edges goes one pixel further in.
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  Frame(dc, r, Sys(gdi::kColorBtnFace));
}

// Fills the area of the start pixel's colour around it, up to any other colour.
void FloodFill(gdi::HDC dc, int x, int y, gdi::ColorRef fill) {
  QImage* image = gdi::DCImage(dc);
  // The point is logical; the image is read in device pixels.
  gdi::Point org{0, 0};
  gdi::GetViewportOrgEx(dc, &org);
  x += org.x;
  y += org.y;
  // A start point outside the image fills nothing.
  if (!image || !image->rect().contains(x, y)) return;
  const QRgb from = image->pixel(x, y);
  const QRgb to = qRgb(gdi::RValue(fill), gdi::GValue(fill), gdi::BValue(fill));
  // Without this test the filled pixels would still match the start colour, and the queue would
  // never run empty.
  if (from == to) return;
  std::deque<QPoint> todo{QPoint(x, y)};
  while (!todo.empty()) {
    const QPoint p = todo.front();
    todo.pop_front();
    // A pixel can be queued by several neighbours. Checking it when it is taken out skips those
    // already filled and those beyond the edge.
    if (!image->rect().contains(p) || image->pixel(p) != from) continue;
    image->setPixel(p, to);
    todo.push_back(p + QPoint(1, 0));
    todo.push_back(p - QPoint(1, 0));
    todo.push_back(p + QPoint(0, 1));
    todo.push_back(p - QPoint(0, 1));
  }
}

}  // namespace

void cColorPicker::Repaint() {
  if (hPopup) hPopup->update();
}

// A tab that is out of range or hidden is refused: nothing is drawn, and tab is set to the current
// one so the caller sees what is really showing.
void cColorPicker::ShowTab(int& tab, bool frameOnPreview) {
  if (tab < 0 || tab > 2 || !IsTabVisible(tab)) {
    tab = currentTab;
    return;
  }
  if (!hPopup) return;
  const gdi::HDC dc = hPopup->dc();
  const gdi::Rect whole{0, 0, hPopup->image().width(), hPopup->image().height()};
  // The window's frame lies outside the client area, in window coordinates.
  gdi::Point client{0, 0};
  // Sets the origin to the window's corner for the frame and saves the old one, which is put back
  // before the page is drawn.
  gdi::SetViewportOrgEx(dc, 0, 0, &client);
  Fill(dc, whole, Sys(gdi::kColorBtnFace));
  if (options & DialogFrame) {
    DrawRaisedFrame(dc, whole);
  } else {
    Frame(dc, whole, Sys(gdi::kColorWindowFrame));
  }
  gdi::SetViewportOrgEx(dc, client.x, client.y);
  if (tab != 0 && hScrollBar) hScrollBar->hide();
  if (tab == 0) {
    if (hWebList) hWebList->hide();
    if (hSystemList) hSystemList->hide();
    DrawPalettePage(dc, frameOnPreview);
  } else if (tab == 1) {
    if (hSystemList) hSystemList->hide();
  } else if (hWebList) {
    hWebList->hide();
  }
  // Must come before DrawTabStrip: DrawEyedropper looks at currentTab and draws nothing while it
  // is still 1 or 2.
  currentTab = tab;
  DrawTabStrip(tab, dc);
  // The list appears only after the strip is drawn and the other page's widget is hidden.
  if (tab == 2 && hSystemList) hSystemList->show();
  if (tab == 1 && hWebList) hWebList->show();
  if (tab == 0 && hScrollBar && paletteColors.size() > 56) hScrollBar->show();
  Repaint();
}

void cColorPicker::DrawPalettePage(gdi::HDC dc, bool frameOnPreview) {
  // One scroll step is one row of eight, so position 2 starts at colour 16. A palette that fits on
  // the page starts at 0.
  const int first = paletteColors.size() > 56 ? 8 * GetPaletteScrollPos() : 0;
  Fill(dc, {5, itemHeight + 10, clientRect.right - 4, clientRect.bottom - 5},
       Sys(gdi::kColorBtnShadow));
  for (int c = 0; c < 56; ++c) {
    const size_t i = static_cast<size_t>(first + c);
    // Cells beyond the end of the palette are shown white.
    const auto color = i < paletteColors.size() ? paletteColors[i] : 0xFFFFFF;
    Swatch(dc, CellRect(c, false), static_cast<gdi::ColorRef>(ConvertSysColor(color)));
  }
  Swatch(dc, CellRect(62, false), static_cast<gdi::ColorRef>(ConvertSysColor(previewColor)));
  Swatch(dc, CellRect(63, false), static_cast<gdi::ColorRef>(ConvertSysColor(initialColor)));
  // A full redraw resets the highlight to the preview cell or the initial colour cell, so an
  // earlier hot cell is forgotten.
  hotCell = frameOnPreview ? 62 : 63;
  Frame(dc, CellRect(hotCell, false), Sys(gdi::kColorBtnHighlight));
}

void cColorPicker::DrawTabStrip(int tab, gdi::HDC dc) {
  // Each tab takes about a third of the client width; the last one runs to the right edge and
  // absorbs the remainder of the division.
  const int w = (clientRect.right - 4) / 3;
  const int yb = itemHeight + 9;
  const int right = clientRect.right - 3;
  const int bottom = clientRect.bottom - 3;
  const gdi::ColorRef light = Sys(gdi::kColorBtnHighlight);
  const gdi::ColorRef shadow = Sys(gdi::kColorBtnShadow);
  const gdi::ColorRef dark = Sys(gdi::kColorBtnText);
  // The page frame: left and top light, bottom and right in shadow and an outer dark edge.
  Line(dc, (options & DialogFrame) ? shadow : light, {{2, bottom}, {2, yb - 2}});
  Line(dc, shadow, {{3, bottom - 1}, {right - 1, bottom - 1}, {right - 1, yb - 2}});
  Line(dc, dark, {{2, bottom}, {right, bottom}, {right, yb - 3}});
  const int lefts[] = {2, w, 2 * w};
  const int rights[] = {w, 2 * w, right};
  for (int i = 0; i < 3; ++i) {
    // The selected tab starts 2 pixels higher than the others.
    const int top = i == tab ? 2 : 4;
    const int l = lefts[i], r = rights[i] - 1;
    Line(dc, light, {{l, yb - 2}, {l, top + 2}, {l + 2, top}, {r - 1, top}});
    Line(dc, shadow, {{r - 1, top + 1}, {r - 1, yb - 2}});
    Line(dc, dark, {{r - 1, top + 1}, {r, top + 2}, {r, yb - 2}});
  }
  // The page's top edge, open under the selected tab.
  Line(dc, light, {{3, yb - 2}, {lefts[tab], yb - 2}});
  Line(dc, light, {{rights[tab], yb - 2}, {right, yb - 2}});
  // A row of button face joins the selected tab to its page.
  Fill(dc, {lefts[tab] + 1, yb - 2, rights[tab] - 2, yb - 1}, Sys(gdi::kColorBtnFace));

  const char* captions[] = {"Palette", "Web", "System"};
  const gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, hFont);
  gdi::SetBkMode(dc, gdi::kTransparent);
  for (int i = 0; i < 3; ++i) {
    const int t = i == tab ? 2 : 4;
    // Slight shifts in each rectangle keep the captions centred within their slanted tab outlines.
    gdi::Rect r = i == 0   ? gdi::Rect{3, t, w + 4, yb}
                  : i == 1 ? gdi::Rect{w, t, 2 * w + (i == tab ? 2 : 0), yb}
                           : gdi::Rect{2 * w + 1, t, right, yb};
    const unsigned fmt = gdi::kDtCenter | gdi::kDtVCenter | gdi::kDtSingleLine | gdi::kDtNoPrefix;
    if (i == tab) {
      // A light copy one pixel up and to the left, drawn first, gives the selected caption a
      // raised look.
      gdi::Rect up{r.left - 1, r.top - 1, r.right - 1, r.bottom - 1};
      gdi::SetTextColor(dc, light);
      gdi::DrawTextEx(dc, captions[i], &up, fmt);
      gdi::SetTextColor(dc, Sys(gdi::kColorCaptionText));
      gdi::DrawTextEx(dc, captions[i], &r, fmt);
      gdi::SetTextColor(dc, dark);
      gdi::SetBkColor(dc, Sys(gdi::kColorBtnFace));
      gdi::DrawFocusRect(dc, {r.left + 3, r.top + 2, r.right - 3, r.bottom - 2});
    } else {
      // Hidden tabs keep their place in the strip, with a grey caption.
      gdi::SetTextColor(dc, IsTabVisible(i) ? dark : Sys(gdi::kColorGrayText));
      gdi::DrawTextEx(dc, captions[i], &r, fmt);
    }
  }
  if (tab == 0 && !(options & NoScreenPick)) {
    // The corner of cell 61 is at 90, 126 from the grid's, so the glyph starts one pixel inside
    // it.
    DrawEyedropper(dc, gridLeft + 91, gridTop + 127);
    // The hint uses the strip between the top of the page and the grid.
    gdi::Rect hint{gridLeft, itemHeight + 10, gridLeft + 144, gridTop};
    gdi::SetTextColor(dc, light);
    gdi::DrawTextEx(dc, "Høyre klikk for flere", &hint,
                    gdi::kDtCenter | gdi::kDtVCenter | gdi::kDtSingleLine | gdi::kDtNoPrefix);
  }
  gdi::SelectObject(dc, oldFont);
}

// Point offsets count from the given corner. The black outline has to be drawn before the flood
// fill, which starts inside the bulb and stops at any other colour.
void cColorPicker::DrawEyedropper(gdi::HDC dc, int x, int y) {
  if (currentTab == 1 || currentTab == 2 || (options & NoScreenPick)) return;
  auto at = [&](int dx, int dy) { return gdi::Point{x + dx, y + dy}; };
  const gdi::ColorRef black = 0;
  const gdi::ColorRef teal = gdi::Rgb(0, 191, 191);
  const gdi::ColorRef nearWhite = gdi::Rgb(255, 255, 253);
  Line(dc, black,
       {at(8, 3), at(9, 3), at(12, 0), at(14, 0), at(14, 1), at(15, 1), at(15, 3), at(12, 6),
        at(11, 6), at(4, 13), at(2, 13), at(2, 11), at(12, 1)});
  Line(dc, black, {at(10, 4), at(10, 5), at(10, 8)});
  gdi::SetPixel(dc, x + 12, y + 7, black);
  Line(dc, gdi::Rgb(128, 128, 128), {at(10, 6), at(7, 9)});
  Line(dc, teal, {at(7, 9), at(4, 12), at(2, 12)});
  Line(dc, nearWhite, {at(3, 11), at(9, 5), at(9, 6), at(3, 12)});
  Line(dc, teal, {at(6, 12), at(8, 12), at(8, 14), at(7, 13), at(7, 14), at(1, 14), at(1, 12)});
  Line(dc, teal, {at(5, 13), at(10, 13)});
  gdi::SetPixel(dc, x, y + 13, teal);
  FloodFill(dc, x + 12, y + 4, black);
  gdi::SetPixel(dc, x + 12, y + 1, nearWhite);
}

// Moves the highlight to the cell under the point. A click is offered to the tabs first and ends
// here if they take it. With forced, a cell that is already hot is handled again, and the tip uses
// its keyboard wording.
void cColorPicker::HotTrackCell(int x, int y, bool fromClick, bool forced) {
  if (uiState == 1 || !hPopup) return;
  if (fromClick && TabHitTest(x, y, false, false)) return;
  // CellFromPoint replaces its arguments with column and row, so it works on copies.
  int cx = x, cy = y;
  const int cell = CellFromPoint(cx, cy, !(options & NoScreenPick));
  if (cell < 0 || (cell == hotCell && !forced)) return;
  if (hotCell == 61) ShowTip(false, false);
  // The old frame is painted over first, while hotCell still names that cell.
  Frame(hPopup->dc(), CellRect(hotCell, false), Sys(gdi::kColorBtnShadow));
  hotCell = cell;
  Frame(hPopup->dc(), CellRect(hotCell, false), Sys(gdi::kColorBtnHighlight));
  Repaint();
  if (hotCell == 61) ShowTip(true, forced);
}

std::string cColorPicker::TipText() const {
  // The cast gives null when there is no tip, and the text is then empty.
  const auto* label = dynamic_cast<const QLabel*>(hTip);
  return label ? label->text().toStdString() : std::string();
}

void cColorPicker::ShowTip(bool show, bool byKeyboard) {
  if (!show) {
    delete hTip;
    hTip = nullptr;
    return;
  }
  // At most one tip exists; asking again while it is up changes nothing, its wording included.
  if (hTip || !hPopup) return;
  const std::string text = byKeyboard ? "Press ENTER for å velge en farge fra Window's palette"
                                      : "Klikk for å velge en farge fra skjermen";
  auto* tip = new QLabel(QString::fromStdString(text), hPopup,
                         Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus);
  if (const QFont* font = gdi::FontOf(hFont)) tip->setFont(*font);
  tip->setAlignment(Qt::AlignCenter);
  tip->setAutoFillBackground(true);
  QPalette pal = tip->palette();
  const gdi::ColorRef bk = Sys(gdi::kColorInfoBk), fg = Sys(gdi::kColorInfoText);
  pal.setColor(QPalette::Window, QColor(gdi::RValue(bk), gdi::GValue(bk), gdi::BValue(bk)));
  pal.setColor(QPalette::WindowText, QColor(gdi::RValue(fg), gdi::GValue(fg), gdi::BValue(fg)));
  tip->setPalette(pal);
  tip->setStyleSheet("QLabel { border: 1px solid black; }");
  // Read after the font and style are set, since both change the size the text needs.
  const QSize size = tip->sizeHint();
  const QRect outer = hPopup->geometry();
  // Lines up the tip's right edge with the eyedropper cell, which ends at gridLeft + 108, and lets
  // the text extend to the left. The tip is a window of its own, so the coordinates are global,
  // and the left edge is kept inside the work area.
  int left = outer.left() + gridLeft + ((options & DialogFrame) ? 109 : 107) - size.width();
  left = std::max(left, popupWorkArea.left());
  tip->setGeometry(left, outer.bottom() + 1, size.width(), size.height() + 4);
  // Set before show(): a tip that took the activation would deactivate the popup, which reacts to
  // that as if the user had left it.
  tip->setAttribute(Qt::WA_ShowWithoutActivating);
  tip->show();
  hTip = tip;
}

// With restore false, a drag begins: the image is saved, the popup turns half transparent and
// uiState becomes 4. With restore true, the saved image is put back, and end also drops the copy
// and makes the popup opaque again.
void cColorPicker::SetMoveTranslucency(bool restore, bool end) {
  if (!hPopup) return;
  if (!restore) {
    // A deep copy, so later drawing into the back image cannot alter it.
    cpBMP = hPopup->image().copy();
    hPopup->setWindowOpacity(128 / 255.0);
    uiState = 4;
    return;
  }
  if (!cpBMP.isNull()) {
    hPopup->image() = cpBMP;
    // The back image was just replaced, so the DC has to be attached to it again.
    gdi::SetDCImage(hPopup->dc(), &hPopup->image());
    hPopup->update();
  }
  if (end) {
    cpBMP = QImage();
    hPopup->setWindowOpacity(1.0);
    uiState = 0;
  }
}

}  // namespace colorpicker
