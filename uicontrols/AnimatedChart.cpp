/*
 * Draws a column chart with axes, theme gradients, a legend that slides in from the right and a
 * box about the selected column, and offers it all by name through a dispatch table. Property
 * changes and input mostly end in DrawChart, which repaints everything from the items and does not
 * run inside itself. Each drawing with items leaves the column tops and width that mouse hits are
 * tested against. Showing the control starts a timer whose single tick loads the bar colours and
 * plays the growing bars. Geometry is kept in twips, 15 to the pixel, and rounded when drawn.
 */
#include "uicontrols/AnimatedChart.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "common/ui/MessageBoxPrompt.h"
#include "common/ui/Prompt.h"
#include "platform/ctlhost/SystemMessage.h"
#include "platform/gdi/BmpFile.h"
#include "platform/gdi/System.h"
#include "uicontrols/basTextRot.h"
#include "uicontrols/modCommon.h"

namespace zv {

namespace {

constexpr const char* kSource = "zvControl1.AnimatedChart";
// The high bit marks a system colour index rather than an RGB value, so it must be resolved before
// it is drawn with.
constexpr std::uint32_t kWindowBackground = 0x80000005;
constexpr double kPx = 15;  // twips per pixel on both axes
// The control's own name, not the name its container gives the instance.
constexpr const char* kOwnName = "AnimatedChart";
constexpr gdi::ColorRef kSelectedLight = gdi::FromHex(0xFCE9B3);
constexpr gdi::ColorRef kSelectedDark = gdi::FromHex(0xF4C033);

using gdi::FromHex;

// One theme's gradient ends, from top to bottom, with the colours for lines, slider and text. The
// holder has only a top colour; DrawLegendHolder reads the other end from the panel behind it.
struct ThemeColors {
  gdi::ColorRef backTop, backBottom, legendTop, legendBottom, holderTop, line, sliderBack,
      sliderFore, text;
};
const ThemeColors kThemes[3] = {
    {FromHex(0x000366), FromHex(0x0064CA), FromHex(0x0064CA), FromHex(0x000366), FromHex(0x0064CA),
     FromHex(0x0081C7), FromHex(0x000040), FromHex(0xFFFFFF), FromHex(0xFFFFFF)},
    {FromHex(0x9EBEE6), FromHex(0xB9D2EF), FromHex(0xB9D2EF), FromHex(0x9EBEE6), FromHex(0xB9D2EF),
     FromHex(0x8DB2E3), FromHex(0x9EBEE6), FromHex(0x000000), FromHex(0x000000)},
    {FromHex(0x000000), FromHex(0x4B4B4B), FromHex(0x4B4B4B), FromHex(0x000000), FromHex(0x4B4B4B),
     FromHex(0x282828), FromHex(0x000000), FromHex(0xFFFFFF), FromHex(0xFFFFFF)},
};
// Gives null for a theme outside 0 to 2. Any such number can be stored, so callers test for null
// and then leave out their gradient.
const ThemeColors* ThemeOf(std::int32_t theme) {
  return theme >= 0 && theme <= 2 ? &kThemes[theme] : nullptr;
}

// Light and dark end of each bar gradient as hex RGB. DrawBars picks the row from the item's
// number, and FromHex must convert an entry before it is used as a colour.
const std::uint32_t kBarTable[10][2] = {
    {0xB9EFFF, 0x1E9BE6}, {0xFF7D4F, 0x810000}, {0x00FE00, 0x007A00}, {0xE983FF, 0xD617FF},
    {0x5FCEFF, 0x0074D2}, {0xFFC142, 0xB90000}, {0xD7FFA8, 0x63A317}, {0xC93D9A, 0x990D6A},
    {0x0000FE, 0x00007A}, {0xFFFFA0, 0xFAC50C},
};

long Round(double v) {
  return RoundEven(v);
}

// A 16-bit rounding, or nothing outside the range.
std::optional<std::int16_t> Round16(double v) {
  // The test is written as a negated range so that NaN is refused as well. 32767.4 gives 32767,
  // while 32767.5 gives nothing.
  if (!(v > -32768.5 && v < 32767.5)) return std::nullopt;
  return static_cast<std::int16_t>(Round(v));
}

// Rounds rather than cuts off: 2975 twips are 198.33 pixels and become 198.
int ToPixel(double twips) {
  return static_cast<int>(Round(twips / kPx));
}

// Touches the label only where something differs, so a redraw with the same colours causes no
// repaint of it. Without fillBack the back colour is ignored and the parent shows through.
void SetLabelColors(QLabel* label, gdi::ColorRef back, gdi::ColorRef fore, bool fillBack) {
  QPalette p = label->palette();
  if (fillBack)
    p.setColor(QPalette::Window, QColor(gdi::RValue(back), gdi::GValue(back), gdi::BValue(back)));
  p.setColor(QPalette::WindowText, QColor(gdi::RValue(fore), gdi::GValue(fore), gdi::BValue(fore)));
  if (p != label->palette()) label->setPalette(p);
  if (label->autoFillBackground() != fillBack) label->setAutoFillBackground(fillBack);
}

text::Locale ChartLocale() {
  return strings::CurrentLanguage() == strings::Language::kNorwegian ? text::Locale::kNbNo
                                                                     : text::Locale::kEnUs;
}

// The surface is cleared after its colour is set, since the colour takes effect on the picture
// only when it is wiped. The parent owns the new control.
ctlhost::DrawnControl* MakePicture(QWidget* parent, const char* name, std::uint32_t color) {
  auto* p = new ctlhost::DrawnControl(parent);
  p->setObjectName(name);
  p->SetSurfaceColor(color);
  p->Cls();
  return p;
}

}  // namespace

// Builds all child widgets and both menus once; Qt frees them with their parent. The font is set
// through UseFont early on because the text measurements need its metrics.
AnimatedChart::AnimatedChart(QWidget* parent) : DrawnControl(parent) {
  SetSurfaceColor(kWindowBackground);
  SetSurfaceTextColor(0xFFFFFF);
  UseFont(ctlhost::StdFont("Tahoma", 9));
  ctlhost::SetTwipsGeometry(this, {0, 0, 8400, 5580});
  setMouseTracking(true);

  tmrStart_ = new QTimer(this);
  // The tick follows 100 ms after the control is shown, not after it is built: showEvent starts
  // the timer and StartTick stops it.
  tmrStart_->setInterval(100);
  connect(tmrStart_, &QTimer::timeout, this, [this] { StartTick(); });

  picLegend_ = MakePicture(this, "picLegend", 0x8000000F);
  ctlhost::SetTwipsGeometry(picLegend_, {3360, 0, 2130, 5430});
  // The children's mouse presses arrive in eventFilter; a child without this call would not be
  // handled there.
  picLegend_->installEventFilter(this);
  // Character 171 is a double arrow to the left, for a closed legend; ShowLegend changes it to
  // 187, the arrow to the right, when the legend is open.
  lblSlider_ = new QLabel(QString(QChar(171)), picLegend_);
  lblSlider_->setObjectName("lblSlider");
  lblSlider_->setAlignment(Qt::AlignCenter);
  lblSlider_->setFont(gdi::MakeFont("Arial", 8.25, true));
  lblSlider_->setToolTip("Display Legend");
  ctlhost::SetTwipsGeometry(lblSlider_, {15, 0, 90, 5430});
  lblSlider_->installEventFilter(this);
  picContainer_ = MakePicture(picLegend_, "picContainer", 0xFFFFFF);
  ctlhost::SetTwipsGeometry(picContainer_, {150, 0, 1710, 5205});
  picContainer_->installEventFilter(this);
  vsbContainer_ = new QScrollBar(Qt::Vertical, picLegend_);
  vsbContainer_->setObjectName("vsbContainer");
  vsbContainer_->setMaximum(0);
  ctlhost::SetTwipsGeometry(vsbContainer_, {1905, 0, 225, 5445});
  // The scroll value counts pixels, and the whole holder is moved up behind the panel: a value of
  // 20 puts its top at -300 twips.
  connect(vsbContainer_, &QScrollBar::valueChanged, this, [this](int v) {
    ctlhost::TwipsRect r = ctlhost::TwipsGeometry(picContainer_);
    r.top = static_cast<int>(-v * kPx);
    ctlhost::SetTwipsGeometry(picContainer_, r);
  });

  // Box 0 and description 0 are made here and live as long as the control. Later entries copy
  // their size, left edge, font and colours, so the code can rely on index 0 even with an empty
  // legend.
  auto* box = MakePicture(picContainer_, "Box", 0xFFFFFF);
  ctlhost::SetTwipsGeometry(box, {45, 135, 240, 240});
  boxes_.push_back(box);
  auto* description = new QLabel(picContainer_);
  description->setObjectName("lblDescription");
  description->setFont(gdi::MakeFont("Tahoma", 8.25));
  ctlhost::SetTwipsGeometry(description, {315, 135, 1290, 225});
  description->installEventFilter(this);
  descriptions_.push_back(description);

  lblInfo_ = new QLabel(this);
  lblInfo_->setObjectName("lblInfo");
  lblInfo_->setFrameShape(QFrame::Box);
  lblInfo_->setFont(gdi::MakeFont("Tahoma", 9));
  SetLabelColors(lblInfo_, gdi::GetSysColor(gdi::kColorInfoBk),
                 gdi::GetSysColor(gdi::kColorInfoText), true);
  ctlhost::SetTwipsGeometry(lblInfo_, {0, 0, 2580, 450});
  lblInfo_->installEventFilter(this);
  lblInfo_->hide();

  mnuMain_ = new QMenu("&Main", this);
  connect(mnuMain_->addAction("Save &As"), &QAction::triggered, this, [this] { SaveAs(); });
  connect(mnuMain_->addAction("&Copy"), &QAction::triggered, this, [this] { EditCopy(); });
  mnuSeperator_ = mnuMain_->addSeparator();
  mnuSelectionInfo_ = mnuMain_->addAction("Selection &Information");
  mnuSelectionInfo_->setCheckable(true);
  mnuSelectionInfo_->setChecked(true);
  connect(mnuSelectionInfo_, &QAction::triggered, this, [this] { CommandSelectionInfo(); });
  mnuAutoMoveInfo_ = mnuMain_->addAction("Auto &Move Information");
  mnuAutoMoveInfo_->setCheckable(true);
  mnuAutoMoveInfo_->setChecked(true);
  connect(mnuAutoMoveInfo_, &QAction::triggered, this, [this] { CommandAutoMoveInfo(); });
  mnuViewLegend_ = mnuMain_->addAction("&Display Legend");
  mnuViewLegend_->setCheckable(true);
  connect(mnuViewLegend_, &QAction::triggered, this, [this] { CommandViewLegend(); });
  mnuLegend_ = new QMenu("&Legend", this);
  connect(mnuLegend_->addAction("&Hide"), &QAction::triggered, this,
          [this] { CommandLegendHide(); });
  // Qt flips a check item before it is triggered; each command then sets the mark itself.
  items_.clear();
}

AnimatedChart::~AnimatedChart() = default;

// --- Persistence ---

void AnimatedChart::InitProperties() {
  // The margins are kept in twips: 50 pixels are 750 and 55 pixels are 825.
  marginTop_ = 50 * kPx;
  marginBottom_ = marginLeft_ = marginRight_ = 55 * kPx;
  contentBorder_ = true;
  selectable_ = false;
  hotTracking_ = false;
  selectedColumn_ = -1;
  chartTitle_ = kOwnName;
  chartSubTitle_ = "Animated Chart";
  displayXAxis_ = displayYAxis_ = true;
  colorBars_ = false;
  intersectMajor_ = 10;
  intersectMinor_ = 2;
  maxY_ = 100;
  lastDrawnSelection_ = -1;
}

void AnimatedChart::ReadProperties(const ctlhost::PropertyBag& bag) {
  using com::Value;
  // The readers change a field only when a value is there and can be converted. With no default, a
  // missing key keeps what the field holds; with one, a missing key sets the default.
  auto readD = [&](const char* key, std::optional<double> def, double* field) {
    const Value v = bag.ReadProperty(key, def ? Value(*def) : Value());
    long e = 0;
    const double d = v.ToDouble(&e);
    if (!v.IsEmpty() && !e) *field = d;
  };
  auto readB = [&](const char* key, std::optional<bool> def, bool* field) {
    const Value v = bag.ReadProperty(key, def ? Value(*def) : Value());
    long e = 0;
    const bool b = v.ToBool(&e);
    if (!v.IsEmpty() && !e) *field = b;
  };
  auto readS = [&](const char* key, std::optional<std::string> def, std::string* field) {
    const Value v = bag.ReadProperty(key, def ? Value(*def) : Value());
    long e = 0;
    std::string s = v.ToString(&e);
    if (!v.IsEmpty() && !e) *field = std::move(s);
  };
  // Hands the number back instead of writing a field, because the two colours must go through
  // their setters.
  auto readL = [&](const char* key,
                   std::optional<std::int32_t> def) -> std::optional<std::int32_t> {
    const Value v = bag.ReadProperty(key, def ? Value(*def) : Value());
    long e = 0;
    const std::int32_t l = v.ToLong(&e);
    if (v.IsEmpty() || e) return std::nullopt;
    return l;
  };
  // Margins are stored in twips, as the fields are, so they are not multiplied here as they are in
  // the property setters.
  readD("uTopMargin", std::nullopt, &marginTop_);
  readD("uBottomMargin", std::nullopt, &marginBottom_);
  readD("uLeftMargin", std::nullopt, &marginLeft_);
  readD("uRightMargin", std::nullopt, &marginRight_);
  readB("uContentBorder", std::nullopt, &contentBorder_);
  readB("uSelectable", false, &selectable_);
  readB("uHotTracking", false, &hotTracking_);
  readD("uSelectedColumn", -1.0, &selectedColumn_);
  readS("uChartTitle", std::string(kOwnName), &chartTitle_);
  readS("uChartSubTitle", chartSubTitle_, &chartSubTitle_);
  readB("uDisplayXAxis", displayXAxis_, &displayXAxis_);
  readB("uDisplayYAxis", displayYAxis_, &displayYAxis_);
  readB("uColorBars", false, &colorBars_);
  readD("uIntersectMajor", 10.0, &intersectMajor_);
  readD("uIntersectMinor", 2.0, &intersectMinor_);
  readD("uMaxYValue", 100.0, &maxY_);
  readB("uDisplayDescript", false, &selectionInformation_);
  readS("uYAxisLabel", std::nullopt, &axisLabelY_);
  readS("uXAxisLabel", std::nullopt, &axisLabelX_);
  if (auto back = readL("BackColor", std::nullopt))
    SetSurfaceColor(static_cast<std::uint32_t>(*back));
  if (auto fore = readL("ForeColor", std::nullopt))
    SetSurfaceTextColor(static_cast<std::uint32_t>(*fore));
  // No column counts as drawn selected any more, so the first mouse selection will redraw
  // whichever column it hits.
  lastDrawnSelection_ = -1;
  // Only stored: showEvent applies the theme's text and slider colours. The number is not checked
  // here, as ThemeOf deals with unknown ones.
  if (auto theme = readL("ActiveTheme", 0)) activeTheme_ = *theme;
}

void AnimatedChart::WriteProperties(ctlhost::PropertyBag& bag) const {
  using com::Value;
  // The key names must stay the same as in ReadProperties, including those that differ from the
  // property names, such as uMaxYValue and uDisplayDescript.
  bag.WriteProperty("uTopMargin", Value(marginTop_));
  bag.WriteProperty("uBottomMargin", Value(marginBottom_));
  bag.WriteProperty("uLeftMargin", Value(marginLeft_));
  bag.WriteProperty("uRightMargin", Value(marginRight_));
  bag.WriteProperty("uContentBorder", Value(contentBorder_));
  bag.WriteProperty("uSelectable", Value(selectable_));
  bag.WriteProperty("uHotTracking", Value(hotTracking_));
  bag.WriteProperty("uSelectedColumn", Value(selectedColumn_));
  bag.WriteProperty("uChartTitle", Value(chartTitle_));
  bag.WriteProperty("uChartSubTitle", Value(chartSubTitle_));
  bag.WriteProperty("uDisplayXAxis", Value(displayXAxis_));
  bag.WriteProperty("uDisplayYAxis", Value(displayYAxis_));
  bag.WriteProperty("uColorBars", Value(colorBars_));
  bag.WriteProperty("uIntersectMajor", Value(intersectMajor_));
  bag.WriteProperty("uIntersectMinor", Value(intersectMinor_));
  bag.WriteProperty("uMaxYValue", Value(maxY_));
  bag.WriteProperty("uDisplayDescript", Value(selectionInformation_));
  bag.WriteProperty("uYAxisLabel", Value(axisLabelY_));
  bag.WriteProperty("uXAxisLabel", Value(axisLabelX_));
  bag.WriteProperty("BackColor", Value(static_cast<std::int32_t>(SurfaceColor())));
  bag.WriteProperty("ForeColor", Value(static_cast<std::int32_t>(SurfaceTextColor())));
  bag.WriteProperty("ActiveTheme", Value(activeTheme_));
}

// --- Members ---

bool AnimatedChart::AddItem(const ChartItem& cItem) {
  // Adding does not redraw; the caller draws once after the last item. A value above the maximum
  // raises it, 250 over 100 for example, and neither Clear nor smaller items lower it again.
  items_.push_back(cItem);
  if (cItem.Value > maxY_) maxY_ = cItem.Value;
  return false;
}

// The image is copied so that later drawing on the surface cannot change what lies on the
// clipboard. The result is false in every case.
bool AnimatedChart::EditCopy() {
  // A clipboard that cannot be reached is left alone.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(BackImage().copy());
  return false;
}

com::Error AnimatedChart::Clear() {
  items_.clear();
  if (legendHasEntries_) ClearLegend();
  return DrawChart();
}

com::Error AnimatedChart::Refresh() {
  return DrawChart();
}

std::int32_t AnimatedChart::SelectedColumn() const {
  return static_cast<std::int32_t>(Round(selectedColumn_));
}

// Draws with the new column first and checks it afterwards, so a number outside the columns
// removes the old highlight and then leaves -1 as the selection. ItemClick is raised only after a
// successful drawing.
com::Error AnimatedChart::SetSelectedColumn(std::int32_t v) {
  selectedColumn_ = v;
  if (com::Error e = DrawChart()) return e;
  if (v < 0 || v >= static_cast<std::int32_t>(barTops_.size())) {
    selectedColumn_ = -1;
    return {};
  }
  // The columns can outnumber the items, since a drawing without items keeps the old ones: after
  // three columns and Clear, column 1 passes the check above and ends here.
  if (v >= static_cast<std::int32_t>(items_.size()))
    return com::MakeError(com::kErrSubscript, kSource);
  // The handler gets a copy, so it can neither change the stored item nor be hurt if it clears the
  // list.
  ChartItem copy = items_[v];
  if (ItemClick) ItemClick(copy);
  return {};
}

// Makes the setters that only store and redraw. The value stays stored even when the drawing
// returns an error. Every assignment costs a full drawing, also when the value is the same.
#define ZV_CHART_SETTER(Name, Type, field)      \
  com::Error AnimatedChart::Set##Name(Type v) { \
    field = v;                                  \
    return DrawChart();                         \
  }
ZV_CHART_SETTER(ContentBorder, bool, contentBorder_)
ZV_CHART_SETTER(Selectable, bool, selectable_)
ZV_CHART_SETTER(HotTracking, bool, hotTracking_)
ZV_CHART_SETTER(ChartTitle, const std::string&, chartTitle_)
ZV_CHART_SETTER(ChartSubTitle, const std::string&, chartSubTitle_)
ZV_CHART_SETTER(IntersectMajor, double, intersectMajor_)
ZV_CHART_SETTER(IntersectMinor, double, intersectMinor_)
ZV_CHART_SETTER(DisplayYAxis, bool, displayYAxis_)
ZV_CHART_SETTER(DisplayXAxis, bool, displayXAxis_)
ZV_CHART_SETTER(MaxY, double, maxY_)
ZV_CHART_SETTER(SelectionInformation, bool, selectionInformation_)
ZV_CHART_SETTER(AxisLabelY, const std::string&, axisLabelY_)
ZV_CHART_SETTER(AxisLabelX, const std::string&, axisLabelX_)
ZV_CHART_SETTER(ColorBars, bool, colorBars_)
#undef ZV_CHART_SETTER

com::Error AnimatedChart::SetMarginTop(double v) {
  // The property is given in pixels while the field holds twips, so 50 becomes 750.
  marginTop_ = v * kPx;
  return DrawChart();
}
com::Error AnimatedChart::SetMarginBottom(double v) {
  marginBottom_ = v * kPx;
  return DrawChart();
}
com::Error AnimatedChart::SetMarginLeft(double v) {
  marginLeft_ = v * kPx;
  return DrawChart();
}
com::Error AnimatedChart::SetMarginRight(double v) {
  marginRight_ = v * kPx;
  return DrawChart();
}

com::Error AnimatedChart::SetBackColor(std::uint32_t v) {
  SetSurfaceColor(v);
  return DrawChart();
}

com::Error AnimatedChart::SetForeColor(std::uint32_t v) {
  SetSurfaceTextColor(v);
  return DrawChart();
}

com::Error AnimatedChart::SetActiveTheme(std::int32_t v) {
  activeTheme_ = v;
  // The theme's text colour must be in place before DrawChart prints the titles and numbers with
  // it.
  ApplyThemeColors();
  PropertyChanged("ActiveTheme");
  return DrawChart();
}

void AnimatedChart::ApplyThemeColors() {
  const ThemeColors* t = ThemeOf(activeTheme_);
  // An unknown theme keeps the colours of the one before.
  if (!t) return;
  SetLabelColors(lblSlider_, t->sliderBack, t->sliderFore, true);
  SetSurfaceTextColor(t->text);
}

// Fills the table that DrawBars and the legend read. StartTick calls it before the first drawing
// of the animation.
void AnimatedChart::LoadBarColors() {
  for (int i = 0; i < 10; ++i) {
    barColors_[i][0] = FromHex(kBarTable[i][0]);
    barColors_[i][1] = FromHex(kBarTable[i][1]);
  }
}

// Position and size are pixels, unlike the twips of most methods here. Direction 1 runs from top
// to bottom, any other from left to right, and a null dc means the chart's own surface.
bool AnimatedChart::FillGradientRect(gdi::ColorRef one, gdi::ColorRef two, int direction, int x,
                                     int y, int w, int h, gdi::HDC dc) {
  if (!dc) dc = hDC();
  const bool vertical = direction == 1;
  // Vertex two left of or above vertex one: the colours still start at vertex one.
  const bool flip = vertical ? h < 0 : w < 0;
  // A negative size reaches back from the start: y 10 with h -4 covers rows 6 to 9. The ends are
  // sorted for the rectangle, and the colours are swapped so that the first one still lies at y.
  const gdi::Rect r{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
  return gdi::GradientFillRect(dc, r, flip ? two : one, flip ? one : two, vertical);
}

// --- Twips primitives ---

namespace {

// From a to b (either order): pixels round(a/15) .. round(b/15) - 1, at least one.
std::pair<int, int> Span(double a, double b) {
  if (a > b) std::swap(a, b);
  const int from = ToPixel(a);
  // Without the minimum of one pixel a thin line could round away: 100 to 100 twips still gives
  // pixel 7.
  const int to = std::max(from + 1, ToPixel(b));
  return {from, to};
}

}  // namespace

void AnimatedChart::FillBox(double x1, double y1, double x2, double y2, gdi::ColorRef color) {
  const auto [l, r] = Span(x1, x2);
  const auto [t, b] = Span(y1, y2);
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
  gdi::FillRect(hDC(), {l, t, r, b}, brush);
  // Brushes are not freed by themselves, so each one made for a fill is deleted after it.
  gdi::DeleteObject(brush);
}

// Fills the rectangle between the two points, at least one pixel thick, so it suits level and
// upright lines but not slanted ones. With outline it draws only the frame, and dc lets it draw on
// a child's surface.
void AnimatedChart::Line(double x1, double y1, double x2, double y2, gdi::ColorRef color,
                         gdi::HDC dc, bool outline) {
  if (!dc) dc = hDC();
  const auto [l, r] = Span(x1, x2);
  const auto [t, b] = Span(y1, y2);
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
  if (outline) {
    gdi::FrameRect(dc, {l, t, r, b}, brush);
  } else {
    gdi::FillRect(dc, {l, t, r, b}, brush);
  }
  gdi::DeleteObject(brush);
}

// The drawing font and the metrics must change together, or TextWidth and TextHeight would measure
// another font than the one printed. Every font change here therefore goes through this method.
void AnimatedChart::UseFont(const ctlhost::StdFont& font) {
  SetDrawingFont(font);
  metrics_.emplace(font.ToQFont());
}

double AnimatedChart::TextWidth(const std::string& s) const {
  return metrics_->horizontalAdvance(QString::fromStdString(s)) * kPx;
}

double AnimatedChart::TextHeight(const std::string&) const {
  // The height of one line in the current font, whatever the text is.
  return metrics_->height() * kPx;
}

// Prints at the current position and then moves to the left edge of the next line. Callers that
// centre or align a text must set currentX_ before each call; currentY_ carries on by itself.
void AnimatedChart::PrintLine(const std::string& s) {
  gdi::SetBkMode(hDC(), gdi::kTransparent);
  gdi::SetTextColor(hDC(), gdi::ResolveOleColor(SurfaceTextColor()));
  gdi::TextOut(hDC(), ToPixel(currentX_), ToPixel(currentY_), s);
  currentX_ = 0;
  currentY_ += TextHeight(s);
}

// The change is relative and stays in force, so each caller undoes its step with the opposite one.
void AnimatedChart::ChangeFontSize(double delta) {
  ctlhost::StdFont f = DrawingFont();
  f.SetSize(f.Size() + delta);
  UseFont(f);
}

void AnimatedChart::SetBold(bool bold) {
  ctlhost::StdFont f = DrawingFont();
  f.SetBold(bold);
  UseFont(f);
}

// --- Drawing ---

std::int32_t AnimatedChart::GetYTopLegend(std::int32_t MaxChartValue) const {
  // Rounds the maximum up by its first two digits to a number that ends in 5 or 0 at the second
  // digit: 73 becomes 75, 123 becomes 150 and 187 becomes 200. Digits after the second are
  // dropped, so 104 gives 100, and DrawChartSteps makes room for larger items itself.
  const std::string s = std::to_string(MaxChartValue);
  // This must return before the text is cut up: a single digit has no second one, and the count of
  // zeros would fall below nothing. Zero and negative maxima also give 10.
  if (MaxChartValue <= 10) return 10;
  const int a = std::stoi(s.substr(0, 2));
  const std::string z(s.size() - 2, '0');
  std::string result;
  if (a % 10 == 0) {
    result = std::to_string(a) + z;
  } else if (a % 10 <= 5) {
    result = std::to_string(a / 10) + "5" + z;
  } else {
    result = std::to_string(a / 10 + 1) + "0" + z;
  }
  // The rounded number can pass the 32-bit range: 2147483647 becomes 2500000000, which is held at
  // the largest value.
  const long long v = std::stoll(result);
  return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                      : static_cast<std::int32_t>(v);
}

void AnimatedChart::DrawBackTheme() {
  const int w = ToPixel(WidthTwips()), h = ToPixel(HeightTwips());
  // The surface is wiped first, so an unknown theme shows the plain back colour.
  Cls();
  if (const ThemeColors* t = ThemeOf(activeTheme_))
    FillGradientRect(t->backTop, t->backBottom, 1, 0, 0, w, h);
}

std::int32_t AnimatedChart::GetThemeLineColor() const {
  const ThemeColors* t = ThemeOf(activeTheme_);
  return t ? static_cast<std::int32_t>(t->line) : 0;
}

void AnimatedChart::DrawIntersect(std::int32_t X1, std::int32_t Y1, std::int32_t X2,
                                  std::int32_t LastLine) {
  // LastLine is the scale line below Y1 and so has the larger y. The height is negative and the
  // band goes up from Y1: with Y1 at pixel 100 and LastLine at 120, h is -21, y is 101 and the
  // rows 80 to 100 are filled.
  const double h = static_cast<double>(Round((Y1 - LastLine) / kPx - 1));
  const int w = Round((X2 - X1) / kPx + 1);
  const int x = Round(X1 / kPx);
  const int y = Round(Y1 / kPx + 1);
  switch (activeTheme_) {
    case 0:
      FillGradientRect(FromHex(0x003690), FromHex(0x003B95), 1, x, y, w, static_cast<int>(h));
      FillBox(X1, Y1, X2 + 1, Y1 + 30, FromHex(0x0081C7));
      break;
    case 1:
      // Two gradients share the band, the first next to the line at Y1 and the second beyond it.
      // Both heights are negative like h.
      FillGradientRect(FromHex(0xE3EFFF), FromHex(0xC9E0FF), 1, x, y, w, Round(h / 2));
      FillGradientRect(FromHex(0xB7D6FF), FromHex(0xBEDAFF), 1, x, Round(h / 2 + y), w,
                       Round(h - h / 2 + 1));
      break;
    case 2:
      // Three gradients take three, four and one eighth of the band, counted upwards from Y1.
      FillGradientRect(FromHex(0x424651), FromHex(0x3A3D45), 1, x, y, w, Round(h / 8 * 3));
      FillGradientRect(FromHex(0x2E2F2F), FromHex(0x3B3B3B), 1, x, Round(h / 8 * 3 + y), w,
                       Round(h / 8 * 4));
      FillGradientRect(FromHex(0x444444), FromHex(0x4B4B4B), 1, x, Round(h / 8 * 7 + y - 1), w,
                       Round(h - h / 8 * 7 + 1));
      break;
    default:
      break;
  }
}

com::Error AnimatedChart::DrawItem(std::int32_t ColorOne, std::int32_t ColorTwo, std::int32_t left,
                                   std::int32_t top, std::int32_t Width, std::int32_t Height,
                                   bool) {
  // All measures are pixels. The bar is first filled with the gradient reversed and then again two
  // pixels further in with the gradient the right way round, so the first fill remains as a rim.
  const auto one = static_cast<gdi::ColorRef>(ColorOne), two = static_cast<gdi::ColorRef>(ColorTwo);
  if (activeTheme_ == 0) {
    FillGradientRect(two, one, 1, left, top, Width, Height);
    FillGradientRect(one, two, 1, left + 2, top + 2, Width - 4, Height - 4);
  } else {
    FillGradientRect(two, one, 0, left, top, Width, Height);
    // Across the bar the light runs to dark over two thirds and back over the last third. For a
    // width of 30 the first part covers 16 pixels from left + 2, and the second starts at left +
    // 18, where it ends.
    FillGradientRect(one, two, 0, left + 2, top + 2, Round(Width / 3.0 * 2 - 4), Height - 4);
    FillGradientRect(two, one, 0, Round(Width / 3.0 * 2 + left - 2), top + 2,
                     Round(Width / 3.0 - 1), Height - 4);
  }
  return {};
}

com::Error AnimatedChart::DrawChart() {
  // The animation repaints and calls FrameShown while a drawing is still running, and a handler
  // may set a property there. That inner call does nothing and reports success.
  if (drawBusy_) return {};
  drawBusy_ = true;
  const com::Error e = DrawChartSteps();
  // Cleared after an error too, otherwise no later drawing would run.
  drawBusy_ = false;
  update();
  return e;
}

com::Error AnimatedChart::DrawChartSteps() {
  // Converting a double outside the 32-bit range to an integer is undefined, so it is refused
  // first; the negated test refuses NaN too.
  if (!(maxY_ > -2147483648.5 && maxY_ < 2147483647.5))
    return com::MakeError(com::kErrOverflow, kSource);
  const double top = GetYTopLegend(static_cast<std::int32_t>(Round(maxY_)));
  // Worked out anew in each drawing: the scale has ten intervals, so a top of 150 gives 15.
  intersectMajor_ = top / 10;
  lblInfo_->hide();
  SetLabelColors(descriptions_[0], 0, gdi::ResolveOleColor(SurfaceTextColor()), false);
  if (items_.size() > 32767) return com::MakeError(com::kErrOverflow, kSource);
  const auto n = static_cast<std::int16_t>(items_.size());
  // Keeps the menu mark in step with the property, which can be changed without the menu.
  mnuSelectionInfo_->setChecked(selectionInformation_);
  if (selectedColumn_ > -1 && selectionInformation_ && animationDone_) lblInfo_->show();
  if (legendVisible_) {
    // The bar and the holder stay hidden while the entries are rebuilt; AddLegendItem shows the
    // bar if it is needed, and MarkLegendSelection shows the holder at the end.
    vsbContainer_->hide();
    picContainer_->hide();
  }
  // Set only while OnResized draws: a new size changes the bars but not the entries.
  if (!keepLegend_) ClearLegend();

  double s = top;
  // The scale must reach the largest item even when the rounded top does not: an item of 104 under
  // a top of 100 makes s 104.
  for (const ChartItem& item : items_) {
    if (s - item.Value < 0) s = item.Value;
  }
  if (s == 0) s = 0.001;
  // The maximum takes over the rounded top. Rounding such a number again gives the same one, 75 or
  // 150 for example, so repeated drawings do not push the scale up.
  if (maxY_ < s) maxY_ = s;
  const double innerW = WidthTwips(), innerH = HeightTwips();
  // Twips for one unit of value: a height of 5580 less margins of 750 and 825 leaves 4005, which
  // is 40.05 for a scale to 100.
  valueScale_ = (innerH - (marginTop_ + marginBottom_)) / s;
  // A width of 8400 less two margins of 825 gives five items 1350 twips each. Without items the
  // old width stays and nothing is divided by zero.
  if (n > 0) columnWidth_ = (innerW - (marginLeft_ + marginRight_)) / n;
  DrawBackTheme();
  // A drawing without items keeps the last columns: a press there selects, finds no item
  // and ends.
  if (n > 0) barTops_.assign(n, 0.0);

  currentX_ = innerW / 2 - TextWidth(chartTitle_) / 2;
  currentY_ = 0;
  SetBold(true);
  PrintLine(chartTitle_);
  SetBold(false);
  // The smaller font is set before the subtitle is measured, so it is centred by its printed
  // width. It needs no currentY_, since PrintLine has moved below the title.
  ChangeFontSize(-2);
  currentX_ = innerW / 2 - TextWidth(chartSubTitle_) / 2;
  PrintLine(chartSubTitle_);
  ChangeFontSize(2);
  const double bottom = innerH - marginBottom_;
  if (displayYAxis_) DrawValueAxis(top, bottom);
  // One empty step for each item. DrawBars fills them while the animation is still to come, and
  // AnimateBars skips those left empty.
  animationSteps_.assign(n, std::nullopt);

  if (contentBorder_)
    FillBox(marginLeft_ - 15, marginTop_, marginLeft_, bottom, GetThemeLineColor());
  // The item labels are one point smaller.
  if (displayXAxis_) ChangeFontSize(-1);
  const com::Error barError = DrawBars(n, bottom);
  // The error is passed on only after the font is back to size; returning earlier would leave the
  // labels a point smaller after each failed drawing.
  if (displayXAxis_) ChangeFontSize(1);
  if (barError) return barError;
  if (!animationDone_) AnimateBars();
  if (!axisLabelX_.empty()) {
    ChangeFontSize(-1);
    currentY_ = innerH - 1.5 * TextHeight(axisLabelX_);
    currentX_ = innerW / 2 - TextWidth(axisLabelX_) / 2;
    PrintLine(axisLabelX_);
    ChangeFontSize(1);
  }
  if (!axisLabelY_.empty()) {
    ChangeFontSize(-1);
    DrawRotatedText(hDC(), axisLabelY_, Round(TextHeight(axisLabelY_) / kPx),
                    Round(innerH / 2 / kPx), 90);
    ChangeFontSize(1);
  }
  if (legendVisible_) return MarkLegendSelection();
  return {};
}

void AnimatedChart::DrawValueAxis(double top, double bottom) {
  int c = 0;
  double lastLine = 0;
  const long major = Round(intersectMajor_);
  const double x1 = marginLeft_ + 2 * kPx;
  const double x2 = WidthTwips() - marginRight_;
  // The numbers are two points smaller.
  ChangeFontSize(-2);
  for (long v = 0; v <= top; v += 10) {
    // Values grow upwards while y grows downwards, so the line lies v units above the bottom.
    const double y = bottom - v * valueScale_;
    // A line needs a multiple of both 10 and the interval: a top of 150 has the interval 15 and
    // gets lines at 0, 30, 60, 90, 120 and 150. The test for zero protects the division.
    if (major == 0 || v % major != 0) continue;
    ++c;
    // Odd lines are only remembered; each even one paints the band above itself, as high as the
    // gap to the line before. Every second interval is shaded in this way.
    if (c % 2 == 1) {
      lastLine = y;
    } else {
      DrawIntersect(Round(x1), Round(y), Round(x2), Round(lastLine));
    }
    FillBox(x1, y, x2 + 1, y + 15, GetThemeLineColor());
    const std::string number = std::to_string(v);
    // Set from the number's width, so that the numbers line up at their right ends beside the
    // margin.
    currentX_ = marginLeft_ - TextWidth(number) - 5 * kPx;
    currentY_ = y - TextHeight("0") / 2;
    PrintLine(" " + number);
  }
  ChangeFontSize(2);
}

com::Error AnimatedChart::DrawBars(std::int16_t n, double bottom) {
  for (int i = 0; i < n; ++i) {
    const ChartItem& item = items_[i];
    // Two pixels are left free before each column: with a width of 1350 and a margin of 825,
    // column 1 runs from 2205 to 3525.
    const double x1 = i * columnWidth_ + marginLeft_ + 2 * kPx;
    const double x2 = x1 + columnWidth_ - 2 * kPx;
    const double y = bottom - item.Value * valueScale_;
    // HitColumn compares the mouse with these tops, so they must be stored for every bar, also
    // before the animation has shown it.
    barTops_[i] = y;
    const double fl = (x1 + 1) / 15, ft = y / 15, fw = (x2 - x1 - 1) / 15, fh = (bottom - y) / 15;
    const auto l = Round(fl), t = Round(ft), w = Round(fw), h = Round(fh);
    // While the animation is pending, the selected bar is treated like the others and gets a step;
    // its highlight comes with the next drawing.
    if (i == selectedColumn_ && selectable_ && animationDone_) {
      if (com::Error e = DrawItem(kSelectedLight, kSelectedDark, l, t, w, h)) return e;
      if (!keepLegend_) AddLegendItem(item.SelectedDescription, 9);
      if (selectionInformation_) {
        lblInfo_->hide();
        SetInfoCaption("Item: " + item.XAxisDescription +
                       "\rValue: " + text::Format(item.Value, "#,0", ChartLocale()) + "\r" +
                       item.SelectedDescription);
        // A box that the user has dragged, or fixed by the menu, keeps its place and only gets the
        // new text.
        if (infoTag_ != "Fix") PlaceInfo(x1, x2, bottom);
        lblInfo_->show();
      }
    } else {
      long e = 0;
      // The number comes as text. Text that is no number ends the drawing with the conversion's
      // error, even when the bars are not coloured by it.
      const double id = com::Value(item.ItemID).ToDouble(&e);
      if (e) return com::MakeError(e, kSource);
      if (!(id - 1 > -2147483648.5 && id - 1 < 2147483647.5))
        return com::MakeError(com::kErrOverflow, kSource);
      // The last digit of the number less one picks the colours, so item 13 gets pair 2 and the
      // colours repeat after ten items. Number 0 gives -1, which is refused below because it would
      // lie before the table.
      const long k = Round(id - 1) % 10;
      if (k < 0 || k > 15) return com::MakeError(com::kErrSubscript, kSource);
      const int pair = colorBars_ ? static_cast<int>(k) : 2;
      const gdi::ColorRef light = barColors_[pair][0], dark = barColors_[pair][1];
      if (animationDone_) {
        if (com::Error e = DrawItem(light, dark, l, t, w, h)) return e;
      } else {
        // Positions are kept as fractions and rounded by AnimateBars; nothing of the bar is drawn
        // yet.
        animationSteps_[i] = Step{fl, ft, fw, fh, light, dark};
      }
      if (!keepLegend_)
        AddLegendItem(item.SelectedDescription, colorBars_ ? static_cast<int>(k) : 1);
    }
    if (displayXAxis_) {
      const double cx = (x1 + (x2 - x1) / 2) / kPx;
      const double cy = (bottom + TextWidth(item.XAxisDescription) / 1.25) / kPx;
      gdi::SetTextColor(hDC(), gdi::ResolveOleColor(SurfaceTextColor()));
      DrawRotatedText(hDC(), item.XAxisDescription, Round(cx), Round(cy), 270);
      // A short mark at the column's left edge, half a line of text long, separates the labels.
      Line(x1 - kPx, bottom, x1 - kPx, bottom + TextHeight(item.XAxisDescription) / 2,
           GetThemeLineColor());
    }
  }
  return {};
}

void AnimatedChart::AnimateBars() {
  if (!animationSteps_.empty()) {
    // Each of the ten frames draws the bar a tenth taller from the bottom: a height of 50 is 15 in
    // frame 3 and starts 35 below the top. A taller bar covers the shorter one, so nothing is
    // wiped in between.
    for (int f = 1; f <= 10; ++f) {
      for (const auto& step : animationSteps_) {
        if (!step) continue;
        const double left = Round(step->left), top = Round(step->top), width = Round(step->width),
                     height = Round(step->height);
        // A bar with a negative height waits for the last frame: -50 gives -5 in frame 1, which is
        // more than -50.
        if (height / 10 * f > height) continue;
        // The animation never reports an error: a bar that cannot be drawn is passed over.
        (void)DrawItem(step->light, step->dark, left, Round(top + height - height / 10 * f), width,
                       Round(height / 10 * f));
      }
      if (FrameDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(FrameDelayMs));
      // Paints at once. The event loop does not run during this loop, so an update() would show
      // only the final frame.
      repaint();
      if (FrameShown) FrameShown(f);
    }
  }
  // Set after the loop and also without items; from now on DrawBars draws the bars itself.
  animationDone_ = true;
}

void AnimatedChart::PlaceInfo(double x1, double x2, double bottom) {
  ctlhost::TwipsRect r = ctlhost::TwipsGeometry(lblInfo_);
  // Centres the box under the column and may reach past it on both sides: a box of 2580 under the
  // column from 2205 to 3525 starts at 1575.
  r.left = static_cast<int>(Round(x1 + (x2 - x1 - r.width) / 2));
  r.top = static_cast<int>(Round(bottom + 20));
  ctlhost::SetTwipsGeometry(lblInfo_, r);
}

void AnimatedChart::SetInfoCaption(const std::string& caption) {
  infoCaption_ = caption;
  QString shown = QString::fromStdString(caption);
  shown.replace('\r', '\n');
  lblInfo_->setText(shown);
  // The label takes the size of its text. PlaceInfo centres by that width, so the caption must be
  // set before the box is placed.
  lblInfo_->adjustSize();
}

void AnimatedChart::StartTick() {
  // Makes the next drawing play the animation, even if it has run before. The timer is stopped at
  // once, so one showing gives one tick.
  animationDone_ = false;
  tmrStart_->stop();
  LoadBarColors();
  (void)DrawChart();  // an event has no caller: the next drawing starts anew
}

// Shows only the background at first; the bars wait for the timer. Hiding and showing the control
// again plays the animation again.
void AnimatedChart::showEvent(QShowEvent* e) {
  DrawnControl::showEvent(e);
  ApplyThemeColors();
  Cls();
  DrawBackTheme();
  tmrStart_->start();
}

void AnimatedChart::OnResized() {
  PlaceLegend();
  // Before the animation has run, the coming tick draws at the new size anyway, so only the legend
  // is moved.
  if (animationDone_) {
    keepLegend_ = true;
    (void)DrawChart();  // an event has no caller: the next drawing starts anew
    keepLegend_ = false;
  }
}

// --- Legend ---

void AnimatedChart::PlaceLegend() {
  ctlhost::TwipsRect r = ctlhost::TwipsGeometry(picLegend_);
  const int slider = ctlhost::TwipsGeometry(lblSlider_).width;
  // A closed legend stays at the right edge with only its slider in view: in a width of 8400 the
  // slider's 90 twips put the panel at 8310, and the rest lies outside the control.
  r.left = legendVisible_ ? WidthTwips() - r.width : WidthTwips() - slider;
  r.height = HeightTwips();
  ctlhost::SetTwipsGeometry(picLegend_, r);
  ctlhost::TwipsRect s = ctlhost::TwipsGeometry(vsbContainer_);
  s.height = r.height;
  ctlhost::SetTwipsGeometry(vsbContainer_, s);
  ctlhost::TwipsRect l = ctlhost::TwipsGeometry(lblSlider_);
  l.height = r.height;
  ctlhost::SetTwipsGeometry(lblSlider_, l);
  DrawLegendBackground();
}

// Takes the hidden state, so false opens the legend. It does not redraw the chart, although the
// margin has changed; the menu commands call DrawChart after it.
void AnimatedChart::ShowLegend(bool bHidden) {
  ctlhost::TwipsRect panel = ctlhost::TwipsGeometry(picLegend_);
  ctlhost::TwipsRect slider = ctlhost::TwipsGeometry(lblSlider_);
  slider.height = panel.height;
  ctlhost::SetTwipsGeometry(lblSlider_, slider);
  legendVisible_ = !bHidden;
  mnuViewLegend_->setChecked(legendVisible_);
  // The margin holds the panel's width once, however often the panel is opened.
  if (legendInMargin_ == legendVisible_) return;
  // A flag of its own is needed because CommandViewLegend sets legendVisible_ before it calls
  // here, so that field no longer tells whether the margin was changed.
  legendInMargin_ = legendVisible_;
  if (legendVisible_) {
    // The panel's width is added to the right margin to make the columns give way: 825 + 2130 =
    // 2955. Closing takes the same width off again.
    marginRight_ += panel.width;
    panel = {static_cast<int>(WidthTwips() - panel.width + kPx), 0, panel.width, HeightTwips()};
    ctlhost::SetTwipsGeometry(picLegend_, panel);
    DrawLegendBackground();
    DrawLegendHolder();
    lblSlider_->setText(QString(QChar(187)));
  } else {
    marginRight_ -= panel.width;
    panel.left = WidthTwips() - slider.width;
    ctlhost::SetTwipsGeometry(picLegend_, panel);
    lblSlider_->setText(QString(QChar(171)));
  }
}

void AnimatedChart::AddLegendItem(const std::string& full, int k) {
  QString t = QString::fromStdString(full);
  // A text of 18 characters or more is cut to 15 and two dots; the tooltip set below has all of
  // it.
  if (t.size() > 17) t = t.left(15) + "..";
  int n = 0;
  const ctlhost::TwipsRect first = ctlhost::TwipsGeometry(boxes_[0]);
  if (legendHasEntries_) {
    // The first entry uses the box made in the constructor, so only later ones take a new index.
    // Order matters: entry n must belong to item n, as a press on it selects column n.
    n = legendCount_++;
    const ctlhost::TwipsRect prev = ctlhost::TwipsGeometry(boxes_[n - 1]);
    // Ten pixels below the entry before it: the first box at 135 with a height of 240 puts the
    // second at 525.
    const ctlhost::TwipsRect place{first.left, static_cast<int>(prev.top + prev.height + 10 * kPx),
                                   first.width, first.height};
    // Entries removed by an earlier drawing are taken again before new ones are made.
    if (n == static_cast<int>(boxes_.size())) {
      boxes_.push_back(MakePicture(picContainer_, "Box", barColors_[k][0]));
      auto* label = new QLabel(picContainer_);
      label->setObjectName("lblDescription");
      // Needed for a press on the new description to reach LegendTextPress.
      label->installEventFilter(this);
      descriptions_.push_back(label);
    }
    boxes_[n]->SetSurfaceColor(barColors_[k][0]);
    ctlhost::SetTwipsGeometry(boxes_[n], place);
    QLabel* label = descriptions_[n];
    // Only a change costs the label a new polish.
    if (label->font() != descriptions_[0]->font()) label->setFont(descriptions_[0]->font());
    if (label->palette() != descriptions_[0]->palette())
      label->setPalette(descriptions_[0]->palette());
    ctlhost::TwipsRect lr = ctlhost::TwipsGeometry(descriptions_[0]);
    lr.top = place.top;
    ctlhost::SetTwipsGeometry(label, lr);
  } else {
    boxes_[0]->SetSurfaceColor(barColors_[k][0]);
    legendHasEntries_ = true;
    legendCount_ = 1;
  }
  descriptions_[n]->setText(t);
  descriptions_[n]->setToolTip(QString::fromStdString(full));
  ctlhost::DrawnControl* box = boxes_[n];
  box->Cls();
  const ctlhost::TwipsRect br = ctlhost::TwipsGeometry(box);
  // The box is filled with the reversed gradient and then one pixel further in with the other,
  // which leaves a thin rim.
  FillGradientRect(barColors_[k][1], barColors_[k][0], 1, 0, 0, Round(br.width / 15.0),
                   Round(br.height / 15.0), box->hDC());
  FillGradientRect(barColors_[k][0], barColors_[k][1], 1, 1, 1, Round(br.width / 15.0 - 2),
                   Round(br.height / 15.0 - 2), box->hDC());
  box->show();
  descriptions_[n]->show();
  ctlhost::TwipsRect holder = ctlhost::TwipsGeometry(picContainer_);
  // Room for all entries with a gap after each and one more: three entries give 390 * 3 - 1 + 150
  // = 1319 twips.
  holder.height = static_cast<int>((10 * kPx + first.height) * legendCount_ - 1 + 10 * kPx);
  ctlhost::SetTwipsGeometry(picContainer_, holder);
  const int panelH = ctlhost::TwipsGeometry(picLegend_).height;
  if (holder.height > panelH) {
    // The range is what sticks out below the panel, in pixels, as the scroll handler expects; a
    // number too large for 16 bits is held at 32767.
    vsbContainer_->setMaximum(Round16(holder.height / kPx - panelH / kPx).value_or(32767));
    vsbContainer_->show();
  } else {
    vsbContainer_->hide();
  }
}

// Hides the entries and keeps the widgets for AddLegendItem to use again. The count falls to 1,
// not 0, because entry 0 always exists; legendHasEntries_ tells whether it is in use.
void AnimatedChart::ClearLegend() {
  if (!legendHasEntries_) return;
  legendHasEntries_ = false;
  for (int i = 1; i < legendCount_; ++i) {
    boxes_[i]->hide();
    descriptions_[i]->hide();
  }
  legendCount_ = 1;
  vsbContainer_->setValue(0);
  boxes_[0]->hide();
  descriptions_[0]->hide();
}

com::Error AnimatedChart::MarkLegendSelection() {
  if (selectedColumn_ > -1 && selectable_) {
    const auto s = static_cast<std::size_t>(Round(selectedColumn_));
    const ctlhost::TwipsRect first = ctlhost::TwipsGeometry(boxes_[0]);
    const double panelH = ctlhost::TwipsGeometry(picLegend_).height;
    // Roughly the number of entries that fit, less one: a panel of 5580 with 390 for each entry
    // gives 13. A selection within these needs no scrolling.
    const auto v = Round16(std::fabs(panelH / (10 * kPx + first.height) - 1)).value_or(0);
    if (static_cast<long>(s) + 1 > v) {
      const double vTop = v < legendCount_ ? ctlhost::TwipsGeometry(boxes_[v]).top
                                           : first.top + v * (first.height + 10 * kPx);
      // Scrolls by the distance from box v to the end of the selected entry: for entry 14 that is
      // 15 * 26 = 390 pixels less the 347 of box 13, so 43. The bar's maximum limits it.
      int p = Round16((s + 1) * (first.height / kPx + 10) - vTop / kPx).value_or(32767);
      p = std::min(p, vsbContainer_->maximum());
      vsbContainer_->setValue(p);
    } else {
      vsbContainer_->setValue(0);
    }
    // Wipes the frame of the selection before, so this must come before the new frame is drawn.
    DrawLegendHolder();
    // A selection can have no entry, for example after the items were cleared. It is an error, and
    // the holder stays hidden.
    if (s >= static_cast<std::size_t>(legendCount_) || !legendHasEntries_) {
      return com::MakeError(com::kErrSubscript, kSource);
    }
    const ctlhost::TwipsRect b = ctlhost::TwipsGeometry(boxes_[s]);
    const ctlhost::TwipsRect t = ctlhost::TwipsGeometry(descriptions_[s]);
    Line(b.left - 3 * kPx, b.top - 3 * kPx, t.left + t.width + 2 * kPx, b.top + b.height + 2 * kPx,
         FromHex(0xFFFFFF), picContainer_->hDC(), true);
  }
  picContainer_->show();
  picContainer_->update();
  return {};
}

void AnimatedChart::DrawLegendBackground() {
  picLegend_->Cls();
  const ctlhost::TwipsRect r = ctlhost::TwipsGeometry(picLegend_);
  if (const ThemeColors* t = ThemeOf(activeTheme_)) {
    FillGradientRect(t->legendTop, t->legendBottom, 1, 0, 0, Round(r.width / 15.0),
                     Round(r.height / 15.0), picLegend_->hDC());
  }
}

void AnimatedChart::DrawLegendHolder() {
  const ctlhost::TwipsRect r = ctlhost::TwipsGeometry(picContainer_);
  // Takes the panel's colour at the row where the holder ends, so that the holder's gradient runs
  // into the panel's. DrawLegendBackground must have painted the panel before; the mask keeps the
  // three colour bytes.
  const gdi::ColorRef c = gdi::GetPixel(picLegend_->hDC(), 1, Round(r.height / 15.0)) & 0xFFFFFF;
  picContainer_->Cls();
  if (const ThemeColors* t = ThemeOf(activeTheme_)) {
    FillGradientRect(t->holderTop, c, 1, 0, 0, Round(r.width / 15.0), Round(r.height / 15.0),
                     picContainer_->hDC());
  }
}

// --- Input ---

std::optional<int> AnimatedChart::HitColumn(float x, float y, bool* hit) const {
  // Works on the columns of the last drawing. Nothing is returned when x is beside all columns;
  // otherwise the column is, and hit tells whether the point is on its bar and selection is
  // allowed.
  const double bottom = HeightTwips() - marginBottom_;
  const long width = Round(columnWidth_);
  // A column width of 0 hits nothing.
  if (width == 0) return std::nullopt;
  // A whole division of the distance from the margin: with the margin 825 and the width 1350, x
  // 2500 is 1675 in and gives column 1.
  const long c = Round(x - marginLeft_) / width;
  if (c < 0 || c >= static_cast<long>(barTops_.size())) return std::nullopt;
  // The mouse position is a float, so the top is brought to the same precision before the two are
  // compared.
  const auto top = static_cast<float>(barTops_[c]);
  *hit = top <= y && y <= static_cast<float>(bottom) && selectable_;
  return static_cast<int>(c);
}

bool AnimatedChart::SelectByMouse(int c, bool raise) {
  // Drawing and ItemClick can lead to further mouse handling; the flag makes the callers leave the
  // selection alone until this one is finished.
  mouseBusy_ = true;
  selectedColumn_ = c;
  bool ok = true;
  // A second press on the same column draws nothing and raises no ItemClick.
  if (c != lastDrawnSelection_) {
    Cls();
    ok = !DrawChart();
    if (ok) {
      // Noted only after a good drawing, so a failed one is tried again at the next press.
      lastDrawnSelection_ = c;
      // A column whose item is gone raises nothing and ends the handler.
      ok = c < static_cast<int>(items_.size());
      if (ok && raise && ItemClick) {
        ChartItem copy = items_[c];
        ItemClick(copy);
      }
    }
  }
  mouseBusy_ = false;
  return ok;
}

void AnimatedChart::SurfacePress(int button, int shift, float x, float y) {
  if (drawBusy_) return;
  if (button == 1) {
    bool hit = false;
    const auto c = HitColumn(x, y, &hit);
    if (!c) return;
    // A failed selection ends the press without MouseDown, and so does a press beside all columns.
    // A press above a bar but within its column still raises it.
    if (hit && !mouseBusy_ && !SelectByMouse(*c, true)) return;
  } else if (button == 2) {
    // The entry for the selection box is offered only when columns can be selected.
    mnuSelectionInfo_->setVisible(false);
    if (selectable_) {
      mnuSelectionInfo_->setVisible(true);
      mnuSeperator_->setVisible(true);
    }
    PopUp(mnuMain_);
  }
  if (MouseDown) {
    std::int16_t b = static_cast<std::int16_t>(button), s = static_cast<std::int16_t>(shift);
    MouseDown(b, s, x, y);
  }
}

void AnimatedChart::SurfaceMove(int button, float x, float y) {
  if (drawBusy_) return;
  bool hit = false;
  if (hotTracking_) {
    const auto c = HitColumn(x, y, &hit);
    if (!c || mouseBusy_) return;
    if (hit) {
      // Hot tracking marks the column under the pointer but raises no ItemClick.
      SelectByMouse(*c, false);
      return;
    }
    // Within a column but off its bar the mark is taken away. The chart is redrawn only if a
    // column was marked, so moving over empty ground costs nothing.
    mouseBusy_ = true;
    selectedColumn_ = -1;
    if (lastDrawnSelection_ != -1) {
      Cls();
      if (!DrawChart()) lastDrawnSelection_ = -1;
    }
    mouseBusy_ = false;
  } else if (button == 1) {
    const auto c = HitColumn(x, y, &hit);
    // Without hot tracking, dragging with the left button selects each bar it passes and raises
    // ItemClick for it.
    if (c && hit && !mouseBusy_) SelectByMouse(*c, true);
  }
}

void AnimatedChart::SurfaceRelease(int button, int shift, float x, float y) {
  if (MouseUp) {
    std::int16_t b = static_cast<std::int16_t>(button), s = static_cast<std::int16_t>(shift);
    MouseUp(b, s, x, y);
  }
}

void AnimatedChart::LegendTextPress(int index, int button) {
  if (button != 1 || !selectable_) return;
  // Both fields are set, so a later press on the same bar counts as already drawn. No ItemClick is
  // raised from the legend.
  selectedColumn_ = lastDrawnSelection_ = index;
  // DrawChart rebuilds the legend and scrolls it; the old position is put back so that the pressed
  // entry stays under the pointer.
  const int position = vsbContainer_->value();
  (void)DrawChart();  // an event has no caller: the next drawing starts anew
  vsbContainer_->setValue(position);
}

void AnimatedChart::LegendPress(int button) {
  if (button == 2) PopUp(mnuLegend_);
}

void AnimatedChart::InfoPress(int button, float x, float y) {
  if (button == 1) {
    // Where in the box it was grabbed, in twips; InfoDrop takes this off again. A press alone
    // already fixes the box in place and unmarks the automatic moving.
    infoDragX_ = x;
    infoDragY_ = y;
    infoDragging_ = true;
    infoTag_ = "Fix";
    autoMoveMark_ = false;
    mnuAutoMoveInfo_->setChecked(false);
  } else {
    PopUp(mnuMain_);
  }
}

void AnimatedChart::InfoDrop(float x, float y) {
  infoDragging_ = false;
  ctlhost::TwipsRect r = ctlhost::TwipsGeometry(lblInfo_);
  // The drop point is measured in the control and the grab point in the box: grabbed at 300 and
  // dropped at 2000, the box starts at 1700.
  r.left = static_cast<int>(Round(x - infoDragX_));
  r.top = static_cast<int>(Round(y - infoDragY_));
  ctlhost::SetTwipsGeometry(lblInfo_, r);
}

void AnimatedChart::InfoDoubleClick() {
  // A double click is followed by one more release, which must not be taken as a drop.
  infoDragging_ = false;
  lblInfo_->hide();
  // The box is no longer fixed, so the next drawing that shows it places it under its column
  // again.
  infoTag_.clear();
}

void AnimatedChart::CommandSelectionInfo() {
  const bool mark = !selectionInformation_;
  mnuSelectionInfo_->setChecked(mark);
  selectionInformation_ = mark;
  (void)DrawChart();  // an event has no caller: the next drawing starts anew
}

void AnimatedChart::CommandAutoMoveInfo() {
  const bool mark = !autoMoveMark_;
  autoMoveMark_ = mark;
  mnuAutoMoveInfo_->setChecked(mark);
  // Takes effect at the next drawing; the box is not moved here.
  infoTag_ = mark ? "" : "Fix";
}

void AnimatedChart::CommandViewLegend() {
  const bool mark = !legendVisible_;
  legendVisible_ = mark;
  // The margin must be changed before DrawChart works out the column widths.
  ShowLegend(!mark);
  (void)DrawChart();  // an event has no caller: the next drawing starts anew
}

void AnimatedChart::CommandLegendHide() {
  ShowLegend(true);
  (void)DrawChart();  // an event has no caller: the next drawing starts anew
}

void AnimatedChart::PopUp(QMenu* menu) {
  // A handler that is set takes the menu over. Otherwise exec blocks until the menu is closed.
  if (PopupMenu) {
    PopupMenu(menu);
  } else {
    menu->exec(QCursor::pos());
  }
}

std::string AnimatedChart::PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The system may name a folder that does not exist; the home folder is used then.
  if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures.toStdString();
  return QDir::homePath().toStdString();
}

void AnimatedChart::SaveAs() {
  const std::string folder = PicturesFolder();
  std::optional<std::string> file;
  // A handler that is set replaces the file dialog; it gets the starting folder and gives no name
  // to cancel.
  if (ChooseSaveFile) {
    file = ChooseSaveFile(folder);
  } else {
    QFileDialog dialog(this, "Save As", QString::fromStdString(folder), "Windows Bitmap (*.bmp)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("bmp");
    dialog.selectFile("ActiveChart.bmp");
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      file = dialog.selectedFiles().front().toStdString();
    }
  }
  if (!file) return;
  bool created = false;
  // Zero means the file was written. Any other number is a system error, whose text is shown
  // without its closing line breaks.
  const long error = gdi::WriteFileReplacing(*file, gdi::Bitmap24FileBytes(BackImage()), &created);
  if (error == 0) return;
  std::string reason = ctlhost::SystemMessage(error);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  const std::string message = "Could not save the picture: " + reason;
  ui::MessageBoxPrompt box(this);
  (prompt_ ? *prompt_ : box).MsgBox(message, ui::kVbExclamation, "AnimatedChart");
}

void AnimatedChart::mousePressEvent(QMouseEvent* e) {
  // Qt gives pixels and its own button and key values; the surface methods want twips and the VB
  // numbering, where 1 is the left and 2 the right button.
  SurfacePress(ctlhost::VbButton(e->button()), ctlhost::VbShift(e->modifiers()),
               static_cast<float>(e->position().x() * kPx),
               static_cast<float>(e->position().y() * kPx));
}

void AnimatedChart::mouseMoveEvent(QMouseEvent* e) {
  // Uses the buttons held down, because Qt reports no single button for a move.
  SurfaceMove(ctlhost::VbButtons(e->buttons()), static_cast<float>(e->position().x() * kPx),
              static_cast<float>(e->position().y() * kPx));
}

void AnimatedChart::mouseReleaseEvent(QMouseEvent* e) {
  SurfaceRelease(ctlhost::VbButton(e->button()), ctlhost::VbShift(e->modifiers()),
                 static_cast<float>(e->position().x() * kPx),
                 static_cast<float>(e->position().y() * kPx));
}

// Receives the mouse events of the child widgets that the constructor and AddLegendItem signed up.
// Returning true keeps an event from the child itself.
bool AnimatedChart::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick) {
    return DrawnControl::eventFilter(watched, event);
  }
  auto* me = static_cast<QMouseEvent*>(event);
  const int button = ctlhost::VbButton(me->button());
  if (watched == lblInfo_) {
    if (type == QEvent::MouseButtonPress) {
      InfoPress(button, static_cast<float>(me->position().x() * kPx),
                static_cast<float>(me->position().y() * kPx));
    } else if (type == QEvent::MouseButtonRelease && infoDragging_) {
      // The release is given in the label's coordinates, even when the pointer has left it, and
      // has to be turned into the chart's.
      const QPointF at = lblInfo_->mapTo(this, me->position());
      InfoDrop(static_cast<float>(at.x() * kPx), static_cast<float>(at.y() * kPx));
    } else if (type == QEvent::MouseButtonDblClick) {
      InfoDoubleClick();
    }
    return true;
  }
  if (type != QEvent::MouseButtonPress) return DrawnControl::eventFilter(watched, event);
  if (watched == lblSlider_) {
    if (button == 1) CommandViewLegend();
    return true;
  }
  // Looks only at entries in use; the hidden ones that are kept for later lie beyond legendCount_.
  for (std::size_t i = 0; i < static_cast<std::size_t>(legendCount_); ++i) {
    if (watched == descriptions_[i]) {
      LegendTextPress(static_cast<int>(i), button);
      return true;
    }
  }
  if (watched == picLegend_ || watched == picContainer_) {
    LegendPress(button);
    return true;
  }
  return DrawnControl::eventFilter(watched, event);
}

// --- Dispatch ---

const com::DispatchTable& AnimatedChart::Table() const {
  using com::DispKind;
  using S = AnimatedChart;
  using I32 = std::int32_t;
  // Built at the first call and then shared by all charts, so the entries hold no chart and get
  // theirs with each call.
  static const com::DispatchTable table = [] {
    com::DispatchTable t;
    const std::string src = kSource;
    // Adds a property's writing and reading under one id. The value type follows from what the
    // reader returns, so reader and writer must agree on it.
    auto prop = [&](const char* name, long id, auto get, auto let) {
      using T = std::decay_t<decltype(get(std::declval<S&>()))>;
      t.Add(name, id, DispKind::kLet, com::PropLet<S, T>(let, src));
      t.Add(name, id, DispKind::kGet, com::PropGet<S>(get));
    };
    // An item comes as its four fields in the record's order.
    t.Add("AddItem", 0x60030015, DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs& a, com::Value* r) {
            // The count is checked before the arguments are read by index.
            if (a.size() != 4) return com::MakeError(com::kErrWrongArguments, kSource);
            long e = 0;
            ChartItem item{a[0].ToString(&e), a[1].ToString(&e), a[2].ToString(&e),
                           a[3].ToDouble(&e)};
            if (e) return com::MakeError(e, kSource);
            const bool b = static_cast<S&>(d).AddItem(item);
            if (r) *r = com::Value(b);
            return com::Error{};
          });
    t.Add("EditCopy", 0x60030016, DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs&, com::Value* r) {
            const bool b = static_cast<S&>(d).EditCopy();
            if (r) *r = com::Value(b);
            return com::Error{};
          });
    prop(
        "MarginTop", 0x68030014, [](S& s) { return s.MarginTop(); },
        [](S& s, double v) { return s.SetMarginTop(v); });
    prop(
        "MarginBottom", 0x68030013, [](S& s) { return s.MarginBottom(); },
        [](S& s, double v) { return s.SetMarginBottom(v); });
    prop(
        "MarginLeft", 0x68030012, [](S& s) { return s.MarginLeft(); },
        [](S& s, double v) { return s.SetMarginLeft(v); });
    prop(
        "MarginRight", 0x68030011, [](S& s) { return s.MarginRight(); },
        [](S& s, double v) { return s.SetMarginRight(v); });
    prop(
        "ContentBorder", 0x68030010, [](S& s) { return s.ContentBorder(); },
        [](S& s, bool v) { return s.SetContentBorder(v); });
    prop(
        "Selectable", 0x6803000F, [](S& s) { return s.Selectable(); },
        [](S& s, bool v) { return s.SetSelectable(v); });
    prop(
        "HotTracking", 0x6803000E, [](S& s) { return s.HotTracking(); },
        [](S& s, bool v) { return s.SetHotTracking(v); });
    prop(
        "SelectedColumn", 0x6803000D, [](S& s) { return s.SelectedColumn(); },
        [](S& s, I32 v) { return s.SetSelectedColumn(v); });
    prop(
        "ChartTitle", 0x6803000C, [](S& s) { return s.ChartTitle(); },
        [](S& s, const std::string& v) { return s.SetChartTitle(v); });
    prop(
        "ChartSubTitle", 0x6803000B, [](S& s) { return s.ChartSubTitle(); },
        [](S& s, const std::string& v) { return s.SetChartSubTitle(v); });
    prop(
        "IntersectMajor", 0x6803000A, [](S& s) { return s.IntersectMajor(); },
        [](S& s, double v) { return s.SetIntersectMajor(v); });
    prop(
        "IntersectMinor", 0x68030009, [](S& s) { return s.IntersectMinor(); },
        [](S& s, double v) { return s.SetIntersectMinor(v); });
    prop(
        "DisplayYAxis", 0x68030008, [](S& s) { return s.DisplayYAxis(); },
        [](S& s, bool v) { return s.SetDisplayYAxis(v); });
    prop(
        "DisplayXAxis", 0x68030007, [](S& s) { return s.DisplayXAxis(); },
        [](S& s, bool v) { return s.SetDisplayXAxis(v); });
    prop(
        "MaxY", 0x68030006, [](S& s) { return s.MaxY(); },
        [](S& s, double v) { return s.SetMaxY(v); });
    prop(
        "SelectionInformation", 0x68030005, [](S& s) { return s.SelectionInformation(); },
        [](S& s, bool v) { return s.SetSelectionInformation(v); });
    prop(
        "AxisLabelY", 0x68030004, [](S& s) { return s.AxisLabelY(); },
        [](S& s, const std::string& v) { return s.SetAxisLabelY(v); });
    prop(
        "AxisLabelX", 0x68030003, [](S& s) { return s.AxisLabelX(); },
        [](S& s, const std::string& v) { return s.SetAxisLabelX(v); });
    // Colours travel as signed 32-bit numbers, so a system colour with the high bit set comes out
    // negative: 0x80000005 is -2147483643. The casts keep all the bits.
    prop(
        "BackColor", 0x68030002, [](S& s) { return static_cast<I32>(s.BackColor()); },
        [](S& s, I32 v) { return s.SetBackColor(static_cast<std::uint32_t>(v)); });
    prop(
        "ForeColor", 0x68030001, [](S& s) { return static_cast<I32>(s.ForeColor()); },
        [](S& s, I32 v) { return s.SetForeColor(static_cast<std::uint32_t>(v)); });
    prop(
        "ColorBars", 0x68030000, [](S& s) { return s.ColorBars(); },
        [](S& s, bool v) { return s.SetColorBars(v); });
    t.Add("Refresh", 0x6003002A, DispKind::kMethod,
          com::Method<S>([](S& s) { return s.Refresh(); }));
    t.Add("Clear", 0x6003002B, DispKind::kMethod, com::Method<S>([](S& s) { return s.Clear(); }));
    t.Add("DrawChart", 0x6003002C, DispKind::kMethod,
          com::Method<S>([](S& s) { return s.DrawChart(); }));
    t.Add("ShowLegend", 0x6003002D, DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs& a, com::Value* r) {
            long e = 0;
            // A missing or empty argument counts as false, which opens the legend.
            const bool hidden = a.empty() || a[0].IsEmpty() ? false : a[0].ToBool(&e);
            if (e) return com::MakeError(e, kSource);
            static_cast<S&>(d).ShowLegend(hidden);
            if (r) *r = com::Value();
            return com::Error{};
          });
    t.Add("DrawItem", 0x6003003A, DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs& a, com::Value*) {
            // The seventh argument is optional and is not passed on. The six numbers are all
            // converted before anything is drawn, so a bad one leaves the surface untouched.
            if (a.size() < 6 || a.size() > 7)
              return com::MakeError(com::kErrWrongArguments, kSource);
            long e = 0;
            I32 v[6];
            for (int i = 0; i < 6; ++i) {
              v[i] = a[i].ToLong(&e);
              if (e) return com::MakeError(e, kSource);
            }
            return static_cast<S&>(d).DrawItem(v[0], v[1], v[2], v[3], v[4], v[5]);
          });
    t.Add("GetYTopLegend", 0x6003003C, DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs& a, com::Value* r) {
            if (a.size() != 1) return com::MakeError(com::kErrWrongArguments, kSource);
            long e = 0;
            const I32 m = a[0].ToLong(&e);
            if (e) return com::MakeError(e, kSource);
            if (r) *r = com::Value(static_cast<S&>(d).GetYTopLegend(m));
            return com::Error{};
          });
    t.Add("ActiveTheme", 0x6803003D, DispKind::kGet,
          com::PropGet<S>([](S& s) { return s.ActiveTheme(); }));
    t.Add("ActiveTheme", 0x6803003D, DispKind::kLet,
          com::PropLet<S, I32>([](S& s, I32 v) { return s.SetActiveTheme(v); }, src));
    t.Add("DrawBackTheme", 0x60030061, DispKind::kMethod,
          com::Method<S>([](S& s) { s.DrawBackTheme(); }));
    t.Add("DrawIntersect", 0x60030062, DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs& a, com::Value*) {
            if (a.size() != 4) return com::MakeError(com::kErrWrongArguments, kSource);
            long e = 0;
            I32 v[4];
            for (int i = 0; i < 4; ++i) {
              v[i] = a[i].ToLong(&e);
              if (e) return com::MakeError(e, kSource);
            }
            static_cast<S&>(d).DrawIntersect(v[0], v[1], v[2], v[3]);
            return com::Error{};
          });
    t.Add("GetThemeLineColor", 0x60030063, DispKind::kMethod,
          [](com::Dispatch& d, com::DispArgs&, com::Value* r) {
            if (r) *r = com::Value(static_cast<S&>(d).GetThemeLineColor());
            return com::Error{};
          });
    // The events have numbers of their own, apart from the ids of the methods and properties.
    t.AddEvent("ItemClick", 1).AddEvent("MouseDown", 2).AddEvent("MouseUp", 3);
    return t;
  }();
  return table;
}

}  // namespace zv
