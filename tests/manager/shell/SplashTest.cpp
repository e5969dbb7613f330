/*
 * Checks the splash window and the news check that follows it. CheckNews compares the creation
 * date of news.rtf, written as text, with the value stored in the registry, and calls back when
 * they differ. The window tests create a splash with a disabled main window and run the event loop
 * until the timer closes it; closing enables the main window, and only the timer's way leads to
 * the news check. The language, the registry value and the program folder are set up afresh for
 * each test.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <string>

#include "common/registry/Registry.h"
#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSplash.h"
#include "manager/shell/m_Common.h"
#include "tests/support/RegistryEnvironment.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kKey = "Software\\Zenvolta\\Manager";

class splash : public testing::Test {
 protected:
  void SetUp() override {
    strings::SetLanguageOverride(strings::Language::kEnglish);
    // No news stored: an empty value, or no key at all in a fresh registry.
    (void)registry::SetRegValue(reg::kHkeyCurrentUser, kKey, "news", std::string(), 1);
  }
  void TearDown() override { strings::SetLanguageOverride(std::nullopt); }
  // The callback only counts, so a test can check both the result and how often the news was
  // shown.
  bool Check() {
    return manager::CheckNews(dir_.path(), [this] { ++shown_; });
  }
  testsupport::TempDir dir_;
  int shown_ = 0;
};

TEST_F(splash, VersionLineInBothLanguages) {
  // The second and third numbers are joined without a separator: 3, 1 and 13 give "3.113", and 3,
  // 0 and 0 give "3.00".
  EXPECT_EQ(manager::SplashVersionText(3, 1, 13), "Version 3.113");
  EXPECT_EQ(manager::SplashVersionText(3, 0, 0), "Version 3.00");
  EXPECT_EQ(manager::SplashVersionLine(), "Version 3.00");
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  EXPECT_EQ(manager::SplashVersionText(3, 1, 13), "Versjon 3.113");
}

TEST_F(splash, PlacedCentredAcrossAndASixthAboveTheMiddle) {
  // With these numbers left is 7680 - 3000 = 4680 and top is 5760 - 3000 = 2760. The centre of the
  // window is then at 2760 + 2250 = 5010, which is 750 above the middle of the screen, a sixth of
  // the window's height of 4500.
  const auto p = manager::SplashPosition(15360, 11520, 6000, 4500);
  EXPECT_EQ(p.left, 15360 / 2 - 6000 / 2);
  EXPECT_EQ(p.top, 11520 / 2 - 3000);
}

TEST_F(splash, TheBuildPutsOurNewsBesideTheManager) {
  EXPECT_TRUE(std::filesystem::is_regular_file(testsupport::BinaryDir() / "dist/manager/news.rtf"));
}

TEST_F(splash, NewsIsShownOncePerCreationDateText) {
  EXPECT_FALSE(Check());  // no document: nothing stored or shown
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, kKey, "news"), "");

  testsupport::WriteFile(dir_ / "news.rtf", "{\\rtf1 news}");
  EXPECT_TRUE(Check());
  EXPECT_EQ(shown_, 1);
  const std::string stored = registry::GetRegValue(reg::kHkeyCurrentUser, kKey, "news");
  EXPECT_FALSE(stored.empty());

  EXPECT_FALSE(Check());  // the same file at the next start
  EXPECT_EQ(shown_, 1);

  // New contents, same creation date: not shown.
  testsupport::WriteFile(dir_ / "news.rtf", "{\\rtf1 other news}");
  EXPECT_FALSE(Check());

  // Another language writes the long date otherwise: shown once more.
  strings::SetLanguageOverride(strings::Language::kNorwegian);
  // The file is untouched, but its date now reads differently from the stored text, so it counts
  // as new. The new text replaces the old one, and the next check is quiet again.
  EXPECT_TRUE(Check());
  EXPECT_NE(registry::GetRegValue(reg::kHkeyCurrentUser, kKey, "news"), stored);
  EXPECT_FALSE(Check());
  EXPECT_EQ(shown_, 2);
}

// The window: its main window, a stub frmUpdateInfo that closes itself, and a program folder.
class splash_window : public splash {
 protected:
  void SetUp() override {
    splash::SetUp();
    forms_.Register("frmUpdateInfo", [this] {
      ++infoShown_;
      auto* info = new ctlhost::Form("frmUpdateInfo");
      // The zero timer puts off the Unload until events are processed, after the factory has
      // returned the form to the registry.
      QTimer::singleShot(0, info, [info] { info->Unload(); });
      return info;
    });
    // Starts disabled, so that a test can see the splash enable it.
    main_.setEnabled(false);
  }
  manager::frmSplash* Make() {
    auto* s = new manager::frmSplash(forms_, dir_.path());
    forms_.Adopt(s);
    s->SetMainWindow(&main_);
    return s;
  }
  // Runs events until the splash is gone; the time since `since` (else since this call).
  qint64 RunUntilGone(manager::frmSplash* s, const QElapsedTimer* since = nullptr) {
    // QPointer becomes null when the splash is destroyed, which ends the loop without touching a
    // dead object. The limit of five seconds keeps a splash that stays open from hanging the run.
    QPointer<manager::frmSplash> alive(s);
    QElapsedTimer t;
    t.start();
    while (alive && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The time is read before the extra rounds below, which let events still queued run, such as
    // the stub's own Unload, and must not count as waiting time.
    const qint64 took = since ? since->elapsed() : t.elapsed();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return took;
  }
  ctlhost::FormRegistry forms_;
  QWidget main_;
  int infoShown_ = 0;
};

TEST_F(splash_window, LoadsItsFormFileTopmostAndPlaced) {
  for (auto language : {strings::Language::kEnglish, strings::Language::kNorwegian}) {
    strings::SetLanguageOverride(language);
    manager::frmSplash* s = Make();
    auto* version = forms::ControlAs<QLabel>(*s, "lblVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text().toStdString(), manager::SplashVersionLine());
    EXPECT_EQ(version->font().family(), "Arial");
    EXPECT_TRUE(version->font().bold());
    EXPECT_TRUE(s->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(s->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // SplashPosition works in units of 15 to the pixel, so the sizes are multiplied on the way in
    // and the result divided on the way out.
    const auto at = manager::SplashPosition(screen.width() * 15, screen.height() * 15,
                                            s->width() * 15, s->height() * 15);
    EXPECT_EQ(s->pos(), QPoint(static_cast<int>(at.left / 15), static_cast<int>(at.top / 15)));
    auto* timer = forms::ControlAs<QTimer>(*s, "Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 2000);
    EXPECT_FALSE(timer->isActive());  // until the main window's load enables it
    // Unloaded within the loop so that the next language starts without a frmSplash left over in
    // the same registry.
    s->Unload();
  }
  // Finding the text at position 0 means the line starts with it. The loop ended in Norwegian, so
  // the string is compared in that language.
  EXPECT_EQ(manager::SplashVersionLine().rfind(strings::LoadResString(strings::kManager, 306), 0),
            0u);
}

TEST_F(splash_window, TheTickClosesItEnablesTheMainWindowAndShowsNewNewsOnce) {
  testsupport::WriteFile(dir_ / "news.rtf", "{\\rtf1 news}");
  manager::frmSplash* s = Make();
  // Counted from before the timer starts, so a slow machine only makes it longer; a coarse
  // timer may come 5% early.
  QElapsedTimer enabled;
  enabled.start();
  s->EnableTimer();
  QCoreApplication::processEvents();
  EXPECT_FALSE(main_.isEnabled());
  // 1900 is the interval of 2000 ms less 5%.
  EXPECT_GE(RunUntilGone(s, &enabled), 1900);
  EXPECT_TRUE(main_.isEnabled());
  EXPECT_FALSE(manager::IsFormLoaded(forms_, "frmSplash"));
  EXPECT_EQ(infoShown_, 1);
  EXPECT_FALSE(registry::GetRegValue(reg::kHkeyCurrentUser, kKey, "news").empty());

  // The next start: the same document is not shown again.
  main_.setEnabled(false);
  s = Make();
  s->EnableTimer();
  RunUntilGone(s);
  EXPECT_TRUE(main_.isEnabled());
  EXPECT_EQ(infoShown_, 1);
}

TEST_F(splash_window, ClosedOtherwiseItEnablesTheMainWindowAndSkipsTheCheck) {
  testsupport::WriteFile(dir_ / "news.rtf", "{\\rtf1 news}");
  manager::frmSplash* s = Make();
  s->close();
  EXPECT_TRUE(main_.isEnabled());
  // Disabled again to show that Unload enables the main window by itself, even after a close. The
  // splash is still used here, so close() must not destroy it at once.
  main_.setEnabled(false);
  s->Unload();
  EXPECT_TRUE(main_.isEnabled());
  // Gives a news window that was only queued the chance to appear before the count is read.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(infoShown_, 0);
  EXPECT_EQ(registry::GetRegValue(reg::kHkeyCurrentUser, kKey, "news"), "");
}

}  // namespace
