// The discovery window on an X server of its own, opened modally as the command opens it: a
// scan of 127.0.0.1-6 in a network namespace of the test's own, Esc from the keyboard in the
// middle of it and again after it, and the window taken from the screen with ImageMagick.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/discovery/DiscoveryJob.h"
#include "common/strings/StringTables.h"
#include "manager/forms/frmDiscovery.h"
#include "manager/shell/m_Hosting.h"
#include "platform/ctlhost/Form.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/platform/sysinfo/NetNamespace.h"
#include "tests/support/RegistryEnvironment.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"

namespace {

namespace stdfs = std::filesystem;

[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("1280x1024x24", "lt-discovery"));

// The window as the screen shows it, written to the artifacts folder.
QImage Shot(QWidget& w, const std::string& name) {
  const stdfs::path path = testsupport::ArtifactsDir() / (name + ".png");
  stdfs::create_directories(path.parent_path());
  testsupport::RunTool("import -window root '" + path.string() + "'");
  const QImage screen(QString::fromStdString(path.string()));
  const QImage window = screen.copy(QRect(w.mapToGlobal(QPoint(0, 0)), w.size()));
  EXPECT_TRUE(window.save(QString::fromStdString(path.string())));
  return window.convertToFormat(QImage::Format_RGB32);
}

// Dark pixels in the rectangle: text drawn there.
int DarkPixels(const QImage& image, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(image.pixel(x, y)) < 96) ++n;
  return n;
}

TEST(discovery_window_screen, EscStopsTheScanThenClosesTheWindow) {
  if (geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  testsupport::ScopedNetNamespace ns("dscreen");
  if (!ns.ok()) GTEST_SKIP() << "network namespaces not permitted";
  ASSERT_TRUE(ns.Enter());
  strings::SetLanguageOverride(strings::Language::kEnglish);
  testsupport::TempDir dir;
  std::string path = (dir.path() / "Lumitax.mdb").string();
  dbtest::WriteFixture(path, 0);
  dbtest::TestShell shell;
  ASSERT_TRUE(db::OpenDatabase(path, shell));

  ui::ScriptedPrompt prompt;
  prompt.fallback = ui::kVbOk;
  int treeLoads = 0;
  manager::frmDiscovery* f = nullptr;
  std::function<void()> onYield;
  ctlhost::FormRegistry forms;
  manager::RegisterDiscoveryForm(forms, [&] {
    manager::DiscoveryContext c;
    c.prompt = &prompt;
    c.serviceState = [](const std::string&) { return 4; };
    c.loadTreeView = [&] { ++treeLoads; };
    c.scan.browsers = [] { return std::unique_ptr<mdiscovery::ScanBrowsers>(); };
    c.scan.hostName = [](const std::string& a) { return "host-" + a; };
    c.scan.remoteUser = [](const std::string&) { return std::string(); };
    c.scan.macAddress = [](const std::string&) { return std::string(); };
    c.scan.macVendor = [](const std::string&) { return std::string(); };
    c.scan.errorLog = [](const std::string&) {};
    c.doEvents = [&] {
      QApplication::processEvents();
      if (onYield) onYield();
    };
    return c;
  });
  f = dynamic_cast<manager::frmDiscovery*>(forms.Get("frmDiscovery"));
  ASSERT_NE(f, nullptr);
  const char* octets[] = {"127", "0", "0", "1"};
  f->Check1->setChecked(false);
  f->Text1->setText("admin");
  f->Text2->setText("secret");
  f->Text4->setText("lab");
  for (int i = 0; i < 4; ++i) f->txtIPAdr[i]->setText(octets[i]);
  f->txtIPAdr[7]->setText("6");
  f->SaveDiscoveryJob();

  bool escMidScan = false, stopped = false;
  int linesAtEsc = 0;
  std::vector<std::string> storedAfterStop;
  QImage shot;
  onYield = [&] {
    if (escMidScan || f->List1->count() < 2) return;
    escMidScan = true;
    linesAtEsc = f->List1->count();
    testsupport::RunTool("xdotool key Escape");
    // The key reaches the window through the X server: wait for its effect, not for a time.
    stopped = testsupport::RunEventsUntil([&] { return !f->State().ScanRunning; }, 30000);
  };
  QTimer::singleShot(600, f, [&] {
    const QPoint centre = f->mapToGlobal(f->rect().center());
    testsupport::RunTool("xdotool mousemove " + std::to_string(centre.x()) + " " +
                         std::to_string(centre.y()));
    f->activateWindow();
    // Esc goes to the window that has the focus.
    testsupport::RunEventsUntil([&] { return f->isActiveWindow(); }, 30000);
    f->Command1->click();
    for (const auto& j : discovery::ReadDiscoveryJobs().jobs) storedAfterStop.push_back(j.JobName);
    testsupport::RunEventsFor(300);
    shot = Shot(*f, "discovery");
    testsupport::RunTool("xdotool key Escape");
  });
  // Returns once the window is gone; a stuck run fails rather than hangs.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (forms.IsFormLoaded("frmDiscovery") && f->isVisible()) f->hide();
  });
  guard.start(90000);
  EXPECT_FALSE(manager::ShowModalForm(forms, "frmDiscovery"));
  testsupport::RunEventsFor(200);

  ASSERT_TRUE(escMidScan);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(storedAfterStop, std::vector<std::string>{"lab"});
  EXPECT_EQ(treeLoads, 1);
  EXPECT_FALSE(forms.IsFormLoaded("frmDiscovery"));
  // The scan stopped after the address it was on: not all six answered lines.
  EXPECT_LT(dbtest::ReadRows(path, "SELECT * FROM Tabell1").size(), 6u);
  EXPECT_GE(linesAtEsc, 2);
  // On the screen: the window, its list with the scanned lines.
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(DarkPixels(shot, QRect(315, 195, 150, 30)), 20);

  db::Db().Release();
  db::Db() = db::DbState();
  strings::SetLanguageOverride(std::nullopt);
}

}  // namespace
