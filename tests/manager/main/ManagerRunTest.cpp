// The manager program itself on an X server of the test's own: its start with the last
// database missing, no database, held by another program or old, its boxes written to the
// prompt log; its end on a signal or the close box; and commands chosen in its drawn menus
// with xdotool.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/crypto/StoredCredentials.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "manager/main/StartupChecks.h"
#include "platform/jet/Database.h"
#include "platform/jet/Workspace.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/Damage.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("1280x1024x24", "lt-manager-run"));

constexpr const char* kKey = "Software\\Zenvolta\\manager";
constexpr int kTimeoutMs = 30000;

bool WaitFor(const std::function<bool()>& done, int ms = kTimeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

bool Succeeds(const std::string& command) {
  int status = -1;
  testsupport::RunCommand(command + " >/dev/null 2>&1", &status);
  return status == 0;
}

std::string Sha256(const fs::path& p) {
  return testsupport::RunCommand("sha256sum '" + p.string() + "' | cut -c1-64");
}

std::string Sqlite(const fs::path& p, const std::string& sql) {
  return testsupport::RunCommand("sqlite3 '" + p.string() + "' '" + sql + "'");
}

std::string Res(int id) {
  return strings::LoadResString("manager", id, strings::Language::kEnglish);
}

// One run of the manager program.
class Manager {
 public:
  Manager(const fs::path& program, const std::vector<std::string>& env) {
    // The run's own values first: the first of a name is the one read.
    std::vector<std::string> all = env;
    for (char** e = environ; *e; ++e) all.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& s : all) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Manager() {
    if (Running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  bool Running() {
    if (pid_ <= 0 || ended_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    ended_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  // The exit code once it ended by itself within the wait; -1 while it runs on.
  int WaitExit(int ms = kTimeoutMs) {
    WaitFor([this] { return !Running(); }, ms);
    return ended_ ? code_ : -1;
  }
  int Signal(int sig) {
    kill(pid_, sig);
    return WaitExit();
  }
  // Whether the process has the file open.
  bool Holds(const fs::path& file) const {
    std::error_code ec;
    const fs::path wanted = fs::canonical(file, ec);
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", ec)) {
      std::error_code e2;
      if (fs::read_symlink(fd.path(), e2) == wanted) return true;
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int code_ = -1;
};

class ManagerRunBase : public ::testing::Test {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    fs::create_directories(dir_ / "services");
    // The server service stopped: its question, the first of the start-up checks, marks the
    // end of the load in the prompt log.
    testsupport::WriteFile(dir_ / "services" / "zenvolta-server.service.state", "1\n");
    // A second start of today: no first-run question, no update check.
    Store("ProgFile", "X");
    EXPECT_EQ(registry::CreateRegKey("Software\\Zenvolta\\Updalink", reg::kHkeyCurrentUser), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\Updalink", "1",
                                    manager::FormatYmd(manager::Today()), reg::kRegSz),
              0);
    reg::CloseRegistry();
  }
  void TearDown() override { reg::CloseRegistry(); }
  void Store(const char* name, const std::string& value) {
    EXPECT_EQ(registry::CreateRegKey(kKey, reg::kHkeyCurrentUser), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, kKey, name, value, reg::kRegSz), 0);
    reg::CloseRegistry();
  }
  std::string Stored(const char* name) {
    reg::CloseRegistry();
    return registry::GetRegValue(reg::kHkeyCurrentUser, kKey, name);
  }
  std::vector<std::string> Env(const std::string& answers,
                               const std::vector<std::string>& more = {}) const {
    std::vector<std::string> env = {"ZENVOLTA_REGISTRY_DIR=" + (dir_ / "reg").string(),
                                    "ZENVOLTA_SERVICES_DIR=" + (dir_ / "services").string(),
                                    "ZENVOLTA_PROMPT_LOG=" + Log().string(),
                                    "ZENVOLTA_PROMPT_ANSWERS=" + answers,
                                    "TEMP=" + dir_.path().string(),
                                    "LANG=en_US.UTF-8",
                                    "LC_ALL=",
                                    "LC_MESSAGES="};
    for (const std::string& m : more) {
      const std::string name = m.substr(0, m.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
      env.push_back(m);
    }
    return env;
  }
  fs::path Log() const { return dir_ / "prompt.log"; }
  // The boxes shown, one "style<TAB>title<TAB>text" line each, but the services question.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> lines;
    std::stringstream in(testsupport::ReadFile(Log()));
    for (std::string line; std::getline(in, line);)
      if (!IsServicesQuestion(line)) lines.push_back(line);
    return lines;
  }
  static bool IsServicesQuestion(const std::string& line) {
    for (strings::Language l : {strings::Language::kEnglish, strings::Language::kNorwegian})
      if (line == "36\tZenvolta Lumitax Manager\t" + strings::LoadResString("manager", 299, l))
        return true;
    return false;
  }
  // Loaded: the start-up checks asked their first question, and the main window is shown.
  bool WaitReady(Manager& m) const {
    const bool asked = WaitFor([&] {
      if (!m.Running()) return true;
      std::stringstream in(testsupport::ReadFile(Log()));
      for (std::string line; std::getline(in, line);)
        if (IsServicesQuestion(line)) return true;
      return false;
    });
    const bool shown =
        asked && m.Running() && WaitFor([] {
          return Succeeds("xdotool search --onlyvisible --name '^Zenvolta Lumitax Manager'");
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the load's last steps
    return shown && m.Running();
  }
  // The splash gone, which its timer closes after the load: the window takes input again.
  static bool WaitSplashGone() {
    return WaitFor([] { return Shown() == 1; });
  }
  // Where the one pop-up shown beside the main window is ("X=.. Y=.."), or "" unless the
  // window and exactly one pop-up are shown. Pop-ups are kept for reuse, so their window ids
  // say nothing; their place does.
  static std::string PopupPlace() {
    return testsupport::RunCommand(
        "ids=$(xdotool search --onlyvisible --class manager 2>/dev/null); "
        "main=$(xdotool search --onlyvisible --name '^Zenvolta Lumitax Manager' 2>/dev/null); "
        "[ \"$(echo \"$ids\" | wc -l)\" -eq 2 ] || exit 0; "
        "for w in $ids; do echo \"$main\" | grep -qx \"$w\" && continue; "
        "xdotool getwindowgeometry --shell \"$w\" | grep -E '^[XY]=' | tr '\\n' ' '; done");
  }
  // A digest of the shown pop-up's pixels.
  static std::string PopupPicture() {
    return testsupport::RunCommand(
        "ids=$(xdotool search --onlyvisible --class manager 2>/dev/null); "
        "main=$(xdotool search --onlyvisible --name '^Zenvolta Lumitax Manager' 2>/dev/null); "
        "for w in $ids; do echo \"$main\" | grep -qx \"$w\" && continue; "
        "timeout 20 import -window \"$w\" rgb:- 2>/dev/null | md5sum; done");
  }
  // The program's windows shown now.
  static long Shown() {
    const std::string ids =
        testsupport::RunCommand("xdotool search --onlyvisible --class manager 2>/dev/null");
    return std::count(ids.begin(), ids.end(), '\n');
  }
  bool WaitForBox(const std::string& part) const {
    return WaitFor([&] {
      for (const std::string& b : Boxes())
        if (b.find(part) != std::string::npos) return true;
      return false;
    });
  }
  static fs::path Program() { return testsupport::BinaryDir() / "dist/manager/manager"; }
  // A program folder of its own: the manager, and an updater stub when asked.
  fs::path Folder(bool withStub) {
    const fs::path folder = dir_ / "program";
    fs::create_directories(folder);
    std::error_code ec;
    fs::create_hard_link(Program(), folder / "manager", ec);
    if (ec) fs::copy_file(Program(), folder / "manager", fs::copy_options::overwrite_existing);
    if (withStub) {
      testsupport::WriteFile(folder / "Updalink", "#!/bin/sh\necho \"$@\" >> '" +
                                                      (dir_ / "updalink.log").string() + "'\n");
      fs::permissions(folder / "Updalink", fs::perms::owner_all);
    }
    return folder / "manager";
  }

  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
};

// ---- The start with its last database ----

enum class File { kMissing, kGarbage, kHeld, kVersion250 };
struct StartCase {
  const char* name;
  File file;
  const char* answers;
  // Boxes in order: style, and the start of the text (a string's number, else the text).
  struct Box {
    int style;
    int id;
    const char* text;
  };
  std::vector<Box> boxes;
  bool endsByItself;  // else the window stays, and the signal ends it
  int signal;
  const char* versionAfter;  // null: not a database
};

std::ostream& operator<<(std::ostream& os, const StartCase& c) {
  return os << c.name;
}

const std::string kNorwegianLine =
    "Feil under oppdatering av databasen. Sjekk at ingen andre bruker Lumitax";

class manager_run : public ManagerRunBase, public ::testing::WithParamInterface<StartCase> {};

TEST_P(manager_run, LastDatabase) {
  const StartCase& c = GetParam();
  const fs::path db = dir_ / "Lumitax.mdb";
  if (c.file == File::kGarbage) {
    testsupport::WriteFile(db, "Standard Jet DB? No: a text file.\n");
  } else if (c.file != File::kMissing) {
    dbtest::WriteFixture(db.string(), c.file == File::kVersion250 ? 250 : 0);
    dbtest::AddRows(db.string(), "Tabell1",
                    {{{"Datamaskinnavn", jet::Value::Text("PC1")}},
                     {{"Datamaskinnavn", jet::Value::Text("PC2")}},
                     {{"Datamaskinnavn", jet::Value::Text("PC3")}}});
  }
  Store("LastFile", db.string());
  const std::string sha = fs::exists(db) ? Sha256(db) : "";
  const std::string count = c.versionAfter ? Sqlite(db, "SELECT COUNT(*) FROM Tabell1") : "";
  std::unique_ptr<dbtest::Child> holder;
  if (c.file == File::kHeld) {
    holder = std::make_unique<dbtest::Child>([&] {
      static jet::Workspace ws;
      static std::unique_ptr<jet::Database> open;
      return ws.OpenDatabase(db.string(), &open, true).ok();
    });
    ASSERT_TRUE(holder->ok());
  }

  Manager m(Program(), Env(c.answers));
  ASSERT_GT(m.pid(), 0);
  if (c.endsByItself) {
    EXPECT_EQ(m.WaitExit(), 0);
  } else {
    ASSERT_TRUE(WaitReady(m)) << "no main window";
    // Open and upgraded; the failures keep no database (a descriptor may stay, for the locks).
    if (c.file == File::kVersion250) {
      EXPECT_TRUE(m.Holds(db));
    }
    EXPECT_EQ(m.Signal(c.signal), 0);
  }
  holder.reset();

  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), c.boxes.size()) << testsupport::ReadFile(Log());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const StartCase::Box& b = c.boxes[i];
    const std::string want = std::to_string(b.style) + "\tZenvolta Lumitax Manager\t" +
                             (b.id ? Res(b.id) : std::string(b.text));
    EXPECT_EQ(boxes[i].rfind(want, 0), 0u) << boxes[i];
    // A failed upgrade's box ends with the fixed Norwegian line.
    if (b.text) {
      EXPECT_NE(boxes[i].find(kNorwegianLine), std::string::npos) << boxes[i];
    }
  }
  EXPECT_EQ(Stored("LastFile"), db.string());
  if (c.file == File::kGarbage || c.file == File::kHeld) {
    EXPECT_EQ(Sha256(db), sha);
  }
  if (c.versionAfter) {
    EXPECT_EQ(Sqlite(db, "SELECT DBVersion FROM Version"), std::string(c.versionAfter) + "\n");
    EXPECT_EQ(Sqlite(db, "SELECT COUNT(*) FROM Tabell1"), count);
  }
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_NE(e.path().extension(), ".md2") << e.path();
}

INSTANTIATE_TEST_SUITE_P(
    Files, manager_run,
    ::testing::Values(
        StartCase{"Missing", File::kMissing, "", {{16, 1442, nullptr}}, false, SIGTERM, nullptr},
        StartCase{"GarbageNo", File::kGarbage, "7", {{20, 108, nullptr}}, true, 0, nullptr},
        StartCase{"GarbageYes",
                  File::kGarbage,
                  "6",
                  {{20, 108, nullptr}, {16, 0, "3343:"}},
                  false,
                  SIGHUP,
                  nullptr},
        StartCase{"HeldExclusively", File::kHeld, "", {{16, 0, "3051:"}}, false, SIGTERM, "305"},
        StartCase{
            "Version250Yes", File::kVersion250, "6", {{36, 102, nullptr}}, false, SIGHUP, "305"},
        StartCase{"Version250No", File::kVersion250, "7", {{36, 102, nullptr}}, true, 0, "250"}),
    [](const ::testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

// The first run, Yes to the updater: it gets its first-run arguments and the manager ends.
TEST_F(ManagerRunBase, FirstRunYesHandsOverToTheUpdater) {
  (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, kKey,
                                 "ProgFile");  // absent already is as good
  reg::CloseRegistry();
  const fs::path program = Folder(true);
  Manager m(program, Env("7,6"));  // the services stay stopped; Yes to the updater
  EXPECT_EQ(m.WaitExit(), 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "updalink.log"); }));
  EXPECT_EQ(testsupport::ReadFile(dir_ / "updalink.log"), "ltx30 fromParent\n");
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("36\tZenvolta Lumitax Manager\t" + Res(295), 0), 0u) << boxes[0];
  std::string upper = program.string() + ".EXE";
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  EXPECT_EQ(Stored("ProgFile"), upper);
}

// The first run, Yes to the updater, which is not there: no box, and the manager ends.
TEST_F(ManagerRunBase, FirstRunYesWithoutTheUpdaterEndsSilently) {
  (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, kKey, "ProgFile");
  reg::CloseRegistry();
  Manager m(Folder(false), Env("7,6"));  // the services stay stopped; Yes to the updater
  EXPECT_EQ(m.WaitExit(), 0);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u) << testsupport::ReadFile(Log());
  EXPECT_EQ(boxes[0].rfind("36\tZenvolta Lumitax Manager\t" + Res(295), 0), 0u) << boxes[0];
}

// An update check due at every start, the updater missing: the window comes up with no box,
// start after start.
TEST_F(ManagerRunBase, ADueCheckWithoutTheUpdaterShowsNoBox) {
  const fs::path program = Folder(false);
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\Updalink", "1",
                                    "20000101", reg::kRegSz),
              0);
    reg::CloseRegistry();
    Manager m(program, Env(""));
    ASSERT_TRUE(WaitReady(m)) << start;
    ASSERT_TRUE(WaitSplashGone());
    EXPECT_TRUE(Boxes().empty()) << testsupport::ReadFile(Log());
    EXPECT_EQ(m.Signal(SIGTERM), 0);
  }
}

#ifdef LT_WM_CLOSE
// The close box, as a window manager sends it: the end runs once, exit 0.
TEST_F(ManagerRunBase, CloseBoxEndsTheProgram) {
  Manager m(Folder(false), Env(""));
  ASSERT_TRUE(WaitReady(m));
  ASSERT_TRUE(WaitSplashGone());  // till then the splash keeps the window from input
  const std::string id = testsupport::RunCommand(
      "xdotool search --onlyvisible --name '^Zenvolta Lumitax Manager' | head -1");
  ASSERT_FALSE(id.empty());
  // One press: the first close request ends the program.
  ASSERT_TRUE(Succeeds(std::string(LT_WM_CLOSE) + " " + id));
  const int code = m.WaitExit(3 * kTimeoutMs);  // a starved machine ends late
  EXPECT_EQ(code, 0) << "closed " << id << "; windows shown: "
                     << testsupport::RunCommand(
                            "for w in $(xdotool search --onlyvisible --name .); do echo \"$w "
                            "$(xdotool getwindowname $w)\"; done");
}
#endif

// ---- Commands chosen in the drawn menus ----

class dispatcher_run : public ManagerRunBase {
 protected:
  // Opens the bar's menu that many steps left of File (negative: right) and runs its item.
  static void Choose(int left, int down, const std::string& shot = "") {
    ASSERT_TRUE(WaitSplashGone());
    ASSERT_TRUE(Succeeds("xdotool mousemove 8 6 click 1"));
    // The window and File's pop-up. The pop-up is the application's active one from its
    // show on, so keys sent once it is mapped reach the loop, whichever window X gives them to.
    std::string at;
    ASSERT_TRUE(WaitFor([&] { return !(at = PopupPlace()).empty(); }));
    const char* key = left >= 0 ? "Left" : "Right";
    for (int i = 0; i < std::abs(left); ++i) {
      ASSERT_TRUE(Succeeds(std::string("xdotool key ") + key));
      // The next bar item's pop-up opens once the loop has closed the one before; keys sent
      // in between would reach no menu. It is shown under its own bar item.
      ASSERT_TRUE(WaitFor([&] {
        const std::string now = PopupPlace();
        if (now.empty() || now == at) return false;
        at = now;
        return true;
      }));
    }
    // Keys reach the loop in the order sent: Return follows the last Down without a wait.
    const std::string before = shot.empty() ? "" : PopupPicture();
    for (int i = 0; i < down; ++i) ASSERT_TRUE(Succeeds("xdotool key Down"));
    if (!shot.empty()) {
      // The pop-up drawn again with its item selected.
      ASSERT_TRUE(WaitFor([&] { return PopupPicture() != before; }));
      ASSERT_TRUE(Succeeds("import -window root '" +
                           (testsupport::ArtifactsDir() / ("manager-" + shot + ".png")).string() +
                           "'"));
    }
    ASSERT_TRUE(Succeeds("xdotool key Return"));
  }
};

// Help, Updalink: the stub in the program folder gets its arguments and the manager ends.
TEST_F(dispatcher_run, UpdalinkStartsTheUpdaterAndTheManagerEnds) {
  Manager m(Folder(true), Env(""));
  ASSERT_TRUE(WaitReady(m));
  Choose(1, 2, "help-open");  // Help is left of File; its second item
  EXPECT_EQ(m.WaitExit(), 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ / "updalink.log"); }));
  EXPECT_EQ(testsupport::ReadFile(dir_ / "updalink.log"), "ltx30 fromParent\n");
  EXPECT_TRUE(Boxes().empty());
}

// Without the updater: nothing is said, and the manager ends all the same.
TEST_F(dispatcher_run, WithoutTheUpdaterTheManagerEndsAllTheSame) {
  Manager m(Folder(false), Env(""));
  ASSERT_TRUE(WaitReady(m));
  Choose(1, 2);
  EXPECT_EQ(m.WaitExit(), 0);
  EXPECT_TRUE(Boxes().empty()) << testsupport::ReadFile(Log());
}

// Show, "Split units": stored as a number; the next start, in Norwegian, begins from the
// stored value, so the same choice switches it back on.
TEST_F(dispatcher_run, AnOptionSwitchedInTheMenuIsWhatTheNextStartBeginsWith) {
  const fs::path program = Folder(false);
  {
    Manager m(program, Env(""));
    ASSERT_TRUE(WaitReady(m));
    Choose(-2, 2);  // Show is two right of File; its second shown item
    ASSERT_TRUE(WaitFor([&] { return Stored("ShowSplitItems") == "0"; }));
    EXPECT_EQ(m.Signal(SIGTERM), 0);
  }
  reg::HKey key = 0;
  ASSERT_EQ(reg::RegOpenKey(reg::kHkeyCurrentUser, kKey, &key), 0);
  registry::RegVariant value;
  EXPECT_EQ(registry::QueryRegValue(key, "ShowSplitItems", value), 0);
  reg::RegCloseKey(key);
  EXPECT_EQ(value, registry::RegVariant(std::int32_t{0}));  // type 4
  {
    Manager m(program, Env("", {"LANG=nb_NO.UTF-8"}));
    ASSERT_TRUE(WaitReady(m));
    Choose(-2, 2, "show-open-norwegian");
    ASSERT_TRUE(WaitFor([&] { return Stored("ShowSplitItems") == "1"; }));
    EXPECT_EQ(m.Signal(SIGHUP), 0);
  }
  EXPECT_TRUE(Boxes().empty());
}

// Tools, its last item: the options dialog, walked tab by tab with Ctrl+Tab (each press
// draws another tab, the eighth is the first again). In English OK's click stores what a
// fresh database's dialog holds; in Norwegian Escape closes it and stores nothing.
TEST_F(dispatcher_run, OptionsFromTheToolsMenuWalkTheirTabsAndOkStoresTheFreshDefaults) {
  const fs::path db = dir_ / "Lumitax.mdb";
  dbtest::WriteFixture(db.string(), 0);
  Store("LastFile", db.string());
  const fs::path ini = dir_ / "LUMITAX.INI";
  const std::string discovery = std::string(kKey) + "\\Discovery";
  for (const char* lang : {"en_US.UTF-8", "nb_NO.UTF-8"}) {
    SCOPED_TRACE(lang);
    const bool english = std::string(lang) == "en_US.UTF-8";
    Manager m(Folder(false), Env("", {std::string("LANG=") + lang}));
    ASSERT_TRUE(WaitReady(m));
    // Tools, two left of File: its sixth and last item.
    Choose(2, 6, std::string("options-menu-") + (english ? "en" : "no"));
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] {
      dialog = testsupport::RunCommand(
          "xdotool search --onlyvisible --name '^Alternativer for Lumitax$' 2>/dev/null | "
          "head -n 1 | tr -d '\\n'");
      return !dialog.empty();
    })) << testsupport::ReadFile(Log());
    const auto picture = [&] {
      // A grab of a window that goes away meanwhile can wait for ever.
      return testsupport::RunCommand("timeout 20 import -window " + dialog +
                                     " rgb:- 2>/dev/null | md5sum");
    };
    std::string before;
    ASSERT_TRUE(WaitFor([&] {  // drawn, and drawn once
      const std::string a = picture();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return a == picture() && !(before = a).empty();
    }));
    const std::string first = before;
    for (int tab = 0; tab < 8; ++tab) {
      ASSERT_TRUE(Succeeds("timeout 20 import -window " + dialog + " '" +
                           (testsupport::ArtifactsDir() /
                            ("manager-options-" + std::string(english ? "en" : "no") + "-tab" +
                             std::to_string(tab) + ".png"))
                               .string() +
                           "'"));
      ASSERT_TRUE(Succeeds("xdotool key --window " + dialog + " ctrl+Tab"));
      std::string now;
      ASSERT_TRUE(WaitFor([&] { return (now = picture()) != before; })) << "tab " << tab;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      before = picture();
    }
    EXPECT_EQ(before, first) << "the eighth Ctrl+Tab is back on the first tab";
    if (english) {
      // OK at the middle of its place in the layout (twips 6150, 5010, 1215 x 375).
      ASSERT_TRUE(Succeeds("xdotool mousemove --window " + dialog + " 450 346 click 1"));
    } else {
      // (The release may find the window gone already: the status says nothing.)
      Succeeds("xdotool key --window " + dialog + " Escape");
    }
    ASSERT_TRUE(WaitFor([&] {
      return !Succeeds("xdotool search --onlyvisible --name '^Alternativer for Lumitax$'");
    }));
    EXPECT_EQ(m.Signal(SIGTERM), 0);
    if (!english) {
      EXPECT_FALSE(fs::exists(ini)) << "Escape stores nothing";
      continue;
    }
    ASSERT_TRUE(fs::exists(ini));
    const std::string text = testsupport::ReadFile(ini);
    EXPECT_EQ(text.rfind("[Options]\r\nLogo=1\r\nRollOutINIFile=\r\nRollOutSection=\r\n"
                         "RollOutLine=\r\nSNMPAgent=1\r\nWMIAgent=1\r\n\r\n[CustomSearch1]\r\n",
                         0),
              0u)
        << text;
    fs::remove(ini);
    EXPECT_EQ(Stored("CheckImport"), "0");
    reg::CloseRegistry();
    EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, discovery, "DefaultSNMPCommunity"),
              "public");
    // An empty user and the password box's twelve asterisks, as the boxes opened.
    cipher::StoredCredentials credentials;
    ASSERT_TRUE(cipher::DecryptStoredCredentials(
        registry::GetRegValue(reg::kHkeyCurrentUser, discovery, "DefaultWMISecurity"),
        &credentials));
    EXPECT_EQ(credentials.user, "");
    EXPECT_EQ(credentials.password, "************");
    reg::CloseRegistry();
  }
  EXPECT_TRUE(Boxes().empty()) << testsupport::ReadFile(Log());
}

// ---- A database damaged as a disk damages it ----

struct DamageCase {
  const char* name;
  dbdamage::Kind kind;
  const char* answers;
  // The start's boxes, each the start of "style<TAB>title<TAB>text"; "3343" stands for the
  // critical box with the engine's text for the damaged file.
  std::vector<std::string> startBoxes;
  bool rebuildBox;  // the tree's build shows that box again
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) {
  return os << c.name;
}

class manager_damaged : public dispatcher_run, public ::testing::WithParamInterface<DamageCase> {
};

// The manager opens the damaged file, shows the engine's text in a critical box where the
// unit tree cannot be built (and nothing where a pane shows no message), keeps what it read,
// takes the next command (Show, "Split units": the tree is built again) and ends on a signal.
TEST_P(manager_damaged, StartsShowsTheErrorAndStaysUsable) {
  const DamageCase& c = GetParam();
  const fs::path db = dir_ / "Lumitax.mdb";
  dbtest::WriteFixture(db.string(), 0);
  dbdamage::FillUnitsGroupsMessages(db.string());
  ASSERT_TRUE(dbdamage::Damage(db.string(), c.kind));
  ASSERT_TRUE(dbdamage::ShellFindsDamage(db.string()));
  Store("LastFile", db.string());
  Manager m(Folder(false), Env(c.answers));
  ASSERT_GT(m.pid(), 0);
  ASSERT_TRUE(WaitReady(m)) << "no main window, exit " << m.WaitExit(0) << ": "
                            << testsupport::ReadFile(Log());
  const std::string critical =
      "16\tZenvolta Lumitax Manager\t" + jet::ErrorText(jet::kUnrecognizedFormat, db.string());
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), c.startBoxes.size()) << testsupport::ReadFile(Log());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const std::string want = c.startBoxes[i] == "3343"
                                 ? critical
                                 : "\tZenvolta Lumitax Manager\t" + c.startBoxes[i];
    EXPECT_NE(boxes[i].find(want), std::string::npos) << boxes[i];
  }
  ASSERT_TRUE(Succeeds("import -window root '" +
                       (testsupport::ArtifactsDir() / ("manager-damaged-" + std::string(c.name) +
                                                       ".png"))
                           .string() +
                       "'"));
  Choose(-2, 2);  // Show, "Split units"
  ASSERT_TRUE(WaitFor([&] { return Stored("ShowSplitItems") == "0"; }));
  const std::size_t after = c.startBoxes.size() + (c.rebuildBox ? 1 : 0);
  ASSERT_TRUE(WaitFor([&] { return Boxes().size() == after; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), after) << testsupport::ReadFile(Log());
  if (c.rebuildBox) {
    EXPECT_EQ(boxes.back(), critical);
  }
  EXPECT_TRUE(m.Running());
  EXPECT_EQ(m.Signal(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, manager_damaged,
    ::testing::Values(
        DamageCase{"UnitLongText", dbdamage::Kind::kUnitLongText, "", {"3343"}, true},
        // The messages and groups recordsets do not open: the panes show nothing of them.
        DamageCase{"MessageRow", dbdamage::Kind::kMessageRow, "", {}, false},
        DamageCase{"GroupRow", dbdamage::Kind::kGroupRow, "", {}, false},
        // The upgrade's check finds the file unreadable and offers the repair, which fails.
        DamageCase{"CutShort", dbdamage::Kind::kCutShort, "6", {Res(108), "3343:"}, false}),
    [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// A signal in the middle of the unit tree's build over 20 000 units: the build ends at its
// next row and the program ends at once with 0, before the start-up checks ask anything.
TEST_F(ManagerRunBase, ASignalDuringTheTreeBuildEndsTheProgram) {
  const fs::path db = dir_ / "Lumitax.mdb";
  dbtest::WriteFixture(db.string(), 0);
  Sqlite(db,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
         "INSERT INTO Tabell1 (ID, uGUID, Datamaskinnavn, UnitType, SystemStatus, ActiveState, "
         "RegSoftware) SELECT i, printf(\"{U-%d}\", i), printf(\"pc%05d\", i), \"PC\", 1, 1, "
         "printf(\"Program %d;1.0\", i) FROM n");
  Store("LastFile", db.string());
  Manager m(Folder(false), Env(""));
  ASSERT_GT(m.pid(), 0);
  // The file is open: the load has reached the database, whose tree it builds next.
  ASSERT_TRUE(WaitFor([&] { return m.Holds(db) || !m.Running(); }, kTimeoutMs));
  ASSERT_TRUE(m.Running());
  const auto signalled = std::chrono::steady_clock::now();
  kill(m.pid(), SIGTERM);
  EXPECT_EQ(m.WaitExit(), 0);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - signalled)
                      .count();
  RecordProperty("signal_to_exit_ms", static_cast<int>(ms));
  // The load went no further than the build: no start-up check asked its question.
  const std::string asked = testsupport::ReadFile(Log());
  EXPECT_EQ(asked.find(Res(299)), std::string::npos) << asked;
}

}  // namespace
