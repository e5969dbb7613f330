// The shell's windows on a real X display of its own (1024 x 768): the splash drawn in both
// languages and grabbed with ImageMagick, and link clicks made with xdotool reaching the
// desktop's opener (a stub xdg-open first on PATH).

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTextEdit>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "common/strings/StringTables.h"
#include "manager/forms/FormLoader.h"
#include "manager/forms/frmSplash.h"
#include "manager/shell/TextBoxMessages.h"
#include "manager/shell/mURLDetect.h"
#include "platform/ctlhost/Form.h"
#include "platform/ctlhost/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"

namespace {

namespace fs = std::filesystem;

// The initialiser registers the environment before the tests run, and GoogleTest then owns it; the
// variable exists only to make that call. The screen size here must agree with the 1024 and 768
// used in the splash positions.
[[maybe_unused]] testing::Environment* const kXvfb =
    testing::AddGlobalTestEnvironment(new testsupport::XvfbEnvironment("1024x768x24", "lt-shell"));

// Each channel is compared on its own and the limit is inclusive: with a tolerance of 12, a red of
// 0x1F (31) accepts 19 to 43.
bool Near(QRgb a, QRgb b, int tolerance = 6) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(shell_screen, splash_DrawnInBothLanguages) {
  ctlhost::FormRegistry forms;
  testsupport::TempDir dir;
  for (auto [language, name] : {std::pair{strings::Language::kEnglish, "splash-en.png"},
                                std::pair{strings::Language::kNorwegian, "splash-no.png"}}) {
    strings::SetLanguageOverride(language);
    auto* s = new manager::frmSplash(forms, dir.path());
    forms.Adopt(s);
    // Gives the window time to be mapped and painted before the grab.
    testsupport::RunEventsFor(400);
    const fs::path png = testsupport::ArtifactsDir() / name;
    // Grabbing the root makes image coordinates equal to screen coordinates, so the frame geometry
    // can index pixels directly.
    testsupport::RunTool("import -window root " + png.string());
    QImage shot(QString::fromStdString(png.string()));
    ASSERT_FALSE(shot.isNull());
    const QRect g = s->frameGeometry();
    // Centred across, a sixth of its height above the middle; the band on top, the field below.
    EXPECT_EQ(g.left(), (1024 - g.width()) / 2);
    // For a height of 300 the top is 384 - 200 = 184, which puts the centre at 334, 50 (300 / 6)
    // above the middle of the screen.
    EXPECT_EQ(g.top(), static_cast<int>(std::lrint(768 / 2.0 - g.height() / 1.5)));
    EXPECT_TRUE(Near(shot.pixel(g.left() + 2, g.top() + 10), qRgb(0x1F, 0x4E, 0x8C), 12));
    EXPECT_TRUE(Near(shot.pixel(g.right() - 3, g.bottom() - 3), qRgb(0xD9, 0xE4, 0xF2), 12));
    EXPECT_TRUE(Near(shot.pixel(2, 2), qRgb(0, 0, 0)));  // the bare root beside it
    // The version line is drawn dark on the field.
    auto* version = forms::ControlAs<QLabel>(*s, "lblVersion");
    ASSERT_NE(version, nullptr);
    // The label's place in the form plus the frame's corner gives screen coordinates, which holds
    // as long as no border surrounds the form's client area.
    const QRect v(version->mapTo(s, QPoint(0, 0)) + g.topLeft(), version->size());
    int dark = 0;
    for (int y = v.top(); y <= v.bottom(); ++y)
      for (int x = v.left(); x <= v.right(); ++x) dark += qGray(shot.pixel(x, y)) < 80;
    // Each pixel with a grey value under 80 counts once. The field's own colour has a grey of
    // about 226, so it adds nothing.
    EXPECT_GT(dark, 30);
    // Unloaded before the next round, so that the second grab shows only its own splash.
    s->Unload();
  }
  strings::SetLanguageOverride(std::nullopt);
}

TEST(shell_screen, urldetect_AReleaseOnALinkReachesTheOpenerOncePressAndMoveDoNot) {
  testsupport::TempDir dir;
  const auto log = dir / "argv.log";
  // The stub logs each argument on a line of its own, so a single line in the log proves that the
  // link arrived whole, with no shell acting on its ; & or $( ).
  testsupport::WriteFile(
      dir / "xdg-open",
      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.string() + "'; done\n");
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  // The stub's directory comes first so that it is found before an installed opener.
  const std::string path = dir.path().string() + ":" + (getenv("PATH") ? getenv("PATH") : "");
  testsupport::ScopedEnv env("PATH", path.c_str());

  ctlhost::Form form("frmUpdateInfo");
  form.setGeometry(100, 100, 600, 200);
  auto* box = new QTextEdit(&form);
  box->setGeometry(0, 0, 600, 200);
  box->setPlainText("Read http://example.org/a;id&x=$(id)&y or file:///etc/passwd");
  const auto rich = manager::AttachTextBoxProcedure(*box, true);
  manager::EnableURLDetect(rich, ctlhost::WindowHandle(&form));
  form.show();
  testsupport::RunEventsFor(400);
  // A text cursor's rectangle is a thin bar before the character, so two pixels are added to land
  // on the character itself. xdotool needs screen coordinates, and the layout is final only once
  // the form is shown.
  auto screenPoint = [&](int position) {
    QTextCursor c(box->document());
    c.setPosition(position);
    return box->viewport()->mapToGlobal(box->cursorRect(c).center() + QPoint(2, 0));
  };
  auto read = [&] { return fs::exists(log) ? testsupport::ReadFile(log) : std::string(); };
  // The link covers positions 5 to 37 and the file address starts at 42, so 10, 2 and 50 fall in
  // the link, in "Read" and in the file address.
  const QPoint link = screenPoint(10);
  const QPoint plain = screenPoint(2);
  const QPoint file = screenPoint(50);
  // The input arrives through the X server, so the event loop must run before its effect can be
  // checked.
  auto xdo = [&](const std::string& what) {
    testsupport::RunTool("xdotool " + what);
    testsupport::RunEventsFor(300);
  };
  xdo("mousemove " + std::to_string(link.x()) + " " + std::to_string(link.y()));
  xdo("mousedown 1");
  xdo("mousemove " + std::to_string(link.x() + 3) + " " + std::to_string(link.y()));
  EXPECT_EQ(read(), "");  // press and move open nothing
  xdo("mouseup 1");
  // The opener is a separate process, so its log is polled for up to 40 * 50 = 2000 ms.
  for (int i = 0; i < 40 && read().empty(); ++i) testsupport::RunEventsFor(50);
  EXPECT_EQ(read(), "http://example.org/a;id&x=$(id)&y\n");
  for (QPoint p : {plain, file}) {
    xdo("mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()));
    xdo("click 1");
  }
  // That nothing more is opened can only be shown by waiting, so a late opener gets time to write.
  testsupport::RunEventsFor(300);
  EXPECT_EQ(read(), "http://example.org/a;id&x=$(id)&y\n");  // once, and nothing else
  // Takes no argument, so the detection is shared state; it is switched off while the form and box
  // still exist.
  manager::DisableURLDetect();
}

}  // namespace
