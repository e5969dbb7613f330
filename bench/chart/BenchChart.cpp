// Whole drawings of the animated bar chart at 560 x 355 (20 and 50 items, legend open, the
// Persian Gulf and Sky themes) and the manager's refresh, beside a Qt Charts bar chart of the
// same data rendered into an image of the same size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QValueAxis>

#include <string>

#include "uicontrols/AnimatedChart.h"

namespace {

double ValueOf(int i) {
  return 100 + (i * 7919) % 4900;
}

struct Chart {
  Chart(int items, int theme, bool legend) {
    form.resize(560, 355);
    chart = new zv::AnimatedChart(&form);
    chart->InitProperties();
    chart->FrameDelayMs = 0;
    ctlhost::SetTwipsGeometry(chart, {0, 0, 8400, 5325});
    form.show();
    chart->StartTick();
    // Fixed values the chart always takes; a failed drawing is reported by the loops.
    (void)chart->SetSelectable(true);
    (void)chart->SetActiveTheme(theme);
    Fill(items);
    if (legend) chart->CommandViewLegend();
  }
  void Fill(int items) {
    for (int i = 0; i < items; ++i) {
      const std::string n = std::to_string(i + 1);
      chart->AddItem({n, "Operating system " + n, "OS" + n, ValueOf(i)});
    }
  }
  QWidget form;
  zv::AnimatedChart* chart;
};

void BM_DrawChart(benchmark::State& state) {
  Chart c(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
  (void)c.chart->SetSelectedColumn(3);
  for (auto _ : state) {
    if (c.chart->DrawChart()) state.SkipWithError("drawing failed");
    benchmark::DoNotOptimize(c.chart->BackImage().constBits());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawChart)->ArgsProduct({{20, 50}, {0, 1}})->Unit(benchmark::kMicrosecond);

// IntersectMajor, Clear, 20 items, MaxY: three drawings, as the manager does it.
void BM_ManagerRefresh(benchmark::State& state) {
  Chart c(0, zv::AnimatedChart::ThemeSky, false);
  for (auto _ : state) {
    (void)c.chart->SetIntersectMajor(1000);
    (void)c.chart->Clear();
    c.Fill(20);
    (void)c.chart->SetMaxY(5000);
    benchmark::DoNotOptimize(c.chart->BackImage().constBits());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ManagerRefresh)->Unit(benchmark::kMicrosecond);

// A Qt Charts bar chart of the control's size: a title, names turned upright, a value axis.
struct PeerChart {
  PeerChart() {
    chart->addSeries(series);
    chart->setTitle("Operating systems");
    chart->setAnimationOptions(QChart::NoAnimation);
    x->setLabelsAngle(270);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    view.resize(560, 355);
  }
  // Bars and names for `items` values, then the range of the value axis.
  QBarSet* Fill(int items) {
    auto* set = new QBarSet("Units");
    QStringList categories;
    for (int i = 0; i < items; ++i) {
      *set << ValueOf(i);
      categories << QString("OS%1").arg(i + 1);
    }
    series->append(set);
    x->append(categories);
    y->setRange(0, 5000);
    return set;
  }
  void Render() {
    QPainter painter(&target);
    view.render(&painter);
    benchmark::DoNotOptimize(target.constBits());
  }

  QBarSeries* series = new QBarSeries;
  QChart* chart = new QChart;
  QBarCategoryAxis* x = new QBarCategoryAxis;
  QValueAxis* y = new QValueAxis;
  QChartView view{chart};
  QImage target{560, 355, QImage::Format_RGB32};
};

void BM_QtChartsBarRender(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  PeerChart peer;
  QBarSet* set = peer.Fill(items);
  peer.y->setTickCount(11);
  peer.view.show();
  for (auto _ : state) {
    // A changed value makes the scene lay out and paint again, as a redraw of the control.
    set->replace(0, ValueOf(static_cast<int>(state.iterations()) % items));
    peer.Render();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QtChartsBarRender)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond);

// The peer doing the manager's refresh: the tick spacing, the bars removed, 20 bars and their
// names added, the value range set, then one render.
void BM_QtChartsRefresh(benchmark::State& state) {
  PeerChart peer;
  peer.view.show();
  for (auto _ : state) {
    peer.y->setTickType(QValueAxis::TicksDynamic);
    peer.y->setTickInterval(1000);
    peer.series->clear();
    peer.x->clear();
    peer.Fill(20);
    peer.Render();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QtChartsRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's notices for every new legend entry would time the terminal.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
