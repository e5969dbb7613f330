// One tick of the trace on a 2 000-pixel chart with a full ring (grid, 2 000 segments, a pen
// made and deleted for each), beside QPainter::drawPolyline of the same points on an image of
// the same size with a pen set for each segment.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <vector>

#include "manager/controls/zvTrace.h"

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 160;

double SampleOf(int i) {
  return 50 + 45 * ((i / 37) % 2) + (i % 13);
}

void BM_TraceTick(benchmark::State& state) {
  manager::zvTrace trace;
  trace.resize((kWidth * 15 + 1550) / 15, (kHeight * 15 + 300) / 15);
  trace.show();
  trace.SetMax(100);
  trace.SetValueWarning(75);
  trace.SetValueError(85);
  for (int i = 0; i < 2100; ++i) {
    trace.SetValue(SampleOf(i));
    trace.Tick();
  }
  int i = 0;
  for (auto _ : state) {
    trace.SetValue(SampleOf(i++));
    trace.Tick();
  }
  state.counters["width"] = trace.picTrace()->width();
}
BENCHMARK(BM_TraceTick)->Unit(benchmark::kMicrosecond);

void BM_QPainterPolylinePenPerSegment(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::vector<QPoint> points(kWidth + 1);
  std::vector<QColor> colours(kWidth + 1);
  for (int k = 0; k <= kWidth; ++k) {
    const double v = SampleOf(k);
    points[k] = QPoint(kWidth - k, static_cast<int>((1 - v / 100) * kHeight));
    colours[k] = v > 85 ? Qt::red : v > 75 ? Qt::yellow : Qt::green;
  }
  for (auto _ : state) {
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::black);
    p.setPen(QPen(QColor(0, 102, 0), 1));
    for (int x = 0; x <= kWidth; x += 12) p.drawLine(x, 0, x, kHeight);
    for (int y = kHeight; y >= 0; y -= 12) p.drawLine(0, y, kWidth, y);
    for (int k = 1; k <= kWidth; ++k) {
      p.setPen(QPen(colours[k], 1));
      p.drawPolyline(&points[k - 1], 2);
    }
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_QPainterPolylinePenPerSegment)->Unit(benchmark::kMicrosecond);

}  // namespace
