// The drawn controls on a real X display: a form with the ten button styles in each state, a
// form holder with a hosted form and a splitter in the middle of a drag. The screen, taken with
// ImageMagick, must hold exactly what the controls drew into their back images.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRegion>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/Prompt.h"
#include "platform/ctlhost/Form.h"
#include "platform/ctlhost/PropertyBag.h"
#include "platform/ctlhost/StdPicture.h"
#include "platform/ctlhost/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"
#include "tests/uicontrols/TestIcon.h"
#include "uicontrols/AnimatedChart.h"
#include "uicontrols/zvButton.h"
#include "uicontrols/zvFormHolder.h"
#include "uicontrols/zvSplit.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zv::zvButton;

[[maybe_unused]] testing::Environment* const kXvfb =
    testing::AddGlobalTestEnvironment(new testsupport::XvfbEnvironment("800x600x24", "lt-gallery"));

void Wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

ctlhost::Picture Icon() {
  return ctlhost::StdPicture::FromImage(zvtest::TestIconImage(), ctlhost::StdPicture::kIcon);
}

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button) {
  const QPointF local(6, 6);
  QMouseEvent e(type, local, w->mapToGlobal(local), button,
                type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// What the screen should show of `w` and its children: each control's back image, a form's
// background image, a filled widget's colour, clipped by the widget's mask and its parents'.
void Compose(QPainter& p, QWidget* w, const QPoint& at, const QRegion& clip) {
  QRegion own = w->mask().isEmpty() ? QRegion(w->rect()) : w->mask();
  own.translate(at);
  const QRegion region = clip.intersected(own);
  p.setClipRegion(region);
  if (auto* form = dynamic_cast<ctlhost::Form*>(w)) {
    p.drawImage(at, form->BackgroundImage());
  } else if (auto* control = dynamic_cast<ctlhost::DrawnControl*>(w)) {
    p.drawImage(at, control->BackImage());
  } else if (w->autoFillBackground()) {
    p.fillRect(QRect(at, w->size()), w->palette().color(QPalette::Window));
  }
  for (QObject* o : w->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (child && child->isVisible() && !child->isWindow()) {
      Compose(p, child, at + child->pos(), region);
    }
  }
}

std::uint32_t Rgb(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFF;
}

TEST(uicontrols_gallery, TheScreenShowsTheBackImagesOfEveryStyleStateHolderAndSplitter) {
  QCursor::setPos(799, 599);  // away from the form
  long underCursor = 0;
  ctlhost::SetWindowUnderCursor([&] { return underCursor; });

  auto* form = new ctlhost::Form("frmGallery");
  form->setGeometry(20, 20, 760, 560);

  // Ten styles down, five states across: normal, hover, pressed, checked, disabled.
  const char* const captions[] = {"Meny",  "Søk",      "Ramme",     "Etikett",      "Verktøy",
                                  "Notat", "Kommando", "Utforsker", "Etikett 2003", ""};
  const ctlhost::Picture icon = Icon();
  zvButton* grid[10][5] = {};
  for (int style = 1; style <= 10; ++style) {
    for (int state = 0; state < 5; ++state) {
      auto* b = new zvButton(form);
      b->InitProperties();
      b->setFocusPolicy(Qt::NoFocus);  // pressed looks stay while others are pressed
      b->SetOffice2003ButtonType(style);
      b->setGeometry(10 + state * 120, 10 + (style - 1) * 34, 110, 28);
      b->SetOffice2003Border(true);
      b->SetCaption(captions[style - 1]);
      if (style == zvButton::MenuButton || style == zvButton::NavigationButton ||
          style == zvButton::ToolBar || style == zvButton::CommandBar) {
        b->SetPictureSize(zvButton::size16x16);
        b->SetPicture(icon);
        b->SetPictureHover(icon);  // else the hover shows the empty hover picture
      }
      if (state == 3) b->SetChecked(true);
      if (state == 4) b->SetEnabled(false);
      grid[style - 1][state] = b;
    }
  }

  // A holder in the light-blue theme hosting a form that shows the gradient too.
  auto* holder = new zv::zvFormHolder(form);
  holder->setGeometry(620, 10, 130, 300);
  ASSERT_FALSE(holder->SetThemeBackground(zv::zvFormHolder::LightBlue));
  ctlhost::Form* section = new ctlhost::Form("frmSection");
  ASSERT_FALSE(holder->Attach(section));
  holder->SetThemeBackgroundChild(true);

  // A splitter whose bar is on its right edge, with one pane, its bar dragged 100 px left.
  auto* split = new zv::zvSplit(form);
  split->InitProperties();
  ctlhost::SetTwipsGeometry(split, {150, 5400, 9000, 2700});
  split->ReadProperties(ctlhost::PropertyBag());
  ASSERT_FALSE(split->SetThemeBackground(zv::zvSplit::LightBlue));
  auto* pane = new zvButton(split);
  pane->InitProperties();
  pane->SetOffice2003ButtonType(zvButton::ExplorerBar);
  pane->SetCaption("Rute");
  zv::zvSplit::SetTag(pane, "Pane0");
  split->LayoutPanes();

  form->Show();
  Wait(300);
  ASSERT_TRUE(form->isVisible());

  for (int style = 0; style < 10; ++style) {
    zvButton* hover = grid[style][1];
    underCursor = hover->hWnd();
    SendMouse(hover, QEvent::MouseMove, Qt::NoButton);
    if (auto* timer = hover->findChild<QTimer*>("OverTimer")) timer->stop();
    SendMouse(grid[style][2], QEvent::MouseButtonPress, Qt::LeftButton);
  }
  split->BarPress(30, 900);
  split->BarMove(30 - 1500, 900);
  ASSERT_TRUE(split->dragging());
  ASSERT_EQ(split->picSplitter()->parentWidget(), form);
  Wait(300);

  // The states are drawn apart where the styles have them.
  auto differ = [&](int style, int a, int b) {
    return grid[style - 1][a]->BackImage() != grid[style - 1][b]->BackImage();
  };
  for (int style : {zvButton::MenuButton, zvButton::NavigationButton}) {
    EXPECT_TRUE(differ(style, 0, 1)) << style;
    EXPECT_TRUE(differ(style, 0, 2)) << style;
    EXPECT_TRUE(differ(style, 1, 2)) << style;
    EXPECT_TRUE(differ(style, 0, 3)) << style;
    EXPECT_TRUE(differ(style, 0, 4)) << style;
  }
  EXPECT_FALSE(differ(zvButton::Frame, 0, 1));  // no mouse for frames
  EXPECT_TRUE(grid[1][1]->hover());
  EXPECT_TRUE(grid[1][2]->pressed());

  QImage expected(form->size(), QImage::Format_RGB32);
  {
    QPainter p(&expected);
    Compose(p, form, QPoint(0, 0), QRegion(form->rect()));
  }
  const char* binary = std::getenv("LT_BINARY_DIR");
  const fs::path artifacts =
      (binary ? fs::path(binary) : fs::temp_directory_path()) / "test-artifacts";
  fs::create_directories(artifacts);
  const fs::path root = artifacts / "gallery-root.png";
  const fs::path shown = artifacts / "gallery.png";
  const fs::path drawn = artifacts / "gallery-back-images.png";
  ASSERT_TRUE(expected.save(QString::fromStdString(drawn.string())));

  const QRect onScreen(form->mapToGlobal(QPoint(0, 0)), form->size());
  std::string difference;
  QImage screen;
  for (int attempt = 0; attempt < 5; ++attempt) {
    int status = -1;
    testsupport::RunCommand("import -window root " + root.string(), &status);
    ASSERT_EQ(status, 0) << "import failed";
    screen = QImage(QString::fromStdString(root.string()))
                 .copy(onScreen)
                 .convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(screen.save(QString::fromStdString(shown.string())));
    difference =
        testsupport::RunCommand("compare -metric AE " + drawn.string() + " " + shown.string() +
                                    " " + (artifacts / "gallery-diff.png").string() + " 2>&1",
                                &status);
    if (difference == "0") break;
    Wait(200);
  }
  EXPECT_EQ(difference, "0") << "pixels that differ; see " << shown << " and " << drawn;

  // The form shows at the cut corners of a command bar, the face does not.
  zvButton* command = grid[zvButton::CommandBar - 1][0];
  const QPoint c = command->pos();
  EXPECT_EQ(Rgb(screen, c.x(), c.y()), 0xD4D0C8u);
  EXPECT_EQ(Rgb(screen, c.x() + 1, c.y()), 0xD4D0C8u);
  EXPECT_EQ(Rgb(screen, c.x() + 109, c.y() + 27), 0xD4D0C8u);
  EXPECT_NE(Rgb(screen, c.x() + 2, c.y()), 0xD4D0C8u);
  // The hosted form carries the holder's gradient; the dragged bar lies on the form.
  EXPECT_EQ(Rgb(screen, 620 + 10, 10 + 200), 0x799CCAu);
  const QRect bar = split->picSplitter()->geometry();
  EXPECT_EQ(Rgb(screen, bar.center().x(), bar.center().y()), 0x808080u);
  EXPECT_LT(bar.right(), split->geometry().right() - 90);

  split->BarRelease(0, 0);
  ctlhost::SetWindowUnderCursor({});
  form->Unload();
}

// A command whose output needs our own events to run (the clipboard's owner is this process).
std::string RunWhileServing(const QString& shell, int* status) {
  QProcess p;
  p.start("sh", {"-c", shell});
  p.waitForStarted();
  QElapsedTimer t;
  t.start();
  while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return p.readAllStandardOutput().trimmed().toStdString();
}

TEST(chart_xvfb, CopySaveAndTheShotWithLegendAndSelection) {
  auto* form = new ctlhost::Form("frmChart");
  form->setGeometry(20, 20, 560, 355);
  auto* chart = new zv::AnimatedChart(form);
  chart->InitProperties();
  chart->FrameDelayMs = 0;
  ctlhost::SetTwipsGeometry(chart, {0, 0, 8400, 5325});
  const char* names[][2] = {{"Windows CE", "WCE"},
                            {"Windows XP Professional", "WXP"},
                            {"Windows 2000", "W2K"},
                            {"Linux", "LNX"}};
  const double values[] = {1234, 2500, 800, 1900};
  for (int i = 0; i < 4; ++i) {
    chart->AddItem({std::to_string(i + 1), names[i][0], names[i][1], values[i]});
  }
  form->Show();
  // The start timer's tick animates the bars; a loaded machine may need more than one tick.
  QElapsedTimer animated;
  animated.start();
  while (!chart->AnimationDone() && animated.elapsed() < 10000) Wait(50);
  ASSERT_TRUE(chart->AnimationDone());
  ASSERT_FALSE(chart->SetChartTitle("Operativsystemer"));
  ASSERT_FALSE(chart->SetSelectable(true));
  ASSERT_FALSE(chart->SetSelectionInformation(true));
  ASSERT_FALSE(chart->SetAxisLabelY("Units"));
  ASSERT_FALSE(chart->SetMaxY(3000));
  chart->CommandViewLegend();
  ASSERT_FALSE(chart->SetSelectedColumn(1));
  Wait(200);

  const char* binary = std::getenv("LT_BINARY_DIR");
  const fs::path artifacts =
      (binary ? fs::path(binary) : fs::temp_directory_path()) / "test-artifacts";
  fs::create_directories(artifacts);
  const fs::path shot = artifacts / "chart.png";
  const QRect onScreen(form->mapToGlobal(QPoint(0, 0)), form->size());
  int status = -1;
  testsupport::RunCommand("import -window root " + (artifacts / "chart-root.png").string(),
                          &status);
  ASSERT_EQ(status, 0);
  const QImage screen = QImage(QString::fromStdString((artifacts / "chart-root.png").string()))
                            .copy(onScreen)
                            .convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(screen.save(QString::fromStdString(shot.string())));
  // The selected bar is gold on the screen, the legend panel stands at the right edge.
  const QRect legend = chart->picLegend()->geometry();
  EXPECT_EQ(legend.right(), 560);
  const int gold = static_cast<int>(std::lround((chart->ColumnWidth() + 825 + 31) / 15));
  // The vertical style of the Persian Gulf theme: the rim's top row is the dark gold.
  const int barTop = static_cast<int>(std::lround(chart->BarTops()[1] / 15));
  EXPECT_EQ(chart->BackImage().pixel(gold + 20, barTop) & 0xFFFFFF, 0xF4C033u);
  EXPECT_EQ(screen.pixel(gold + 20, barTop) & 0xFFFFFF, 0xF4C033u);
  for (int x : {gold, gold + 2, gold + 40, 30, 300}) {
    EXPECT_EQ(screen.pixel(x, 290) & 0xFFFFFF, chart->BackImage().pixel(x, 290) & 0xFFFFFF) << x;
  }
  EXPECT_TRUE(chart->picContainer()->isVisible());

  chart->EditCopy();
  const std::string targets = RunWhileServing("xclip -selection clipboard -t TARGETS -o", &status);
  EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
  const std::string size = RunWhileServing(
      "xclip -selection clipboard -t image/png -o | identify -format '%wx%h' -", &status);
  EXPECT_EQ(size, "560x355");

  // Save As through a chooser that answers with a path.
  const fs::path folder = fs::temp_directory_path() / ("chart-save-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::string startedIn;
  chart->ChooseSaveFile = [&](const std::string& start) -> std::optional<std::string> {
    startedIn = start;
    return (folder / "ActiveChart.bmp").string();
  };
  ui::ScriptedPrompt prompt;
  chart->SetPrompt(&prompt);
  chart->SaveAs();
  EXPECT_FALSE(startedIn.empty());
  EXPECT_EQ(testsupport::RunCommand(
                "identify -format '%m %wx%h' " + (folder / "ActiveChart.bmp").string(), &status),
            "BMP3 560x355");
  // A folder it may not write (for root, that cannot hold: one that is not there): the
  // prompt, and the chart goes on.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path refused = getuid() == 0 ? folder / "missing" / "Other.bmp" : folder / "Other.bmp";
  chart->ChooseSaveFile = [&](const std::string&) -> std::optional<std::string> {
    return refused.string();
  };
  chart->SaveAs();
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_EQ(prompt.asked().size(), 1u);
  EXPECT_EQ(prompt.asked()[0].text.rfind("Could not save the picture: ", 0), 0u);
  EXPECT_GT(prompt.asked()[0].text.size(), std::string("Could not save the picture: ").size());
  EXPECT_FALSE(fs::exists(refused));
  // A cancelled chooser saves nothing.
  chart->ChooseSaveFile = [](const std::string&) { return std::optional<std::string>(); };
  chart->SaveAs();
  EXPECT_FALSE(chart->SetSelectedColumn(2));
  fs::remove_all(folder);
  form->Unload();
}

}  // namespace
