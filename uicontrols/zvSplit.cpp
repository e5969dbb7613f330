/*
 * Lays out one or two contained widgets around a draggable bar and, in the single-pane styles,
 * resizes the control itself when the bar is dropped. LayoutPanes is the centre: it derives the
 * bar's place from the style, picks the panes, places everything and raises Resize; property
 * changes, resizes, paints that find a new widget count, and drops lead to it. A drag runs
 * BarPress, BarMove, BarRelease: the grab area stays still as the reference while the grey bar
 * moves, and the panes follow on release. SplitterTop_ and SplitterLeft_ are 16-bit twips relative
 * to the control, whereas a single-pane drag works in form coordinates. Painting and
 * PixelWidth/PixelHeight are in pixels, at 15 twips each.
 */
#include "uicontrols/zvSplit.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPalette>

#include <cmath>
#include <optional>

#include "common/ui/MessageBoxPrompt.h"

namespace zv {

namespace {

constexpr const char* kSource = "zvControl1.zvSplit";
// The top bit is set, so this becomes -2147483633 as the signed 32-bit value kept in the property
// bag; the casts in ReadProperties and WriteProperties preserve the bits.
constexpr std::uint32_t kButtonFace = 0x8000000F;
const char* const kNoHorizontal =
    "Cannot Set Orientation to Horizontal while the Style property is set to vbSinglePaneLeft "
    "or vbuSinglePaneRight";
const char* const kNoVertical =
    "Cannot Set Orientation to Vertical while the Style property is set to vbSinglePaneTop or "
    "vbuSinglePaneBottom";

// A 16-bit result, or nothing when it leaves the range (the statement is then skipped).
std::optional<std::int16_t> Int16(long long v) {
  // Both ends are accepted: 32767 passes, 32768 gives nothing.
  if (v < -32768 || v > 32767) return std::nullopt;
  return static_cast<std::int16_t>(v);
}

// On overflow the field keeps its old value and the caller gets the error, unlike the layout and
// drag code, which drops such a result silently.
com::Error Store16(long v, std::int16_t* field) {
  const auto r = Int16(v);
  if (!r) return com::MakeError(com::kErrOverflow, kSource);
  *field = *r;
  return {};
}

long Round(double v) { return RoundEven(v); }

// The grab area of the bar: its mouse goes to the splitter, in twips.
class GrabArea : public QWidget {
 public:
  // Being a child of the splitter, the area is destroyed with it, so owner_ stays valid for its
  // whole life.
  GrabArea(zvSplit* owner) : QWidget(owner), owner_(owner) {}

 protected:
  // Qt reports pixels and the splitter works in twips, so 4 pixels arrive as 60. The base handler
  // is not called, so the event stays accepted and a press on the bar does not also raise the
  // splitter's own MouseDown.
  void mousePressEvent(QMouseEvent* e) override {
    owner_->BarPress(static_cast<float>(e->position().x() * 15), static_cast<float>(e->position().y() * 15));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    owner_->BarMove(static_cast<float>(e->position().x() * 15), static_cast<float>(e->position().y() * 15));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    owner_->BarRelease(static_cast<float>(e->position().x() * 15), static_cast<float>(e->position().y() * 15));
  }

 private:
  zvSplit* owner_;
};

}  // namespace

zvSplit::zvSplit(QWidget* parent) : DrawnControl(parent) {
  // These three widgets are children of the control like its panes; ContainedControls must exclude
  // them, or the layout would take one for a pane.
  img_ = new GrabArea(this);
  img_->setObjectName("imgSplitter");
  pic_ = new QWidget(this);
  pic_->setObjectName("picSplitter");
  pic_->setAutoFillBackground(true);
  QPalette p = pic_->palette();
  p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  pic_->setPalette(p);
  pic_->hide();
  auto* shape = new QFrame(this);
  shape->setFrameShape(QFrame::Box);
  // The frame is created after the grab area and covers the same rectangle, so without this it
  // would take the presses meant for the bar.
  shape->setAttribute(Qt::WA_TransparentForMouseEvents);
  shp_ = shape;
  shp_->setObjectName("shpSplitter");
  InitThemeColors(hDC(), &CurrentTheme, &Colors);
  // Has to come after img_ and pic_ exist, since it uses both.
  SetBarCursor();
}

zvSplit::~zvSplit() = default;

// Only stores the dynamic property; the new tag takes effect at the next LayoutPanes.
void zvSplit::SetTag(QWidget* widget, const std::string& tag) {
  widget->setProperty("Tag", QString::fromStdString(tag));
}

// A widget that was never tagged yields an empty string, so it matches neither pane name.
std::string zvSplit::Tag(const QWidget* widget) {
  return widget->property("Tag").toString().toStdString();
}

std::vector<QWidget*> zvSplit::ContainedControls() const {
  std::vector<QWidget*> out;
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // Windows parented to the control, such as dialogs, are also in children() but are not laid
    // out inside it.
    if (w && w != img_ && w != pic_ && w != shp_ && !w->isWindow()) out.push_back(w);
  }
  return out;
}

// Fields are set directly instead of through the setters, which would notify and lay out after
// each value.
void zvSplit::InitProperties() {
  BackgroundType = 0;
  SetSurfaceColor(kButtonFace);
  setEnabled(true);
  borderStyle_ = 0;
  Style_ = vbuSinglePaneRight;
  MinHorizontalSize_ = MinVerticalSize_ = 300;
  SplitterHeight_ = SplitterWidth_ = 60;
  SplitterTop_ = SplitterLeft_ = 0;
  SplitterOrientation_ = vbuVertical;
  LeftOffset_ = 0;
}

// Restores the stored values without the setters' checks, so style and orientation are taken as
// saved. One layout and paint at the end serves them all.
void zvSplit::ReadProperties(const ctlhost::PropertyBag& bag) {
  using com::Value;
  // A value that cannot be converted, or does not fit, leaves the field as it was; the default is
  // for a missing key.
  auto read16 = [&](const char* key, std::int16_t def, std::int16_t* field) {
    long e = 0;
    const std::int16_t v = bag.ReadProperty(key, Value(def)).ToInteger(&e);
    if (!e) *field = v;
  };
  long e = 0;
  read16("ThemeBackgroundType", 0, &BackgroundType);
  const std::int32_t back = bag.ReadProperty("BackColor", Value(static_cast<std::int32_t>(kButtonFace))).ToLong(&e);
  if (!e) SetSurfaceColor(static_cast<std::uint32_t>(back));
  const bool enabled = bag.ReadProperty("Enabled", Value(true)).ToBool(&e);
  if (!e) setEnabled(enabled);
  read16("BorderStyle", 0, &borderStyle_);
  const std::int32_t style = bag.ReadProperty("Style", Value(3)).ToLong(&e);
  if (!e) Style_ = style;
  read16("MinHorizontalSize", 300, &MinHorizontalSize_);
  read16("MinVerticalSize", 300, &MinVerticalSize_);
  read16("SplitterHeight", 60, &SplitterHeight_);
  read16("SplitterWidth", 60, &SplitterWidth_);
  read16("SplitterTop", 0, &SplitterTop_);
  read16("SplitterLeft", 0, &SplitterLeft_);
  read16("SplitterOrientation", 1, &SplitterOrientation_);
  read16("LeftOffset", 0, &LeftOffset_);
  // The frame outlines the bar at design time and is hidden while the program runs.
  if (ambient().UserMode) shp_->hide();
  SetBarCursor();
  Refresh();
}

// The defaults given here must stay equal to those in ReadProperties: if a value equal to its
// default is left out of the bag, reading has to supply the same one. ThemeBackgroundType and
// Style are written without a default.
void zvSplit::WriteProperties(ctlhost::PropertyBag& bag) const {
  using com::Value;
  bag.WriteProperty("ThemeBackgroundType", Value(BackgroundType));
  bag.WriteProperty("BackColor", Value(static_cast<std::int32_t>(SurfaceColor())),
                    Value(static_cast<std::int32_t>(kButtonFace)));
  bag.WriteProperty("Enabled", Value(isEnabled()), Value(true));
  bag.WriteProperty("BorderStyle", Value(borderStyle_), Value(static_cast<std::int16_t>(0)));
  bag.WriteProperty("Style", Value(static_cast<std::int32_t>(Style_)));
  bag.WriteProperty("MinHorizontalSize", Value(MinHorizontalSize_), Value(static_cast<std::int16_t>(300)));
  bag.WriteProperty("MinVerticalSize", Value(MinVerticalSize_), Value(static_cast<std::int16_t>(300)));
  bag.WriteProperty("SplitterHeight", Value(SplitterHeight_), Value(static_cast<std::int16_t>(60)));
  bag.WriteProperty("SplitterWidth", Value(SplitterWidth_), Value(static_cast<std::int16_t>(60)));
  bag.WriteProperty("SplitterTop", Value(SplitterTop_), Value(static_cast<std::int16_t>(0)));
  bag.WriteProperty("SplitterLeft", Value(SplitterLeft_), Value(static_cast<std::int16_t>(0)));
  bag.WriteProperty("SplitterOrientation", Value(SplitterOrientation_), Value(static_cast<std::int16_t>(1)));
  bag.WriteProperty("LeftOffset", Value(LeftOffset_), Value(static_cast<std::int16_t>(0)));
}

// A border takes one pixel on each side, so a 200-pixel width measures 198. The floor of zero
// covers a bordered control narrower than its border.
void zvSplit::Measure() {
  const int border = borderStyle_ ? 2 : 0;
  PixelWidth = std::max(0, width() - border);
  PixelHeight = std::max(0, height() - border);
}

// One resize of the control gets here three times: from OnResized, from its LayoutPanes and from
// the one inside Refresh. Handlers must tolerate repeats and must not call LayoutPanes or Refresh
// themselves, which would raise the event again without end.
void zvSplit::RaiseResize() {
  if (Resize) Resize();
}

void zvSplit::SetBarCursor() {
  // A vertical bar moves sideways, hence the horizontal split cursor.
  img_->setCursor(SplitterOrientation_ == vbuVertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  pic_->setCursor(Qt::SplitVCursor);
}

// The order matters: clearing comes before the background, and the border is drawn last so the
// background cannot cover it. Any nonzero BackgroundType paints the theme background.
void zvSplit::Refresh() {
  LayoutPanes();
  Measure();
  Cls();
  if (BackgroundType != 0) PaintThemeBackground(Colors, PixelWidth, PixelHeight, hDC());
  if (borderStyle_) {
    const gdi::HBRUSH black = gdi::CreateSolidBrush(0);
    // The frame uses the full pixel size, not PixelWidth and PixelHeight, which already leave the
    // border out.
    gdi::FrameRect(hDC(), {0, 0, width(), height()}, black);
    gdi::DeleteObject(black);
  }
  update();
}

// Changes the size and keeps the position; fractions are rounded to the nearest twip.
void zvSplit::Size(float w, float h) {
  ctlhost::TwipsRect r = ctlhost::TwipsGeometry(this);
  r.width = static_cast<int>(std::lround(w));
  r.height = static_cast<int>(std::lround(h));
  ctlhost::SetTwipsGeometry(this, r);
}

void zvSplit::LayoutPanes() {
  const ctlhost::TwipsRect outer = ctlhost::TwipsGeometry(this);
  const long W = outer.width, H = outer.height;
  // A result outside 16 bits leaves the previous bar position: a height of 40000 with a 60-twip
  // bar gives 39940, which is not stored.
  auto set16 = [](long long v, std::int16_t* field) {
    if (auto r = Int16(v)) *field = *r;
  };
  // In a single-pane style the bar is tied to an edge, so its coordinate is recomputed from the
  // current size and a stored one is overwritten. With height 3000 and a 60-twip bar, the bottom
  // style gives 2940. The double-pane style keeps the stored position.
  switch (Style_) {
    case vbuSinglePaneBottom:
      set16(H - SplitterHeight_, &SplitterTop_);
      break;
    case vbuSinglePaneLeft:
      SplitterLeft_ = 0;
      break;
    case vbuSinglePaneRight:
      set16(W - SplitterWidth_, &SplitterLeft_);
      break;
    case vbuSinglePaneTop:
      SplitterTop_ = 0;
      break;
    default:
      break;
  }
  const std::vector<QWidget*> controls = ContainedControls();
  QWidget* first = nullptr;
  QWidget* second = nullptr;
  // Tags take precedence over order, and if several widgets carry the same tag the last one wins.
  for (QWidget* w : controls) {
    const std::string tag = Tag(w);
    if (tag == "Pane0") first = w;
    if (tag == "Pane1") second = w;
  }
  // One past the last index means that no widget was chosen by position.
  std::size_t firstIndex = controls.size();
  // Without a "Pane0" tag the first widget not tagged "Pane1" is used, so a lone "Pane1" widget
  // never becomes the first pane.
  if (!first) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (Tag(controls[i]) != "Pane1") {
        first = controls[i];
        firstIndex = i;
        break;
      }
    }
  }
  // The second pane falls back in the same way, skipping the widget already chosen. With A
  // untagged, B tagged "Pane0" and C untagged, B is first and A second.
  if (!second && controls.size() >= 2) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (Tag(controls[i]) != "Pane0" && i != firstIndex) {
        second = controls[i];
        break;
      }
    }
  }
  const bool horizontal = SplitterOrientation_ == vbuHorizontal;
  // The bar's widgets reach 20 twips past the bar on both sides to make it easier to hit: a
  // 60-twip bar at 1000 covers 980 to 1080.
  const ctlhost::TwipsRect bar =
      horizontal ? ctlhost::TwipsRect{0, SplitterTop_ - 20, static_cast<int>(W), SplitterHeight_ + 40}
                 : ctlhost::TwipsRect{SplitterLeft_ - 20, 0, SplitterWidth_ + 40, static_cast<int>(H)};
  for (QWidget* w : {img_, pic_, shp_}) ctlhost::SetTwipsGeometry(w, bar);
  // A size below zero is refused, as the platform refuses it; only that one step is skipped,
  // the place and the other size are still set.
  auto place = [](QWidget* w, double top, double left, double width, double height) {
    ctlhost::TwipsRect r = ctlhost::TwipsGeometry(w);
    r.top = static_cast<int>(Round(top));
    r.left = static_cast<int>(Round(left));
    if (width >= 0) r.width = static_cast<int>(Round(width));
    if (height >= 0) r.height = static_cast<int>(Round(height));
    ctlhost::SetTwipsGeometry(w, r);
  };
  if (first) {
    if (horizontal) {
      place(first, 50, LeftOffset_, W,
            Style_ == vbuSinglePaneTop ? H - SplitterHeight_ : SplitterTop_ - SplitterHeight_ / 2.0);
    } else {
      // Subtracting LeftOffset_ from the width moves the pane's left edge without moving its right
      // one. With the bar at 1000, 60 wide, and an offset of 200, the width is 770 and the pane
      // still ends at 970. The height leaves 50 twips free above and below.
      place(first, 50, LeftOffset_,
            Style_ == vbuSinglePaneLeft ? W - SplitterWidth_
                                        : SplitterLeft_ - SplitterWidth_ / 2.0 - LeftOffset_,
            H - 100);
    }
  }
  // The second pane starts where the bar ends: bar at 1000, 60 wide, in a control of 3000 gives
  // left 1060 and width 1940. In the single-pane styles a second widget is left where it is.
  if (second && Style_ == vbuDoublePane) {
    if (horizontal) {
      place(second, SplitterTop_ + SplitterHeight_, 0, W, H - SplitterTop_ - SplitterHeight_);
    } else {
      place(second, 0, SplitterLeft_ + SplitterWidth_, W - SplitterLeft_ - SplitterWidth_, H);
    }
  }
  // Keeps the moving bar above the panes when a drag shows it.
  pic_->raise();
  // Raised last, so that a handler sees the final geometry.
  RaiseResize();
}

// The size is the control's own; only the position may need translating. A control placed directly
// on the form already has form coordinates, while one nested deeper is mapped in pixels and
// converted, so 10 pixels become 150 twips.
ctlhost::TwipsRect zvSplit::OnForm() const {
  ctlhost::TwipsRect r = ctlhost::TwipsGeometry(this);
  if (parentWidget() && parentWidget() != window()) {
    const QPoint p = mapTo(window(), QPoint(0, 0));
    r.left = p.x() * 15;
    r.top = p.y() * 15;
  }
  return r;
}

int zvSplit::FormWidth() const { return window()->width() * 15; }
int zvSplit::FormHeight() const { return window()->height() * 15; }

void zvSplit::BarPress(float x, float y) {
  pic_->show();
  // The point where the bar was gripped is kept so that BarMove can subtract it; otherwise the
  // bar's edge would jump to the pointer.
  DragStartX = static_cast<std::int16_t>(Round(x));
  DragStartY = static_cast<std::int16_t>(Round(y));
  Dragging = true;
  // A single-pane drag may enlarge the control, and a child widget is clipped to its parent, so
  // the bar moves to the form for the drag. The geometry is read first because setParent resets
  // the position.
  if (Style_ != vbuDoublePane && window() != this) {
    const ctlhost::TwipsRect form = OnForm();
    ctlhost::TwipsRect r = ctlhost::TwipsGeometry(pic_);
    pic_->setParent(window());
    // On the form the bar stays where it was: a release without a move must find it over the
    // control, or the control would jump by its own place on the form.
    if (SplitterOrientation_ == vbuHorizontal) {
      r.left = form.left;
      r.top += form.top;
    } else {
      r.top = form.top;
      r.left += form.left;
    }
    ctlhost::SetTwipsGeometry(pic_, r);
    // Changing the parent hides a widget, so it has to be shown again, then raised above the
    // form's other children.
    pic_->show();
    pic_->raise();
  }
}

// Moves the grey bar alone, within limits; nothing is stored until release. The position is the
// still grab area's edge plus the pointer's travel: edge 980, gripped at 30, pointer now at 130
// gives 1080.
void zvSplit::BarMove(float x, float y) {
  if (!Dragging) return;
  const ctlhost::TwipsRect img = ctlhost::TwipsGeometry(img_);
  const ctlhost::TwipsRect self = ctlhost::TwipsGeometry(this);
  const ctlhost::TwipsRect form = OnForm();
  ctlhost::TwipsRect bar = ctlhost::TwipsGeometry(pic_);
  const bool horizontal = SplitterOrientation_ == vbuHorizontal;
  long pos = 0, lower = 0, upper = 0;
  // Both panes keep the minimum size: with width 3000 and minimum 300 the bar stays within 300 to
  // 2700.
  if (Style_ == vbuDoublePane) {
    if (horizontal) {
      pos = Round(img.top + y - DragStartY);
      lower = MinVerticalSize_;
      upper = self.height - MinVerticalSize_;
    } else {
      pos = Round(img.left + x - DragStartX);
      lower = MinHorizontalSize_;
      upper = self.width - MinHorizontalSize_;
    }
  } else if (horizontal) {
    pos = Round(form.top + img.top + y - DragStartY);
    if (Style_ == vbuSinglePaneTop) {
      lower = 0;
      upper = form.top + self.height - MinVerticalSize_;
    } else {
      lower = form.top + MinVerticalSize_;
      upper = FormHeight() - 480;
    }
  } else {
    pos = Round(form.left + img.left + x - DragStartX);
    // The left style moves the control's left edge, so the limits run from the form's edge to the
    // minimum before the control's right edge: left 500, width 2000, minimum 300 gives 0 to 2200.
    // Otherwise the right edge moves, from 800 up to 240 twips short of the form's width.
    if (Style_ == vbuSinglePaneLeft) {
      lower = 0;
      upper = form.left + self.width - MinHorizontalSize_;
    } else {
      lower = form.left + MinHorizontalSize_;
      upper = FormWidth() - 240;
    }
  }
  if (pos < lower) pos = lower;
  // The upper limit is applied last, so it wins when the control is too small for both.
  if (pos > upper) pos = upper;
  if (horizontal) {
    bar.top = static_cast<int>(pos);
  } else {
    bar.left = static_cast<int>(pos);
  }
  ctlhost::SetTwipsGeometry(pic_, bar);
}

// The pointer position is ignored; the result is taken from where BarMove left the grey bar,
// already limited.
void zvSplit::BarRelease(float, float) {
  pic_->hide();
  Dragging = false;
  const ctlhost::TwipsRect bar = ctlhost::TwipsGeometry(pic_);
  ctlhost::TwipsRect self = ctlhost::TwipsGeometry(this);
  const ctlhost::TwipsRect form = OnForm();
  const bool horizontal = SplitterOrientation_ == vbuHorizontal;
  auto set16 = [](long long v, std::int16_t* field) {
    if (auto r = Int16(v)) *field = *r;
  };
  if (Style_ == vbuDoublePane) {
    if (horizontal) {
      set16(bar.top, &SplitterTop_);
      // The limits are repeated because a release without a move has not been through BarMove. As
      // there, the far side wins: width 500 with minimum 300 gives 300 first and then 200.
      if (SplitterTop_ < MinVerticalSize_) SplitterTop_ = MinVerticalSize_;
      if (self.height - SplitterTop_ < MinVerticalSize_) set16(self.height - MinVerticalSize_, &SplitterTop_);
    } else {
      set16(bar.left, &SplitterLeft_);
      if (SplitterLeft_ < MinHorizontalSize_) SplitterLeft_ = MinHorizontalSize_;
      if (self.width - SplitterLeft_ < MinHorizontalSize_) set16(self.width - MinHorizontalSize_, &SplitterLeft_);
    }
  } else if (horizontal) {
    // The bar is in form coordinates here, so the control's own place is taken off: bar at 2500
    // and control at 500 give 2000, and the bottom style then makes the height 2060 with a 60-twip
    // bar.
    set16(bar.top - form.top, &SplitterTop_);
    if (Style_ == vbuSinglePaneBottom) {
      self.height = SplitterHeight_ + SplitterTop_;
    } else {
      // Moving the near edge by d and shrinking the height by d keeps the bottom edge in place; a
      // d of -300 makes the control 300 taller upwards.
      const int d = bar.top - form.top;
      self.top += d;
      self.height -= d;
    }
    ctlhost::SetTwipsGeometry(this, self);
  } else {
    set16(bar.left - form.left, &SplitterLeft_);
    if (Style_ == vbuSinglePaneRight) {
      self.width = SplitterWidth_ + SplitterLeft_;
    } else {
      const int d = bar.left - form.left;
      self.left += d;
      self.width -= d;
    }
    ctlhost::SetTwipsGeometry(this, self);
  }
  // The bar must be a child again before the final LayoutPanes, which places it in the control's
  // coordinates; a layout set off by the resize above may have placed it while it was still on the
  // form.
  if (pic_->parentWidget() != this) {
    pic_->setParent(this);
    pic_->hide();
  }
  LayoutPanes();
}

// The first Resize goes out with the new pixel size but before the panes have moved; the later
// ones follow the layout.
void zvSplit::OnResized() {
  Measure();
  RaiseResize();
  LayoutPanes();
  Refresh();
}

void zvSplit::paintEvent(QPaintEvent* event) {
  const long count = static_cast<long>(ContainedControls().size());
  // Widgets added or removed are noticed by their count at the next paint. It starts at -1, so the
  // first paint lays out even an empty control. Replacing one widget by another leaves the count
  // equal and is not noticed here.
  if (count != LastControlCount) {
    LastControlCount = count;
    LayoutPanes();
  }
  DrawnControl::paintEvent(event);
}

namespace {

void Surface(const zvSplit::MouseEvent& event, QMouseEvent* e) {
  if (!event) return;
  // A move event carries no single button in Qt, so the set of held buttons is used for it. The
  // handler gets references to these locals, and its changes to them are dropped.
  std::int16_t button = static_cast<std::int16_t>(
      e->type() == QEvent::MouseMove ? ctlhost::VbButtons(e->buttons()) : ctlhost::VbButton(e->button()));
  std::int16_t shift = static_cast<std::int16_t>(ctlhost::VbShift(e->modifiers()));
  float x = static_cast<float>(e->position().x() * 15), y = static_cast<float>(e->position().y() * 15);
  event(button, shift, x, y);
}

}  // namespace

void zvSplit::mousePressEvent(QMouseEvent* e) { Surface(MouseDown, e); }
void zvSplit::mouseMoveEvent(QMouseEvent* e) { Surface(MouseMove, e); }

// MouseUp comes before Click, and Click is left out when the pointer was released outside the
// control. A double click gives Click, DblClick, Click, as Qt sends a release after each press.
void zvSplit::mouseReleaseEvent(QMouseEvent* e) {
  Surface(MouseUp, e);
  if (rect().contains(e->position().toPoint()) && Click) Click();
}

void zvSplit::mouseDoubleClickEvent(QMouseEvent*) {
  if (DblClick) DblClick();
}

// --- Properties ---

com::Error zvSplit::SetThemeBackground(long v) {
  // A value that does not fit returns before the notification and the repaint.
  if (com::Error e = Store16(v, &BackgroundType)) return e;
  PropertyChanged("ThemeBackgroundType");
  Refresh();
  return {};
}

void zvSplit::SetBackColor(std::uint32_t v) {
  SetSurfaceColor(v);
  PropertyChanged("BackColor");
}

void zvSplit::SetEnabled(bool v) {
  setEnabled(v);
  PropertyChanged("Enabled");
}

com::Error zvSplit::SetBorderStyle(long v) {
  if (com::Error e = Store16(v, &borderStyle_)) return e;
  PropertyChanged("BorderStyle");
  LayoutPanes();
  return {};
}

com::Error zvSplit::SetStyle(long v) {
  Style_ = v;
  PropertyChanged("Style");
  // Assigned directly, so there is no layout with a bar not yet limited and no notice for
  // SplitterOrientation. The double-pane style keeps the orientation it had.
  if (v == vbuSinglePaneLeft || v == vbuSinglePaneRight) SplitterOrientation_ = vbuVertical;
  if (v == vbuSinglePaneTop || v == vbuSinglePaneBottom) SplitterOrientation_ = vbuHorizontal;
  const ctlhost::TwipsRect self = ctlhost::TwipsGeometry(this);
  // A style change keeps the left bar by the vertical minimum and the top bar by the
  // horizontal one, the other way round from a drag; saved forms were laid out this way.
  if (SplitterLeft_ < MinVerticalSize_) {
    SplitterLeft_ = MinVerticalSize_;
  } else if (SplitterLeft_ > self.width - MinVerticalSize_) {
    if (auto r = Int16(self.width - MinVerticalSize_)) SplitterLeft_ = *r;
  }
  if (SplitterTop_ < MinHorizontalSize_) {
    SplitterTop_ = MinHorizontalSize_;
  } else if (SplitterTop_ > self.height - MinHorizontalSize_) {
    if (auto r = Int16(self.height - MinHorizontalSize_)) SplitterTop_ = *r;
  }
  SetBarCursor();
  LayoutPanes();
  return {};
}

// The common path of the size and position setters. The value is not checked against the minimum
// sizes, and a failed store neither notifies nor lays out.
com::Error zvSplit::StoreAndLayout(long v, std::int16_t* field, const char* name) {
  if (com::Error e = Store16(v, field)) return e;
  PropertyChanged(name);
  LayoutPanes();
  return {};
}

com::Error zvSplit::SetMinHorizontalSize(long v) {
  return StoreAndLayout(v, &MinHorizontalSize_, "MinHorizontalSize");
}
com::Error zvSplit::SetMinVerticalSize(long v) {
  return StoreAndLayout(v, &MinVerticalSize_, "MinVerticalSize");
}
com::Error zvSplit::SetSplitterHeight(long v) {
  return StoreAndLayout(v, &SplitterHeight_, "SplitterHeight");
}
com::Error zvSplit::SetSplitterWidth(long v) {
  return StoreAndLayout(v, &SplitterWidth_, "SplitterWidth");
}
com::Error zvSplit::SetSplitterTop(long v) { return StoreAndLayout(v, &SplitterTop_, "SplitterTop"); }
// Holds in the double-pane style; with the right style, width 3000 and a 60-twip bar, setting 1000
// ends as 2940, because the layout recomputes it.
com::Error zvSplit::SetSplitterLeft(long v) {
  return StoreAndLayout(v, &SplitterLeft_, "SplitterLeft");
}

// A single-pane style fixes the orientation, so the opposite one is refused with a message. The
// refusal still returns success and changes nothing, so a caller has to read the property back to
// notice it.
com::Error zvSplit::SetSplitterOrientation(long v) {
  if (Style_ != vbuDoublePane) {
    ui::MessageBoxPrompt box;
    // The prompt set from outside is borrowed, not owned; the local box serves when there is none.
    ui::Prompt& prompt = prompt_ ? *prompt_ : box;
    if (v == vbuHorizontal && (Style_ == vbuSinglePaneLeft || Style_ == vbuSinglePaneRight)) {
      prompt.MsgBox(kNoHorizontal, ui::kVbOkOnly, "vbuSplitter");
      return {};
    }
    if (v == vbuVertical && (Style_ == vbuSinglePaneTop || Style_ == vbuSinglePaneBottom)) {
      prompt.MsgBox(kNoVertical, ui::kVbOkOnly, "vbuSplitter");
      return {};
    }
  }
  if (com::Error e = Store16(v, &SplitterOrientation_)) return e;
  PropertyChanged("SplitterOrientation");
  SetBarCursor();
  LayoutPanes();
  return {};
}

// Stores without a layout or notification; the panes take the new offset at the next LayoutPanes.
com::Error zvSplit::SetLeftOffset(long v) { return Store16(v, &LeftOffset_); }

const com::DispatchTable& zvSplit::Table() const {
  using com::DispKind;
  using S = zvSplit;
  using I32 = std::int32_t;
  // Built once, on the first call, and shared by all splitters, so the entries receive the
  // instance as an argument and must not capture one.
  static const com::DispatchTable table = [] {
    com::DispatchTable t;
    const std::string src = kSource;
    auto get = [](auto f) { return com::PropGet<S>([f](S& s) { return static_cast<I32>(f(s)); }); };
    auto let = [src](auto f) { return com::PropLet<S, I32>(f, src); };
    struct Prop {
      const char* name;
      long id;
      long (S::*getter)() const;
      com::Error (S::*setter)(long);
    };
    static const Prop props[] = {
        {"Style", 0x68030008, &S::Style, &S::SetStyle},
        {"MinHorizontalSize", 0x68030007, &S::MinHorizontalSize, &S::SetMinHorizontalSize},
        {"MinVerticalSize", 0x68030006, &S::MinVerticalSize, &S::SetMinVerticalSize},
        {"SplitterHeight", 0x68030005, &S::SplitterHeight, &S::SetSplitterHeight},
        {"SplitterWidth", 0x68030004, &S::SplitterWidth, &S::SetSplitterWidth},
        {"SplitterTop", 0x68030003, &S::SplitterTop, &S::SetSplitterTop},
        {"SplitterLeft", 0x68030002, &S::SplitterLeft, &S::SetSplitterLeft},
        {"SplitterOrientation", 0x68030001, &S::SplitterOrientation, &S::SetSplitterOrientation},
        {"LeftOffset", 0x68030000, &S::LeftOffset, &S::SetLeftOffset},
        {"ThemeBackground", 0x6803001A, &S::ThemeBackground, &S::SetThemeBackground},
        {"BorderStyle", 0x68030009, &S::BorderStyle, &S::SetBorderStyle},
    };
    t.Add("CurrentTheme", 0x4003001A, DispKind::kGet, get([](S& s) { return s.CurrentTheme; }));
    // CurrentTheme is a plain field: setting it neither notifies nor repaints.
    t.Add("CurrentTheme", 0x4003001A, DispKind::kLet, let([](S& s, I32 v) { s.CurrentTheme = v; }));
    t.Add("BackColor", 0x6803000B, DispKind::kGet, get([](S& s) { return s.BackColor(); }));
    t.Add("BackColor", 0x6803000B, DispKind::kLet,
          let([](S& s, I32 v) { s.SetBackColor(static_cast<std::uint32_t>(v)); }));
    t.Add("Enabled", 0x6803000A, DispKind::kGet, com::PropGet<S>([](S& s) { return s.Enabled(); }));
    t.Add("Enabled", 0x6803000A, DispKind::kLet, com::PropLet<S, bool>([](S& s, bool v) { s.SetEnabled(v); }, src));
    t.Add("Refresh", 0x60030012, DispKind::kMethod, com::Method<S>([](S& s) { s.Refresh(); }));
    // Written out by hand because it takes two arguments. Both are converted before anything
    // changes, and if both fail the width's error is reported.
    t.Add("Size", 0x60030019, DispKind::kMethod, [](com::Dispatch& d, com::DispArgs& a, com::Value*) {
      if (a.size() != 2) return com::MakeError(com::kErrWrongArguments, kSource);
      long e1 = 0, e2 = 0;
      const double w = a[0].ToDouble(&e1), h = a[1].ToDouble(&e2);
      if (e1 || e2) return com::MakeError(e1 ? e1 : e2, kSource);
      static_cast<S&>(d).Size(static_cast<float>(w), static_cast<float>(h));
      return com::Error{};
    });
    for (const Prop& p : props) {
      auto getter = p.getter;
      auto setter = p.setter;
      t.Add(p.name, p.id, DispKind::kGet, get([getter](S& s) { return (s.*getter)(); }));
      // The setter's error is passed on, so an overflow reaches the caller. Reading and writing a
      // property share one id, as COM dispatch expects.
      t.Add(p.name, p.id, DispKind::kLet, let([setter](S& s, I32 v) { return (s.*setter)(v); }));
    }
    t.AddEvent("Click", 1).AddEvent("DblClick", 2).AddEvent("MouseDown", 3);
    t.AddEvent("MouseMove", 4).AddEvent("MouseUp", 5).AddEvent("Resize", 6);
    return t;
  }();
  return table;
}

}  // namespace zv
