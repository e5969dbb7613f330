// The entries of the agent's windows module, loaded by a run with a display.

#include <stdlib.h>

#include <QApplication>

#include "agent/forms/AgentWindows.h"
#include "agent/main/AgentProgram.h"
#include "common/ui/QtTranslations.h"

extern "C" QCoreApplication* LumitaxCreateApplication(int* argc, char** argv, bool chosenPlatform,
                                                      bool* windowed) {
  // Must come before the QApplication, which picks its platform while being constructed. The names
  // are tried in order, with offscreen as the last resort.
  if (!chosenPlatform) setenv("QT_QPA_PLATFORM", "xcb;wayland;offscreen", 1);
  auto* app = new QApplication(*argc, argv);
  ui::InstallQtTranslations();
  *windowed = chosenPlatform || QGuiApplication::platformName() != QStringLiteral("offscreen");
  return app;
}

// The caller owns the returned object; ProgramMain destroys it before the application object.
extern "C" agent::RunWindows* LumitaxCreateWindows(agent::AgentState* state) {
  return new agentforms::AgentWindows(*state);
}
