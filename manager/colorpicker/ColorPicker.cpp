// The run of ShowPicker: building, placing and tearing down the popup, forming the result,
// and the popup window that turns Qt events into the picker's window messages.

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "manager/colorpicker/PickerPopup.h"
#include "manager/colorpicker/cColorPicker.h"
#include "platform/ctlhost/DrawnControl.h"
#include "platform/gdi/System.h"

namespace colorpicker {

namespace {

// Runs one picking session from start to result. ShowPicker measures and places the popup, fills
// the pages, shows the window and then waits in a nested event loop. Meanwhile PickerPopup turns
// Qt events into messages and passes them through Route, which offers them to the picker's
// SubclassProcedure before or after the default handling. Closing the popup sends kDestroy through
// the same path. The picker may be destroyed while the loop runs, so a shared RunState carries the
// result out.
constexpr char kHintText[] =
    "Move cursor to capture screen colors. This area is excluded.\r\n\r\n"
    "Click to set color or to quit\r\n\r\n"
    "Right click to toggle zoom window on and off\r\n\r\n";

QColor ToQColor(std::int32_t value) {
  const gdi::ColorRef c = gdi::ResolveOleColor(static_cast<std::uint32_t>(value));
  return QColor(gdi::RValue(c), gdi::GValue(c), gdi::BValue(c));
}

// The owner-drawn list item: a swatch of the item's colour and its name.
class SwatchDelegate : public QStyledItemDelegate {
 public:
  // The font is copied, so the delegate keeps working after the picker deletes its own font
  // handle.
  SwatchDelegate(QObject* parent, int itemHeight, const QFont& font)
      : QStyledItemDelegate(parent), itemHeight_(itemHeight), font_(font) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(10, itemHeight_);
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QRect r = option.rect;
    p->fillRect(r, ToQColor(selected ? 0x80000002 : 0x80000005));
    const int h = r.height();
    p->setPen(Qt::black);
    p->setBrush(ToQColor(index.data(Qt::UserRole).toInt()));
    // An outlined rectangle covers one pixel more than its size, hence the extra -1: a row 18 high
    // gets a 14 x 14 swatch with 2 pixels free above and below.
    p->drawRect(QRect(2, r.top() + 2, h - 4 - 1, h - 4 - 1));
    p->setFont(font_);
    p->setPen(ToQColor(selected ? 0x80000009 : 0x80000008));
    p->drawText(r.adjusted(h + 3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                index.data().toString());
  }

 private:
  int itemHeight_;
  QFont font_;
};

// The wheel turns over a child (a list or a scroll bar) reach the popup's procedure, as the
// focus window gets them: one list item a notch, and the palette only upwards.
class WheelToPopup : public QObject {
 public:
  WheelToPopup(PickerPopup* popup, QObject* parent) : QObject(parent), popup_(popup) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Wheel) return false;
    const auto* wheel = static_cast<QWheelEvent*>(e);
    const QPoint g = wheel->globalPosition().toPoint();
    // Packed like the window message: the signed wheel delta in the high word, and the global
    // position in lParam.
    popup_->Route(msg::kMouseWheel, cColorPicker::MakeLong(0, wheel->angleDelta().y()),
                  cColorPicker::MakeLong(g.x(), g.y()));
    // Swallows the event, so the list or scroll bar does not also scroll by itself.
    return true;
  }

 private:
  PickerPopup* popup_;
};

// Measures without drawing: kDtCalcRect makes the call grow the empty rectangle to fit the text.
int MeasureWidth(gdi::HDC dc, const std::string& text, int* height = nullptr) {
  gdi::Rect r{0, 0, 0, 0};
  gdi::DrawTextEx(dc, text, &r, gdi::kDtSingleLine | gdi::kDtCalcRect | gdi::kDtNoPrefix);
  if (height) *height = r.bottom - r.top;
  return r.right - r.left;
}

}  // namespace

// --- The popup window ---

PickerPopup::PickerPopup(cColorPicker* picker, QWidget* owner, bool dialogFrame)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picker_(picker),
      inset_(dialogFrame ? 3 : 0) {
  setWindowTitle("Colour picker");
  // The back image covers the whole window, so Qt need not erase it before paintEvent copies the
  // image over.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves would arrive only while a button is down, and the hot cell could not
  // follow the pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  dc_ = gdi::CreateImageDC(&back_);
}

PickerPopup::~PickerPopup() {
  Destroy();
  gdi::DeleteDC(dc_);
}

// Makes a new back image, so the DC must be pointed at it again afterwards. The viewport origin
// then moves by the inset, which lets drawing code use client coordinates whether or not there is
// a dialog frame.
void PickerPopup::Resize(int width, int height) {
  setFixedSize(width, height);
  back_ = QImage(width, height, QImage::Format_RGB32);
  back_.fill(ToQColor(0x8000000F));
  gdi::SetDCImage(dc_, &back_);
  gdi::SetViewportOrgEx(dc_, inset_, inset_);
}

QPoint PickerPopup::ClientToGlobal(QPoint client) const {
  return mapToGlobal(client + QPoint(inset_, inset_));
}

long PickerPopup::DefaultProcedure(int message, long, long) {
  // 1 reports the background as erased.
  if (message == msg::kEraseBkgnd) return 1;
  return 0;
}

// A message registered in before goes to the picker first; if it is handled, its result is final
// and neither the default nor the after step runs. Otherwise the after step gets the default
// result in ret and may replace it. Messages in neither set get just the default.
long PickerPopup::Route(int message, long wParam, long lParam) {
  long ret = 0;
  if (before.count(message)) {
    bool handled = false;
    picker_->SubclassProcedure(true, handled, ret, this, message, wParam, lParam);
    if (handled) return ret;
  }
  ret = DefaultProcedure(message, wParam, lParam);
  if (after.count(message)) {
    bool handled = false;
    picker_->SubclassProcedure(false, handled, ret, this, message, wParam, lParam);
  }
  return ret;
}

// Closes on a later turn of the event loop, so the handler that asks for it can finish while the
// popup still exists. Repeated requests collapse into one, and Qt drops the timer if the popup is
// deleted first.
void PickerPopup::PostClose() {
  if (closePosted_) return;
  closePosted_ = true;
  QTimer::singleShot(0, this, [this] { Destroy(); });
}

void PickerPopup::Destroy() {
  if (destroyed_) return;
  // Must be set before hide(): hideEvent would otherwise report a lost activation in the middle of
  // the teardown, and a nested call could send kDestroy twice.
  destroyed_ = true;
  hide();
  Route(msg::kDestroy, 0, 0);
  // Deletion is deferred because the call can come from one of the popup's own event handlers.
  deleteLater();
}

void PickerPopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, back_);
}

void PickerPopup::keyPressEvent(QKeyEvent* e) {
  int key = ctlhost::VbKeyCode(e);
  // Qt reports Shift+Tab as a key of its own; it is passed on as Tab, with shiftHeld telling the
  // direction.
  if (e->key() == Qt::Key_Backtab) key = vk::kTab;
  picker_->shiftHeld = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
  // lParam carries the repeat count; 0 never comes from a real key.
  Route(msg::kKeyDown, key, 1);
}

// A Qt popup also receives presses outside its window. The inside test uses window coordinates,
// while the message carries client coordinates, which differ by the inset. During a screen capture
// an outside press counts as a normal button press.
void PickerPopup::mousePressEvent(QMouseEvent* e) {
  const QPoint w = e->position().toPoint();
  const QPoint p = w - QPoint(inset_, inset_);
  const long lParam = cColorPicker::MakeLong(p.x(), p.y());
  if (!rect().contains(w) && !picker_->capturing) {
    // A press outside the popup takes the activation away.
    Route(msg::kActivate, 0, 0);
    return;
  }
  if (e->button() == Qt::LeftButton) Route(msg::kLButtonDown, 1, lParam);
}

void PickerPopup::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint() - QPoint(inset_, inset_);
  const long lParam = cColorPicker::MakeLong(p.x(), p.y());
  if (e->button() == Qt::LeftButton) Route(msg::kLButtonUp, 0, lParam);
  if (e->button() == Qt::RightButton) Route(msg::kRButtonUp, 0, lParam);
}

void PickerPopup::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint() - QPoint(inset_, inset_);
  // wParam is 1 while the left button is held, so the picker can tell a drag from plain hovering.
  Route(msg::kMouseMove, (e->buttons() & Qt::LeftButton) ? 1 : 0,
        cColorPicker::MakeLong(p.x(), p.y()));
}

void PickerPopup::wheelEvent(QWheelEvent* e) {
  const QPoint g = e->globalPosition().toPoint();
  Route(msg::kMouseWheel, cColorPicker::MakeLong(0, e->angleDelta().y()),
        cColorPicker::MakeLong(g.x(), g.y()));
}

void PickerPopup::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // A popup that Qt closes (a click elsewhere) has lost the activation.
  if (!destroyed_ && !picker_->dialogOpen()) Route(msg::kActivate, 0, 0);
}

// Covers deactivation without hiding. The picker's own dialog also takes the activation, and that
// must not count as leaving the popup.
bool PickerPopup::event(QEvent* e) {
  if (e->type() == QEvent::WindowDeactivate && !destroyed_ && isVisible() &&
      !picker_->dialogOpen()) {
    Route(msg::kActivate, 0, 0);
  }
  return QWidget::event(e);
}

// --- The object ---

cColorPicker::cColorPicker() {
  SetMagFactor(4);
}

cColorPicker::~cColorPicker() {
  // Released while open: the popup goes, as if it had lost the activation.
  if (hPopup) {
    // Destroy sends kDestroy back into this object, so it has to run while the members are still
    // intact.
    hPopup->Destroy();
    hPopup = nullptr;
  }
  if (loop) loop->quit();
  delete hMagnifier;  // a top-level window of its own
  hMagnifier = nullptr;
  if (hFont) gdi::DeleteObject(hFont);
  // ShowPicker may still be waiting in its event loop. It holds its own reference to this state
  // and takes the result from it, because the members are gone by then.
  run_->alive = false;
  run_->result = resultColor;
}

void cColorPicker::CreatePickerFont(int points) {
  if (hFont) gdi::DeleteObject(hFont);
  hFont = gdi::CreateFontFromQFont(gdi::MakeFont("Tahoma", points));
}

// Derives all sizes from the current font, then places the window. It sets itemHeight, gridTop and
// clientRect, which the pages and lists need, so it has to run before they are created.
bool cColorPicker::CreatePopup(int x, int y) {
  // Only text is measured, so a single pixel is enough of a surface.
  QImage scratch(1, 1, QImage::Format_RGB32);
  const gdi::HDC dc = gdi::CreateImageDC(&scratch);
  const gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, hFont);
  const int sw = scrollBarWidth;
  // The grid's eight columns of 18 pixels take 144; the rest of the 160 is margin.
  int W = sw + 160;
  W = std::max(W, MeasureWidth(dc, "   PALLETTE    WEB    SYSTEM   "));
  int lh = 0;
  // Sample texts that stand in for the widest list entries; the extended system colours have
  // longer names.
  const int lw = MeasureWidth(
      dc,
      (options & ExtendedSystemColors) ? "Inactive Title Bar GRADIENT" : "Light Goldenrod YELLOW",
      &lh);
  itemHeight = lh + 4;
  W = std::max(W, lw + sw + itemHeight + 6);
  int H = 2 * itemHeight + 160;
  gdi::Rect text{0, 0, W - 10, 0};
  gdi::DrawTextEx(dc, kHintText, &text, gdi::kDtWordBreak | gdi::kDtCalcRect);
  // Grows the window where needed so that the capture hint fits.
  if (text.bottom - text.top + 20 > H) H = text.bottom - text.top + 22;
  // Adjusts the height so that the lists show whole rows. With itemHeight 18 and H 196, 161 % 18
  // leaves 17, so H becomes 197, and 197 - 35 is exactly nine rows. If nothing is left over, a
  // full extra row is added.
  const int r = (H - (itemHeight + 17)) % itemHeight;
  H = H + itemHeight - r;
  // Centres the grid below the tab strip and leaves one item height above it for the hint line.
  // With itemHeight 18 and H 197 this gives 46.
  gridTop = itemHeight + 10 + ((H - (itemHeight + 10)) - (itemHeight + 152)) / 2 + itemHeight;
  gdi::SelectObject(dc, oldFont);
  gdi::DeleteDC(dc);

  const int frame = (options & DialogFrame) ? 4 : 0;
  const int width = W + 2 + frame;
  const int height = H + 2 + frame;
  const QPoint pointer = cursorPos ? cursorPos() : QCursor::pos();
  // -1 means the pointer's position, separately for each axis.
  if (x == -1) x = pointer.x();
  if (y == -1) y = pointer.y();
  QRect area = workArea ? workArea() : QRect();
  if (!workArea) {
    if (QScreen* screen = QGuiApplication::screenAt(pointer)) {
      area = screen->availableGeometry();
    } else if (QGuiApplication::primaryScreen()) {
      area = QGuiApplication::primaryScreen()->availableGeometry();
    }
  }
  // QRect's right and bottom name the last pixel inside, while this rectangle ends one past it,
  // hence the + 1.
  const gdi::Rect place = PlacePopup(
      x, y, width, height, {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
  popupGeometry = QRect(place.left, place.top, width, height);
  popupWorkArea = area;

  hPopup = new PickerPopup(this, hOwner, options & DialogFrame);
  // The thin border lies inside the window; the client area is what is left.
  hPopup->Resize(width, height);
  hPopup->move(place.left, place.top);
  clientRect = {0, 0, width - 2 - frame, height - 2 - frame};
  return true;
}

void cColorPicker::FillPages() {
  if (IsTabVisible(0)) {
    ComposePalette();
  } else {
    paletteColors.assign(1, 0);
    scrollDisabled = true;
  }
  FillWebList();
  FillSystemList();
  // More than 56 colours need the scroll bar, so the grid is centred in the width left beside it.
  // With a client width of 177 and a bar of 17, gridLeft is 8; without the bar it is 16.
  if (paletteColors.size() > 56) {
    gridLeft = (clientRect.right + 1 - scrollBarWidth - 144) / 2;
  } else {
    gridLeft = (clientRect.right - 144) / 2;
    if (hScrollBar) hScrollBar->setEnabled(false);
  }
}

void cColorPicker::DestroyPopup() {
  if (hPopup) {
    PickerPopup* popup = hPopup;
    popup->Destroy();
  }
  hPopup = nullptr;
  // The lists, the scroll bar and the tip are children of the popup and are deleted with it; here
  // the pointers are just cleared.
  hWebList = hSystemList = nullptr;
  hScrollBar = nullptr;
  hTip = nullptr;
}

// Blocks until the popup is closed and returns the chosen colour. Without an owner, or on a thread
// other than the owner's, no popup is made and the colour dialog takes its place.
std::int32_t cColorPicker::ShowPicker(QWidget* owner, int startTab, std::int32_t opts, int x,
                                      int y) {
  lastError = 0;
  // A popup still open from an earlier call goes first.
  DestroyPopup();
  bool failed = !owner || owner->thread() != QThread::currentThread();
  hOwner = owner ? owner->window() : nullptr;
  options = opts;
  currentTab = startTab;
  painting = false;
  uiState = 0;
  CreatePickerFont(9);
  if (!failed) {
    failed = !CreatePopup(x, y);
  }
  if (!failed) {
    hScrollBar = new QScrollBar(Qt::Vertical, hPopup);
    const int in = hPopup->inset();
    hScrollBar->setGeometry(in + clientRect.right - scrollBarWidth - 5, in + gridTop,
                            scrollBarWidth, 144);
    hScrollBar->hide();
    hScrollBar->installEventFilter(new WheelToPopup(hPopup, hScrollBar));
    // The painting flag keeps a position change made while painting from calling TabHitTest again.
    QObject::connect(hScrollBar, &QScrollBar::valueChanged, hPopup, [this](int v) {
      scrollPos = v;
      if (!painting) TabHitTest(0, 0, true, false);
    });
    // With all three tabs hidden there would be nothing to show, so the palette comes back. This
    // has to precede the creation of the lists and the choice of the start tab, which read the
    // options.
    if ((options & (NoPaletteTab | NoWebTab | NoSystemTab)) ==
        (NoPaletteTab | NoWebTab | NoSystemTab)) {
      options &= ~NoPaletteTab;
    }
    const QFont* font = gdi::FontOf(hFont);
    auto makeList = [&](int id) {
      auto* list = new QListWidget(hPopup);
      list->setObjectName(id == 1 ? "WebList" : "SystemList");
      list->setGeometry(in + 4, in + itemHeight + 10, clientRect.right - 8,
                        clientRect.bottom - (itemHeight + 15));
      list->setItemDelegate(new SwatchDelegate(list, itemHeight, *font));
      list->setUniformItemSizes(true);
      list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
      // Keeps the keyboard focus on the popup, whose keyPressEvent handles the keys for all pages.
      list->setFocusPolicy(Qt::NoFocus);
      auto* wheel = new WheelToPopup(hPopup, list);
      // Wheel events go to the widget under the pointer, so both the viewport and the scroll bar
      // need the filter.
      list->viewport()->installEventFilter(wheel);
      list->verticalScrollBar()->installEventFilter(wheel);
      list->hide();
      QObject::connect(list, &QListWidget::itemClicked, hPopup, [this, id] {
        // The low word carries the list's id, 1 for web and 2 for system.
        if (hPopup) hPopup->Route(msg::kCommand, MakeLong(id, 1), 0);
      });
      return list;
    };
    if (IsTabVisible(1)) hWebList = makeList(1);
    if (IsTabVisible(2)) hSystemList = makeList(2);
    currentTab = ChooseStartTab(startTab);
    FillPages();
    hotCell = 63;
    previewColor = ReturnGrayScale(initialColor);
    capturing = false;
    // Route passes just these messages to the picker. A new message that the picker should handle
    // must be added here, or it gets the default treatment.
    for (int m :
         {msg::kActivate, msg::kCommand, msg::kDrawItem, msg::kEraseBkgnd, msg::kKeyDown,
          msg::kParentNotify, msg::kLButtonDown, msg::kLButtonUp, msg::kMouseMove, msg::kMouseWheel,
          msg::kMoving, msg::kRButtonUp, msg::kSetCursor, msg::kVScroll}) {
      hPopup->before.insert(m);
    }
    // kDestroy is delivered after the default step, when the popup is already hidden.
    hPopup->after.insert(msg::kDestroy);
    auto preselect = [](QListWidget* list, const std::string& name) {
      if (!list) return;
      const auto found = list->findItems(QString::fromStdString(name), Qt::MatchFixedString);
      // A colour without a name leaves the list with no selection.
      if (!found.isEmpty() && !name.empty()) list->setCurrentItem(found.front());
    };
    preselect(hSystemList, ReturnNamedColorByValue(initialColor, false, false));
    // The web list is searched by the resolved value, the system list by the raw one. With both
    // flags false, the two doubly named colours select "Cyan" and "Magenta".
    preselect(hWebList, ReturnNamedColorByValue(ConvertSysColor(initialColor), false, false));
    // A popup that can be dragged is layered: fully opaque until a drag moves it.
    if (!(options & NoDrag)) hPopup->setWindowOpacity(1.0);
    hPopup->show();
    hPopup->activateWindow();
    hPopup->setFocus();
    // ShowTab may write to its argument, so it gets a copy.
    int tab = currentTab;
    ShowTab(tab, false);
    QEventLoop modal;
    loop = &modal;
    if (onShown) QTimer::singleShot(0, hPopup, onShown);
    // The reference is taken before the loop starts, since the picker can be destroyed inside it.
    // If that happened, the function must leave at once without touching a member.
    const std::shared_ptr<RunState> run = run_;
    // If the popup is already gone, there is nothing to wait for.
    if (hPopup) modal.exec();
    if (!run->alive) return run->result;
    loop = nullptr;
  } else {
    // No popup could be shown. The dialog replaces it, and if it reports failure the result is -1.
    lastError = 1964;
    DestroyPopup();
    if (!ShowColorDialog(-1, -1, true, nullptr)) resultColor = -1;
  }
  if (hFont) {
    gdi::DeleteObject(hFont);
    hFont = 0;
  }
  // With cancelError set, an error returns the initial colour and records nothing. Otherwise the
  // result joins the personal palette, unless the session ended on the system tab. The palette is
  // cleared only afterwards because UpdatePersonalPalette compares against it.
  if (!(lastError != 0 && cancelError)) {
    if (currentTab != 2) UpdatePersonalPalette();
  } else {
    resultColor = initialColor;
  }
  paletteColors.clear();
  return resultColor;
}

void cColorPicker::UpdatePersonalPalette() {
  // A cancel's initial colour counts as a pick of it; -1 is no colour and is never kept.
  if (resultColor == -1) return;
  const auto& mine = personalPalette.values;
  // A colour already in the personal palette is not stored twice.
  if (hasPersonalPalette && std::find(mine.begin(), mine.end(), resultColor) != mine.end()) return;
  // The whole grid is searched, padding included, so white is not added when the grid was filled
  // up with it.
  if (std::find(paletteColors.begin(), paletteColors.end(), resultColor) != paletteColors.end()) {
    return;
  }
  if (!hasPersonalPalette) personalPalette = LongArray{0, {}};
  hasPersonalPalette = true;
  personalPalette.values.push_back(resultColor);
}

// Stores the session's outcome in resultColor. An error with cancelError set keeps the value
// exactly as passed. Without cancelError, an error carrying a negative value falls back to the
// initial colour, which then goes through the system colour rules below.
void cColorPicker::FormResult(std::int32_t value, bool error) {
  resultColor = (error && !cancelError) ? initialColor : value;
  if (error && cancelError) return;
  if (value >= 0) {
    resultColor = ConvertSysColor(value);
  } else {
    // Indices above 24 exist only in the extended set, so without that option 0x8000001B is
    // resolved to RGB. A plain RGB value that gets here passes through unchanged.
    if (!(options & ExtendedSystemColors) && (resultColor & 0xFF) > 24) {
      resultColor = ConvertSysColor(resultColor);
    }
    // A system colour code reaches the caller only with KeepSystemColors.
    if (!(options & KeepSystemColors)) resultColor = ConvertSysColor(resultColor);
  }
}

}  // namespace colorpicker
