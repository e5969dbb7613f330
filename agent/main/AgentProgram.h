#pragma once
// The agent program's run, in the shared library that the program and its windows module both
// link, so that both see the one state of the program. A run with a display loads the windows
// module (Qt Widgets) before its first window; a run without one never loads Qt's GUI.

class QCoreApplication;

namespace agent {

struct AgentState;
class RunWindows;

// What the windows module, lumitax-windows.so beside the library, exports under the names
// LumitaxCreateApplication and LumitaxCreateWindows.
// The application object of a run with a display; *windowed is false when only the offscreen
// platform could be reached. argc must outlive the application.
using CreateApplicationEntry = QCoreApplication* (*)(int* argc, char** argv, bool chosenPlatform,
                                                       bool* windowed);
// The windows of the run.
using CreateWindowsEntry = RunWindows* (*)(AgentState* state);

int ProgramMain(int argc, char** argv);

}  // namespace agent
