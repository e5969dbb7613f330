// The two monitors opened by the main window's "Performance Monitor" command and hosted in its
// form holder, on an X server of their own and taken from the screen with ImageMagick: this
// PC's counters, and a router played by a scripted agent whose readings change.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <filesystem>
#include <string>

#include "common/controls/m_zvControl.h"
#include "common/db/DbState.h"
#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "common/ui/Prompt.h"
#include "manager/commands/Commands.h"
#include "manager/controls/zvTrace.h"
#include "manager/forms/MDIForm1.h"
#include "manager/forms/MainNetworkWindows.h"
#include "manager/forms/frmCiscoCPUMon.h"
#include "manager/forms/frmMultiPing.h"
#include "manager/forms/frmpdh.h"
#include "manager/main/MainWindowRules.h"
#include "manager/main/StartupChecks.h"
#include "manager/trees/UnitTree.h"
#include "platform/pdh/Pdh.h"
#include "platform/registry/Registry.h"
#include "snmpbrowser/SnmpSettings.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/snmpbrowser/TestResponder.h"
#include "tests/support/NullBrowsers.h"
#include "tests/support/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempDir;

// Registered during static initialisation, before the tests are run; GoogleTest takes ownership of
// the environment. The variable exists only for that side effect. The screen is larger than the
// 1200 x 950 main window, so the window fits into a shot completely.
[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("1280x1024x24", "lt-monitors"));

// This PC answers OSLanguage in the language of the run.
class LanguageWmi : public testsupport::NullWmiBrowser {
 public:
  explicit LanguageWmi(std::string language) : language_(std::move(language)) {}
  // Ignores what is asked and reports success with the one fixed text. The tests use 1033, which
  // leads to the English counter paths, and 1044, which leads to the Norwegian ones.
  wmi::Value GetHostWMIValue(const std::string&, const std::string&, std::string&, bool& getRes,
                             std::string&, std::string&) override {
    getRes = true;
    return wmi::Value(language_);
  }

 private:
  std::string language_;
};

// The PC's row in the database has to carry this machine's real name, since the counter monitor
// starts only for the computer it runs on.
std::string HostName() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

class monitors_screen : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops a registry that an earlier test may have left open, so that the next access opens the
    // one below this test's own directory.
    reg::CloseRegistry();
    ASSERT_EQ(controls::RegisterServer(ZV_SNMPBROWSER, controls::kModeRegister),
              controls::kRegistered);
    const char* key = "Software\\Zenvolta\\manager";
    EXPECT_EQ(registry::CreateRegKey(key, reg::kHkeyCurrentUser), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, key, "ProgFile", "X", reg::kRegSz), 0);
    EXPECT_EQ(registry::CreateRegKey("Software\\Zenvolta\\Updalink", reg::kHkeyCurrentUser), 0);
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, "Software\\Zenvolta\\Updalink", "1",
                                    manager::FormatYmd(manager::Today()), reg::kRegSz),
              0);
    const std::string path = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path, 0);
    // The two units share type, address and memory size and differ only in name and OS text, yet
    // the same command has to open a different monitor for each.
    const auto unit = [](const std::string& name, const char* os) {
      return dbtest::Row{{"uGUID", jet::Value::Text("{U-" + name + "}")},
                         {"Datamaskinnavn", jet::Value::Text(name)},
                         {"UnitType", jet::Value::Text("PC")},
                         {"IPAdr", jet::Value::Text("127.0.0.1")},
                         {"OS", jet::Value::Text(os)},
                         {"MemoryTotal", jet::Value::Text("16384")},
                         {"SystemStatus", jet::Value::Long(1)},
                         {"ActiveState", jet::Value::Long(1)}};
    };
    dbtest::AddRows(path, "Tabell1",
                    {unit(HostName(), "Debian GNU/Linux 12"),
                     unit("router-7", "Cisco IOS Software, C2600 Software")});
    // The conditional picks the variable to assign to: the row with this machine's name fills
    // pcKey_, the other one routerKey_. A key is the row's ID followed by "@dbID", so ID 3 gives
    // "3@dbID".
    for (const dbtest::Row& r : dbtest::ReadRows(path, "SELECT ID, Datamaskinnavn FROM Tabell1"))
      (r.at("Datamaskinnavn").AsText() == HostName() ? pcKey_ : routerKey_) =
          r.at("ID").ToText() + "@dbID";
    // Written last, when the database is complete, because the main window finds its units through
    // this path.
    EXPECT_EQ(registry::SetRegValue(reg::kHkeyCurrentUser, key, "LastFile", path, reg::kRegSz), 0);
  }
  void TearDown() override {
    // The database state is shared by the process: it is released first and then replaced by a
    // fresh one, so the next test does not start with this one's tables.
    db::Db().Release();
    db::Db() = db::DbState();
    reg::CloseRegistry();
    strings::SetLanguageOverride(std::nullopt);
  }
  void Open(bool norwegian) {
    // Set before the main window is built, so that its texts are loaded in the language of the
    // run.
    strings::SetLanguageOverride(norwegian ? strings::Language::kNorwegian
                                           : strings::Language::kEnglish);
    manager::MDIForm1::Options o;
    o.programPath = dir_ / "manager";
    o.prompt = &prompt_;
    o.exit = [this] { ++exits_; };
    main_ = new manager::MDIForm1(forms_, o);
    // Makes the monitor and ping windows known to the form registry before a command asks for
    // them.
    manager::RegisterMainNetworkWindows(forms_, *main_);
    main_->Show();
    main_->Load();
    // Placed at the screen's origin with a size inside 1280 x 1024, so that widget positions
    // mapped to the screen are valid pixel positions in a shot.
    main_->setGeometry(0, 0, 1200, 950);
    testsupport::RunEventsFor(300);
  }
  void Run(int command, std::string key, const std::string& language) {
    commands::CommandEnv env;
    env.main = main_;
    env.db = &db::Db();
    env.cache = &main_->SWCache();
    env.programFolder = dir_.path();
    env.snmpBrowser = commands::CreateSnmpBrowser;
    env.wmiBrowser = [language] { return std::make_unique<LanguageWmi>(language); };
    std::string second;
    // The command is identified by its text in the current language, so it is looked up under the
    // same override that Open has set.
    commands::ExecuteCommand(env, strings::LoadResString(strings::kManager, command), second, key);
  }
  // The main window's "Performance Monitor" for the unit of that key.
  void PerformanceMonitor(const std::string& key, const std::string& language) {
    Run(1446, key, language);
  }
  QImage Shot(const std::string& name) {
    const fs::path path = testsupport::ArtifactsDir() / (name + ".png");
    // Captures the whole screen and not just the window; shot coordinates are therefore screen
    // coordinates. The file remains in the artifacts directory for viewing.
    testsupport::RunTool("import -window root " + path.string());
    return QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
  }
  // Pixels of the trace's chart area in the shot that are of that colour.
  static int Count(const QImage& shot, const manager::zvTrace& trace, QRgb color) {
    const QWidget* area = trace.picTrace();
    const QPoint at = area->mapToGlobal(QPoint(0, 0));
    int n = 0;
    // Pixels of an RGB32 image read back with alpha 255, so the same alpha is added to the wanted
    // colour; a plain 0x000000 for black would otherwise match nothing.
    for (int y = 0; y < area->height(); ++y)
      for (int x = 0; x < area->width(); ++x)
        n += shot.pixel(at.x() + x, at.y() + y) == (color | 0xFF000000u);
    return n;
  }
  static QRgb At(const QImage& shot, const QWidget& w, QPoint p) {
    const QPoint g = w.mapToGlobal(p);
    // Alpha is masked off, so the result is compared with plain values such as 0xFFFFFF.
    return shot.pixel(g.x(), g.y()) & 0xFFFFFF;
  }

  // Comes before the two environment settings because their paths are built from it; they are in
  // force before SetUp touches the registry.
  TempDir dir_;
  ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  ScopedEnv services_{"ZENVOLTA_SERVICES_DIR", (dir_ / "services").c_str()};
  ctlhost::FormRegistry forms_;
  ui::ScriptedPrompt prompt_;
  manager::MDIForm1* main_ = nullptr;
  std::string pcKey_, routerKey_;
  int exits_ = 0;  // ends of the main window
};

TEST_F(monitors_screen, PerformanceCountersOfThisPcEnglish) {
  Open(false);
  PerformanceMonitor(pcKey_, "1033");
  ASSERT_EQ(main_->ChildFormName(commands::Holder::kMiddle), "frmpdh");
  auto* form = dynamic_cast<manager::frmpdh*>(forms_.Get("frmpdh"));
  ASSERT_TRUE(form);
  EXPECT_EQ(form->CounterLanguage(), "ENG");
  // The size comes from the MemoryTotal text in the unit's database row.
  EXPECT_EQ(form->UnitMemoryTotal(), 16384);
  // Real time has to pass here: events run for ten seconds so that the timers fire and the chart
  // has something drawn when the shot is taken.
  testsupport::RunEventsFor(10000);
  const QImage shot = Shot("perfmon-en");
  const manager::zvTrace& cpu = form->Trace(0);
  EXPECT_GT(cpu.TickCount(), 7);
  EXPECT_NE(cpu.Label1(2)->text(), "");
  // Black chart, the grid's green, and a trace line in one of the three colours.
  EXPECT_GT(Count(shot, cpu, 0x000000), 1000);
  EXPECT_GT(Count(shot, cpu, qRgb(0, 102, 0)), 20);
  // The load of the machine running the test is not known beforehand, so the three line colours
  // are added up and any mix of them passes.
  EXPECT_GT(Count(shot, cpu, qRgb(0, 255, 0)) + Count(shot, cpu, qRgb(255, 255, 0)) +
                Count(shot, cpu, qRgb(255, 0, 0)),
            5);
  // The title above the first trace is the English string, the panel white.
  EXPECT_EQ(form->findChild<QLabel*>("Label1")->text().toStdString(),
            strings::LoadResString(strings::kManager, 2201));
  EXPECT_EQ(At(shot, *form, {form->width() / 2, form->height() - 40}), 0xFFFFFFu);
  // The text after << is evaluated only when the check fails, and then there is at least one
  // message, so index 0 is valid.
  EXPECT_TRUE(prompt_.asked().empty()) << prompt_.asked()[0].text;
}

TEST_F(monitors_screen, PerformanceCountersOfThisPcNorwegian) {
  Open(true);
  PerformanceMonitor(pcKey_, "1044");
  ASSERT_EQ(main_->ChildFormName(commands::Holder::kMiddle), "frmpdh");
  auto* form = dynamic_cast<manager::frmpdh*>(forms_.Get("frmpdh"));
  ASSERT_TRUE(form);
  EXPECT_EQ(form->CounterLanguage(), "NO");
  // Eight instead of ten, because a machine without swap lacks the paging rows.
  EXPECT_GE(form->CounterCount(), 8);  // the Norwegian paths are this PC's counters too
  testsupport::RunEventsFor(5000);
  const QImage shot = Shot("perfmon-nb");
  EXPECT_NE(form->Trace(0).Label1(2)->text(), "");
  EXPECT_GT(Count(shot, form->Trace(0), qRgb(0, 102, 0)), 20);
  EXPECT_EQ(form->findChild<QLabel*>("Label1")->text().toStdString(), "Prosessortid");
  EXPECT_TRUE(prompt_.asked().empty());
}

// A counter query that cannot be opened is told, and the manager ends.
TEST_F(monitors_screen, AFailedCounterQueryEndsTheManager) {
  Open(false);
  // Armed after the main window is up and directly before the command, so that the query which
  // fails is the monitor's own.
  pdh::testing::FailNextOpen(pdh::kPdhMemoryAllocationFailure);
  PerformanceMonitor(pcKey_, "1033");
  // Has to be an ASSERT: the next line takes the last message, which an empty list does not have.
  ASSERT_FALSE(prompt_.asked().empty());
  EXPECT_EQ(prompt_.asked().back().text, "OpenQuery failed");
  // The exit callback only counts here, so the process lives on and the test can see that the end
  // was asked for exactly once and the window hidden.
  EXPECT_EQ(exits_, 1);
  EXPECT_FALSE(main_->isVisible());
}

TEST_F(monitors_screen, PingAllUnitsOpensTheWindowOverTheMainWindowOnTheSelectedBranch) {
  Open(false);
  // Units without a group lie in a type folder under the top node.
  QTreeWidgetItem* unit = main_->UnitTree().Item(pcKey_);
  ASSERT_TRUE(unit && unit->parent());
  // The selection is what tells the command which units to ping; Run is later called with an empty
  // key.
  main_->UnitTreeWidget().setCurrentItem(unit->parent());
  bool seen = false;
  // The window is looked at once it shows, however long a loaded machine takes to open it; one
  // still shown after 30 s is hidden, so that the test fails instead of hanging.
  QTimer poll;
  QElapsedTimer waited;
  waited.start();
  // The window is modal, so Run does not return while it is open. The checks therefore have to run
  // from a timer inside its event loop.
  QObject::connect(&poll, &QTimer::timeout, main_, [&] {
    // Asks whether the form is loaded before fetching it, as the timer also fires before the
    // window exists.
    auto* form = forms_.IsFormLoaded("frmMultiPing")
                     ? dynamic_cast<manager::frmMultiPing*>(forms_.Get("frmMultiPing"))
                     : nullptr;
    if (form == nullptr || !form->isVisible()) return;
    if (seen) {
      if (waited.elapsed() > 30000) form->hide();
      return;
    }
    // Set before the checks, so that later timeouts take the branch above and nothing is checked
    // or photographed twice.
    seen = true;
    EXPECT_TRUE(form->isModal());
    EXPECT_EQ(form->parentWidget(), main_);
    // Both units of the fixture are of type PC and lie in the selected folder, hence two lines.
    EXPECT_EQ(form->ListView1->topLevelItemCount(), 2);
    if (QTreeWidgetItem* first = form->ListView1->topLevelItem(0)) {
      EXPECT_EQ(first->text(1), "127.0.0.1");
      EXPECT_FALSE(first->icon(0).isNull());
    }
    Shot("multiping-en");
    // Ends the modal loop, and with it the Run call below.
    form->close();
  });
  // Started before Run, because nothing after Run is reached until the window has closed.
  poll.start(50);
  Run(2600, "", "");
  // Guards against a silent pass: if the window had never shown, none of the checks in the timer
  // would have run.
  EXPECT_TRUE(seen);
  EXPECT_FALSE(forms_.IsFormLoaded("frmMultiPing"));
}

// The router: a scripted agent on a loopback port whose readings climb at each request.
class router_screen : public monitors_screen {
 protected:
  static void SetUpTestSuite() {
    responder = new snmptest::TestResponder([](const snmptest::Received& r) {
      snmptest::ResponseSpec spec;
      spec.id = r.id;
      spec.community = r.message.community;
      spec.nameOctets = r.nameOctets;
      if (r.nameOctets == snmptest::NameOctets(manager::frmCiscoCPUMon::kChassisOid)) {
        spec.valueTag = 0x02;
        spec.value = std::string(1, '\x07');
      } else {
        // Counts the CPU requests of both tests together; chassis requests do not advance it.
        static std::atomic<int> n{0};
        // 5 seconds, 1 minute, 5 minutes: high, middle, low.
        const int step = n++;
        const int base =
            r.nameOctets == snmptest::NameOctets(manager::frmCiscoCPUMon::kCpuOids[0])   ? 80
            : r.nameOctets == snmptest::NameOctets(manager::frmCiscoCPUMon::kCpuOids[1]) ? 60
                                                                                         : 20;
        // Adds 0 to 8, so the five-second object moves between 80 and 88, the one-minute one
        // between 60 and 68 and the five-minute one between 20 and 28. If the three are asked in
        // turn, the count grows by 3 from one poll to the next and the first object reads 80, 83,
        // 86 and then 80 again.
        spec.value = std::to_string(base + step % 9);
      }
      return std::vector<snmptest::Reply>{{snmptest::BuildResponse(spec)}};
    });
    // Has to be set before a monitor sends its first request, since the port is only known once
    // the responder is running.
    setenv(snmpbrowser::kAgentPortVariable, std::to_string(responder->port()).c_str(), 1);
    setenv(snmpbrowser::kDefaultWaitVariable, "1500", 1);
  }
  static void TearDownTestSuite() {
    delete responder;
    responder = nullptr;
  }
  // Shared by both languages: titles are compared with the string table of the current language,
  // while colours and positions do not depend on it.
  void Check(bool norwegian, const std::string& name) {
    Open(norwegian);
    PerformanceMonitor(routerKey_, "");
    ASSERT_EQ(main_->ChildFormName(commands::Holder::kMiddle), "frmCiscoCPUMon");
    auto* form = dynamic_cast<manager::frmCiscoCPUMon*>(forms_.Get("frmCiscoCPUMon"));
    ASSERT_TRUE(form);
    testsupport::RunEventsFor(6000);
    const QImage shot = Shot(name);
    EXPECT_NE(form->ChassisText(), "");
    // The header strip, light blue, with the router icon at its left.
    const QWidget* header = form->findChild<QWidget*>("zvButton2");
    ASSERT_TRUE(header);
    // Taken 30 pixels from the right edge, away from icon and text, as a sample of the bare strip.
    const QColor strip(At(shot, *header, {header->width() - 30, 44}));
    EXPECT_GT(strip.blue(), strip.red() + 20);
    // At the icon's place the colour must differ from the strip, or the icon was not drawn.
    // QColor::rgb() carries alpha 255, which is masked off because At returns none.
    EXPECT_NE(At(shot, *header, {34, 44}), strip.rgb() & 0xFFFFFFu);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GT(Count(shot, form->Trace(i), qRgb(0, 102, 0)), 20) << i;
      EXPECT_GE(form->Trace(i).TickCount(), 4) << i;
    }
    // The five-second load of 80 and up draws yellow or red, the five-minute one green.
    EXPECT_GT(Count(shot, form->Trace(0), qRgb(255, 255, 0)) +
                  Count(shot, form->Trace(0), qRgb(255, 0, 0)),
              2);
    // The five-minute readings end at 28, far below the warning limit, so this line has to be
    // green whenever the shot is taken.
    EXPECT_GT(Count(shot, form->Trace(2), qRgb(0, 255, 0)), 2);
    EXPECT_EQ(form->findChild<QLabel*>("Label1")->text().toStdString(),
              strings::LoadResString(strings::kManager, 2210));
    EXPECT_TRUE(prompt_.asked().empty());
  }
  static snmptest::TestResponder* responder;
};
// The static member needs this definition outside the class; it stays null until the suite is set
// up.
snmptest::TestResponder* router_screen::responder = nullptr;

TEST_F(router_screen, CpuLoadOfTheRouterEnglish) {
  Check(false, "ciscocpumon-en");
}

TEST_F(router_screen, CpuLoadOfTheRouterNorwegian) {
  Check(true, "ciscocpumon-nb");
}

}  // namespace
