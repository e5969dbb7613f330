// The three import windows on an X server of their own, taken from the screen with
// ImageMagick, in English and Norwegian: the rules editor with three rules, the DAT import
// window over a folder of DAT files, the merge window over an older file (a disabled box).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <filesystem>
#include <string>

#include "common/db/DbState.h"
#include "common/db/m_DB.h"
#include "common/strings/StringTables.h"
#include "manager/forms/frmDBImport.h"
#include "manager/forms/frmImport.h"
#include "manager/forms/frmImportRules.h"
#include "platform/registry/Registry.h"
#include "tests/common/db/DbTestSupport.h"
#include "tests/common/import/DatFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"

namespace {

namespace stdfs = std::filesystem;

// Registered while globals are initialised, so GoogleTest runs its SetUp before the first test.
// GoogleTest then owns and deletes the object; the pointer exists only to make the call happen,
// hence maybe_unused.
[[maybe_unused]] testing::Environment* const kXvfb =
    testing::AddGlobalTestEnvironment(new testsupport::XvfbEnvironment("1024x768x24", "lt-import"));

// Joins the three parts of a stored Rule, a number, a name and a value, as in 1709, OS, server.
const std::string kCur = "\xC2\xA4";

// Keeps handling events instead of sleeping, since a blocked thread would neither show nor paint
// the window. Each pass is capped at 20 ms, so the wait can overrun ms slightly.
void Wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window as the screen shows it, also written to the artifacts folder.
QImage Shot(QWidget& w, const std::string& name) {
  w.show();
  w.raise();
  // The capture reads the X screen, not the widget, so the window must be mapped and painted by
  // then.
  Wait(300);
  const stdfs::path path = testsupport::ArtifactsDir() / ("import-" + name + ".png");
  // Starts as a failure, so a command that never sets it cannot pass the check.
  int status = -1;
  testsupport::RunCommand("import -window root '" + path.string() + "'", &status);
  EXPECT_EQ(status, 0);
  const QImage screen(QString::fromStdString(path.string()));
  // The capture holds the whole root window; this is the top left of the client area, so the cut
  // leaves out any frame.
  const QPoint at = w.mapToGlobal(QPoint(0, 0));
  const QImage window = screen.copy(QRect(at, w.size()));
  // Overwrites the full-screen capture with the cut. If the capture could not be read, the cut is
  // a null image, which the callers test for.
  EXPECT_TRUE(window.save(QString::fromStdString(path.string())));
  return window;
}

// The fields initialise in declaration order and build on each other: dir_ comes first, data_ lies
// in it and path_ lies in data_. Reordering them would use a path before it exists.
class ImportScreenTest : public ::testing::TestWithParam<strings::Language> {
 protected:
  void SetUp() override {
    reg::CloseRegistry();
    strings::SetLanguageOverride(GetParam());
    stdfs::create_directories(data_);
    dbtest::WriteFixture(path_, 0);
    dbtest::AddRows(path_, "Groups",
                    {{{"Name", jet::Value("IT")}, {"gGUID", "{GIT}"}},
                     {{"Name", jet::Value("Servers")}, {"gGUID", "{GSV}"}}});
    // Each rule names its target group by gGUID, so {R1} points to Servers and the other two to
    // IT.
    dbtest::AddRows(path_, "ImportRules",
                    {{{"rGUID", jet::Value("{R1}")},
                      {"gGUID", "{GSV}"},
                      {"Rule", "1709" + kCur + "OS" + kCur + "server"},
                      {"Order", 1}},
                     {{"rGUID", jet::Value("{R2}")},
                      {"gGUID", "{GIT}"},
                      {"Rule", "1707" + kCur + "Datamaskinnavn" + kCur + "IT-"},
                      {"OnlyNewUnits", 1},
                      {"Order", 2}},
                     {{"rGUID", jet::Value("{R3}")},
                      {"gGUID", "{GIT}"},
                      {"Rule", "1712" + kCur + "CPUSpeed" + kCur + "2000"},
                      {"Order", 3}}});
    for (int i = 1; i <= 3; ++i) {
      // Gives PC1.DAT the address 00:AA:00:00:00:01, and so on; the single appended digit keeps
      // the address well formed only up to 9.
      importtest::WriteDat(data_ / ("PC" + std::to_string(i) + ".DAT"),
                           importtest::MakeRecord({"00:AA:00:00:00:0" + std::to_string(i)}));
    }
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(db::OpenDatabase(path_, shell_));
    // A borrowed pointer: the fixture outlives the windows, which are locals of the test body.
    context_.shell = &shell_;
    context_.programFolder = dir_.path().string();
  }
  void TearDown() override {
    // The state is global, so it is released and then replaced, or the next language would start
    // with this one's database.
    db::Db().Release();
    db::Db() = db::DbState();
    reg::CloseRegistry();
    strings::SetLanguageOverride(std::nullopt);
  }
  // Also the suffix of the picture names, which keeps one language from overwriting the other's
  // files.
  std::string Lang() const { return GetParam() == strings::Language::kEnglish ? "en" : "no"; }

  testsupport::TempDir dir_;
  testsupport::ScopedEnv regDir_{"ZENVOLTA_REGISTRY_DIR", (dir_ / "reg").c_str()};
  stdfs::path data_ = dir_ / "data";
  std::string path_ = (data_ / "Lumitax.mdb").string();
  dbtest::TestShell shell_;
  manager::ImportFormsContext context_;
};

TEST_P(ImportScreenTest, TheThreeWindows) {
  {
    // Each window has its own block and is destroyed before the next opens, so it cannot show up
    // in a later capture.
    manager::frmImportRules w(context_);
    w.Load();
    ASSERT_EQ(w.ListView4->topLevelItemCount(), 3);
    const QImage shot = Shot(w, "rules-" + Lang());
    ASSERT_FALSE(shot.isNull());
    // The list's background is white; the window's face is not.
    const QPoint list = w.ListView4->geometry().center();
    // The mask drops alpha, turning 0xFFFFFFFF into 0xFFFFFF.
    EXPECT_EQ(shot.pixelColor(list.x(), list.y() + 60).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(shot.pixelColor(4, 4).rgb() & 0xFFFFFF, 0xFFFFFFu);
  }
  {
    manager::frmImport w(context_);
    ASSERT_TRUE(w.Load());
    // The folder also holds Lumitax.mdb, so a count of 3 shows that only the DAT files are listed.
    ASSERT_EQ(w.File1->count(), 3);
    EXPECT_EQ(w.Command4->text().toStdString(), Lang() == "en" ? "&Import" : "&Importer");
    EXPECT_EQ(w.windowTitle().toStdString(),
              Lang() == "en" ? "Import DAT-files" : "Importer DAT-filer");
    EXPECT_FALSE(Shot(w, "dat-" + Lang()).isNull());
  }
  {
    const std::string old = (dir_ / "old.mdb").string();
    dbtest::WriteFixture(old, 276);
    // Set before Load, so the answer is ready when the window asks for a file.
    shell_.dialogAnswer = old;
    manager::frmDBImport w(context_);
    ASSERT_TRUE(w.Load());
    ASSERT_FALSE(w.Check3->isEnabled());
    EXPECT_EQ(w.Check1->text().toStdString(), Lang() == "en" ? "Import Units" : "Importer enheter");
    const QImage shot = Shot(w, "merge-" + Lang());
    ASSERT_FALSE(shot.isNull());
    // The header band is white.
    EXPECT_EQ(shot.pixelColor(4, 4).rgb() & 0xFFFFFF, 0xFFFFFFu);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ImportScreenTest,
                         ::testing::Values(strings::Language::kEnglish,
                                           strings::Language::kNorwegian),
                         [](const auto& info) {
                           // Names the case, giving
                           // Languages/ImportScreenTest.TheThreeWindows/English; the names must be
                           // unique.
                           return info.param == strings::Language::kEnglish ? "English"
                                                                            : "Norwegian";
                         });

}  // namespace
