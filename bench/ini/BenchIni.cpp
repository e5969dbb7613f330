// 300 program definitions read key by key from a SOFTINFO.INI on disk, as the agent and the
// manager read them: the profile functions beside QSettings in its INI format on the same
// file. "Settled" is a file written more than two seconds before (an installed file); "fresh"
// one just written, which the reader must compare byte for byte before trusting its parse.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ini/Profile.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPrograms = 300;

std::string SoftInfoText() {
  std::string out = "[General]\r\nScanInstSW=1\r\n";
  for (int i = 1; i <= kPrograms; ++i) {
    out += "Software" + std::to_string(i) + "=Program " + std::to_string(i) + " Suite\r\n";
  }
  for (int i = 1; i <= kPrograms; ++i) {
    out += "[Program " + std::to_string(i) + " Suite]\r\nProgName=prog" + std::to_string(i) +
           ".exe\r\nMinVer=1.0." + std::to_string(i) + "\r\nMaxVer=9.9.9\r\n";
  }
  return out;
}

fs::path WriteTo(const char* name) {
  const fs::path file =
      fs::temp_directory_path() / ("bench_ini_" + std::to_string(::getpid()) + "_" + name + ".ini");
  std::ofstream(file, std::ios::binary) << SoftInfoText();
  return file;
}

struct Files {
  fs::path settled = WriteTo("settled");
  fs::path fresh;
  Files() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    fresh = WriteTo("fresh");
  }
  ~Files() {
    fs::remove(settled);
    fs::remove(fresh);
  }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

// What the readers find: the definitions' value bytes, the same for every reader.
void Count(benchmark::State& state, std::size_t bytes) {
  state.counters["value_bytes"] = static_cast<double>(bytes);
  state.counters["definitions_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPrograms, benchmark::Counter::kIsRate);
}

void ReadProfile(benchmark::State& state, const fs::path& file) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (int i = 1; i <= kPrograms; ++i) {
      const std::string title =
          ini::GetPrivateProfileString("General", "Software" + std::to_string(i), "", file);
      for (const char* key : {"ProgName", "MinVer", "MaxVer"}) {
        bytes += ini::GetPrivateProfileString(title, key, "", file).size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  Count(state, bytes);
}

void BM_ProfileSettled(benchmark::State& s) {
  ReadProfile(s, TheFiles().settled);
}
void BM_ProfileFresh(benchmark::State& s) {
  ReadProfile(s, TheFiles().fresh);
}

// QSettings parses the file when opened; the keys come from its parse. Its [General] keys
// are its top-level ones.
void BM_QSettingsIni(benchmark::State& state) {
  const QString file = QString::fromStdString(TheFiles().settled.string());
  std::size_t bytes = 0;
  for (auto _ : state) {
    QSettings settings(file, QSettings::IniFormat);
    bytes = 0;
    for (int i = 1; i <= kPrograms; ++i) {
      const QString title = settings.value("Software" + QString::number(i)).toString();
      for (const char* key : {"ProgName", "MinVer", "MaxVer"}) {
        bytes +=
            static_cast<std::size_t>(settings.value(title + "/" + key).toString().toUtf8().size());
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  Count(state, bytes);
}

BENCHMARK(BM_ProfileSettled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileFresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettingsIni)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
