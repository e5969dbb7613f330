// Sorting a report list of 10 000 rows by a date, an IP-address and a number column (keys
// written in, sorted, texts put back, columns sized), beside QTreeWidget::sortItems on the
// same rows and column.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include <cstdio>
#include <memory>
#include <random>

#include "manager/shell/m_ListView.h"

namespace {

// Times two ways of sorting one column of the same generated list. Each bench gets its own list
// from MakeList, whose fixed seed gives both the same rows, and sorts it again and again in place.
constexpr int kRows = 10000;

std::unique_ptr<QTreeWidget> MakeList() {
  auto tree = std::make_unique<QTreeWidget>();
  tree->setColumnCount(4);
  tree->setHeaderLabels({"Name", "Last update", "TCP/IP Address", "Total memory"});
  std::mt19937 rng(7);
  auto r = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
  QList<QTreeWidgetItem*> items;
  char date[40];
  char ip[20];
  for (int i = 0; i < kRows; ++i) {
    // Days stop at 28, so every month is valid: for example 3/14/2011 7:05:09 PM.
    std::snprintf(date, sizeof date, "%u/%u/%u %u:%02u:%02u PM", 1 + r(12), 1 + r(28), 2000 + r(25),
                  1 + r(12), r(60), r(60));
    std::snprintf(ip, sizeof ip, "10.%u.%u.%u", r(256), r(256), r(256));
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString("pc-%1").arg(i));
    item->setText(1, date);
    item->setText(2, ip);
    // The cast makes the product 64 bits wide; it can reach about 275 billion.
    item->setText(3, QString::number(static_cast<qulonglong>(rng()) * (1 + r(64))));
    items << item;
  }
  // The tree takes ownership of the items.
  tree->addTopLevelItems(items);
  return tree;
}

void BM_SortListView(benchmark::State& state) {
  auto tree = MakeList();
  // Works on the tree by reference, so tree must outlive it.
  manager::TreeWidgetList list(*tree);
  const int column = static_cast<int>(state.range(0));
  for (auto _ : state) manager::SortListView(list, column, "");
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortListView)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->ArgName("column")
    ->Unit(benchmark::kMillisecond);

void BM_QTreeWidgetSortItems(benchmark::State& state) {
  auto tree = MakeList();
  const int column = static_cast<int>(state.range(0));
  Qt::SortOrder order = Qt::AscendingOrder;
  for (auto _ : state) {
    order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    tree->sortItems(column, order);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_QTreeWidgetSortItems)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->ArgName("column")
    ->Unit(benchmark::kMillisecond);

}  // namespace
