// The software search window on an X server of its own with a window manager: its outer frame,
// title bar included, is what the placement puts at the right edge, 500 twips above the bottom.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QScreen>

#include <csignal>

#include "agent/collectors/Form5.h"
#include "agent/collectors/Form5Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Xvfb.h"

extern char** environ;

namespace {

[[maybe_unused]] testing::Environment* const kXvfb =
    testing::AddGlobalTestEnvironment(new testsupport::XvfbEnvironment("1024x768x24", "lt-form5"));

TEST(Form5Screen, TheFramedWindowSitsAtTheRightEdgeAboveTheBottom) {
  pid_t wm = -1;
  const char* argv[] = {"openbox", nullptr};
  if (posix_spawnp(&wm, "openbox", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    GTEST_SKIP() << "openbox missing";
  testsupport::RunEventsFor(800);
  agent::AgentState state;
  agent::Form5Window window(state);
  agent::ShowForm5(state);
  // Until the window manager has framed it, the frame is the client.
  for (int i = 0; i < 50 && window.frameGeometry().size() == window.size(); ++i)
    testsupport::RunEventsFor(100);
  testsupport::RunEventsFor(300);
  const QRect screen = window.screen()->geometry();
  const QRect frame = window.frameGeometry();
  EXPECT_GT(frame.height(), window.height());  // the title bar is part of it
  EXPECT_EQ(frame.left() + frame.width(), screen.width());
  EXPECT_NEAR(screen.height() - (frame.top() + frame.height()), 500 / 15, 1) << frame.top();
  kill(wm, SIGTERM);
  waitpid(wm, nullptr, 0);
}

}  // namespace
