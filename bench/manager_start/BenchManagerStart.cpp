// The manager's start on an X display with a database of 10 000 units in 200 groups: from the
// exec to the main window's map, and to the end of its load (the first-run question of the
// start-up checks, answered by the prompt log). Beside, in the same run, the exec of a minimal
// Qt window program to its window's map, and of sqlitebrowser opening the same file to the map
// of its window. Run under Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/...
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kUnits = 10000;
constexpr int kGroups = 200;
constexpr int kTimeoutMs = 30000;

// The bench's own folder under the temporary folder, removed at the end.
const fs::path& Dir() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "bench_manager_start_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

// The database, made once: units of seven types in 200 groups, a little software each.
const fs::path& Database() {
  static const fs::path path = [] {
    const fs::path p = Dir() / "Lumitax.mdb";
    fs::copy_file(LT_EMPTY_DATABASE, p, fs::copy_options::overwrite_existing);
    const std::string sql =
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
        std::to_string(kGroups) +
        ") INSERT INTO Groups (gGUID, Name) SELECT '{G-' || i || '}', 'group ' || i FROM n;"
        " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
        std::to_string(kUnits) +
        ") INSERT INTO Tabell1 (uGUID, Datamaskinnavn, UnitType, gGUID, SystemStatus,"
        " ActiveState, RegSoftware) SELECT '{U-' || i || '}', 'pc-' || i,"
        " (SELECT t FROM (SELECT column1 AS t, row_number() OVER () AS r FROM (VALUES"
        " ('Server'),('PC'),('Portable'),('ThinClient'),('Printer'),('Network'),('VM')))"
        " WHERE r = 1 + i % 7), '{G-' || (1 + i % " +
        std::to_string(kGroups) +
        ") || '}', 1 + i % 3, 1,"
        " replace(hex(zeroblob(20)), '00', ';Program with a long name 1.0.2 (x86)') FROM n;"
        " COMMIT;";
    sqlite3* db = nullptr;
    char* error = nullptr;
    if (sqlite3_open(p.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::fprintf(stderr, "the bench database: %s\n", error ? error : sqlite3_errmsg(db));
      std::abort();
    }
    sqlite3_close(db);
    return p;
  }();
  return path;
}

// Writes a registry value through the suite's tool.
void RegSet(const fs::path& regDir, const std::string& key, const std::string& name,
            const std::string& value) {
  const std::string cmd = "ZENVOLTA_REGISTRY_DIR='" + regDir.string() + "' '" LT_REGSET "' user '" +
                          key + "' '" + name + "' '" + value + "'";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "lt_regset failed: %s\n", cmd.c_str());
    std::abort();
  }
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  char out[16];
  std::strftime(out, sizeof out, "%Y%m%d", std::localtime(&now));
  return out;
}

// The map of a top-level window whose title contains a text, seen through xcb.
class MapWatch {
 public:
  MapWatch() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    ok_ = true;
  }
  ~MapWatch() { xcb_disconnect(c_); }
  bool ok() const { return ok_; }

  // Events of earlier runs go.
  void Drain() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) std::free(e);
  }

  // Waits for the map; tick runs between the waits (a false stops the wait).
  bool WaitForMap(const std::string& title, const std::function<bool()>& tick) {
    const auto end = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
    while (Clock::now() < end) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const bool mapped =
            (e->response_type & 0x7F) == XCB_MAP_NOTIFY &&
            Title(reinterpret_cast<xcb_map_notify_event_t*>(e)->window).find(title) !=
                std::string::npos;
        std::free(e);
        if (mapped) return true;
      }
      if (!tick()) return false;
      poll(&p, 1, 2);
    }
    return false;
  }

 private:
  std::string Title(xcb_window_t w) {
    for (const char* atom : {"_NET_WM_NAME", "WM_NAME"}) {
      xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(
          c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(atom)), atom), nullptr);
      if (!a) continue;
      xcb_get_property_reply_t* r = xcb_get_property_reply(
          c_, xcb_get_property(c_, 0, w, a->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
      std::free(a);
      std::string text;
      if (r) {
        text.assign(static_cast<const char*>(xcb_get_property_value(r)),
                    static_cast<std::size_t>(xcb_get_property_value_length(r)));
        std::free(r);
      }
      if (!text.empty()) return text;
    }
    return {};
  }
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  bool ok_ = false;
};

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& e : extraEnv) env.push_back(e);
  std::vector<char*> a, ev;
  for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const std::string& s : env) ev.push_back(const_cast<char*>(s.c_str()));
  ev.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), ev.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

void End(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool Alive(pid_t pid) {
  return waitpid(pid, nullptr, WNOHANG) == 0;
}

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// One start of a program: the time to the map of its window, and to the moment done() says.
struct Times {
  double mapped = 0;
  double done = 0;
  bool ok = false;
};

Times Measure(MapWatch& watch, const std::vector<std::string>& argv,
              const std::vector<std::string>& env, const std::string& title,
              const std::function<bool()>& done) {
  Times t;
  watch.Drain();
  const auto start = Clock::now();
  const pid_t pid = Spawn(argv, env);
  if (pid < 0) return t;
  bool finished = !done;
  const auto tick = [&] {
    if (!finished && done()) {
      finished = true;
      t.done = Ms(start, Clock::now());
    }
    return Alive(pid);
  };
  if (watch.WaitForMap(title, tick)) {
    t.mapped = Ms(start, Clock::now());
    const auto end = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (!finished && Clock::now() < end && tick()) usleep(1000);
    t.ok = finished;
  }
  End(pid);
  return t;
}

// The manager's start as at a second start of the day, but for ProgFile: the first-run
// question closes the load and is written to the prompt log.
std::vector<std::string> ManagerRun(const fs::path& run) {
  fs::remove_all(run);
  fs::create_directories(run / "services");
  const fs::path reg = run / "reg";
  RegSet(reg, "Software\\Zenvolta\\manager", "LastFile", Database().string());
  RegSet(reg, "Software\\Zenvolta\\Updalink", "1", Today());
  return {"ZENVOLTA_REGISTRY_DIR=" + reg.string(),
          "ZENVOLTA_SERVICES_DIR=" + (run / "services").string(),
          "ZENVOLTA_PROMPT_LOG=" + (run / "prompt.log").string(), "TEMP=" + run.string()};
}

// One connection for the whole run: a server that resets when its last client leaves would
// refuse the next bench's connection for a moment.
MapWatch& Watch() {
  static MapWatch watch;
  return watch;
}

bool HasLine(const fs::path& log) {
  struct stat st {};
  return stat(log.c_str(), &st) == 0 && st.st_size > 0;
}

void ManagerStart(benchmark::State& state, bool toLoadEnd) {
  MapWatch& watch = Watch();
  if (!watch.ok()) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  Database();
  for (auto _ : state) {
    const fs::path run = Dir() / "run";
    const std::vector<std::string> env = ManagerRun(run);
    const Times t = Measure(watch, {LT_MANAGER}, env, "Zenvolta Lumitax Manager",
                            [&] { return HasLine(run / "prompt.log"); });
    if (!t.ok) {
      state.SkipWithError("the manager did not reach its main window and the end of its load");
      return;
    }
    state.SetIterationTime((toLoadEnd ? t.done : t.mapped) / 1000.0);
  }
}

void BM_ManagerStart_ToMainWindowMapped(benchmark::State& state) {
  ManagerStart(state, false);
}
void BM_ManagerStart_ToLoadEnd(benchmark::State& state) {
  ManagerStart(state, true);
}

void BM_QtWindowPeerStart_ToMapped(benchmark::State& state) {
  MapWatch& watch = Watch();
  if (!watch.ok()) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  for (auto _ : state) {
    const Times t = Measure(watch, {LT_QT_WINDOW_PEER}, {}, "Qt window peer", nullptr);
    if (!t.ok) {
      state.SkipWithError("the peer's window did not map");
      return;
    }
    state.SetIterationTime(t.mapped / 1000.0);
  }
}

void BM_SqlitebrowserOpen_ToMapped(benchmark::State& state) {
  MapWatch& watch = Watch();
  if (!watch.ok()) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  if (std::system("command -v sqlitebrowser >/dev/null") != 0) {
    state.SkipWithError("sqlitebrowser is not installed");
    return;
  }
  const fs::path home = Dir() / "home";
  fs::create_directories(home);
  for (auto _ : state) {
    const Times t = Measure(watch, {"sqlitebrowser", Database().string()},
                            {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + home.string()},
                            "DB Browser for SQLite", nullptr);
    if (!t.ok) {
      state.SkipWithError("sqlitebrowser's window did not map");
      return;
    }
    state.SetIterationTime(t.mapped / 1000.0);
  }
}

BENCHMARK(BM_ManagerStart_ToMainWindowMapped)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_ManagerStart_ToLoadEnd)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_QtWindowPeerStart_ToMapped)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_SqlitebrowserOpen_ToMapped)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Dir(), ec);
  return 0;
}
