#pragma once
// The trace: one measured quantity as a scrolling line chart. A one-second timer stores what
// Value holds as the next sample and redraws the whole chart (grid scrolled one pixel, newest
// sample at the right edge, each segment green, yellow or red by two thresholds); labels show
// the scale, the current value with its unit and the highest and lowest values seen. Nothing
// is saved: the host sets it up at run time.

#include <QVariant>

#include <array>
#include <cstdint>
#include <string>

#include "platform/ctlhost/DrawnControl.h"

class QLabel;
class QTimer;

namespace manager {

class zvTrace : public ctlhost::DrawnControl {
 public:
  static constexpr int kRingSize = 2048;

  explicit zvTrace(QWidget* parent = nullptr);
  ~zvTrace() override;

  double Value() const { return value_; }
  void SetValue(double value);
  void Running(bool on);
  bool IsRunning() const;
  std::int32_t Max() const { return static_cast<std::int32_t>(max_); }
  void SetMax(std::int32_t max);
  const std::string& ValueType() const { return valueType_; }
  void SetValueType(const std::string& unit);
  void Clear();
  const QVariant& CustomAttribute() const { return customAttribute_; }
  void SetCustomAttribute(const QVariant& v) { customAttribute_ = v; }
  std::uint32_t TextValueColor() const { return textValueColor_; }
  void SetTextValueColor(std::uint32_t color) { textValueColor_ = color; }
  std::int32_t ValueWarning() const { return static_cast<std::int32_t>(warning_); }
  void SetValueWarning(std::int32_t v) { warning_ = v; }
  std::int32_t ValueError() const { return static_cast<std::int32_t>(error_); }
  void SetValueError(std::int32_t v) { error_ = v; }

  // What one timer tick does; tests call it instead of waiting.
  void Tick();

  // The segment colour of a sample under the two thresholds.
  static gdi::ColorRef SampleColor(double v, double warning, double error);
  // The row of a sample in an area from top to bottom at the given scale (halves to even);
  // false when it does not fit a 32-bit integer.
  static bool SampleY(double v, double scale, int top, int bottom, int* y);

  // For tests and hosts: the chart area and the labels.
  ctlhost::DrawnControl* picTrace() const { return picTrace_; }
  QLabel* Label1(int i) const { return label1_[i]; }
  QLabel* lblStatus(int i) const { return lblStatus_[i]; }
  QWidget* picStatus() const { return picStatus_; }
  int TickCount() const { return ticks_; }
  // The sample k ticks older than the newest; the walk back wraps round the ring however far.
  double SampleAt(int k) const;
  int GridPhase() const { return gridPhase_; }

 protected:
  void OnResized() override;

 private:
  class Area;
  void DrawTrace(gdi::HDC dc, int left, int top, int right, int bottom, bool scroll);
  void DrawGrid(gdi::HDC dc, int left, int top, int right, int bottom);
  void DrawEmptyGrid();
  void DrawRules();
  void SetScaleLabels();
  std::string NumberText(double v) const;
  double TextNumber(const QString& text) const;

  std::array<double, kRingSize> ring_{};
  int writePos_ = 1;
  int ticks_ = 0;
  double max_ = 0;
  double value_ = 0;
  double warning_ = 0;
  double error_ = 0;
  int gridPhase_ = 0;
  std::string valueType_;
  QVariant customAttribute_;
  std::uint32_t textValueColor_ = 0;

  ctlhost::DrawnControl* picTrace_ = nullptr;
  QLabel* label1_[4] = {};
  QWidget* picStatus_ = nullptr;
  QLabel* lblStatus_[4] = {};
  QTimer* timer_ = nullptr;
  int line2X_ = 0;  // twips
};

}  // namespace manager
