#pragma once
// What the tests of the wired main window share: a registry as after an earlier start, the two
// languages each test runs in, and the real pointer on the test's own X server with bounded
// waits for what it sets off.

#include <gtest/gtest.h>

#include <QPoint>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "manager/forms/MDIForm1.h"
#include "manager/main/MainWiring.h"
#include "manager/main/StartupChecks.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"

namespace testsupport {

inline constexpr const char* kManagerKey = "Software\\Zenvolta\\manager";

// One text value of the current user's registry, its key made when missing.
inline void SetUserValue(const std::string& key, const std::string& name,
                         const std::string& value) {
  ASSERT_EQ(registry::CreateRegKey(key, reg::kHkeyCurrentUser), 0);
  ASSERT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, key, name, value, reg::kRegSz), 0);
}

// The program folder is known and today's update check is done, so that the main window opens
// without its first-start questions.
inline void StartedBefore() {
  SetUserValue(kManagerKey, "ProgFile", "X");
  SetUserValue("Software\\Zenvolta\\Updalink", "1", manager::FormatYmd(manager::Today()));
}

inline auto BothLanguages() {
  return ::testing::Values(strings::Language::kEnglish, strings::Language::kNorwegian);
}
inline std::string LanguageName(const ::testing::TestParamInfo<strings::Language>& info) {
  return info.param == strings::Language::kEnglish ? "English" : "Norwegian";
}
// For the names of the screenshots.
inline std::string LanguageTag(strings::Language language) {
  return language == strings::Language::kEnglish ? "en" : "nb";
}

// A test of the main window in one of the two languages, on a registry and services folder of
// its own, as after an earlier start.
class MainWindowTest : public ::testing::TestWithParam<strings::Language> {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    strings::SetLanguageOverride(GetParam());
    StartedBefore();
  }
  void TearDown() override {
    reg::CloseRegistry();
    strings::SetLanguageOverride(std::nullopt);
  }
  std::string Lang() const { return LanguageTag(GetParam()); }
  // The main window as the program makes it, every window registered and wired, not shown yet;
  // prompt null: the program's own boxes.
  manager::MDIForm1* NewMainWindow(ctlhost::FormRegistry& forms, ui::Prompt* prompt,
                                   std::unique_ptr<manager::MainWiring>* wiring,
                                   std::function<void()> exit) const {
    manager::MDIForm1::Options o;
    o.programPath = dir_ / "manager";
    o.prompt = prompt;
    o.exit = std::move(exit);
    auto* main = new manager::MDIForm1(forms, o);
    *wiring = manager::WireMainWindow(forms, *main, {dir_ / "manager", dir_.path(), ""});
    return main;
  }
  // An empty inventory database in the test's folder; its path.
  std::string NewDatabase() const {
    const std::string path = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path, 0);
    return path;
  }

  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv services_{"ZENVOLTA_SERVICES_DIR", (dir_ / "services").c_str()};
};

// Moves the pointer there, then does what xdotool is told ("click 1", "click --repeat 2 1").
inline void PointerAt(const QPoint& at, const std::string& what) {
  RunTool("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " " +
          what);
}
inline void ClickAt(const QPoint& at, int button) {
  PointerAt(at, "click " + std::to_string(button));
}

// The middle of a row of the list, on the screen.
inline QPoint RowCentre(QTreeWidget& list, QTreeWidgetItem* row) {
  return list.viewport()->mapToGlobal(list.visualItemRect(row).center());
}

// Runs events until done holds, at most five seconds, then a little more so that what the
// change set off (a menu placed, a repaint) has run too; whether it holds.
template <typename Done>
bool WaitFor(Done done) {
  RunEventsUntil(done, 5000);
  RunEventsFor(100);
  return done();
}

}  // namespace testsupport
