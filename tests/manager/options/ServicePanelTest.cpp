// The panel of the suite's services over the services fake (and systemd where it runs).

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <thread>

#include <unistd.h>

#include "common/services/m_NTService.h"
#include "manager/options/ServicePanel.h"
#include "platform/gdi/System.h"
#include "platform/services/Services.h"
#include "platform/winmsg/WinMsg.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks how service states map to colours and words, then drives options::ServicePanel with real
// Qt widgets over a fake made of files. The fixture writes a state file per unit and reads
// services.log, where accepted stop and start requests appear; the panel shows the states on its
// timer or on Refresh, and sends requests from its buttons or RestartServies. The environment and
// the Controls must be set before a panel is built. The last test leaves the fake and uses systemd
// itself.
constexpr char kServerUnit[] = "zenvolta-server.service";
constexpr char kImportUnit[] = "zenvolta-importserver.service";

TEST(service_panel, StatesGiveTheirColourAndWord) {
  const struct {
    int state;
    // Packed as 0x00BBGGRR, red in the lowest byte: 0x0000C0 is red 192, and 0x00C0C0 is red and
    // green, which gives yellow.
    std::int32_t colour;
    const char* word;
  } cases[] = {
      {0, 0x000000, "unknown"},
      {1, 0x0000C0, "stopped"},
      {2, 0x00C0C0, "start-pending"},
      {3, 0x0000C0, "stop-pending"},
      {4, 0x00C000, "running"},
      {5, 0x00C0C0, "continue-pending"},
      {6, 0x00C0C0, "pause-pending"},
      {7, 0x00C0C0, "paused"},
      {8, options::kMenuBarColour, "unknown"},
      {-1, options::kMenuBarColour, "unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(options::ServiceLampColour(c.state), c.colour) << c.state;
    EXPECT_EQ(options::ServiceStateWord(c.state), c.word) << c.state;
  }
  // A system colour has the high bit set and its index below, 30 for the menu bar. As a signed
  // 32-bit number it is negative, hence the cast.
  EXPECT_EQ(static_cast<std::uint32_t>(options::kMenuBarColour), 0x80000000u + 30);
}

// Gives each test its own services directory and widgets. Controls holds only pointers to these
// members; the panels are locals of the test bodies, so they are gone before the widgets are.
class Panel : public testing::Test {
 protected:
  void SetUp() override {
    // The version outlives a single test, so each one starts from the default.
    winmsg::SetVersion({});
    controls.strLTXStat = &serverLamp;
    controls.lblLTXStat = &serverText;
    controls.strLTXImpStat = &importLamp;
    controls.lblLTXImpStat = &importText;
    controls.svcStart = &start;
    controls.svcStop = &stop;
    controls.Timer1 = &timer;
  }
  // Writes the state as a decimal number and a newline. Calling it again during a test plays a
  // change made outside the panel.
  void SetState(const char* unit, int state) {
    testsupport::WriteFile(dir_ / (std::string(unit) + ".state"), std::to_string(state) + "\n");
  }
  // The log may not exist before a request has been accepted; that case reads as empty.
  std::string Log() const {
    return std::filesystem::exists(dir_ / "services.log")
               ? testsupport::ReadFile(dir_ / "services.log")
               : std::string();
  }
  // A lamp is a line edit whose Base colour, the field's background, carries the state.
  static QColor Lamp(const QWidget& lamp) { return lamp.palette().color(QPalette::Base); }

  testsupport::TempDir dir_;
  // Must stay below dir_: members are initialised in declaration order, and this one uses the
  // directory's path.
  testsupport::ScopedEnv env_{"ZENVOLTA_SERVICES_DIR", dir_.path().c_str()};
  QLineEdit serverLamp, importLamp;
  QLabel serverText, importText;
  QPushButton start, stop;
  QTimer timer;
  options::ServicePanel::Controls controls;
};

TEST_F(Panel, service_panel_FirstTickShowsTheStatesUntilThenMenuBarAndEmpty) {
  SetState(kImportUnit, 3);
  options::ServicePanel panel(controls);
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 2000);
  const gdi::ColorRef menuBar = gdi::GetSysColor(gdi::kColorMenuBar);
  // Until the first refresh the lamp shows the menu bar colour, unpacked here from the lowest byte
  // (red) upwards.
  EXPECT_EQ(Lamp(serverLamp), QColor(menuBar & 0xFF, (menuBar >> 8) & 0xFF, menuBar >> 16));
  EXPECT_TRUE(serverText.text().isEmpty());
  panel.Refresh();
  // Not installed: black and unknown.
  EXPECT_EQ(Lamp(serverLamp), QColor(0, 0, 0));
  EXPECT_EQ(serverText.text(), "Lumitax Server Service is unknown");
  EXPECT_EQ(Lamp(importLamp), QColor(192, 0, 0));
  EXPECT_EQ(importText.text(), "Lumitax Import Server Service is stop-pending");
  SetState(kServerUnit, 4);
  timer.setInterval(1);  // the tick, sooner
  timer.start();
  // The timer fires only while events are processed, so sleeping alone would never deliver a tick.
  // The loop ends early on success and gives up after 50 rounds of at least 5 ms.
  for (int i = 0; i < 50 && serverText.text().endsWith("unknown"); ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(serverText.text(), "Lumitax Server Service is running");
  EXPECT_EQ(Lamp(serverLamp), QColor(0, 192, 0));
}

TEST_F(Panel, service_panel_ButtonsStopAndStartBothOneRefusalSilent) {
  SetState(kServerUnit, 4);
  SetState(kImportUnit, 1);
  options::ServicePanel panel(controls);
  stop.click();  // the import server's stop is refused: it is stopped already
  EXPECT_EQ(Log(), "stop zenvolta-server.service\n");
  SetState(kImportUnit, 4);
  SetState(kServerUnit, 4);
  // Removes the log so that the next expectation covers only the second click.
  std::filesystem::remove(dir_ / "services.log");
  stop.click();
  EXPECT_EQ(Log(), "stop zenvolta-server.service\nstop zenvolta-importserver.service\n");
  start.click();
  EXPECT_EQ(services::GetServiceState(services::kServerService), 4);
  EXPECT_EQ(services::GetServiceState(services::kImportService), 4);
  EXPECT_EQ(Log(),
            "stop zenvolta-server.service\nstop zenvolta-importserver.service\n"
            "start zenvolta-server.service\nstart zenvolta-importserver.service\n");
}

TEST_F(Panel, service_panel_RestartAwaitsASlowStopWhileTheWindowLives) {
  SetState(kServerUnit, 4);
  SetState(kImportUnit, 4);
  // The .stops file makes the unit's stop take that many milliseconds.
  testsupport::WriteFile(dir_ / (std::string(kImportUnit).append(".stops")), "3000\n");
  options::ServicePanel panel(controls);
  int ticks = 0;
  QTimer other;
  QObject::connect(&other, &QTimer::timeout, [&ticks] { ++ticks; });
  // This timer advances only if the wait inside RestartServies processes events. A 3000 ms wait
  // has room for about 30 ticks, so requiring 10 leaves slack for a slow machine.
  other.start(100);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_TRUE(panel.RestartServies().empty());
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_GE(took, std::chrono::milliseconds(2900));
  EXPECT_GE(ticks, 10) << "the event loop ran during the wait";
  EXPECT_EQ(services::GetServiceState(services::kServerService), 4);
  EXPECT_EQ(services::GetServiceState(services::kImportService), 4);
  // Both stops are sent before either start.
  EXPECT_EQ(Log(),
            "stop zenvolta-server.service\nstop zenvolta-importserver.service\n"
            "start zenvolta-server.service\nstart zenvolta-importserver.service\n");
}

TEST_F(Panel, service_panel_ARefusedStartIsNamedAnAcceptedOneOrAMissingServiceIsNot) {
  SetState(kImportUnit, 4);
  // The import server's start is accepted and it stops again at once: accepted is not refused,
  // the lamp tells the rest. The server is not installed.
  testsupport::WriteFile(dir_ / (std::string(kImportUnit).append(".starts")), "1\n");
  options::ServicePanel panel(controls);
  EXPECT_TRUE(panel.RestartServies().empty());
  EXPECT_EQ(services::GetServiceState(services::kImportService), 1);
  // A stop that outlasts the wait: the start comes too early and is refused.
  SetState(kImportUnit, 4);
  std::filesystem::remove(dir_ / (std::string(kImportUnit).append(".starts")));
  testsupport::WriteFile(dir_ / (std::string(kImportUnit).append(".stops")), "5000\n");
  // The stop now takes 5000 ms, far beyond the shortened wait, so the start meets a service that
  // is still stopping.
  panel.SetRestartLimits(50, 300);
  // The server is not installed, and a missing service is not reported, so the import server
  // stands alone in the list.
  EXPECT_EQ(panel.RestartServies(), std::vector<std::string>{services::kImportService});
}

TEST_F(Panel, service_panel_OffTheNtFamilyThePanelIsInert) {
  winmsg::OsVersion v;
  // Platform id 1 is the Windows 9x family; NT is 2. It is set before the panel is built, since
  // the timer and buttons are checked right after construction.
  v.platformId = 1;
  winmsg::SetVersion(v);
  SetState(kServerUnit, 4);
  SetState(kImportUnit, 4);
  options::ServicePanel panel(controls);
  EXPECT_FALSE(panel.Live());
  EXPECT_FALSE(timer.isActive());
  EXPECT_FALSE(start.isEnabled());
  EXPECT_FALSE(stop.isEnabled());
  EXPECT_TRUE(panel.RestartServies().empty());
  // Both units are running, so a stop request would have been accepted and logged.
  EXPECT_EQ(Log(), "");
  winmsg::SetVersion({});
}

TEST_F(Panel, service_panel_LampsDrawTheirColours) {
  SetState(kServerUnit, 4);
  SetState(kImportUnit, 2);
  QGroupBox frame("Lumitax Services Status");
  frame.resize(420, 120);
  serverLamp.setParent(&frame);
  serverLamp.setGeometry(12, 28, 24, 18);
  serverText.setParent(&frame);
  serverText.setGeometry(44, 28, 360, 18);
  importLamp.setParent(&frame);
  importLamp.setGeometry(12, 54, 24, 18);
  importText.setParent(&frame);
  importText.setGeometry(44, 54, 360, 18);
  start.setParent(&frame);
  start.setText("Start");
  start.setGeometry(12, 84, 90, 26);
  stop.setParent(&frame);
  stop.setText("Stop");
  stop.setGeometry(110, 84, 90, 26);
  options::ServicePanel panel(controls);
  panel.Refresh();
  frame.show();
  QApplication::processEvents();
  const QImage shot = frame.grab().toImage();
  shot.save(QString::fromStdString((testsupport::ArtifactsDir() / "service-panel.png").string()));
  // The samples are the lamp centres: 12 + 24/2 = 24 across, and 28 + 18/2 = 37 or 54 + 18/2 = 63
  // down. Moving a lamp means moving its sample point.
  EXPECT_EQ(QColor(shot.pixel(24, 37)), QColor(0, 192, 0));
  EXPECT_EQ(QColor(shot.pixel(24, 63)), QColor(192, 192, 0));
  EXPECT_EQ(importText.text(), "Lumitax Import Server Service is start-pending");
  // The fixture owns the controls, not the frame.
  for (QWidget* w : std::initializer_list<QWidget*>{&serverLamp, &serverText, &importLamp,
                                                    &importText, &start, &stop})
    w->setParent(nullptr);
}

// With systemd as PID 1: a transient unit of the test's own runs, then stops.
TEST(service_panel, SystemdRunsAndStopsAUnit) {
  // Starting a system unit needs systemd in charge and root rights; elsewhere the test is skipped.
  if (testsupport::RunCommand("cat /proc/1/comm 2>/dev/null") != "systemd\n" || geteuid() != 0)
    GTEST_SKIP() << "systemd is not PID 1 here";
  // The process id keeps the unit names of parallel runs apart.
  const std::string unit = "lt-test-panel-" + std::to_string(getpid()) + ".service";
  testsupport::ScopedEnv noFake("ZENVOLTA_SERVICES_DIR", nullptr);
  int status = 0;
  // With --remain-after-exit the unit stays active even after sleep ends, so a slow poll can still
  // find it running.
  testsupport::RunCommand("systemd-run --unit=" + unit + " --remain-after-exit sleep 30", &status);
  ASSERT_EQ(status, 0);
  int state = 0;
  for (int i = 0; i < 50 && (state = svc::QueryState(unit)) != svc::kRunning; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(state, svc::kRunning);
  // Stop reports a pending stop rather than a finished one, so the end is polled for below, for 50
  // rounds of 100 ms, about 5 seconds.
  EXPECT_EQ(svc::Stop(unit), svc::kStopPending);
  // Unknown also ends the wait, because systemd can unload a transient unit once it has stopped.
  for (int i = 0;
       i < 50 && (state = svc::QueryState(unit)) != svc::kStopped && state != svc::kUnknown; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(state == svc::kStopped || state == svc::kUnknown) << state;
  // Clears a failed state the unit may have left. The unit may already be gone, so errors are
  // discarded.
  testsupport::RunCommand("systemctl reset-failed " + unit + " 2>/dev/null");
}

}  // namespace
