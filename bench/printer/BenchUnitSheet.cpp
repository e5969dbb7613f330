// The unit sheet of 500 rows printed to a PDF file, beside the same sheet drawn by reportlab
// in the same run. Both sides time only drawing and writing (the peer's interpreter start-up
// is left out), so the figures compare the printouts themselves.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/printer/UnitSheet.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRows = 500;

// The static local makes the directory on the first call only; later calls, main's final removal
// among them, get the same path. The process id in the name keeps runs at the same time apart.
fs::path OutDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("lt-bench-sheet-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void BM_UnitSheetPdf(benchmark::State& state) {
  // The last argument 1 replaces a value inherited from the environment, and the call comes before
  // the first printer is made.
  setenv("ZENVOLTA_PRINTER_PDF_DIR", OutDir().c_str(), 1);
  std::vector<printer::SheetRow> rows;
  for (int i = 1; i <= kRows; ++i) {
    rows.push_back({"Label " + std::to_string(i) + " ", "Value of row " + std::to_string(i)});
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    printer::QtPrinter p;
    if (printer::PrintUnitSheet(p, "PC Information", "Report from Zenvolta Lumitax v. 3.0", rows) !=
        0) {
      state.SkipWithError("printing failed");
      break;
    }
    // The clock is read before the file is removed, so the clean-up stays out of the reported
    // time.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    fs::remove(p.PdfPath());
  }
}
BENCHMARK(BM_UnitSheetPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The script reports its own seconds as the first number on its standard output; that number, not
// the life of the process, becomes the iteration's time.
void BM_ReportlabSheet(benchmark::State& state) {
  const fs::path script = fs::path(LT_BENCH_DIR) / "reportlab_sheet.py";
  const std::string command = "/usr/bin/python3 '" + script.string() + "' " +
                              std::to_string(kRows) + " '" + (OutDir() / "reportlab.pdf").string() +
                              "' 2>/dev/null";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double seconds = -1;
    // A pipe that did not open and output that is no number both end as -1, which the check below
    // turns into a skipped benchmark.
    if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    if (pipe != nullptr) pclose(pipe);
    if (seconds < 0) {
      state.SkipWithError("python3-reportlab is not installed");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_ReportlabSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already chosen in the environment; offscreen is only the
  // default.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(OutDir());
  return 0;
}
