// The updater's download beside curl(1): both fetch the same files from the update server
// script on a loopback port in the same run. Reports throughput and the peak memory of each
// fetch (a child process each, measured by wait4), so that memory growing with the file shows.
//
// "with bars" fetches through the main window (offscreen), both bars redrawn on every block.
//
//   bench_download [megabytes ...]      (defaults: 20 200)

#include "updater/core/UpdaterState.h"
#include "updater/core/mWinInet.h"
#include "updater/window/Form1.h"

#include <QApplication>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One fetch as Measure saw it; peakKb is ru_maxrss, which Linux gives in kilobytes.
struct Sample {
  double seconds;
  long peakKb;
  bool ok;
};

// Runs body in a child process; its wall time, peak resident size and success.
template <typename F>
Sample Measure(F body) {
  // Taken before fork, so the time includes starting the child, and for curl its exec as well.
  const auto start = Clock::now();
  const pid_t pid = fork();
  // _exit skips the exit handlers and stdio buffers inherited from the parent, so table lines
  // still buffered are not printed twice. The body's result travels as the exit status.
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = 0;
  rusage use{};
  // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would give the largest peak
  // among the children so far.
  wait4(pid, &status, 0, &use);
  return {std::chrono::duration<double>(Clock::now() - start).count(), use.ru_maxrss,
          WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Takes the fastest round whole, so peak and success belong to the time shown. The vector must not
// be empty.
Sample Best(const std::vector<Sample>& samples) {
  Sample best = samples.front();
  for (const Sample& s : samples)
    if (s.seconds < best.seconds) best = s;
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {20, 200};

  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char tmpl[] = "/tmp/lt-bench-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  fs::create_directories(dir / "web");
  const fs::path portFile = dir / "port";
  const pid_t server = fork();
  if (server == 0) {
    const std::string script = std::string(LT_SOURCE_DIR) + "/tests/updater/update_server.py";
    execl("/usr/bin/python3", "python3", script.c_str(), (dir / "web").c_str(), portFile.c_str(),
          nullptr);
    // Reached only when execl fails.
    _exit(127);
  }
  // Waits at most 500 x 10 ms = 5 s for the script to write its port.
  for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  int port = 0;
  // If the file is missing or unreadable, port stays 0 and the check below ends the run.
  std::ifstream(portFile) >> port;
  if (port == 0) {
    std::fprintf(stderr, "the update server did not start\n");
    return 1;
  }
  // Set before the fetches fork, so each child starts with it in its copy of the state.
  updater::State().ConnectionType = 1;

  std::printf("%-8s %-14s %10s %12s\n", "size", "fetcher", "MB/s", "peak RSS KB");
  for (int mb : sizes) {
    const std::string name = "f" + std::to_string(mb);
    {
      std::ofstream out(dir / "web" / name, std::ios::binary);
      std::string block(1 << 20, '\0');
      // Fills the 1 MiB block with a varying pattern: 0, 131, 11 (262 % 251) and so on. Written mb
      // times, it makes a file of mb x 1,048,576 bytes.
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
      for (int i = 0; i < mb; ++i)
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + name;
    const fs::path target = dir / "out";
    std::vector<Sample> ours, bars, curl;
    // The fetchers take turns within a round, so a slow spell of the machine is less likely to hit
    // just one of them.
    for (int round = 0; round < 3; ++round) {
      fs::remove(target);
      ours.push_back(Measure([&] {
        // Runs in the child, so the parent's bars keep their own maximum.
        updater::State().ProgressBar1.SetMax(1 << 30);
        updater::State().ProgressBar2.SetMax(1 << 30);
        return updater::DownloadToFile(url, target, 2, 1);
      }));
      fs::remove(target);
      bars.push_back(Measure([&] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QApplication keeps a reference to the count and uses the array, so both are declared
        // before it and outlive it.
        int qargc = 1;
        char name[] = "bench";
        char* qargv[] = {name, nullptr};
        QApplication app(qargc, qargv);
        updalink::Form1 form;
        form.show();
        updater::State().View = &form;
        // The maximum is the file size in bytes, 20 << 20 = 20,971,520 for 20 MB, so the bars'
        // range matches the download.
        updater::State().ProgressBar1.SetMax(mb << 20);
        updater::State().ProgressBar2.SetMax(mb << 20);
        return updater::DownloadToFile(url, target, 2, 1);
      }));
      fs::remove(target);
      curl.push_back(Measure([&] {
        // On success curl replaces the child and its own exit status reaches wait4; -f turns an
        // HTTP error into a failing one.
        execl("/usr/bin/curl", "curl", "-s", "-f", "--noproxy", "*", "-o", target.c_str(),
              url.c_str(), nullptr);
        return false;
      }));
    }
    const Sample a = Best(ours), b = Best(curl), w = Best(bars);
    std::printf("%-8s %-14s %10.1f %12ld%s\n", (std::to_string(mb) + " MB").c_str(),
                "DownloadToFile", mb / a.seconds, a.peakKb, a.ok ? "" : " (failed)");
    std::printf("%-8s %-14s %10.1f %12ld%s\n", "", "with bars", mb / w.seconds, w.peakKb,
                w.ok ? "" : " (failed)");
    std::printf("%-8s %-14s %10.1f %12ld%s\n", "", "curl", mb / b.seconds, b.peakKb,
                b.ok ? "" : " (failed)");
    // Curl's time over ours: 0.4 s against 0.2 s prints 2.00, so above 1 means DownloadToFile was
    // faster.
    std::printf("%-8s %-14s %10.2f\n", "", "ratio", b.seconds / a.seconds);
    std::printf("%-8s %-14s %10.2f\n", "", "ratio bars", b.seconds / w.seconds);
    fs::remove(dir / "web" / name);
  }
  // The server is killed and reaped before its web folder is removed.
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  fs::remove_all(dir);
  return 0;
}
