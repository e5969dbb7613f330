/*
 * Keeps a 32-bit value and a Qt scroll bar in step in both directions. SetValue clamps a value,
 * maps it to a bar position and writes the bar; SetMin and SetMax go through it when the value has
 * to move. BarMoved goes the other way, turning the bar's movement into a value. Both paths end in
 * WriteBar, which records the position the next movement is measured from, and then raise Change.
 */
#include "hookmenu/CLongScroll.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zv {

namespace {

constexpr const char* kSource = "CLongScroll";
constexpr long kNotAScrollBar = static_cast<long>(0x80040201u);
constexpr long kNoObject = com::kErrObjectNotSet;

int RoundEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

CLongScroll::~CLongScroll() {
  // Letting go of the client cannot fail.
  (void)SetClient(nullptr);
}

QObject* CLongScroll::Client() const {
  return bar_.data();
}

com::Error CLongScroll::SetClient(QObject* client) {
  QScrollBar* bar = client ? qobject_cast<QScrollBar*>(client) : nullptr;
  if (client && !bar)
    return com::MakeError(kNotAScrollBar, kSource, "Client object must be a scrollbar.");
  // The handlers capture this, so they are cut before the bar is replaced or the object goes away.
  // A refused client has already returned, leaving the old one attached.
  QObject::disconnect(changed_);
  QObject::disconnect(moved_);
  bar_ = bar;
  if (!bar) return {};
  bar->setMinimum(0);
  bar->setMaximum(32767);
  bar->setSingleStep(1);
  bar->setPageStep(10);
  WriteBar(0);
  changed_ = QObject::connect(bar, &QScrollBar::valueChanged, [this](int) { BarMoved(); });
  moved_ = QObject::connect(bar, &QScrollBar::sliderMoved, [this](int) { BarMoved(); });
  return {};
}

bool CLongScroll::ReadBar(BarState* s) const {
  if (!bar_) return false;
  s->value = bar_->value();
  s->min = bar_->minimum();
  s->max = bar_->maximum();
  s->small = bar_->singleStep();
  s->large = bar_->pageStep();
  return true;
}

void CLongScroll::Range(std::int32_t* lo, std::int32_t* hi) const {
  *lo = std::min(min_, max_);
  *hi = std::max(min_, max_);
}

int CLongScroll::MapToBar(const BarState& bar) const {
  std::int32_t lo, hi;
  Range(&lo, &hi);
  // Doubles keep the width of a full 32-bit range from overflowing. With 0..100000 and a value of
  // 25000, x is 0.25 and the bar goes to 8192.
  const double c = std::abs(static_cast<double>(max_) - min_);
  const double d = std::abs(static_cast<double>(bar.max) - bar.min);
  const double x = c == 0 ? 0 : std::abs(static_cast<double>(value_) - lo) / c;
  return RoundEven(min_ <= max_ ? bar.min + x * d : bar.max - x * d);
}

// A value of 10 in 0..1000000 maps to 0 but is shown at 1, since a bar already at its minimum
// could not be moved down to reach Min.
void CLongScroll::WriteBar(int position) {
  if (!bar_) return;
  // The ends stand for the ends only.
  if (position == bar_->minimum() && min_ < value_) position = bar_->minimum() + 1;
  if (position == bar_->maximum() && value_ < max_) position = bar_->maximum() - 1;
  // setValue emits valueChanged before it returns; the flag makes BarMoved ignore that echo.
  updating_ = true;
  bar_->setValue(position);
  updating_ = false;
  barPosition_ = position;
}

com::Error CLongScroll::SetValue(std::int32_t v) {
  BarState bar;
  if (!ReadBar(&bar)) return com::MakeError(kNoObject, kSource);
  std::int32_t lo, hi;
  Range(&lo, &hi);
  value_ = std::clamp(v, lo, hi);
  WriteBar(MapToBar(bar));
  if (Change) Change();
  return {};
}

com::Error CLongScroll::SetMin(std::int32_t m) {
  // Stored first, so without a client the new bound stays even when SetValue returns an error.
  min_ = m;
  if (min_ < max_) return value_ < min_ ? SetValue(min_) : com::Error{};
  if (min_ == max_) return value_ != min_ ? SetValue(min_) : com::Error{};
  // A Min above Max: the range runs downwards and Value is kept between the two.
  return value_ > min_ || value_ < max_ ? SetValue(value_) : com::Error{};
}

com::Error CLongScroll::SetMax(std::int32_t M) {
  max_ = M;
  if (min_ < max_) return value_ > max_ ? SetValue(max_) : com::Error{};
  if (min_ == max_) return value_ != max_ ? SetValue(max_) : com::Error{};
  return value_ > min_ ? SetValue(min_) : com::Error{};
}

void CLongScroll::BarMoved() {
  if (updating_) return;
  BarState bar;
  if (!ReadBar(&bar)) return;
  int delta = bar.value - barPosition_;
  if (max_ < min_) delta = -delta;
  std::int32_t lo, hi;
  Range(&lo, &hi);
  const int sign = delta < 0 ? -1 : 1;
  int position = 0;
  // A move of exactly one bar step counts as an arrow or page step. With 0..100000, SmallChange
  // 500 and Value 1000, the bar goes from 328 to 329, Value becomes 1500 and the bar is put at
  // 492.
  if (delta != 0 && (std::abs(delta) == bar.large || std::abs(delta) == bar.small)) {
    const std::int64_t step = std::abs(delta) == bar.large ? largeChange_ : smallChange_;
    const std::int64_t next = static_cast<std::int64_t>(value_) + sign * step;
    value_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(next, lo, hi));
    position = MapToBar(bar);
  } else {
    const double d = std::abs(static_cast<double>(bar.max) - bar.min);
    const double e = d == 0 ? 0 : std::abs(static_cast<double>(bar.value) - bar.min) / d;
    value_ =
        static_cast<std::int32_t>(std::nearbyint(min_ + e * (static_cast<double>(max_) - min_)));
    position = bar.value;
  }
  WriteBar(position);
  if (Change) Change();
}

}  // namespace zv
