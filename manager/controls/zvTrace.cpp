/*
 * Draws a measured value as a line chart that moves left one pixel per timer tick. SetValue only
 * stores the reading and updates the labels; Tick has DrawTrace copy the stored value into the
 * ring and repaint, so several readings between two ticks leave one sample and a tick without a
 * new reading repeats the last. writePos_ marks the newest sample and ticks_ limits how far back
 * the line goes. A resize places the children in twips and leaves an empty grid until the next
 * tick. The timer is created stopped, so the host has to call Running(true).
 */
#include "manager/controls/zvTrace.h"

#include <QLabel>
#include <QTimer>

#include <cfenv>
#include <cmath>
#include <limits>

#include "common/strings/StringTables.h"
#include "common/text/VbFormat.h"
#include "platform/gdi/System.h"

namespace manager {

namespace {

constexpr gdi::ColorRef kBlack = 0;
constexpr gdi::ColorRef kGrid = gdi::Rgb(0, 102, 0);
constexpr gdi::ColorRef kGreen = gdi::Rgb(0, 255, 0);
constexpr gdi::ColorRef kYellow = gdi::Rgb(255, 255, 0);
constexpr gdi::ColorRef kRed = gdi::Rgb(255, 0, 0);
// Pixels between grid lines; gridPhase_ runs from 0 to 11 and wraps at this step.
constexpr int kGridStep = 12;
constexpr int kStatusHeight = 300;  // twips

QColor ColorOf(gdi::ColorRef c) {
  return QColor(gdi::RValue(c), gdi::GValue(c), gdi::BValue(c));
}

// The nearest whole number, halves to even, when it fits a 32-bit integer.
bool RoundToInt32(double v, int* out) {
  // NaN and infinity fail here, and the range is tested on the double, because casting a value
  // that does not fit an int is undefined.
  if (!std::isfinite(v)) return false;
  const double r = std::nearbyint(v);
  if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
    return false;
  *out = static_cast<int>(r);
  return true;
}

QLabel* MakeLabel(QWidget* parent, double points, bool bold, Qt::Alignment align,
                  const ctlhost::TwipsRect& place) {
  auto* label = new QLabel(parent);
  QFont font("Arial");
  gdi::SetScreenPoints(font, points);  // pixels of 96 dpi, as the twips of the place
  font.setBold(bold);
  label->setFont(font);
  label->setAlignment(align);
  // Without this the palette's black would not be painted behind the text.
  label->setAutoFillBackground(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, ColorOf(kYellow));
  label->setPalette(pal);
  ctlhost::SetTwipsGeometry(label, place);
  return label;
}

void SetTextColor(QLabel* label, gdi::ColorRef c) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, ColorOf(c));
  label->setPalette(pal);
}

}  // namespace

// The chart area: a drawn surface that gets the empty grid whenever its image follows a new size.
class zvTrace::Area : public ctlhost::DrawnControl {
 public:
  Area(zvTrace* owner) : ctlhost::DrawnControl(owner), owner_(owner) { SetSurfaceColor(kBlack); }

 protected:
  void OnResized() override { owner_->DrawEmptyGrid(); }

 private:
  zvTrace* owner_;
};

zvTrace::zvTrace(QWidget* parent) : ctlhost::DrawnControl(parent) {
  SetSurfaceColor(kBlack);
  Cls();
  picTrace_ = new Area(this);
  label1_[0] = MakeLabel(this, 8.25, false, Qt::AlignRight | Qt::AlignTop, {0, 0, 495, 255});
  label1_[0]->setText("0");
  label1_[1] = MakeLabel(this, 8.25, false, Qt::AlignRight | Qt::AlignTop, {0, 0, 495, 255});
  label1_[2] = MakeLabel(this, 14.25, true, Qt::AlignHCenter | Qt::AlignTop, {0, 120, 855, 495});
  SetTextColor(label1_[2], gdi::Rgb(0, 192, 0));
  label1_[3] = MakeLabel(this, 8.25, false, Qt::AlignHCenter | Qt::AlignTop, {0, 600, 855, 255});
  picStatus_ = new QWidget(this);
  picStatus_->setAutoFillBackground(true);
  // Cells 0 and 2 are captions; 1 and 3 hold the highest and lowest value, filled by SetValue.
  const int statusLeft[4] = {0, 600, 1920, 2520};
  const int statusWidth[4] = {735, 1095, 735, 1095};
  for (int i = 0; i < 4; ++i) {
    lblStatus_[i] = new QLabel(picStatus_);
    ctlhost::SetTwipsGeometry(lblStatus_[i], {statusLeft[i], 30, statusWidth[i], 240});
  }
  lblStatus_[0]->setText("Max:");
  lblStatus_[2]->setText("Min:");
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  ring_.fill(0);
  // DrawTrace advances before it stores, so the first sample lands in slot 2.
  writePos_ = 1;
  resize(3585 / 15, 2760 / 15);
  // Qt holds back the resize event of a hidden widget until it is shown, so the children are
  // placed by a direct call.
  OnResized();
}

zvTrace::~zvTrace() = default;

std::string zvTrace::NumberText(double v) const {
  return text::NumberText(v, strings::CurrentLocale(strings::kManager));
}

// Reverses NumberText: with a comma as separator, "3,5" becomes "3.5" before Val reads it.
double zvTrace::TextNumber(const QString& label) const {
  const std::string s = label.toStdString();
  const std::string_view sep = text::DecimalSeparator(strings::CurrentLocale(strings::kManager));
  if (sep.empty() || sep == ".") return text::Val(s);
  std::string dotted;
  dotted.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, sep.size(), sep) == 0) {
      dotted.push_back('.');
      i += sep.size();
    } else {
      dotted.push_back(s[i++]);
    }
  }
  return text::Val(dotted);
}

void zvTrace::SetValue(double value) {
  value_ = value;
  // The extremes ignore readings until four ticks have passed. The labels are their only store: a
  // first counted reading of 5 fills both, then 8 raises the highest and leaves the lowest at 5.
  if (ticks_ > 3) {
    const QString t = QString::fromStdString(NumberText(value));
    if (lblStatus_[1]->text().isEmpty()) lblStatus_[1]->setText(t);
    if (lblStatus_[3]->text().isEmpty()) lblStatus_[3]->setText(t);
    if (TextNumber(lblStatus_[1]->text()) < value) lblStatus_[1]->setText(t);
    if (TextNumber(lblStatus_[3]->text()) > value) lblStatus_[3]->setText(t);
  }
  SetTextColor(label1_[2], textValueColor_);
  label1_[2]->setText(QString::fromStdString(NumberText(value)));
}

// Stopping keeps the samples, so a restart continues the line with no gap for the pause.
void zvTrace::Running(bool on) {
  if (on)
    timer_->start();
  else
    timer_->stop();
}

bool zvTrace::IsRunning() const {
  return timer_->isActive();
}

void zvTrace::SetScaleLabels() {
  label1_[0]->setText(QString::fromStdString("0 " + valueType_));
  label1_[1]->setText(QString::fromStdString(NumberText(max_) + " " + valueType_));
}

void zvTrace::SetMax(std::int32_t max) {
  max_ = max;
  SetScaleLabels();
}

void zvTrace::SetValueType(const std::string& unit) {
  valueType_ = unit;
  SetScaleLabels();
  label1_[3]->setText(QString::fromStdString(unit));
}

// The last reading, the unit, the thresholds and the timer are kept: a running chart starts again
// with the old reading as its first sample. The unit label stays blank until SetValueType.
void zvTrace::Clear() {
  ring_.fill(0);
  writePos_ = 1;
  label1_[2]->clear();
  label1_[3]->clear();
  lblStatus_[1]->clear();
  lblStatus_[3]->clear();
  SetMax(0);
  ticks_ = 0;
  DrawEmptyGrid();
}

void zvTrace::Tick() {
  DrawTrace(picTrace_->hDC(), 0, 0, picTrace_->width(), picTrace_->height(), true);
  picTrace_->update();
}

// With a warning of 70 and an error of 90, high values are bad: 95 is red, 80 yellow, 70 still
// green. Equal thresholds give green.
gdi::ColorRef zvTrace::SampleColor(double v, double w, double e) {
  if (e > 0 && e > w) {
    if (v > e) return kRed;
    if (v > w) return kYellow;
    return kGreen;
  }
  // An error below the warning turns the test round: with 20 and 10, 5 is red, 15 yellow and 30
  // green.
  if (w > 0 && w > e) {
    if (v < e) return kRed;
    if (v < w) return kYellow;
    return kGreen;
  }
  return kGreen;
}

// Zero falls on bottom and the scale itself on top. From 0 to 90 at scale 100, 25 gives 67.5 and
// so row 68, while 75 gives 22.5 and so row 22. Values outside the scale are not clipped.
bool zvTrace::SampleY(double v, double scale, int top, int bottom, int* y) {
  // nearbyint follows the rounding mode; make sure it is to-nearest-even.
  const int mode = std::fegetround();
  if (mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  const bool ok = RoundToInt32(top + (1 - v / scale) * (bottom - top), y);
  if (mode != FE_TONEAREST) std::fesetround(mode);
  return ok;
}

double zvTrace::SampleAt(int k) const {
  // The remainder of a negative number is negative, hence the second step: writePos_ 1 and k 3
  // give -2, then slot 2046.
  return ring_[((writePos_ - k) % kRingSize + kRingSize) % kRingSize];
}

void zvTrace::DrawGrid(gdi::HDC dc, int left, int top, int right, int bottom) {
  const gdi::HBRUSH back = gdi::CreateSolidBrush(kBlack);
  gdi::FillRect(dc, {left, top, right, bottom}, back);
  gdi::DeleteObject(back);
  const gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, kGrid);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, pen);
  // Starting gridPhase_ pixels before the edge moves the lines left with the trace: phase 5 puts
  // them at -5, 7, 19.
  for (int x = left - gridPhase_; x <= right; x += kGridStep) {
    gdi::MoveToEx(dc, x, top);
    gdi::LineTo(dc, x, bottom);
  }
  for (int y = bottom; y >= top; y -= kGridStep) {
    gdi::MoveToEx(dc, left, y);
    gdi::LineTo(dc, right, y);
  }
  // The old pen goes back first, as a pen still selected into a dc must not be deleted.
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(pen);
}

void zvTrace::DrawTrace(gdi::HDC dc, int left, int top, int right, int bottom, bool scroll) {
  writePos_ = writePos_ == kRingSize - 1 ? 0 : writePos_ + 1;
  ring_[writePos_] = value_;
  ++ticks_;
  if (scroll) {
    ++gridPhase_;
    if (gridPhase_ % kGridStep == 0) gridPhase_ = 0;
  }
  int scaleInt = 0;
  double scale = 100;
  // A maximum of 0 means none was set, and the scale stays 100.
  if (RoundToInt32(max_, &scaleInt) && scaleInt != 0) scale = scaleInt;
  int raised = 0;
  // A reading beyond a 32-bit integer leaves the scale as it was.
  if (scale < value_ && RoundToInt32(value_, &raised)) {
    // A reading of 250.6 raises the scale to 251 and renews its label. The ring holds raw values,
    // so older samples are redrawn to the new scale; it does not shrink again when readings fall.
    SetMax(raised);
    scale = raised;
  }
  DrawGrid(dc, left, top, right, bottom);

  // One segment per pixel of width at most. After the first tick the single segment ends at the
  // zero in the slot before it, so the line rises from the bottom.
  const int n = std::min(ticks_, right - left);
  int y = 0;
  if (SampleY(ring_[writePos_], scale, top, bottom, &y)) gdi::MoveToEx(dc, right, y);
  for (int k = 1; k <= n; ++k) {
    const double v = SampleAt(k);
    const gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, SampleColor(v, warning_, error_));
    const gdi::HGDIOBJ old = gdi::SelectObject(dc, pen);
    // Each segment runs from the newer sample to the older and takes the older one's colour. A
    // sample with no valid row is skipped, and the next segment bridges it.
    if (SampleY(v, scale, top, bottom, &y)) gdi::LineTo(dc, right - k, y);
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(pen);
  }
}

void zvTrace::DrawEmptyGrid() {
  // The layout can be asked for before the constructor has made the chart.
  if (picTrace_ == nullptr) return;
  DrawGrid(picTrace_->hDC(), 0, 0, picTrace_->width(), picTrace_->height());
  picTrace_->update();
}

void zvTrace::DrawRules() {
  Cls();
  const gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, kYellow);
  const gdi::HGDIOBJ old = gdi::SelectObject(hDC(), pen);
  const int h = height() + 1;  // the rules reach the bottom edge itself
  gdi::MoveToEx(hDC(), 585 / 15, 0);
  gdi::LineTo(hDC(), 585 / 15, h);
  gdi::MoveToEx(hDC(), line2X_ / 15, 0);
  gdi::LineTo(hDC(), line2X_ / 15, h);
  gdi::SelectObject(hDC(), old);
  gdi::DeleteObject(pen);
  update();
}

void zvTrace::OnResized() {
  if (picTrace_ == nullptr) return;
  const int w = WidthTwips();
  const int h = HeightTwips();
  // Each step on its own: one that cannot be done (a negative size) leaves the others.
  if (w - 1550 >= 0 && h - kStatusHeight >= 0)
    ctlhost::SetTwipsGeometry(picTrace_, {600, 0, w - 1550, h - kStatusHeight});
  ctlhost::SetTwipsGeometry(picStatus_, {0, h - kStatusHeight, w, kStatusHeight});
  const auto l0 = ctlhost::TwipsGeometry(label1_[0]);
  ctlhost::SetTwipsGeometry(label1_[0], {0, h - l0.height - kStatusHeight, l0.width, l0.height});
  for (int i : {2, 3}) {
    const auto g = ctlhost::TwipsGeometry(label1_[i]);
    ctlhost::SetTwipsGeometry(label1_[i], {w - g.width, g.top, g.width, g.height});
  }
  // The chart starts at 600 and is w - 1550 wide, so this rule stands at its right edge: 600 + w -
  // 1550 = w - 950.
  line2X_ = w - 950;
  DrawRules();
  // A chart whose size did not change gets no resize event of its own, so the grid is drawn here
  // as well.
  DrawEmptyGrid();
}

}  // namespace manager
