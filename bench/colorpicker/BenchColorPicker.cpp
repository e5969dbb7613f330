// The colour picker's popup from the call to its first drawn page, a tab switch and a scroll
// step over 4000 colours, beside Qt's own colour dialog from construction to its first paint.
// Run under Xvfb (xvfb-run -a) for the figures of a real display; offscreen otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QWidget>

#include <chrono>
#include <vector>

#include "manager/colorpicker/PickerPopup.h"
#include "manager/colorpicker/cColorPicker.h"

namespace {

namespace cp = colorpicker;

void Cancel(cp::cColorPicker& picker) {
  if (picker.hPopup) picker.FinishPick(0, 0, -1);
}

void BM_ShowPickerToFirstPaint(benchmark::State& state) {
  QWidget owner;
  owner.show();
  cp::cColorPicker picker;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    double seconds = 0;
    picker.onShown = [&] {
      QApplication::processEvents();  // the first paint of the popup
      seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
      Cancel(picker);
    };
    picker.ShowPicker(&owner, 0, cp::KeepStartTab, 100, 100);
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_ShowPickerToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_QColorDialogToFirstPaint(benchmark::State& state) {
  QWidget owner;
  owner.show();
  for (auto _ : state) {
    QColorDialog dialog(Qt::red, &owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.show();
    QApplication::processEvents();
    dialog.hide();
  }
}
BENCHMARK(BM_QColorDialogToFirstPaint)->Unit(benchmark::kMillisecond);

// Runs the loop of `state` while a popup with 4000 colours is open.
template <typename Step>
void WhileOpen(benchmark::State& state, Step step) {
  QWidget owner;
  owner.show();
  cp::cColorPicker picker;
  std::vector<std::int32_t> colours(3952);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::int32_t>(i * 97);
  picker.SetCustomPalette({0, colours});
  picker.onShown = [&] {
    int i = 0;
    for (auto _ : state) {
      step(picker, i++);
      QApplication::processEvents();
    }
    Cancel(picker);
  };
  picker.ShowPicker(&owner, 0, cp::KeepStartTab, 100, 100);
}

void BM_PickerTabSwitch(benchmark::State& state) {
  WhileOpen(state, [](cp::cColorPicker& p, int i) {
    int tab = i % 2 ? 0 : 2;
    p.ShowTab(tab, false);
  });
}
BENCHMARK(BM_PickerTabSwitch)->Unit(benchmark::kMillisecond);

void BM_PickerScrollStep4000(benchmark::State& state) {
  WhileOpen(state, [](cp::cColorPicker& p, int i) { p.VScroll((i / 400) % 2 ? 0 : 1, 0); });
}
BENCHMARK(BM_PickerScrollStep4000)->Unit(benchmark::kMillisecond);

}  // namespace
