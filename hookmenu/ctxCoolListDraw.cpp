// The drawn list's layout, row drawing, scrolling and input.
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "hookmenu/ctxCoolList.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/System.h"
#include "platform/winmsg/WinMsg.h"

namespace zv {

namespace {

constexpr int kScrollBarWidth = 17;
constexpr std::uint32_t kWorkspace = 0x8000000C;

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Round(double v) {
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

// Passes wheel messages from the subclassed window to the list. The high word of wParam is the
// signed wheel distance: 0xFF88 reads as -120, which is negative and so means towards the user.
class ctxCoolList::WheelSink : public ISubclassingSink {
 public:
  explicit WheelSink(ctxCoolList* list) : list_(list) {}
  void After(winmsg::LRESULT&, winmsg::HWND, winmsg::UINT, winmsg::WPARAM,
             winmsg::LPARAM) override {}
  void Before(bool&, winmsg::LRESULT&, winmsg::HWND&, winmsg::UINT& uMsg, winmsg::WPARAM& wParam,
              winmsg::LPARAM&) override {
    // Left unhandled: the window's own handling still gets the message.
    if (uMsg == winmsg::kWmMouseWheel && list_)
      list_->OnWheel(static_cast<std::int16_t>((wParam >> 16) & 0xFFFF) < 0);
  }
  ctxCoolList* list_;
};

// The scroll bar is bound before Change is set, so binding it cannot call OnScrollChange.
// InitProperties comes last, once the child widgets and the subclassing that later layout and
// input depend on are in place.
ctxCoolList::ctxCoolList(QWidget* parent) : DrawnControl(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  sbScroll_ = new QScrollBar(Qt::Vertical, this);
  sbScroll_->setFixedWidth(kScrollBarWidth);
  sbScroll_->hide();
  txtEdit_ = new QLineEdit(this);
  txtEdit_->setFrame(false);
  txtEdit_->hide();
  txtEdit_->installEventFilter(this);
  dc_.Init(1, 1, 0, hDC());
  // The list's own scroll bar: always a valid client.
  (void)scroll_.SetClient(sbScroll_);
  scroll_.Change = [this] { OnScrollChange(); };
  sink_ = std::make_shared<WheelSink>(this);
  subclass_.AddBeforeMsgs({winmsg::kWmMouseWheel});
  subclass_.Subclass(winmsg::BindWidget(this, "ctxCoolList"), sink_);
  InitProperties();
}

// The sink's pointer is cleared before unsubclassing, so a wheel message that still reaches the
// sink finds no list. Change is dropped because it captures this object.
ctxCoolList::~ctxCoolList() {
  sink_->list_ = nullptr;
  subclass_.Unsubclass();
  scroll_.Change = nullptr;
}

std::int64_t ctxCoolList::Now() const {
  return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

// Measures the empty string first and falls back to sample letters if that yields no height. The
// result is at least 1, so row heights made from it can be divided by.
int ctxCoolList::TextHeightOfFont() {
  int cy = 0;
  gdi::GetTextExtentPoint32(hDC(), "", nullptr, &cy);
  if (cy <= 0) gdi::GetTextExtentPoint32(hDC(), "Ag", nullptr, &cy);
  return std::max(1, cy);
}

void ctxCoolList::OnResized() {
  if (!resizing_) Layout();
}

// Sets the row height, then trims the control to whole rows. With automatic height off, an item
// height of 20, a font no taller than that and a client of 224 pixels, h_ is 20, rows_ is 11 and
// the height becomes 220. A client lower than one row keeps its height and gets no rows.
void ctxCoolList::Layout() {
  const int textHeight = TextHeightOfFont();
  h_ = (itemHeightAuto_ || textHeight > itemHeight_) ? textHeight : std::max(1, itemHeight_);
  rows_ = ClientHeight() / h_;
  resizing_ = true;
  if (rows_ > 0 && rows_ * h_ != ClientHeight()) resize(width(), rows_ * h_);
  sbScroll_->setGeometry(ClientWidth() - sbScroll_->width(), 0, sbScroll_->width(), ClientHeight());
  // Hidden on purpose before UpdateScrollBar: its branch for a hidden bar is the one that sets the
  // page size and narrows the rows just built at full width.
  sbScroll_->hide();
  LayoutRows();
  UpdateScrollBar();
  // Cleared before Refresh, which draws no rows while the flag is set.
  resizing_ = false;
  Refresh();
}

// Builds the rectangles as if there were no scroll bar; SetRowRight narrows them later. With h_
// 20, offset 2 and text left 2, row 1 spans 20 to 40 and its text box starts at x 4 and spans 22
// to 38.
void ctxCoolList::LayoutRows() {
  rowRects_.assign(std::max(rows_, 0), RowRect{});
  textRects_.assign(std::max(rows_, 0), RowRect{});
  const int w = ClientWidth();
  for (int r = 0; r < rows_; ++r) {
    rowRects_[r] = {0, r * h_, w, (r + 1) * h_};
    textRects_[r] = {itemOffset_ + itemTextLeft_, r * h_ + itemOffset_, w - itemOffset_,
                     (r + 1) * h_ - itemOffset_};
  }
}

void ctxCoolList::SetRowRight(int barWidth) {
  const int w = ClientWidth();
  for (std::size_t r = 0; r < rowRects_.size(); ++r) {
    rowRects_[r].right = w - barWidth;
    textRects_[r].right = w - itemOffset_ - barWidth;
  }
}

// Shows the bar when there are more items than rows. With 30 items and 11 rows the maximum is 19,
// the top index that puts items 19 to 29 in view. The test uses isHidden, the widget's own flag,
// so it also works before the parent window is on screen.
void ctxCoolList::UpdateScrollBar() {
  if (rows_ >= ListCount()) {
    sbScroll_->hide();
    SetRowRight(0);
  } else if (sbScroll_->isHidden()) {
    sbScroll_->show();
    scroll_.SetLargeChange(rows_);
    SetRowRight(sbScroll_->width());
    Refresh();
  }
  // The list's own bar is always bound and takes any range.
  (void)scroll_.SetMax(ListCount() - rows_);
  (void)scroll_.SetValue(scroll_.Value());
}

// Outside user mode it shows the control's name in a framed first row instead of items. In user
// mode it draws the rows, except during Layout, which calls it again at its end.
void ctxCoolList::Refresh() {
  if (!ambient().UserMode) {
    Cls();
    const std::string& name = ambient().DisplayName;
    int cx = 0;
    gdi::GetTextExtentPoint32(hDC(), name, &cx, nullptr);
    const int w = ClientWidth();
    const int x = alignment_ == 1   ? (w - cx) / 2
                  : alignment_ == 2 ? w - cx - itemOffset_
                                    : itemTextLeft_ + itemOffset_;
    gdi::SetTextColor(hDC(), rgb_[kFontNormal]);
    gdi::Rect r{x, itemOffset_, w, h_};
    gdi::DrawTextEx(hDC(), name, &r, gdi::kDtSingleLine | gdi::kDtNoPrefix);
    const gdi::Rect frame{0, 0, w, h_};
    gdi::DrawFocusRect(hDC(), frame);
  } else if (!resizing_) {
    // A client lower than one row shows only the background.
    if (rows_ <= 0) Cls();
    DrawVisibleItems();
  }
  update();
}

// May ask for rows past the last item, which DrawRow turns away. The focus rectangle comes after
// the rows because their backgrounds would paint over it.
void ctxCoolList::DrawVisibleItems() {
  if (ListCount() == 0 || rows_ <= 0) return;
  const std::int32_t top = scroll_.Value();
  for (std::int32_t i = top; i < top + rows_; ++i) DrawRow(i);
  DrawFocus();
  update();
}

// Paints one item in layers: background, icon, the tint of style 1, then text. An index outside
// the items or the visible rows is ignored, so callers can pass an index without checking whether
// it is in view.
void ctxCoolList::DrawRow(std::int32_t i) {
  const std::int32_t top = scroll_.Value();
  if (i < 0 || i < top || i > top + rows_ - 1 || i > ListCount() - 1) return;
  const int r = i - top;
  const RowRect& row = rowRects_[r];
  const RowRect& text = textRects_[r];
  const gdi::HDC dc = hDC();
  const Item& item = items_[i];
  bool underline = false;
  const bool selected = selected_[i];
  gdi::ColorRef textColor = rgb_[kFontNormal];
  int icon = item.icon;
  if (selected) {
    switch (selectModeStyle_) {
      case 0:
        dc_.FillRect(row.left, row.top, row.right, row.bottom, rgb_[kBackSelected]);
        break;
      // Both begin with the normal background. Style 5 marks the row by underlining its text,
      // style 1 by the tint laid over the row after the icon.
      case 1:
      case 5:
        dc_.FillRect(row.left, row.top, row.right, row.bottom, rgb_[kBackNormal]);
        underline = selectModeStyle_ == 5;
        break;
      case 2:
      case 3:
        dc_.FillGradient(row.left, row.top, row.right, row.bottom, rgb_[kBackG1], rgb_[kBackG2],
                         selectModeStyle_ == 2);
        break;
      case 4: {
        dc_.FillRect(row.left, row.top, row.right, row.bottom, rgb_[kBackNormal]);
        const gdi::HBRUSH brush = gdi::CreateSolidBrush(rgb_[kBackSelected]);
        const gdi::HPEN pen = gdi::CreatePen(0, 1, rgb_[kBoxBorder]);
        const gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, brush);
        const gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
        gdi::RoundRect(dc, row.left + boxOffset_, row.top + boxOffset_, row.right - boxOffset_,
                       row.bottom - boxOffset_, boxRadius_, boxRadius_);
        // The old objects go back first, since GDI does not delete a pen or brush properly while
        // it is selected into a device context.
        gdi::SelectObject(dc, oldPen);
        gdi::SelectObject(dc, oldBrush);
        gdi::DeleteObject(pen);
        gdi::DeleteObject(brush);
        break;
      }
      case 6:
        // Stretches the picture from x 0 to the row's right edge; without a usable picture the row
        // gets the plain selected colour.
        if (selectionPicture_ && selectionPicture_->Handle()) {
          const gdi::HDC pic = gdi::CreateCompatibleDC(dc);
          const gdi::HGDIOBJ old = gdi::SelectObject(pic, selectionPicture_->Handle());
          gdi::StretchBlt(dc, 0, row.top, row.right, h_, pic, 0, 0, selectionPicture_->PixelWidth(),
                          selectionPicture_->PixelHeight(), gdi::kSrcCopy);
          gdi::SelectObject(pic, old);
          gdi::DeleteDC(pic);
        } else {
          dc_.FillRect(row.left, row.top, row.right, row.bottom, rgb_[kBackSelected]);
        }
        break;
      default:
        break;
    }
    if (selectModeStyle_ >= 0 && selectModeStyle_ <= 6) textColor = rgb_[kFontSelected];
    icon = item.iconSelected;
  } else {
    dc_.FillRect(row.left, row.top, row.right, row.bottom, rgb_[kBackNormal]);
  }
  if (images_) {
    int x = itemOffset_;
    // With word wrap the icon lines up with the first line of text; otherwise it is centred, so a
    // 16 pixel image in a 20 pixel row starts 2 pixels down.
    int y = wordWrap_ ? row.top + itemOffset_ : row.top + (h_ - images_->ImageHeight()) / 2;
    // There are 15 twips to a pixel at 96 dpi, so the pixel position 2, 22 is passed as 30, 330.
    if (scaleMode_ == 1) {
      x *= 15;
      y *= 15;
    }
    images_->Draw(icon, dc, x, y, 1);
  }
  // Comes after the icon and before the text, so the icon is tinted and the text keeps its colour.
  // With the colour 0xFF8080, which is red 80, green 80, blue FF, a white pixel becomes that
  // colour and a black one stays black.
  if (selected && selectModeStyle_ == 1) {
    // Destination AND brush over the row.
    QImage& img = BackImage();
    const gdi::ColorRef c = rgb_[kBackSelected];
    const QRgb mask = 0xFF000000u | (gdi::RValue(c) << 16) | (gdi::GValue(c) << 8) | gdi::BValue(c);
    for (int y = std::max(row.top, 0); y < std::min(row.bottom, img.height()); ++y) {
      // Relies on a back image with 32 bits per pixel. The loop limits keep it inside the image
      // even where the row reaches beyond it.
      QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = std::max(row.left, 0); x < std::min(row.right, img.width()); ++x)
        line[x] &= mask;
    }
  }
  // The underline follows the row being drawn: a selected row in style 5 turns it on and the next
  // other row turns it off again. An underline belonging to the chosen font is therefore dropped
  // too.
  ctlhost::StdFont font = DrawingFont();
  if (font.Underline() != underline) {
    font.SetUnderline(underline);
    SetDrawingFont(font);
  }
  gdi::SetTextColor(dc, textColor);
  // The alignment values 0, 1 and 2 match GDI's left, centre and right text flags, so they can be
  // passed directly.
  const unsigned align = static_cast<unsigned>(alignment_) & 3;
  if (drawStyle_ == 2) {
    const std::vector<std::string> parts = TabParts(item.text);
    const bool current = i == listIndex_;
    const bool separatorItem = parts.size() > 1 && parts[1] == "-";
    // Starts at 1 because the part before the first tab is not drawn. With tabs_ holding 30 and
    // 150, the second part starts at x 30 and the third at x 150; a part without a tab stop starts
    // at 0. Columns share the right edge, so a long text can run into the next one.
    for (std::size_t k = 1; k < parts.size(); ++k) {
      const int left = k - 1 < tabs_.size() ? tabs_[k - 1] : 0;
      // Depends on the current row, not on the selected flag. On other rows the third part is
      // drawn in the workspace colour to set it apart.
      gdi::ColorRef colour = current ? rgb_[kFontSelected] : rgb_[kFontNormal];
      if (k == 2 && !current) colour = gdi::ResolveOleColor(kWorkspace) & 0xFFFFFF;
      gdi::SetTextColor(dc, colour);
      // A dash stands for a separator: two etched bars with a centred caption between them. For a
      // right edge of 280 the bars run from 5 to 100 and from 202 to 275.
      if (parts[k] == "-") {
        const double R = text.right;
        const int t = text.top;
        const gdi::ColorRef face = gdi::ResolveOleColor(0x8000000F) & 0xFFFFFF;
        auto bar = [&](double x1, double x2) {
          dc_.FillRect(Round(x1), t + 6, Round(x2), t + 7, 0x808080);
          // The half-pixel face bar lands on the row below the grey one: an etched line.
          dc_.FillRect(Round(x1), t + 7, Round(x2), t + 8, face);
        };
        bar(5, R / 2.8);
        bar(R / 1.3 - 13.5, R - 5);
        gdi::SetTextColor(
            dc, current ? rgb_[kFontSelected] : gdi::ResolveOleColor(kWorkspace) & 0xFFFFFF);
        gdi::Rect whole{text.left, text.top, text.right, text.bottom};
        gdi::DrawTextEx(dc, "( Seperator )", &whole, gdi::kDtCenter | gdi::kDtNoPrefix);
      } else if (!separatorItem) {
        gdi::Rect rect{left, text.top, text.right, text.bottom};
        gdi::DrawTextEx(dc, parts[k], &rect, align | gdi::kDtWordBreak);
      }
    }
    if (item.pic && item.pic->Handle()) {
      const gdi::HDC pic = gdi::CreateCompatibleDC(dc);
      const gdi::HGDIOBJ old = gdi::SelectObject(pic, item.pic->Handle());
      // Scaled to 16 by 16 whatever the picture's own size, at a fixed x that does not depend on
      // the tab stops.
      gdi::StretchBlt(dc, 5, text.top, 16, 16, pic, 0, 0, item.pic->PixelWidth(),
                      item.pic->PixelHeight(), gdi::kSrcCopy);
      gdi::SelectObject(pic, old);
      gdi::DeleteDC(pic);
    }
  } else if (wordWrap_) {
    gdi::Rect rect{text.left, text.top, text.right, text.bottom};
    gdi::DrawTextEx(dc, item.text, &rect, align | gdi::kDtWordBreak);
  } else {
    // Vertical centring works in GDI only together with the single line flag. alignment_ has no
    // effect here, and StartEdit likewise aligns its editor left in this case.
    gdi::Rect rect{text.left, text.top, text.right, text.bottom};
    gdi::DrawTextEx(dc, item.text, &rect, gdi::kDtSingleLine | gdi::kDtVCenter);
  }
  update(row.left, row.top, row.right - row.left, row.bottom - row.top);
}

// Draws nothing when the current item is scrolled out of view. GDI paints this rectangle by XOR,
// so a second one on the same pixels removes the first; code that redraws the current row calls
// DrawRow before it.
void ctxCoolList::DrawFocus() {
  if (!focus_ || !hasFocus_ || listIndex_ < 0) return;
  const std::int32_t r = listIndex_ - scroll_.Value();
  if (r < 0 || r >= rows_) return;
  gdi::SetTextColor(hDC(), rgb_[kFontNormal]);
  const RowRect& row = rowRects_[r];
  gdi::DrawFocusRect(hDC(), gdi::Rect{row.left, row.top, row.right, row.bottom});
  update(row.left, row.top, row.right - row.left, row.bottom - row.top);
}

// The editor is closed without storing, since the row beneath it has moved, and the remembered
// mouse row no longer matches what lies there. Both events are raised after the redraw.
void ctxCoolList::OnScrollChange() {
  const std::int32_t value = scroll_.Value();
  if (value == lastTop_) return;
  lastTop_ = value;
  lastMouseY_ = -1;
  CloseEditor(false);
  if (listIndex_ == prevIndex_) DrawVisibleItems();
  if (Scroll) Scroll();
  if (TopIndexChange) TopIndexChange();
}

void ctxCoolList::MoveTo(std::int32_t index) {
  // Indexes of drawn rows and key moves are kept inside the list.
  (void)SetListIndex(index);
}

// Navigation needs a current item; with none, the key only raises events. The order is Click,
// KeyDown, then KeyPress if the key produced text. Up on the first item and Down on the last raise
// no Click, while Home, End and the page keys do even if the index stays the same.
void ctxCoolList::keyPressEvent(QKeyEvent* event) {
  int code = ctlhost::VbKeyCode(event);
  int shift = ctlhost::VbShift(event->modifiers());
  const std::int32_t n = ListCount();
  if (n > 0 && listIndex_ >= 0) {
    const std::int32_t cur = listIndex_;
    bool click = false;
    switch (code) {
      case 32:
        // In select mode 0 the space bar leaves the flag alone and just raises Click.
        if (selectMode_ != 0) {
          selected_[cur] = !selected_[cur];
          DrawRow(cur);
          DrawFocus();
        }
        click = true;
        break;
      case 33:
        // With 11 rows, item 12 goes to 1, and items 11 and below go to 0.
        MoveTo(cur > rows_ ? cur - rows_ : 0);
        click = true;
        break;
      case 34:
        // With 30 items and 11 rows, item 17 goes to 28, while item 18 and those after it go to
        // the last one, 29.
        MoveTo(cur < n - rows_ - 1 ? cur + rows_ : n - 1);
        click = true;
        break;
      case 35:
        MoveTo(n - 1);
        click = true;
        break;
      case 36:
        MoveTo(0);
        click = true;
        break;
      case 38:
        if (cur > 0) {
          MoveTo(cur - 1);
          click = true;
        }
        break;
      case 40:
        if (cur < n - 1) {
          MoveTo(cur + 1);
          click = true;
        }
        break;
      default:
        break;
    }
    if (click && Click) Click();
  }
  if (KeyDown) KeyDown(code, shift);
  const QString text = event->text();
  if (!text.isEmpty() && KeyPress) {
    int ascii = text.at(0).unicode();
    KeyPress(ascii);
  }
}

void ctxCoolList::keyReleaseEvent(QKeyEvent* event) {
  int code = ctlhost::VbKeyCode(event);
  int shift = ctlhost::VbShift(event->modifiers());
  if (KeyUp) KeyUp(code, shift);
}

// Button 2, the right one, raises MouseDown without changing the current item. With the top at 3
// and rows 20 high, a press at y 45 hits item 3 + 2 = 5. The selected flag changes before
// SetListIndex, so drawing done from there on uses the new state.
void ctxCoolList::mousePressEvent(QMouseEvent* event) {
  const int y = Round(event->position().y());
  int button = ctlhost::VbButton(event->button());
  int shift = ctlhost::VbShift(event->modifiers());
  if (button != 2 && h_ > 0) {
    const std::int32_t i = scroll_.Value() + y / h_;
    if (y >= 0 && i >= 0 && i < ListCount()) {
      if (selectMode_ == 0) {
        selected_[i] = true;
      } else if (selectMode_ == 1) {
        selected_[i] = !selected_[i];
        // Dragging on from here gives the following rows the same state instead of toggling each
        // of them.
        dragState_ = selected_[i];
      }
      lastMouseY_ = y;
      (void)SetListIndex(i);
    }
  }
  buttonDown_ = true;
  float fx = static_cast<float>(event->position().x()), fy = static_cast<float>(y);
  if (MouseDown) MouseDown(button, shift, fx, fy);
}

void ctxCoolList::mouseMoveEvent(QMouseEvent* event) {
  const int y = Round(event->position().y());
  // Stored before anything else, because a scrolling loop further up the call stack may be waiting
  // for this value to return to the client.
  autoY_ = y;
  if (buttonDown_ && y < 0) {
    AutoScrollUp();
  } else if (buttonDown_ && y > ClientHeight()) {
    AutoScrollDown();
  } else if (h_ > 0 && y >= 0) {
    const int row = y / h_;
    const int lastRow = lastMouseY_ < 0 ? 0 : lastMouseY_ / h_;
    // Acts when the pointer enters another row, not on each pixel moved. Without hover selection a
    // button must be down.
    if (row != lastRow && (hover_ || buttonDown_)) {
      const std::int32_t i = scroll_.Value() + row;
      if (i < ListCount()) {
        if (selectMode_ == 1) selected_[i] = dragState_;
        (void)SetListIndex(i);
        lastMouseY_ = y;
      }
    }
  }
  int button = ctlhost::VbButtons(event->buttons());
  int shift = ctlhost::VbShift(event->modifiers());
  float fx = static_cast<float>(event->position().x()), fy = static_cast<float>(y);
  if (MouseMove) MouseMove(button, shift, fx, fy);
}

void ctxCoolList::mouseReleaseEvent(QMouseEvent* event) {
  // Cleared before the events, which also ends a running automatic scroll loop. MouseUp comes
  // before Click, and Click needs a current item and a release inside the control.
  buttonDown_ = false;
  dragState_ = true;
  int button = ctlhost::VbButton(event->button());
  int shift = ctlhost::VbShift(event->modifiers());
  float fx = static_cast<float>(event->position().x()),
        fy = static_cast<float>(event->position().y());
  if (MouseUp) MouseUp(button, shift, fx, fy);
  if (listIndex_ >= 0 && rect().contains(event->position().toPoint()) && Click) Click();
}

// Qt sends this in place of the second press, so that press selects nothing. The release after it
// still raises Click, so handlers see Click, DblClick, Click.
void ctxCoolList::mouseDoubleClickEvent(QMouseEvent*) {
  if (listIndex_ >= 0 && DblClick) DblClick();
}

// Moves up one item per interval while the pointer stays above the client. The wait shrinks with
// distance: at y -10 it is 300 ms, and from -23 on it stays at 40 ms. It is fixed on entry; a
// mouse move processed inside the loop enters the function again with its own value.
void ctxCoolList::AutoScrollUp() {
  const int interval = std::max(40, 500 + 20 * autoY_);
  std::int64_t last = Now() - interval - 1;  // the first step at once
  while (autoY_ < 0 && buttonDown_) {
    if (Now() - last > interval) {
      last = Now();
      if (listIndex_ > 0) {
        if (selectMode_ == 1) selected_[listIndex_ - 1] = dragState_;
        (void)SetListIndex(listIndex_ - 1);
      }
    }
    // Lets the mouse events in that change autoY_ and buttonDown_, the loop's two ways out.
    if (pump)
      pump();
    else
      QApplication::processEvents();
  }
}

// Counterpart for the lower edge: with a height of 220 and the pointer at y 231 the interval is
// 500 - 20 * 10 = 300 ms. With no current item the first step goes to item 0.
void ctxCoolList::AutoScrollDown() {
  const int interval = std::max(40, Round(500 - 20.0 * (autoY_ - ClientHeight() - 1)));
  std::int64_t last = Now() - interval - 1;
  while (autoY_ > ClientHeight() - 1 && buttonDown_) {
    if (Now() - last > interval) {
      last = Now();
      if (listIndex_ < ListCount() - 1) {
        if (selectMode_ == 1) selected_[listIndex_ + 1] = dragState_;
        (void)SetListIndex(listIndex_ + 1);
      }
    }
    if (pump)
      pump();
    else
      QApplication::processEvents();
  }
}

// The sink has already moved the list before this runs. Accepting the event keeps Qt from passing
// it on to the parent, which could scroll as well.
void ctxCoolList::wheelEvent(QWheelEvent* event) {
  event->accept();
}

void ctxCoolList::RedrawUnlessScrolled(std::int32_t topBefore) {
  // A scroll has just drawn every visible row; a second pass would give the same pixels.
  if (scroll_.Value() == topBefore) DrawVisibleItems();
}

// Moves the current item by five and lets the view follow. With 30 items, item 27 goes to 29, not
// 32. At either end the index is set again without a Click.
void ctxCoolList::OnWheel(bool towardsUser) {
  const std::int32_t n = ListCount();
  if (n == 0) return;
  const std::int32_t top = scroll_.Value();
  if (towardsUser) {
    if (listIndex_ < n - 1) {
      (void)SetListIndex(std::min(listIndex_ + 5, n - 1));
      RedrawUnlessScrolled(top);
      if (Click) Click();
    } else {
      (void)SetListIndex(n - 1);
    }
  } else {
    if (listIndex_ > 0) {
      (void)SetListIndex(std::max(listIndex_ - 5, 0));
      RedrawUnlessScrolled(top);
      if (Click) Click();
    } else {
      (void)SetListIndex(0);
    }
  }
}

void ctxCoolList::StartEdit() {
  if (listIndex_ < 0) return;
  // Rows in style 5 keep the normal background when selected, so their editor takes the normal
  // colours.
  const bool sel = selected_[listIndex_] && selectModeStyle_ != 5;
  const gdi::ColorRef back = sel ? rgb_[kBackSelected] : rgb_[kBackNormal];
  const gdi::ColorRef fore = sel ? rgb_[kFontSelected] : rgb_[kFontNormal];
  // The red part is the low byte of a GDI colour, so 0x0040C0 becomes #c04000.
  auto css = [](gdi::ColorRef c) {
    return QString("#%1%2%3")
        .arg(gdi::RValue(c), 2, 16, QChar('0'))
        .arg(gdi::GValue(c), 2, 16, QChar('0'))
        .arg(gdi::BValue(c), 2, 16, QChar('0'));
  };
  txtEdit_->setStyleSheet(
      QString("QLineEdit { background: %1; color: %2; }").arg(css(back), css(fore)));
  txtEdit_->setFont(DrawingFont().ToQFont());  // as the rows draw it, in pixels of 96 dpi
  const int r = listIndex_ - scroll_.Value();
  const int rowRight = r >= 0 && r < rows_ ? rowRects_[r].right : ClientWidth();
  const int x = itemTextLeft_ + itemOffset_;
  // Ends where the row's text box ends: for a right edge of 305, text left 2 and offset 2, the
  // editor starts at 4 and is 299 wide, reaching 303.
  const int w = rowRight - itemTextLeft_ - 2 * itemOffset_;
  if (wordWrap_) {
    txtEdit_->setAlignment(alignment_ == 1   ? Qt::AlignHCenter
                           : alignment_ == 2 ? Qt::AlignRight
                                             : Qt::AlignLeft);
    txtEdit_->setGeometry(x, r * h_ + itemOffset_, w, h_ - 2 * itemOffset_);
  } else {
    // One text height, centred in the row.
    const int th = TextHeightOfFont();
    txtEdit_->setAlignment(Qt::AlignLeft);
    txtEdit_->setGeometry(x, r * h_ + (h_ - th) / 2, w, th);
  }
  txtEdit_->setText(QString::fromStdString(items_[listIndex_].text));
  txtEdit_->selectAll();
  // Set before the editor gets the focus, because eventFilter and CloseEditor do nothing while it
  // is false.
  editing_ = true;
  txtEdit_->show();
  txtEdit_->setFocus();
}

void ctxCoolList::EndEdit(bool modify) {
  CloseEditor(modify);
}

void ctxCoolList::CloseEditor(bool store) {
  if (!editing_) return;
  // Cleared before hide(), which takes the focus from the editor and so sends FocusOut back
  // through eventFilter; with the flag still set, the editor would be closed a second time from
  // there.
  editing_ = false;
  if (store && listIndex_ >= 0) {
    items_[listIndex_].text = txtEdit_->text().toStdString();
    // The new text can turn an item into a separator or back, so the mark is worked out again.
    items_[listIndex_].separator = SeparatorOf(items_[listIndex_].text);
  }
  txtEdit_->hide();
  if (store && listIndex_ >= 0) {
    DrawRow(listIndex_);
    DrawFocus();
  }
}

// Enter stores the text; Escape and losing the focus discard it. Both keys are consumed, so a
// surrounding dialog does not take them for its default or cancel button.
bool ctxCoolList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtEdit_ && editing_) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        CloseEditor(true);
        return true;
      }
      if (key == Qt::Key_Escape) {
        CloseEditor(false);
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      CloseEditor(false);
    }
  }
  return DrawnControl::eventFilter(watched, event);
}

void ctxCoolList::focusInEvent(QFocusEvent*) {
  hasFocus_ = true;
  DrawFocus();
}

void ctxCoolList::focusOutEvent(QFocusEvent*) {
  hasFocus_ = false;
  // Repainting the row is what removes the focus rectangle.
  if (listIndex_ >= 0) DrawRow(listIndex_);
}

}  // namespace zv
