// One Value set of the updater's drawn bar (321 x 17, the window's theme), which redraws it
// whole, beside Qt's own progress bar set and repainted at the same size, offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProgressBar>

#include <cstdlib>

#include "updater/window/ProgressBar.h"

namespace {

class CountingUpdaterBar : public updalink::ProgressBar {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    updalink::ProgressBar::paintEvent(e);
  }
};

void BM_UpdaterBarValue(benchmark::State& state) {
  CountingUpdaterBar bar;
  bar.resize(321, 17);
  bar.InitProperties();
  bar.SetTheme(9);
  bar.SetTextStyle(2);
  bar.SetMax(1000);
  bar.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  int v = 0;
  for (auto _ : state) {
    bar.SetValue(v = (v + 7) % 1000);
    bar.repaint();
  }
  state.counters["paints"] = benchmark::Counter(bar.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdaterBarValue);

// Counts its paints, so that the figure is known to include one.
class CountingBar : public QProgressBar {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    QProgressBar::paintEvent(e);
  }
};

void BM_QProgressBarValue(benchmark::State& state) {
  CountingBar bar;
  bar.resize(321, 17);
  bar.setRange(0, 1000);
  bar.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  int v = 0;
  for (auto _ : state) {
    bar.setValue(v = (v + 7) % 1000);
    bar.repaint();
  }
  state.counters["paints"] = benchmark::Counter(bar.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QProgressBarValue);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
