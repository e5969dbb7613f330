// Capture mode: the popup shows an information panel and a preview bar, holds the pointer,
// and reads the screen pixel under it; a right click opens a magnifier over a snapshot. Screen
// copies live only while they are shown and are never stored.

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

#include "manager/colorpicker/PickerPopup.h"
#include "manager/colorpicker/cColorPicker.h"
#include "platform/gdi/System.h"
#include "platform/screen/Screen.h"

namespace colorpicker {

namespace {

// The second sentence tells the user that this area is left out, a rule CaptureScreenColor keeps
// by returning while the pointer is over the popup. Text and check have to change together.
constexpr char kPanelText[] =
    "Flytt markøren for å fange opp skjermfarger. Dette området er utelatt.\r\n\r\n"
    "Klikk for å sette farge eller avslutte.\r\n\r\n"
    "Høyre klikk for å forstørre vindu.";

// A set capturePos hook replaces the real pointer for both the colour reading and the magnifier's
// placing, so the two agree on one position.
QPoint PointerPos(const cColorPicker& p) {
  return p.capturePos ? p.capturePos() : screen::CursorPos();
}

}  // namespace

// Centres a 98-pixel square on the cursor and shifts it back at the screen's edges. On a 1024 by
// 768 screen a cursor at (1000, 10) gives left 951 and top 0; 951 + 97 passes 1024, so left
// becomes 926. The right and bottom limits are applied last, so a screen smaller than 98 pixels
// gives a negative corner.
QRect cColorPicker::MagnifierRect(QPoint cursor, QSize screenSize) {
  int left = std::max(0, cursor.x() - 49);
  int top = std::max(0, cursor.y() - 49);
  if (top + 97 > screenSize.height()) top = screenSize.height() - 98;
  if (left + 97 > screenSize.width()) left = screenSize.width() - 98;
  return QRect(left, top, 98, 98);
}

// Turning on draws the panel and the preview bar straight into the popup's image, then takes the
// pointer; turning off undoes the grab and the cursor and lets TabHitTest settle the popup again.
// With release set, the current tab is cleared as well, after that hit test. Without a popup the
// call does nothing.
void cColorPicker::SetCaptureMode(bool turnOn, bool release) {
  if (!hPopup) return;
  if (turnOn) {
    ShowTip(false, false);
    painting = false;
    // The grid shows 56 cells, 8 to a row, so a longer palette is one that scrolls. Just then is
    // the popup marked disabled, and the other branch clears the mark.
    if (paletteColors.size() > 56) {
      popupDisabled = true;
      if (hScrollBar) hScrollBar->hide();
    }
    const gdi::HDC dc = hPopup->dc();
    const gdi::HBRUSH shadow = gdi::CreateSolidBrush(gdi::GetSysColor(gdi::kColorBtnShadow));
    const gdi::Rect panel{6, itemHeight + 11, clientRect.right - 5, clientRect.bottom - 6};
    gdi::FillRect(dc, panel, shadow);
    gdi::DeleteObject(shadow);
    const gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, hFont);
    gdi::Rect text{panel.left + 2, panel.top + 2, panel.right - 2, panel.bottom - 2};
    gdi::SetTextColor(dc, gdi::GetSysColor(gdi::kColorBtnHighlight));
    gdi::SetBkMode(dc, gdi::kTransparent);
    gdi::DrawTextEx(dc, kPanelText, &text, gdi::kDtCenter | gdi::kDtWordBreak);
    gdi::SelectObject(dc, oldFont);
    // The bar's outer box, framed one pixel wide. CaptureScreenColor refills the area one pixel
    // inside it, so the numbers in both places must move together or the frame is painted over.
    const gdi::Rect box{gridLeft + 18, gridTop + 126, gridLeft + 126, gridTop + 144};
    const gdi::HBRUSH fill = gdi::CreateSolidBrush(static_cast<gdi::ColorRef>(previewColor));
    gdi::FillRect(dc, box, fill);
    gdi::DeleteObject(fill);
    const gdi::HBRUSH black = gdi::CreateSolidBrush(0);
    gdi::FrameRect(dc, box, black);
    gdi::DeleteObject(black);
    DrawEyedropper(dc, gridLeft, gridTop + 126);
    hPopup->update();
    if (screenCursor) {
      hPopup->setCursor(QCursor(QPixmap::fromImage(screenCursor->Image())));
    } else {
      hPopup->setCursor(Qt::PointingHandCursor);
    }
    captureCursorSet = true;
    capturing = true;
    // The pointer grab stands for the held button of the platform's capture.
    hPopup->grabMouse();
    return;
  }
  // Goes first: closing the magnifier puts the saved popup image back, which would otherwise
  // overwrite whatever the hit test below draws.
  if (hMagnifier) ToggleMagnifier(false);
  hPopup->releaseMouse();
  hPopup->unsetCursor();
  capturing = false;
  captureCursorSet = false;
  if (popupDisabled) popupDisabled = false;
  TabHitTest(0, 0, true, false);
  if (release) currentTab = -1;
}

// With false, reads the pixel under the pointer and repaints the bar if the colour changed. With
// true, reads nothing and paints the present previewColor into the image saved by ToggleMagnifier,
// which then becomes the popup's image again.
void cColorPicker::CaptureScreenColor(bool intoSavedImage) {
  if (uiState == 1 || currentTab == 1 || currentTab == 2 || !hPopup) return;
  if (!intoSavedImage) {
    const QPoint at = PointerPos(*this);
    if (hPopup->geometry().contains(at)) return;
    // While the magnifier is open, just the pixels inside it count, so the colour comes from the
    // enlarged snapshot.
    if (hMagnifier && !hMagnifier->geometry().contains(at)) return;
    const auto pixel = screen::Pixel(at);
    // Without a screen to read the preview keeps its colour.
    if (!pixel || static_cast<std::int32_t>(*pixel) == previewColor) return;
    previewColor = static_cast<std::int32_t>(*pixel);
  }
  const gdi::Rect inner{gridLeft + 19, gridTop + 127, gridLeft + 125, gridTop + 143};
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(static_cast<gdi::ColorRef>(previewColor));
  // The saved image dates from the magnifier's opening and still has the bar's colour of that
  // time, hence the fill before it is copied back. The popup's DC is then pointed at the replaced
  // image.
  if (intoSavedImage && !savedPopup.isNull()) {
    const gdi::HDC saved = gdi::CreateImageDC(&savedPopup);
    gdi::FillRect(saved, inner, brush);
    gdi::DeleteDC(saved);
    hPopup->image() = savedPopup;
    gdi::SetDCImage(hPopup->dc(), &hPopup->image());
  } else {
    gdi::FillRect(hPopup->dc(), inner, brush);
  }
  gdi::DeleteObject(brush);
  hPopup->update();
}

// Opens the magnifier if there is none, else closes it; paintFlag matters on closing alone. The
// popup must exist, since opening copies its image.
void cColorPicker::ToggleMagnifier(bool paintFlag) {
  if (!hMagnifier) {
    const QPoint c = PointerPos(*this);
    // Side of the screen area to enlarge: a magFactor of 4 takes 24 pixels and stretches them to
    // 96. The factor must not be 0.
    const int s = 96 / magFactor;
    QSize screenSize(1024, 768);
    if (QScreen* sc = QGuiApplication::primaryScreen()) screenSize = sc->geometry().size();
    const QRect where = MagnifierRect(c, screenSize);
    // Grabbed before the label is shown, so the magnifier is not in its own picture. A failed grab
    // returns with nothing changed.
    const auto snapshot = screen::Grab(QRect(c.x() - s / 2, c.y() - s / 2, s, s));
    if (!snapshot) return;
    savedPopup = hPopup->image().copy();
    // Fast transformation repeats pixels instead of blending them, so a colour picked in the
    // magnifier is one that was on the screen.
    magnifierImage = snapshot->scaled(96, 96, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    auto* label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                          Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet("QLabel { border: 1px solid black; }");
    label->setPixmap(QPixmap::fromImage(magnifierImage));
    label->setGeometry(where);
    label->show();
    hMagnifier = label;
    return;
  }
  painting = paintFlag;
  delete hMagnifier;
  hMagnifier = nullptr;
  magnifierImage = QImage();
  painting = false;
  if (uiState != 1) CaptureScreenColor(true);
  // Dropped last, because CaptureScreenColor has just read it.
  savedPopup = QImage();
}

}  // namespace colorpicker
