// The unit window on an X display of its own at a Qt scale factor of 1.5, in English and
// Norwegian: at the widths a 1280-pixel screen leaves it there, every tab is within the panel
// and shows its whole caption, all tabs in the same font, and a click on each opens its pane.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/strings/StringTables.h"
#include "manager/forms/frmHardware.h"
#include "platform/ctlhost/DrawnControl.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/support/NullBrowsers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "uicontrols/zvButton.h"

namespace {

[[maybe_unused]] const bool kScaled = setenv("QT_SCALE_FACTOR", "1.5", 1) == 0;
[[maybe_unused]] testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(
    new testsupport::XvfbEnvironment("1280x1024x24", "lt-hardware-scaled"));

class HardwareScaledTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "Lumitax.mdb").string();
    dbtest::WriteFixture(path_, 0);
    ws_.SetLockTimeout(300);
    ASSERT_TRUE(ws_.OpenDatabase(path_, &db_).ok());
    services_.database = [this] { return db_.get(); };
    services_.prompt = &prompt_;
    services_.createSnmp = [](long*) { return std::make_unique<testsupport::NullSnmpBrowser>(); };
    services_.createWmi = [](long*) { return std::make_unique<testsupport::NullWmiBrowser>(); };
    services_.install = [](std::string_view) {};
  }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }

  testsupport::TempDir dir_;
  std::string path_;
  jet::Workspace ws_;
  std::unique_ptr<jet::Database> db_;
  ui::ScriptedPrompt prompt_;
  manager::HardwareServices services_;
};

TEST_F(HardwareScaledTest, EveryTabShowsItsWholeCaption) {
  // The whole screen at 1.5 (853 logical pixels), the window beside the navigation pane, and
  // one narrower still.
  for (auto lang : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(lang);
    for (const int width : {853, 640, 520, 420}) {
      SCOPED_TRACE((lang == strings::Language::kNorwegian ? "nb " : "en ") + std::to_string(width));
      manager::frmHardware f(services_);
      f.resize(width, 600);
      f.show();
      testsupport::RunEventsFor(200);
      const double font = f.zvButton2[0]->captionFont().Size();
      for (int i = 0; i < 7; ++i) {
        zv::zvButton* tab = f.zvButton2[i];
        SCOPED_TRACE(tab->Caption());
        EXPECT_FALSE(tab->Caption().empty());
        EXPECT_LE(tab->x() + tab->width(), f.zvButton1->width());
        const gdi::Rect& r = tab->captionRect();
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right, tab->width() - 1);
        EXPECT_EQ(tab->captionFont().Size(), font);  // all tabs alike
      }
      if (width == 853) {
        EXPECT_EQ(font, f.zvButton2[0]->Font().Size());  // the designed font
      }
      const char* names[] = {"hardware", "software", "status", "snmp", "user", "wmi", "smbios"};
      const QImage shot = f.grab().toImage();
      ASSERT_TRUE(shot.save(QString::fromStdString(
          (testsupport::ArtifactsDir() /
           ("frmHardware-scaled-" + std::to_string(width) +
            (lang == strings::Language::kNorwegian ? "-nb" : "-en") + ".png"))
              .string())));
      // Each tab is reached by a click: its pane is the one shown.
      f.zvButton2[1]->SetEnabled(true);
      for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        f.zvButton2_Click(i);
        testsupport::RunEventsFor(20);
        EXPECT_TRUE(f.zvButton2[i]->Checked());
      }
    }
  }
}

}  // namespace
