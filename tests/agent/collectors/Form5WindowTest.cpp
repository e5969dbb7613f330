/*
 * Checks the software search window against the state it mirrors. The placement arithmetic is
 * tested on plain numbers first, then a real window is driven through the agent's free functions,
 * which find it through the pointer the window leaves in the state. Folder and file names go into
 * the state and show up in the label and the list, while closing the window reports back by
 * clearing the running flag. The last test runs the whole collector over a small disk tree with a
 * scripted answer to its question.
 */
#include "agent/collectors/Form5Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QScreen>

#include "agent/collectors/Form5.h"
#include "agent/collectors/SoftInfo.h"
#include "common/ui/Prompt.h"
#include "tests/agent/collectors/CollectorFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Works in twips throughout: left is the screen width less the window width, 12000 - 6000 = 6000,
// and top also takes off the 500 twip gap, 9000 - 4200 - 500 = 4300.
TEST(Form5Placement, RightEdgeAndFiveHundredTwipsAboveTheBottom) {
  struct Case {
    int screenW, screenH, w, h, left, top;
  } cases[] = {{12000, 9000, 6000, 4200, 6000, 4300}, {19200, 16200, 6000, 4200, 13200, 11500}};
  for (const Case& c : cases) {
    const agent::Form5Place p = agent::Form5Placement(c.screenW, c.screenH, c.w, c.h);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.top, c.top);
  }
}

TEST(Form5Window, MirrorsTheSearchAndClosingOnlyHidesAndStops) {
  agent::AgentState state;
  // Added before the window exists, so the count of 1 below shows that the constructor fills the
  // list from the state.
  agent::AddFoundFile(state, "/found/before.bin");
  agent::Form5Window window(state);
  EXPECT_EQ(state.SoftInfo.Window, &window);
  EXPECT_EQ(window.windowTitle(), "Zenvolta Software Inventory");
  EXPECT_EQ(window.lstFoundFiles()->count(), 1);

  state.SoftInfo.SearchRunning = true;
  agent::ShowForm5(state);
  agent::SetForm5Folder(state, "/usr/share/");
  agent::AddFoundFile(state, "/usr/share/tool.bin");
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.Label1()->text(), "/usr/share/");
  // Showing the window and setting the folder leave earlier entries in place, so the new file is
  // item 1 behind before.bin.
  ASSERT_EQ(window.lstFoundFiles()->count(), 2);
  EXPECT_EQ(window.lstFoundFiles()->item(1)->text(), "/usr/share/tool.bin");
  // The label lies above the list, both inside the frame.
  EXPECT_LT(window.Label1()->geometry().bottom(), window.lstFoundFiles()->geometry().top());
  EXPECT_EQ(window.Label1()->parentWidget(), window.Frame1());
  EXPECT_EQ(window.lstFoundFiles()->parentWidget(), window.Frame1());
  // Placed against the screen's right edge, 500 twips (33 pixels) above its bottom.
  const QRect screen = window.screen()->geometry();
  // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1 to get the
  // edge itself.
  EXPECT_EQ(window.x() + window.width(), screen.right() + 1);
  EXPECT_EQ(window.y() + window.height(), screen.bottom() + 1 - 33);

  const QImage shot = window.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString::fromStdString(
      (testsupport::BinaryDir() / "tests/agent/collectors/Form5.png").string())));
  // The list's background is the base colour; the folder text is drawn in the label.
  const QRect list = window.lstFoundFiles()->geometry().translated(window.Frame1()->pos());
  EXPECT_EQ(shot.pixelColor(list.right() - 4, list.bottom() - 4),
            window.lstFoundFiles()->palette().color(QPalette::Base));
  const QRect label = window.Label1()->geometry().translated(window.Frame1()->pos());
  // The label's background is sampled near its right end, which the short path does not reach.
  // Pixels that differ from it in the first 60 columns count as text.
  const QColor back = shot.pixelColor(label.right() - 1, label.center().y());
  int ink = 0;
  for (int x = label.left(); x < label.left() + 60; ++x) {
    for (int y = label.top(); y <= label.bottom(); ++y) ink += shot.pixelColor(x, y) != back;
  }
  EXPECT_GT(ink, 10);

  // Closing must act as a stop request without losing results: the form stays loaded and both
  // files remain in the state.
  window.close();
  QApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(state.SoftInfo.SearchRunning);
  EXPECT_TRUE(state.Form5.Loaded);
  EXPECT_FALSE(state.Form5.Visible);
  EXPECT_EQ(state.Form5.lstFoundFiles.size(), 2u);
}

TEST(Form5Window, LeavesTheStateWhenDestroyed) {
  agent::AgentState state;
  { agent::Form5Window window(state); }
  // The state outlives the window here, so a pointer left behind would make the next AddFoundFile
  // call reach a destroyed object.
  EXPECT_EQ(state.SoftInfo.Window, nullptr);
  agent::AddFoundFile(state, "/x");  // no window to tell
  EXPECT_EQ(state.Form5.lstFoundFiles.size(), 1u);
}

// An interactive run with the real window: No shows nothing, Yes shows it for the search.
class Form5Run : public collectortest::CollectorTest {};

TEST_F(Form5Run, TheAnswerDecidesWhetherTheWindowSearches) {
  testsupport::TempDir disk, sysroot;
  testsupport::ScopedEnv root("ZENVOLTA_SYSROOT", sysroot.path().c_str());
  // Presents the temporary folder as the mount point of an ext4 disk, so the search walks only
  // this small tree.
  collectortest::Put(sysroot / "proc/self/mountinfo",
                     "27 1 0:61 / " + disk.path().string() + " rw - ext4 /dev/vda1 rw\n");
  std::filesystem::create_directories(sysroot / "sys/class/block/vda1");
  collectortest::Put(disk / "sub/tool.bin", "x");
  collectortest::Put(program / "SOFTINFO.INI",
                     "[General]\r\nSoftware1=A\r\n[A]\r\nProgName=tool.bin\r\n");
  state.Form1.FixedDrives = "C:";
  agent::Form5Window window(state);

  ui::ScriptedPrompt no({ui::kVbNo});
  state.SoftInfo.Prompt = &no;
  agent::CollectSoftware(state);
  EXPECT_EQ(no.asked().size(), 1u);
  EXPECT_EQ(window.lstFoundFiles()->count(), 0);
  EXPECT_FALSE(window.isVisible());

  ui::ScriptedPrompt yes({ui::kVbYes});
  state.SoftInfo.Prompt = &yes;
  bool shownWhileSearching = false;
  // The walk turns the event loop at every folder; the window is up by then.
  QObject guard;
  // The queued call can only run once CollectSoftware turns the event loop, so it samples
  // visibility in the middle of the search. Being declared last, guard is destroyed before the
  // variables captured by reference, and a call still pending is dropped with it.
  QMetaObject::invokeMethod(
      &guard, [&] { shownWhileSearching = window.isVisible(); }, Qt::QueuedConnection);
  agent::CollectSoftware(state);
  EXPECT_TRUE(shownWhileSearching);
  EXPECT_FALSE(window.isVisible());
  ASSERT_EQ(window.lstFoundFiles()->count(), 1);
  EXPECT_EQ(window.lstFoundFiles()->item(0)->text().toStdString(),
            disk.path().string() + "/sub/tool.bin");
  // The label keeps the last folder searched, trailing slash included, after the window is hidden
  // again.
  EXPECT_EQ(window.Label1()->text().toStdString(), disk.path().string() + "/sub/");
}

}  // namespace
