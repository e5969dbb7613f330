// The Updalink program itself on an X server of the test's own: its window, a second instance,
// check mode's three endings and a window run with a slowed file, with screenshots.

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "common/registry/Registry.h"
#include "platform/process/Spawn.h"
#include "tests/support/ProcessWorld.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "tests/updater/UpdateSite.h"
#include "updater/core/Startup.h"

namespace {

namespace fs = std::filesystem;
using updatertest::Row;
using updatertest::UpdateSite;

[[maybe_unused]] testing::Environment* const kX =
    testing::AddGlobalTestEnvironment(new testsupport::XvfbEnvironment("1024x768x24", "updalink"));

const std::vector<std::string> kOwnLines = {"-#-", "-#-", "-#-"};

std::string Shell(const std::string& command) {
  int status = 0;
  std::string out = testsupport::RunCommand(command + " 2>/dev/null", &status);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

bool Has(const QImage& image, const QRect& area, QRgb colour) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) == (colour | 0xFF000000u)) return true;
  return false;
}

class Updalink : public testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::InOwnProcessWorld()) GTEST_SKIP() << testsupport::OwnProcessWorldMissing();
    site_.Install(UPDALINK, "Updalink");
    for (const char* name : {"manager", "lumitax", "Updalink2"}) site_.Install(UPDATER_STUB, name);
    for (const char* unit : {"zenvolta-server", "zenvolta-importserver", "zenvolta-webagent"})
      site_.SetService(std::string(unit) + ".service", 4);
    fs::create_directories(Run());
    ::chmod(Run().c_str(), 0700);
    site_.StartServer();
    site_.WriteSettings(site_.Host());
  }
  void TearDown() override {
    for (pid_t p : started_)
      if (proc::TryExitCode(p) == proc::kStillActive) {
        ::kill(p, SIGKILL);
        ::waitpid(p, nullptr, 0);
      }
  }
  fs::path Run() const { return site_.Root() / "run"; }
  fs::path PromptLog() const { return site_.Root() / "prompt.log"; }

  // answer "box": the program's boxes are real windows, not logged.
  pid_t Start(const std::vector<std::string>& args, const std::string& lang = "C",
              const std::string& answer = "") {
    std::vector<std::string> argv = {"ZENVOLTA_REGISTRY_DIR=" + site_.RegistryDir().string(),
                                     "ZENVOLTA_SERVICES_DIR=" + site_.ServicesDir().string(),
                                     "ZENVOLTA_PROMPT_LOG=" + PromptLog().string(),
                                     "ZENVOLTA_PROMPT_ANSWER=" + answer,
                                     "ZENVOLTA_UPDATER_START_PAUSE_MS=0",
                                     "ZENVOLTA_UPDATER_END_GRACE_MS=1000",
                                     "XDG_RUNTIME_DIR=" + Run().string(),
                                     "QT_FONT_DPI=96",
                                     "LANG=" + lang,
                                     "LC_ALL=",
                                     (site_.AppPath() / "Updalink").string()};
    if (answer == "box") argv.erase(argv.begin() + 2, argv.begin() + 4);
    argv.insert(argv.end(), args.begin(), args.end());
    const proc::SpawnResult r = proc::Spawn("/usr/bin/env", argv);
    started_.push_back(r.pid);
    return r.pid;
  }
  // The exit code once the program ended, -1 after the wait.
  int WaitEnd(pid_t pid, int seconds = 20) {
    for (int i = 0; i < seconds * 50; ++i) {
      const int code = proc::TryExitCode(pid);
      if (code != proc::kStillActive) return code;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  // The updater's window, or "" when none shows within the wait.
  std::string Window(int seconds = 15) {
    return Shell("timeout " + std::to_string(seconds) +
                 " xdotool search --sync --onlyvisible --name '^Zenvolta Updalink$' | head -1");
  }
  int WindowCount() {
    const std::string ids = Shell("xdotool search --onlyvisible --name '^Zenvolta Updalink$'");
    return ids.empty() ? 0 : static_cast<int>(std::count(ids.begin(), ids.end(), '\n')) + 1;
  }
  QImage Shot(const std::string& window, const std::string& name) {
    const std::string path = std::string(std::getenv("LT_BINARY_DIR")) + "/" + name;
    Shell("import -window " + window + " " + path);
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  }
  // The first shot of a window just mapped: it is taken again until the program has painted
  // it (an unpainted window is black all over), at most 10 s.
  QImage PaintedShot(const std::string& window, const std::string& name) {
    QImage shot;
    for (int i = 0; i < 200; ++i) {
      shot = Shot(window, name);
      if (!shot.isNull() && !AllBlack(shot)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return shot;
  }
  static bool AllBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) != 0) return false;
    return true;
  }
  void Click(const std::string& window, int x, int y) {
    Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
          std::to_string(y) + " click 1");
  }
  // The proxy dialog's window, or "" when none shows within the wait.
  std::string Dialog(int seconds) {
    return Shell("timeout " + std::to_string(seconds) +
                 " xdotool search --sync --onlyvisible --name '^Updalink Oppsett$' | head -1");
  }
  // "Oppsett" clicked and the manual option picked: the dialog's window, "" when none showed.
  std::string OpenProxyDialogOnManual(const std::string& window) {
    Click(window, 176 + 36, 297 + 12);
    const std::string box = Dialog(15);
    if (!box.empty()) Click(box, 16 + 20, 72 + 8);  // Manuellt oppsett av proxy instillinger
    return box;
  }
  // True once the proxy dialog has closed (within the wait).
  bool DialogGone(int seconds = 5) {
    for (int i = 0; i < seconds * 50; ++i) {
      if (Dialog(1).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
#ifdef LT_WM_CLOSE
  // The close box as a window manager sends it. Without one Qt now and then passes over the
  // request; it is pressed again, as a hand would, until `done` holds (at most three times).
  bool PressCloseBox(const std::string& window, const std::function<bool(int seconds)>& done) {
    for (int press = 0; press < 3; ++press) {
      if (Shell(std::string(LT_WM_CLOSE) + " " + window + "; echo $?") != "0") return false;
      if (done(press < 2 ? 5 : 20)) return true;
    }
    return false;
  }
  // The close box of the main window: the exit code, -1 when the program did not end.
  int CloseMainWindow(const std::string& window, pid_t pid) {
    int code = -1;
    PressCloseBox(window, [&](int seconds) { return (code = WaitEnd(pid, seconds)) != -1; });
    return code;
  }
#endif
  // What the updater started from its folder has ended, and so written its log.
  bool StartedProgramsEnded() { return updatertest::FolderProgramsEnded(site_.AppPath(), 10); }
  std::string CheckDate() {
    testsupport::ScopedEnv env("ZENVOLTA_REGISTRY_DIR", site_.RegistryDir().c_str());
    reg::CloseRegistry();
    const std::string v =
        registry::GetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\Updalink", "1");
    reg::CloseRegistry();
    return v;
  }

  UpdateSite site_;
  std::vector<pid_t> started_;
};

TEST_F(Updalink, TheWindowInBothLanguagesAndOneInstance) {
  site_.PublishRows(kOwnLines);
  for (const std::string lang : {"C", "nb_NO.UTF-8"}) {
    SCOPED_TRACE(lang);
    fs::remove(site_.AppPath() / "manager.log");
    const pid_t first = Start({"ltx30"}, lang);
    const std::string window = Window();
    ASSERT_FALSE(window.empty());
    const QImage shot =
        PaintedShot(window, lang == "C" ? "updalink-main.png" : "updalink-main-nb.png");
    ASSERT_EQ(shot.size(), QSize(458, 329));
    // The connecting step names the server after "Kobler til", which ends near x = 205.
    EXPECT_TRUE(Has(shot, QRect(215, 88, 80, 17), qRgb(0, 0, 0)));
    for (int x = 128; x <= 448; x += 32) {
      EXPECT_EQ(shot.pixel(x, 72), qRgb(0x80, 0x80, 0x80)) << x;  // system colour 12
      EXPECT_EQ(shot.pixel(x, 73), qRgb(0xFF, 0xFF, 0xFF)) << x;  // system colour 14
    }
    for (int top : {232, 256}) {
      EXPECT_EQ(shot.pixel(148, top), qRgb(0xBC, 0xB8, 0xBC));
      EXPECT_EQ(shot.pixel(148, top + 8), qRgb(0xB3, 0xBD, 0xB3));
      // The text sits in the middle of the bar, nowhere near its ends.
      EXPECT_TRUE(Has(shot, QRect(270, top + 2, 40, 13), qRgb(0, 0, 0)));
      EXPECT_FALSE(Has(shot, QRect(140, top + 2, 100, 13), qRgb(0, 0, 0)));
    }
    // A second one ends at once and shows nothing.
    const pid_t second = Start({"ltx30"}, lang);
    EXPECT_EQ(WaitEnd(second, 10), 0);
    EXPECT_EQ(WindowCount(), 1);
    // Avbryt: the manager was not running, so it starts in database-check mode.
    Click(window, 376 + 36, 297 + 12);
    EXPECT_EQ(WaitEnd(first), 0);
    EXPECT_TRUE(StartedProgramsEnded());
    EXPECT_EQ(updatertest::StubLog(site_.AppPath() / "manager"),
              std::vector<std::string>{"argv: /dbCheck"});
  }
}

// The proxy dialog by a person's road: opened by its button, the manual option picked, then
// Escape, which closes nothing; Avbryt closes it. Opened again and left by its close box after
// the manual option, the kind found is back, so "Start" reaches the server (nothing newer is
// found) instead of failing to connect.
TEST_F(Updalink, TheProxyDialogByAPersonsRoad) {
  site_.PublishRows(kOwnLines);
  for (const std::string lang : {"C", "nb_NO.UTF-8"}) {
    SCOPED_TRACE(lang);
    fs::remove(PromptLog());
    const pid_t pid = Start({"ltx30"}, lang);
    const std::string window = Window();
    ASSERT_FALSE(window.empty());
    const std::string box = OpenProxyDialogOnManual(window);
    ASSERT_FALSE(box.empty());
    Shell("xdotool windowfocus --sync " + box + " key Escape");
    // Escape is handled at once; the dialog then still shows the manual option picked.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(Dialog(1), box);
    const QImage shot =
        Shot(box, lang == "C" ? "updalink-proxy-escape.png" : "updalink-proxy-escape-nb.png");
    EXPECT_TRUE(Has(shot, QRect(84, 132, 100, 12), qRgb(0xFF, 0xFF, 0xFF)));  // Text1 enabled
    Click(box, 224 + 36, 184 + 12);  // Avbryt
    EXPECT_TRUE(DialogGone());
#ifdef LT_WM_CLOSE
    const std::string again = OpenProxyDialogOnManual(window);
    ASSERT_FALSE(again.empty());
    ASSERT_TRUE(PressCloseBox(again, [&](int seconds) { return DialogGone(seconds); }));
    Click(window, 296 + 36, 297 + 12);  // Start
    const std::string found = "64|Zenvolta Updalink|Fant ingen nyere oppdateringer.";
    bool told = false;
    for (int i = 0; i < 500 && !told; ++i) {
      told = updatertest::Contains(updatertest::ReadLines(PromptLog()), found);
      if (!told) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(told) << testing::PrintToString(updatertest::ReadLines(PromptLog()));
#endif
    Click(window, 376 + 36, 297 + 12);  // Avbryt, or Fullfør after the run
    EXPECT_EQ(WaitEnd(pid), 0);
    // The manager it started has ended before the next start looks for it.
    EXPECT_TRUE(StartedProgramsEnded());
  }
}

#ifdef LT_WM_CLOSE
// The close box as a window manager sends it: before a run the program ends and starts the
// manager normally; during a run it ends at once, and the services the run stopped run again.
TEST_F(Updalink, TheCloseBoxBeforeAndDuringARun) {
  site_.PublishRows(kOwnLines);
  const pid_t before = Start({"ltx30"});
  std::string window = Window();
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(CloseMainWindow(window, before), 0);
  EXPECT_TRUE(StartedProgramsEnded());
  EXPECT_EQ(updatertest::StubLog(site_.AppPath() / "manager"), std::vector<std::string>{"argv:"});
  EXPECT_TRUE(site_.ServiceLog().empty());

  fs::remove(site_.AppPath() / "manager.log");
  Row stalled;
  stalled.name = "big.bin";
  site_.PublishRows({"-#-", "-#-", "-#-", site_.ServeRow(stalled, std::string(100000, 'x'))});
  site_.SetFaults(R"({"/update/files/big.bin": {"stall": 20000}})");
  const pid_t run = Start({"ltx30", "start"});
  window = Window();
  ASSERT_FALSE(window.empty());
  bool fetching = false;
  for (int i = 0; i < 500 && !fetching; ++i) {
    for (const std::string& r : site_.Requests()) fetching = fetching || r.find("big.bin") != r.npos;
    if (!fetching) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(fetching);
  EXPECT_EQ(proc::TryExitCode(run), proc::kStillActive);
  EXPECT_EQ(CloseMainWindow(window, run), 0);
  EXPECT_TRUE(StartedProgramsEnded());
  EXPECT_EQ(site_.ServiceLog(),
            (std::vector<std::string>{
                "stop zenvolta-server.service", "stop zenvolta-importserver.service",
                "stop zenvolta-webagent.service", "start zenvolta-server.service",
                "start zenvolta-importserver.service", "start zenvolta-webagent.service"}));
  EXPECT_EQ(updatertest::StubLog(site_.AppPath() / "manager"), std::vector<std::string>{"argv:"});
  EXPECT_FALSE(fs::exists(site_.AppPath() / "big.bin"));
}
#endif

// The second updater gets the updater's whole command line, words that the window toolkit
// would take for itself included.
TEST_F(Updalink, TheHandOverPassesTheWholeCommandLine) {
  Row own;
  own.name = "Updalink2.cfg";
  site_.PublishRows({"-#-", updatertest::RowText(own, "x"), "-#-"});
  EXPECT_EQ(WaitEnd(Start({"/q", "ltx30", "start", "-name", "upd", "-reverse"})), 0);
  EXPECT_TRUE(updatertest::StubLogged(site_.AppPath() / "Updalink2",
                                      "argv: /q ltx30 start -name upd -reverse"))
      << testing::PrintToString(updatertest::StubLog(site_.AppPath() / "Updalink2"));
}

// The check's question as a real box, in both languages: Escape answers No (nothing is
// started, the program ends), Return the default Yes (the window comes up for the run).
TEST_F(Updalink, TheCheckQuestionAsABox) {
  Row row;
  row.name = "new.dat";
  site_.PublishRows({"-#-", "-#-", "-#-", site_.ServeRow(row, "new bytes")});
  for (const std::string lang : {"C", "nb_NO.UTF-8"}) {
    SCOPED_TRACE(lang);
    for (const char* key : {"Escape", "Return"}) {
      SCOPED_TRACE(key);
      fs::remove(site_.AppPath() / "manager.log");
      const pid_t pid = Start({"ltx30", "CheckUpdates"}, lang, "box");
      // The main window is not shown before the answer: the one window of the title is the box.
      const std::string box = Window();
      ASSERT_FALSE(box.empty());
      const QImage shot = PaintedShot(
          box, std::string("updalink-question") + (lang == "C" ? "" : "-nb") + ".png");
      EXPECT_GT(shot.width(), 200);
      EXPECT_LT(shot.width(), 458 + 300);  // a box, not the main window
      Shell("xdotool windowfocus --sync " + box + " key " + key);
      if (std::string(key) == "Escape") {
        EXPECT_EQ(WaitEnd(pid), 0);
        EXPECT_TRUE(StartedProgramsEnded());
        EXPECT_TRUE(updatertest::StubLog(site_.AppPath() / "manager").empty());
        continue;
      }
      std::string window;
      for (int i = 0; i < 250 && (window.empty() || window == box); ++i) {
        window = Window(1);
        if (window.empty() || window == box)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ASSERT_FALSE(window.empty());
      ASSERT_NE(window, box);
      EXPECT_EQ(PaintedShot(window, "updalink-after-yes.png").size(), QSize(458, 329));
      Click(window, 376 + 36, 297 + 12);  // Avbryt
      EXPECT_EQ(WaitEnd(pid), 0);
      EXPECT_TRUE(StartedProgramsEnded());
    }
  }
}

TEST_F(Updalink, CheckModeEndings) {
  // Nothing newer: today's date stored, the manager started, no window.
  site_.PublishRows(kOwnLines);
  EXPECT_EQ(WaitEnd(Start({"ltx30", "CheckUpdates"})), 0);
  EXPECT_EQ(CheckDate(), updater::Today());
  EXPECT_TRUE(StartedProgramsEnded());
  EXPECT_EQ(updatertest::StubLog(site_.AppPath() / "manager"), std::vector<std::string>{"argv:"});
  EXPECT_FALSE(fs::exists(PromptLog()));

  // Newer files: the question; No starts nothing.
  fs::remove(site_.AppPath() / "manager.log");
  Row row;
  row.name = "new.dat";
  site_.PublishRows({"-#-", "-#-", "-#-", site_.ServeRow(row, "new bytes")});
  EXPECT_EQ(WaitEnd(Start({"ltx30", "CheckUpdates"}, "C", "7")), 0);
  EXPECT_EQ(updatertest::ReadLines(PromptLog()),
            std::vector<std::string>{
                "4132|Zenvolta Updalink|Nye oppdateringer av Lumitax finnes for nedlasting fra "
                "internett. Vil du starte internett oppdatering nå?"});
  EXPECT_TRUE(StartedProgramsEnded());
  EXPECT_TRUE(updatertest::StubLog(site_.AppPath() / "manager").empty());

  // Yes: the window stays for the user.
  const pid_t yes = Start({"ltx30", "CheckUpdates"}, "C", "6");
  const std::string window = Window();
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(proc::TryExitCode(yes), proc::kStillActive);
  Click(window, 376 + 36, 297 + 12);
  EXPECT_EQ(WaitEnd(yes), 0);

  // The server down: nothing stored, the manager started.
  {
    testsupport::ScopedEnv env("ZENVOLTA_REGISTRY_DIR", site_.RegistryDir().c_str());
    reg::CloseRegistry();
    (void)registry::DeleteRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\Updalink",
                                   "1");  // absent already is as good
    reg::CloseRegistry();
  }
  site_.KillServer();
  fs::remove(site_.AppPath() / "manager.log");
  EXPECT_EQ(WaitEnd(Start({"ltx30", "CheckUpdates"})), 0);
  EXPECT_EQ(CheckDate(), "");
  EXPECT_TRUE(StartedProgramsEnded());
  EXPECT_EQ(updatertest::StubLog(site_.AppPath() / "manager"), std::vector<std::string>{"argv:"});
}

TEST_F(Updalink, AWindowRunWithASlowFileAndAFailingOne) {
  Row slow, missing;
  slow.name = "big.bin";
  missing.name = "gone.bin";
  missing.description = "borte";
  const std::string bytes(120 * 1024, 'x');
  site_.PublishRows(
      {"-#-", "-#-", "-#-", site_.ServeRow(slow, bytes), site_.ServeRow(missing, "abc")});
  site_.SetFaults(
      R"({"/update/files/big.bin": {"slow": 40}, "/update/files/gone.bin": {"status": 404}})");
  const pid_t run = Start({"ltx30", "start"});
  const std::string window = Window();
  ASSERT_FALSE(window.empty());
  bool fetching = false;
  for (int i = 0; i < 500 && !fetching; ++i) {
    for (const std::string& r : site_.Requests())
      fetching = fetching || r.find("big.bin") != r.npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(fetching);
  // The slow file takes seconds: shot once its bar has begun to fill.
  const QRgb tick = qRgb(0, 153, 0), hand = qRgb(255, 224, 176), green = qRgb(0x1A, 0xE4, 0x1A);
  QImage mid;
  for (int i = 0; i < 200; ++i) {
    mid = Shot(window, "updalink-download.png");
    if (mid.pixel(131, 232 + 8) == green) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(Has(mid, QRect(128, 88, 16, 16), tick));                    // row 0
  EXPECT_TRUE(Has(mid, QRect(128, 112, 16, 16), tick));                   // row 1
  EXPECT_TRUE(Has(mid, QRect(128, 136, 16, 16), hand));                   // row 2
  EXPECT_TRUE(Has(mid, QRect(128, 8, 329, 57), qRgb(0x3A, 0x6E, 0xA5)));  // the clip's globe
  EXPECT_EQ(mid.pixel(131, 232 + 8), green);                              // part-filled, not full
  EXPECT_NE(mid.pixel(440, 232 + 8), green);
  // The end: both bars full, the failed file marked, the clip gone (the window may be painted a
  // moment after each).
  const QRect clip(128, 8, 329, 57);
  QImage done;
  for (int i = 0; i < 300; ++i) {
    done = Shot(window, "updalink-done.png");
    if (done.pixel(440, 256 + 8) == green && Has(done, QRect(128, 160, 16, 16), tick) &&
        !Has(done, clip, qRgb(0x3A, 0x6E, 0xA5)))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(done.pixel(440, 232 + 8), green);
  EXPECT_EQ(done.pixel(440, 256 + 8), green);
  EXPECT_TRUE(Has(done, QRect(128, 136, 16, 16), qRgb(204, 0, 0)));         // download row: cross
  EXPECT_FALSE(Has(done, clip, qRgb(0x3A, 0x6E, 0xA5)));  // clip hidden
  EXPECT_EQ(proc::TryExitCode(run), proc::kStillActive);
  Click(window, 376 + 36, 297 + 12);  // Fullfør
  EXPECT_EQ(WaitEnd(run), 1);
  EXPECT_EQ(testsupport::ReadFile(site_.AppPath() / "big.bin"), bytes);
}

}  // namespace
