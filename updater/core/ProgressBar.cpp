/*
 * Keeps a progress bar's value between its limits and rounds doubles to the 32-bit numbers it
 * takes.
 */
#include "updater/core/ProgressBar.h"

#include <cmath>
#include <limits>

namespace updater {

void ProgressBar::SetValue(std::int32_t newValue) {
  if (newValue > max_) newValue = max_;
  if (newValue < min_) newValue = min_;
  value_ = newValue;
}

void ProgressBar::SetMax(std::int32_t newValue) {
  if (newValue < 1) newValue = 1;
  // Max stays above Min: with Min 5, a new Max of 3 becomes 6.
  if (newValue <= min_) newValue = min_ + 1;
  max_ = newValue;
  if (value_ > max_) SetValue(max_);
}

void ProgressBar::SetMin(std::int32_t newValue) {
  if (newValue >= max_) newValue = max_ - 1;
  if (newValue < 0) newValue = 0;
  min_ = newValue;
  if (value_ < min_) SetValue(min_);
}

std::int32_t RoundToInt32(double value) {
  const double r = std::nearbyint(value);  // the default rounding mode: halves to even
  // The comparison is negated so that NaN, which fails it, gives the minimum instead of reaching
  // the cast.
  if (!(r > std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (!(r < std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

}  // namespace updater
