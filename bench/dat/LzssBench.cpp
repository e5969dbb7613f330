// The packer on a DAT file and on 1 MB of text, each beside deflate at level 1 in the gzip
// format (what gzip -1 does) on the same bytes. Counters: bytes per second of input and the
// packed size as a share of the input.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/dat/DatFile.h"
#include "common/dat/modLZSS.h"

namespace {

// A unit record of a busy PC: identity, hardware texts and long software lists.
const std::string& DatBytes() {
  static const std::string bytes = [] {
    dat::UnitRecord r;
    r.User = "ola.nordmann";
    r.PCMAC = "00:0C:29:3A:4B:5C";
    r.IPHost = "pc-0142.example.local";
    r.ipAdr = "10.20.30.142";
    r.CPU = "Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz";
    r.OS = "Windows 10 Pro 10.0.19045";
    r.Datoversjon = dat::Variant::Date(46372.75);
    r.Datamaskinnavn = "PC-0142";
    r.HDC = ";Standard SATA AHCI Controller;Intel(R) USB 3.0 eXtensible Host Controller";
    r.NTService = ";Dhcp|Running;Dnscache|Running;EventLog|Running;Spooler|Stopped";
    std::string reg, files;
    const char* makers[] = {"Zenvolta AS", "Contoso Ltd", "Fabrikam", "Northwind Traders"};
    for (int i = 0; i < 90; ++i) {
      reg += ";Program " + std::to_string(i) + " Suite|" + std::to_string(1 + i % 9) + "." +
             std::to_string(i % 13) + "." + std::to_string(1000 + i * 7) +
             "|C:\\Program Files\\Program " + std::to_string(i) + "\\|" + makers[i % 4] + "||";
      if (i % 3 == 0)
        files += ";C:\\Program Files\\Program " + std::to_string(i) + "\\prog" + std::to_string(i) +
                 ".exe|" + std::to_string(100000 + i * 913);
    }
    r.RegSoftWare = reg;
    r.SoftWare = files;
    std::string out;
    // A record of the bench's own fixed fields always encodes.
    (void)dat::EncodeUnitRecord(r, &out);
    return out;
  }();
  return bytes;
}

// 1 MB of real text: the licence texts and copyright files of the installed packages, in name
// order; generated words when the machine has none.
const std::string& TextBytes() {
  static const std::string bytes = [] {
    constexpr std::size_t kSize = 1 << 20;
    std::string out;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const char* dir : {"/usr/share/common-licenses", "/usr/share/doc"})
      for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
           !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec) &&
            (it->path().parent_path() == "/usr/share/common-licenses" ||
             it->path().filename() == "copyright"))
          files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      if (out.size() >= kSize) break;
      std::ifstream in(f, std::ios::binary);
      out.append(std::istreambuf_iterator<char>(in), {});
    }
    std::mt19937 rng(3);
    const char* words[] = {"the ",    "inventory ", "of ",       "unit ", "network ",
                           "and ",    "record ",    "software ", "is ",   "a ",
                           "server ", "to ",        "licence ",  "\n"};
    while (out.size() < kSize) out += words[rng() % 14];
    out.resize(kSize);
    return out;
  }();
  return bytes;
}

std::string Gzip1(const std::string& in) {
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

template <typename Pack>
void Run(benchmark::State& state, const std::string& input, Pack pack) {
  std::size_t packed = 0;
  for (auto _ : state) {
    std::string out = pack(input);
    packed = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["packed_bytes"] = static_cast<double>(packed);
  state.counters["packed_share"] = static_cast<double>(packed) / static_cast<double>(input.size());
}

void BM_LzssDatFile(benchmark::State& s) {
  Run(s, DatBytes(), dat::LzssPack);
}
void BM_Gzip1DatFile(benchmark::State& s) {
  Run(s, DatBytes(), Gzip1);
}
void BM_LzssText1MB(benchmark::State& s) {
  Run(s, TextBytes(), dat::LzssPack);
}
void BM_Gzip1Text1MB(benchmark::State& s) {
  Run(s, TextBytes(), Gzip1);
}

BENCHMARK(BM_LzssDatFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gzip1DatFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssText1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gzip1Text1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
