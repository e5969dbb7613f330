// The drawn list with 10,000 items: sorting, a search that finds nothing and wheel steps with
// their redraw, beside a QListWidget of the same items doing the same.
#include <benchmark/benchmark.h>

#include <QListWidget>
#include <QScrollBar>

#include <string>

#include "hookmenu/ctxCoolList.h"
#include "platform/winmsg/WinMsg.h"

namespace {

constexpr int kItems = 10000;

std::string Text(int i) {
  return "item " + std::to_string((i * 7919) % kItems);
}

void Fill(zv::ctxCoolList& list) {
  list.resize(240, 300);
  list.show();
  // The bench's own rows and indexes, always in range; a miss is what is measured.
  for (int i = 0; i < kItems; ++i) (void)list.AddItem(Text(i));
}

void Fill(QListWidget& list) {
  list.resize(240, 300);
  list.show();
  for (int i = 0; i < kItems; ++i) list.addItem(QString::fromStdString(Text(i)));
}

void BM_CoolListOrder(benchmark::State& state) {
  zv::ctxCoolList list;
  Fill(list);
  int n = 0;
  for (auto _ : state) {
    list.SetOrderType(n++ % 2);
    list.Order();
  }
}
BENCHMARK(BM_CoolListOrder)->Unit(benchmark::kMillisecond);

void BM_QListWidgetSort(benchmark::State& state) {
  QListWidget list;
  Fill(list);
  int n = 0;
  for (auto _ : state) list.sortItems(n++ % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
}
BENCHMARK(BM_QListWidgetSort)->Unit(benchmark::kMillisecond);

void BM_CoolListFindMissing(benchmark::State& state) {
  zv::ctxCoolList list;
  Fill(list);
  std::int32_t at = 0;
  for (auto _ : state) {
    (void)list.FindFirst("missing", 0, false, &at);
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_CoolListFindMissing)->Unit(benchmark::kMicrosecond);

void BM_QListWidgetFindMissing(benchmark::State& state) {
  QListWidget list;
  Fill(list);
  for (auto _ : state) benchmark::DoNotOptimize(list.findItems("missing", Qt::MatchContains));
}
BENCHMARK(BM_QListWidgetFindMissing)->Unit(benchmark::kMicrosecond);

// 1000 wheel steps down from the top, each redrawing and painting.
void BM_CoolListWheel1000(benchmark::State& state) {
  zv::ctxCoolList list;
  Fill(list);
  const winmsg::HWND hwnd = winmsg::BindWidget(&list, "ctxCoolList");
  for (auto _ : state) {
    (void)list.SetListIndex(0);
    for (int i = 0; i < 1000; ++i) {
      winmsg::SendMessage(hwnd, winmsg::kWmMouseWheel, static_cast<winmsg::WPARAM>(0xFF88) << 16,
                          0);
      list.repaint();
    }
  }
}
BENCHMARK(BM_CoolListWheel1000)->Unit(benchmark::kMillisecond);

void BM_QListWidgetScroll1000(benchmark::State& state) {
  QListWidget list;
  Fill(list);
  for (auto _ : state) {
    list.setCurrentRow(0);
    for (int i = 0; i < 1000; ++i) {
      list.setCurrentRow(std::min(list.currentRow() + 5, kItems - 1));
      list.viewport()->repaint();
    }
  }
}
BENCHMARK(BM_QListWidgetScroll1000)->Unit(benchmark::kMillisecond);

}  // namespace
