#pragma once
// The limits of the updater's progress bar: the rules by which Value, Max and Min are set. The
// window draws what these hold; the run and the download set them through here alone.

#include <cstdint>

namespace updater {

class ProgressBar {
 public:
  std::int32_t Value() const { return value_; }
  std::int32_t Max() const { return max_; }
  std::int32_t Min() const { return min_; }

  // Above Max gives Max, then below Min gives Min.
  void SetValue(std::int32_t newValue);
  // Below 1 gives 1, then at or below Min gives Min + 1; a Value above it moves down with it.
  void SetMax(std::int32_t newValue);
  // At or above Max gives Max - 1, then below 0 gives 0; a Value below it moves up with it.
  void SetMin(std::int32_t newValue);

 private:
  std::int32_t value_ = 0;
  std::int32_t max_ = 0;
  std::int32_t min_ = 0;
};

// A double rounded to the nearest whole number, halves to the even one, kept in 32 bits.
std::int32_t RoundToInt32(double value);

}  // namespace updater
