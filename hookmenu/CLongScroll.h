#pragma once
// Lets a 16-bit scroll bar stand for a 32-bit range: the bar is fixed at 0..32767 and shows
// Value as a proportional position; its arrow and page steps become SmallChange and
// LargeChange steps, a drag a proportional value. Max below Min is a range running the other
// way (the bar's minimum still stands for Min).

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

#include "platform/com/Value.h"

class QScrollBar;

namespace zv {

class CLongScroll {
 public:
  CLongScroll() = default;
  ~CLongScroll();
  CLongScroll(const CLongScroll&) = delete;
  CLongScroll& operator=(const CLongScroll&) = delete;

  // Null releases the client; an object that is no scroll bar gives 0x80040201.
  QObject* Client() const;
  com::Error SetClient(QObject* client);

  std::int32_t Min() const { return min_; }
  com::Error SetMin(std::int32_t value);
  std::int32_t Max() const { return max_; }
  com::Error SetMax(std::int32_t value);
  std::int32_t Value() const { return value_; }
  // Clamped into the range; Change is raised also when nothing changed. Needs a client.
  com::Error SetValue(std::int32_t value);
  std::int32_t SmallChange() const { return smallChange_; }
  void SetSmallChange(std::int32_t value) { smallChange_ = value; }
  std::int32_t LargeChange() const { return largeChange_; }
  void SetLargeChange(std::int32_t value) { largeChange_ = value; }

  std::function<void()> Change;

  // The bar's own events; ignored while the object writes the bar itself.
  void BarMoved();

 private:
  struct BarState {
    int value = 0, min = 0, max = 0, small = 0, large = 0;
  };
  bool ReadBar(BarState* state) const;
  int MapToBar(const BarState& bar) const;
  void WriteBar(int position);
  void Range(std::int32_t* lo, std::int32_t* hi) const;

  QPointer<QScrollBar> bar_;
  QMetaObject::Connection changed_;
  QMetaObject::Connection moved_;
  std::int32_t min_ = 0;
  std::int32_t max_ = 32767;
  std::int32_t value_ = 0;
  std::int32_t smallChange_ = 1;
  std::int32_t largeChange_ = 1;
  int barPosition_ = 0;
  bool updating_ = false;
};

}  // namespace zv
